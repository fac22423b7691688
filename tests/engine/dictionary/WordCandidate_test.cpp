#include "engine/dictionary/WordCandidate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WordCandidateTest, InitGivesNoWordAndEmptyText) {
  WordCandidate candidate;
  std::memset(&candidate, 0xA5, sizeof candidate);
  candidate.init();
  EXPECT_EQ(candidate.wordId, 0xFFFFFFFFu);
  EXPECT_EQ(candidate.text[0], 0);
  EXPECT_EQ(candidate.text[120], 0);
  EXPECT_EQ(candidate.segmentLengths[120], 0);
  EXPECT_EQ(candidate.score, 0.0f);
  EXPECT_EQ(candidate.unitCount, 0);
  EXPECT_EQ(candidate.inputLength, 0u);
  EXPECT_EQ(candidate.unitIds[5], 0u);
}

TEST(WordCandidateTest, Order) {
  const auto make = [](float score, float secondary, std::initializer_list<uint32_t> units) {
    WordCandidate candidate;
    candidate.init();
    candidate.score = score;
    candidate.secondaryScore = secondary;
    for (uint32_t unit : units) candidate.unitIds[candidate.unitCount++] = unit;
    return candidate;
  };
  struct Case {
    WordCandidate a;
    WordCandidate b;
    CandidateOrder order;
  } cases[] = {
      {make(2, 0, {1}), make(1, 9, {1}), CandidateOrder::kBefore},
      {make(1, 9, {1}), make(2, 0, {1}), CandidateOrder::kAfter},
      {make(1, 2, {1}), make(1, 1, {2}), CandidateOrder::kBefore},
      {make(1, 1, {1, 2}), make(1, 1, {1, 2}), CandidateOrder::kDuplicate},
      {make(1, 1, {1, 2}), make(1, 1, {1, 3}), CandidateOrder::kDistinct},
      {make(1, 1, {1}), make(1, 1, {1, 2}), CandidateOrder::kDistinct},
  };
  for (const Case& c : cases) EXPECT_EQ(orderWordCandidates(c.a, c.b), c.order);
}

TEST(WordCandidateListTest, AppendCopiesWholeRecords) {
  WordCandidateList list;
  WordCandidate candidate;
  candidate.init();
  candidate.text[0] = u'x';
  candidate.value = 7;
  ASSERT_TRUE(list.append(candidate));
  candidate.text[0] = u'y';
  ASSERT_TRUE(list.append(candidate));
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list[0].text[0], u'x');
  EXPECT_EQ(list[1].text[0], u'y');
  EXPECT_EQ(list[1].value, 7u);
  list.truncate(1);
  EXPECT_EQ(list.count(), 1u);
  list.clear();
  EXPECT_TRUE(list.empty());
}

}  // namespace
