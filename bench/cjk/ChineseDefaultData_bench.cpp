// The Chinese converter on the default data set's chitw_ZY tables (Zhuyin, about 270,000 phrases):
// loading them, and the two lookups candidate building repeats per keystroke.
//
// Counters: heap_bytes = heap in use after loading less before (glibc's allocator statistics;
// meaningless under the sanitizers); keys = keys of all tries; items_per_second = calls/s.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/cjk/ChineseConverter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "support/ZOMTestContext.h"

namespace {

const std::string kFolder = IME_CHINESE_DATA_DIR;

// The language dictionary and a converter loaded with the Zhuyin tables.
struct ZhuyinSet {
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  ChineseConverter converter;
  bool ok = false;

  ZhuyinSet() {
    ok = dictionary.open((kFolder + "/Dictionaries/chitw.vqd").c_str()) == kResultSuccess &&
         converter.setUp(kInputTypeZhuyin, NarrowString(kFolder.c_str()),
                         kLanguageTraditionalChinese) == kResultSuccess &&
         converter.setDictionary(&dictionary) == kResultSuccess &&
         converter.loadData() == kResultSuccess;
  }
};

// Every key of the loaded tries, as the HMI would type it.
std::vector<std::u16string> allKeys(ChineseConverter& converter) {
  std::vector<char16_t*> list;
  uint64_t count = 0;
  std::vector<std::u16string> keys;
  if (converter.listAllKeys(&list, &count) != kResultSuccess) return keys;
  for (const char16_t* key : list) keys.emplace_back(key);
  converter.freeKeyList(&list);
  return keys;
}

void BM_LoadZhuyinTables(benchmark::State& state) {
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  if (dictionary.open((kFolder + "/Dictionaries/chitw.vqd").c_str()) != kResultSuccess) {
    state.SkipWithError("chitw.vqd does not open");
    return;
  }
  size_t heapBytes = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto converter = std::make_unique<ChineseConverter>();
    converter->setUp(kInputTypeZhuyin, NarrowString(kFolder.c_str()), kLanguageTraditionalChinese);
    converter->setDictionary(&dictionary);
    if (converter->loadData() != kResultSuccess) {
      state.SkipWithError("chitw_ZY does not load");
      return;
    }
    heapBytes = mallinfo2().uordblks - before;
    state.PauseTiming();
    converter->unloadData();
    converter.reset();
    state.ResumeTiming();
  }
  state.counters["heap_bytes"] = static_cast<double>(heapBytes);
}
BENCHMARK(BM_LoadZhuyinTables)->Unit(benchmark::kMillisecond);

void BM_FindPhraseId(benchmark::State& state) {
  ZhuyinSet set;
  const std::vector<std::u16string> keys =
      set.ok ? allKeys(set.converter) : std::vector<std::u16string>{};
  if (keys.empty()) {
    state.SkipWithError("chitw_ZY does not load");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    int64_t id = -1;
    uint32_t flag = 0;
    int32_t trie = -1;
    benchmark::DoNotOptimize(set.converter.findPhraseId(keys[i].c_str(), &id, &flag, &trie));
    i = (i + 7919) % keys.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_FindPhraseId);

// The first syllable of a key: what the user has typed when the phrases it starts are wanted.
void BM_PredictPhrases(benchmark::State& state) {
  ZhuyinSet set;
  std::vector<std::u16string> prefixes;
  if (set.ok) {
    for (const std::u16string& key : allKeys(set.converter)) {
      int64_t id = -1;
      uint32_t flag = 0;
      int32_t trie = -1;
      if (set.converter.findPhraseId(key.c_str(), &id, &flag, &trie) == kResultSuccess &&
          trie == 0) {
        prefixes.push_back(key);
      }
    }
  }
  if (prefixes.empty()) {
    state.SkipWithError("chitw_ZY does not load");
    return;
  }
  size_t i = 0;
  std::vector<PhraseKeyRecord> records;
  for (auto _ : state) {
    records.clear();
    benchmark::DoNotOptimize(set.converter.predictPhrases(
        prefixes[i].c_str(), prefixes[i].size(), &records, static_cast<uint32_t>(state.range(0))));
    i = (i + 31) % prefixes.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
// Trie selection 1: single characters only; 0: every trie.
BENCHMARK(BM_PredictPhrases)->Arg(1)->Arg(0);

}  // namespace
