/*
 * Checks the matrix that compares typed keys with dictionary candidates, both for single answers
 * and for the work it carries over between them. An input is set first and fixes the tolerance and
 * cost limit; candidates are then offered one after another, and the rows of the previous
 * candidate may be reused where the two begin alike. Hand-made cases pin down costs and refusals
 * on a QWERTY layout. Random runs compare a reused matrix with a plain full-table computation and
 * with a fresh matrix, since stale rows would show up only after certain sequences of candidates.
 */
#include "EditDistanceMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/input/Token.h"
#include "support/CorrectionFakes.h"
#include "support/KeyMapFiles.h"

namespace {

using correctiontest::FakeDictionary;

struct MatrixDeleter {
  // destroy clears the pointer it is given, which here is the parameter, so unique_ptr keeps
  // managing its own copy.
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};
using MatrixPtr = std::unique_ptr<EditDistanceMatrix, MatrixDeleter>;

MatrixPtr newMatrix() {
  EditDistanceMatrix* matrix = nullptr;
  EXPECT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
  return MatrixPtr(matrix);
}

// Serves failure messages; units beyond one byte are cut, so accented letters may print wrongly.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

struct Score {
  EngineResult result;
  int32_t cost;
  int32_t withinLength;
  int32_t valid;
};

// The candidate in a buffer of exactly its length, so that a read past it is an overrun.
Score score(EditDistanceMatrix& matrix, const std::u16string& candidate,
            CorrectionDictionary* dictionary) {
  std::vector<char16_t> keys(candidate.begin(), candidate.end());
  // The two flags start at -1, which tells a flag the call left alone from one it set to 0.
  Score s{0, 0, -1, -1};
  s.result = matrix.scoreCandidate(keys.data(), static_cast<uint32_t>(keys.size()), &s.cost,
                                   &s.withinLength, &s.valid, dictionary);
  return s;
}

class EditDistanceMatrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = keymapfiles::writeKeyMapFile(
        dir_, "qwerty.vqm", 1, keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"}));
    ASSERT_TRUE(keyMap_.load(path.c_str(), KeyMap::kLoadFull));
    matrix_ = newMatrix();
    matrix_->setKeyMap(&keyMap_);
    // Makes é and è alternatives of the base key e; a typed e then matches them, but a typed é
    // does not match a plain e.
    dictionary_.addAlternatives(u'e', u"\u00E9\u00E8");
  }

  void input(const std::u16string& keys) {
    ASSERT_EQ(matrix_->setInput(keys.data(), static_cast<uint32_t>(keys.size()), &dictionary_),
              kResultSuccess);
  }

  zomtest::TempDir dir_;
  KeyMap keyMap_;
  MatrixPtr matrix_;
  FakeDictionary dictionary_;
};

TEST_F(EditDistanceMatrixTest, ToleranceAndLimitGrowWithTheInput) {
  // The tolerance is a third of the typed length, rounded up: 3 keys give 1, 4 give 2, 10 give 4.
  // At 1100 for each step the limit lies a little above that many edits of 1000.
  const std::pair<uint32_t, uint32_t> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2},
                                                 {6, 2}, {7, 3}, {9, 3}, {10, 4}};
  for (const auto& [keys, tolerance] : cases) {
    input(std::u16string(keys, u'a'));
    EXPECT_EQ(matrix_->tolerance(), tolerance) << keys;
    EXPECT_EQ(matrix_->costLimit(), static_cast<int32_t>(tolerance) * 1100) << keys;
    EXPECT_TRUE(matrix_->withinLengthTolerance(keys + tolerance));
    EXPECT_FALSE(matrix_->withinLengthTolerance(keys + tolerance + 1));
  }
}

// scoreCandidate's answers: valid flag, cost, and whether the within-length flag was set (-1:
// left untouched).
struct ScoreCase {
  const char* name;
  std::u16string typed;
  std::u16string candidate;
  int32_t valid;
  int32_t cost;
  int32_t withinLength;
};

