// The user dictionary at 10,000 words from wamerican (every distinct lower-cased word, evenly
// spaced through the list): adding them one by one, finding each, deleting each, rebuilding the
// key index over a QWERTY key map with accented letters, and loading and saving "User.vqu".
// Each iteration does the whole set; items_per_second counts words. Goal: load and save each
// under 20 ms. Load and save run with the files on the disk's file system (argument 0: /tmp) and
// in memory (argument 1: /dev/shm), so that the cost of forcing the saved files to the disk (the
// word file and its reading file, each synced before it replaces the old one) shows apart from
// the dictionary's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"
#include "support/DictionaryWordLists.h"
#include "support/KeyMapFiles.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr size_t kWords = 10000;

struct Corpus {
  ZOMSystemContext context{};
  std::vector<std::u16string> words;
  std::string folders[2];  // on the disk, in memory
  KeyMapIndex keyMap;

  Corpus() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    const std::vector<std::u16string> distinct =
        distinctLowerCaseWords(kEnglishWordListPath, kUserWordMaxUnits);
    const size_t stride = std::max<size_t>(1, distinct.size() / kWords);
    for (size_t i = 0; i < distinct.size() && words.size() < kWords; i += stride) {
      words.push_back(distinct[i]);
    }
    for (int f = 0; f < 2; ++f) {
      std::string pattern =
          std::string(f == 0 ? "/tmp" : "/dev/shm") + "/user_dictionary_bench.XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) folders[f] = pattern;
    }
    zomtest::TempDir keyDir;
    const std::string path = keymapfiles::writeKeyMapFile(
        keyDir, "qwerty.vqm", 1,
        keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"}));
    keyMap.load(path.c_str(), KeyMap::kLoadFull);
    keyMap.buildIndexes(nullptr);
  }
  ~Corpus() {
    std::error_code ignored;
    for (const std::string& folder : folders) {
      if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
  }

  std::string path(const char* name, int folder = 0) const { return folders[folder] + "/" + name; }

  // A dictionary opened in the folder (new when there is no word file).
  std::unique_ptr<UserDictionary> open(int folder = 0) const {
    auto dictionary = std::make_unique<UserDictionary>();
    dictionary->openUserFiles(path("User.vqu", folder).c_str(), path("User.iv", folder).c_str(),
                              path("User.imv", folder).c_str());
    return dictionary;
  }
  // A new dictionary in the folder holding the words.
  std::unique_ptr<UserDictionary> filled(int folder = 0) const {
    std::filesystem::remove(path("User.vqu", folder));
    auto dictionary = open(folder);
    for (const std::u16string& word : words) {
      WordId id = 0;
      dictionary->addWord(word.data(), word.size(), &id, 1, kUserWordKindOrdinary);
    }
    return dictionary;
  }
};

const Corpus& corpus() {
  static const Corpus instance;
  return instance;
}

bool ready(benchmark::State& state) {
  if (corpus().words.size() < kWords || corpus().folders[0].empty() ||
      corpus().folders[1].empty()) {
    state.SkipWithError("word list missing: run scripts/install-deps.sh");
    return false;
  }
  return true;
}

void countWords(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corpus().words.size()));
}

void BM_AddWords(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(corpus().path("User.vqu"));
    auto dictionary = corpus().open();
    dictionary->setWordLimit(kWords, 0);
    state.ResumeTiming();
    for (const std::u16string& word : corpus().words) {
      WordId id = 0;
      dictionary->addWord(word.data(), word.size(), &id, 1, kUserWordKindOrdinary);
    }
    benchmark::DoNotOptimize(dictionary->wordCount());
    state.PauseTiming();
    dictionary.reset();
    state.ResumeTiming();
  }
  countWords(state);
}
BENCHMARK(BM_AddWords)->Unit(benchmark::kMillisecond);

void BM_FindWords(benchmark::State& state) {
  if (!ready(state)) return;
  auto dictionary = corpus().filled();
  for (auto _ : state) {
    for (const std::u16string& word : corpus().words) {
      WordId id = 0;
      benchmark::DoNotOptimize(dictionary->findWord(word.c_str(), &id));
    }
  }
  countWords(state);
}
BENCHMARK(BM_FindWords)->Unit(benchmark::kMillisecond);

void BM_DeleteWords(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto dictionary = corpus().filled();
    std::vector<WordId> ids;
    for (const UserWordEntry* entry : dictionary->wordsById()) {
      ids.push_back(makeWordId(static_cast<uint32_t>(entry->id), kDictionaryUser));
    }
    state.ResumeTiming();
    for (WordId id : ids) benchmark::DoNotOptimize(dictionary->deleteWord(id, 1));
    state.PauseTiming();
    dictionary.reset();
    state.ResumeTiming();
  }
  countWords(state);
}
BENCHMARK(BM_DeleteWords)->Unit(benchmark::kMillisecond);

void BM_RebuildKeyIndex(benchmark::State& state) {
  if (!ready(state)) return;
  auto dictionary = corpus().filled();
  if (dictionary->attachKeyMap(const_cast<KeyMapIndex*>(&corpus().keyMap)) != kResultSuccess) {
    state.SkipWithError("key map not attached");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(dictionary->buildKeyIndexes());
  countWords(state);
}
BENCHMARK(BM_RebuildKeyIndex)->Unit(benchmark::kMillisecond);

void BM_SaveFile(benchmark::State& state) {
  if (!ready(state)) return;
  const int folder = static_cast<int>(state.range(0));
  auto dictionary = corpus().filled(folder);
  for (auto _ : state) {
    if (dictionary->save() != kResultSuccess) state.SkipWithError("save failed");
  }
  state.counters["file_bytes"] =
      static_cast<double>(std::filesystem::file_size(corpus().path("User.vqu", folder)));
  countWords(state);
}
BENCHMARK(BM_SaveFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state) {
  if (!ready(state)) return;
  const int folder = static_cast<int>(state.range(0));
  if (corpus().filled(folder)->save() != kResultSuccess) {
    state.SkipWithError("save failed");
    return;
  }
  for (auto _ : state) {
    auto dictionary = corpus().open(folder);
    if (dictionary->wordCount() != corpus().words.size()) state.SkipWithError("load failed");
    state.PauseTiming();
    dictionary.reset();
    state.ResumeTiming();
  }
  countWords(state);
}
BENCHMARK(BM_LoadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
