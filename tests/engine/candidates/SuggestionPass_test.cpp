// The suggestion pass: corrections kept from the top, the autocorrect-list-only request, the
// Japanese limit, the Hangul capacity and the purge of vanished words.
#include "engine/candidates/SuggestionPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/CoreCandidates.h"
#include "CandidateFixtures.h"
#include "engine/corebuilders/CoreSuggestionPass.h"

namespace {

using candidatetest::TokenChain;
using coretest::setCandidate;
using coretest::texts;

// Checks what the suggestion pass and its helper steps leave behind in the candidate array, the
// counts and the search-buffer indexes. The correction-limit and purge tests fill the working
// candidates by hand and call one step alone, while the ListedPassTest cases go through
// runSuggestionPass. Those cases call start first, to give the core its language and list, then
// set what the request needs, and then call pass with a token chain. The buffer test carries one
// state through its whole table, so the order of its steps is part of the case.
TEST(CorrectionsAtTopTest, AtMostTheAllowanceOfCorrectionsLeadsTheList) {
  auto core = coretest::coreWithTables();
  struct Case {
    const char* name;
    uint8_t splitAdded;
    std::u16string in;  // c correction, o ordinary; one candidate per letter
    std::u16string expected;
    double ordinaryScore = 1.0;  // the corrections score 1
  };
  // With "cccoo" and an allowance of 1, one correction stays in front, both ordinary candidates
  // move up behind it and the two surplus corrections follow, giving "coocc". An added split
  // candidate raises the allowance to 2, hence "ccooc". Ordinary candidates scoring 0.5 against 1
  // move nothing, even when two corrections lead.
  const Case cases[] = {
      {"allowance 1", 0, u"cccoo", u"cooccx"},
      {"allowance 2 after a split candidate", 1, u"cccoo", u"ccocox"},
      {"no ordinary candidate to move up", 0, u"ccc", u"cccx"},
      {"ordinary candidates scored below the corrections stay behind", 0, u"ccoo", u"ccoox", 0.5},
  };
  for (const Case& c : cases) {
    RankedSuggestion** array = core->workingCandidates();
    for (size_t i = 0; i < c.in.size(); ++i) {
      // The digit makes each text distinct, as in "c0" and "c1", and the letter in front lets the
      // check below read the kind back from t[0].
      setCandidate(array[i], std::u16string(1, c.in[i]) + std::u16string(1, u'0' + i),
                   c.in[i] == u'c' ? 1.0 : c.ordinaryScore);
      if (c.in[i] == u'c') array[i]->word.flags = kCandidateCorrection;
    }
    core->passState().splitCandidateAdded = c.splitAdded;
    ASSERT_EQ(
        CoreSuggestionPass(*core).limitCorrectionsAtTop(array, static_cast<uint16_t>(c.in.size())),
        kResultSuccess);
    std::u16string kinds;
    for (const auto& t : texts(array, c.in.size())) kinds += t[0];
    EXPECT_EQ(kinds + u"x", c.expected) << c.name;
  }
  // A null array is refused even though the count says 2.
  EXPECT_EQ(CoreSuggestionPass(*core).limitCorrectionsAtTop(nullptr, 2), kResultBadArgument);
}

// A core whose only language is the given one, with autocorrect-list entries as the candidates a
// pass can find without dictionaries.
class ListedPassTest : public testing::Test {
 protected:
  // Call this once, before pass. The pairs hold raw pointers into texts_, so the strings are moved
  // into the member before c_str is taken and must not be changed afterwards. Pair ids start at 1.
  void start(uint8_t language, std::vector<std::u16string> listed) {
    language_ = language;
    dictionary_ = std::make_unique<test::MemoryLanguageDictionary>(language);
    ASSERT_NO_FATAL_FAILURE(
        candidatetest::useOnlyLanguage(core_, manager_, *dictionary_, &language_));
    texts_ = std::move(listed);
    for (size_t i = 0; i < texts_.size(); ++i)
      pairs_.push_back({0, static_cast<uint32_t>(i + 1), texts_[i].c_str(), texts_[i].size()});
    ASSERT_EQ(core_.setReplacementPairList(pairs_.data(), pairs_.size()), kResultSuccess);
  }
  // Runs one pass into the core's own candidate array and returns how many candidates it reported,
  // or 0 if it wrote no count. An expected value of 0 skips the check of the result, for cases
  // where only the state afterwards matters.
  uint16_t pass(TokenNode* current, uint16_t capacity, EngineResult expected = kResultSuccess) {
    SuggestionPassArgs args;
    args.current = current;
    args.resultLimit = capacity;
    args.candidates = core_.workingCandidates();
    args.capacity = capacity;
    uint16_t count = 0;
    const EngineResult result = CoreSuggestionPass(core_).runSuggestionPass(args, &count);
    if (expected != 0) {
      EXPECT_EQ(result, expected);
    }
    return count;
  }

