// Elided prefixes typed without their mark: the exact split (apostrophe, then hyphen; the
// remainder's elision character; the pair seen before; the shortest prefix), the preferred
// correction mark, the nested pass on the remainder, and both splits through suggestion
// generation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WordSplitFixtures.h"
#include "engine/candidates/WordSplitScoring.h"
#include "engine/corebuilders/CoreSuggestionGeneration.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"

namespace elisionsplittest {
namespace {

using candidatetest::TokenChain;
using splittest::SplitWorld;

// Each entry serves a case below. "bus" has a pair with "l'" but starts with no elision character,
// and "hiver" starts with one but has no pair. "deux" can be cut as "d'" and "eux" or as "de-" and
// "ux", and "til" is both a word and a possible split. "to" and "his" serve the split into two
// full words.
splittest::Vocabulary vocabulary() {
  return {.words = {{u"l'", 5},
                    {u"homme", 4},
                    {u"hiver", 2},
                    {u"bus", 3},
                    {u"t-", 2},
                    {u"il", 3},
                    {u"til", 1},
                    {u"d'", 2},
                    {u"de-", 2},
                    {u"eux", 2},
                    {u"ux", 2},
                    {u"to", 10},
                    {u"hi", 5},
                    {u"his", 8}},
          .pairs = {{u"l'", u"homme", 3},
                    {u"l'", u"bus", 3},
                    {u"t-", u"il", 2},
                    {u"d'", u"eux", 2},
                    {u"de-", u"ux", 2},
                    {u"to", u"his", 4}},
          .elisions = u"aehiouy",
          .prefixes = {u"l", u"t", u"d", u"de"},
          .joining = {u"l'", u"t-", u"d'", u"de-"}};
}

// The two halves of a split and the flags of the first one. The defaulted comparison covers all
// three, so a wrong flag fails like a wrong text.
struct Split {
  std::u16string first, second;
  uint32_t flags;
  bool operator==(const Split&) const = default;
};

class ElisionSplitTest : public testing::Test {
 protected:
  ElisionSplitTest() : world_(vocabulary()) { world_.allowCorrection(true); }

  PredictionCore& core() { return world_.core(); }

  // Runs one split on the last token of the chain and returns the records it counted. A
  // secondStrategy of 0 leaves only the first strategy, the exact split; any other value also
  // allows the completion of the remainder.
  std::vector<Split> split(const std::vector<std::pair<uint8_t, std::u16string>>& chain,
                           uint8_t secondStrategy, EngineResult expected = kResultSuccess) {
    // The records belong to the core and are used again by each call, so they are reset before the
    // next one.
    core().resetCandidates();
    TokenChain tokens(chain);
    // The token before the last, or null for a chain of one, where size() - 2 would wrap around.
    TokenNode* previous = chain.size() > 1 ? tokens.node(chain.size() - 2) : nullptr;
    uint16_t count = 0;
    int32_t counter = 0;
    EXPECT_EQ(
        CoreWordSplitPrediction(core()).addElisionSplitCandidate(
            tokens.last(), previous, core().workingCandidates(), &count, &counter, secondStrategy),
        expected);
    std::vector<Split> out;
    for (uint16_t i = 0; i < count; ++i) {
      // The texts are copied out, since the next call resets the record they come from.
      const RankedSuggestion& c = *core().workingCandidates()[i];
      out.push_back({std::u16string(c.word.text.data(), c.word.text.length()),
                     std::u16string(c.followingWord.text.data(), c.followingWord.text.length()),
                     c.word.flags});
      EXPECT_EQ(c.followingWordTried, 1);
      EXPECT_EQ(c.freeFollowingWord, 0);
      EXPECT_EQ(c.word.textLength, c.word.text.length());
      EXPECT_EQ(c.followingWord.textLength, c.followingWord.text.length());
    }
    // The counter follows the second strategy alone and rises by one for the whole call, not once
    // per record. A split found with secondStrategy 0 leaves it at 0.
    EXPECT_EQ(counter, secondStrategy != 0 && count != 0 ? 1 : 0);
    return out;
  }

