// Candidate requests through a session over a recording core: the context candidate, the end of a
// language refresh, the Japanese closing bracket and secondary completions, and the dictionary
// restriction of a request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionFixture.h"
#include "engine/core/CandidateRequest.h"

namespace {

using sessiontest::text;

// Drives a session whose core is scripted, to pin down what the session itself adds to a candidate
// request. A test types text or fills the key buffer, sets what the core will answer, calls
// buildCandidates or a variant of it, and then checks the returned entries, the flags the core was
// given or the order of the recorded calls. The entries arrive as raw pointers in list_, and the
// fixture frees them at tear-down. Tests with a table run TearDown and SetUp by hand for each row,
// so a row starts with a new session and an empty list.
class CandidateRequestTest : public sessiontest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    session_ = makeSession();
  }
  void TearDown() override {
    clearList();
    SessionFixture::TearDown();
  }
  void clearList() {
    // The list is emptied after the deletes, so a second call, as when a row tears down and the
    // framework does so again, frees nothing twice.
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
  // A failed assertion leaves just this helper; the test body goes on with part of the text typed.
  void type(const std::u16string& keys) {
    for (char16_t c : keys) ASSERT_EQ(session_->typeCharacter(c), kResultSuccess);
  }
  // The input node whose text is word.
  TokenNode* nodeOf(const std::u16string& word) {
    // Nodes without a token are passed over, and of two words with the same text the first is
    // returned.
    for (TokenNode* node = session_->inputList()->firstNode(); node != nullptr;
         node = node->next()) {
      if (node->token() != nullptr && text(node->token()->text()) == word) return node;
    }
    return nullptr;
  }
  void mark(const std::u16string& word, const std::u16string& original, uint32_t flags) {
    // The text is not deleted here: the callers pass kMarkOwnsText along with it. The word must
    // already be typed, since nodeOf looks it up in the input list.
    auto* markText = new WideString;
    ASSERT_TRUE(markText->assign(original.data(), original.size()));
    ASSERT_EQ(session_->inputList()->addMark(nodeOf(word), markText, flags), kResultSuccess);
  }
  EngineResult request(uint32_t flags) {
    CandidateRequest request;
    request.wantedCount = 5;
    request.listLimit = 5;
    request.flags = flags;
    request.candidates = &list_;
    const EngineResult result = session_->buildCandidates(&request);
    // Pairs with the check of givenFlags in the context test: the bit is set in what the core
    // receives and is gone from the caller's request on return.
    EXPECT_EQ(request.flags & 0x20000u, 0u) << "the context mark lasts only while the core runs";
    return result;
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_) out.push_back(text(entry->text));
    return out;
  }

  std::unique_ptr<EngineSession> session_;
  SuggestionEntryList list_;
};

TEST_F(CandidateRequestTest, TheContextCandidateGivesBackTheCorrectedText) {
  // An empty marked word leaves the text without a mark. A cursor of 0 cannot mean the start of
  // the text here, so that position has a test of its own.
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string marked;  // the word carrying the mark with the original text "teh"
    uint32_t flags;
    std::u16string expected;  // empty: no context candidate
    uint64_t cursor = 0;      // 0: at the end of the text
  };
  // In the third row the cursor stands at 3, between "the" and "!", and the candidate still covers
  // the whole "teh!".
  const Case cases[] = {
      {"a marked word before the cursor", u"the", u"the", 0x8000, u"teh"},
      {"punctuation before the cursor joins the text", u"the,", u"the", 0x8000, u"teh,"},
      {"punctuation after the cursor joins it too", u"the!", u"the", 0x8000, u"teh!", 3},
      {"a default request has none", u"the", u"the", 0x800, u""},
      {"0x80000 suppresses it", u"the", u"the", 0x8000 | 0x80000, u""},
      {"an unmarked word has none", u"the", u"", 0x8000, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    type(c.typed);
    if (!c.marked.empty()) mark(c.marked, u"teh", kMarkOwnsText);
    if (c.cursor != 0) {
      ASSERT_EQ(session_->setCursorPosition(c.cursor), kResultSuccess);
    }
    ASSERT_EQ(request(c.flags), kResultSuccess);
    const SuggestionEntry* context = nullptr;
    for (const SuggestionEntry* entry : list_)
      if (entry->kind == kSuggestionContextEntry) context = entry;
    if (c.expected.empty()) {
      EXPECT_EQ(context, nullptr);
      continue;
    }
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(text(context->text) == c.expected)
        << std::string(texts()[0].begin(), texts()[0].end());
    // Compared under the mask, so the entry may carry further flags but must have all bits of this
    // one.
    EXPECT_EQ(context->flags & kSuggestionFlagSessionEntry, kSuggestionFlagSessionEntry);
    EXPECT_TRUE(text(session_->lastContextCandidate()) == c.expected);
    EXPECT_EQ(script_.givenFlags & 0x20000u, 0x20000u) << "the core sees the context candidate";
  }
}

