// Commits through an engine session with the engine's own core on a copy of the default data
// set: what a committed English word leaves in the text and in the user's data.
#include <gtest/gtest.h>

#include <string>

#include "DefaultDataSession.h"

namespace {

class SessionCommitDefaultDataTest : public sessiontest::DefaultDataSession {
 protected:
  // Types keys, then commits text as the completion of the typed word with a space after it.
  void typeAndCommit(const std::u16string& keys, const std::u16string& text) {
    for (char16_t c : keys) ASSERT_EQ(session_->typeCharacter(c), kResultSuccess);
    SuggestionEntry entry(kSuggestionDictionaryWord, text.data(), text.size(), 0);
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

}  // namespace
