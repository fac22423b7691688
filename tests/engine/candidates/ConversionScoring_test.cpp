/*
 * Checks how conversion candidates are scored, ranked and freed of duplicates. Scores come from
 * word and pair counts in the caches, from phrase values or from the use count of a user
 * dictionary reading, and are written back into the candidates of the list. The fixture counts a
 * chain of four words, so that expected scores can be worked out by hand. Removing duplicates and
 * selecting the best work on the finished lists; the former compares neighbours or lists in the
 * same sorted order.
 */
#include "engine/candidates/ConversionScoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreConversionScoring.h"
#include "engine/dictionary/UserDictionaryFixtures.h"

namespace conversiontest {
namespace {

struct Scored {
  float score;
  float secondary;
};

// Teaches the caches the words 10 to 13 and the pairs linking them; the expected numbers in the
// tests below derive from these few counts.
class ConversionScoringTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    // Word counts are the same in both languages, so a differing result comes from the scoring
    // rule or from the pairs.
    for (uint8_t id : {kChinese, kJapanese}) {
      count(10, 5, id);
      count(11, 3, id);
      count(12, 4, id);
      count(13, 2, id);
    }
    // No language is named here, and the Japanese rows of the table below find no pairs.
    pair(10, 11, 6);
    pair(11, 12, 8);
    pair(12, 13, 9);
  }
  Scored scoreOne(const WordCandidate& candidate, uint8_t id = kChinese) {
    WordCandidateList list;
    list.append(candidate);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_EQ(conversionScoring(core_).scoreCandidates(&list, id), kResultSuccess);
    return {list[0].score, list[0].secondaryScore};
  }
};

TEST_F(ConversionScoringTest, ScoresEveryRowOfTheTable) {
  struct Case {
    const char* name;
    WordCandidate candidate;
    uint8_t id;
    Scored expected;
  };
  // With pairs 6, 8 and 9 and counts 5, 3, 4 and 2, three words give 6 x 8 / 3 = 16 and four give
  // 6 x 8 x 9 / (3 x 4) = 36. Only the inner words divide. A phrase value replaces the chain, so 7
  // stands alone in Chinese and becomes 7 x 10 = 70 in Japanese. From five components on, both
  // scores are simply 1.
  const Case cases[] = {
      {"one word: its count twice", phrase({10}), kChinese, {5, 5}},
      {"two words: their pair, then the first count", phrase({10, 11}), kChinese, {6, 5}},
      {"three words: chain p01 x p12 / n1", phrase({10, 11, 12}), kChinese, {16, 0}},
      {"three words with a phrase value", phrase({10, 11, 12}, kPhraseOfSeven), kChinese, {7, 0}},
      {"four words: chain over n1 x n2", phrase({10, 11, 12, 13}), kChinese, {36, 0}},
      {"a chain through an uncounted word", phrase({10, 14, 12}), kChinese, {0, 0}},
      {"five components without lookup", phrase({1, 2, 3, 4, 5}), kChinese, {1, 1}},
      {"six components without lookup", phrase({1, 2, 3, 4, 5, 6}), kChinese, {1, 1}},
      {"Japanese word never counted", phrase({20}), kJapanese, {1, 1}},
      {"Japanese pair never counted", phrase({20, 21}), kJapanese, {1, 1}},
      {"Japanese phrase value times 10", phrase({10, 11, 12}, kPhraseOfSeven), kJapanese, {70, 0}},
      {"Japanese phrase without value or pairs", phrase({10, 11, 12}), kJapanese, {10, 1}},
  };
  for (const Case& c : cases) {
    const Scored got = scoreOne(c.candidate, c.id);
    EXPECT_EQ(got.score, c.expected.score) << c.name;
    EXPECT_EQ(got.secondary, c.expected.secondary) << c.name;
  }
}

TEST_F(ConversionScoringTest, LargeCountsNeverWrap) {
  // 30000^3 needs 45 bits.
  pair(20, 21, 30000);
  pair(21, 22, 30000);
  pair(22, 23, 30000);
  // The two inner words are counted once each, so the divisor is 1 and the full product has to
  // survive.
  count(21, 1);
  count(22, 1);
  const Scored got = scoreOne(phrase({20, 21, 22, 23}));
  EXPECT_EQ(got.score, static_cast<float>(30000.0 * 30000.0 * 30000.0));
}

