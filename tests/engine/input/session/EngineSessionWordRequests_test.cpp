// Suggestion requests that do not follow the typed input, on a session over a recording core:
// given keys typed into the second input list, and the words that follow a chosen candidate.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SessionFixture.h"
#include "engine/core/CandidateRequest.h"

namespace {

using Nodes = std::vector<std::pair<uint8_t, std::u16string>>;

using sessiontest::text;

// Holds a session and a list whose entries are deleted after each test. TearDown also empties the
// list, so a test may call TearDown and SetUp between its cases without further cleaning.
class WordRequestTest : public sessiontest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    session_ = makeSession();
  }
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    SessionFixture::TearDown();
  }
  // Types the characters, then refreshes the context so that the request sees them. A failed
  // assert ends only this helper.
  void type(const std::u16string& keys) {
    for (char16_t c : keys) ASSERT_EQ(session_->typeCharacter(c), kResultSuccess);
    ASSERT_EQ(session_->refreshContext(), kResultSuccess);
  }
  // Makes a chosen candidate that the test owns, apart from list_. The fixed word id lets a test
  // recognise the entry's word again in the nodes built from it.
  static std::unique_ptr<SuggestionEntry> entry(int32_t kind, const std::u16string& word,
                                                uint32_t flags = 0) {
    auto chosen = std::make_unique<SuggestionEntry>(kind, word.data(), word.size(), 0x02000010);
    chosen->flags = flags;
    return chosen;
  }

  std::unique_ptr<EngineSession> session_;
  SuggestionEntryList list_;
};

TEST_F(WordRequestTest, KeysAreTypedIntoTheSecondListWhichIsEmptyAfterwards) {
  // Typed first so that there is main input which the request could disturb; it is read back at
  // the end.
  type(u"abc");
  const uint16_t keys[] = {u'h', u'e', u'l'};
  KeySuggestionRequest request;
  request.keyCodes = keys;
  request.keyCount = 3;
  // The keys are set but the list is not, and that alone is enough for a refusal.
  EXPECT_EQ(session_->buildCandidatesForKeys(&request), kResultBadArgument);
  EXPECT_EQ(session_->buildCandidatesForKeys(nullptr), kResultBadArgument);
  request.candidates = &list_;
  script_.candidateTexts = {u"hello"};
  ASSERT_EQ(session_->buildCandidatesForKeys(&request), kResultSuccess);
  EXPECT_TRUE(script_.givenNodes == (Nodes{{kTokenWord, u"hel"}}));
  // The position lies after the last of the three keys.
  EXPECT_EQ(script_.givenPosition, 3u);
  ASSERT_EQ(list_.size(), 1u);
  // The keys pass through the scratch list only for the length of the request.
  EXPECT_TRUE(session_->scratchInputList()->isEmpty());
  WideString typed;
  ASSERT_EQ(session_->getInputText(&typed), kResultSuccess);
  EXPECT_TRUE(text(typed) == u"abc") << "the typed input is not touched";
}

