// The candidate order and the in-place top-k selections, checked against a stable sort over
// random vectors, and the symbol test of the candidate texts.
#include "engine/core/CandidateSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

// wordId names the record uniquely so that the tests can follow it.
WordCandidate record(float score, float second, std::vector<uint32_t> ids, uint64_t wordId) {
  WordCandidate candidate;
  // Must come before the assignments, as it gives the fields that are not set below their starting
  // values.
  candidate.init();
  candidate.score = score;
  candidate.secondaryScore = second;
  // Nothing checks the length here, so a test must not pass more ids than the candidate's array
  // holds.
  std::copy(ids.begin(), ids.end(), candidate.unitIds);
  candidate.unitCount = static_cast<uint8_t>(ids.size());
  candidate.wordId = wordId;
  return candidate;
}

// Gives the word ids of the first count records, or of the whole list if it is shorter. Tests pass
// a count above the list size, such as 9, to compare everything that is left.
std::vector<uint64_t> wordIdsOf(const WordCandidateList& list, size_t count) {
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < count && i < list.count(); ++i) ids.push_back(list[i].wordId);
  return ids;
}

// The k best by a stable sort: the earlier of two equal records first.
std::vector<uint64_t> referenceTop(const WordCandidateList& list, size_t k) {
  // Sorts indices and not records, so the list itself stays as it was for the selection under
  // test.
  std::vector<size_t> order(list.count());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return compareCandidates(list[a], list[b], nullptr);
  });
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < std::min(k, order.size()); ++i) ids.push_back(list[order[i]].wordId);
  return ids;
}

// Scores from a small range, so that ties are frequent; ids unique per record unless shared.
WordCandidateList randomList(std::mt19937& random, size_t size, int scoreRange, bool sharedIds) {
  // A small scoreRange forces ties. With a range of 2 there are 3 x 3 score pairs, and with three
  // shared ids 27 different records at most, so a list of 100 is bound to hold duplicates.
  std::uniform_int_distribution<int> score(0, scoreRange);
  std::uniform_int_distribution<uint32_t> id(1, 3);
  WordCandidateList list;
  for (size_t i = 0; i < size; ++i) {
    // Unshared ids are the position plus one, so no two records of a list can be duplicates of
    // each other.
    const uint32_t unit = sharedIds ? id(random) : static_cast<uint32_t>(i + 1);
    list.append(record(static_cast<float>(score(random)), static_cast<float>(score(random)), {unit},
                       1000 + i));
  }
  return list;
}

// The flag is 0 only for a full duplicate, with both scores and the id sequence equal. In the
// first three cases the ids are equal too, but the scores already decide the order and the flag is
// 1.
TEST(CandidateOrderTest, ScoresThenSecondScoresThenIdentity) {
  struct Case {
    const char* name;
    WordCandidate a, b;
    bool before;
    uint8_t idsDiffer;
  } cases[] = {
      {"higher score first", record(2, 0, {1}, 1), record(1, 9, {1}, 2), true, 1},
      {"lower score after", record(1, 9, {1}, 1), record(2, 0, {1}, 2), false, 1},
      {"second score decides a tie", record(1, 2, {1}, 1), record(1, 1, {1}, 2), true, 1},
      {"equal, same ids: duplicate", record(1, 1, {4, 5}, 1), record(1, 1, {4, 5}, 2), false, 0},
      {"equal, other ids", record(1, 1, {4, 5}, 1), record(1, 1, {4, 6}, 2), false, 1},
      {"equal, other count", record(1, 1, {4}, 1), record(1, 1, {4, 5}, 2), false, 1},
  };
  for (const Case& c : cases) {
    // Starts at a value that is neither 0 nor 1, so a comparison that failed to write the flag
    // would show.
    uint8_t differ = 9;
    EXPECT_EQ(compareCandidates(c.a, c.b, &differ), c.before) << c.name;
    EXPECT_EQ(differ, c.idsDiffer) << c.name;
  }

  // All four records tie on both scores, so only their ids can order them here, where
  // compareCandidates() would call them equal. Index 2 with {4, 6} goes before index 0 with {4,
  // 5}, and index 0 goes before the shorter {4}.
  WordCandidateList list;
  list.append(record(1, 1, {4, 5}, 1));
  list.append(record(1, 1, {4}, 2));
  list.append(record(1, 1, {4, 6}, 3));
  list.append(record(1, 1, {4, 6}, 4));
  EXPECT_TRUE(compareCandidateScores(list, 0, 1)) << "the longer id sequence first";
  EXPECT_TRUE(compareCandidateScores(list, 2, 0)) << "then the larger differing id";
  EXPECT_FALSE(compareCandidateScores(list, 2, 3)) << "identical records";
  EXPECT_FALSE(compareCandidateScores(list, 0, 9)) << "an index outside the list";
}