TEST_F(ConversionScoringTest, CountOverridesApplyOnlyToScoreCandidates) {
  const WordCandidate special = phrase({369334});
  EXPECT_EQ(scoreOne(special).score, 0) << "no override by default";
  core_.conversionState().countOverrides = {{369334, 22}, {199285, 22}};
  EXPECT_EQ(scoreOne(special).score, 22);
  // A single word puts its count into both scores, so the override shows in the secondary score
  // too.
  EXPECT_EQ(scoreOne(phrase({199285})).secondary, 22);
  WordCandidateList list;
  list.append(special);
  // The overrides are still set at this point, so a score of 0 shows that this operation does not
  // consult them.
  ASSERT_EQ(conversionScoring(core_).pickBestCandidate(&list, kChinese), kResultSuccess);
  EXPECT_EQ(list[0].score, 0) << "other operations count what the cache holds";
}

TEST_F(ConversionScoringTest, MissingCachesAndLongCandidates) {
  WordCandidateList list;
  list.append(phrase({10}));
  // A value that scoring would not produce, so a list that was touched after all would be noticed.
  list[0].score = 42;
  EXPECT_EQ(conversionScoring(core_).scoreCandidates(&list, 69), kResultMissingObject)
      << "no cache for 69";
  EXPECT_EQ(conversionScoring(core_).rankCandidatesByContextPairs(0, nullptr, &list, 69),
            kResultMissingObject);
  EXPECT_EQ(list[0].score, 42) << "list untouched";
  EXPECT_EQ(conversionScoring(core_).scoreCandidates(nullptr, kChinese), kResultMissingObject);

  WordCandidate tooLong = phrase({10, 11});
  // One more than the six units a candidate can hold, which makes scoring stop at this candidate.
  tooLong.unitCount = 7;
  list.append(tooLong);
  list.append(phrase({11}));
  list[2].score = 9;
  EXPECT_EQ(conversionScoring(core_).scoreCandidatesWithContext(0, nullptr, &list, kChinese),
            kResultBadFileHeader);
  // Scoring is not all or nothing: word 10 already has its count of 5 when the call fails, and the
  // candidate behind the bad one keeps its 9.
  EXPECT_EQ(list[0].score, 5) << "scored before the long one";
  EXPECT_EQ(list[2].score, 9) << "untouched after it";

  WordCandidateList empty;
  // An empty list counts as success, while the null list above is an error.
  EXPECT_EQ(conversionScoring(core_).pickBestCandidate(&empty, kChinese), kResultSuccess);
}

TEST_F(ConversionScoringTest, ContextScores) {
  const WordId context[] = {makeWordId(30, kChinese), makeWordId(31, kChinese)};
  pair(30, 10, 4);
  struct Case {
    const char* name;
    uint16_t m;
    uint8_t id;
    WordCandidate candidate;
    Scored expected;
  };
  // Without context both scores take the base, so the pair 10, 11 gives 6 twice, where
  // scoreCandidates() gives 6 and 5. With context the first score is the pair with the context and
  // the second the word's own count. An uncounted pair is worth 0.2, which two context words
  // reduce to 0.2 / 2 = 0.1 in Chinese but not in Japanese.
  const Case cases[] = {
      {"no context: the base", 0, kChinese, phrase({10, 11}), {6, 6}},
      {"two words without pair take n0", 0, kChinese, phrase({11, 13}), {3, 3}},
      {"counted context pair", 1, kChinese, phrase({10}), {4, 5}},
      {"uncounted context pair 0.2", 1, kChinese, phrase({11}), {0.2f, 3}},
      {"two context words halve it", 2, kChinese, phrase({11}), {0.1f, 3}},
      {"Japanese keeps it whole", 2, kJapanese, phrase({11}), {0.2f, 3}},
  };
  for (const Case& c : cases) {
    WordCandidateList list;
    list.append(c.candidate);
    ASSERT_EQ(conversionScoring(core_).scoreCandidatesWithContext(c.m, context, &list, c.id),
              kResultSuccess);
    // Values such as 0.2 have no exact binary form, so these are compared with a tolerance.
    EXPECT_FLOAT_EQ(list[0].score, c.expected.score) << c.name;
    EXPECT_FLOAT_EQ(list[0].secondaryScore, c.expected.secondary) << c.name;
  }

  WordCandidateList with;
  WordCandidateList without;
  for (WordCandidateList* list : {&with, &without}) {
    list->append(phrase({10, 11, 12}));
    list->append(phrase({12}));
  }
  // This variant accepts a context but must score exactly as scoreCandidates() does, so both lists
  // are built alike and compared.
  ASSERT_EQ(conversionScoring(core_).scoreCandidatesWithoutContext(2, context, &with, kChinese),
            kResultSuccess);
  ASSERT_EQ(conversionScoring(core_).scoreCandidates(&without, kChinese), kResultSuccess);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(with[i].score, without[i].score);
}

