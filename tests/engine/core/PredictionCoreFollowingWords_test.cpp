// Following-word queries: the binary search over predictions sorted by WordId, the sorted query
// and the frequency classes of a word.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "engine/core/CoreResults.h"
#include "engine/core/NextWordSearch.h"
#include "engine/core/PredictionCore.h"

namespace {

// Starts from a value-initialised entry, so the fields a test doesn't set are never indeterminate
// when an entry is compared or copied.
NextWordPrediction prediction(uint32_t word, double score = 0.0) {
  NextWordPrediction entry{};
  entry.wordId = word;
  entry.score = score;
  return entry;
}

// One entry on the heap, exactly: a read beside it is caught.
TEST(NextWordSearchTest, AOneEntryArrayIsSearchedWithoutReadingOutsideIt) {
  auto one = std::make_unique<NextWordPrediction[]>(1);
  one[0] = prediction(50);
  // 99 is no valid index here, so the 0 expected below must have been written by the search
  // itself.
  uint64_t index = 99;
  // Both bounds are inclusive: 0 and 0 span the single entry. An empty range therefore needs a
  // last bound of -1, which is why the bounds are signed.
  EXPECT_EQ(findNextWordPrediction(one.get(), 0, 0, 50, &index), 1);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(findNextWordPrediction(one.get(), 0, 0, 49, &index), 0);
  EXPECT_EQ(findNextWordPrediction(one.get(), 0, 0, 51, &index), 0);
  EXPECT_EQ(findNextWordPrediction(one.get(), 0, -1, 50, &index), 0) << "an empty range";
}

TEST(NextWordSearchTest, EveryEntryIsFoundAndEveryGapMissed) {
  // The last two words lie above 0x7FFFFFFF. Compared as signed numbers they would sort before 3,
  // the array would no longer count as ascending and the search would miss entries, so this pins
  // the unsigned order of WordIds.
  const uint32_t words[] = {3, 8, 20, 0x80000000u, 0xFFFFFFF0u};
  auto entries = std::make_unique<NextWordPrediction[]>(std::size(words));
  for (size_t i = 0; i < std::size(words); ++i) entries[i] = prediction(words[i]);
  // The index of the last entry, not the count: 4 for five words.
  const int64_t last = static_cast<int64_t>(std::size(words)) - 1;
  for (size_t i = 0; i < std::size(words); ++i) {
    uint64_t index = 99;
    EXPECT_EQ(findNextWordPrediction(entries.get(), 0, last, words[i], &index), 1) << words[i];
    EXPECT_EQ(index, i);
  }
  // One miss for each kind of gap: 0 lies before the first entry, 4 and 19 just inside the edges
  // of the gaps after 3 and before 20, 21 just past 20, and 0xFFFFFFFF after the last entry.
  for (uint32_t missing : {0u, 4u, 19u, 21u, 0xFFFFFFFFu}) {
    uint64_t index = 0;
    EXPECT_EQ(findNextWordPrediction(entries.get(), 0, last, missing, &index), 0) << missing;
  }
}

class FollowingWordsTest : public testing::Test {
 protected:
  // The core gets a plain pointer to a member of this fixture, so TearDown takes it away again
  // before the members are destroyed.
  void SetUp() override { core_.setCandidateBuilders(&services_); }
  void TearDown() override { core_.setCandidateBuilders(nullptr); }