TEST(SelectTopCandidatesTest, SmallVectorsAndK) {
  WordCandidateList one;
  one.append(record(1, 0, {1}, 7));
  // A list with one record and a null list both have nothing to reorder, and the calls must simply
  // return.
  selectTopCandidates(&one, 5);
  selectTopCandidates(nullptr, 5);
  EXPECT_EQ(wordIdsOf(one, 9), (std::vector<uint64_t>{7})) << "one record stays";

  WordCandidateList list;
  // The score equals the word id and rises along the list, so the best record starts in the last
  // place.
  for (uint64_t i = 0; i < 4; ++i) list.append(record(static_cast<float>(i), 0, {1}, i));
  selectTopCandidates(&list, 1);
  EXPECT_EQ(list[0].wordId, 3u) << "k = 1 swaps the best to the front";
  selectTopCandidates(&list, 0);
  EXPECT_EQ(list[0].wordId, 3u) << "k below 1 acts as 1";
  // A k of 40 over four records is cut to the list size, which turns the selection into a full
  // sort.
  selectTopCandidates(&list, 40);
  EXPECT_EQ(wordIdsOf(list, 9), (std::vector<uint64_t>{3, 2, 1, 0})) << "k above the size";
}

// Random vectors over many sizes, k around the size, many ties, and sizes and k large enough that
// the reordering moves far more than 60 records.
TEST(SelectTopCandidatesTest, MatchesAStableSortOnRandomVectors) {
  // A fixed seed gives the same lists on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  const size_t sizes[] = {2, 3, 7, 60, 200, 1000};
  for (size_t size : sizes) {
    for (int32_t k :
         {2, 3, 10, 60, 150, static_cast<int32_t>(size), static_cast<int32_t>(size) + 5}) {
      for (int trial = 0; trial < 4; ++trial) {
        // The first trial draws scores from 0 to 2, which gives nine score pairs and therefore
        // many ties. The other trials use 0 to 50 and mostly test the ordering itself.
        WordCandidateList list = randomList(random, size, trial == 0 ? 2 : 50, false);
        // Must be worked out before the call, because the selection reorders the list in place.
        const std::vector<uint64_t> expected = referenceTop(list, static_cast<size_t>(k));
        // A multiset and not a set, so that a record copied over another shows up as one id too
        // many and one missing.
        std::multiset<uint64_t> before;
        for (const WordCandidate& c : list) before.insert(c.wordId);
        selectTopCandidates(&list, k);
        // Ties count here: of two equal records the one that stood earlier in the input must come
        // first, also when it was moved during the selection.
        EXPECT_EQ(wordIdsOf(list, expected.size()), expected) << "size " << size << " k " << k;
        std::multiset<uint64_t> after;
        for (const WordCandidate& c : list) after.insert(c.wordId);
        EXPECT_EQ(after, before) << "no record lost or doubled";
      }
    }
  }
}

TEST(SelectTopCandidatesMergingTest, DistinctRecordsSelectAsWithoutMerging) {
  // Without shared ids there is nothing to merge, so the merging variant must give the plain
  // result, leave the table empty and keep the list at its size. A k of 700 lies above each of the
  // sizes.
  std::mt19937 random(99);
  for (size_t size : {5, 80, 500}) {
    for (int32_t k : {2, 60, 700}) {
      WordCandidateList list = randomList(random, size, 5, false);
      const std::vector<uint64_t> expected = referenceTop(list, static_cast<size_t>(k));
      KeySequenceTable duplicates;
      selectTopCandidatesMerging(&list, k, &duplicates);
      EXPECT_EQ(wordIdsOf(list, expected.size()), expected) << size << " " << k;
      EXPECT_TRUE(duplicates.empty());
      EXPECT_EQ(list.count(), size);
    }
  }
}

