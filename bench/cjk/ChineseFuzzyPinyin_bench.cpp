// Fuzzy Pinyin expansion with every bit of the mask set: a ten-syllable reading, which stays
// below the bound on the reading set, and a reading of repeated syllables that reaches it.
//
// Counters: readings = readings in the set after one expansion; items_per_second = readings
// made per second.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/cjk/ChineseFuzzyPinyin.h"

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

}  // namespace