  coretest::ScriptedBuilderServices services_;
  PredictionCore core_;
};

TEST_F(FollowingWordsTest, TheQuerySortsByWordIdAndKeepsWithinItsRoom) {
  // Four predictions meet room for three. The word 1 has the smallest WordId and yet is the one
  // missing below, so the cut follows the order of collection and the sort runs only over what was
  // kept: 9, 2, 7 become 2, 7, 9.
  services_.predictions = {prediction(9), prediction(2), prediction(7), prediction(1)};
  NextWordQuery query;
  query.capacity = 3;
  NextWordPrediction entries[3] = {};
  uint16_t count = 0;
  // The last argument asks for sorted entries. The builder services see the opposite flag, so 1
  // here is recorded as lastUnordered 0.
  ASSERT_EQ(core_.predictFollowingWords(query, &count, nullptr, entries, 1), kResultSuccess);
  ASSERT_EQ(count, 3) << "never more than the room given";
  EXPECT_EQ(services_.lastUnordered, 0);
  EXPECT_EQ(entries[0].wordId, 2u);
  EXPECT_EQ(entries[1].wordId, 7u);
  EXPECT_EQ(entries[2].wordId, 9u);

  // The same query and buffers again with sorting off: the first entry is now 9, the first one
  // scripted.
  ASSERT_EQ(core_.predictFollowingWords(query, &count, nullptr, entries, 0), kResultSuccess);
  EXPECT_EQ(services_.lastUnordered, 1);
  EXPECT_EQ(entries[0].wordId, 9u) << "unsorted as collected";
}

// Thresholds 10 (frequent) and 2 (rare), Japanese counting by phrase score.
TEST_F(FollowingWordsTest, TheThresholdsGiveTheClasses) {
  // Listed in ascending WordId order, the order a binary search needs. Word 5 carries a score that
  // is checked at the end of the test.
  const NextWordPrediction predicted[] = {prediction(5, 0.75), prediction(8)};
  struct Case {
    const char* name;
    uint32_t word;
    uint32_t ngramKey;
    double phraseScore;
    // Class 1 is a predicted word, 2 a frequent one, 4 a rare one and 3 one between the two
    // thresholds. The scores near the limits fit rounding to the nearest count: 9.5 reaches the
    // frequent threshold of 10, and 2.4 still falls on the rare threshold of 2.
    uint32_t wordClass;
  } cases[] = {
      {"a predicted word", 5, 0, 0.0, 1},
      {"a count at the frequent threshold", 6, 0, 9.5, 2},
      {"a count at the rare threshold", 6, 0, 2.4, 4},
      {"a count between", 6, 0, 5.0, 3},
      {"a negative score counts none", 6, 0, -40.0, 4},
      {"a huge score counts the most", 6, 0, 1e300, 2},
      {"an n-gram key asks the n-gram model", 6, 17, 0.0, 7},
  };
  // 7 is outside the classes 1 to 4 that the thresholds give, so meeting it in a result proves
  // that the answer came from the n-gram model and not from counting.
  services_.ngramClass = 7;
  for (const Case& c : cases) {
    services_.phraseScore = c.phraseScore;
    // A new record for each case, so that no class or score is carried over from the case before.
    WordFrequencyRecord record;
    record.wordId = c.word;
    record.ngramKey = c.ngramKey;
    uint32_t wordClass = 0;
    EXPECT_EQ(core_.classifyWordFrequency(predicted, 2, &record, u"x", 67, 10, 2, &wordClass),
              kResultSuccess)
        << c.name;
    // The class is delivered twice, through the out pointer and in the record, and the two must
    // agree.
    EXPECT_EQ(wordClass, c.wordClass) << c.name;
    EXPECT_EQ(record.wordClass, c.wordClass) << c.name;
  }
  WordFrequencyRecord record;
  record.wordId = 5;
  // The out pointer may be null; the record is filled all the same. The score is a float there,
  // and 0.75 is exact in binary, so comparing for equality is sound.
  core_.classifyWordFrequency(predicted, 2, &record, u"x", 67, 10, 2, nullptr);
  EXPECT_EQ(record.score, 0.75f) << "the prediction's score";
}

TEST_F(FollowingWordsTest, OtherLanguagesCountInTheWordCaches) {
  WordFrequencyRecord record;
  record.wordId = 6;
  // A class that no threshold gives, set beforehand so that a write on the failing path would
  // show.
  record.wordClass = 9;
  // Language 2 takes the path through the word caches, which needs a dictionary manager, and this
  // fixture attaches none. The empty prediction list is passed as null with a count of 0.
  EXPECT_EQ(core_.classifyWordFrequency(nullptr, 0, &record, u"x", 2, 10, 2, nullptr),
            kResultNoDictionaryManager);
  EXPECT_EQ(record.wordClass, 9u) << "not written on a failure";
}

}  // namespace
