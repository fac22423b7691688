// The word analysis of the intent engine on the default English (India) data.
#include <gtest/gtest.h>

#include "DefaultIntentsData.h"

namespace {

using intentstest::narrow;

// GoogleTest builds a new fixture for each test, so each one loads its own engine and no window,
// history or count carries over.
class IntentAnalysisTest : public ::testing::Test, public intentstest::DefaultIntents {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so a data file that did not load is
  // reported once instead of as a string of wrong results.
  void SetUp() override { ASSERT_TRUE(ready()); }
};

constexpr uint32_t kRemind = 9;
constexpr uint32_t kCall = 2;
constexpr uint32_t kNavigate = 1;
// Category ids hold one level per byte: 459008 is 0x070100, 262400 is 0x040100 and 65792 is
// 0x010100, each a second-level category.
constexpr uint32_t kReminders = 459008;
constexpr uint32_t kCalls = 262400;
constexpr uint32_t kRoad = 65792;

TEST_F(IntentAnalysisTest, CommittedTextYieldsItsIntents) {
  const struct {
    std::u16string text;
    uint32_t intent;
    uint32_t category;
    std::u16string timePhrase;
  } cases[] = {
      {u"remind me about the dentist tomorrow", kRemind, kReminders, u"tomorrow"},
      {u"call mom", kCall, kCalls, u""},
      {u"navigate to london", kNavigate, kRoad, u""},
      {u"take me to boston tonight", kNavigate, kRoad, u"tonight"},
      {u"hello how are you", 0, 0, u""},
      // Positive enough to be left alone: no word is analysed.
      {u"book a really great amazing flight", 0, 0, u""},
  };
  for (const auto& c : cases) {
    // The cases share one engine. Without the reset the results of "take me to boston tonight"
    // would still come out for "hello how are you", which expects none.
    engine_.resetIntents();
    ASSERT_EQ(commit(c.text), kResultSuccess);
    const std::vector<IntentResult> out = intents();
    // Intent 0 marks a case with no expected result; skipping the rest avoids reading out[0] of an
    // empty list.
    if (c.intent == 0) {
      EXPECT_TRUE(out.empty()) << narrow(c.text);
      continue;
    }
    ASSERT_FALSE(out.empty()) << narrow(c.text);
    EXPECT_EQ(out[0].intent, c.intent) << narrow(c.text);
    EXPECT_EQ(out[0].category, c.category) << narrow(c.text);
    EXPECT_EQ(out[0].timePhraseText, c.timePhrase) << narrow(c.text);
  }
}

TEST_F(IntentAnalysisTest, PositiveCommittedTextIsNotAnalysed) {
  // Confirms the premise first: the text scores at least 0.6. The empty window then shows that
  // analysis was skipped, not that it merely found no intent.
  EXPECT_GE(sentiment(u"book a really great amazing flight"), 0.6);
  commit(u"book a really great amazing flight");
  EXPECT_TRUE(engine_.window().empty());
  EXPECT_TRUE(engine_.currentResults().empty());
}

TEST_F(IntentAnalysisTest, TypedTextIsAnalysedWordByWord) {
  // The steps run in order on one engine and each passes the whole text so far, as typing does.
  // The expected sizes depend on the steps before, so a step cannot be moved or removed alone.
  const struct {
    std::u16string text;
    size_t window;
    size_t results;
    bool lastIsNew;
  } steps[] = {
      {u"call", 1, 0, false},
      {u"call my", 2, 0, false},
      {u"call my dad", 3, 1, true},
      // The same words again: nothing analysed, the flags stay cleared.
      {u"call my dad", 3, 1, true},
      {u"call my dad now", 4, 1, false},
      // An earlier word edited: the window starts again from the new text; the result is the
      // same phrase with the same intent, so it is not new.
      {u"ring my dad", 3, 1, false},
  };
  for (const auto& s : steps) {
    ASSERT_EQ(type(s.text), kResultSuccess);
    EXPECT_EQ(engine_.window().size(), s.window) << narrow(s.text);
    // Must be fatal, because back() below is undefined on an empty list.
    ASSERT_EQ(engine_.currentResults().size(), s.results) << narrow(s.text);
    if (s.results != 0) {
      EXPECT_EQ(engine_.currentResults().back().isNew != 0, s.lastIsNew) << narrow(s.text);
    }
  }
  // The front word proves that the window was rebuilt from the edited text and not extended. One
  // result is now in the history while another is current.
  EXPECT_EQ(engine_.window().front().text, u"ring");
  EXPECT_EQ(engine_.history().size(), 1u);
}

TEST_F(IntentAnalysisTest, ThreeWordTimePhraseMergesIntoItsLastWord) {
  commit(u"remind me about the meeting in an hour");
  const std::vector<IntentToken>& window = engine_.window();
  // Merging keeps one slot per word: "in" and "an" (slots 5 and 6) lose their text but stay, so
  // the window still has 8 entries. Slot 7, "hour", carries the phrase with length 3 and the two
  // earlier words.
  ASSERT_EQ(window.size(), 8u);
  EXPECT_EQ(window[7].sequenceLength, 3);
  EXPECT_EQ(window[7].phraseWords, (std::vector<std::u16string>{u"in", u"an"}));
  EXPECT_TRUE(window[5].text.empty());
  EXPECT_TRUE(window[6].text.empty());
  EXPECT_EQ(window[7].timePhraseOffset, 0);
  const std::vector<IntentResult> out = intents();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].category, 459008u);
  EXPECT_EQ(out[0].timePhraseText, u"in an hour");
}