TEST_F(CandidateRequestTest, NoContextCandidateWithTheCursorAtTheStart) {
  type(u"the");
  mark(u"the", u"teh", kMarkOwnsText);
  // The marked word now lies wholly after the cursor. Unlike the punctuation row above, there is
  // no word before the cursor to correct.
  ASSERT_EQ(session_->setCursorPosition(0), kResultSuccess);
  ASSERT_EQ(request(0x8000), kResultSuccess);
  for (const SuggestionEntry* entry : list_) EXPECT_NE(entry->kind, kSuggestionContextEntry);
}

TEST_F(CandidateRequestTest, ALanguageRefreshEndsTwoWordsLater) {
  for (const bool expires : {false, true}) {
    SCOPED_TRACE(expires ? "two words after the change" : "one word after it");
    TearDown();
    SetUp();
    type(u"one two three four");
    session_->onLanguageChanged();
    EXPECT_EQ(nodeOf(u"four")->token()->refreshFlag(), 1u);
    // The change came at "four". One more word leaves the refresh pending and the flag on that
    // token; the second, "six", ends both by the time the request returns.
    type(expires ? u" five six" : u" five");
    ASSERT_EQ(request(0), kResultSuccess);
    EXPECT_EQ(session_->refreshPending(), expires ? 0u : 1u);
    EXPECT_EQ(nodeOf(u"four")->token()->refreshFlag(), expires ? 0u : 1u);
  }
}