TEST_F(ConversionScoringTest, RanksByContextPairs) {
  // Without context the sentence-start word 2 stands before the first word; no cache counts it.
  WordCandidateList list;
  list.append(phrase({10, 11}));
  list.append(phrase({11}));
  list.append(phrase({12}));
  ASSERT_EQ(conversionScoring(core_).rankCandidatesByContextPairs(0, nullptr, &list, kChinese),
            kResultSuccess);
  // All scores are 0, so the order follows the counts of the first words: 5 for word 10, 4 for
  // word 12 and 3 for word 11.
  const std::vector<uint32_t> byCount = {10, 12, 11};
  for (size_t i = 0; i < byCount.size(); ++i) {
    EXPECT_EQ(list[i].unitIds[0], byCount[i]) << i;
    EXPECT_EQ(list[i].score, 0) << i;
  }

  // One context word: single words (t = 2) score the manager's pair count.
  const WordId one[] = {makeWordId(30, kChinese)};
  pair(30, 11, 3);
  pair(30, 12, 3);
  ASSERT_EQ(conversionScoring(core_).rankCandidatesByContextPairs(1, one, &list, kChinese),
            kResultSuccess);
  // Words 12 and 11 tie at 3, and the higher count of 12 (4 against 3) puts it first. The two-word
  // candidate scores 0 and falls to the end.
  const std::vector<std::pair<uint32_t, float>> expected = {{12, 3}, {11, 3}, {10, 0}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i].unitIds[0], expected[i].first) << i;
    EXPECT_EQ(list[i].score, expected[i].second) << i;
  }

  // Two context words: an absent phrase asks the manager for kind 3, which it refuses.
  const WordId context[] = {makeWordId(30, kChinese), makeWordId(31, kChinese)};
  WordCandidateList two;
  two.append(phrase({10, 11}));
  two[0].score = 77;
  ASSERT_EQ(conversionScoring(core_).rankCandidatesByContextPairs(2, context, &two, kChinese),
            kResultSuccess);
  // The call still succeeds and leaves the old score in place instead of setting it to 0.
  EXPECT_EQ(two[0].score, 77);
}

TEST_F(ConversionScoringTest, RanksBySequence) {
  // Nineteen words are one more than the longest context accepted; the end of this test passes 18
  // from the same array.
  std::vector<WordId> context(19, makeWordId(30, kChinese));
  WordCandidateList list;
  list.append(phrase({10}));
  EXPECT_EQ(conversionScoring(core_).rankCandidatesBySequence(19, context.data(), &list, kChinese),
            kResultNullText);
  EXPECT_EQ(conversionScoring(core_).rankCandidatesBySequence(0, context.data(), &list, kChinese),
            kResultNullText);
  EXPECT_EQ(conversionScoring(core_).rankCandidatesBySequence(1, nullptr, &list, kChinese),
            kResultNullText);

  pair(30, 10, 4);
  list.append(phrase({10, 11}));
  list.append(phrase({10, 11, 12}));
  list.append(phrase({10, 11, 12}, kPhraseOfSeven));  // P asked for length m + 3 = 4: absent
  ASSERT_EQ(conversionScoring(core_).rankCandidatesBySequence(1, context.data(), &list, kChinese),
            kResultSuccess);
  // k = 2: A x B / n0 = 6 x 4 / 5 = 4; k = 3: q12 x A x B / (n0 x n1) = 8 x 6 x 4 / 15 = 12.
  const std::vector<float> expected = {12, 12, 4, 0};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list[i].score, expected[i]) << i;
    EXPECT_EQ(list[i].secondaryScore, 0) << i;
  }
  // A long context is taken whole: 18 words.
  EXPECT_EQ(conversionScoring(core_).rankCandidatesBySequence(18, context.data(), &list, kChinese),
            kResultSuccess);
}

