// Emoji for the words before the cursor over the default emoji data: loading the file, and the
// lookups of one word by prefix, a two-word phrase and a keyword with its word.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EmojiFinder.h"

namespace {

void BM_LoadDefaultEmojiData(benchmark::State& state) {
  EmojiFinder finder;
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.loadEmojiData(IME_DEFAULT_EMOJI_FILE));
  }
}
BENCHMARK(BM_LoadDefaultEmojiData)->Unit(benchmark::kMillisecond);

void BM_FindEmoji(benchmark::State& state) {
  EmojiFinder finder;
  if (finder.loadEmojiData(IME_DEFAULT_EMOJI_FILE) != kResultSuccess) {
    state.SkipWithError("the default emoji data does not load");
    return;
  }
  const std::vector<std::vector<WideString>> queries = {
      {WideString(u"c")},
      {WideString(u"cat")},
      {WideString(u"heart"), WideString(u"red")},
      {WideString(u"emoji"), WideString(u"heart")}};
  const std::vector<WideString>& words = queries[static_cast<size_t>(state.range(0))];
  std::vector<uint16_t> values;
  for (auto _ : state) {
    benchmark::DoNotOptimize(finder.findEmojiForWords(words, &values));
  }
  state.counters["values"] = static_cast<double>(values.size());
}
// "c" (many keys by prefix), "cat", "red heart", "heart emoji".
BENCHMARK(BM_FindEmoji)->DenseRange(0, 3);

}  // namespace