// With shared ids many records are exact duplicates. Every record ends either in the vector or as
// a value of the duplicate table under its id sequence, in a row first made for a record still in
// the vector; the front stays ordered and the records behind it never beat its last one.
TEST(SelectTopCandidatesMergingTest, DuplicatesLeaveTheVectorIntoTheTable) {
  std::mt19937 random(7);
  for (size_t size : {10, 100, 400}) {
    for (int32_t k : {2, 5, 60, 500}) {
      WordCandidateList list = randomList(random, size, 2, true);
      std::map<uint64_t, WordCandidate> original;
      // Keeps a copy by word id, since a merged record is gone from the list and its ids could not
      // be read there afterwards.
      for (const WordCandidate& c : list) original[c.wordId] = c;
      KeySequenceTable duplicates;
      selectTopCandidatesMerging(&list, k, &duplicates);

      std::map<uint64_t, int> seen;
      for (const WordCandidate& c : list) ++seen[c.wordId];
      size_t mergedCount = 0;
      // In a row, data is the word id of the record the row was first made for, values are the
      // word ids of the records moved out, and keys are the id sequence they share.
      for (const KeySequenceEntry& row : duplicates) {
        ASSERT_EQ(seen.count(row.data), 1u) << "a row's first value is a kept record";
        for (uint64_t value : row.values) {
          ++seen[value];
          ++mergedCount;
          const WordCandidate& merged = original[value];
          EXPECT_EQ(std::vector<uint32_t>(merged.unitIds, merged.unitIds + merged.unitCount),
                    std::vector<uint32_t>(row.keys, row.keys + row.keyCount))
              << "filed under its own id sequence";
        }
      }
      // The sizes must add up, and the loop below checks that each id was seen once, in the list
      // or in the table but not in both.
      EXPECT_EQ(list.count() + mergedCount, size);
      for (const auto& [id, count] : seen) EXPECT_EQ(count, 1) << "record " << id;

      // Merging can shrink the list below k, in which case the front is all that remains.
      const size_t front = std::min<size_t>(static_cast<size_t>(k), list.count());
      for (size_t i = 1; i < front; ++i)
        EXPECT_FALSE(compareCandidates(list[i], list[i - 1], nullptr)) << "front ordered at " << i;
      // As the front is ordered, comparing with its last record is enough to show that nothing
      // behind it should have been chosen.
      for (size_t i = front; i < list.count(); ++i)
        EXPECT_FALSE(compareCandidates(list[i], list[front - 1], nullptr)) << "behind at " << i;
    }
  }
}

TEST(SelectTopCandidatesMergingTest, HundredsOfMergesAndKOne) {
  WordCandidateList list;
  // The 300 records differ only in word id. The first one stays, the other 299 become values of a
  // single row, and the weaker record 999 moves up to second place.
  for (uint64_t i = 0; i < 300; ++i) list.append(record(1, 1, {4, 5}, i));
  list.append(record(0, 0, {9}, 999));
  // Copied before the first selection changes the list, for the run with k = 1 below.
  WordCandidateList single = list;
  KeySequenceTable duplicates;
  selectTopCandidatesMerging(&list, 5, &duplicates);
  EXPECT_EQ(wordIdsOf(list, 9), (std::vector<uint64_t>{0, 999}));
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0].data, 0u);
  EXPECT_EQ(duplicates[0].values.size(), 299u);

  KeySequenceTable none;
  selectTopCandidatesMerging(&single, 1, &none);
  EXPECT_EQ(single.count(), 301u) << "k = 1 merges nothing";
  EXPECT_TRUE(none.empty());
}

// The units 0x2460 to 0x2473 are excluded at both lengths tried, while their neighbours 0x245F and
// 0x2474 are not. Other units depend on the length: 0x203B is excluded at 0 and 1 but not at 2,
// and 0x25A1 the other way round, at 2 but not at 1.
TEST(ExcludedSymbolTest, ByUnitAndTextLength) {
  struct Case {
    char16_t unit;
    uint64_t length;
    bool excluded;
  } cases[] = {
      {0x2460, 1, true},  {0x2473, 5, true},  {0x2474, 1, false}, {0x245F, 1, false},
      {0x25A1, 2, true},  {0x25A1, 1, false}, {0x203B, 1, true},  {0x203B, 2, false},
      {0x203B, 0, true},  {0x2010, 1, true},  {0x2010, 3, true},  {0xFFE2, 1, true},
      {0xFFE2, 2, false}, {0xFFE3, 2, true},  {u'a', 1, false},   {0x4E00, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isExcludedSymbol(c.unit, c.length), c.excluded)
        << std::hex << static_cast<int>(c.unit) << " length " << c.length;
  }
}

}  // namespace