TEST_F(ConversionScoringTest, BestFirstKeepsTheFirstOfTies) {
  WordCandidateList list;
  list.append(phrase({11}));
  list.append(phrase({13, 11}));  // pair 0, n0 2
  list.append(phrase({12}));      // 4, 4
  list.append(phrase({10}));      // 5, 5
  list.append(phrase({10}));      // 5, 5: a tie stays behind
  ASSERT_EQ(conversionScoring(core_).pickBestCandidate(&list, kChinese), kResultSuccess);
  EXPECT_EQ(list[0].unitIds[0], 10u);
  // The best candidate changes places with the first instead of the list being sorted, so word 11
  // ends up at index 3, where the best one stood.
  EXPECT_EQ(list[3].unitIds[0], 11u) << "exchanged with the first";

  WordCandidateList ties;
  // The candidates are equal in every count and differ only in their value, which tells them apart
  // after the call.
  ties.append(phrase({10}, 1));
  ties.append(phrase({10}, 2));
  ASSERT_EQ(conversionScoring(core_).pickBestCandidateByPairs(&ties, kChinese), kResultSuccess);
  EXPECT_EQ(ties[0].value, 1u);

  WordCandidateList one;
  one.append(phrase({12}));
  ASSERT_EQ(conversionScoring(core_).pickBestCandidateByPairs(&one, kChinese), kResultSuccess);
  // A list of one has nothing to compare, yet its candidate is still scored.
  EXPECT_EQ(one[0].score, 4);
}

TEST_F(ConversionScoringTest, RemovesDuplicatesOnlyAsNeighbours) {
  const auto list = [](std::vector<WordCandidate> items) {
    WordCandidateList out;
    for (size_t i = 0; i < items.size(); ++i) {
      // The original position is stored as the word id, so the table can show which candidate was
      // dropped.
      items[i].wordId = i;
      out.append(items[i]);
    }
    return out;
  };
  WordCandidateList neighbours = list({phrase({1, 2}), phrase({1, 2}), phrase({3})});
  KeySequenceTable table;
  ASSERT_EQ(removeDuplicateCandidates(&neighbours, &table), kResultSuccess);
  ASSERT_EQ(neighbours.count(), 2u);
  EXPECT_EQ(neighbours[1].unitIds[0], 3u);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].keyCount, 2u);
  EXPECT_EQ(table[0].data, 0u);
  // The dropped candidate is the second one, with word id 1, and the table records it under the
  // two units it shared with the one kept.
  EXPECT_EQ(table[0].values, std::vector<uint64_t>{1});

  WordCandidateList apart = list({phrase({1, 2}), phrase({3}), phrase({1, 2})});
  ASSERT_EQ(removeDuplicateCandidates(&apart, nullptr), kResultSuccess);
  // Equal candidates with another between them both stay, so a caller who wants every repeat gone
  // has to bring equal ones together first.
  EXPECT_EQ(apart.count(), 3u);

  WordCandidateList whole = list({phrase({1, 2}), phrase({1, 2})});
  // For candidates backed by a reading, equal units are not enough: their word ids 0 and 1 differ
  // and both remain.
  whole[0].readingBacked = whole[1].readingBacked = 1;
  ASSERT_EQ(removeDuplicateCandidates(&whole, nullptr), kResultSuccess);
  EXPECT_EQ(whole.count(), 2u);
}

TEST_F(ConversionScoringTest, RemovesFromTheSecondListWhatTheFirstHolds) {
  WordCandidateList a;
  a.append(phrase({5}));
  a.append(phrase({7}));
  WordCandidateList b;
  b.append(phrase({4}));
  b.append(phrase({5}));
  b.append(phrase({6}));
  b.append(phrase({7}));
  // Both lists are put into the same order before the call. The comparison places larger units
  // first, which is why 6 comes before 4 in what is left.
  std::sort(a.begin(), a.end(), compareCandidatesByUnits);
  std::sort(b.begin(), b.end(), compareCandidatesByUnits);
  KeySequenceTable table;
  ASSERT_EQ(removeCandidatesFoundIn(&a, &b, &table), kResultSuccess);
  std::vector<uint32_t> left;
  for (const WordCandidate& c : b) left.push_back(c.unitIds[0]);
  EXPECT_EQ(left, (std::vector<uint32_t>{6, 4}));
  // One table entry for each candidate removed, here the words 5 and 7.
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(removeCandidatesFoundIn(nullptr, &b, nullptr), kResultNullText);
}

