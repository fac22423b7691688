// Fuzzy Pinyin with every bit of the mask set: the expansion of a ten-syllable reading and of a
// reading of repeated syllables, both past the bound on the reading set; and one whole keystroke
// of candidate building (expansion, look-ups and conversion of every variant) for a long reading
// whose letters nearly all swap, over the small Pinyin set of the reading fuzz target.
//
// Counters: readings = readings in the set after one expansion; items_per_second = readings
// made per second; candidates = candidates built by one keystroke.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/cjk/ChineseConverter.h"
#include "engine/cjk/ChineseFuzzyPinyin.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ChineseTableSet.h"

namespace {

void expand(benchmark::State& state, const std::u16string& text) {
  size_t readings = 0;
  for (auto _ : state) {
    FuzzyReading reading;
    text.copy(reading.text, text.size());
    ReadingVariantSet set;
    expandFuzzyReadings(&reading, &set, kFuzzyAll);
    readings = set.size();
    benchmark::DoNotOptimize(set);
  }
  state.counters["readings"] = static_cast<double>(readings);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * readings));
}

void BM_FuzzyTenSyllables(benchmark::State& state) {
  expand(state, u"jintianwanshangwomenqukandianying");
}
BENCHMARK(BM_FuzzyTenSyllables)->Unit(benchmark::kMillisecond);

void BM_FuzzyReachesTheBound(benchmark::State& state) {
  expand(state, u"shuangshuangshuangshuangshuang");
}
BENCHMARK(BM_FuzzyReachesTheBound)->Unit(benchmark::kMillisecond);

// A Pinyin converter with every fuzzy bit over the reading fuzz target's set, in a folder of its
// own that goes with it.
class FuzzyConverter {
 public:
  FuzzyConverter() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/fuzzy_bench.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ + "/Dictionaries");
    ready_ = writeFuzzReadingSets(folder_) &&
             converter_.setUp(kInputTypePinyin, NarrowString((folder_ + "/").c_str()), 69) ==
                 kResultSuccess &&
             converter_.loadData() == kResultSuccess;
    converter_.setFuzzyMask(kFuzzyAll);
  }
  ~FuzzyConverter() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  bool ready() const { return ready_; }
  ChineseConverter& converter() { return converter_; }

 private:
  std::string folder_;
  bool ready_ = false;
  ChineseConverter converter_;
};

// One keystroke's candidate building for the reading, as the session asks for it.
void keystroke(benchmark::State& state, const std::u16string& text) {
  FuzzyConverter set;
  if (!set.ready()) {
    state.SkipWithError("the Pinyin set did not load");
    return;
  }
  ChineseConverter& converter = set.converter();
  auto record = std::make_unique<InputRecord>();
  if (!record->keyText.assign(text.c_str(), text.size())) {
    state.SkipWithError("the reading does not fit");
    return;
  }
  converter.splitSyllables(text.c_str(), text.size(), &record->segments);
  record->compositionType = 1;
  size_t candidates = 0;
  for (auto _ : state) {
    WordCandidateList exact;
    WordCandidateList completions;
    uint8_t phraseFlag = 0, segmentedFlag = 0, extraFlag = 0;
    int32_t moreFlag = 0;
    converter.buildChineseCandidates(record.get(), &completions, &exact, &phraseFlag, 1,
                                     &segmentedFlag, 69, 0, &extraFlag, &moreFlag, 0);
    candidates = exact.count() + completions.count();
    benchmark::DoNotOptimize(exact);
  }
  state.counters["candidates"] = static_cast<double>(candidates);
}

// 24 units, nearly every letter swappable, few enough segments for the multi-reading conversion.
void BM_FuzzyLongReadingKeystroke(benchmark::State& state) {
  keystroke(state, u"shuangshualgalgsh\u1068galgsh");
}
BENCHMARK(BM_FuzzyLongReadingKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