TEST_F(EditDistanceMatrixTest, ScoresCandidates) {
  // A swap of two adjacent keys costs one edit of 1000 wherever the keys lie, whereas a
  // substitution must be between neighbouring keys. Five typed keys tolerate two more: "hellowo"
  // (7) is still priced as a completion, but "hellowor" (8) is beyond that, keeps the 0 of its
  // matching first five keys and leaves the within-length flag alone. Extra length does not rescue
  // a far key, as "hpllo" shows.
  const ScoreCase cases[] = {
      {"equal", u"hello", u"hello", 1, 0, 1},
      {"completionByOne", u"hello", u"helloa", 1, 1000, 1},
      {"completionByTolerance", u"hello", u"hellowo", 1, 1000, 1},
      {"longerCompletionKeepsPositionalCost", u"hello", u"hellowor", 1, 0, -1},
      {"swapAtTheStart", u"ab", u"ba", 1, 1000, 1},
      {"swapNeedsNoNeighbours", u"pm", u"mp", 1, 1000, 1},
      {"swapInTheMiddle", u"tset", u"test", 1, 1000, 1},
      {"neighbourSubstitution", u"hrllo", u"hello", 1, 1000, 1},
      {"farSubstitutionRefused", u"hpllo", u"hello", 0, 0, -1},
      {"farKeyRefusedHoweverLong", u"hpllo", u"hellooooooooo", 0, 0, -1},
      {"shorterThanTheInput", u"hello", u"hell", 0, 0, -1},
      // Three neighbour keys against a limit of 1100: 1100 + 1900 ln(3000) / 40.
      {"dampedAboveTheLimit", u"qwe", u"wer", 1, 1480, 1},
      {"baseMatchesAlternative", u"cafe", u"caf\u00E9", 1, 0, 1},
      {"alternativeMatchesOnlyItself", u"caf\u00E9", u"cafe", 0, 0, -1},
      {"alternativeEqual", u"caf\u00E9", u"caf\u00E9", 1, 0, 1},
      // The last typed key differs and has nothing after it to swap with: a read past either
      // buffer would be an overrun (ASan).
      {"lastKeyFar", u"ab", u"ap", 0, 0, -1},
      {"lastKeyNear", u"ab", u"av", 1, 1000, 1},
  };
  for (const ScoreCase& c : cases) {
    input(c.typed);
    const Score s = score(*matrix_, c.candidate, &dictionary_);
    EXPECT_EQ(s.result, kResultSuccess) << c.name;
    EXPECT_EQ(s.valid, c.valid) << c.name;
    // For a refused candidate just the valid flag is checked, so cost and length flag are no part
    // of the answer relied on there.
    if (c.valid == 1) {
      EXPECT_EQ(s.cost, c.cost) << c.name;
      EXPECT_EQ(s.withinLength, c.withinLength) << c.name;
    }
  }
}

TEST_F(EditDistanceMatrixTest, ShortCandidateFilterAndMissingDictionary) {
  input(u"ab");
  matrix_->setShortCandidateFilter(1);
  // The filter turns down even an exact match of two letters, while the four-letter completion
  // passes.
  EXPECT_EQ(score(*matrix_, u"ab", &dictionary_).valid, 0);
  EXPECT_EQ(score(*matrix_, u"abcd", &dictionary_).valid, 1);
  matrix_->setShortCandidateFilter(0);
  EXPECT_EQ(score(*matrix_, u"ab", &dictionary_).valid, 1);
  EXPECT_EQ(score(*matrix_, u"ab", nullptr).valid, 0);
  // Starts at 7 so that the 0 below proves the call wrote it; without a dictionary matchPrefix
  // still reports success and answers through the flag.
  int32_t within = 7;
  const char16_t keys[] = {u'a', u'b'};
  EXPECT_EQ(matrix_->matchPrefix(keys, 2, &within, nullptr), kResultSuccess);
  EXPECT_EQ(within, 0);
  EXPECT_EQ(matrix_->setInput(keys, 2, nullptr), kResultNoDictionary);
}

