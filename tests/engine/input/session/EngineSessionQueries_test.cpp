// The session's queries beyond the key tests: the marked range and span of the word at the
// cursor, the debug dump lines, the walk over a token chain's text, and what the session hands
// on to the core for intents, context words and the CJK conversions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "TraceOutput.h"
#include "engine/core/ContextWordList.h"
#include "support/TraceRecorder.h"

namespace {

// Gives each test a ready session in session_. Tests that loop over cases assign a new one per
// round, so text, cursor and settings do not leak from one case into the next, whereas script_ is
// shared and has to be cleared by hand.
class SessionQueriesTest : public sessiontest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    session_ = makeSession();
  }
  // Sends one key event per unit through processKey, so the token list is built as in real typing.
  // A failing ASSERT ends this helper but not the test.
  void type(const std::u16string& units) {
    for (char16_t c : units) {
      KeyEvent event{kKeyFlagNoLearning, c, 0, 0};
      ASSERT_EQ(session_->processKey(&event, kClassifyCharacter, nullptr), kResultSuccess);
    }
  }
  // The word fields as the command interface asks for them, which rebuilds the context.
  void describe() {
    // The record is thrown away; what counts is that the request brings the text context up to
    // date. Tests that read textContext() or the marked range call this after typing and moving
    // the cursor.
    InputStateRecord record;
    record.requestMask = kStateWord;
    ASSERT_EQ(session_->getInputState(&record), kResultSuccess);
  }

  std::unique_ptr<EngineSession> session_;
};

