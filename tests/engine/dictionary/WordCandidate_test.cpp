/*
 * Checks the candidate record, the rule that ranks two records, and the list that stores them. A
 * record must be reset with init() before its fields are filled, as the helpers here do. Ranking
 * compares scores first and the units last. The list keeps its own copies, and joining two lists
 * moves the second one's records behind the first's while reusing the larger array.
 */
#include "engine/dictionary/WordCandidate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(WordCandidateTest, InitGivesNoWordAndEmptyText) {
  WordCandidate candidate;
  // Filling the record with a non-zero pattern makes a field that init() skipped show up in the
  // checks below.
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
    // Units are appended at unitCount, which relies on init() having set it to zero.
    for (uint32_t unit : units) candidate.unitIds[candidate.unitCount++] = unit;
    return candidate;
  };
  struct Case {
    WordCandidate a;
    WordCandidate b;
    // The score decides first: 2 beats 1 although the secondary scores are 0 and 9. On equal
    // scores the secondary decides, 2 over 1. When both are equal, identical units make a
    // duplicate, and a different unit or a different number of units makes the pair distinct.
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
  // Changing the local record after the append must not reach the copy already in the list.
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

// Joined lists keep their order whichever array takes them, and the array that does not take them
// stays as small as it was: a conversion's lists are joined at every key.
TEST(WordCandidateListTest, TakeAfterJoinsInOrderInTheLargerArray) {
  const auto listOf = [](uint32_t first, size_t count, size_t room) {
    WordCandidateList list;
    WordCandidate candidate;
    candidate.init();
    // Appending and then clearing leaves an empty list whose array has room for at least that many
    // records, so a case can set count and room separately.
    for (size_t k = 0; k < room; ++k) EXPECT_TRUE(list.append(candidate));
    list.clear();
    for (size_t k = 0; k < count; ++k) {
      candidate.value = first + static_cast<uint32_t>(k);
      EXPECT_TRUE(list.append(candidate));
    }
    return list;
  };
  const struct {
    size_t count, room, otherCount, otherRoom;
    bool otherArrayLeftBehind;  // whether the other list ends with this list's former array
  } cases[] = {
      {2, 64, 3, 3, false},   // this list has the room
      {2, 2, 3, 64, true},    // the other list has it
      {2, 8, 30, 30, true},   // neither: the other's larger array grows
      {30, 30, 2, 8, false},  // neither: this list's larger array grows
      {0, 4, 3, 3, false},    // nothing before
  };
  for (const auto& c : cases) {
    WordCandidateList list = listOf(100, c.count, c.room);
    WordCandidateList other = listOf(200, c.otherCount, c.otherRoom);
    // The capacity identifies this list's array: if the arrays change hands, the other list must
    // end with exactly this capacity.
    const size_t room = list.capacity();
    ASSERT_TRUE(list.takeAfter(&other));
    ASSERT_EQ(list.count(), c.count + c.otherCount);
    for (size_t k = 0; k < list.count(); ++k) {
      // Values from 100 mark this list and values from 200 the other, so counts of 2 and 3 must
      // give 100, 101, 200, 201, 202.
      const uint32_t expected = k < c.count ? static_cast<uint32_t>(100 + k)
                                            : static_cast<uint32_t>(200 + k - c.count);
      EXPECT_EQ(list[k].value, expected) << k;
    }
    EXPECT_TRUE(other.empty());
    if (c.otherArrayLeftBehind) EXPECT_EQ(other.capacity(), room);
    // Only one array may grow. Joining 2 and 30 records needs room for 32, yet the smaller array
    // left afterwards must not exceed the 30 asked for at the start.
    EXPECT_LE(std::min(list.capacity(), other.capacity()), std::max<size_t>(c.room, c.otherRoom));
  }
  WordCandidateList empty;
  WordCandidateList full = listOf(1, 3, 3);
  ASSERT_TRUE(full.takeAfter(&empty));
  // Joining a list to itself succeeds and changes nothing: the count stays 3 and does not double.
  ASSERT_TRUE(full.takeAfter(&full));
  EXPECT_EQ(full.count(), 3u);
}

}  // namespace
