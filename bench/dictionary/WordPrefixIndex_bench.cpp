// The word prefix index of the default English dictionary (engUS.vqd): building it from the
// dictionary's words, loading the shipped companion file (engUS.itn), the dictionary's set-up
// from that file, and writing the key-sequence file for the QWERTY layout: the key map
// "keymap_01.vqm" of the default data set (made from data/keyboard/en-US_QWERTY.txt), whose
// key-map index answers the character-to-keys lookup.
//
// Counters: entries = prefixes in the three tables; file_bytes = the key-sequence file's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "input/KeyMapIndex.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// The process context and the key map, made once. Dictionaries are opened by each benchmark and
// closed before the program ends, while the decode buffer they share still exists.
struct Fixture {
  ZOMSystemContext context{};
  KeyMapIndex keys;
  uint16_t keyboardType = 0;

  Fixture() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    if (keys.load(IME_DEFAULT_DATA_DIR "/keymap_01.vqm", KeyMap::kLoadFull)) {
      keys.buildIndexes(nullptr);
    }
    keyboardType = keys.keyboardType();
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

size_t entries(const WordPrefixIndex& index) {
  return index.table(1).size() + index.table(2).size() + index.table(3).size();
}

void BM_BuildEnglishIndex(benchmark::State& state) {
  fixture();
  CompressedDictionary dictionary;
  if (dictionary.open(IME_ENGLISH_DICTIONARY_FILE) != kResultSuccess) {
    return state.SkipWithError("engUS.vqd does not open");
  }
  size_t count = 0;
  for (auto _ : state) {
    WordPrefixIndex index;
    if (index.build(&dictionary) != kResultSuccess) return state.SkipWithError("build failed");
    count = entries(index);
  }
  state.counters["entries"] = static_cast<double>(count);
}
BENCHMARK(BM_BuildEnglishIndex)->Unit(benchmark::kMillisecond);

void BM_LoadEnglishIndex(benchmark::State& state) {
  fixture();
  size_t count = 0;
  for (auto _ : state) {
    WordPrefixIndex index;
    if (index.loadFile(IME_ENGLISH_PREFIX_INDEX_FILE) != kResultSuccess) {
      return state.SkipWithError("engUS.itn does not load");
    }
    count = entries(index);
  }
  state.counters["entries"] = static_cast<double>(count);
}
BENCHMARK(BM_LoadEnglishIndex)->Unit(benchmark::kMillisecond);

// What the dictionary's set-up does at every start: load, check against the dictionary, release
// the build tables.
void BM_SetUpEnglishIndex(benchmark::State& state) {
  fixture();
  CompressedDictionary dictionary;
  if (dictionary.open(IME_ENGLISH_DICTIONARY_FILE) != kResultSuccess) {
    return state.SkipWithError("engUS.vqd does not open");
  }
  const std::filesystem::path file(IME_ENGLISH_PREFIX_INDEX_FILE);
  const std::string folder = file.parent_path().string();
  const std::string name = file.stem().string();
  for (auto _ : state) {
    if (dictionary.loadPrefixIndex(folder.c_str(), name.c_str()) != kResultSuccess) {
      return state.SkipWithError("set-up failed");
    }
  }
}
BENCHMARK(BM_SetUpEnglishIndex)->Unit(benchmark::kMillisecond);

void BM_WriteEnglishKeySequenceFile(benchmark::State& state) {
  Fixture& f = fixture();
  WordPrefixIndex index;
  if (index.loadFile(IME_ENGLISH_PREFIX_INDEX_FILE) != kResultSuccess) {
    return state.SkipWithError("engUS.itn does not load");
  }
  const std::string path =
      (std::filesystem::temp_directory_path() / "word_prefix_index_bench.vqn").string();
  ZOMPalContext context{};
  uint32_t size = 0;
  for (auto _ : state) {
    ZOMPalFile* file = nullptr;
    if (index.writeKeySequenceFile(&file, path.c_str(), &f.keys, f.keyboardType) !=
        kResultSuccess) {
      return state.SkipWithError("the key-sequence file was not written");
    }
    size = file->size;
    // Only held in memory: nothing reaches the path.
    ZOMPal_CloseFileNoCommit(&context, file);
  }
  state.counters["file_bytes"] = size;
}
BENCHMARK(BM_WriteEnglishKeySequenceFile)->Unit(benchmark::kMillisecond);

}  // namespace