TEST_F(CandidateRequestTest, JapaneseGetsTheClosingBracketFirstWithNothingTyped) {
  struct Case {
    const char* name;
    std::u16string typed;
    uint64_t cursor;
    uint16_t page;
    std::vector<std::u16string> expected;
  };
  // The cursor is at 1 in all rows, just behind the first character, so what differs is the text
  // around it and the page.
  const Case cases[] = {
      {"after an opening bracket", u"\u300C", 1, 0, {u"\u300D", u"a"}},
      {"not when the closing one follows", u"\u300C\u300D", 1, 0, {u"a"}},
      {"not on a later page", u"\u300C", 1, 1, {u"a"}},
      {"not after other text", u"x", 1, 0, {u"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    type(c.typed);
    ASSERT_EQ(session_->setCursorPosition(c.cursor), kResultSuccess);
    session_->setInputMode(kModeJapaneseKana);
    script_.languageId = 67;
    // The core offers one candidate, "a", so a bracket ahead of it can come from the session
    // alone.
    script_.candidateTexts = {u"a"};
    // Built here because the request helper has no way to set a page.
    CandidateRequest request;
    request.wantedCount = 5;
    request.listLimit = 5;
    request.page = c.page;
    request.candidates = &list_;
    ASSERT_EQ(session_->buildCandidates(&request), kResultSuccess);
    EXPECT_TRUE(texts() == c.expected);
  }
}

TEST_F(CandidateRequestTest, JapaneseKeysAskForSecondaryCompletionsOnlyWhenAllAreLetters) {
  struct Case {
    const char* name;
    std::u16string keys;
    bool completes;
    bool cased;  // a letter-case variant was added (request flag 0x20)
  };
  const Case cases[] = {
      {"letters", u"ab", true, true},
      {"letters and digits", u"a1", false, true},
      {"no letters", u"12", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    session_->setInputMode(kModeJapaneseKana);
    script_.languageId = 67;
    script_.candidateTexts = {u"\u3042"};
    InputRecord& input = session_->input();
    // The keys go straight into the input record, with the key cursor behind the last one, so
    // typeCharacter plays no part.
    for (size_t i = 0; i < c.keys.size(); ++i) input.keyBuffer[i] = c.keys[i];
    input.keyCursor = c.keys.size();
    ASSERT_EQ(request(0x20), kResultSuccess);
    // The recorded call carries the number of keys, so "ab" is looked up as
    // "completeInSecondaryLanguage 2". For "a1" the digit rules out the completion, but its one
    // letter is enough for the case variant.
    EXPECT_EQ(script_.called("completeInSecondaryLanguage " + std::to_string(c.keys.size())),
              c.completes);
    bool cased = false;
    for (const SuggestionEntry* entry : list_)
      cased = cased || entry->kind == kSuggestionKeySequence;
    EXPECT_EQ(cased, c.cased);
  }
}

TEST_F(CandidateRequestTest, ARestrictedRequestEnablesEveryDictionaryAgainWhateverTheCoreSays) {
  const uint32_t ids[] = {2, 0};
  for (const EngineResult core : {kResultSuccess, kResultBadData}) {
    TearDown();
    SetUp();
    type(u"hel");
    // The second pass scripts a failure: the restriction must be lifted even then, or it would
    // outlast the request.
    script_.results["buildCandidates"] = core;
    CandidateRequest request;
    request.flags = 0x200;
    request.restrictIdCount = 2;
    request.restrictIds = ids;
    request.candidates = &list_;
    EXPECT_EQ(session_->buildCandidates(&request), core);
    // The positions in the call log give the order: restrict, build, enable all.
    EXPECT_LT(script_.indexOf("restrictDictionaries"), script_.indexOf("buildCandidates"));
    EXPECT_GT(script_.indexOf("enableAllDictionaries"), script_.indexOf("buildCandidates"));
  }
}

TEST_F(CandidateRequestTest, OptionsAndDefaultRequestsSetTheirFlags) {
  // The first argument reaches the core as the mode and the second as the wanted count. On top of
  // the base 0x28, a 1 in the third argument adds 0x02 and a 1 in the fourth adds 0x01.
  ASSERT_EQ(session_->buildCandidatesWithOptions(2, 7, 1, 0, &list_), kResultSuccess);
  EXPECT_EQ(script_.givenMode, 2u);
  EXPECT_EQ(script_.givenWanted, 7u);
  EXPECT_EQ(script_.givenFlags, 0x28u | 0x02u);
  ASSERT_EQ(session_->buildCandidatesWithOptions(0, 3, 0, 1, &list_), kResultSuccess);
  EXPECT_EQ(script_.givenFlags, 0x28u | 0x01u);
  EXPECT_EQ(session_->buildCandidatesWithOptions(0, 3, 0, 0, nullptr), kResultBadArgument);
  CandidateRequest request;
  // Values the default request has to override: the 4 does not reach the core as a mode, and
  // 0xFFFF is replaced by 0x800, not combined with it.
  request.headWord = 4;
  request.flags = 0xFFFF;
  request.candidates = &list_;
  ASSERT_EQ(session_->buildDefaultCandidates(&request), kResultSuccess);
  EXPECT_EQ(script_.givenMode, 0u);
  EXPECT_EQ(script_.givenFlags, 0x800u);
}

}  // namespace
