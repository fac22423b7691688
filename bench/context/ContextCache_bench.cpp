// Context caches: learning 10,000 new user words (each inserted into the sorted arrays, which
// grow one slot at a time, and stamped through the user dictionary), exporting the best words of
// 100,000 user words (with the list up to date, and rebuilt after a removal), exporting the best
// words of the default English word cache (engUS_0.vqc, 127,798 words, each export rebuilding the
// list and testing the words for meaning), and loading and saving that cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint16_t kBestListCapacity = 150;

struct Setup {
  ZOMSystemContext context{};
  std::filesystem::path folder;
  UserDictionary userWords;
  std::vector<WordId> shuffledUserIds;  // 1 to 100,000 in random order

  Setup() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    folder = std::filesystem::temp_directory_path() /
             ("context_bench." + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(folder);
    userWords.openUserFiles((folder / "User.vqu").c_str(), (folder / "User.iv").c_str(),
                            (folder / "User.imv").c_str());
    shuffledUserIds.resize(100000);
    std::iota(shuffledUserIds.begin(), shuffledUserIds.end(), makeWordId(1, 255));
    std::shuffle(shuffledUserIds.begin(), shuffledUserIds.end(), std::mt19937(7));
  }
  ~Setup() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

struct CacheDeleter {
  void operator()(ContextCache* cache) const { delete cache; }
};
using CachePtr = std::unique_ptr<ContextCache, CacheDeleter>;

CachePtr userStore(size_t words) {
  CachePtr cache(ContextCache::create(nullptr, 255, 3, kContextKindWords));
  cache->setDictionary(&setup().userWords);
  for (size_t i = 0; i < words; ++i) {
    cache->setWordCount(setup().shuffledUserIds[i], static_cast<uint32_t>(i * 7919 % 5000 + 1));
  }
  return cache;
}

void BM_AddNewUserWords(benchmark::State& state) {
  const size_t words = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    CachePtr cache(ContextCache::create(nullptr, 255, 3, kContextKindWords));
    cache->setDictionary(&setup().userWords);
    state.ResumeTiming();
    for (size_t i = 0; i < words; ++i) {
      benchmark::DoNotOptimize(cache->incrementWordCount(setup().shuffledUserIds[i], 0));
    }
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words));
}
BENCHMARK(BM_AddNewUserWords)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ExportBestUserWords(benchmark::State& state) {
  CachePtr cache = userStore(100000);
  cache->setBestListCapacity(kBestListCapacity);
  const bool rebuild = state.range(0) != 0;
  BestNList out;
  out.init(kBestListCapacity);
  for (auto _ : state) {
    // A removal empties the list: the next export rebuilds it from every word.
    if (rebuild) cache->removeWordCount(makeWordId(0xFFFFFF, 255));
    out.reset(0);
    benchmark::DoNotOptimize(cache->exportBestWords(&out, nullptr, 0));
  }
  out.release();
  state.SetLabel(rebuild ? "rebuilt" : "up to date");
}
BENCHMARK(BM_ExportBestUserWords)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The English word cache with its dictionary. Not kept in a static object: the compressed
// dictionaries share a decode buffer that is itself a static, destroyed at exit before an object
// made earlier.
struct EnglishStore {
  CompressedDictionary dictionary;
  CachePtr cache;

  EnglishStore() {
    setup();
    dictionary.open(IME_ENGLISH_DICTIONARY_FILE);
    cache = load();
  }
  CachePtr load() {
    CachePtr loaded(ContextCache::create(nullptr, 0, 0, 0));
    uint16_t kind = 0;
    loaded->load(IME_ENGLISH_CONTEXT_FILE, IME_ENGLISH_CONTEXT_FILE, &dictionary, &kind);
    return loaded;
  }
};

void BM_ExportBestEnglishWords(benchmark::State& state) {
  EnglishStore english;
  ContextCache* cache = english.cache.get();
  BestNList out;
  out.init(kBestListCapacity);
  bool full = false;
  for (auto _ : state) {
    // A new capacity empties the list: every export rebuilds it and tests its words.
    full = !full;
    cache->setBestListCapacity(full ? kBestListCapacity : kBestListCapacity - 1);
    out.reset(0);
    benchmark::DoNotOptimize(cache->exportBestWords(&out, nullptr, 0));
  }
  out.release();
}
BENCHMARK(BM_ExportBestEnglishWords)->Unit(benchmark::kMicrosecond);

void BM_LoadEnglishWordCache(benchmark::State& state) {
  EnglishStore english;
  for (auto _ : state) {
    CachePtr cache = english.load();
    benchmark::DoNotOptimize(cache->numberOfWords());
  }
  state.counters["words"] = static_cast<double>(english.cache->numberOfWords());
}
BENCHMARK(BM_LoadEnglishWordCache)->Unit(benchmark::kMillisecond);

void BM_SaveEnglishWordCache(benchmark::State& state) {
  EnglishStore english;
  const std::string path = (setup().folder / "engUS_0.vqc").string();
  for (auto _ : state) benchmark::DoNotOptimize(english.cache->saveAs(path.c_str(), 0));
}
BENCHMARK(BM_SaveEnglishWordCache)->Unit(benchmark::kMillisecond);

}  // namespace