TEST_F(EditDistanceMatrixTest, WithoutKeyPositionsOrKeyMapOnlyExactBaseAndSwapPass) {
  const std::string path = dir_ / "noPositions.vqm";
  zomtest::writeFile(path, "2\n1\n-\n1\n3\n1\n1\n0x61\n2\n1\n0x62\n3\n1\n0x63\n");
  KeyMap flat;
  ASSERT_TRUE(flat.load(path.c_str(), KeyMap::kLoadFull));
  ASSERT_FALSE(flat.hasKeyPositions());
  // A map without positions must behave like no map at all.
  for (const KeyMap* map :
       {static_cast<const KeyMap*>(&flat), static_cast<const KeyMap*>(nullptr)}) {
    MatrixPtr matrix = newMatrix();
    matrix->setKeyMap(map);
    const std::u16string typed = u"abce";
    ASSERT_EQ(matrix->setInput(typed.data(), 4, &dictionary_), kResultSuccess);
    // The base key e still matches é and the swap "ba" still passes, as neither needs key
    // positions; the two substitutions that follow are refused because no neighbour can be
    // established.
    EXPECT_EQ(score(*matrix, u"abc\u00E9", &dictionary_).valid, 1);
    EXPECT_EQ(score(*matrix, u"bace", &dictionary_).valid, 1);
    EXPECT_EQ(score(*matrix, u"abcf", &dictionary_).valid, 0);
    EXPECT_EQ(score(*matrix, u"bbce", &dictionary_).valid, 0);
    int32_t match = -1;
    const char16_t near[] = {u'a', u'b', u'c', u'f'};
    EXPECT_EQ(matrix->isKeyboardNeighbourMatch(near, 4, 0, &match, &dictionary_), kResultSuccess);
    EXPECT_EQ(match, 0);
  }
}

TEST_F(EditDistanceMatrixTest, NeighbourMatchIgnoresCostsAndTheShortFilter) {
  input(u"tset");
  matrix_->setShortCandidateFilter(1);
  struct Case {
    // "tesy" combines a swap with t for its neighbour y and still matches, "tsetting" matches
    // although twice as long, and "tsp" is one key short of the input.
    std::u16string candidate;
    int32_t match;
  } cases[] = {{u"test", 1}, {u"tesy", 1}, {u"tsetting", 1}, {u"tsp", 0}, {u"tpst", 0}};
  for (const Case& c : cases) {
    std::vector<char16_t> keys(c.candidate.begin(), c.candidate.end());
    int32_t match = -1;
    EXPECT_EQ(matrix_->isKeyboardNeighbourMatch(keys.data(), static_cast<uint32_t>(keys.size()), 9,
                                                &match, &dictionary_),
              kResultSuccess);
    EXPECT_EQ(match, c.match) << narrow(c.candidate);
  }
}

TEST_F(EditDistanceMatrixTest, TheSameCandidateTwiceGetsTheSameAnswer) {
  input(u"hello");
  // Leaves the rows for "helo" in the matrix, so that the matchPrefix calls below start from a
  // candidate already seen.
  const Score first = score(*matrix_, u"helo", &dictionary_);
  int32_t within = 0;
  const char16_t keys[] = {u'h', u'e', u'l', u'o'};
  ASSERT_EQ(matrix_->matchPrefix(keys, 4, &within, &dictionary_), kResultSuccess);
  // Row 4 is the whole candidate: one "l" is missing, so the cost is 1000. That is within the
  // limit for matchPrefix, though scoreCandidate refuses anything shorter than the input.
  const int32_t cost = matrix_->rowCost(4);
  const uint32_t columns = matrix_->matchedColumns();
  ASSERT_EQ(matrix_->matchPrefix(keys, 4, &within, &dictionary_), kResultSuccess);
  EXPECT_EQ(within, 1);
  EXPECT_EQ(matrix_->rowCost(4), cost);
  EXPECT_EQ(matrix_->matchedColumns(), columns);
  EXPECT_EQ(cost, 1000);
  EXPECT_EQ(first.valid, 0) << "shorter than the input";
}

