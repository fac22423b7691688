// Candidate requests through an engine session with the engine's own core on a copy of the
// default data set: what a word typed in English gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "engine/core/CandidateRequest.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// Checks candidate building and committing end to end, on a real engine whose dictionaries live in
// a temporary folder. SetUp opens the engine and selects English before any test touches session_,
// which points into engine_ and is valid only while engine_ lives. Tests type keys through
// request(), which leaves the built entries in list_ and returns their texts in the same order, so
// texts[i] and list_[i] describe one candidate. list_ owns its entries as raw pointers, and a test
// must call clearList() before it asks again.
class SessionDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_->open(), kResultSuccess);
    ASSERT_EQ(engine_->chooseLanguage(sessiontest::kEnglishDictionary), kResultSuccess);
    session_ = &engine_->session();
  }
  // The entries are deleted while the engine still exists, and the engine goes before the members
  // it was built from.
  void TearDown() override {
    clearList();
    engine_.reset();
  }
  void clearList() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
  // Types the keys after whatever the session already holds, then builds. Empty keys type nothing,
  // so the request is answered from the present text and cursor alone. Checks here are EXPECT
  // because the ASSERT macros need a function returning void.
  std::vector<std::u16string> request(const std::u16string& keys, uint32_t flags) {
    for (char16_t c : keys) EXPECT_EQ(session_->typeCharacter(c), kResultSuccess);
    CandidateRequest request;
    request.wantedCount = 8;
    request.listLimit = 8;
    request.flags = flags;
    request.candidates = &list_;
    EXPECT_EQ(session_->buildCandidates(&request), kResultSuccess);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* entry : list_)
      texts.emplace_back(entry->text.data(), entry->text.length());
    return texts;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  // Declared after dir_ because its initializer uses that path; members are destroyed in reverse
  // order, so the folder outlives the engine. GoogleTest makes a new fixture for each test, so
  // words learned in one test do not reach another.
  std::unique_ptr<sessiontest::DefaultDataSession> engine_ =
      std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
  EngineSession* session_ = nullptr;
  SuggestionEntryList list_;
};

struct RequestCase {
  const char* name;
  std::u16string keys;
  uint32_t flags;
  // Empty skips the text comparison, as in the digits row; typedFirst is still checked there.
  std::u16string first;                // the list's first entry
  bool typedFirst;                     // ... made by the session as the typed word (kind 6)
  std::vector<std::u16string> listed;  // entries the default English dictionary gives
};

TEST_F(SessionDefaultDataTest, TypedEnglishWordsGetTheTypedWordFirstThenCompletions) {
  const RequestCase cases[] = {
      {"a dictionary word leads its completions",
       u"hel",
       0x4000,
       u"hel",
       false,
       {u"held", u"help"}},
      {"a word the dictionary lacks comes first as typed",
       u"helpf",
       0x4000,
       u"helpf",
       true,
       {u"helpful"}},
      {"completions follow the typed capital",
       u"Hel",
       0x4000 | 0x20,
       u"Hel",
       false,
       {u"Held", u"Help"}},
      {"shift lock upper-cases every completion",
       u"HEL",
       0x4000 | 0x04,
       u"HEL",
       false,
       {u"HELD", u"HELP"}},
      {"digits get their number forms, not the typed word",
       u"12345",
       0x4000,
       u"",
       false,
       {u"12,345"}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    clearList();
    // Typing continues the existing text, so without this reset the second row would add "helpf"
    // to the "hel" of the first.
    ASSERT_EQ(session_->resetTextState(), kResultSuccess);
    const std::vector<std::u16string> texts = request(c.keys, c.flags);
    ASSERT_FALSE(texts.empty());
    if (!c.first.empty()) {
      EXPECT_TRUE(texts[0] == c.first);
    }
    // Safe to index: texts has one element per entry of list_ and was just found not empty.
    const bool typedFirst = list_[0]->kind == kSuggestionTypedWord;
    EXPECT_EQ(typedFirst, c.typedFirst);
    // These may stand anywhere in the list; only the first place is fixed. The message narrows
    // each char16_t to char, which suits the ASCII words of the table.
    for (const std::u16string& word : c.listed)
      EXPECT_NE(std::find(texts.begin(), texts.end(), word), texts.end())
          << std::string(word.begin(), word.end());
  }
}

}  // namespace

