// Learning from text over the recording core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommitCore.h"
#include "input/session/ReadingText.h"

namespace sessiontest {
namespace {

// Collects what the progress callback is told. The callback is a plain function pointer with a
// data pointer, so collect is static and finds the fixture through data, which must be the test's
// own this.
class LearningTest : public CommitFixture {
 protected:
  static EngineResult collect(const LearningProgress* progress, void* data) {
    auto* self = static_cast<LearningTest*>(data);
    self->positions_.push_back(progress->position);
    self->totals_.push_back(progress->total);
    // The answer steers the learning: kResultSuccess lets it go on, and kResultFalse ends it and
    // becomes the result of learnText.
    return self->answer_;
  }
  std::vector<uint64_t> positions_;
  std::vector<uint64_t> totals_;
  EngineResult answer_ = kResultSuccess;
};

// Which texts a reading may be learned with: its conversions, and not a text that other readings
// or a prediction past it brought along.
TEST(ReadingStandsForTextTest, OnlyATextTheReadingConvertsToIsPaired) {
  struct Case {
    std::u16string reading;
    std::u16string text;
    bool paired;
  };
  // In these cases kana of the text have to occur in the reading in the same order, with hiragana
  // and katakana treated alike, while a kanji may stand for several kana: さむい pairs with サムイ and
  // かん with 感. A text with kana the reading lacks (あたり for かん) or with its kana turned round (いあ
  // for あい) is refused.
  const Case cases[] = {
      {u"あつい", u"暑い", true},
      {u"きょうは", u"今日は", true},
      {u"さむい", u"サムイ", true},
      {u"ありがとう", u"ありがとう", true},
      {u"3じに", u"3時に", true},
      {u"らーめん", u"ラーメン", true},
      {u"かん", u"感", true},
      {u"ㄋㄧˇㄏㄠˇ", u"你好", true},
      {u"ni'hao", u"你好", true},
      // A prediction or a phrase that goes on past the reading.
      {u"あつ", u"あまり馴染みがなく", false},
      {u"かん", u"あたり", false},
      {u"か", u"かんじ", false},
      // The pieces of a composition picked in turn, run together out of order.
      {u"きょうはさむいねくゅにほんご", u"んご寒いねくゅ日本語", false},
      {u"さむいねたすかありがとう", u"とうネタスカありがとう", false},
      {u"あい", u"いあ", false},
      {u"", u"暑", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        readingStandsForText(c.reading.data(), c.reading.size(), c.text.data(), c.text.size()),
        c.paired)
        << "case " << (&c - cases);
  }
}

// With kLearnEndOnly the text is not handed over at all; the core just gets the closing call.
TEST_F(LearningTest, EndOnlyLearnsNothing) {
  setText(u"one two three");
  EXPECT_EQ(session_->learnText(kLearnEndOnly), kResultSuccess);
  EXPECT_EQ(script_.calls, std::vector<std::string>{"endLearning 0 6"});
}

TEST_F(LearningTest, OneTokenReportsProgressOnceAndLearnsOnlyAWord) {
  struct Case {
    std::u16string text;
    bool learned;
  };
  // Three spaces form one token that is not a word. It is still reported, with position and total
  // both 3, but no tokens go to the core. The two end flags each cause an endLearning call in
  // either case.
  for (const Case& c : {Case{u"   ", false}, Case{u"hello", true}}) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    setText(c.text);
    positions_.clear();
    totals_.clear();
    commit_.learnedTokens.clear();
    EXPECT_EQ(session_->learnText(kLearnEndBefore | kLearnEndAfter, collect, this), kResultSuccess);
    EXPECT_EQ(positions_, std::vector<uint64_t>{c.text.size()});
    EXPECT_EQ(totals_, std::vector<uint64_t>{c.text.size()});
    EXPECT_EQ(script_.count("learnCommittedTokens 0 6"), c.learned ? 1 : 0);
    EXPECT_EQ(script_.count("endLearning 0 6"), 2);
    if (c.learned) {
      EXPECT_EQ(commit_.learnedTokens, std::vector<std::u16string>{u"hello"});
    }
  }
}

TEST_F(LearningTest, ChunksReportProgressAndACallbackStopsThem) {
  std::u16string text;
  // 450 lines of 5 units make 2250 units, enough for several chunks. The exact chunk size is left
  // open; the test asks for at least three.
  for (int i = 0; i < 450; ++i) text += u"word\n";
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopping" : "to the end");
    setText(text);
    positions_.clear();
    answer_ = stop ? kResultFalse : kResultSuccess;
    EXPECT_EQ(session_->learnText(0, collect, this), stop ? kResultFalse : kResultSuccess);
    const int chunks = script_.count("learnCommittedTokens 0 6");
    if (stop) {
      // A stop takes effect after one chunk and one report, so what that chunk taught the core
      // stays learned.
      EXPECT_EQ(chunks, 1);
      EXPECT_EQ(positions_.size(), 1u);
    } else {
      EXPECT_GE(chunks, 3);
      EXPECT_TRUE(std::is_sorted(positions_.begin(), positions_.end()));
    }
  }
  // answer_ is still kResultFalse from the second round, but without a callback nothing can ask
  // for it and the text is learned to its end.
  EXPECT_EQ(session_->learnText(0, nullptr, nullptr), kResultSuccess);
}