  SplitWorld world_;
};

TEST_F(ElisionSplitTest, TheFirstStrategySplitsAfterTheShortestPrefixThatReadsAsTwoWords) {
  struct Case {
    const char* name;
    std::u16string typed;
    std::vector<Split> expected;
  };
  const Case cases[] = {
      {"apostrophe", u"lhomme", {{u"l'", u"homme", 0x10}}},
      {"no apostrophe form, so the hyphen", u"til", {{u"t-", u"il", 0x10}}},
      {"the remainder starts with no elision character", u"lbus", {}},
      {"a pair never written", u"lhiver", {}},
      {"both prefix lengths pass: the shorter wins", u"deux", {{u"d'", u"eux", 0x10}}},
  };
  for (const Case& c : cases) {
    // Set back for each case, so a 1 afterwards must come from this case's own split.
    core().passState().splitCandidateAdded = 0;
    EXPECT_EQ(split({{1, c.typed}}, 0), c.expected) << c.name;
    EXPECT_EQ(core().passState().splitCandidateAdded, c.expected.empty() ? 0 : 1) << c.name;
  }
}

// "lhomme" splits in the test above, so each case that uses it fails to split only because of the
// condition it names. The second strategy is allowed too, which shows that these conditions stop
// both.
TEST_F(ElisionSplitTest, NothingIsSplitWhereTheSplitDoesNotApply) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint8_t, std::u16string>> chain;
    int32_t correction;
  };
  const Case cases[] = {
      {"one unit", {{1, u"l"}}, 1},
      {"after a line break", {{4, u"x"}, {1, u"lhomme"}}, 1},
      {"a line break typed", {{4, u"lhomme"}}, 1},
      {"error correction off", {{1, u"lhomme"}}, 0},
  };
  for (const Case& c : cases) {
    core().candidateSettings().correctionParameters = c.correction;
    EXPECT_TRUE(split(c.chain, 1).empty()) << c.name;
  }
  // The last case left correction off. It is turned on again so that the empty result below comes
  // from the null token and not from the setting.
  core().candidateSettings().correctionParameters = 1;
  uint16_t count = 0;
  int32_t counter = 0;
  EXPECT_EQ(CoreWordSplitPrediction(core()).addElisionSplitCandidate(
                nullptr, nullptr, core().workingCandidates(), &count, &counter, 1),
            kResultSuccess);
  EXPECT_EQ(count, 0);
}

// 0x50 is the split's usual 0x10 plus 0x40, the preferred mark. The first split takes the mark and
// sets the state field, so "deux", split while the field is still 1, gets only 0x10.
TEST_F(ElisionSplitTest, ThePreferredCorrectionMarkComesOnceAndNeverForAKnownWord) {
  core().candidateSettings().typedWordParameters.addUnknownWord = 1;
  core().passState().preferredCorrectionMarked = 0;
  EXPECT_EQ(split({{1, u"lhomme"}}, 0), (std::vector<Split>{{u"l'", u"homme", 0x50}}));
  EXPECT_EQ(core().passState().preferredCorrectionMarked, 1);
  EXPECT_EQ(split({{1, u"deux"}}, 0), (std::vector<Split>{{u"d'", u"eux", 0x10}}))
      << "once per request";
  // Cleared so that "til" could take the mark; that it doesn't is then due to "til" being a known
  // word.
  core().passState().preferredCorrectionMarked = 0;
  EXPECT_EQ(split({{1, u"til"}}, 0), (std::vector<Split>{{u"t-", u"il", 0x10}}))
      << "\"til\" is a word itself";
}

// The remainder "hom" is no word: the nested pass completes it after the prefix (from the word
// caches, error correction being off for the request).
TEST_F(ElisionSplitTest, TheSecondStrategyCompletesTheRemainderAndLeavesOneRecord) {
  world_.allowCorrection(false);
  for (const char16_t* typed : {u"lhom", u"lhomm"}) {
    const std::string name = splittest::utf8(typed);
    // The exact split must fail first, which proves that the record found next comes from the
    // second strategy.
    EXPECT_EQ(split({{1, typed}}, 0), std::vector<Split>{}) << name;
    EXPECT_EQ(split({{1, typed}}, 1), (std::vector<Split>{{u"l'", u"homme", 0x10}})) << name;
    RankedSuggestion** records = core().workingCandidates();
    EXPECT_EQ(records[0]->followingWord.wordId, world_.id(u"homme")) << name;
    EXPECT_EQ(records[0]->word.wordId, world_.id(u"l'")) << name;
    // Runs to the capacity and not to the count of 1, because a record left behind by the nested
    // pass would lie past the count and go unnoticed.
    for (uint16_t i = 1; i < core().candidateCapacity(); ++i)
      EXPECT_EQ(records[i]->word.wordId, 0u) << name << ": every other record was reset";
    // The nested pass must clear its marker when it ends, or later work on this core would still
    // run as nested.
    EXPECT_EQ(core().passState().nestedPass, 0) << name;
    EXPECT_EQ(core().passState().splitCandidateAdded, 1) << name;
  }
}