  uint8_t language_ = 0;
  std::unique_ptr<test::MemoryLanguageDictionary> dictionary_;
  coretest::TestDictionaryManager manager_;
  // Declared after the dictionary and the manager, so it is destroyed before them.
  PredictionCore core_;
  std::vector<std::u16string> texts_;
  std::vector<ReplacementPair> pairs_;
};

TEST_F(ListedPassTest, TheListOnlyRequestHoldsTheListedEntries) {
  start(2, {u"hello", u"help", u"world"});
  core_.requestState().flag800 = 1;
  TokenChain chain({{1, u"hel"}});
  const uint16_t count = pass(chain.last(), 10);
  // "world" does not begin with the typed "hel" and stays out; the other two keep their list
  // order.
  EXPECT_EQ(texts(core_.workingCandidates(), count),
            (std::vector<std::u16string>{u"hello", u"help"}));
}

TEST_F(ListedPassTest, JapaneseKeepsAtMostSixtyCandidates) {
  std::vector<std::u16string> many;
  // The two digits keep all 100 texts distinct: 37 gives "a73".
  for (int i = 0; i < 100; ++i)
    many.push_back(u"a" + std::u16string(1, u'0' + i % 10) + std::u16string(1, u'0' + i / 10));
  start(67, many);
  // Table and request both have room for 120 and the list offers 100, so a result of 60 can come
  // only from the limit for Japanese.
  ASSERT_EQ(core_.resizeCandidateTables(120), kResultSuccess);
  core_.requestState().flag800 = 1;
  TokenChain chain({{1, u"a"}});
  EXPECT_EQ(pass(chain.last(), 120), 60);
}

TEST_F(ListedPassTest, HangulInputRestoresTheCapacityOnEveryExit) {
  start(66, {});
  const uint16_t capacity = core_.candidateCapacity();
  // One Hangul syllable and an empty token take the pass through different input. Its result is
  // left unchecked, because the capacity has to be back whether or not it succeeds.
  for (const char16_t* typed : {u"\uD55C", u""}) {
    TokenChain chain({{1, typed}});
    pass(chain.last(), 10, 0);
    EXPECT_EQ(core_.candidateCapacity(), capacity);
  }
}

TEST(SearchBuffersTest, TheCorrectionSearchRotatesItsBuffersOverKeystrokes) {
  SuggestionPassState state;
  state.stateWord = 9;
  struct Step {
    std::u16string typed;
    int current, previous;
    uint8_t stateWord;  // after the preparation
  };
  // Up to three units both indexes stay at 2. From the fourth unit on, current and previous swap
  // between 0 and 1 with each longer input. "hold" changes the first three units from "hel" to
  // "hol", which clears the state word and starts again at 1 and 0 instead of swapping.
  const Step steps[] = {{u"h", 2, 2, 9},
                        {u"he", 2, 2, 9},
                        {u"hel", 2, 2, 9},
                        {u"hell", 1, 0, 9},
                        {u"hello", 0, 1, 9},
                        {u"help", 1, 0, 9},
                        {u"hold", 1, 0, 0},
                        {u"holder", 0, 1, 0},
                        {u"holdere", 1, 0, 0},
                        // A shorter input starts from the three-key ranges again.
                        {u"holder", 1, 0, 0}};
  for (const Step& step : steps) {
    prepareSearchBuffers(state, step.typed.c_str(), step.typed.size());
    // Checked between the two calls, so the value seen is the one the preparation left.
    EXPECT_EQ(state.stateWord, step.stateWord) << "the first three units decide the state";
    rotateSearchBuffers(state, step.typed.c_str(), step.typed.size());
    const std::string name(step.typed.begin(), step.typed.end());
    EXPECT_EQ(state.current, step.current) << name;
    EXPECT_EQ(state.previous, step.previous) << name;
  }
  EXPECT_EQ(std::u16string(state.lastInput, state.lastLength), u"holder");
}

class PurgeTest : public candidatetest::CoreWithUserContext {};

TEST_F(PurgeTest, VanishedWordsLeaveTheListAndEveryCache) {
  const WordId kept = word(u"kept");
  const WordId gone = word(u"gone");
  const WordId disabled = word(u"off");  // its dictionary is disabled while the list is purged
  for (WordId w : {kept, gone, disabled}) ASSERT_EQ(manager_->setWordCount(w, 5), kResultSuccess);
  RankedSuggestion** array = core_.workingCandidates();
  // The two vanished candidates stand next to each other at the front, so a purge that stepped
  // past the slot it had just refilled would miss the second. Both have an id but no text.
  setCandidate(array[0], u"", 1.0, disabled);
  array[0]->word.textLength = 0;
  setCandidate(array[1], u"", 0.9, gone);
  array[1]->word.textLength = 0;
  setCandidate(array[2], u"kept", 0.8, kept);
  ASSERT_EQ(manager_->stateTable()->setAndClear(kDictionaryUser, 1, 0), kResultSuccess);
  uint16_t left = 0;
  ASSERT_EQ(CoreSuggestionPass(core_).purgeVanishedCandidates(array, 3, &left), kResultSuccess);
  // The dictionary state is cleared again before the counts are read, so a count of 0 below does
  // not come from the dictionary still being disabled.
  ASSERT_EQ(manager_->stateTable()->setAndClear(kDictionaryUser, 0, 0xFFFF), kResultSuccess);
  EXPECT_EQ(left, 1) << "two vanished neighbours dropped";
  EXPECT_EQ(array[0]->word.wordId, kept);
  for (WordId w : {gone, disabled}) {
    uint32_t count = 0;
    // The result is not checked: a word without any stored count and one whose count is 0 both
    // leave 0 here.
    manager_->getWordCount(w, &count);
    EXPECT_EQ(count, 0u) << "no counts left to bring it back: " << std::hex << w;
  }
  uint32_t still = 0;
  ASSERT_EQ(manager_->getWordCount(kept, &still), kResultSuccess);
  EXPECT_EQ(still, 5u);
}

}  // namespace
