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

class SessionDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_->open(), kResultSuccess);
    ASSERT_EQ(engine_->chooseLanguage(sessiontest::kEnglishDictionary), kResultSuccess);
    session_ = &engine_->session();
  }
  void TearDown() override {
    clearList();
    engine_.reset();
  }
  void clearList() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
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
  std::unique_ptr<sessiontest::DefaultDataSession> engine_ =
      std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
  EngineSession* session_ = nullptr;
  SuggestionEntryList list_;
};

struct RequestCase {
  const char* name;
  std::u16string keys;
  uint32_t flags;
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
       {u"hello", u"help"}},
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
       {u"Hello", u"Help"}},
      {"shift lock upper-cases every completion",
       u"HEL",
       0x4000 | 0x04,
       u"HEL",
       false,
       {u"HELLO", u"HELP"}},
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
    ASSERT_EQ(session_->resetTextState(), kResultSuccess);
    const std::vector<std::u16string> texts = request(c.keys, c.flags);
    ASSERT_FALSE(texts.empty());
    if (!c.first.empty()) EXPECT_TRUE(texts[0] == c.first);
    const bool typedFirst = list_[0]->kind == kSuggestionTypedWord;
    EXPECT_EQ(typedFirst, c.typedFirst);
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
  ASSERT_EQ(session_->typeCharacter(u'\u300C'), kResultSuccess);
  session_->setInputMode(kModeJapaneseKana);
  const std::vector<std::u16string> texts = request(u"", 0);
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(texts[0] == u"\u300D");
  EXPECT_EQ(list_[0]->kind, 1);
}

}  // namespace
