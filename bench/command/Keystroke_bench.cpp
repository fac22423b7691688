// The engine commands of one HMI keystroke through ZOMEngine_Call on a copy of the default data
// set: the key (ZOM_CMD_PROCESS_KEY), the inline text (ZOM_CMD_GET_INLINE_TEXT), the search mode
// (ZOM_CMD_GET_SEARCH_MODE) and the candidates (ZOM_CMD_GET_CANDIDATES), typing a word list letter
// by letter; the input is cleared after each word. English types with the English dictionary
// first, Korean types jamo with the Korean dictionary first.
//
// Counters: p50_us and p99_us = the middle and the 99th percentile of one keystroke's commands;
// p50_cpu_us and p99_cpu_us the same in the thread's CPU time, which a busy machine does not
// inflate; keys = keystrokes measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/components/InlineTextComponent.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;

double threadMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

const std::vector<std::u16string>& englishWords() {
  static const std::vector<std::u16string> words = {
      u"the",   u"quick",   u"brown",  u"fox",     u"jumps",    u"over",   u"lazy",
      u"dog",   u"weather", u"today",  u"meeting", u"tomorrow", u"thanks", u"please",
      u"would", u"should",  u"people", u"because", u"through",  u"around", u"station"};
  return words;
}

// Jamo as the Korean keyboard types them.
const std::vector<std::u16string>& koreanWords() {
  static const std::vector<std::u16string> words = {
      u"ㅎㅏㄴㄱㅜㄱ", u"ㅅㅏㄹㅏㅁ", u"ㅇㅏㄴㄴㅕㅇ", u"ㅎㅏㄱㄱㅛ", u"ㅅㅣㄱㅏㄴ",
      u"ㅇㅗㄴㅡㄹ",   u"ㅊㅣㄴㄱㅜ", u"ㅇㅜㄹㅣ",     u"ㄴㅏㄹㅏ",   u"ㅅㅐㅇㄱㅏㄱ",
      u"ㅁㅜㄴㅈㅔ",   u"ㅅㅏㄹㅏㅇ", u"ㅇㅡㅁㅅㅣㄱ"};
  return words;
}

// The name of the listed dictionary with that id, empty when none is listed.
std::string dictionaryName(uint32_t id) {
  ZOMDictionaryListHandle handle{};
  std::string name;
  if (ZOMEngine_Call(ZOM_CMD_GET_DICTIONARY_LIST, reinterpret_cast<uintptr_t>(&handle), 0) != 0)
    return name;
  for (uint64_t i = 0; i < handle.count; ++i) {
    if (handle.entries[i].dictionaryId == id && handle.entries[i].name != nullptr)
      name = handle.entries[i].name;
  }
  ZOMEngine_FreeResult(&handle);
  return name;
}

// One engine over a copy of the default data set for the whole run.
class KeystrokeEngine {
 public:
  KeystrokeEngine() {
    data_ = dir_.path() / "data";
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    created_ = ZOMEngine_Create(&options) == 0;
  }
  ~KeystrokeEngine() {
    if (created_) ZOMEngine_Destroy();
  }
  bool created() const { return created_; }

  static void keystroke(char16_t character) {
    ZOMKeyRecord key = {character, 0, 0};
    ZOMEngine_Call(ZOM_CMD_PROCESS_KEY, reinterpret_cast<uintptr_t>(&key), 0);
    ZOMInlineTextRequest inlineText{};
    inlineText.mask = 7;
    inlineText.compositionMask = 15;
    ZOMEngine_Call(ZOM_CMD_GET_INLINE_TEXT, reinterpret_cast<uintptr_t>(&inlineText), 0);
    uint64_t searchMode = 0;
    ZOMEngine_Call(ZOM_CMD_GET_SEARCH_MODE, reinterpret_cast<uintptr_t>(&searchMode), 0);
    CandidateListRequest request{};
    CandidateListResult result{};
    ZOMEngine_Call(ZOM_CMD_GET_CANDIDATES, reinterpret_cast<uintptr_t>(&request),
                   reinterpret_cast<uintptr_t>(&result));
  }
  static void clearInput() { ZOMEngine_Call(ZOM_CMD_SET_CONTEXT_TEXT, 0, 0); }

 private:
  test::TempDir dir_;
  fs::path data_;
  bool created_ = false;
};

// Types words letter by letter with the dictionary `language` first and reports the percentiles
// of one keystroke.
void typeWords(benchmark::State& state, uint32_t language,
               const std::vector<std::u16string>& words) {
  KeystrokeEngine engine;
  if (!engine.created()) {
    state.SkipWithError("the engine cannot be created on the default data set");
    return;
  }
  const std::string name = dictionaryName(language);
  if (name.empty() || enableDictionaryByName(name.c_str()) != 0) {
    state.SkipWithError("the dictionary of the language cannot be put first");
    return;
  }
  std::vector<double> micros;
  std::vector<double> cpuMicros;
  size_t word = 0;
  size_t letter = 0;
  for (auto _ : state) {
    const std::u16string& text = words[word];
    const double cpuStart = threadMicros();
    const auto start = std::chrono::steady_clock::now();
    KeystrokeEngine::keystroke(text[letter]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    cpuMicros.push_back(threadMicros() - cpuStart);
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    if (++letter == text.size()) {
      KeystrokeEngine::clearInput();
      letter = 0;
      word = (word + 1) % words.size();
    }
  }
  const auto percentile = [](std::vector<double>& times, double p) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[static_cast<size_t>(p * (times.size() - 1))];
  };
  state.counters["p50_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["p50_cpu_us"] = percentile(cpuMicros, 0.5);
  state.counters["p99_cpu_us"] = percentile(cpuMicros, 0.99);
  state.counters["keys"] = static_cast<double>(micros.size());
}

void BM_EnglishKeystroke(benchmark::State& state) { typeWords(state, 2, englishWords()); }
BENCHMARK(BM_EnglishKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_KoreanKeystroke(benchmark::State& state) { typeWords(state, 66, koreanWords()); }
BENCHMARK(BM_KoreanKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