TEST_F(IntentAnalysisTest, FourteenthWordMovesTheOldestResultsToTheHistory) {
  const std::u16string thirteen = u"weather and then we will see if it works out fine or not";
  // Types a growing prefix up to each space: "weather", "weather and" and so on, 12 in all. The
  // last word has no space after it, so the full text is typed after the loop as the 13th step.
  for (size_t end = thirteen.find(u' '); end != std::u16string::npos;
       end = thirteen.find(u' ', end + 1))
    type(thirteen.substr(0, end));
  type(thirteen);
  EXPECT_EQ(engine_.window().size(), 13u);
  EXPECT_TRUE(engine_.history().empty());
  EXPECT_EQ(engine_.currentResults().front().phraseWords.back(), u"weather");
  // The window is full at 13 words, so the 14th pushes out "weather" and "and" becomes the front.
  // The result that ended in "weather" moves to the history instead of being lost.
  type(thirteen + u" at");
  EXPECT_EQ(engine_.window().size(), 13u);
  EXPECT_EQ(engine_.window().front().text, u"and");
  ASSERT_EQ(engine_.history().size(), 1u);
  EXPECT_EQ(engine_.history().back().phraseWords.back(), u"weather");
}

TEST_F(IntentAnalysisTest, HistoryKeepsTheLastHundredResults) {
  // Runs well past the limit, with no text following itself. The exact size below then shows that
  // old entries are dropped as new ones come in.
  for (int i = 0; i < 120; ++i) commit(i % 2 == 0 ? u"call mom" : u"call dad");
  commit(u"hello");
  EXPECT_EQ(engine_.history().size(), kHistoryLimit);
}

TEST_F(IntentAnalysisTest, SentimentOfTypicalTexts) {
  EXPECT_GT(sentiment(u"this was a really great trip"), 0.5);
  EXPECT_LT(sentiment(u"the food was terrible"), 0.5);
  // One good and one bad word do not cancel out here: the text still falls below the neutral 0.5.
  EXPECT_LT(sentiment(u"it was good but the room was dirty"), 0.5);
  // No words gives exactly the neutral value, not the -1 that sentiment() starts from.
  EXPECT_DOUBLE_EQ(sentiment(u""), 0.5);
}

}  // namespace
