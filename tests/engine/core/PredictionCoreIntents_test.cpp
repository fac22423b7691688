// The prediction core's learning paths into the intents engine, over a recording intents engine:
// which words before the cursor are collected, and what each path asks of the engine.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "LearningFixture.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/SourceCandidateBuilders.h"

namespace {

using Texts = std::vector<std::u16string>;

// Adds a recording intents engine to the learning fixture. Tests build a chain of committed nodes
// with chain(), pass its last node as the cursor and then compare either the tokens the core
// collected or the calls the engine recorded.
class IntentsTest : public learningtest::LearningFixture {
 protected:
  // Runs before any SetUp, on the core that the base fixture owns.
  IntentsTest() {
    core_.setIntentEngine(&intents_);
    core_.setCandidateBuilders(&builders_);
  }

  // Copies each text by its stated length, so the comparison doesn't depend on a terminating zero
  // in the token.
  Texts collected() {
    Texts texts;
    for (const Token* token : core_.intentTokens())
      texts.emplace_back(token->textData(), token->textLength());
    return texts;
  }

  coretest::FakeIntentEngine intents_;
  SourceCandidateBuilders builders_;
};

TEST_F(IntentsTest, TheWordsBeforeTheCursorAreCollectedInReadingOrder) {
  // The cases together describe a walk back from the cursor: spaces and commas are passed over, a
  // composition (kind 7) ends the walk, so "old" before it is lost, and of the eight words a to h
  // the six nearest the cursor, c to h, remain.
  struct Case {
    const char* name;
    std::vector<learningtest::Committed> text;
    // Without force, a cursor standing directly on a word collects nothing, since that word may
    // still be growing. With 1 the word at the cursor is taken too and counts towards the six.
    uint8_t force;
    Texts words;
    // Stays 1 when one space follows the sentence end, so the flag doesn't depend on the boundary
    // being the very last node.
    uint8_t sentenceEnd;
  } cases[] = {
      {"at a sentence end",
       {{1, u"we"}, {2, u" "}, {1, u"love"}, {1, u"tea"}, {5, u"."}},
       0,
       {u"we", u"love", u"tea"},
       1},
      {"at a space after a sentence end",
       {{1, u"we"}, {1, u"tea"}, {5, u"."}, {2, u" "}},
       0,
       {u"we", u"tea"},
       1},
      {"at a space", {{1, u"we"}, {1, u"tea"}, {2, u" "}}, 0, {u"we", u"tea"}, 0},
      {"at a word", {{1, u"we"}, {1, u"tea"}}, 0, {}, 0},
      {"at a word, forced", {{1, u"we"}, {1, u"tea"}}, 1, {u"we", u"tea"}, 0},
      {"over punctuation",
       {{1, u"tea"}, {3, u","}, {1, u"cake"}, {2, u" "}},
       0,
       {u"tea", u"cake"},
       0},
      {"up to a composition", {{1, u"old"}, {7, u"ab"}, {1, u"tea"}, {2, u" "}}, 0, {u"tea"}, 0},
      {"six words at most",
       {{1, u"a"},
        {1, u"b"},
        {1, u"c"},
        {1, u"d"},
        {1, u"e"},
        {1, u"f"},
        {1, u"g"},
        {1, u"h"},
        {2, u" "}},
       0,
       {u"c", u"d", u"e", u"f", u"g", u"h"},
       0},
      {"with the word at the cursor",
       {{1, u"a"}, {1, u"b"}, {1, u"c"}, {1, u"d"}, {1, u"e"}, {1, u"f"}, {1, u"g"}, {1, u"h"}},
       1,
       {u"c", u"d", u"e", u"f", u"g", u"h"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chain(c.text);
    // Neither 0 nor 1, so a flag left unwritten fails the comparison below.
    uint8_t sentenceEnd = 9;
    ASSERT_EQ(core_.collectIntentTokens(nodes_.back().get(), c.force, &sentenceEnd),
              kResultSuccess);
    // One core serves all the cases, so this also shows that a collection replaces the words of
    // the one before and doesn't add to them.
    EXPECT_EQ(collected(), c.words);
    EXPECT_EQ(sentenceEnd, c.sentenceEnd);
  }

  // The last case left c to h in the core. An empty list after this call therefore means that the
  // old words were dropped, not just that no new ones came. The flag pointer may be null.
  intents_.loaded = false;
  chain({{1, u"tea"}, {2, u" "}});
  ASSERT_EQ(core_.collectIntentTokens(nodes_.back().get(), 1, nullptr), kResultSuccess);
  EXPECT_TRUE(collected().empty()) << "nothing without a loaded model";
  intents_.loaded = true;
  EXPECT_EQ(core_.collectIntentTokens(nullptr, 1, nullptr), kResultMissingObject);
}

// The paths treat a failed match differently. The committed text clears the phrases, matches node
// by node, and a failure merely stops the matching while the text is still sent. The typed text
// matches once, and a failure is returned before anything is sent.
TEST_F(IntentsTest, EachPathAsksTheEngineItsOwnSteps) {
  using Calls = std::vector<std::string>;
  // Four nodes, the space and the full stop included, which is why the committed path below
  // records four matches although only two words are collected.
  chain({{1, u"we"}, {2, u" "}, {1, u"tea"}, {5, u"."}});
  TokenNode* last = nodes_.back().get();
  double sentiment = 0;
  struct Case {
    const char* name;
    uint32_t value;  // the engine's intents value; 1 switches the attribute phrases on
    // 1 lets the matching go on; 3 stands for any other answer.
    EngineResult match;
    // Kept as a callable so that it runs only after the loop has set the engine's answers for its
    // case.
    std::function<EngineResult()> path;
    EngineResult result;
    Calls calls;
  } cases[] = {
      {"the committed text", 0, 1, [&] { return core_.learnForIntentsA(last); }, 1, {"committed"}},
      {"the committed text with attribute phrases, from the last node back",
       1,
       1,
       [&] { return core_.learnForIntentsA(last); },
       1,
       {"clear phrases", "match 1 0", "match 1 0", "match 1 0", "match 1 0", "committed"}},
      {"the phrases stop at the first other answer",
       1,
       3,
       [&] { return core_.learnForIntentsA(last); },
       1,
       {"clear phrases", "match 1 0", "committed"}},
      {"the typed text", 0, 1, [&] { return core_.learnForIntentsB(last, 1); }, 1, {"typed 1 1"}},
      {"the typed text with attribute phrases",
       1,
       1,
       [&] { return core_.learnForIntentsB(last, 0); },
       1,
       {"match 0 0", "typed 1 0"}},
      {"a failed match ends the typed text",
       1,
       3,
       [&] { return core_.learnForIntentsB(last, 1); },
       3,
       {"match 0 1"}},
      {"the sentiment",
       1,
       1,
       [&] { return core_.learnForIntentsC(last, &sentiment); },
       1,
       {"score"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is shared between the cases, so the record is emptied to leave just the calls of
    // this one.
    intents_.calls.clear();
    intents_.intents = c.value;
    intents_.matchResult = c.match;
    EXPECT_EQ(c.path(), c.result);
    EXPECT_EQ(intents_.calls, c.calls);
  }
  // The space and the full stop went through the matching but are not among the texts the engine
  // received.
  EXPECT_EQ(intents_.texts, (Texts{u"we", u"tea"}));
  EXPECT_EQ(intents_.dictionary, english_.get()) << "the current language's dictionary";
  EXPECT_EQ(sentiment, 0.75);
  // The place for the sentiment is required; null is refused with its own result.
  EXPECT_EQ(core_.learnForIntentsC(last, nullptr), kResultNullText);
}

}  // namespace