// A token's text replaces the typed keys lower-cased (beyond ASCII too) and keeps the tolerance
// of the last input; the rows cached for the previous candidate no longer answer for it.
TEST_F(EditDistanceMatrixTest, ATokensTextReplacesTheTypedKeys) {
  input(u"abcdfgh");  // no key with alternatives: candidates are compared as they are
  int32_t within = 0;
  const std::u16string candidate = u"abcdfgh";
  // Fills the rows for this candidate at cost 0; if they outlived the change of input below, the
  // same candidate would wrongly match again.
  ASSERT_EQ(matrix_->matchPrefix(candidate.data(), 7, &within, &dictionary_), kResultSuccess);
  ASSERT_EQ(within, 1);

  Token token;
  ASSERT_TRUE(token.assign(kTokenWord, u"ÉCOLE", 5));
  ASSERT_EQ(matrix_->setInputFromToken(token), kResultSuccess);
  EXPECT_EQ(std::u16string(matrix_->inputKeys()), u"école");
  EXPECT_EQ(matrix_->inputLength(), 5u);
  // Five keys set as a normal input would get (5 + 2) / 3 = 2 and a limit of 2200.
  EXPECT_EQ(matrix_->tolerance(), 3u) << "kept from the seven typed keys";
  EXPECT_EQ(matrix_->costLimit(), 3300);
  ASSERT_EQ(matrix_->matchPrefix(candidate.data(), 7, &within, &dictionary_), kResultSuccess);
  EXPECT_EQ(within, 0) << "five wrong keys are over any limit";

  const std::u16string ecole = u"école";
  ASSERT_EQ(matrix_->matchPrefix(ecole.data(), 5, &within, &dictionary_), kResultSuccess);
  EXPECT_EQ(within, 1);
  EXPECT_EQ(matrix_->rowCost(5), 0);
}

// The recurrence computed over the whole table, for comparison with the matrix's incremental
// answers. Swaps count only on the diagonal.
struct Reference {
  int32_t within;
  // When the candidate is refused, the column at which the search gave up; rowCosts is then empty.
  uint32_t matchedColumns;
  std::vector<int32_t> rowCosts;  // rows 0..min(length, maxLength) at matchedColumns
};

Reference reference(const std::u16string& typed, const std::u16string& candidate) {
  const uint32_t n = static_cast<uint32_t>(typed.size());
  const uint32_t a = static_cast<uint32_t>(candidate.size());
  // Integer form of a third rounded up: 7 keys give 9 / 3 = 3.
  const uint32_t tolerance = (n + 2) / 3;
  // Candidate keys beyond the typed length plus the tolerance are not looked at.
  const uint32_t rows = std::min(a, n + tolerance);
  // A short candidate limits the typed keys compared: 9 typed against 2 gives min(9, 3 + 2) = 5
  // columns.
  const uint32_t columns = std::min(n, tolerance + a);
  // The limit also shrinks with the candidate: one key allows 1100 whatever the tolerance, and an
  // empty candidate allows 0.
  const int32_t limit =
      static_cast<int32_t>(std::min<int64_t>(tolerance * 1100, int64_t{a} * 1100));
  std::vector<std::vector<int32_t>> d(rows + 1, std::vector<int32_t>(n + 1));
  for (uint32_t r = 0; r <= rows; ++r) d[r][0] = static_cast<int32_t>(r) * 1000;
  for (uint32_t c = 0; c <= n; ++c) d[0][c] = static_cast<int32_t>(c) * 1000;
  for (uint32_t c = 1; c <= n; ++c) {
    for (uint32_t r = 1; r <= rows; ++r) {
      int32_t v = std::min({d[r - 1][c] + 1000, d[r][c - 1] + 1000,
                            d[r - 1][c - 1] + (typed[c - 1] == candidate[r - 1] ? 0 : 1000)});
      // The first key of a swapped pair has already paid 1000 as a mismatch, so the second adds
      // nothing: for "ab" and "ba", d[1][1] is 1000 and d[2][2] stays 1000. The test r > 1 keeps
      // both -2 indexes in range, because r equals c.
      if (r == c && r > 1 && typed[c - 1] == candidate[r - 2] && typed[c - 2] == candidate[r - 1]) {
        v = std::min(v, d[r - 1][c - 1]);
      }
      d[r][c] = v;
    }
  }
  Reference out{1, columns, {}};
  for (uint32_t c = 1; c <= columns; ++c) {
    // Row 0 is left out of the minimum. An empty candidate has no other row, so best stays at
    // INT32_MAX and it is refused at column 1.
    int32_t best = INT32_MAX;
    for (uint32_t r = 1; r <= rows; ++r) best = std::min(best, d[r][c]);
    if (best > limit) {
      out = {0, c, {}};
      break;
    }
  }
  if (out.within == 1) {
    for (uint32_t r = 0; r <= rows; ++r) out.rowCosts.push_back(d[r][out.matchedColumns]);
  }
  return out;
}