namespace {

TEST_F(SessionDefaultDataTest, JapaneseOffersTheClosingBracketAfterAnOpeningOne) {
  ASSERT_EQ(engine_->chooseLanguage(sessiontest::kJapaneseDictionary), kResultSuccess);
  ASSERT_EQ(session_->engineCore()->currentLanguageId(), sessiontest::kJapaneseDictionary);
  // The bracket is typed before the switch to kana mode, and the request below adds no keys, so
  // the closing bracket can come only from the text before the cursor.
  ASSERT_EQ(session_->typeCharacter(u'\u300C'), kResultSuccess);
  session_->setInputMode(kModeJapaneseKana);
  const std::vector<std::u16string> texts = request(u"", 0);
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts[0] == u"\u300D");
  EXPECT_EQ(list_[0]->kind, 1);
}

}  // namespace

namespace {

TEST_F(SessionDefaultDataTest, AfterACorrectionTheContextCandidateGivesBackTheTypedText) {
  ASSERT_FALSE(request(u"teh", 0x4000).empty());
  // Any candidate will do as raw material: it is rewritten into "the" as a dictionary word, which
  // plays a correction of "teh" without depending on what the engine suggests. list_ still owns
  // it, so it must not be deleted through result.
  SuggestionEntry* chosen = list_[0];
  ASSERT_TRUE(chosen->text.assign(u"the", 3));
  chosen->kind = kSuggestionDictionaryWord;
  KeyInputResult result;
  result.init();
  result.entry = chosen;
  result.commitFlags = 0x10;
  ASSERT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
  ASSERT_EQ(session_->commitCandidate(&result), kResultSuccess);
  result.release();
  WideString typed;
  ASSERT_EQ(session_->getInputText(&typed), kResultSuccess);
  EXPECT_TRUE(std::u16string(typed.data(), typed.length()) == u"the");
  // Only now may the committed entry go, since result pointed at it during prepare and commit.
  clearList();
  const std::vector<std::u16string> texts = request(u"", 0x8000);
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts.back() == u"teh");
  EXPECT_EQ(list_.back()->kind, kSuggestionContextEntry);

  // Reads list_ as it stands when called, so each call must follow its own build. An empty list
  // passes.
  const auto noContextCandidate = [&](const char* what) {
    SCOPED_TRACE(what);
    for (const SuggestionEntry* entry : list_) EXPECT_NE(entry->kind, kSuggestionContextEntry);
  };
  clearList();
  // flags is left as constructed, unlike the 0x8000 request above that did bring the context
  // candidate.
  CandidateRequest byDefault;
  byDefault.wantedCount = 8;
  byDefault.listLimit = 8;
  byDefault.candidates = &list_;
  session_->buildDefaultCandidates(&byDefault);
  noContextCandidate("a default request");
  clearList();
  ASSERT_EQ(session_->setCursorPosition(0), kResultSuccess);
  // Same flags and text as the request that gave "teh" back; only the cursor differs, with no word
  // before it now.
  request(u"", 0x8000);
  noContextCandidate("the cursor at the start");
}

}  // namespace

