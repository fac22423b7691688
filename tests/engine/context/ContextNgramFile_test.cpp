/*
 * Sends learned pair and triple counts through the context cache's files and back, and loads
 * hand-built images of older and of damaged files. A typical test teaches a cache, saves it, loads
 * the file into a second cache and compares what pairsOf or getTripleCount reads from both.
 * Hand-built images are put together field by field, scrambled by the fixture's write and loaded
 * with the result expected. Several tests overwrite a file while a cache loaded from it is still
 * in use, because followers and key counts are taken out of the loaded image only when needed and
 * must not change with the file on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheTesting.h"
#include "engine/context/ContextFileImage.h"

namespace contextngramfiletest {
namespace {

using namespace contexttest;

constexpr WordId kA = user(1);

// Gives {next word, count} for each follower in list order. An absent list and an empty one both
// come out as an empty vector, so a test that must tell them apart calls findPairList itself.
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
  // A dictionary's three-word store whose key trie holds (1, 2, 3) to (1, 2, 7), counted 6, 300,
  // 7, 1 and 4000.
  CachePtr keyTrieStore(DictionaryBase* dictionary) {
    CachePtr store(ContextCache::create(&owner_, kTestDictionaryId, 0, kContextKindTriples));
    EXPECT_EQ(store->initFollowerStore(dictionary, 0x20000), kResultSuccess);
    TrieKeyBatch batch;
    // The third word rises from 3 to 7, and the counts handed to adoptKeyTrie follow the same
    // order: 3 has 6, 4 has 300, 5 has 7, 6 has 1 and 7 has 4000. Changing the loop means changing
    // that list.
    for (uint32_t third = 3; third <= 7; ++third) {
      char key[25];
      tripleKeyText(entry(1), entry(2), entry(third), key);
      batch.push(key, 24, 1);
    }
    SuccinctTrie trie;
    EXPECT_EQ(trie.build(batch, 0), kTrieSuccess);
    // The trie is a local and the store is used after this function returns, so the store has to
    // take over its contents here.
    EXPECT_EQ(store->adoptKeyTrie(&trie, {6, 300, 7, 1, 4000}), kResultSuccess);
    return store;
  }
};

// The arguments after the two words are the context and the count. The pair (1, 5) is counted 0
// and is dropped beside a follower that stays; the pair (3, 6) is the only one of its list, so the
// whole list goes.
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
  // Entries are context groups here, not lists or followers: one for context 1 and one for context
  // 3.
  EXPECT_EQ(loaded->entryCount(), 2u);
  EXPECT_EQ(pairsOf(*loaded, kA, 1), (std::vector<std::vector<uint32_t>>{{user(4), 3}}));
  EXPECT_EQ(pairsOf(*loaded, user(2), 3), (std::vector<std::vector<uint32_t>>{{user(6), 7}}));
  // The list itself is gone, not merely empty, while context 3 survives through the list of word
  // 2.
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
  // Bytes 30 to 33 follow 15 + 4 + 4 + 4 + 3 bytes. High byte first, 0x012C is the capacity of 300
  // and 0x000C the 12 followers held, so a loader must not take the capacity for the count.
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
  // The first word's index is written low byte first: list 5 gives the bytes 5, 1, 0, which is 5 +
  // 256 = 261, the entry(257 + 4) looked up below.
  for (uint32_t list = 1; list <= 7; ++list) {
    put8(image, list);
    put8(image, 1);
    put8(image, 0);
    put16(image, 1);
    put32(image, entry(3));
    // The low 24 bits hold 70000, more than a 16-bit count can, so it loads as 65535. The top
    // byte, 5, becomes the clock of the list.
    put32(image, (5u << 24) | 70000);
  }
  auto pairs = loadedCache(write("pairs.vqc", image), dictionary.get());
  // Seven lists but one entry, since all of them lie in the single group made for a version 2
  // file.
  EXPECT_EQ(pairs->entryCount(), 1u);
  EXPECT_EQ(pairsOf(*pairs, entry(257 + 4), 1),
            (std::vector<std::vector<uint32_t>>{{entry(3), 65535}}));
  EXPECT_EQ(pairs->findPairList(entry(257 + 4), 1)->clock, 5);

  std::vector<uint8_t> triples = followerFileHeader(2, kTestDictionaryId, kContextKindTriples);
  // Nine lists are announced and none follow, yet the load succeeds with no entries: the body of a
  // version 2 triple file is not read as lists.
  put32(triples, 9);
  for (uint32_t value : {300u, 1u, 0u, 0u}) put32(triples, value);
  auto loaded = loadedCache(write("triples.vqc", triples), dictionary.get());
  EXPECT_EQ(loaded->entryCount(), 0u);
}

// The key counts of a loaded file stay in it until one changes: they read as loaded after the
// file is replaced, and the first change takes them all into the heap.
TEST_F(ContextNgramFileTest, AKeyTrieTravelsWithTheFile) {
  auto dictionary = openTestDictionary(dir_);
  CachePtr store = keyTrieStore(dictionary.get());
  // An ordinary triple in context 2, outside the trie, shows that both kinds are saved side by
  // side.
  ASSERT_EQ(store->learnTriple(entry(4), entry(5), entry(6), 2, 2, 0), kResultSuccess);
  const auto keyCounts = [](ContextCache& cache) {
    std::vector<uint16_t> counts;
    for (uint32_t third = 3; third <= 7; ++third) {
      uint16_t count = 0;
      EXPECT_EQ(cache.getTripleCount(entry(1), entry(2), entry(third), 1, &count), kResultSuccess);
      counts.push_back(count);
    }
    return counts;
  };
  // Taken from the store before saving, so the file is held to what the store itself reads, not to
  // the numbers given to adoptKeyTrie.
  std::vector<uint16_t> expected = keyCounts(*store);
  const std::string file = path("engUS_2.vqc");
  ASSERT_EQ(store->saveAs(file.c_str(), 0), kResultSuccess);

  auto loaded = loadedCache(file, dictionary.get());
  EXPECT_TRUE(loaded->hasKeyTrie());
  // Raises one key count by 50 in the store and saves over the file that the loaded cache came
  // from; the loaded cache must go on reading the old five counts.
  ASSERT_EQ(store->learnTriple(entry(1), entry(2), entry(5), 1, 50, 0), kResultSuccess);
  ASSERT_EQ(store->saveAs(file.c_str(), 0), kResultSuccess);
  EXPECT_EQ(keyCounts(*loaded), expected);
  uint16_t count = 0;
  EXPECT_EQ(loaded->getTripleCount(entry(4), entry(5), entry(6), 2, &count), kResultSuccess);
  EXPECT_EQ(count, 2);
  const std::string unchanged = path("unchanged_2.vqc");
  // Saved before any change, so the counts have to pass from the loaded image to the new file.
  ASSERT_EQ(loaded->saveAs(unchanged.c_str(), 0), kResultSuccess);
  EXPECT_EQ(keyCounts(*loadedCache(unchanged, dictionary.get())), expected);

  ASSERT_EQ(loaded->learnTriple(entry(1), entry(2), entry(7), 1, 3, 0), kResultSuccess);
  // Index 4 is third word 3 + 4 = 7. The other four counts must survive the move into the heap
  // unchanged.
  expected[4] += 3;
  EXPECT_EQ(keyCounts(*loaded), expected);
  const std::string copy = path("copy_2.vqc");
  ASSERT_EQ(loaded->saveAs(copy.c_str(), 0), kResultSuccess);
  EXPECT_EQ(keyCounts(*loadedCache(copy, dictionary.get())), expected);
}

// A key trie section or its counts cut short is refused, wherever the file ends, and the cache
// is left without a trie. The cut image carries a matching check value, so only the section's
// own checks can find the cut.
TEST_F(ContextNgramFileTest, AShortKeyTrieSectionIsRefused) {
  auto dictionary = openTestDictionary(dir_);
  const std::string whole = path("whole_2.vqc");
  ASSERT_EQ(keyTrieStore(dictionary.get())->saveAs(whole.c_str(), 0), kResultSuccess);
  std::vector<uint8_t> image = readUnscrambled(whole);
  ASSERT_GT(image.size(), size_t{kContextCheckBytes});
  // The old check value is taken off so that withCheckValue can add one that matches each
  // shortened image.
  image.resize(image.size() - kContextCheckBytes);
  const auto header = std::search(image.begin(), image.end(), std::begin(kTrieHeaderText),
                                  std::end(kTrieHeaderText));
  ASSERT_NE(header, image.end());
  const size_t trieStart = static_cast<size_t>(header - image.begin());
  // The five counts of two bytes each are the last 10 bytes of the image, so the trie ends where
  // they begin.
  const size_t countsStart = image.size() - 5 * sizeof(uint16_t);
  ASSERT_LT(trieStart + sizeof kTrieHeaderText, countsStart);
  struct Case {
    const char* what;
    // Number of bytes kept from the start of the image, not the number removed.
    size_t cutAt;
    EngineResult expected;
  };
  // The result tells where the cut fell: inside the trie it is a bad header, and once the trie is
  // whole but its counts are not, it is bad data. The last case keeps four of the five counts.
  const Case cases[] = {
      {"the flag without a trie", trieStart, kResultBadFileHeader},
      {"inside the trie header", trieStart + 8, kResultBadFileHeader},
      {"after the trie header", trieStart + sizeof kTrieHeaderText, kResultBadFileHeader},
      {"inside the first section", trieStart + sizeof kTrieHeaderText + 12, kResultBadFileHeader},
      {"half of the trie", (trieStart + countsStart) / 2, kResultBadFileHeader},
      {"the last byte of the trie missing", countsStart - 1, kResultBadFileHeader},
      {"the trie without counts", countsStart, kResultBadData},
      {"the last count missing", image.size() - sizeof(uint16_t), kResultBadData},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> cut(image.begin(), image.begin() + c.cutAt);
    auto cache = loadedCache(write("cut_2.vqc", withCheckValue(cut)), dictionary.get(), c.expected);
    EXPECT_FALSE(cache->isLoaded()) << c.what;
    EXPECT_FALSE(cache->hasKeyTrie()) << c.what;
  }
  // The uncut image, resealed in the same way, loads. The refusals above therefore come from the
  // cuts and not from rebuilding the file.
  auto loaded = loadedCache(write("sealed_2.vqc", withCheckValue(image)), dictionary.get());
  EXPECT_TRUE(loaded->hasKeyTrie());
}

// The followers of a loaded file stay in it until they are asked for: they are read as they were
// loaded after the file is replaced, a removal or a purge reaches only the lists that hold the
// word, and a save writes the lists nobody asked for as they were read.
TEST_F(ContextNgramFileTest, FollowersLeftInTheFileReadAsLoaded) {
  // Within a round the same scheme number goes to the save, the load and readUnscrambled.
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
    // The list of word 3 mixes a word of dictionary 125 with a user word, so the purge below has
    // to take one follower and leave the other.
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

    // Runs before any lookup on the loaded cache, so no list has been asked for. The result must
    // equal the first image byte for byte, although the file on disk now holds the other cache's
    // pair.
    ASSERT_EQ(loaded->saveAs(untouched.c_str(), scheme), kResultSuccess);
    EXPECT_EQ(readUnscrambled(untouched, scheme), written) << "scheme " << scheme;
    FollowerRecord records[kMaxFollowers];
    uint16_t count = 0;
    ASSERT_EQ(loaded->collectFollowers(kA, 1, records, &count, 0), kResultSuccess);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(records[1].word1, user(7));
    EXPECT_EQ(records[1].count, 2);

    // The removal concerns the list of word 1 and the purge that of word 3. The list of word 2 is
    // touched by neither and must reach the new file as it was read.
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
    // The number of followers comes from the low half of the size field. With (2 << 16) | 3 three
    // are really written, so that image is refused for its capacity and not for ending early.
    // Their word numbers rise, as the loader demands.
    for (uint32_t i = 0; i < (group[2] & 0xFFFF); ++i)
      putFollower(image, {makeWordId(i + 1, 3)}, 1, 1);
  }
  return image;
}

// A version-4 pair file of dictionary 3 with one group in context 1 holding the lists given:
// each its first word's entry index, then (next word's entry index, count) per follower.
std::vector<uint8_t> smsLists(const std::vector<std::vector<uint32_t>>& lists) {
  std::vector<uint8_t> image = followerFileHeader(4, 3, kContextKindPairs);
  put32(image, 1);
  put32(image, 1);
  put32(image, static_cast<uint32_t>(lists.size()));
  for (const auto& list : lists) {
    // A list has an odd length, one first word and then pairs, and the division drops the odd one:
    // {3, 4, 0, 6, 5} gives 5 / 2 = 2 followers, word 4 counted 0 and word 6 counted 5.
    const uint32_t followers = static_cast<uint32_t>(list.size() / 2);
    put32(image, makeWordId(list[0], 3));
    put32(image, (10u << 16) | followers);
    for (uint32_t i = 0; i < followers; ++i) {
      putFollower(image, {makeWordId(list[1 + 2 * i], 3)}, 1,
                  static_cast<uint16_t>(list[2 + 2 * i]));
    }
  }
  return image;
}

// Lists left in the file (every count above 0) and lists read into the heap (one counted 0)
// lie side by side: a save writes them, and one made at run time, in order of their first word.
TEST_F(ContextNgramFileTest, ListsInTheFileAndInTheHeapAreSavedInOrder) {
  auto dictionary = openTestDictionary(dir_);
  // Lists 1 and 5 can stay in the file, while list 3 has a follower counted 0 and is read into the
  // heap.
  const std::string file = write("Sms_1.vqc", smsLists({{1, 7, 2}, {3, 4, 0, 6, 5}, {5, 2, 3}}));
  auto loaded = loadedCache(file, dictionary.get());
  // Makes list 4 at run time, which must be saved between list 3 from the heap and list 5 from the
  // file.
  ASSERT_EQ(loaded->learnPair(makeWordId(4, 3), makeWordId(9, 3), 1, 1, 0), kResultSuccess);
  ASSERT_EQ(pairsOf(*loaded, makeWordId(5, 3), 1),
            (std::vector<std::vector<uint32_t>>{{makeWordId(2, 3), 3}}));
  // Saves over the file it was loaded from, while the followers of list 1 have not been asked for.
  ASSERT_EQ(loaded->saveAs(file.c_str(), 0), kResultSuccess);

  auto reloaded = loadedCache(file, dictionary.get());
  // Indexed by first word minus 1. Word 2 has no list, and list 3 has lost its follower counted 0.
  const std::vector<std::vector<std::vector<uint32_t>>> expected = {{{makeWordId(7, 3), 2}},
                                                                    {},
                                                                    {{makeWordId(6, 3), 5}},
                                                                    {{makeWordId(9, 3), 1}},
                                                                    {{makeWordId(2, 3), 3}}};
  for (uint32_t first = 1; first <= 5; ++first) {
    EXPECT_EQ(pairsOf(*reloaded, makeWordId(first, 3), 1), expected[first - 1]) << first;
  }
}

TEST_F(ContextNgramFileTest, DamagedFilesAreRefused) {
  auto dictionary = openTestDictionary(dir_);
  const uint32_t first = makeWordId(1, 3);
  // A valid header and sizes with follower 5 before follower 4, so the order is the one thing
  // wrong.
  std::vector<uint8_t> unordered = followerFileHeader(4, 3, kContextKindPairs);
  put32(unordered, 1);
  put32(unordered, 1);
  put32(unordered, 1);
  put32(unordered, first);
  put32(unordered, (10u << 16) | 2);
  putFollower(unordered, {makeWordId(5, 3)}, 1, 1);
  putFollower(unordered, {makeWordId(4, 3)}, 1, 1);
  std::vector<uint8_t> truncated = smsPairs({{1, first, (10u << 16) | 3}});
  // The size field still promises three followers, but the last one is two bytes short.
  truncated.resize(truncated.size() - 2);
  std::vector<uint8_t> emptyTrie = followerFileHeader(4, kTestDictionaryId, kContextKindTriples);
  // No groups, then the four capacity values, then the flag announcing a key trie, after which the
  // image ends.
  for (uint32_t value : {0u, 300u, 1u, 0u, 0u, 1u}) put32(emptyTrie, value);
  std::vector<uint8_t> overlong = followerFileHeader(4, kTestDictionaryId, kContextKindPairs);
  for (uint32_t value : {1u, 300u, 1u, 0u, 0u, 1u, 1u}) put32(overlong, value);
  put8(overlong, 1);
  put8(overlong, 0);
  put8(overlong, 0);
  // 301 is one above the largest capacity, 300. No follower is written, so a bad header rather
  // than bad data shows that the count is refused before any follower is read.
  put16(overlong, 301);
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    EngineResult expected;
  };
  // Lists must rise by first word whether they stay in the file or go to the heap, so the order is
  // broken both ways round: list 3 in the heap before list 1 in the file, and the reverse. Running
  // out of bytes inside a follower is the one case here that gives bad data.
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
      {"a list read into the heap after a later one left in the file",
       smsLists({{3, 4, 0, 6, 5}, {1, 7, 2}}), kResultBadFileHeader},
      {"a list left in the file after a later one read into the heap",
       smsLists({{3, 7, 2}, {1, 4, 0, 6, 5}}), kResultBadFileHeader},
      {"a list repeated", smsLists({{3, 7, 2}, {3, 8, 1}}), kResultBadFileHeader},
  };
  for (const Case& c : cases) {
    auto cache = loadedCache(write("damaged.vqc", c.image), dictionary.get(), c.expected);
    EXPECT_FALSE(cache->isLoaded()) << c.what;
    // A refused load leaves nothing behind, even where a valid group came first, as in the file
    // with context 2 twice.
    EXPECT_EQ(cache->entryCount(), 0u) << c.what;
  }
}

}  // namespace
}  // namespace contextngramfiletest