std::u16string randomKeys(std::mt19937& random, uint32_t length) {
  // Five letters make shared prefixes, chance matches and swaps frequent, which is where reused
  // rows matter.
  static const std::u16string kAlphabet = u"abcde";
  std::u16string keys;
  for (uint32_t i = 0; i < length; ++i) keys += kAlphabet[random() % kAlphabet.size()];
  return keys;
}

// One matrix offered many candidates in dictionary order (ascending, as the prefix tables walk
// them, and descending, as the corrected search walks its ranges) answers every one as the full
// table computation does, also for input and candidates over the 40 keys reserved at creation.
TEST(EditDistanceMatrixPropertyTest, IncrementalAnswersEqualTheFullRecurrence) {
  // A fixed seed repeats the same keys on each run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  FakeDictionary dictionary;
  // The second run exceeds the reserved 40 keys on both sides. In the third the candidates are far
  // shorter than the input: 110 keys have a tolerance of 37, so a candidate of 35 covers just 72
  // columns.
  struct Run {
    uint32_t minTyped, maxTyped, minCandidate, maxCandidate;
    int rounds;
  } runs[] = {{1, 9, 0, 14, 12}, {41, 48, 30, 70, 4}, {110, 125, 35, 45, 2}};
  for (const Run& run : runs) {
    for (int round = 0; round < run.rounds; ++round) {
      const std::u16string typed =
          randomKeys(random, run.minTyped + random() % (run.maxTyped - run.minTyped + 1));
      std::vector<std::u16string> candidates;
      for (int i = 0; i < 150; ++i) {
        // About a third of the candidates begin with a piece of the typed text, possibly all of
        // it, so that some come within the limit; a piece longer than the drawn length is kept
        // whole.
        std::u16string c = random() % 3 == 0 ? typed.substr(0, random() % (typed.size() + 1)) : u"";
        const uint32_t length =
            run.minCandidate + random() % (run.maxCandidate - run.minCandidate + 1);
        if (c.size() < length) c += randomKeys(random, length - static_cast<uint32_t>(c.size()));
        candidates.push_back(c);
      }
      // Sorting puts candidates with common beginnings next to each other, so rows are carried
      // over as often as possible; the reversed order then goes from longer ones to their own
      // prefixes.
      std::sort(candidates.begin(), candidates.end());
      for (bool descending : {false, true}) {
        if (descending) std::reverse(candidates.begin(), candidates.end());
        // A new matrix for each direction, so that the descending pass cannot profit from rows of
        // the ascending one.
        MatrixPtr reused = newMatrix();
        ASSERT_EQ(reused->setInput(typed.data(), static_cast<uint32_t>(typed.size()), &dictionary),
                  kResultSuccess);
        for (const std::u16string& candidate : candidates) {
          const Reference expected = reference(typed, candidate);
          std::vector<char16_t> keys(candidate.begin(), candidate.end());
          int32_t within = -1;
          ASSERT_EQ(reused->matchPrefix(keys.data(), static_cast<uint32_t>(keys.size()), &within,
                                        &dictionary),
                    kResultSuccess);
          const std::string where = narrow(typed) + " / " + narrow(candidate);
          ASSERT_EQ(within, expected.within) << where;
          ASSERT_EQ(reused->matchedColumns(), expected.matchedColumns) << where;
          for (uint32_t r = 0; r < expected.rowCosts.size(); ++r) {
            ASSERT_EQ(reused->rowCost(r), expected.rowCosts[r]) << where << " row " << r;
          }
        }
      }
    }
  }
}