TEST_F(WordRequestTest, TheChosenWordBecomesTheContextTheCoreCompletes) {
  struct Case {
    const char* name;
    std::u16string word;
    uint32_t flags;
    EngineResult expected;
    Nodes word_and_before;  // the word node, then the nodes before it
  };
  // The top byte of the flags gives the length of a companion at the front of the text: 4 << 24
  // splits "new york" into "new " and "york". A length of 200 on "abc" is cut to 3, which leaves
  // an empty word node. Flag 0x04 gives the line-break kind to the companion if there is one, and
  // otherwise to the word itself.
  const Case cases[] = {
      {"a word after the cursor word's previous node",
       u"hello",
       0,
       kResultSuccess,
       {{kTokenWord, u"hello"}, {kTokenSpace, u" "}, {kTokenWord, u"big"}}},
      {"an entry with 0x04 is a line-break kind",
       u"hello",
       0x04,
       kResultSuccess,
       {{kTokenLineBreak, u"hello"}, {kTokenSpace, u" "}, {kTokenWord, u"big"}}},
      {"a companion of four units goes before the word",
       u"new york",
       0x04 | (4u << 24),
       kResultSuccess,
       {{kTokenWord, u"york"}, {kTokenLineBreak, u"new "}, {kTokenSpace, u" "}}},
      {"a companion longer than the text is cut to it",
       u"abc",
       0x04 | (200u << 24),
       kResultSuccess,
       {{kTokenWord, u""}, {kTokenLineBreak, u"abc"}, {kTokenSpace, u" "}}},
      {"an empty word", u"", 0, kResultNotInitialised, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The chosen word takes the place of the unfinished "wor", so the nodes before it are the
    // space and "big".
    type(u"big wor");
    const auto chosen = entry(kSuggestionDictionaryWord, c.word, c.flags);
    ASSERT_EQ(session_->prepareWordNodes(chosen.get()), c.expected);
    // A refused entry has no nodes to compare.
    if (c.expected != kResultSuccess) continue;
    Nodes got;
    TokenNode* node = session_->wordNode();
    // Walks back over at most three nodes, which is why "big" is absent from the cases where a
    // companion takes one of the places.
    for (int i = 0; i < 3 && node != nullptr; ++i, node = node->previous())
      got.emplace_back(node->kind(), text(node->token()->text()));
    EXPECT_TRUE(got == c.word_and_before);
    // The entry's id belongs to the word node even when a companion was split off.
    EXPECT_EQ(session_->wordNode()->token()->wordId(), 0x02000010u);
    // The word node must be the last one, with nothing of the typed input after it.
    EXPECT_EQ(session_->wordNode()->next(), nullptr);
  }
}

TEST_F(WordRequestTest, FollowingWordsTakeTheChosenWordsCase) {
  type(u"big ");
  const auto chosen = entry(kSuggestionDictionaryWord, u"Hello");
  // One attribute for each of the five units of "Hello"; they must exist before the first is
  // marked as upper case below.
  ASSERT_TRUE(chosen->attributes.assignFilled(5, 0));
  *chosen->attributes.at(0) = kInputAttrUppercase;
  script_.candidateTexts = {u"hello world", u"hellos"};
  WordSuggestionRequest request;
  request.entry = chosen.get();
  request.kind = 1;
  request.candidates = &list_;
  ASSERT_EQ(session_->buildCandidatesForWord(&request), kResultSuccess);
  ASSERT_EQ(list_.size(), 2u);
  // The core offers lower-case text, and the capital comes from the chosen entry: "hello world"
  // becomes "Hello world".
  EXPECT_TRUE(text(list_[0]->text) == u"Hello world");
  EXPECT_TRUE(text(list_[1]->text) == u"Hellos");
  // The new entries replace text from the same start as the chosen one.
  EXPECT_EQ(list_[0]->replaceStart, chosen->replaceStart);
  EXPECT_TRUE(script_.givenNodes.at(0) == (std::pair<uint8_t, std::u16string>{1, u"Hello"}));
}

TEST_F(WordRequestTest, WordRequestsCheckTheEntryAndBoundTheWordCount) {
  struct Case {
    const char* name;
    int32_t kind;
    uint32_t entryFlags;
    uint32_t requestKind;
    uint64_t count;
    EngineResult expected;
    uint64_t givenCount;
  };
  // For request kind 1, a count of 0 or above 3 becomes 3, while 2 is passed on as it is. A
  // refused entry never gets a count to the core.
  const Case cases[] = {
      {"a dictionary word asking for two", 1, 0, 1, 2, kResultSuccess, 2},
      {"no count is three", 1, 0, 1, 0, kResultSuccess, 3},
      {"more than three is three", 1, 0, 1, 9, kResultSuccess, 3},
      {"kind 24 is accepted", 24, 0, 0, 0, kResultSuccess, 0},
      {"kind 2 is refused", 2, 0, 1, 2, kResultBadArgument, 0},
      {"an entry with 0x800 is refused", 1, 0x800, 1, 2, kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the 0 expected after a refusal cannot be hidden by the count
    // of an earlier case.
    script_.givenWordCount = 0;
    const auto chosen = entry(c.kind, u"hello", c.entryFlags);
    WordSuggestionRequest request;
    request.entry = chosen.get();
    request.kind = c.requestKind;
    request.count = c.count;
    request.candidates = &list_;
    EXPECT_EQ(session_->buildCandidatesForWord(&request), c.expected);
    EXPECT_EQ(script_.givenWordCount, c.givenCount);
  }
  // Has neither an entry nor a list.
  WordSuggestionRequest empty;
  EXPECT_EQ(session_->buildCandidatesForWord(&empty), kResultBadArgument);
  EXPECT_EQ(session_->buildCandidatesForWord(nullptr), kResultBadArgument);
}

}  // namespace