// A completion after the prefix keeps the preferred mark only while the prefix form and the
// completion run at most ceil(n / 3) units past the n typed ones.
TEST(ElisionCompletionTest, ACompletionMayRunAThirdPastTheTypedWord) {
  struct Case {
    uint64_t prefix, completion, typed;
    bool within;
  };
  // The limits show that the third is rounded up: 4 typed units allow 2 more and 7 allow 3.
  // Rounding down would allow 4 units only 1 more and refuse 2 + 4 = 6.
  const Case cases[] = {
      {2, 5, 4, false},  // 7 > 4 + 2
      {2, 5, 5, true},   // 7 <= 5 + 2
      {2, 4, 4, true},   // 6 <= 4 + 2
      {2, 6, 6, true},   // 8 <= 6 + 2
      {2, 7, 6, false},  // 9 > 6 + 2
      {2, 8, 7, true},   // 10 <= 7 + 3
  };
  for (const Case& c : cases)
    EXPECT_EQ(completionWithinThird(c.prefix, c.completion, c.typed), c.within)
        << c.prefix << "+" << c.completion << " for " << c.typed;
}

// Sends the same vocabulary through the whole suggestion request, where a split has to come out as
// an entry of joined text. The fixture owns the entries.
class SplitSuggestionsTest : public ElisionSplitTest {
 protected:
  ~SplitSuggestionsTest() override {
    for (SuggestionEntry* e : output_) delete e;
  }
  // Makes one request for a single typed word with nothing before it, and returns each entry's
  // text and flags.
  std::vector<std::pair<std::u16string, uint32_t>> generate(const std::u16string& typed,
                                                            uint32_t flags) {
    for (SuggestionEntry* e : output_) delete e;
    output_.clear();
    TokenChain chain({{1, typed}});
    CandidateRequest request;
    request.wantedCount = 5;
    request.flags = flags;
    request.candidates = &output_;
    EXPECT_EQ(CoreSuggestionGeneration(core()).generateSuggestions(nullptr, nullptr, chain.last(),
                                                                   0, &request, 0, 0),
              kResultSuccess);
    std::vector<std::pair<std::u16string, uint32_t>> out;
    for (const SuggestionEntry* e : output_)
      out.emplace_back(std::u16string(e->text.data(), e->text.length()), e->flags);
    // Both fields count per request, so they must be back at 0 when it ends. A mark left set would
    // keep the next request from giving its own preferred correction.
    EXPECT_EQ(core().passState().preferredCorrectionMarked, 0);
    EXPECT_EQ(core().passState().splitCandidateAdded, 0);
    return out;
  }
  SuggestionEntryList output_;
};

TEST_F(SplitSuggestionsTest, TheElidedSplitLeadsTheEntries) {
  const auto entries = generate(u"lhomme", 0);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].first, u"l'homme");
  // The top byte holds where the second half starts: "l'" has two units, so 2 << 24. The whole
  // value is 0x02000014.
  EXPECT_EQ(entries[0].second, 0x10u | 0x04u | (2u << 24)) << "two halves, the second at 2";
}

// 0x20000000 is bit 29. The word is typed one unit at a time on the same prediction state, and
// only the entries for the full "tohis" decide.
TEST_F(SplitSuggestionsTest, TheWordSplitEntryNeedsRequestFlag29) {
  world_.allowCorrection(false);
  for (const uint32_t flags : {0u, 0x20000000u}) {
    // Both rounds start from a fresh prediction state, so the second can't profit from what the
    // first one left.
    core().resetWordPredictionState();
    bool offered = false;
    for (const char16_t* typed : {u"t", u"to", u"toh", u"tohi", u"tohis"}) {
      // Cleared at each step, so an offer made for a shorter word doesn't count.
      offered = false;
      for (const auto& [text, entryFlags] : generate(typed, flags))
        offered = offered || (text == u"to his" && entryFlags == 0x810);
    }
    EXPECT_EQ(offered, flags != 0) << flags;
  }
}

}  // namespace
}  // namespace elisionsplittest