// scoreCandidate through a reused matrix equals scoreCandidate through a fresh one.
TEST(EditDistanceMatrixPropertyTest, ScoresThroughAReusedMatrixEqualFreshOnes) {
  std::mt19937 random(7);
  zomtest::TempDir dir;
  KeyMap keyMap;
  ASSERT_TRUE(keyMap.load(
      keymapfiles::writeKeyMapFile(dir, "k.vqm", 1, keymapfiles::letterRows({u"abc", u"de"}))
          .c_str(),
      KeyMap::kLoadFull));
  FakeDictionary dictionary;
  for (int round = 0; round < 12; ++round) {
    const std::u16string typed = randomKeys(random, 1 + random() % 8);
    std::vector<std::u16string> candidates;
    for (int i = 0; i < 120; ++i) candidates.push_back(randomKeys(random, random() % 13));
    std::sort(candidates.begin(), candidates.end());
    MatrixPtr reused = newMatrix();
    reused->setKeyMap(&keyMap);
    ASSERT_EQ(reused->setInput(typed.data(), static_cast<uint32_t>(typed.size()), &dictionary),
              kResultSuccess);
    for (const std::u16string& candidate : candidates) {
      // Has seen no other candidate, so its answer cannot depend on kept rows.
      MatrixPtr fresh = newMatrix();
      fresh->setKeyMap(&keyMap);
      ASSERT_EQ(fresh->setInput(typed.data(), static_cast<uint32_t>(typed.size()), &dictionary),
                kResultSuccess);
      const Score expected = score(*fresh, candidate, &dictionary);
      const Score got = score(*reused, candidate, &dictionary);
      const std::string where = narrow(typed) + " / " + narrow(candidate);
      ASSERT_EQ(got.valid, expected.valid) << where;
      // Cost and flag are compared for refused candidates too; score gives both calls the same
      // starting values, so outputs left alone agree.
      ASSERT_EQ(got.cost, expected.cost) << where;
      ASSERT_EQ(got.withinLength, expected.withinLength) << where;
    }
  }
}

TEST(EditDistanceMatrixStorageTest, GrowsForLongInputAndCandidatesAndFreesOnDestroy) {
  MatrixPtr matrix = newMatrix();
  // One more than the 40 reserved keys, for the row and column of the empty prefix.
  EXPECT_EQ(matrix->rowWidth(), 41u);
  EXPECT_EQ(matrix->rowCount(), 41u);
  FakeDictionary dictionary;
  const std::u16string typed(60, u'a');
  ASSERT_EQ(matrix->setInput(typed.data(), 60, &dictionary), kResultSuccess);
  EXPECT_EQ(matrix->rowWidth(), 61u);
  const std::u16string candidate(75, u'a');
  int32_t within = 0;
  ASSERT_EQ(matrix->matchPrefix(candidate.data(), 75, &within, &dictionary), kResultSuccess);
  EXPECT_EQ(within, 1);
  EXPECT_EQ(matrix->rowCount(), 76u);
  // The first 60 candidate keys equal the whole input; the remaining 15 lie within the tolerance
  // of 20.
  EXPECT_EQ(matrix->rowCost(60), 0);
  // A row beyond the 76 held answers with a cost over the limit, so a caller takes it as no match.
  EXPECT_GT(matrix->rowCost(500), matrix->costLimit());
  // Ownership leaves the smart pointer here, otherwise the matrix would be destroyed a second time
  // at the end of the test.
  EditDistanceMatrix* raw = matrix.release();
  EXPECT_EQ(EditDistanceMatrix::destroy(&raw), kResultSuccess);
  EXPECT_EQ(raw, nullptr);
  // The pointer is null by now, and destroying null counts as success, unlike create without a
  // place for its result.
  EXPECT_EQ(EditDistanceMatrix::destroy(&raw), kResultSuccess);
  EXPECT_EQ(EditDistanceMatrix::create(nullptr), kResultMissingObject);
}

}  // namespace
