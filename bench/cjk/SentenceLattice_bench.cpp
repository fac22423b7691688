// Lattice extension per keystroke of Pinyin sentence input at the default Simplified Chinese data:
// 10- and 20-key sentences typed key by key, the lattice extended after each key as the build
// request does. Counters: p50_us and p99_us = the middle and the 99th percentile of one keystroke;
// keystrokes = extensions per pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/cjk/CjkTypes.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/command/ResultBlock.h"
#include "engine/core/CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSentenceConverter.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

// The Simplified Chinese dictionary first in the profile order makes it the current language.
bool chooseChinese(EngineCore& core) {
  DictionaryListEntry* records = nullptr;
  uint32_t count = 0;
  if (core.getDictionaryList(&records, &count) != kResultSuccess) return false;
  std::vector<DictionaryListEntry> order(records, records + count);
  std::stable_partition(order.begin(), order.end(), [](const DictionaryListEntry& record) {
    return record.dictionaryId == kLanguageSimplifiedChinese;
  });
  const bool chosen = core.setDictionaryStates(order.data(), count) == kResultSuccess;
  freeStringPairArray(records, count, sizeof(DictionaryListEntry));
  return chosen;
}

void measure(benchmark::State& state, const std::u16string& sentence) {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  const std::string data = dir / "data";
  fs::copy(IME_DEFAULT_DATA_DIR, data, fs::copy_options::recursive);
  const std::string lang = data + "/Lang";
  EngineCreateSettings settings = coretest::creationSettings();
  settings.keyMapFolder = lang.c_str();
  settings.flatLayout = 0;
  SuggestionBuilders builders;
  EngineCore core;
  uint8_t opened = 0;
  if (core.initialize(nullptr, data.c_str(), &settings) != kResultSuccess ||
      core.changeDataFolder(data.c_str()) != kResultSuccess ||
      core.openLanguageData(&opened, 0) != kResultSuccess || !chooseChinese(core) ||
      core.setInputMode(kInputTypePinyinSentence) != kResultSuccess) {
    state.SkipWithError("the default Chinese data does not open in Pinyin sentence input");
    return;
  }
  PredictionCore* prediction = core.predictionCore();
  prediction->setCandidateBuilders(&builders);
  auto input = std::make_unique<InputRecord>();
  SentenceCandidateList list;
  std::vector<double> micros;
  for (auto _ : state) {
    micros.clear();
    prediction->conversionWorkingState().resetSentenceLattice(0, &input->sentenceCandidates);
    for (size_t n = 1; n <= sentence.size(); ++n) {
      std::copy_n(sentence.data(), n, input->keyBuffer);
      input->keyBuffer[n] = 0;
      input->keyCount = input->keyCursor = n;
      input->compositionText.assign(sentence.data(), n);
      input->compositionLength = n;
      const auto start = std::chrono::steady_clock::now();
      CoreSentenceConverter(*prediction).extendSentenceLattice(input.get(), &list);
      const auto stop = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      // The write-back capitalises the keys; the next key is typed over the plain reading.
    }
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["keystrokes"] = static_cast<double>(micros.size());
  }
  core.unloadLanguageData();
  core.close();
}

void BM_LatticeTenKeys(benchmark::State& state) { measure(state, u"woxihuanni"); }
void BM_LatticeTwentyKeys(benchmark::State& state) { measure(state, u"womenyiqiquxuexiaoba"); }

}  // namespace

BENCHMARK(BM_LatticeTenKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatticeTwentyKeys)->Unit(benchmark::kMillisecond);
