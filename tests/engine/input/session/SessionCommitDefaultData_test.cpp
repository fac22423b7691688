// Commits through an engine session with the engine's own core on a copy of the default data
// set: what a committed English word leaves in the text and in the user's data.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DefaultDataSession.h"
#include "engine/dictionary/DictionaryManager.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

class SessionCommitDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_->open(), kResultSuccess);
    ASSERT_EQ(engine_->chooseLanguage(sessiontest::kEnglishDictionary), kResultSuccess);
    session_ = &engine_->session();
  }
  void TearDown() override { engine_.reset(); }
  // Types keys, then commits text.
  void typeAndCommit(const std::u16string& keys, const std::u16string& text) {
    type(keys);
    commitTyped(text);
  }
  void type(const std::u16string& keys) {
    for (char16_t c : keys) ASSERT_EQ(session_->typeCharacter(c), kResultSuccess);
  }
  // Commits text as the completion of the typed word with a space after it; the candidate carries
  // the word's WordId when given one.
  void commitTyped(const std::u16string& text, WordId word = 0) {
    SuggestionEntry entry(kSuggestionDictionaryWord, text.data(), text.size(),
                          static_cast<int32_t>(word));
    KeyInputResult result;
    result.init();
    result.entry = &entry;
    result.commitFlags = 0x20 | 0x04;
    EXPECT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
    EXPECT_EQ(session_->commitCandidate(&result), kResultSuccess);
    result.release();
  }
  std::u16string typed() const {
    WideString text;
    session_->getInputText(&text);
    return std::u16string(text.data() != nullptr ? text.data() : u"", text.length());
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> engine_ =
      std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
  EngineSession* session_ = nullptr;
};

TEST_F(SessionCommitDefaultDataTest, ACommittedCompletionEndsInOneSpace) {
  typeAndCommit(u"hel", u"hello");
  EXPECT_EQ(typed(), u"hello ");
  EXPECT_EQ(autoSpaceFlag(), 1);
  typeAndCommit(u"wor", u"world");
  EXPECT_EQ(typed(), u"hello world ");
}

TEST_F(SessionCommitDefaultDataTest, ACommittedUnknownWordLandsInTheUserDictionary) {
  const WideString word(u"zorbl");
  WordId id = 0;
  EXPECT_NE(session_->engineCore()->lookupWordIdFromText(&id, &word, 0), kResultSuccess);
  typeAndCommit(u"zorbl", u"zorbl");
  ASSERT_EQ(session_->engineCore()->lookupWordIdFromText(&id, &word, 0), kResultSuccess);
  EXPECT_EQ(id >> 24, 255u);
}

// The session's locale lookups take the language of the dictionary of the word last used; the
// context language is the current one while no word is before a node.
TEST_F(SessionCommitDefaultDataTest, TheLocaleTagIsTheLanguageOfTheWordUsed) {
  EXPECT_EQ(session_->localeLanguageTag(), nullptr) << "no word yet";
  const WideString hello(u"hello");
  WordId id = 0;
  ASSERT_EQ(session_->engineCore()->lookupWordIdFromText(&id, &hello, 0), kResultSuccess);
  type(u"hel");
  commitTyped(u"hello", id);
  const char16_t* tag = session_->localeLanguageTag();
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(std::u16string(tag), u"engUS");
  uint8_t language = 0;
  EXPECT_EQ(session_->engineCore()->findContextLanguage(nullptr, &language), kResultSuccess);
  EXPECT_EQ(language, sessiontest::kEnglishDictionary) << "without words, the current language";
}

// A word has a recent record while the user has used it only a few times: never before its first
// use, and no longer once it counts more than three.
TEST_F(SessionCommitDefaultDataTest, OnlyAWordUsedAFewTimesHasARecentRecord) {
  type(u"the");
  EXPECT_EQ(session_->checkCurrentWordRecord(), 1) << "a dictionary word counts far more";
  commitTyped(u"the");
  type(u"zorbl");
  EXPECT_EQ(session_->checkCurrentWordRecord(), 1) << "a word never used has no record";
  commitTyped(u"zorbl");

  WordId id = 0;
  const WideString word(u"zorbl");
  ASSERT_EQ(session_->engineCore()->lookupWordIdFromText(&id, &word, 0), kResultSuccess);
  DictionaryManager* manager = session_->engineCore()->dictionaryManager();
  const struct {
    uint32_t count;
    EngineResult expected;
  } cases[] = {{1, 0}, {3, 0}, {4, 1}, {9, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(manager->setWordCount(id, c.count), kResultSuccess);
    type(u"zorbl");
    EXPECT_EQ(session_->checkCurrentWordRecord(), c.expected) << "count " << c.count;
    commitTyped(u"zorbl");
  }
}

}  // namespace
