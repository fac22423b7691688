/*
 * Exercises the word cache through its two kinds of store, which treat the same calls differently.
 * The user's store is a list sorted by WordId that grows and shrinks with its words, while a
 * dictionary store has one count per entry index and never gains a word. Both feed a best list of
 * limited capacity, from which words are exported; ranking reads counts for given ids and ranges
 * into a caller's list. User stores start empty in memory, whereas dictionary stores are written
 * to a file and loaded. Tables of cases pin down the result codes, saturation and filters.
 */
#include "engine/context/ContextCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/context/ContextCacheTesting.h"
#include "zomsysmem/zomout.h"

namespace {

using namespace contexttest;

// Works on an empty user store without a file path, so its counts live in memory alone.
class UserStoreTest : public ContextCacheTest {
 protected:
  // CountOperations also calls this directly to start each case with a fresh cache.
  void SetUp() override {
    cache_ = userCache();
    cache_->setDictionary(&userWords_);
  }
  // An absent word becomes nullopt, so that it can't be mistaken for a stored count of 0.
  std::optional<uint32_t> countOf(WordId id) {
    uint32_t count = 0;
    if (cache_->lookupWordCount(id, &count, 0) != kResultSuccess) return std::nullopt;
    return count;
  }

  CachePtr cache_;
};

TEST_F(UserStoreTest, NewCachesOfTheUserAreLoadedAndOnlyTheWordCacheChanged) {
  EXPECT_TRUE(cache_->isLoaded());
  EXPECT_TRUE(cache_->isChanged()) << "an empty word cache is written at the first save";
  EXPECT_EQ(cache_->version(), 4u);
  EXPECT_EQ(cache_->flags(), 3);
  CachePtr pairs = userCache(kContextKindPairs);
  EXPECT_TRUE(pairs->isLoaded());
  EXPECT_FALSE(pairs->isChanged());
  EXPECT_TRUE(pairs->hasAppContext(1)) << "context 1 always counts as present";
  EXPECT_FALSE(pairs->hasAppContext(2));
  EXPECT_FALSE(pairs->hasAppContext(7));
}

TEST_F(UserStoreTest, CountOperations) {
  using Act = std::function<EngineResult(ContextCache&, FakeOwner&)>;
  // Counts are capped at 65535, and a count above 32000 asks for renormalising: 31999 + 1 = 32000
  // doesn't, 32000 + 1 = 32001 does. Writing to a disabled dictionary answers 109 and changes
  // nothing unless the add is forced.
  struct Case {
    const char* name;
    uint32_t preset;  // the count of user(5) before the act; 0: absent
    Act act;
    EngineResult expected;
    std::optional<uint32_t> after;  // the count of user(5) afterwards
    bool renormalise;
  } cases[] = {
      {"set a new word", 0, [](auto& c, auto&) { return c.setWordCount(user(5), 7); }, 1, 7, false},
      {"set above 65535 stores 65535", 3,
       [](auto& c, auto&) { return c.setWordCount(user(5), 70000); }, 1, 65535, true},
      {"set above 32000 requests renormalising", 0,
       [](auto& c, auto&) { return c.setWordCount(user(5), 32001); }, 1, 32001, true},
      {"add to 65535 saturates", 65535,
       [](auto& c, auto&) { return c.addWordCount(user(5), 1, 0, 0); }, 1, 65535, true},
      {"add 65536 to a new word", 0,
       [](auto& c, auto&) { return c.addWordCount(user(5), 65536, 0, 0); }, 1, 65535, true},
      {"add to 32000", 32000, [](auto& c, auto&) { return c.incrementWordCount(user(5), 0); }, 1,
       32001, true},
      {"add to 31999", 31999, [](auto& c, auto&) { return c.incrementWordCount(user(5), 0); }, 1,
       32000, false},
      {"set a word of another dictionary", 0,
       [](auto& c, auto&) { return c.setWordCount(makeWordId(5, 2), 1); }, 3, std::nullopt, false},
      {"set while the user dictionary is disabled", 4,
       [](auto& c, auto& o) {
         o.disabled.insert(255);
         return c.setWordCount(user(5), 9);
       },
       109, 4, false},
      {"add while disabled, without force", 4,
       [](auto& c, auto& o) {
         o.disabled.insert(255);
         return c.addWordCount(user(5), 1, 0, 0);
       },
       109, 4, false},
      {"add while disabled, with force", 4,
       [](auto& c, auto& o) {
         o.disabled.insert(255);
         return c.addWordCount(user(5), 1, 1, 0);
       },
       1, 5, false},
      {"the variant bit names the same word", 4,
       [](auto& c, auto&) { return c.addWordCount(user(5) | 0x200000, 2, 0, 0); }, 1, 6, false},
      {"decrease keeps a positive count", 5,
       [](auto& c, auto&) {
         // An act that also checks an output turns a wrong one into -1, a result that no row
         // expects, so the comparison in the loop fails.
         uint8_t emptied = 0;
         const EngineResult result = c.decreaseWordCount(user(5), 2, &emptied);
         return emptied == 0 ? result : -1;
       },
       1, 3, false},
      {"decrease to nothing removes the word", 2,
       [](auto& c, auto&) {
         // Taking 5 from a count of 2 doesn't wrap around: the word is removed and reported as
         // emptied.
         uint8_t emptied = 0;
         const EngineResult result = c.decreaseWordCount(user(5), 5, &emptied);
         return emptied == 1 ? result : -1;
       },
       1, std::nullopt, false},
      {"take hands the count out", 4,
       [](auto& c, auto&) {
         uint32_t count = 0;
         const EngineResult result = c.takeWordCount(user(5), &count);
         return count == 4 ? result : -1;
       },
       1, std::nullopt, false},
      {"take an absent word", 0,
       [](auto& c, auto&) {
         uint32_t count = 0;
         return c.takeWordCount(user(5), &count);
       },
       3, std::nullopt, false},
      {"remove an absent word", 0, [](auto& c, auto&) { return c.removeWordCount(user(5)); }, 1,
       std::nullopt, false},
      {"look up while disabled", 4,
       [](auto& c, auto& o) {
         // The word is reported as not found while its dictionary is disabled, but its count of 4
         // survives.
         o.disabled.insert(255);
         uint32_t count = 0;
         return c.wordCount(user(5), &count);
       },
       3, 4, false},
      {"position 0", 4,
       [](auto& c, auto&) {
         // Positions start at 1, so 0 is outside the store even when it holds words.
         uint32_t count = 0;
         return c.countAtPosition(0, &count);
       },
       3, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    owner_.disabled.clear();
    if (c.preset != 0) {
      ASSERT_EQ(cache_->setWordCount(user(5), c.preset), 1);
    }
    // A second word shows that an act on user(5) leaves the other records alone, also when a
    // removal shifts them.
    ASSERT_EQ(cache_->setWordCount(user(9), 1), 1) << "a neighbour";
    // A preset above 32000 already raises the request before the act runs, so the earlier state is
    // part of the expectation.
    const bool wasRequested = cache_->isRenormaliseRequested();
    EXPECT_EQ(c.act(*cache_, owner_), c.expected);
    // The user dictionary is enabled again before the counts are read, because a disabled one
    // hides its words.
    owner_.disabled.clear();
    EXPECT_EQ(countOf(user(5)), c.after);
    EXPECT_EQ(countOf(user(9)), 1u);
    EXPECT_EQ(cache_->isRenormaliseRequested(), c.renormalise || wasRequested);
  }
}

TEST_F(UserStoreTest, WordsStaySortedWithoutTheVariantBit) {
  // The ids arrive unsorted, and each count is the low byte of its index, so the counts reveal the
  // order. With bit 0x200000 taking part, 0x200010 would sort last; without it, it sorts as 0x10,
  // between 7 and 20.
  for (WordId id : {user(50), user(3), user(0x200010), user(20), user(7)}) {
    ASSERT_EQ(cache_->setWordCount(id, wordIdIndex(id) & 0xFF), 1);
  }
  EXPECT_EQ(countsOf(*cache_), (std::vector<uint32_t>{3, 7, 0x10, 20, 50}));
  // The plain id finds the record stored with the variant bit and updates it, so there are still
  // five words.
  EXPECT_EQ(cache_->setWordCount(user(0x10), 99), 1) << "the stored variant";
  EXPECT_EQ(cache_->numberOfWords(), 5u);
  EXPECT_EQ(countsOf(*cache_), (std::vector<uint32_t>{3, 7, 99, 20, 50}));
  ASSERT_EQ(cache_->removeWordCount(user(7)), 1);
  EXPECT_EQ(countsOf(*cache_), (std::vector<uint32_t>{3, 99, 20, 50}));
}

TEST_F(UserStoreTest, BestListFollowsEveryCountChange) {
  ASSERT_EQ(cache_->setBestListCapacity(3), 1);
  for (uint32_t i = 1; i <= 5; ++i) ASSERT_EQ(cache_->setWordCount(user(i), i * 10), 1);
  EXPECT_EQ(entriesOf(cache_->bestList()), (std::vector<std::pair<WordId, uint32_t>>{
                                               {user(5), 50}, {user(4), 40}, {user(3), 30}}));
  // user(1) was below the list with count 10 and enters at 110, pushing out user(3) with 30.
  // Setting user(4) to 45 must update its entry in place and not add a second one.
  ASSERT_EQ(cache_->addWordCount(user(1), 100, 0, 2), 1);
  ASSERT_EQ(cache_->setWordCount(user(4), 45), 1);
  EXPECT_EQ(entriesOf(cache_->bestList()), (std::vector<std::pair<WordId, uint32_t>>{
                                               {user(1), 110}, {user(5), 50}, {user(4), 45}}));
  EXPECT_TRUE(cache_->isInBestList(user(1)));
  EXPECT_FALSE(cache_->isInBestList(user(3)));

  // A removal empties the list; it is rebuilt with the words' lengths as order keys.
  owner_.orderKeys = {{user(5), 7}, {user(3), 4}};
  // With user(1) gone a place is free, and user(3) returns with 30. An emptied list can't know
  // such a word, so the rebuild has to go back to the stored counts.
  ASSERT_EQ(cache_->removeWordCount(user(1)), 1);
  const BestNList& rebuilt = cache_->bestList();
  EXPECT_EQ(entriesOf(rebuilt), (std::vector<std::pair<WordId, uint32_t>>{
                                    {user(5), 50}, {user(4), 45}, {user(3), 30}}));
  for (uint16_t i = 0; i < rebuilt.count; ++i) {
    // user(4) has no order key in the table, so 0 is expected for it.
    EXPECT_EQ(rebuilt.entries[i].orderKey, owner_.wordOrderKey(rebuilt.entries[i].id));
  }
}

TEST_F(UserStoreTest, DumpsTheBestListAsDebugOutput) {
  ZOMOutput* stream = nullptr;
  ASSERT_EQ(ZOMOut_Create(&stream, nullptr, 0, 1024), ZOM_SUCCESS);
  std::string output;
  uint32_t sink = 0;
  // The sink appends each message to output, which lets the whole dump be compared as one string.
  ZOMOut_AddSink(
      stream, kZOMOutSinkCallback,
      [](const ZOMOutMessage* message, void* text) {
        *static_cast<std::string*>(text) += message->text;
        return ZOMStatus{ZOM_SUCCESS};
      },
      &output, &sink);
  context_.get()->output = stream;
  ASSERT_EQ(cache_->setBestListCapacity(4), 1);
  owner_.orderKeys = {{user(0x1A), 3}};
  ASSERT_EQ(cache_->setWordCount(user(0x1A), 12), 1);
  cache_->bestList();
  EXPECT_EQ(cache_->dumpBestList(), 1);
  const BestNEntry entries[] = {{user(2), 9, 4}};
  EXPECT_EQ(dumpBestEntries(5, entries, 1), 1u);
  // The stream is still attached here, so the string compared at the end also shows that a pair
  // cache prints nothing.
  EXPECT_EQ(userCache(kContextKindPairs)->dumpBestList(), 2) << "other kinds answer their kind";
  // The context must let go of the stream before it is destroyed, or it would keep a dangling
  // pointer.
  context_.get()->output = nullptr;
  ZOMOut_Destroy(&stream);
  // The 03 in the length column is the order key that the owner gives for user(0x1A).
  EXPECT_EQ(output,
            "Cache\t0\nSize\t1\nCapacity\t4\nReplace\t0\nid\tindex\tlength\tcount\n"
            "00\tFF00001A\t03\t12\nContext Pairs 5\n0\tFF000002\t9\t4\n");
}

TEST_F(UserStoreTest, ClearingEmptiesTheStoreAndMarksItChanged) {
  ASSERT_EQ(cache_->setWordCount(user(1), 1), 1);
  // Saving fails with 15 and the word stays in the store until the clear below.
  ASSERT_EQ(cache_->forceSave(), 15) << "no path yet";
  EXPECT_EQ(cache_->clearUserWords(), 1);
  EXPECT_EQ(cache_->numberOfWords(), 0u);
  EXPECT_TRUE(cache_->isChanged());
  EXPECT_EQ(cache_->clearAutoTextWords(), 1);
  EXPECT_EQ(cache_->purgeForeignDictionary(2), 1);
  // Dictionary id 0 is refused with 15, while purging dictionary 2 succeeds although the store has
  // none of its words.
  EXPECT_EQ(cache_->purgeForeignDictionary(0), 15);
  // Removing a word from the emptied store still counts as success.
  EXPECT_EQ(cache_->removeWord(user(1)), 1);
}

// Pairs a loaded store with the compressed test dictionary, whose 300 words match the 300 records
// of the file, so record r belongs to entry r + 1.
class DictionaryStoreTest : public ContextCacheTest {
 protected:
  void SetUp() override { dictionary_ = openTestDictionary(dir_); }

  // A store of the test dictionary with the counts of its first records.
  CachePtr store(const std::vector<uint32_t>& counts, DictionaryBase* dictionary = nullptr) {
    // Counts beyond the vector are filled with 0. Passing another dictionary gives a store that
    // has counts but no compressed dictionary behind it.
    const std::string file = path("engUS_0.vqc");
    EXPECT_TRUE(writeScrambled(file, wordFileImage(dictionaryFile(counts))));
    return loadedCache(file, dictionary != nullptr ? dictionary : dictionary_.get());
  }

  std::unique_ptr<CompressedDictionary> dictionary_;
};

TEST_F(DictionaryStoreTest, PositionsAreEntryIndexes) {
  CachePtr cache = store({5, 6, 7, 8});
  EXPECT_EQ(cache->numberOfWords(), 300u);
  uint32_t count = 0;
  // entry(3) reads the third count, 7. Valid indexes run from 1 to the number of words, so 0 and
  // 301 are both answered with 3.
  ASSERT_EQ(cache->wordCount(entry(3), &count), 1);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(cache->setWordCount(entry(301), 1), 3) << "beyond the words";
  EXPECT_EQ(cache->setWordCount(entry(0), 1), 3);
  EXPECT_EQ(cache->numberOfWords(), 300u) << "a dictionary store adds nothing";
  ASSERT_EQ(cache->setWordCount(entry(300), 70000), 1);
  ASSERT_EQ(cache->countAtPosition(300, &count), 1);
  EXPECT_EQ(count, 65535u);
  EXPECT_EQ(cache->removeWordCount(entry(2)), 1);
  EXPECT_EQ(cache->numberOfWords(), 300u) << "removal changes nothing in a dictionary store";
  // Unlike removeWordCount, taking a word does shorten a dictionary store. The counts after it
  // then belong to entry indexes one lower: 7 moves from entry 3 to entry 2.
  ASSERT_EQ(cache->takeWordCount(entry(2), &count), 1);
  EXPECT_EQ(count, 6u);
  const std::vector<uint32_t> after = countsOf(*cache);
  EXPECT_EQ(std::vector<uint32_t>(after.begin(), after.begin() + 3),
            (std::vector<uint32_t>{5, 7, 8}))
      << "the later counts move down";
  EXPECT_TRUE(cache->isChanged());
  EXPECT_EQ(cache->clearUserWords(), 1);
  EXPECT_EQ(cache->numberOfWords(), 299u) << "only the user's store is cleared";
}

TEST_F(DictionaryStoreTest, BestListIsRebuiltAfterALoad) {
  const uint32_t a = entryIndexOf(u"a");
  const uint32_t ab = entryIndexOf(u"ab");
  std::vector<uint32_t> counts(300, 1);
  // Entry indexes start at 1 and the vector at 0, hence the subtraction.
  counts[a - 1] = 40;
  counts[ab - 1] = 30;
  owner_.orderKeys = {{entry(a), 1}, {entry(ab), 2}};
  CachePtr cache = store(counts);
  // The capacity is set after the load, so the list has to be built from counts that are already
  // stored.
  ASSERT_EQ(cache->setBestListCapacity(2), 1);
  const BestNList& list = cache->bestList();
  EXPECT_EQ(entriesOf(list),
            (std::vector<std::pair<WordId, uint32_t>>{{entry(a), 40}, {entry(ab), 30}}));
  for (uint16_t i = 0; i < list.count; ++i) {
    EXPECT_EQ(list.entries[i].orderKey, owner_.wordOrderKey(list.entries[i].id));
  }
}

TEST_F(DictionaryStoreTest, ExportFiltersTheBestWords) {
  const uint32_t bang = entryIndexOf(u"!");
  const uint32_t hash = entryIndexOf(u"#");
  const uint32_t a = entryIndexOf(u"a");
  const uint32_t ab = entryIndexOf(u"ab");
  std::vector<uint32_t> counts(300, 1);
  counts[bang - 1] = 90;
  counts[hash - 1] = 80;
  counts[a - 1] = 70;
  counts[ab - 1] = 60;
  CachePtr cache = store(counts);
  // The four raised words fill the list. Filtering drops "!" and "#" without putting other words
  // in their place, so at most two words can be exported.
  ASSERT_EQ(cache->setBestListCapacity(4), 1);

  CandidatePages excludeAb(1);
  excludeAb[0].resize(2);
  for (CandidateWithText& candidate : excludeAb[0]) candidate.init();
  // An exclusion names the word by its bare entry index, without the dictionary id that a WordId
  // carries.
  excludeAb[0][0].candidate.unitIds[0] = ab;
  excludeAb[0][0].candidate.readingBacked = 1;
  // "a" therefore stays in the export: a candidate excludes a word only if readingBacked is set.
  excludeAb[0][1].candidate.unitIds[0] = a;  // not marked as a dictionary word
  struct Case {
    const char* name;
    const CandidatePages* exclusions;
    uint8_t slotFilter;
    std::vector<WordId> exported;
  } cases[] = {
      {"meaningful words only", nullptr, 0, {entry(a), entry(ab)}},
      {"the slot filter keeps dictionary words", nullptr, 1, {entry(a), entry(ab)}},
      {"a recorded dictionary word is left out", &excludeAb, 0, {entry(a)}},
  };
  for (const Case& c : cases) {
    OwnedBestList out(10);
    ASSERT_EQ(cache->exportBestWords(&out.list, c.exclusions, c.slotFilter), 1) << c.name;
    std::vector<WordId> ids;
    for (const auto& [id, score] : entriesOf(out.list)) ids.push_back(id);
    EXPECT_EQ(ids, c.exported) << c.name;
  }

  OwnedBestList out(10);
  owner_.disabled.insert(kTestDictionaryId);
  // A disabled dictionary gives 3, a missing list 13 and a store without a compressed dictionary
  // 81. The two calls that were given a list leave it empty.
  EXPECT_EQ(cache->exportBestWords(&out.list, nullptr, 0), 3);
  owner_.disabled.clear();
  EXPECT_EQ(cache->exportBestWords(nullptr, nullptr, 0), 13);
  CachePtr withoutCompressed = store(counts, &userWords_);
  EXPECT_EQ(withoutCompressed->exportBestWords(&out.list, nullptr, 0), 81);
  EXPECT_EQ(out.list.count, 0);
}

TEST_F(DictionaryStoreTest, ExportOfTheUserStoreAndOfDictionary161) {
  CachePtr users = userCache();
  users->setDictionary(&userWords_);
  ASSERT_EQ(users->setBestListCapacity(5), 1);
  // The user dictionary numbers its words from 1 in the order they are added, and the counts below
  // depend on these ids.
  ASSERT_EQ(addUserWord(u"!"), user(1));
  ASSERT_EQ(addUserWord(u"word"), user(2));
  ASSERT_EQ(users->setWordCount(user(1), 5), 1);
  ASSERT_EQ(users->setWordCount(user(2), 3), 1);
  OwnedBestList out(10);
  ASSERT_EQ(users->exportBestWords(&out.list, nullptr, 1), 1);
  EXPECT_EQ(out.list.count, 0) << "the slot filter leaves out every user word";
  ASSERT_EQ(users->exportBestWords(&out.list, nullptr, 0), 1);
  EXPECT_EQ(entriesOf(out.list),
            (std::vector<std::pair<WordId, uint32_t>>{{user(1), 5}, {user(2), 3}}))
      << "no meaningful-word test for the user's words";

  const std::string file = path("none_0.vqc");
  WordFile none = dictionaryFile({9, 9, 9});
  // The file has nonzero counts and a dictionary that can be opened, so the empty export and
  // ranking follow from the id 161 alone. Both calls still report success.
  none.dictionaryId = 161;
  ASSERT_TRUE(writeScrambled(file, wordFileImage(none)));
  CachePtr cache = loadedCache(file, dictionary_.get());
  ASSERT_EQ(cache->setBestListCapacity(5), 1);
  OwnedBestList empty(10);
  EXPECT_EQ(cache->exportBestWords(&empty.list, nullptr, 0), 1);
  EXPECT_EQ(empty.list.count, 0);
  EXPECT_EQ(cache->rankWords(nullptr, {makeWordId(1, 161)}, &empty.list), 1);
  EXPECT_EQ(empty.list.count, 0);

  CachePtr pairs = userCache(kContextKindPairs);
  // Exporting is for word stores; a pair cache refuses with 15.
  EXPECT_EQ(pairs->exportBestWords(&out.list, nullptr, 0), 15);
}

TEST_F(DictionaryStoreTest, RankingByCounts) {
  std::vector<uint32_t> counts(300);
  // Each entry's count equals its index, so an expected score can be read straight from the
  // WordId.
  for (uint32_t i = 0; i < 300; ++i) counts[i] = i + 1;
  CachePtr cache = store(counts);
  CachePtr users = userCache();
  users->setDictionary(&userWords_);
  ASSERT_EQ(addUserWord(u"x"), user(1));
  ASSERT_EQ(addUserWord(u"?"), user(2));
  ASSERT_EQ(users->setWordCount(user(1), 11), 1);
  ASSERT_EQ(users->setWordCount(user(2), 12), 1);
  const uint32_t bang = entryIndexOf(u"!");
  // The first range covers "!", "#" and "a". The second runs past the end and is cut to entries
  // 299 and 300. The last two add nothing: one starts at 0, which isn't a word of the dictionary,
  // and the other lies in dictionary 9.
  const std::vector<WordIdRange> ranges = {{entry(bang), entry(bang + 2)},
                                           {entry(299), entry(310)},
                                           {0, entry(5)},
                                           {makeWordId(1, 9), makeWordId(3, 9)}};
  using Ranked = std::vector<std::pair<WordId, uint32_t>>;
  struct Case {
    const char* name;
    std::function<EngineResult(BestNList*)> rank;
    EngineResult expected;
    Ranked ranked;
  } cases[] = {
      {"dictionary words of the ranges and the listed ones",
       [&](BestNList* out) {
         // entry(10) is ranked, while entry(400) is beyond the words and the third id belongs to
         // another dictionary; both are passed over without an error.
         return cache->rankWords(&ranges, {entry(10), entry(400), makeWordId(1, 9)}, out);
       },
       1,
       {{entry(300), 300},
        {entry(299), 299},
        {entry(10), 10},
        {entry(bang + 2), bang + 2},
        {entry(bang + 1), bang + 1},
        {entry(bang), bang}}},
      {"an array of a dictionary store ranks the meaningful range words only",
       [&](BestNList* out) {
         // entry(10) is missing from the result: for a dictionary store this call takes words from
         // the ranges and ignores the array. The final 1 asks for meaningful words, which drops
         // "!" and "#".
         const WordId ids[] = {entry(10)};
         return cache->rankWordIds(&ranges, ids, 1, out, 1);
       },
       1,
       {{entry(300), 300}, {entry(299), 299}, {entry(bang + 2), bang + 2}}},
      {"user words by array, meaningful ones only",
       [&](BestNList* out) {
         // user(2) is "?" and fails the meaningful-word test, and user(3) has no count, which
         // leaves user(1).
         const WordId ids[] = {user(1), user(2), user(3)};
         return users->rankWordIds(nullptr, ids, 3, out, 1);
       },
       1,
       {{user(1), 11}}},
      {"user words by vector",
       [&](BestNList* out) {
         // The ranges name words of other dictionaries, so they add nothing to a ranking of user
         // words.
         return users->rankWords(&ranges, {user(2), user(1)}, out);
       },
       1,
       {{user(2), 12}, {user(1), 11}}},
      {"a range of user words",
       [&](BestNList* out) { return users->addWordRange(user(2), user(9), out); },
       1,
       {{user(2), 12}}},
      {"a range of dictionary words",
       [&](BestNList* out) { return cache->addWordRange(entry(298), entry(305), out); },
       1,
       {{entry(300), 300}, {entry(299), 299}, {entry(298), 298}}},
      {"no list", [&](BestNList*) { return cache->rankWords(&ranges, {}, nullptr); }, 13, {}},
      {"a null array with a length",
       [&](BestNList* out) { return users->rankWordIds(nullptr, nullptr, 2, out, 0); },
       13,
       {}},
  };
  for (const Case& c : cases) {
    // Each case gets its own list, with room for 20 entries, so the capacity never cuts off an
    // expected word.
    OwnedBestList out(20);
    EXPECT_EQ(c.rank(&out.list), c.expected) << c.name;
    EXPECT_EQ(entriesOf(out.list), c.ranked) << c.name;
  }
  OwnedBestList out(20);
  owner_.disabled.insert(kTestDictionaryId);
  EXPECT_EQ(cache->rankWords(&ranges, {entry(1)}, &out.list), 3);
  EXPECT_EQ(cache->rankWordIds(&ranges, nullptr, 0, &out.list, 0), 3);
  CachePtr empty = userCache();
  // An empty user store ranks nothing and still succeeds. Its dictionary, 255, isn't affected by
  // disabling dictionary 2.
  EXPECT_EQ(empty->rankWords(nullptr, {user(1)}, &out.list), 1);
  CachePtr notLoaded(ContextCache::create(&owner_, 0, 0, 0));
  // A cache that hasn't been loaded answers 15, even when there is nothing to rank.
  EXPECT_EQ(notLoaded->rankWords(nullptr, {}, &out.list), 15);
  EXPECT_EQ(notLoaded->rankWordIds(nullptr, nullptr, 0, &out.list, 0), 15);
}

}  // namespace
