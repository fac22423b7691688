// The corrected search of the default English dictionary per keystroke: common words of one to
// eight letters typed key by key with the QWERTY key map of the default data set, the search state
// and the candidate ranges carried from key to key as the prediction core carries them. Each call
// is timed on its own, by the clock and by the thread's processor time (which other processes on
// a busy machine do not inflate). Counters: p50_us, p99_us and max_us over all keystrokes,
// p99_us_N over the keystrokes that make input of N keys, p50_cpu_us and p99_cpu_us, keystrokes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "support/EnglishCorrection.h"

namespace {

constexpr size_t kWords = 400;

double threadMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

struct Corpus : englishcorrection::DefaultEnglish {
  std::vector<std::u16string> words;

  Corpus() {
    if (!ready) return;
    // Every kth word of the most common levels, lower-case letters only, one to eight of them.
    std::vector<std::u16string> common;
    const uint32_t count = setup.dictionary().entryCount();
    for (uint32_t index = 1; index <= count; ++index) {
      const WordId id = makeWordId(index, 2);
      uint32_t uses = 0;
      const std::u16string word = setup.word(id);
      if (setup.counts().getWordCount(id, &uses) != kResultSuccess || uses < 800 ||
          word.size() > 8 || !std::all_of(word.begin(), word.end(), [](char16_t c) {
            return c >= u'a' && c <= u'z';
          })) {
        continue;
      }
      common.push_back(word);
    }
    const size_t step = std::max<size_t>(1, common.size() / kWords);
    for (size_t i = 0; i < common.size() && words.size() < kWords; i += step) {
      words.push_back(common[i]);
    }
  }
};

void findCorrectionsPerKeystroke(benchmark::State& state) {
  static Corpus corpus;
  if (!corpus.ready) {
    state.SkipWithError("the default English dictionary or key map is missing");
    return;
  }
  EditDistanceMatrix* matrix = nullptr;
  EditDistanceMatrix::create(&matrix);
  matrix->setKeyMap(&corpus.setup.keyMap());
  RankedList within;
  RankedList others;
  within.create(64);
  others.create(64);
  std::vector<double> micros;
  std::vector<double> cpuMicros;
  std::vector<double> byLength[9];
  for (auto _ : state) {
    micros.clear();
    cpuMicros.clear();
    for (const std::u16string& word : corpus.words) {
      std::vector<PhraseKeyRecord> candidates;
      std::vector<PhraseKeyRecord> results;
      uint8_t searchState = 0;
      for (size_t length = 1; length <= word.size(); ++length) {
        within.clear();
        others.clear();
        const double cpuStart = threadMicros();
        const auto start = std::chrono::steady_clock::now();
        corpus.setup.dictionary().findCorrections(word.data(), length, 0, matrix, 0, &candidates,
                                                  &results, &within, &others,
                                                  &corpus.setup.counts(), &searchState);
        const auto end = std::chrono::steady_clock::now();
        cpuMicros.push_back(threadMicros() - cpuStart);
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        byLength[length].push_back(micros.back());
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["keystrokes"] = static_cast<double>(micros.size());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
  std::sort(cpuMicros.begin(), cpuMicros.end());
  state.counters["p50_cpu_us"] = cpuMicros[cpuMicros.size() / 2];
  state.counters["p99_cpu_us"] = cpuMicros[cpuMicros.size() * 99 / 100];
  for (size_t length = 1; length <= 8; ++length) {
    std::vector<double>& times = byLength[length];
    if (times.empty()) continue;
    std::sort(times.begin(), times.end());
    state.counters["p99_us_" + std::to_string(length)] = times[times.size() * 99 / 100];
  }
  EditDistanceMatrix::destroy(&matrix);
}
BENCHMARK(findCorrectionsPerKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
