// Learning from a caller's text (ZOM_CMD_LEARN_TEXT) through ZOMEngine_Call on a copy of the
// default data set, with its user dictionary and context caches: a multi-megabyte English text,
// the glosses of WordNet's noun file (wordnet-base), learned whole in each iteration.
//
// Counters: MB_per_s = megabytes of UTF-16 text learned per second; peak_rss_MB = the process's
// peak resident memory after the run; text_MB = the text's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/api/ZOMEngine.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;
constexpr size_t kTextUnits = 2 * 1024 * 1024;  // 4 MB of UTF-16
constexpr uint32_t kLearnSourceTyped = 1;

// The glosses (what follows " | " on a line) of WordNet's noun file, one a line, up to the size.
std::u16string englishText() {
  std::ifstream in(IME_WORDNET_DIR "/data.noun");
  std::u16string text;
  std::string line;
  while (text.size() < kTextUnits && std::getline(in, line)) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) continue;
    for (size_t i = bar + 3; i < line.size(); ++i)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(line[i])));
    text.push_back(u'\n');
  }
  return text;
}

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LearnEnglishText(benchmark::State& state) {
  const std::u16string text = englishText();
  if (text.empty()) {
    state.SkipWithError("no WordNet noun file (install wordnet-base)");
    return;
  }
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::copy(IME_DEFAULT_DATA_DIR, data, fs::copy_options::recursive);
  const ZOMEngineOption items[] = {
      {kOptionTag, 0, kEngineOptionSerialized, 1},
      {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data.c_str())},
  };
  const ZOMEngineOptions options{items, std::size(items)};
  if (ZOMEngine_Create(&options) != 0) {
    state.SkipWithError("the engine cannot be created on the default data set");
    return;
  }
  const ZOMLearnTextRequest request{text.data(), text.size(), kLearnSourceTyped,
                                    0,           nullptr,     nullptr};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ZOMCommandStatus status =
        ZOMEngine_Call(ZOM_CMD_LEARN_TEXT, reinterpret_cast<uintptr_t>(&request), 0);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    if (status != 0) {
      state.SkipWithError("the learning failed");
      break;
    }
  }
  ZOMEngine_Destroy();
  const double megabytes = static_cast<double>(text.size() * sizeof(char16_t)) / (1024.0 * 1024.0);
  state.counters["MB_per_s"] = benchmark::Counter(
      megabytes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["text_MB"] = megabytes;
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_LearnEnglishText)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