TEST_F(LearningTest, UserWordsFromTextAreSplitAtSpacesAndLineBreaks) {
  struct Case {
    const char* name;
    std::u16string text;
    EngineResult result;
    std::vector<std::u16string> words;
  };
  // Runs of spaces and line breaks count as one separator and produce no empty words, and the end
  // of the text closes the last word. The 255-unit word ends the walk without an error: "a" was
  // already added, and "c" after it is not reached.
  const Case cases[] = {
      {"separated", u"one two\n", kResultSuccess, {u"one", u"two"}},
      {"leading separators", u"  \n one", kResultSuccess, {u"one"}},
      {"last word without a separator", u"one two", kResultSuccess, {u"one", u"two"}},
      {"line breaks between", u"one\r\ntwo", kResultSuccess, {u"one", u"two"}},
      {"a word too long stops the walk",
       u"a " + std::u16string(255, u'b') + u" c",
       kResultSuccess,
       {u"a"}},
      {"empty", u"", kResultEmptyText, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commit_.userWords.clear();
    EXPECT_EQ(session_->addUserWordsFromText(c.text.data(), c.text.size()), c.result);
    EXPECT_EQ(commit_.userWords, c.words);
  }
  // A null text counts as empty whatever length comes with it.
  EXPECT_EQ(session_->addUserWordsFromText(nullptr, 3), kResultEmptyText);
  // An error from the core while adding a word becomes the result of the whole call.
  script_.results["addUserWordChecked 4"] = 111;
  EXPECT_EQ(session_->addUserWordsFromText(u"known ", 6), 111);
}

TEST_F(LearningTest, TheWordBeforeTheCursorIsLearnedAndAnalysed) {
  // The loop value serves twice: it switches the analysis off or on, and it is the number of
  // learnForIntentsB calls expected.
  for (const uint32_t analysis : {0u, 1u}) {
    SCOPED_TRACE(analysis);
    setText(u"hello world ");
    session_->setIntentsEnabled(analysis);
    script_.calls.clear();
    script_.learnedKinds.clear();
    EXPECT_EQ(session_->learnText(kLearnWordBeforeCursor), kResultSuccess);
    EXPECT_EQ(script_.count("learnCommittedWord"), 1);
    // The text ends in a space, yet the kind learned is a word: the separator before the cursor is
    // skipped and "world" is taken.
    EXPECT_EQ(script_.learnedKinds, std::vector<uint8_t>{kTokenWord});
    EXPECT_EQ(script_.count("learnForIntentsB 0"), static_cast<int>(analysis));
  }
  script_.calls.clear();
  EXPECT_EQ(session_->learnWordAtCursor(0), kResultSuccess);
  EXPECT_TRUE(script_.calls.empty());
}

TEST_F(LearningTest, ScannedTextIsLearnedInTheModeItsFlagsAsk) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> calls;
  };
  // In the recorded calls the last number is the 9 given to learnTextWithScanner and the one
  // before it is the mode: 1 when no mode flag is set, otherwise 2 or 4. The end flags wrap the
  // learning in endLearning calls of the same mode.
  const Case cases[] = {
      {0, {"learnCommittedTokens 1 9"}},
      {kLearnModeTwo, {"learnCommittedTokens 2 9"}},
      {kLearnModeFour | kLearnEndBefore | kLearnEndAfter,
       {"endLearning 4 9", "learnCommittedTokens 4 9", "endLearning 4 9"}},
      {kLearnEndOnly, {"endLearning 1 9"}},
  };
  TextScanner scanner(session_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // One scanner serves all the rounds, so it is prepared again before text is added; words of an
    // earlier round would otherwise be learned twice.
    ASSERT_EQ(session_->prepareTextScanner(&scanner), kResultSuccess);
    ASSERT_EQ(scanner.addText(u"good morning", 12), kResultSuccess);
    script_.calls.clear();
    commit_.learnedTokens.clear();
    EXPECT_EQ(session_->learnTextWithScanner(&scanner, nullptr, c.flags, nullptr, 9),
              kResultSuccess);
    EXPECT_EQ(script_.calls, c.calls);
    if (c.flags != kLearnEndOnly) {
      EXPECT_EQ(commit_.learnedTokens, (std::vector<std::u16string>{u"good", u"morning"}));
    }
  }
  // Both scanner functions refuse to work while the flag is off, even though the scanner still
  // holds text.
  setSessionEnabledFlag(0);
  EXPECT_EQ(session_->learnTextWithScanner(&scanner, nullptr, 0, nullptr, 9),
            kResultNotInitialised);
  EXPECT_EQ(session_->applyToScannedTokens(&scanner, nullptr, 0), kResultNotInitialised);
  setSessionEnabledFlag(1);
  EXPECT_EQ(session_->applyToScannedTokens(&scanner, nullptr, 0), kResultSuccess);
}

}  // namespace
}  // namespace sessiontest
