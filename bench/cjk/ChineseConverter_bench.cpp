// The Chinese converter on a Zhuyin data set: loading chitw_ZY (tries and phrase tables) and the
// two lookups the prediction core and the key-prefix tables call most, findPhraseId and
// predictPhrases. The set is the default data set's chitw_ZY when the build has one, else the
// fixture that cjk_table_tool writes at build time (ZhuyinFixtureText.cpp says what it holds).
//
// Counters: keys = keys of all tries; file_bytes = the set's files; heap_bytes = the heap that a
// load keeps (glibc's count of bytes in use, 0 where the allocator does not keep it).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/cjk/ChineseConverter.h"
#include "engine/cjk/VersionDictionary.h"

namespace {

namespace fs = std::filesystem;

std::string dataFolder() {
  const fs::path defaults = IME_DEFAULT_DATA_DIR;
  if (fs::exists(defaults / "Dictionaries" / "chitw_ZY.iv")) return defaults.string();
  return IME_CJK_FIXTURE_DIR;
}

uint64_t setBytes(const std::string& folder) {
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(folder) / "Dictionaries")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("chitw_ZY", 0) == 0) bytes += entry.file_size();
  }
  return bytes;
}

bool load(ChineseConverter* converter, VersionDictionary* dictionary) {
  if (converter->setUp(kInputTypeZhuyin, NarrowString(dataFolder().c_str()),
                       kLanguageTraditionalChinese) != kResultSuccess) {
    return false;
  }
  converter->setDictionary(dictionary);
  return converter->loadData() == kResultSuccess;
}

// A loaded converter and every key of its tries, made once.
struct Fixture {
  VersionDictionary dictionary{kLanguageTraditionalChinese, 2};
  ChineseConverter converter;
  std::vector<std::u16string> keys;
  std::vector<std::u16string> firstSyllables;
  bool ready = false;

  Fixture() {
    if (!load(&converter, &dictionary)) return;
    std::vector<char16_t*> list;
    uint64_t count = 0;
    if (converter.listAllKeys(&list, &count) != kResultSuccess) return;
    for (char16_t* key : list) keys.emplace_back(key);
    ChineseConverter::freeKeyList(&list);
    // Typed prefixes: the first two units of each key, as far as a user has typed.
    for (size_t i = 0; i < keys.size(); i += 7) firstSyllables.push_back(keys[i].substr(0, 2));
    ready = !keys.empty();
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_LoadZhuyinSet(benchmark::State& state) {
  const std::string folder = dataFolder();
  size_t heap = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    VersionDictionary dictionary(kLanguageTraditionalChinese, 2);
    ChineseConverter converter;
    if (!load(&converter, &dictionary)) return state.SkipWithError("chitw_ZY does not load");
    const size_t after = mallinfo2().uordblks;
    heap = after > before ? after - before : 0;
    benchmark::DoNotOptimize(converter.trie(0));
  }
  state.counters["file_bytes"] = static_cast<double>(setBytes(folder));
  state.counters["heap_bytes"] = static_cast<double>(heap);
  state.counters["keys"] = static_cast<double>(fixture().keys.size());
}
BENCHMARK(BM_LoadZhuyinSet)->Unit(benchmark::kMillisecond);

void BM_FindPhraseId(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError("chitw_ZY does not load");
  size_t i = 0;
  for (auto _ : state) {
    int64_t id = 0;
    uint32_t flag = 0;
    int32_t trie = 0;
    benchmark::DoNotOptimize(f.converter.findPhraseId(f.keys[i].c_str(), &id, &flag, &trie));
    if (++i == f.keys.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FindPhraseId);

// Every key that continues a typed syllable, over all tries (selection 0) or the first only.
void BM_PredictPhrases(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ready) return state.SkipWithError("chitw_ZY does not load");
  const auto selection = static_cast<uint32_t>(state.range(0));
  std::vector<PhraseKeyRecord> records;
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    records.clear();
    const std::u16string& prefix = f.firstSyllables[i];
    benchmark::DoNotOptimize(
        f.converter.predictPhrases(prefix.c_str(), prefix.size(), &records, selection));
    found += records.size();
    if (++i == f.firstSyllables.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["keys_per_call"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PredictPhrases)->Arg(0)->Arg(1);

}  // namespace
