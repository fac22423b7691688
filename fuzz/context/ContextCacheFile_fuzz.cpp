// Loads arbitrary bytes as a ".vqc" context cache file: the harness scrambles the image as the
// engine stores it and loads it as it stands, as the user's word store (dictionary id 255) and as
// a dictionary's store (id 2). A damaged file must be refused or read safely; a loaded cache must
// answer every operation without reading or writing outside its arrays, and what it saves must
// load again with the same counts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../dictionary/DictionaryFuzzSetup.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/UserDictionary.h"
#include "support/ContextFileImages.h"

namespace {

constexpr size_t kDictionaryIdOffset = 9;
constexpr uint8_t kDictionaryStoreId = 2;

// The process context (numbers big-endian), a folder, and a user dictionary for the user's store.
struct Setup : DictionaryFuzzSetup {
  UserDictionary userWords;
  Setup() {
    if (folder.ok()) {
      userWords.openUserFiles(folder.file("User.vqu").c_str(), folder.file("User.iv").c_str(),
                              folder.file("User.imv").c_str());
    }
  }
};

std::vector<uint32_t> countsOf(const ContextCache& cache) {
  std::vector<uint32_t> counts;
  for (uint32_t position = 1; position <= cache.numberOfWords(); ++position) {
    uint32_t count = 0;
    CHECK(cache.countAtPosition(position, &count) == kResultSuccess);
    counts.push_back(count);
  }
  return counts;
}

void exercise(ContextCache& cache, Setup& setup) {
  const std::vector<uint32_t> counts = countsOf(cache);
  CHECK(cache.setBestListCapacity(20) == kResultSuccess);
  BestNList out;
  CHECK(out.init(50) == kResultSuccess);
  cache.exportBestWords(&out, nullptr, 0);
  const uint8_t id = cache.dictionaryId();
  const std::vector<WordIdRange> ranges = {{makeWordId(1, id), makeWordId(0xFFFFFF, id)}};
  cache.rankWords(&ranges, {makeWordId(1, id), makeWordId(2, id)}, &out);
  cache.addWordRange(makeWordId(0, id), makeWordId(40, id), &out);
  out.release();
  std::vector<StaleUserWord> stale;
  CHECK(cache.collectStaleUserWords(&stale) == kResultSuccess);
  cache.setFrequencyPercentile(50);

  // What the cache saves loads again with the counts it held (compressed when one passed 32000).
  const std::string copy = setup.folder.file("copy.vqc");
  if (cache.saveAs(copy.c_str(), 0) != kResultSuccess) return;
  ContextCache again(nullptr, 0, 0, 0);
  uint16_t kind = 0;
  CHECK(again.load(copy.c_str(), copy.c_str(), cache.dictionary(), &kind) == kResultSuccess);
  CHECK(countsOf(again) == countsOf(cache));
  CHECK(again.numberOfWords() == counts.size());
  cache.setWordCount(makeWordId(3, id), 70000);
  cache.removeWordCount(makeWordId(3, id));
}

// Every follower operation on the first words of a loaded pair or three-word cache stays within
// the lists, and what the cache saves loads again.
void exerciseFollowers(ContextCache& cache, Setup& setup) {
  std::vector<WordId> firsts;
  for (uint32_t context = 1; context <= kApplicationContextCount; ++context) {
    for (WordId candidate : {makeWordId(1, cache.dictionaryId()), makeWordId(7, 255),
                             makeWordId(4, 2), makeWordId(5, 2)}) {
      if (cache.findPairList(candidate, context) || cache.findTripleList(candidate, context)) {
        firsts.push_back(candidate);
      }
    }
  }
  FollowerRecord records[kMaxFollowers];
  uint16_t n = 0;
  BestNList best;
  CHECK(best.init(20) == kResultSuccess);
  for (WordId first : firsts) {
    for (uint32_t context = 1; context <= kApplicationContextCount; ++context) {
      cache.collectFollowers(first, context, records, &n, 1);
      CHECK(n <= kMaxFollowers);
      cache.collectPairPredictions(first, context, &best, nullptr, 0);
      cache.collectTriplePredictions(first, makeWordId(1, 2), context, &best);
      cache.learnPair(first, makeWordId(3, 2), context, 40000, 1);
      cache.learnTriple(first, makeWordId(3, 2), makeWordId(4, 2), context, 2, 1);
      cache.weakenPair(first, makeWordId(3, 2), context, 1);
    }
  }
  best.release();
  cache.removeWord(makeWordId(2, 255));
  cache.purgeForeignDictionary(2);
  const std::string copy = setup.folder.file("copy.vqc");
  if (cache.saveAs(copy.c_str(), 0) != kResultSuccess) return;
  ContextCache again(nullptr, 0, 0, 0);
  uint16_t kind = 0;
  CHECK(again.load(copy.c_str(), copy.c_str(), cache.dictionary(), &kind) == kResultSuccess);
  CHECK(again.entryCount() == cache.entryCount());
}

void load(const std::vector<uint8_t>& image, Setup& setup) {
  const std::string path = setup.folder.file("input.vqc");
  if (!contexttest::writeScrambled(path, image)) return;
  ContextCache cache(nullptr, 0, 0, 0);
  uint16_t kind = 0;
  if (cache.load(path.c_str(), path.c_str(), &setup.userWords, &kind) != kResultSuccess) {
    CHECK(!cache.isLoaded());
    CHECK(cache.numberOfWords() == 0);
    return;
  }
  if (cache.kind() != kContextKindWords) {
    exerciseFollowers(cache, setup);
    return;
  }
  exercise(cache, setup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (!setup.folder.ok()) return 0;
  std::vector<uint8_t> image(data, data + size);
  load(image, setup);
  if (image.size() > kDictionaryIdOffset) {
    for (uint8_t id : {kUserStoreId, kDictionaryStoreId}) {
      image[kDictionaryIdOffset] = id;
      load(image, setup);
    }
  }
  ContextCacheRegistry::instance().reset();
  return 0;
}
