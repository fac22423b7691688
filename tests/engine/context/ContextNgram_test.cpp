/*
 * Checks how the pair and triple stores of a ContextCache keep the followers of a first word in
 * one application context, and what lookups, copies and predictions then give back. A typical test
 * fills a store through its learning calls, fetches the list for a word and context, flattens it
 * with followersOf and compares it with literal values in WordId order. Some tests also save and
 * reload a store, or add a trie of three-word keys that counts beside the lists in context 1.
 * Dictionaries are disabled through the fixture's owner_, and this also takes effect on stores
 * that already exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheTesting.h"

namespace {

using namespace contexttest;

constexpr WordId kA = user(1);
constexpr WordId kB = user(2);

// A follower reduced to what the tests compare: words and count, without the age stamp. Pairs have
// w2 equal to 0, as in {user(5), 0, 3}. The defaulted comparison lets whole vectors be matched in
// one expectation, so the order of followers is checked too.
struct Follower {
  WordId w1;
  WordId w2;
  uint16_t count;
  bool operator==(const Follower&) const = default;
};

// Works for both kinds of list because recordOf turns either follower type into the same record. A
// missing list and a list with a count of 0 both give an empty vector, so a test that must tell
// them apart has to check the pointer itself.
template <typename F>
std::vector<Follower> followersOf(const FollowerList<F>* list) {
  std::vector<Follower> out;
  if (list == nullptr) return out;
  for (uint16_t i = 0; i < list->count; ++i) {
    const FollowerRecord r = recordOf(list->followers[i]);
    out.push_back({r.word1, r.word2, r.count});
  }
  return out;
}

std::vector<std::pair<WordId, uint32_t>> predictions(const BestNList& list) {
  return entriesOf(list);
}

class ContextNgramTest : public ContextCacheTest {
 protected:
  // A dictionary's three-word store with a key trie of the triples, each with its count.
  CachePtr keyTrieStore(DictionaryBase* dictionary,
                        const std::vector<std::pair<std::vector<WordId>, uint16_t>>& keys) {
    // The checks in this helper are EXPECT and not ASSERT, because gtest's ASSERT macros return
    // void and so do not compile in a function that returns a value.
    CachePtr cache(ContextCache::create(&owner_, kTestDictionaryId, 0, kContextKindTriples));
    EXPECT_EQ(cache->initFollowerStore(dictionary, 0), kResultSuccess);
    TrieKeyBatch batch;
    std::vector<std::string> texts;
    for (const auto& [words, count] : keys) {
      // 24 digits and the terminating zero.
      char key[25];
      tripleKeyText(words[0], words[1], words[2], key);
      texts.emplace_back(key);
    }
    // The texts are complete before the first push: growing the vector while pushing could move
    // strings whose characters the batch has already been handed.
    for (const std::string& text : texts) batch.push(text.data(), text.size(), 1);
    SuccinctTrie trie;
    EXPECT_EQ(trie.build(batch, 0), kTrieSuccess);
    std::vector<uint16_t> counts(trie.numKeys());
    // Counts are indexed by the id a key has once the trie is built, so id() may be read only
    // after build. Copying the counts in the order of keys would pair them wrongly wherever the
    // ids follow another order.
    for (size_t i = 0; i < keys.size(); ++i) counts[batch[i].id()] = keys[i].second;
    // The trie is local to this function while the cache is returned, so the cache must have taken
    // over the contents by the time this call ends.
    EXPECT_EQ(cache->adoptKeyTrie(&trie, counts), kResultSuccess);
    return cache;
  }
};

TEST_F(ContextNgramTest, CountsPassing32000AreRescaledLogarithmically) {
  auto triples = userCache(kContextKindTriples);
  // The last of the 32001 learns takes the count past 32000. The follower is alone in its list,
  // and the rescaling brings it down to 1.
  for (int i = 0; i < 32001; ++i) ASSERT_EQ(triples->learnTripleOnce(kA, kB, user(3), 1, 0), 1);
  uint16_t count = 0;
  EXPECT_EQ(triples->getTripleCount(kA, kB, user(3), 1, &count), kResultSuccess);
  EXPECT_EQ(count, 1);

  // One learn of 70000 saturates at 65535 and rescales at once, beside a follower of 10.
  auto pairs = userCache(kContextKindPairs);
  ASSERT_EQ(pairs->learnPair(kA, user(5), 1, 10, 0), kResultSuccess);
  // The rescaling covers the whole list and not just the follower that grew: 10 becomes 1 and the
  // saturated 65535 becomes 871, so the stronger follower stays well ahead.
  ASSERT_EQ(pairs->learnPair(kA, user(9), 1, 70000, 0), kResultSuccess);
  EXPECT_EQ(followersOf(pairs->findPairList(kA, 1)),
            (std::vector<Follower>{{user(5), 0, 1}, {user(9), 0, 871}}));
}

TEST_F(ContextNgramTest, AFullListOverwritesItsOldestFollowerInOrder) {
  auto triples = userCache(kContextKindTriples);
  // With this rule the list is full at three followers, which lets the test reach replacement
  // after three learns.
  triples->setCapacityRule({3, 1, 0, 0});
  for (uint32_t second : {10u, 20u, 30u}) {
    ASSERT_EQ(triples->learnTripleOnce(kA, user(second), user(1), 1, 0), kResultSuccess);
  }
  // The pointer is kept across the next learn, so the test also relies on the list staying at its
  // address while its followers change.
  auto* list = triples->findTripleList(kA, 1);
  ASSERT_NE(list, nullptr);
  // Followers are stored by WordId, which here is also the order of learning, so the oldest,
  // user(10), sits at index 0.
  EXPECT_EQ(list->replacementIndex, 0);
  // 25 takes the place of 10 but not its position: it goes between 20 and 30 to keep the list
  // sorted, which is why the stamp is checked at index 1 below.
  ASSERT_EQ(triples->learnTripleOnce(kA, user(25), user(1), 1, 0), kResultSuccess);
  EXPECT_EQ(followersOf(list),
            (std::vector<Follower>{
                {user(20), user(1), 1}, {user(25), user(1), 1}, {user(30), user(1), 1}}));
  // The new follower is the most recent: 20 is now the oldest.
  EXPECT_EQ(list->replacementIndex, 0);
  // The newest follower carries the current clock value as its age. Replacement depends on this,
  // since position in the list says nothing about when a word was learned.
  EXPECT_EQ(list->followers[1].age, list->clock);
}

TEST_F(ContextNgramTest, TheClockWrapsAt255AndAReloadKeepsTheOrder) {
  auto pairs = userCache(kContextKindPairs);
  // Each learn moves the clock, even when it repeats the same word, so a list with a single
  // follower is enough to bring it to the edge.
  for (uint32_t i = 0; i < 254; ++i) ASSERT_EQ(pairs->learnPairOnce(kA, user(100), 1, 0), 1);
  auto* list = pairs->findPairList(kA, 1);
  EXPECT_EQ(list->wrap, 0);
  // This is learn number 255: the clock reaches 255 and the list enters wrap mode.
  ASSERT_EQ(pairs->learnPairOnce(kA, user(7), 1, 0), kResultSuccess);
  EXPECT_EQ(list->wrap, 1);
  EXPECT_EQ(list->clock, 255);

  const std::string file = path("User_1.vqc");
  ASSERT_EQ(pairs->saveAs(file.c_str(), 0), kResultSuccess);
  auto loaded = loadedCache(file, &userWords_);
  const auto* again = loaded->findPairList(kA, 1);
  ASSERT_NE(again, nullptr);
  // Wrap mode does not survive the reload, but the clock does. The order of learning must
  // therefore be readable from the stored ages alone.
  EXPECT_EQ(again->wrap, 0);
  EXPECT_EQ(again->clock, 255);
  // user(7) was learned last: stamp 255.
  EXPECT_EQ(again->followers[0].next, user(7));
  EXPECT_EQ(again->followers[0].age, 255);
  EXPECT_EQ(followersOf(again), followersOf(list));
}

TEST_F(ContextNgramTest, AFullListInWrapModeOverwritesTheLeastRecentlyLearned) {
  auto triples = userCache(kContextKindTriples);
  triples->setCapacityRule({3, 1, 0, 0});
  // 254 learns stop just short of the wrap, so the first new word of the loop below is the one
  // that switches the mode. They also give user(100) by far the highest count in the list.
  for (int i = 0; i < 254; ++i) ASSERT_EQ(triples->learnTripleOnce(kA, user(100), kB, 1, 0), 1);
  auto* list = triples->findTripleList(kA, 1);
  ASSERT_NE(list, nullptr);
  // From the clock's wrap on, each new word must push out the one learned longest ago, never
  // the one learned just before it.
  std::vector<uint32_t> learned;
  // The words mostly rise, but 5 comes after 50, so a replacement that went by position or by
  // WordId instead of age would fail here.
  for (uint32_t second : {10u, 20u, 30u, 40u, 50u, 5u, 60u}) {
    ASSERT_EQ(triples->learnTripleOnce(kA, user(second), kB, 1, 0), kResultSuccess);
    learned.push_back(second);
    EXPECT_EQ(list->wrap, 1);
    // The list should hold the last three words learned. After 10, 20, 30, 40 that is 20, 30 and
    // 40; with fewer than three learned, the slice is simply all of them.
    std::vector<uint32_t> expected(learned.end() - std::min<size_t>(learned.size(), 3),
                                   learned.end());
    // user(100) stays while there is room: after 10 and 20 the list is 10, 20, 100. Learning 30
    // pushes it out despite its count of 254, because age decides and not count.
    if (learned.size() < 3) expected.insert(expected.begin(), 100u);
    // Sorted because the list is kept in WordId order, while learned is in order of time.
    std::sort(expected.begin(), expected.end());
    std::vector<Follower> want;
    for (uint32_t w : expected)
      want.push_back({user(w), kB, static_cast<uint16_t>(w == 100 ? 254 : 1)});
    EXPECT_EQ(followersOf(list), want) << "after learning " << second;
  }
  // A reload keeps the order of learning: the oldest is still the next to go.
  const std::string file = path("User_3.vqc");
  ASSERT_EQ(triples->saveAs(file.c_str(), 0), kResultSuccess);
  auto loaded = loadedCache(file, &userWords_);
  const auto* again = loaded->findTripleList(kA, 1);
  ASSERT_NE(again, nullptr);
  // The last three words were 50, 5 and 60, stored as 5, 50, 60. The oldest is 50, so the index
  // must point into the middle of the list and not to its start.
  EXPECT_EQ(again->followers[again->replacementIndex].second, user(50));
}

TEST_F(ContextNgramTest, WeakeningLowersRemovesAndKeepsTheList) {
  auto pairs = userCache(kContextKindPairs);
  ASSERT_EQ(pairs->learnPair(kA, user(5), 1, 4, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(kA, user(6), 1, 2, 0), kResultSuccess);
  // 4 less 1 leaves 3, while 2 less 9 does not wrap around below zero: that follower is removed.
  EXPECT_EQ(pairs->weakenPair(kA, user(5), 1, 1), kResultSuccess);
  EXPECT_EQ(pairs->weakenPair(kA, user(6), 1, 9), kResultSuccess);
  EXPECT_EQ(followersOf(pairs->findPairList(kA, 1)), (std::vector<Follower>{{user(5), 0, 3}}));
  // Taking the last 3 removes the only follower left. The list itself stays, with a null follower
  // array, so code that walks a list must go by its count and not by the list being there.
  EXPECT_EQ(pairs->weakenPair(kA, user(5), 1, 3), kResultSuccess);
  ASSERT_NE(pairs->findPairList(kA, 1), nullptr);
  EXPECT_EQ(pairs->findPairList(kA, 1)->followers, nullptr);
  EXPECT_EQ(pairs->weakenPairOnce(kA, user(5), 1), kResultNotFound);
}

TEST_F(ContextNgramTest, ResultsOfTheChecks) {
  auto pairs = userCache(kContextKindPairs);
  auto triples = userCache(kContextKindTriples);
  // Inserted after both caches were made: the refusals below show that the owner is asked when a
  // word is learned.
  owner_.disabled.insert(9);
  const WordId disabled = makeWordId(1, 9);
  struct Case {
    const char* what;
    EngineResult got;
    EngineResult expected;
  };
  uint16_t count = 0;
  // The calls run while the array is being built, in the order written, and they share the two
  // stores. Reordering the cases or adding a learn can change later results and the checks after
  // the loop.
  const Case cases[] = {
      {"context 0", pairs->learnPairOnce(kA, kB, 0, 0), kResultBadArgument},
      {"context 7", triples->learnTripleOnce(kA, kB, kB, 7, 0), kResultBadArgument},
      {"context 9 count", pairs->getPairCount(kA, kB, 9, &count), kResultBadArgument},
      {"first word of another dictionary", pairs->learnPairOnce(entry(1), kB, 1, 0),
       kResultNotFound},
      {"next word 0", pairs->learnPairOnce(kA, 0, 1, 0), kResultSuccess},
      {"disabled next word", pairs->learnPairOnce(kA, disabled, 1, 0), kResultRefused},
      {"disabled, forced", pairs->learnPairOnce(kA, disabled, 1, 1), kResultSuccess},
      {"pair on a three-word store", triples->learnPairOnce(kA, kB, 1, 0), kResultSuccess},
      {"triple on a pair store", pairs->learnTripleOnce(kA, kB, kB, 1, 0), kResultNotInitialised},
      {"an absent pair", pairs->getPairCount(kA, user(77), 1, &count), kResultNotFound},
      {"context without group", pairs->getPairCount(kA, disabled, 4, &count), kResultNotFound},
      {"removal of word 0", pairs->removePairFollower(0, nullptr, 0), kResultZeroWordId},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // The pair learned on the three-word store was answered with success but left nothing there, so
  // that result does not prove that something was stored.
  EXPECT_EQ(triples->entryCount(), 0u);
  // Context 1 exists through the learns that succeeded above. Context 2 was never learned into,
  // and the failed lookups in contexts 4 and 9 are no learns.
  EXPECT_TRUE(pairs->hasAppContext(1));
  EXPECT_FALSE(pairs->hasAppContext(2));
}

// A caller that asks for the pairs after many words skips a word whose pairs the store cannot
// hold: the answer may be false only where getPairCount finds no pair after the word.
TEST_F(ContextNgramTest, PairsAfterAWordAreHeldOnlyWhereAPairCountIsFound) {
  // The two stores get the same pair below, but only the pair store can answer true for it.
  auto pairs = userCache(kContextKindPairs);
  auto triples = userCache(kContextKindTriples);
  EXPECT_FALSE(pairs->mayHoldPairsAfter(kA, 1)) << "an empty store";
  ASSERT_EQ(pairs->learnPairOnce(kA, kB, 1, 0), kResultSuccess);
  ASSERT_EQ(triples->learnPairOnce(kA, kB, 1, 0), kResultSuccess);
  // Each false case is one where a pair lookup has nothing to find. An invalid context such as 9
  // also gives a plain false here, where getPairCount answers kResultBadArgument.
  const struct {
    const char* what;
    WordId first;
    uint32_t context;
    bool held;
  } cases[] = {
      {"a word with a follower", kA, 1, true},
      {"its follower, followed by nothing", kB, 1, false},
      {"another context", kA, 2, false},
      {"a context beyond the last", kA, 9, false},
      {"a word of another dictionary", entry(1), 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pairs->mayHoldPairsAfter(c.first, c.context), c.held) << c.what;
  }
  EXPECT_FALSE(triples->mayHoldPairsAfter(kA, 1)) << "a three-word store";
  // Lowering the count of 1 by 1 removes the follower, so the answer has to go back to false even
  // though the word once had pairs.
  ASSERT_EQ(pairs->lowerPairCount(kA, kB, 1, 1), kResultSuccess);
  uint16_t count = 0;
  ASSERT_EQ(pairs->getPairCount(kA, kB, 1, &count), kResultNotFound);
  EXPECT_FALSE(pairs->mayHoldPairsAfter(kA, 1)) << "its only follower lowered away";
}

// The key of three words is the one files written before hold: 24 lower-case hexadecimal digits.
TEST(TripleKeyTextTest, IsTheThreeWordsInEightLowerCaseHexadecimalDigitsEach) {
  char key[25];
  // Small values are padded with zeros to eight digits. Without the fixed width, different triples
  // could run together into the same text.
  tripleKeyText(0x1, 0xABCDEF12, 0xFFFFFFFF, key);
  EXPECT_STREQ(key, "00000001abcdef12ffffffff");
  tripleKeyText(0, 0x10, 0x7F000000, key);
  EXPECT_STREQ(key, "00000000000000107f000000");
}

// An insertion makes a new pair or triple with the value as its count, also for a disabled
// dictionary, and never changes one that is there.
TEST_F(ContextNgramTest, InsertionsMakeNewEntriesOnly) {
  auto pairs = userCache(kContextKindPairs);
  auto triples = userCache(kContextKindTriples);
  owner_.disabled.insert(9);
  const WordId disabled = makeWordId(1, 9);
  EXPECT_EQ(pairs->insertPair(kA, kB, 1, 7), kResultSuccess);
  // The refusal leaves the count at 7. It is neither replaced by 40 nor added up to 47, as a learn
  // would do.
  EXPECT_EQ(pairs->insertPair(kA, kB, 1, 40), kResultRefused);
  EXPECT_EQ(pairs->insertPair(kA, disabled, 1, 2), kResultSuccess);
  EXPECT_EQ(pairs->insertPair(kA, kB, 2, 3), kResultSuccess) << "another context";
  // The word of dictionary 9 comes first although it was inserted later, because the dictionary
  // part of a WordId outranks the entry part and the user's words have the higher dictionary
  // number.
  EXPECT_EQ(followersOf(pairs->findPairList(kA, 1)),
            (std::vector<Follower>{{disabled, 0, 2}, {kB, 0, 7}}));
  EXPECT_EQ(followersOf(pairs->findPairList(kA, 2)), (std::vector<Follower>{{kB, 0, 3}}));

  EXPECT_EQ(triples->insertTriple(kA, kB, user(3), 1, 5), kResultSuccess);
  // A value below the stored count is refused just like a higher one, and the count stays 5.
  EXPECT_EQ(triples->insertTriple(kA, kB, user(3), 1, 1), kResultRefused);
  uint16_t count = 0;
  EXPECT_EQ(triples->getTripleCount(kA, kB, user(3), 1, &count), kResultSuccess);
  EXPECT_EQ(count, 5);
}

TEST_F(ContextNgramTest, RemovingAWordTakesEveryFollowerHoldingIt) {
  auto triples = userCache(kContextKindTriples);
  const WordId w = user(50);
  // The word is placed once as second, once as third and once as first word, beside one triple
  // that does not hold it and must survive.
  ASSERT_EQ(triples->learnTripleOnce(kA, w, user(3), 1, 0), kResultSuccess);
  ASSERT_EQ(triples->learnTripleOnce(kA, user(60), w, 1, 0), kResultSuccess);
  ASSERT_EQ(triples->learnTripleOnce(kA, user(61), user(62), 1, 0), kResultSuccess);
  ASSERT_EQ(triples->learnTripleOnce(w, user(3), user(4), 2, 0), kResultSuccess);
  EXPECT_EQ(triples->removeWord(w), kResultSuccess);
  EXPECT_EQ(followersOf(triples->findTripleList(kA, 1)),
            (std::vector<Follower>{{user(61), user(62), 1}}));
  EXPECT_TRUE(followersOf(triples->findTripleList(w, 1)).empty());
}

TEST_F(ContextNgramTest, PurgingADictionaryKeepsTheOthersFollowers) {
  auto pairs = userCache(kContextKindPairs);
  for (WordId next : {entry(3), user(4), makeWordId(5, 125), user(6)}) {
    ASSERT_EQ(pairs->learnPairOnce(kA, next, 1, 0), kResultSuccess);
  }
  // The two calls take out the followers of dictionary 125 and of the test dictionary. Both stand
  // before the user's words in the list, so the survivors change position.
  EXPECT_EQ(pairs->clearAutoTextWords(), kResultSuccess);
  EXPECT_EQ(pairs->purgeForeignDictionary(kTestDictionaryId), kResultSuccess);
  const auto* list = pairs->findPairList(kA, 1);
  EXPECT_EQ(followersOf(list), (std::vector<Follower>{{user(4), 0, 1}, {user(6), 0, 1}}));
  // The replacement index must follow the shift: user(4) was learned before user(6) and is now the
  // oldest follower left.
  EXPECT_EQ(list->followers[list->replacementIndex].next, user(4));
  EXPECT_EQ(pairs->clearUserWords(), kResultSuccess);
  // kA is itself a user word. The check accepts either an empty list or no list, since followersOf
  // gives the same for both.
  EXPECT_TRUE(followersOf(pairs->findPairList(kA, 1)).empty());
}

TEST_F(ContextNgramTest, TakeCollectAndReplaceMoveFollowers) {
  auto pairs = userCache(kContextKindPairs);
  ASSERT_EQ(pairs->learnPair(kA, user(4), 1, 3, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(kA, user(5), 2, 2, 0), kResultSuccess);
  FollowerRecord records[kMaxFollowers];
  uint16_t n = 0;
  // Collecting copies and leaves the store as it is: the pairs of contexts 1 and 2 are both
  // reported here, and the take that follows still finds its follower.
  EXPECT_EQ(pairs->collectFollowersAllContexts(kA, records, &n), kResultSuccess);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(pairs->takeFollowers(kA, 1, records, &n), kResultSuccess);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(records[0].word1, user(4));
  EXPECT_EQ(records[0].count, 3);
  // The first take removed the follower it copied out, so a second one finds nothing.
  EXPECT_EQ(pairs->takeFollowers(kA, 1, records, &n), kResultNotFound);
  // Given out of order on purpose: the list must come out sorted by WordId, with each count still
  // beside its word, and without the earlier user(5).
  const FollowerRecord replacement[] = {{user(8), 0, 6}, {user(7), 0, 1}};
  EXPECT_EQ(pairs->replaceFollowers(kA, 2, replacement, 2, 0), kResultSuccess);
  EXPECT_EQ(followersOf(pairs->findPairList(kA, 2)),
            (std::vector<Follower>{{user(7), 0, 1}, {user(8), 0, 6}}));
  uint32_t sum = 0;
  EXPECT_EQ(pairs->followerCountSum(kA, &sum), kResultSuccess);
  // The result is 2, the number of followers left for kA. Their counts, 1 and 6, would add up to
  // 7.
  EXPECT_EQ(sum, 2u);
  EXPECT_EQ(pairs->takeFollowersAllContexts(kA, records, &n), kResultSuccess);
  EXPECT_EQ(n, 2);
}

TEST_F(ContextNgramTest, EachTakeAndCollectAnswersItsKindAndAnEmptyCopyAsItsOwn) {
  auto pairs = userCache(kContextKindPairs);
  auto triples = userCache(kContextKindTriples);
  FollowerRecord records[kMaxFollowers];
  uint16_t n = 0;
  struct Case {
    const char* what;
    EngineResult got;
    EngineResult expected;
  };
  // Nothing was learned, so the results differ by call alone. A collect from one context treats an
  // empty copy as success, while a take, or a collect over all contexts, answers kResultNotFound.
  // A caller cannot handle these results alike.
  const Case cases[] = {
      {"take pairs", pairs->takePairFollowers(kA, 1, records, &n), kResultNotFound},
      {"take pairs, all", pairs->takePairFollowersAllContexts(kA, records, &n), kResultNotFound},
      {"collect pairs", pairs->collectPairFollowers(kA, 1, records, &n), kResultSuccess},
      {"collect pairs, all", pairs->collectPairFollowersAllContexts(kA, records, &n),
       kResultNotFound},
      {"take triples of a pair store", pairs->takeTripleFollowers(kA, 1, records, &n),
       kResultNotFound},
      {"take triples of a pair store, all", pairs->takeTripleFollowersAllContexts(kA, records, &n),
       kResultNotInitialised},
      {"collect triples of a pair store", pairs->collectTripleFollowers(kA, 1, records, &n, 0),
       kResultNotInitialised},
      {"collect triples of a pair store, all",
       pairs->collectTripleFollowersAllContexts(kA, records, &n), kResultNotInitialised},
      {"take triples", triples->takeTripleFollowers(kA, 1, records, &n), kResultNotFound},
      {"take triples, all", triples->takeTripleFollowersAllContexts(kA, records, &n),
       kResultNotFound},
      {"collect triples", triples->collectTripleFollowers(kA, 1, records, &n, 0), kResultSuccess},
      {"collect triples, all", triples->collectTripleFollowersAllContexts(kA, records, &n),
       kResultNotFound},
      {"take pairs of a three-word store", triples->takePairFollowers(kA, 1, records, &n),
       kResultNotInitialised},
      {"collect pairs of a three-word store, all",
       triples->collectPairFollowersAllContexts(kA, records, &n), kResultNotInitialised},
      {"context 9", pairs->takePairFollowers(kA, 9, records, &n), kResultBadArgument},
      {"context 9 of a triple collect", triples->collectTripleFollowers(kA, 9, records, &n, 0),
       kResultBadArgument},
      {"no output", pairs->collectPairFollowersAllContexts(kA, nullptr, &n), kResultBadArgument},
      {"first word of another dictionary", pairs->collectPairFollowers(entry(1), 1, records, &n),
       kResultNotFound},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(ContextNgramTest, TheKeyTrieCountsWithoutEverLosingAKey) {
  // Declared before the store and so destroyed after it, since the store is given no more than a
  // raw pointer to the dictionary.
  auto dictionary = openTestDictionary(dir_);
  auto store = keyTrieStore(
      dictionary.get(), {{{entry(1), entry(2), entry(3)}, 5}, {{entry(1), entry(2), entry(4)}, 2}});
  uint16_t count = 0;
  EXPECT_EQ(store->getTripleCount(entry(1), entry(2), entry(3), 1, &count), kResultSuccess);
  EXPECT_EQ(count, 5);
  // Learning a key counts it in the trie, not in the lists.
  EXPECT_EQ(store->learnTriple(entry(1), entry(2), entry(3), 1, 3, 0), kResultSuccess);
  // A null list proves that the 3 was added to the trie's 5, giving the 8 below, and that no
  // second count for the same key was started in a list.
  EXPECT_EQ(store->findTripleList(entry(1), 1), nullptr);
  EXPECT_EQ(store->getTripleCount(entry(1), entry(2), entry(3), 1, &count), kResultSuccess);
  EXPECT_EQ(count, 8);
  // Taking 50 from 2 stops at 1. A follower in a list would be removed by this, but a key of the
  // trie stays.
  EXPECT_EQ(store->weakenTriple(entry(1), entry(2), entry(4), 1, 50), kResultSuccess);
  EXPECT_EQ(store->getTripleCount(entry(1), entry(2), entry(4), 1, &count), kResultSuccess);
  EXPECT_EQ(count, 1);
  // Other contexts never read the trie.
  EXPECT_EQ(store->getTripleCount(entry(1), entry(2), entry(3), 2, &count), kResultNotFound);
}

TEST_F(ContextNgramTest, CollectingFollowersAddsTrieKeysUpTo300) {
  auto dictionary = openTestDictionary(dir_);
  std::vector<std::pair<std::vector<WordId>, uint16_t>> keys;
  for (uint32_t i = 1; i <= 20; ++i) keys.push_back({{entry(1), entry(2), entry(i)}, 1});
  auto store = keyTrieStore(dictionary.get(), keys);
  for (uint32_t i = 1; i <= 290; ++i) {
    // The third word 250 is none of the trie's 1 to 20, so these triples are new ones that go to
    // the lists and do not overlap with the keys.
    ASSERT_EQ(store->learnTriple(entry(1), entry(i), entry(250), 1, 1, 0), kResultSuccess);
    ASSERT_EQ(store->learnTriple(entry(1), entry(i), entry(250), 2, 1, 0), kResultSuccess);
  }
  FollowerRecord records[kMaxFollowers];
  uint16_t n = 0;
  EXPECT_EQ(store->collectFollowers(entry(1), 1, records, &n, 1), kResultSuccess);
  // 290 followers from the list and 20 keys would make 310. The copy stops at 300, so ten keys are
  // left out.
  EXPECT_EQ(n, 300);
  // The list's followers fill records 0 to 289, so 290 is the first that comes from the trie,
  // whose keys have entry(2) as second word.
  EXPECT_EQ(records[290].word1, entry(2));
  EXPECT_EQ(store->collectFollowers(entry(1), 2, records, &n, 1), kResultSuccess);
  // Context 2 does not read the trie, which leaves its own 290.
  EXPECT_EQ(n, 290);
}

TEST_F(ContextNgramTest, PredictionsAdmitFilterAndKeepTheirOrderToTheList) {
  auto dictionary = openTestDictionary(dir_);
  auto triples = keyTrieStore(dictionary.get(), {{{entry(1), entry(2), entry(40)}, 9}});
  ASSERT_EQ(triples->learnTriple(entry(1), entry(2), entry(30), 1, 4, 0), kResultSuccess);
  ASSERT_EQ(triples->learnTriple(entry(1), entry(3), entry(31), 1, 4, 0), kResultSuccess);
  // Entry 1 is "!", not a meaningful word; entries 30 and 40 are.
  ASSERT_EQ(triples->learnTriple(entry(1), entry(2), entry(1), 1, 8, 0), kResultSuccess);
  OwnedBestList best(10);
  // The result joins both sources, 9 from the trie and 4 from the list. The triple with entry(3)
  // as second word is left out, and so is entry(1), whose count of 8 would have put it between the
  // two.
  EXPECT_EQ(triples->collectTriplePredictions(entry(1), entry(2), 1, &best.list), kResultSuccess);
  EXPECT_EQ(predictions(best.list),
            (std::vector<std::pair<WordId, uint32_t>>{{entry(40), 9}, {entry(30), 4}}));

  // The range 35 to 45 admits entry(40) and shuts out entry(30), which the call without ranges had
  // returned.
  const WordIdRangeTable ranges = {{}, {{entry(35), entry(45)}}};
  OwnedBestList ranged(10);
  EXPECT_EQ(triples->collectTriplePredictionsInRanges(entry(1), entry(2), 1, {&ranges, nullptr},
                                                      &ranged.list),
            kResultSuccess);
  EXPECT_EQ(predictions(ranged.list), (std::vector<std::pair<WordId, uint32_t>>{{entry(40), 9}}));

  // Pairs: the user-word flag, exclusions by admission and disabled dictionaries.
  auto pairs = userCache(kContextKindPairs);
  for (WordId next : {user(4), entry(30), makeWordId(3, 9)}) {
    ASSERT_EQ(pairs->learnPair(kA, next, 1, 2, 1), kResultSuccess);
  }
  // Disabled after learning, so the pair is still stored and has to be filtered out when
  // predictions are collected. Of the other two, the flag of 1 drops user(4), which leaves
  // entry(30).
  owner_.disabled.insert(9);
  OwnedBestList pairBest(10);
  EXPECT_EQ(pairs->collectPairPredictions(kA, 1, &pairBest.list, nullptr, 1), kResultSuccess);
  EXPECT_EQ(predictions(pairBest.list), (std::vector<std::pair<WordId, uint32_t>>{{entry(30), 2}}));
  OwnedBestList none(0);
  // A list made with size 0 can take no prediction, and the answer is kResultNotFound although kA
  // has followers.
  EXPECT_EQ(pairs->collectPairPredictions(kA, 1, &none.list, nullptr, 0), kResultNotFound);
}

TEST_F(ContextNgramTest, PairCandidatesTakeEachDictionaryFromItsOwnList) {
  auto pairs = userCache(kContextKindPairs);
  const WordId autoText = makeWordId(2, 125);
  // Two followers from each of three dictionaries, one that its filter admits and one that it does
  // not.
  for (WordId next : {user(4), user(5), autoText, makeWordId(6, 125), entry(30), entry(90)}) {
    ASSERT_EQ(pairs->learnPair(kA, next, 1, 3, 0), kResultSuccess);
  }
  const WordIdRangeTable ranges = {{}, {{entry(20), entry(40)}}};
  // Of these ids only user(5) is also a follower. user(1) and user(9) must not show up, since a
  // filter admits followers and does not add any.
  const uint32_t userIds[] = {user(1), user(5), user(9)};
  const std::vector<uint32_t> autoTexts = {autoText};
  OwnedBestList best(10);
  EXPECT_EQ(
      pairs->collectPairCandidates(kA, 1, {nullptr, &ranges}, userIds, 3, &autoTexts, &best.list),
      kResultSuccess);
  // The counts are all 3, and the expected order is then that of the WordIds.
  EXPECT_EQ(predictions(best.list), (std::vector<std::pair<WordId, uint32_t>>{
                                        {entry(30), 3}, {autoText, 3}, {user(5), 3}}));
}

TEST_F(ContextNgramTest, TheAdmissionTestKeepsRareWordsOut) {
  auto dictionary = openTestDictionary(dir_);
  WordFile file = dictionaryFile({});
  // The first 150 records are rare with a count of 1, the other 150 have 60, so a percentile of 50
  // falls at the border between them.
  for (uint32_t r = 0; r < 300; ++r) file.records[r].count = r < 150 ? 1 : 60;
  ASSERT_TRUE(writeScrambled(path("words.vqc"), wordFileImage(file)));
  auto words = loadedCache(path("words.vqc"), dictionary.get());
  ASSERT_EQ(words->setFrequencyPercentile(50), kResultSuccess);

  auto pairs = userCache(kContextKindPairs);
  // Learning reports success for the rare word as well as for the common one. The lookups
  // afterwards are what tells the two apart.
  ASSERT_EQ(pairs->learnPair(kA, entry(10), 1, 2, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(kA, entry(200), 1, 2, 0), kResultSuccess);
  uint16_t count = 0;
  EXPECT_EQ(pairs->getPairCount(kA, entry(10), 1, &count), kResultNotFound);
  EXPECT_EQ(pairs->getPairCount(kA, entry(200), 1, &count), kResultSuccess);
}

}  // namespace
