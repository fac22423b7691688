// Re-ranking against the typed length, continuations the previous word already had, duplicates
// and the preparation order of the shown candidates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/CoreCandidates.h"
#include "CandidateFixtures.h"
#include "engine/corebuilders/CoreCandidateAdding.h"

namespace {

using candidatetest::TokenChain;
using coretest::setCandidate;
using coretest::texts;

// Feeds short lists of text and score to the re-ranking steps and checks the scores, order or
// count that come back. RerankTest keeps a core with candidate tables; fill writes a list into the
// core's working array, and the step under test then changes that same array. The tests cover
// scaling and sorting by typed length, moving a repeated continuation down, dropping duplicates,
// and filling in the texts of the shown candidates through a recording builder.
struct Scored {
  std::u16string text;
  double score;
};

class RerankTest : public testing::Test {
 protected:
  RerankTest() : core_(coretest::coreWithTables()) {}
  // Overwrites only as many entries as it is given, so the count passed to the step under test
  // must not exceed the size of the list.
  RankedSuggestion** fill(const std::vector<Scored>& candidates) {
    RankedSuggestion** array = core_->workingCandidates();
    for (size_t i = 0; i < candidates.size(); ++i)
      setCandidate(array[i], candidates[i].text, candidates[i].score);
    return array;
  }
  CoreCandidateReranking reranking() { return CoreCandidateReranking(*core_); }
  std::unique_ptr<PredictionCore> core_;
};

TEST_F(RerankTest, LengthPenaltiesAndGroupScaling) {
  LengthRankingSettings unsorted;
  unsorted.smallest = 2;
  unsorted.largest = 10;
  unsorted.firstMode = unsorted.secondMode = 9;  // no sort: the scores are compared as they are
  unsorted.b1 = unsorted.b0 = 0.0;
  struct Case {
    const char* name;
    LengthRankingSettings settings;
    uint64_t typed;
    std::vector<Scored> in;
    // Sizes of the two groups, which lie one after the other in the array and add up to the number
    // of candidates.
    uint16_t first, second;
    std::vector<double> expected;
  };
  // The divisor is p(d) = a2*d*d + a1*d + a0, where d is the candidate's length minus the typed
  // length. "abcde" against 3 typed gives d = 2 and p = 4 + 2 + 1 = 7, so 0.7 becomes 0.1.
  LengthRankingSettings penalised = unsorted;
  penalised.a2 = 1.0;
  penalised.a1 = 1.0;
  penalised.a0 = 1.0;
  // For "the" against 4 typed, d is -1 and p = -0.2 + 0.9 = 0.7, which lifts the score of 0.7 to
  // 1.0.
  LengthRankingSettings linear = unsorted;
  linear.a1 = 0.2;
  linear.a0 = 0.9;
  const Case cases[] = {
      {"a typed length below the range changes nothing",
       penalised,
       1,
       {{u"abc", 1.0}, {u"ab", 0.5}},
       2,
       0,
       {1.0, 0.5}},
      {"the second group is scaled by 0.5 / 1.9",
       unsorted,
       3,
       {{u"aaa", 1.0}, {u"bbb", 0.5}, {u"ccc", 0.9}, {u"ddd", 0.4}},
       2,
       2,
       {1.0, 0.5, 0.9 * 0.5 / 1.9, 0.4 * 0.5 / 1.9}},
      {"equal length is never penalised", penalised, 3, {{u"abc", 0.8}}, 1, 0, {0.8}},
      {"a longer candidate by p(2) = 7", penalised, 3, {{u"abcde", 0.7}}, 1, 0, {0.1}},
      {"a shorter candidate by its distance: p(-1) = 0.7", linear, 4, {{u"the", 0.7}}, 1, 0, {1.0}},
  };
  for (const Case& c : cases) {
    RankedSuggestion** array = fill(c.in);
    const auto count = static_cast<uint16_t>(c.in.size());
    ASSERT_EQ(reranking().rerankByLength(c.settings, c.typed, count, array, c.first, c.second),
              kResultSuccess);
    // In the scaled row 0.9 becomes about 0.237 and 0.4 about 0.105, so the whole second group
    // ends below 0.5, the lowest score of the first.
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(array[i]->word.score, c.expected[i], 1e-9) << c.name << " " << i;
  }
}

TEST_F(RerankTest, OutOfRangeLeavesPositionsAndSortsByMode) {
  RankedSuggestion** array = fill({{u"abc", 0.2}, {u"a", 0.9}, {u"ab", 0.5}});
  // A marker that a renumbering would overwrite. The typed length of 1 is below the smallest, 2,
  // so the first call must leave it in place.
  for (int i = 0; i < 3; ++i) array[i]->position = 7;
  LengthRankingSettings settings;
  settings.smallest = 2;
  settings.largest = 10;
  ASSERT_EQ(reranking().rerankByLength(settings, 1, 3, array, 3, 0), kResultSuccess);
  EXPECT_EQ(array[0]->position, 7) << "not renumbered";
  settings.b1 = settings.b0 = 0.0;
  ASSERT_EQ(reranking().rerankByLength(settings, 5, 3, array, 3, 0), kResultSuccess);
  EXPECT_EQ(texts(array, 3), (std::vector<std::u16string>{u"a", u"ab", u"abc"})) << "by score";
  settings.firstMode = 1;
  // The scores now run against the lengths: sorting by score would give abc, ab, a, so the
  // expected order can only come from the lengths.
  fill({{u"abc", 0.9}, {u"a", 0.2}, {u"ab", 0.5}});
  ASSERT_EQ(reranking().rerankByLength(settings, 5, 3, array, 3, 0), kResultSuccess);
  EXPECT_EQ(texts(array, 3), (std::vector<std::u16string>{u"a", u"ab", u"abc"})) << "by length";
}

TEST_F(RerankTest, AContinuationNotSeenAfterThePreviousWordMovesUpWhenPredicted) {
  // Node 4 is the second "Good". The earlier "good", equal but for case, was followed by
  // "morning", so "morning" counts as already used and "night" may pass it despite its lower
  // score, provided it came from context.
  TokenChain chain({{1, u"good"}, {2, u" "}, {1, u"morning"}, {2, u" "}, {1, u"Good"}, {2, u" "}});
  for (const bool predicted : {true, false}) {
    RankedSuggestion** array = fill({{u"morning", 0.9}, {u"night", 0.5}});
    if (predicted) array[1]->word.flags = kCandidateFromContext;
    ASSERT_EQ(reranking().avoidRepeatedContinuation(chain.node(4), 2, array), kResultSuccess);
    EXPECT_EQ(texts(array, 2), predicted ? (std::vector<std::u16string>{u"night", u"morning"})
                                         : (std::vector<std::u16string>{u"morning", u"night"}));
  }
  EXPECT_EQ(reranking().avoidRepeatedContinuation(nullptr, 2, core_->workingCandidates()),
            kResultSuccess);
}

TEST_F(RerankTest, DuplicatesIgnoreCaseExceptForJapaneseAndListedEntriesStay) {
  struct Case {
    const char* name;
    uint8_t language;
    std::vector<std::u16string> in;
    uint32_t listedIndex;  // 99: none
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"case-blind", 2, {u"Hello", u"hello", u"world"}, 99, {u"Hello", u"world"}},
      {"Japanese keeps texts of another case", 67, {u"Hello", u"hello"}, 99, {u"Hello", u"hello"}},
      {"Japanese removes identical texts",
       67,
       {u"Hello", u"Hello", u"hello"},
       99,
       {u"Hello", u"hello"}},
      {"a listed entry stays", 2, {u"Hello", u"hello"}, 1, {u"Hello", u"hello"}},
      {"a listed entry removes nothing", 2, {u"hello", u"Hello"}, 0, {u"hello", u"Hello"}},
  };
  for (const Case& c : cases) {
    std::vector<Scored> in;
    // Equal scores leave the choice to position: of two duplicates the earlier one stays.
    for (const auto& t : c.in) in.push_back({t, 1.0});
    RankedSuggestion** array = fill(in);
    if (c.listedIndex != 99) array[c.listedIndex]->word.flags = kCandidatePhraseDuplicate;
    SuggestionPassRequest request;
    request.secondOption = c.language;
    auto count = static_cast<uint16_t>(in.size());
    // The count goes in by value and comes back through the pointer, so texts below reads only the
    // candidates that remain.
    ASSERT_EQ(reranking().removeDuplicateSuggestions(request, array, count, &count, 10),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(texts(array, count), c.expected) << c.name;
  }
}

// Records the WordIds whose texts are filled, in order.
class RecordingTexts final : public CandidateBuilders {
 public:
  EngineResult fillCandidateText(PredictionCore&, SuggestionWord* word) override {
    filled.push_back(word->wordId);
    word->text.assign(u"w");
    word->textLength = 1;
    return kResultSuccess;
  }
  std::vector<WordId> filled;
};

TEST_F(RerankTest, TopCandidatesArePreparedFromTheLastShownOne) {
  RecordingTexts builders;
  core_->setCandidateBuilders(&builders);
  RankedSuggestion** array = core_->workingCandidates();
  for (uint32_t i = 0; i < 8; ++i) {
    array[i]->reset();
    array[i]->word.wordId = 0x02000000u + i;
  }
  // A word with 0xFF in its top byte among the shown ones is what must set userWord to 1.
  array[1]->word.wordId = 0xFF000001u;
  uint8_t userWord = 0;
  // Of 8 candidates 3 are shown, so indexes 2, 1 and 0 are filled in that order and the other five
  // are not touched.
  ASSERT_EQ(reranking().prepareTopCandidates(SuggestionPassRequest{}, array, 8, 3, &userWord),
            kResultSuccess);
  EXPECT_EQ(builders.filled, (std::vector<WordId>{0x02000002u, 0xFF000001u, 0x02000000u}));
  EXPECT_EQ(userWord, 1);
  // The builder is local to the test while the core belongs to the fixture and outlives it, so the
  // core must let go of the pointer here.
  core_->setCandidateBuilders(nullptr);
}

}  // namespace