TEST_F(SessionQueriesTest, TheMarkedRangeIsTheWordUpToTheCursor) {
  // The 9s are placeholders: the zeros and the flag expected below show that the call writes its
  // outputs even when nothing is composed.
  uint64_t start = 9;
  uint64_t end = 9;
  uint8_t flag = 9;
  ASSERT_EQ(session_->getMarkedRange(&start, &end, &flag, 0), kResultSuccess);
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  EXPECT_EQ(flag, 1) << "nothing composed";
  EXPECT_EQ(session_->getMarkedRange(nullptr, &end, &flag, 0), kResultBadArgument);

  struct Case {
    const char* name;
    std::u16string text;
    uint64_t cursor;
    uint64_t start;
    uint64_t end;
    uint64_t span;
  };
  // Start and end count from the beginning of the word, not of the text: "cd" begins at 3, so
  // cursor 4 gives an end of 4 - 3 = 1. The span covers the whole word wherever the cursor stands
  // in it, hence 2 in all three cases.
  const Case cases[] = {
      {"at the end of the last word", u"ab cd", 5, 0, 2, 2},
      {"inside the last word", u"ab cd", 4, 0, 1, 2},
      {"inside the first word", u"ab cd", 1, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = makeSession();
    type(c.text);
    ASSERT_EQ(session_->setCursorPosition(c.cursor), kResultSuccess);
    describe();
    ASSERT_EQ(session_->getMarkedRange(&start, &end, &flag, 0), kResultSuccess);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(flag, 0);
    uint64_t span = 0;
    ASSERT_EQ(session_->getMarkedSpan(&span, 0, &flag), kResultSuccess);
    EXPECT_EQ(span, c.span);
    EXPECT_EQ(flag, 0) << "no emoji";
  }
}

TEST_F(SessionQueriesTest, TheJoinModeTakesTheTrailingPunctuationIntoTheSpan) {
  type(u"cd,");
  // The cursor goes between "cd" and the comma. On its own the word spans 2 units; in join mode
  // the comma after it is counted too, which makes 3.
  ASSERT_EQ(session_->setCursorPosition(2), kResultSuccess);
  describe();
  uint64_t alone = 0;
  uint64_t joined = 0;
  uint8_t flag = 0;
  ASSERT_EQ(session_->getMarkedSpan(&alone, 0, &flag), kResultSuccess);
  ASSERT_EQ(session_->getMarkedSpan(&joined, kMarkedRangeJoin, &flag), kResultSuccess);
  EXPECT_EQ(alone, 2u);
  EXPECT_EQ(joined, 3u);
}

TEST_F(SessionQueriesTest, DumpLinesDescribeTheCursorAndTheComposition) {
  test::TraceRecorder trace;
  ASSERT_EQ(session_->dump(32), kResultSuccess);
  EXPECT_EQ(trace.text(), "Cr: O-1, S-1, E-1, F-1\n") << "nothing composed";
  type(u"ab cd");
  describe();
  // Emptied before each dump because the recorder keeps adding, and the comparison below is for
  // the exact text.
  trace.clear();
  ASSERT_EQ(session_->dump(32), kResultSuccess);
  // The offsets are those of the word at the cursor, so "ab cd" with the cursor at its end shows 2
  // and not 5.
  EXPECT_EQ(trace.text(), "Cr: O2, S0, E2, F0\n");
  trace.clear();
  ASSERT_EQ(session_->dumpDebugState(64), kResultSuccess) << "the command's dump reaches it";
  // Here the numbers are for the composition as a whole: five units, with the space included.
  EXPECT_EQ(trace.text().substr(0, 8), "EC5 EL5\n");
  // Entry 0 is the word at the cursor, so the listing starts from the end of the text and not from
  // "ab".
  EXPECT_NE(trace.text().find("0: L02 T01 D0x00000000 |cd|"), std::string::npos) << trace.text();
  EXPECT_NE(trace.text().find("0: Of5 LC"), std::string::npos) << trace.text();
  // The argument selects what is dumped, and a value that matches no dump is reported instead of
  // being ignored.
  EXPECT_EQ(session_->dump(3), kResultNoHandler);
  EXPECT_EQ(session_->dumpToken(nullptr, 0), kResultMissingObject);
}

// Shapes whose typed tokens and context tokens carry different kinds: a line break is typed kind
// 4 (the context's abbreviation) and becomes the context's sentence end 6; a CJK character is
// typed kind 5 (the context's boundary punctuation) and becomes a context run of kind 8. What the
// session reads as the context's node at the cursor must be the context's own.
struct KindShape {
  const char* name;
  std::u16string text;
  uint8_t typedKind;
  uint8_t contextKind;
};
const KindShape kKindShapes[] = {
    {"a line break", u"ab\n", kTokenLineBreak, kTokenSentenceEnd},
    {"a CJK character", u"ab\u4E2D", kTokenCjk, kTokenCjkRun},
};

TEST_F(SessionQueriesTest, TheContextsWordAtTheCursorIsFinishedLearnedAndDumped) {
  for (const KindShape& c : kKindShapes) {
    SCOPED_TRACE(c.name);
    session_ = makeSession();
    type(c.text);
    describe();
    // Both kinds are asserted before anything else, because the checks below prove something only
    // while the two lists disagree.
    ASSERT_EQ(session_->inputList()->current()->kind(), c.typedKind);
    const TokenNode* word = session_->textContext()->cursorWord().node;
    ASSERT_NE(word, nullptr);
    ASSERT_EQ(word->kind(), c.contextKind);

    test::TraceRecorder trace;
    ASSERT_EQ(session_->dump(64), kResultSuccess);
    // The fixed "T0" relies on kinds of one digit: 6 gives "T06 " and 8 gives "T08 ".
    const std::string expected = "0: L01 T0" + std::to_string(c.contextKind) + " ";
    EXPECT_NE(trace.text().find(expected), std::string::npos) << trace.text();

    // The two nodes get different ids, so the id the core is asked about tells which list the
    // session read.
    session_->textContext()->cursorWord().node->token()->setWordId(0x01000007);
    session_->inputList()->current()->token()->setWordId(0x01000009);
    script_.wordSourcesAsked.clear();
    // The tag itself is null here; the call is made for the id it passes to the core.
    EXPECT_EQ(session_->currentLanguageTag(), nullptr);
    EXPECT_EQ(script_.wordSourcesAsked, std::vector<WordId>{0x01000007});

    script_.learnedKinds.clear();
    ASSERT_EQ(session_->finishCurrentWord(0), kResultSuccess);
    // The kind passed on must be the context's. A session that took the typed node would report
    // the line break's kind 4 instead of 6.
    EXPECT_EQ(script_.learnedKinds, std::vector<uint8_t>{c.contextKind});
    EXPECT_EQ(word->state(), kWordStateClosed) << "no punctuation: the mark is state 4";
  }
}

// Pair learning around a deleted range hands the core context nodes: the word with the context's
// word-like nodes before it.
class KindRecordingLearner : public PairLearner {
 public:
  EngineResult learnPairFromTokens(TokenNode* earlier, TokenNode* previous,
                                   TokenNode* node) override {
    auto kind = [](const TokenNode* n) { return n != nullptr ? n->kind() : kTokenCleared; };
    pairs.push_back({kind(earlier), kind(previous), kind(node)});
    return kResultSuccess;
  }
  // The remaining calls succeed without a record, so pairs holds full token triples and nothing
  // else.
  EngineResult learnPairFromToken(TokenNode*, TokenNode*, TokenNode*, uint32_t) override {
    return kResultSuccess;
  }
  EngineResult setLearningContext(WordId) override { return kResultSuccess; }
  std::vector<std::vector<uint8_t>> pairs;
};

TEST_F(SessionQueriesTest, DeletionLearnsPairsOverTheContextsTokens) {
  for (const KindShape& c : kKindShapes) {
    SCOPED_TRACE(c.name);
    session_ = makeSession();
    KindRecordingLearner learner;
    session_->setPairLearner(&learner);
    // Adding "cd" puts the odd token in the middle, for example "ab", line break, "cd". The one
    // pair expected is then word, c.contextKind, word.
    type(c.text + u"cd");
    describe();
    WordId id = 0x01000001;
    for (TokenNode* n = session_->textContext()->firstNode(); n != nullptr; n = n->next()) {
      // Gives each context node a nonzero id of its own, counting up from the front of the chain.
      n->token()->setWordId(id++);
    }
    ASSERT_EQ(session_->deleteAround(1, 0, 1), kResultSuccess);
    const std::vector<std::vector<uint8_t>> expected{{kTokenWord, c.contextKind, kTokenWord}};
    EXPECT_EQ(learner.pairs, expected);
  }
}

TEST_F(SessionQueriesTest, NextTextUnitWalksTheChainsText) {
  type(u"ab cd.");
  TokenNode* node = session_->inputList()->firstNode();
  std::u16string walked;
  // nextTextUnit is static and keeps no state: the position inside the node lives in index, which
  // the caller hands back unchanged along with the returned node.
  uint64_t index = 0;
  // The guard turns a walk that does not end into a failed comparison instead of a hang; the text
  // needs only 6 steps.
  for (int guard = 0; node != nullptr && guard < 100; ++guard) {
    char16_t unit = 0;
    node = EngineSession::nextTextUnit(node, &unit, &index);
    walked += unit;
  }
  EXPECT_EQ(walked, u"ab cd.");
  // The index is back at 0 when the chain runs out, ready for another walk.
  EXPECT_EQ(index, 0u);
  char16_t unit = 1;
  EXPECT_EQ(EngineSession::nextTextUnit(nullptr, &unit, &index), nullptr);
  // Even for a null node the output is written: the 1 set before becomes 0.
  EXPECT_EQ(unit, 0);
}

TEST_F(SessionQueriesTest, ForwardersHandTheCoreItsArguments) {
  type(u"ab cd");
  describe();
  struct Case {
    const char* name;
    std::function<EngineResult()> call;
    std::string recorded;
  };
  int32_t known = 5;
  char16_t sentence[8] = {};
  char16_t text[4] = u"abc";
  const uint8_t lengths[] = {1, 0};
  // The recorded text includes the arguments, so "phraseUse 7 1 2" checks their values and order
  // as well as the name.
  const Case cases[] = {
      {"cjk option", [&] { return session_->setCjkInputOption(5); }, "setCjkInputOption 5"},
      {"intents of the committed text", [&] { return session_->learnForIntentsA(nullptr); },
       "learnForIntentsA"},
      {"intents of one word", [&] { return session_->learnForIntentsB(nullptr, 1); },
       "learnForIntentsB 1"},
      {"case matching", [&] { return session_->matchCase(text); }, "matchCase"},
      {"cjk word learning", [&] { return session_->learnCjkWord(u"x", 1, lengths, u"y", &known); },
       "learnCjkWord"},
      {"a phrase used", [&] { return session_->phraseUse(7, 1, 2); }, "phraseUse 7 1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_.calls.clear();
    // The answer is stored under the full recorded text. If an argument got lost on the way, the
    // key would not match and kResultNotFound would not come back.
    script_.results[c.recorded] = kResultNotFound;
    EXPECT_EQ(c.call(), kResultNotFound) << "the core's answer";
    EXPECT_EQ(script_.calls, std::vector<std::string>{c.recorded});
  }

  // The mode change drops the "ab cd" typed above, which is why the conversion sees 3 keys and not
  // 8.
  session_->setInputMode(kModePinyinSentence);
  for (char16_t c : std::u16string(u"abc")) {
    KeyEvent event{0, c, 0, 0};
    ASSERT_EQ(session_->processKey(&event, kClassifyCharacter, nullptr), kResultSuccess);
  }
  ASSERT_EQ(session_->convertSentence(sentence, 8), kResultSuccess);
  EXPECT_TRUE(script_.called("convertReadingToSentence 3")) << "the typed keys";
}

TEST_F(SessionQueriesTest, AddingACjkWordClearsTheCommittedPieces) {
  // Leaves the remains of an earlier commit behind: two piece lengths, one commit record and a
  // selected segment.
  InputRecord& in = session_->input();
  in.pieceLengths.count = 2;
  in.pieceLengths.length[0] = 3;
  ASSERT_EQ(session_->pushCommitRecord(1, u"ab", 2, 1, 1), kResultSuccess);
  in.selectedSegment = 4;
  // The core answers 89 only when it is given the piece lengths {3, 0}.
  script_.results["addCjkUserWord \x03"] = kResultBadBuffer;
  // The core reports an error, and the committed pieces are cleared all the same.
  EXPECT_EQ(session_->addCjkUserWord(u"w", u"r", nullptr), kResultBadBuffer);
  EXPECT_EQ(in.pieceLengths.count, 0);
  EXPECT_EQ(in.pieceLengths.length[0], 0);
  EXPECT_EQ(in.commitCount, 0u);
  EXPECT_EQ(in.selectedSegment, -1);
}

TEST_F(SessionQueriesTest, IntentsAreLoadedOnlyOnceEnabled) {
  // With intents off the call stops in the session and the core is not reached. The number in the
  // recorded name is the last argument, 0 here and 1 below.
  EXPECT_EQ(session_->loadIntentsWithOptions("/data", "1", "1", 0), kResultNotInitialised);
  EXPECT_FALSE(script_.called("loadIntentsWithOptions 0"));
  session_->setIntentsEnabled(1);  // the recording core has no intent data to load
  EXPECT_EQ(session_->loadIntentsWithOptions("/data", "1", "1", 1), kResultSuccess);
  EXPECT_TRUE(script_.called("loadIntentsWithOptions 1"));
}

// The intents queries find the word at the cursor themselves: nothing here rebuilds the text
// context after typing, as between two keys of the command interface.
struct CursorWordCase {
  // Shared by the two tests below. When asked is false, given is empty, because the recorded node
  // is reset before the query and nothing fills it.
  const char* name;
  std::u16string text;
  int64_t cursor;  // -1: where typing left it
  bool asked;
  std::u16string given;  // the text of the node the core was given
};

TEST_F(SessionQueriesTest, SentimentIsAskedForTheFinishedWordsBeforeTheCursor) {
  // The core is given the last finished token before the cursor. For "ab cd" that is the space,
  // since "cd" is still being typed, and for "ab cd " it is the trailing space. With the cursor in
  // or before the first word nothing is finished, so the core is not asked and the call still
  // succeeds.
  const CursorWordCase cases[] = {
      {"no text", u"", -1, false, u""},
      {"one word being typed", u"ab", -1, false, u""},
      {"a word being typed after another", u"ab cd", -1, true, u" "},
      {"a finished word", u"ab ", -1, true, u" "},
      {"two finished words", u"ab cd ", -1, true, u" "},
      {"the cursor in the second word", u"ab cd", 4, true, u" "},
      {"the cursor in the first word", u"ab cd", 1, false, u""},
      {"the cursor at the start", u"ab cd", 0, false, u""},
  };
  for (const CursorWordCase& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = makeSession();
    type(c.text);
    if (c.cursor >= 0) {
      ASSERT_EQ(session_->setCursorPosition(c.cursor), kResultSuccess);
    }
    script_.calls.clear();
    // script_ lives through all the cases, so the node of the previous one has to be forgotten
    // first.
    script_.intentsNode = {};
    // 7 is neither possible outcome: the scripted core answers 0.5, and the session itself writes
    // 0 when it does not ask.
    double sentiment = 7;
    EXPECT_EQ(session_->learnForIntentsC(&sentiment), kResultSuccess);
    EXPECT_EQ(script_.called("learnForIntentsC"), c.asked);
    EXPECT_EQ(script_.intentsNode.second, c.given);
    EXPECT_EQ(sentiment, c.asked ? 0.5 : 0.0) << "0 unless the core answers";
  }
  EXPECT_EQ(session_->learnForIntentsC(nullptr), kResultBadArgument);
}

TEST_F(SessionQueriesTest, TheCurrentWordIsAnalysedUpToTheCursor) {
  // Unlike the sentiment query, this one takes the token the cursor is in or right behind,
  // finished or not. With the cursor at 1 in "ab cd" the node is the whole "ab" and not just "a";
  // at 0 there is no unit before the cursor and nothing is asked.
  const CursorWordCase cases[] = {
      {"no text", u"", -1, false, u""},
      {"the word being typed", u"ab cd", -1, true, u"cd"},
      {"a finished word: its space", u"ab ", -1, true, u" "},
      {"the cursor inside the first word", u"ab cd", 1, true, u"ab"},
      {"the cursor before the first unit", u"ab cd", 0, false, u""},
  };
  for (const CursorWordCase& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = makeSession();
    session_->setIntentsEnabled(1);
    type(c.text);
    if (c.cursor >= 0) {
      ASSERT_EQ(session_->setCursorPosition(c.cursor), kResultSuccess);
    }
    script_.calls.clear();
    script_.intentsNode = {};
    EXPECT_EQ(session_->analyzeCurrentWord(), kResultSuccess);
    EXPECT_EQ(script_.called("learnForIntentsB 1"), c.asked) << "always as the last word";
    EXPECT_EQ(script_.intentsNode.second, c.given);
  }
  // The setting belongs to the session, so a new one starts with the analysis off, and the call is
  // refused before it reaches the core.
  session_ = makeSession();
  type(u"ab");
  script_.calls.clear();
  EXPECT_EQ(session_->analyzeCurrentWord(), kResultBadBuffer) << "the analysis is off";
  EXPECT_TRUE(script_.calls.empty());
}

TEST_F(SessionQueriesTest, ContextWordsStartFromAnEmptyList) {
  type(u"ab cd");
  describe();
  ContextWordList words;
  // An entry from an earlier use of the list. The core's "cd" must be the only word left, so the
  // session empties the list before passing it on.
  words.words.push_back(WideString(u"stale"));
  ASSERT_EQ(session_->collectContextWords(&words), kResultSuccess);
  EXPECT_TRUE(script_.called("collectContextWords 0"));
  ASSERT_EQ(words.words.size(), 1u) << "the stale word went first";
  EXPECT_EQ(std::u16string(words.words[0].data(), words.words[0].length()), u"cd");
  EXPECT_EQ(session_->collectContextWords(nullptr), kResultBadArgument);
}

TEST_F(SessionQueriesTest, TheCurrentNodeFlagIsSetOnlyInWordLanguages) {
  type(u"ab");
  EXPECT_FALSE(session_->currentTokenHasWordId());
  session_->setWordLanguageOverride(1);
  ASSERT_TRUE(session_->setCurrentNodeFlag(1));
  EXPECT_EQ(session_->inputList()->current()->flag(), 1u);
  // The call still answers true in another language, so a true result does not mean the flag was
  // changed: it keeps the 1 set before.
  session_->setWordLanguageOverride(0);
  EXPECT_TRUE(session_->setCurrentNodeFlag(0)) << "another language: nothing to set";
  EXPECT_EQ(session_->inputList()->current()->flag(), 1u);
}

}  // namespace