namespace {

TEST_F(SessionDefaultDataTest, ACommittedCompletionGetsASpaceAndAnUnknownWordIsLearned) {
  // Commits the entry of list_ whose text equals word, so a request must have listed it first. The
  // ASSERT inside leaves only this lambda, not the test. The list is cleared last because
  // result.entry points into it.
  const auto commit = [&](const std::u16string& word) {
    SuggestionEntry* chosen = nullptr;
    for (SuggestionEntry* entry : list_)
      if (std::u16string(entry->text.data(), entry->text.length()) == word) chosen = entry;
    ASSERT_NE(chosen, nullptr);
    KeyInputResult result;
    result.init();
    result.entry = chosen;
    // With this flag the text ends in a space ("helping "), while the 0x10 commit of the
    // correction test leaves a bare "the".
    result.commitFlags = 0x04;
    EXPECT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
    EXPECT_EQ(session_->commitCandidate(&result), kResultSuccess);
    result.release();
    clearList();
  };
  const auto typedText = [&] {
    WideString typed;
    EXPECT_EQ(session_->getInputText(&typed), kResultSuccess);
    return std::u16string(typed.data(), typed.length());
  };
  uint32_t before = 0;
  uint32_t after = 0;
  uint32_t limit = 0;
  // The size is taken before any commit so that later checks compare differences and don't rely on
  // how many user words the default data holds.
  ASSERT_EQ(session_->engineCore()->getUserDictionarySize(&before, &limit), kResultSuccess);
  request(u"hel", 0x4000);
  commit(u"helping");
  EXPECT_TRUE(typedText() == u"helping ");
  ASSERT_EQ(session_->engineCore()->getUserDictionarySize(&after, &limit), kResultSuccess);
  EXPECT_EQ(after, before) << "a dictionary word is not a user word";
  request(u"zorbl", 0x4000);
  commit(u"zorbl");
  // The text builds up over both commits, each adding its own space.
  EXPECT_TRUE(typedText() == u"helping zorbl ");
  ASSERT_EQ(session_->engineCore()->getUserDictionarySize(&after, &limit), kResultSuccess);
  EXPECT_EQ(after, before + 1);
}

}  // namespace

namespace {

// A kana reading stored with a mark, a Latin letter or a space in it (as older builds learned a
// reading picked as typed) is no conversion of anything typed: its word is not offered for the
// reading, nor for the readings it begins with. A plain reading's word still leads.
TEST_F(SessionDefaultDataTest, AStoredReadingWithAMarkIsNotOffered) {
  ASSERT_EQ(engine_->chooseLanguage(sessiontest::kJapaneseDictionary), kResultSuccess);
  session_->setInputMode(kModeJapaneseKana);
  const struct {
    const char* name;
    std::u16string reading;
    std::u16string typed;
    bool offered;
  } rows[] = {
      {"a comma", u"きょうは、", u"きょうは、", false},
      {"Latin letters", u"きょうabc", u"きょうabc", false},
      {"a plain reading", u"きょうは", u"きょうは", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // One length in UTF-16 units, then a zero: the comma row gives {5, 0}, the plain one {4, 0}.
    // The cast limits a reading to 255 units.
    const uint8_t lengths[] = {static_cast<uint8_t>(row.reading.size()), 0};
    ASSERT_EQ(session_->engineCore()->addCjkUserWord(row.reading.c_str(), u"木", lengths),
              kResultSuccess);
    clearList();
    // Clears what the previous row typed, so that the request sees only this row's reading.
    ASSERT_EQ(session_->setCompositionState(kCompositionDrop), kResultSuccess);
    session_->resetTextState();
    // As the key command types kana: each key with a result, which keeps the reading.
    for (char16_t c : row.typed) {
      KeyEvent key{0, c, c, 0};
      KeyInputResult typed;
      typed.init();
      EXPECT_EQ(session_->processKey(&key, -1, &typed), kResultSuccess);
      typed.release();
    }
    // The request the suggestion component makes outside the alphabetic mode.
    const std::vector<std::u16string> texts = request(u"", 0x14023 | 0x80000);
    const bool listed = std::find(texts.begin(), texts.end(), u"木") != texts.end();
    EXPECT_EQ(listed, row.offered);
    // The emptiness test guards texts[0], because a failed EXPECT above does not stop the row.
    if (row.offered) EXPECT_TRUE(!texts.empty() && texts[0] == u"木");
    WordId word = 0;
    // All rows store the same word, so one left behind could be listed in a later row and hide
    // which reading offered it.
    session_->engineCore()->deleteUserWord(row.reading.c_str(), &word);
  }
}

}  // namespace
