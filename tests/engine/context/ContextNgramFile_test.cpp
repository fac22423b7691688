#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheTesting.h"

namespace contextngramfiletest {
namespace {

using namespace contexttest;

constexpr WordId kA = user(1);

std::vector<std::vector<uint32_t>> pairsOf(ContextCache& cache, WordId first, uint32_t context) {
  std::vector<std::vector<uint32_t>> out;
  if (const auto* list = cache.findPairList(first, context)) {
    for (uint16_t i = 0; i < list->count; ++i) {
      out.push_back({list->followers[i].next, list->followers[i].count});
    }
  }
  return out;
}

class ContextNgramFileTest : public ContextCacheTest {
 protected:
  std::string write(const std::string& name, const std::vector<uint8_t>& image) {
    const std::string target = path(name);
    EXPECT_TRUE(writeScrambled(target, image));
    return target;
  }
};

TEST_F(ContextNgramFileTest, PairsRoundTripWithoutZeroCounts) {
  auto pairs = userCache(kContextKindPairs);
  ASSERT_EQ(pairs->learnPair(kA, user(4), 1, 3, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(kA, user(5), 1, 0, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(user(2), user(6), 3, 7, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(user(3), user(6), 3, 0, 0), kResultSuccess);
  const std::string file = path("User_1.vqc");
  ASSERT_EQ(pairs->saveAs(file.c_str(), 0), kResultSuccess);
  EXPECT_FALSE(pairs->isChanged());

  auto loaded = loadedCache(file, &userWords_);
  EXPECT_EQ(loaded->kind(), kContextKindPairs);
  EXPECT_EQ(loaded->entryCount(), 2u);
  EXPECT_EQ(pairsOf(*loaded, kA, 1), (std::vector<std::vector<uint32_t>>{{user(4), 3}}));
  EXPECT_EQ(pairsOf(*loaded, user(2), 3), (std::vector<std::vector<uint32_t>>{{user(6), 7}}));
  EXPECT_EQ(loaded->findPairList(user(3), 3), nullptr);
  EXPECT_TRUE(loaded->hasAppContext(3));
  EXPECT_FALSE(loaded->hasAppContext(2));
}

TEST_F(ContextNgramFileTest, AnExplicitCapacityIsWrittenBesideTheCount) {
  auto pairs = userCache(kContextKindPairs);
  for (uint32_t i = 1; i <= 12; ++i) ASSERT_EQ(pairs->learnPairOnce(kA, user(i), 1, 0), 1);
  const std::string file = path("User_1.vqc");
  ASSERT_EQ(pairs->saveAs(file.c_str(), 0), kResultSuccess);
  const std::vector<uint8_t> image = readUnscrambled(file);
  // Header of 15 bytes, group count, context, list count, 3-byte first word: the size field.
  ASSERT_GE(image.size(), 34u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 30, image.begin() + 34),
            (std::vector<uint8_t>{0x01, 0x2C, 0x00, 0x0C}));
  auto loaded = loadedCache(file, &userWords_);
  ASSERT_NE(loaded->findPairList(kA, 1), nullptr);
  EXPECT_EQ(loaded->findPairList(kA, 1)->capacity, 300);
  EXPECT_EQ(loaded->findPairList(kA, 1)->count, 12);
}

TEST_F(ContextNgramFileTest, OlderFilesLoadAsOneGroupOrWithoutTriples) {
  auto dictionary = openTestDictionary(dir_);
  // Version 2, dictionary 2: 7 lists of one group, capacity rule, entry indexes of 3 bytes, u32
  // counts with the stamp in the top byte.
  std::vector<uint8_t> image = followerFileHeader(2, kTestDictionaryId, kContextKindPairs);
  put32(image, 7);
  for (uint32_t value : {300u, 1u, 0u, 0u}) put32(image, value);
  for (uint32_t list = 1; list <= 7; ++list) {
    put8(image, list);
    put8(image, 1);
    put8(image, 0);
    put16(image, 1);
    put32(image, entry(3));
    put32(image, (5u << 24) | 70000);
  }
  auto pairs = loadedCache(write("pairs.vqc", image), dictionary.get());
  EXPECT_EQ(pairs->entryCount(), 1u);
  EXPECT_EQ(pairsOf(*pairs, entry(257 + 4), 1),
            (std::vector<std::vector<uint32_t>>{{entry(3), 65535}}));
  EXPECT_EQ(pairs->findPairList(entry(257 + 4), 1)->clock, 5);

  std::vector<uint8_t> triples = followerFileHeader(2, kTestDictionaryId, kContextKindTriples);
  put32(triples, 9);
  for (uint32_t value : {300u, 1u, 0u, 0u}) put32(triples, value);
  auto loaded = loadedCache(write("triples.vqc", triples), dictionary.get());
  EXPECT_EQ(loaded->entryCount(), 0u);
}

TEST_F(ContextNgramFileTest, AKeyTrieTravelsWithTheFile) {
  auto dictionary = openTestDictionary(dir_);
  CachePtr store(ContextCache::create(&owner_, kTestDictionaryId, 0, kContextKindTriples));
  ASSERT_EQ(store->initFollowerStore(dictionary.get(), 0x20000), kResultSuccess);
  char key[25];
  tripleKeyText(entry(1), entry(2), entry(3), key);
  TrieKeyBatch batch;
  batch.push(key, 24, 1);
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(batch, 0), kTrieSuccess);
  ASSERT_EQ(store->adoptKeyTrie(&trie, {6}), kResultSuccess);
  ASSERT_EQ(store->learnTriple(entry(4), entry(5), entry(6), 2, 2, 0), kResultSuccess);
  const std::string file = path("engUS_2.vqc");
  ASSERT_EQ(store->saveAs(file.c_str(), 0), kResultSuccess);

  auto loaded = loadedCache(file, dictionary.get());
  EXPECT_TRUE(loaded->hasKeyTrie());
  uint16_t count = 0;
  EXPECT_EQ(loaded->getTripleCount(entry(1), entry(2), entry(3), 1, &count), kResultSuccess);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(loaded->getTripleCount(entry(4), entry(5), entry(6), 2, &count), kResultSuccess);
  EXPECT_EQ(count, 2);
}

// The followers of a loaded file stay in it until they are asked for: they are read as they were
// loaded after the file is replaced, a removal or a purge reaches only the lists that hold the
// word, and a save writes the lists nobody asked for as they were read.
TEST_F(ContextNgramFileTest, FollowersLeftInTheFileReadAsLoaded) {
  const auto loadAs = [this](const std::string& file, int32_t scheme) {
    CachePtr cache(ContextCache::create(&owner_, 0, 0, 0));
    EXPECT_EQ(cache->loadWithInfo(file.c_str(), &userWords_, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, scheme),
              kResultSuccess);
    return cache;
  };
  for (const int32_t scheme : {0, 1}) {
    auto pairs = userCache(kContextKindPairs);
    ASSERT_EQ(pairs->learnPair(kA, user(4), 1, 3, 0), kResultSuccess);
    ASSERT_EQ(pairs->learnPair(kA, user(7), 1, 2, 0), kResultSuccess);
    ASSERT_EQ(pairs->learnPair(user(2), user(6), 1, 5, 0), kResultSuccess);
    ASSERT_EQ(pairs->learnPair(user(3), makeWordId(9, 125), 2, 4, 0), kResultSuccess);
    ASSERT_EQ(pairs->learnPair(user(3), user(8), 2, 1, 0), kResultSuccess);
    const std::string file = path("User_1.vqc");
    const std::string untouched = path("Untouched_1.vqc");
    ASSERT_EQ(pairs->saveAs(file.c_str(), scheme), kResultSuccess);
    const std::vector<uint8_t> written = readUnscrambled(file, scheme);

    CachePtr loaded = loadAs(file, scheme);
    // Another cache replaces the file under the loaded one.
    auto other = userCache(kContextKindPairs);
    ASSERT_EQ(other->learnPair(kA, user(5), 1, 9, 0), kResultSuccess);
    ASSERT_EQ(other->saveAs(file.c_str(), scheme), kResultSuccess);

    ASSERT_EQ(loaded->saveAs(untouched.c_str(), scheme), kResultSuccess);
    EXPECT_EQ(readUnscrambled(untouched, scheme), written) << "scheme " << scheme;
    FollowerRecord records[kMaxFollowers];
    uint16_t count = 0;
    ASSERT_EQ(loaded->collectFollowers(kA, 1, records, &count, 0), kResultSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(records[1].word1, user(7));
    EXPECT_EQ(records[1].count, 2);

    ASSERT_EQ(loaded->removeWord(user(7)), kResultSuccess);
    ASSERT_EQ(loaded->purgeDictionary(125), kResultSuccess);
    ASSERT_EQ(loaded->saveAs(file.c_str(), scheme), kResultSuccess);
    CachePtr reloaded = loadAs(file, scheme);
    EXPECT_EQ(pairsOf(*reloaded, kA, 1), (std::vector<std::vector<uint32_t>>{{user(4), 3}}));
    EXPECT_EQ(pairsOf(*reloaded, user(2), 1), (std::vector<std::vector<uint32_t>>{{user(6), 5}}));
    EXPECT_EQ(pairsOf(*reloaded, user(3), 2), (std::vector<std::vector<uint32_t>>{{user(8), 1}}));
  }
}

// A version-4 pair file of dictionary 3 (full WordIds, explicit capacities) with the groups given.
std::vector<uint8_t> smsPairs(const std::vector<std::vector<uint32_t>>& groups) {
  std::vector<uint8_t> image = followerFileHeader(4, 3, kContextKindPairs);
  put32(image, static_cast<uint32_t>(groups.size()));
  for (const auto& group : groups) {
    // context, first word, capacity << 16 | count, then that many followers
    put32(image, group[0]);
    put32(image, 1);
    put32(image, group[1]);
    put32(image, group[2]);
    for (uint32_t i = 0; i < (group[2] & 0xFFFF); ++i)
      putFollower(image, {makeWordId(i + 1, 3)}, 1, 1);
  }
  return image;
}

TEST_F(ContextNgramFileTest, DamagedFilesAreRefused) {
  auto dictionary = openTestDictionary(dir_);
  const uint32_t first = makeWordId(1, 3);
  std::vector<uint8_t> unordered = followerFileHeader(4, 3, kContextKindPairs);
  put32(unordered, 1);
  put32(unordered, 1);
  put32(unordered, 1);
  put32(unordered, first);
  put32(unordered, (10u << 16) | 2);
  putFollower(unordered, {makeWordId(5, 3)}, 1, 1);
  putFollower(unordered, {makeWordId(4, 3)}, 1, 1);
  std::vector<uint8_t> truncated = smsPairs({{1, first, (10u << 16) | 3}});
  truncated.resize(truncated.size() - 2);
  std::vector<uint8_t> emptyTrie = followerFileHeader(4, kTestDictionaryId, kContextKindTriples);
  for (uint32_t value : {0u, 300u, 1u, 0u, 0u, 1u}) put32(emptyTrie, value);
  std::vector<uint8_t> overlong = followerFileHeader(4, kTestDictionaryId, kContextKindPairs);
  for (uint32_t value : {1u, 300u, 1u, 0u, 0u, 1u, 1u}) put32(overlong, value);
  put8(overlong, 1);
  put8(overlong, 0);
  put8(overlong, 0);
  put16(overlong, 301);
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    EngineResult expected;
  };
  const Case cases[] = {
      {"context 0", smsPairs({{0, first, (10u << 16) | 1}}), kResultBadFileHeader},
      {"context 7", smsPairs({{7, first, (10u << 16) | 1}}), kResultBadFileHeader},
      {"a context twice", smsPairs({{2, first, (10u << 16) | 1}, {2, first, (10u << 16) | 1}}),
       kResultBadFileHeader},
      {"seven groups", smsPairs(std::vector<std::vector<uint32_t>>(7, {1, first, 10u << 16})),
       kResultBadFileHeader},
      {"more followers than the capacity", smsPairs({{1, first, (2u << 16) | 3}}),
       kResultBadFileHeader},
      {"capacity 0", smsPairs({{1, first, 0}}), kResultBadFileHeader},
      {"capacity 301", smsPairs({{1, first, 301u << 16}}), kResultBadFileHeader},
      {"followers out of order", unordered, kResultBadFileHeader},
      {"the file ends inside a follower", truncated, kResultBadData},
      {"301 followers by count", overlong, kResultBadFileHeader},
      {"a key trie without keys", emptyTrie, kResultBadFileHeader},
  };
  for (const Case& c : cases) {
    auto cache = loadedCache(write("damaged.vqc", c.image), dictionary.get(), c.expected);
    EXPECT_FALSE(cache->isLoaded()) << c.what;
    EXPECT_EQ(cache->entryCount(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace contextngramfiletest
