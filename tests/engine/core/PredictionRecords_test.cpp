// The prediction core's shared records: the key-sequence table, unit-sequence comparisons,
// candidate orderings and nibble packing.
#include "engine/core/PredictionRecords.h"

#include <gtest/gtest.h>

#include "engine/core/PredictionCore.h"

namespace {

// The helpers under test are free functions and small records, so no core is built; the digit
// tests use static members of PredictionCore. Key and unit sequences travel as a pointer with a
// count, and the count decides how much of an array is looked at. Candidates come from
// candidateOf, which the search and ordering tests share. Tests reuse one table, list or record
// over several calls, so the order of the steps within a test matters.
TEST(KeySequenceTableTest, ValuesGatherUnderTheirSequence) {
  KeySequenceTable table;
  const int32_t keys[] = {1, 2, 3, 4, 5, 6, 7};
  // The second argument is the number of keys that count: 2 takes {1, 2} out of the longer array.
  ASSERT_EQ(addValueForKeySequence(keys, 2, 9, 100, &table), kResultSuccess);
  ASSERT_EQ(addValueForKeySequence(keys, 2, 9, 200, &table), kResultSuccess);
  ASSERT_EQ(table.size(), 1u) << "same keys: one entry";
  EXPECT_EQ(table[0].values, (std::vector<uint64_t>{100, 200}));
  ASSERT_EQ(addValueForKeySequence(keys, 3, 9, 300, &table), kResultSuccess);
  EXPECT_EQ(table.size(), 2u) << "keys differing only in count: two entries";
  // Six keys is the most an entry holds, so this one is accepted and becomes the third entry.
  EXPECT_EQ(addValueForKeySequence(keys, 6, 1, 1, &table), kResultSuccess);
  EXPECT_EQ(addValueForKeySequence(keys, 7, 1, 1, &table), kResultTooManyKeys)
      << "a seventh key does not fit the entry";
  EXPECT_EQ(addValueForKeySequence(nullptr, 1, 1, 1, &table), kResultBadArgument);
  // Neither refused call left an entry behind: the three are those with two, three and six keys.
  EXPECT_EQ(table.size(), 3u);
}

// With different counts compareUnitSequences answers 1 whichever sequence is the longer, so its
// sign gives an order only for equal counts. unitSequenceGreater tells the two apart: [1,2,3] is
// greater than [1,2], and not the other way round.
TEST(UnitSequenceTest, CountsCompareFirstThenUnsignedUnits) {
  const uint32_t a[] = {1, 2};
  const uint32_t b[] = {1, 3};
  const uint32_t c[] = {1, 2, 3};
  // As a signed number the second unit would be negative and fall below 2; compared unsigned it
  // lies above.
  const uint32_t high[] = {1, 0x80000000u};
  struct Case {
    const char* name;
    const uint32_t* x;
    uint64_t nx;
    const uint32_t* y;
    uint64_t ny;
    int compare, equal, differ;
    bool greater;
  } cases[] = {
      {"[1,2] vs [1,3]", a, 2, b, 2, -1, 0, 1, false},
      {"[1,3] vs [1,2]", b, 2, a, 2, 1, 0, 1, true},
      {"[1,2] vs [1,2,3]", a, 2, c, 3, 1, 0, 1, false},
      {"[1,2,3] vs [1,2]", c, 3, a, 2, 1, 0, 1, true},
      {"equal", a, 2, a, 2, 0, 1, 0, false},
      {"units compare unsigned", high, 2, a, 2, 1, 0, 1, true},
      {"both empty", a, 0, b, 0, 0, 1, 0, false},
  };
  for (const Case& t : cases) {
    EXPECT_EQ(compareUnitSequences(t.x, t.nx, t.y, t.ny), t.compare) << t.name;
    EXPECT_EQ(unitSequencesEqual(t.x, t.nx, t.y, t.ny), t.equal) << t.name;
    EXPECT_EQ(unitSequencesDiffer(t.x, t.nx, t.y, t.ny), t.differ) << t.name;
    EXPECT_EQ(unitSequenceGreater(t.x, t.nx, t.y, t.ny), t.greater) << t.name;
  }
}

// init() must run first, because the loop appends at unitCount and needs it to be 0. Nothing
// checks the capacity of unitIds, so callers pass only a few units. {1, 9} gives unitIds[0] = 1,
// unitIds[1] = 9 and a count of 2.
WordCandidate candidateOf(std::initializer_list<uint32_t> units, float score = 0) {
  WordCandidate candidate;
  candidate.init();
  for (uint32_t unit : units) candidate.unitIds[candidate.unitCount++] = unit;
  candidate.score = score;
  return candidate;
}

TEST(UnitSequenceTest, FindCandidateStopsAtTheFirstNotBelow) {
  WordCandidateList list;
  // Walked from the greatest: the first candidate the keys do not compare below is the answer.
  list.append(candidateOf({1, 9}));
  list.append(candidateOf({1, 5}));
  list.append(candidateOf({1, 1}));
  const uint32_t keys[] = {1, 5};
  uint64_t position = 0;
  WordCandidate found;
  // {1, 5} is below {1, 9}, so the walk goes on, and it meets its equal at index 1: the answer 1
  // means an exact match.
  EXPECT_EQ(findCandidateByUnits(keys, 2, list, &position, &found), 1);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(found.unitIds[1], 5u);
  // {1, 6} lies between {1, 9} and {1, 5}. The answer is 0, yet position and found are filled in,
  // so a caller must look at the result to know whether the match is exact.
  const uint32_t between[] = {1, 6};
  position = 0;
  EXPECT_EQ(findCandidateByUnits(between, 2, list, &position, &found), 0);
  EXPECT_EQ(position, 1u) << "stops at the first smaller candidate, which is copied";
  EXPECT_EQ(found.unitIds[1], 5u);
  const uint32_t beyond[] = {1, 0};
  // No candidate in the list has the unit 77, so any copy made by the next call would show.
  found.unitIds[1] = 77;
  position = 0;
  EXPECT_EQ(findCandidateByUnits(beyond, 2, list, &position, &found), 0);
  EXPECT_EQ(found.unitIds[1], 77u) << "the end copies nothing";
}

TEST(CandidateOrderingTest, ScoreUnitsAndFirstUnit) {
  WordCandidate a = candidateOf({5}, 2.0f);
  WordCandidate b = candidateOf({7, 1}, 1.0f);
  // True means that the first argument goes before the second, here because 2.0 is the higher
  // score.
  EXPECT_TRUE(compareCandidatesByScore(a, b));
  b.score = 2.0f;
  b.secondaryScore = 1.0f;
  EXPECT_FALSE(compareCandidatesByScore(a, b)) << "equal scores: secondary decides";
  EXPECT_TRUE(compareCandidatesByUnits(a, b)) << "fewer units first";
  // The greater first unit goes first: 7 before 5.
  EXPECT_FALSE(compareCandidatesByFirstUnit(a, b));
  EXPECT_TRUE(compareCandidatesByFirstUnit(b, a));
  WordCandidate empty = candidateOf({});
  // An empty candidate has no first unit to compare, so b is not put before it.
  EXPECT_FALSE(compareCandidatesByFirstUnit(b, empty));
  WordCandidate c = candidateOf({7, 2});
  EXPECT_TRUE(compareCandidatesByUnits(c, b)) << "same count: greater units first";
  // With the flag set on both, the order by units found just above no longer holds.
  b.readingBacked = c.readingBacked = 1;
  EXPECT_FALSE(compareCandidatesByUnits(c, b)) << "both reading-backed: no unit order";
}

TEST(NibbleTest, PackAndUnpack) {
  uint8_t byte = 0x03;
  // The old low nibble must survive: 5 moves up four bits to 0x50 and joins the 3, giving 0x53.
  packHighNibble(5, &byte);
  EXPECT_EQ(byte, 0x53);
  uint8_t high = 0, low = 0;
  highNibble(&high, byte);
  lowNibble(&low, byte);
  EXPECT_EQ(high, 5);
  EXPECT_EQ(low, 3);
}

TEST(TextTestsTest, DigitsPointsAndCjkIds) {
  // Empty and null text contain nothing that breaks the rule, yet both count as no digits, so
  // callers need no check of their own.
  EXPECT_FALSE(PredictionCore::isAllDigits(u""));
  EXPECT_FALSE(PredictionCore::isAllDigits(nullptr));
  EXPECT_TRUE(PredictionCore::isAllDigits(u"2024"));
  EXPECT_FALSE(PredictionCore::isAllDigits(u"3.5"));
  EXPECT_TRUE(PredictionCore::isDigitsOrPoints(u"3.5"));
  EXPECT_FALSE(PredictionCore::isDigitsOrPoints(u"3,5"));
  EXPECT_FALSE(PredictionCore::isDigitsOrPoints(u""));
  // The answer is turned round: 0 marks the CJK dictionaries. The cast to int makes a failure
  // print the id as a number and not as a character.
  for (uint8_t id : {67, 68, 69, 195}) EXPECT_EQ(isNonCjkDictionaryId(id), 0) << int(id);
  for (uint8_t id : {2, 66, 255}) EXPECT_EQ(isNonCjkDictionaryId(id), 1) << int(id);
}

TEST(SlotTest, SlotsClear) {
  TextSlot slot;
  slot.text[0] = u'x';
  slot.value = 4;
  slot.clear();
  EXPECT_EQ(slot.text[0], 0);
  EXPECT_EQ(slot.value, 0);
  ContextWordSlot word;
  // An entry far into the array is filled, so clearing only the front ones would not pass.
  word.entries[254].push_back(3);
  word.text = u"abc";
  word.init();
  EXPECT_TRUE(word.entries[254].empty());
  EXPECT_EQ(word.text.length(), 0u);
}

}  // namespace