TEST_F(ConversionScoringTest, SelectsTheTopScoredInOrder) {
  WordCandidateList list;
  const float scores[][2] = {{1, 0}, {3, 1}, {3, 2}, {2, 0}, {3, 2}};
  for (uint32_t i = 0; i < 5; ++i) {
    WordCandidate c = phrase({i});
    c.score = scores[i][0];
    c.secondaryScore = scores[i][1];
    list.append(c);
  }
  // Three candidates share the score 3. The secondary score puts 2 and 4 ahead of 1, and the equal
  // pair keeps its original order.
  selectTopScoredCandidates(&list, 3);
  EXPECT_EQ(list[0].unitIds[0], 2u);
  EXPECT_EQ(list[1].unitIds[0], 4u);
  EXPECT_EQ(list[2].unitIds[0], 1u);
}

}  // namespace
}  // namespace conversiontest

namespace conversiontest {
namespace {

// A whole word of the user dictionary whose reading has eight keys: its score comes from all of
// them, the record keeps the first six.
TEST_F(ConversionScoringTest, WholeWordReadingsLongerThanTheRecord) {
  usertest::UserFiles files;
  auto user = files.load(usertest::Contents{});
  const std::u16string reading = u"abcdefgh";
  std::vector<int32_t> codes = {10, 11, 12, 13, 10, 11, 12, 13};
  std::vector<uint8_t> lengths(8, 1);
  // Eight readings of length one are followed by a zero that ends the array of lengths.
  lengths.push_back(0);
  ASSERT_EQ(user->addCjkWord(reading.c_str(), reading.size(), codes.data(), lengths.data(),
                             kChinese, 8, 0, -1, 2),
            kResultSuccess);
  WordId id = 0;
  uint8_t found = 0;
  int32_t record = -1;
  ASSERT_EQ(user->findReading(reading.c_str(), lengths.data(), kChinese, codes.data(), &id, &found,
                              &record, 2),
            kResultSuccess);
  const uint32_t* counters = nullptr;
  uint16_t readingCount = 0;
  user->getReadingRecord(wordIdIndex(id), &counters, &readingCount);
  ASSERT_EQ(readingCount, 1);
  // The reading is counted once so that its use count is not 0; otherwise the score check below
  // could pass without any lookup.
  ASSERT_EQ(user->countReadingUse(static_cast<uint16_t>(counters[0])), kResultSuccess);
  ASSERT_EQ(core_.attachUserDictionary(user.get()), kResultSuccess);

  WordCandidate whole = phrase({});
  whole.readingBacked = 1;
  whole.wordId = id;
  // The candidate refers to its reading through this index, and the score is looked up by it.
  whole.value = counters[0];
  // Two is deliberately not the number of keys, to show that scoring fills the units but leaves
  // the count alone.
  whole.unitCount = 2;
  WordCandidateList list;
  list.append(whole);
  ASSERT_EQ(conversionScoring(core_).scoreCandidates(&list, kChinese), kResultSuccess);
  uint32_t uses = 0;
  ASSERT_EQ(user->getReadingValue(counters[0], &uses), kResultSuccess);
  ASSERT_NE(uses, 0u);
  EXPECT_EQ(list[0].score, static_cast<float>(uses)) << "the reading's use count";
  EXPECT_EQ(list[0].unitCount, 2) << "the count stays";
  // Only the first six of the eight codes fit into the candidate, so the loop ends at its
  // capacity.
  for (size_t i = 0; i < kWordCandidateUnits; ++i) {
    EXPECT_EQ(list[0].unitIds[i], static_cast<uint32_t>(codes[i])) << i;
  }

  // The reading was stored for Chinese; with another reading language set, the call succeeds but
  // must leave the score of 42 alone.
  core_.conversionState().readingLanguage = 1;
  list[0].score = 42;
  ASSERT_EQ(conversionScoring(core_).scoreCandidates(&list, kChinese), kResultSuccess);
  EXPECT_EQ(list[0].score, 42) << "a reading of another language is skipped";
  // Gives the core its own user dictionary back before the local one is destroyed.
  core_.attachUserDictionary(&user_);
}

}  // namespace
}  // namespace conversiontest
