// The text context over the default English locale data that the build makes from
// data/locale/engUS.txt.
#include "input/TextContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WordId.h"
#include "support/AllocationCounter.h"
#include "support/DefaultLocaleData.h"
#include "support/FakeInputListOwner.h"
#include "support/TokenListChecks.h"

namespace {

using textmodel::picture;

// Both limits exceed the number of spaces in the test texts, at most 50, so a selection with them
// is not cut short by a limit.
constexpr RangeLimits kWide{1000, 1000};

const LocaleRegistry& englishRegistry() { return textmodel::defaultLocales(); }

// The context keeps pointers to the input list and the sequence, so it is declared after them and
// destroyed before them. Tests type into the input, fill the sequence when something is being
// composed, choose a range and then rebuild the context from it.
class TextContextTest : public ::testing::Test {
 protected:
  // Runs after each test of the fixture, so a test that leaves either list badly linked fails even
  // when its own checks pass. Lists local to a test are not covered.
  void TearDown() override {
    EXPECT_EQ(textmodel::inputProblem(input_), "");
    EXPECT_EQ(textmodel::listProblem(context_), "");
  }

  // Adds the text one unit at a time, as typing would. A failed assertion leaves this helper but
  // not the calling test, which goes on with a partly typed text.
  void type(const std::u16string& text) {
    for (char16_t unit : text) ASSERT_EQ(input_.addCharacter(unit, 0, nullptr, 0, -1), 1);
  }

  // The text typed into a fresh list, the cursor put at cursor (-1: the end), the whole text
  // chosen and rebuilt with the cursor word located.
  std::string rebuild(const std::u16string& text, int64_t cursor = -1,
                      const char16_t* tag = nullptr) {
    // Both lists are emptied so that one case cannot affect the next. The sequence is left alone,
    // so a test that has filled it would carry its composition into the rebuild.
    input_.clear();
    context_.reset();
    type(text);
    if (cursor >= 0) {
      EXPECT_EQ(input_.moveCursorTo(static_cast<uint64_t>(cursor)), 1);
    }
    // The range has to be chosen first, because rebuild makes its tokens from the range selected
    // last.
    EXPECT_EQ(context_.selectRange(kWide, kWide), kResultSuccess);
    EXPECT_EQ(context_.rebuild(tag, true), kResultSuccess);
    EXPECT_EQ(textmodel::text(context_), text) << "the context holds the text of the range";
    return picture(context_);
  }

  Tokenizer tokenizer_;
  InputSequence sequence_;
  InputTokenList input_{&tokenizer_, nullptr};
  TextContext context_{&englishRegistry(), &input_, &sequence_};
};

// The expected strings give the text of a token, a slash and its kind, with blanks in quotes. The
// same mark gets a different kind by what follows it: the full stop of "end." is 5 at the end or
// at the cursor, but 6 before a space or a line break.
TEST_F(TextContextTest, RebuildJoinsPunctuationByTheEnglishRules) {
  struct Case {
    const char* name;
    std::u16string text;
    int64_t cursor;
    uint32_t option;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"apostrophe inside a word", u"don't", -1, 0, "don't/1"},
      {"apostrophe at the end while typing", u"don'", -1, 0, "don'/1"},
      {"apostrophe at the end while learning", u"don'", -1, 1, "don/1 '/3"},
      {"hyphen", u"well-known", -1, 0, "well-known/1"},
      {"listed abbreviation at the end", u"Dr.", -1, 0, "Dr./4"},
      {"listed abbreviation before a word", u"Dr.Who", -1, 0, "Dr./4 Who/1"},
      {"listed abbreviation before a space", u"Dr. X", -1, 0, "Dr./1 ' '/2 X/1"},
      {"decimal number", u"3.14", -1, 0, "3.14/1"},
      {"grouped number", u"1,000", -1, 0, "1,000/1"},
      {"sentence end before a space", u"end. Go", -1, 0, "end/1 ./6 ' '/2 Go/1"},
      {"sentence end before a line break", u"end.\nGo", -1, 0, "end/1 ./6 <000A>/6 Go/1"},
      {"full stop at the end of typing", u"end.", -1, 0, "end/1 ./5"},
      {"full stop at the cursor", u"end. Go", 4, 0, "end/1 ./5 ' '/2 Go/1"},
      {"question mark", u"why? no", -1, 0, "why/1 ?/6 ' '/2 no/1"},
      {"comma alone", u"hi, you", -1, 0, "hi/1 ,/3 ' '/2 you/1"},
      {"unlisted punctuation", u"a#b", -1, 0, "a/1 #/3 b/1"},
  };
  for (const Case& c : cases) {
    // Option 1 is the learning mode. There a trailing apostrophe stays apart, as no further letter
    // is awaited, while typing keeps it in the word.
    context_.exchangeOption(c.option);
    EXPECT_EQ(rebuild(c.text, c.cursor), c.expected) << c.name;
  }
  // The option stays set on the context until it is exchanged again, so the typing mode is put
  // back.
  context_.exchangeOption(kContextOptionTyping);
}

// Korean text does not join at the apostrophe, whatever the merged records say.
TEST_F(TextContextTest, KoreanTagKeepsTheApostropheApart) {
  TextContext context(&textmodel::defaultLocales(true), &input_, nullptr);
  type(u"don't");
  ASSERT_EQ(context.selectRange(kWide, kWide), kResultSuccess);
  ASSERT_EQ(context.rebuild(u"korkr", true), kResultSuccess);
  EXPECT_EQ(picture(context), "don/1 '/3 t/1");
  // The range is still selected, so a second rebuild replaces the tokens, and the tag alone makes
  // the difference.
  ASSERT_EQ(context.rebuild(u"engus", true), kResultSuccess);
  EXPECT_EQ(picture(context), "don't/1");

  // The input list keeps the apostrophe as a token of its own, so its first and last nodes are the
  // words on either side of it.
  const TokenNode* don = input_.firstNode();
  const TokenNode* t = input_.lastNode();
  EXPECT_FALSE(context.joinsWord(don, t, u"korkr", u'\'', 1));
  // The tag is compared without regard to case.
  EXPECT_FALSE(context.joinsWord(don, t, u"KORKR", u'\'', 1));
  EXPECT_TRUE(context.joinsWord(don, t, u"engus", u'\'', 1));
  // Starts at a value that is neither answer, so that a call which fails to write it is noticed.
  // The return value tells only whether the call worked; the answer is in breaks.
  uint32_t breaks = 9;
  // Offset 3 lies right after "don", the word that the character asked about would continue or
  // break.
  ASSERT_EQ(input_.moveCursorTo(3), 1);
  EXPECT_EQ(context.breaksWord(u'\'', &breaks, u"korkr"), 1);
  EXPECT_EQ(breaks, 1u);
  EXPECT_EQ(context.breaksWord(u'\'', &breaks, u"engus"), 1);
  EXPECT_EQ(breaks, 0u);
  EXPECT_EQ(context.breaksWord(u'x', &breaks, u"korkr"), 1);
  EXPECT_EQ(breaks, 0u);
  EXPECT_EQ(context.breaksWord(u' ', &breaks, u"engus"), 1);
  EXPECT_EQ(breaks, 1u);
  context.reset();
}

// The typed nodes are Dr, full stop, space, 3, space and x, at indexes 0 to 5. The question put to
// joinsWord is whether a punctuation mark between the two given nodes belongs to the word, and a
// null second node stands for the end of the text.
TEST_F(TextContextTest, JoiningRulesForTheTypingCode) {
  type(u"Dr. 3 x");
  const TokenNode* dr = input_.nodeAt(0);
  const TokenNode* three = input_.nodeAt(3);
  const TokenNode* space = input_.nodeAt(2);
  EXPECT_TRUE(context_.joinsWord(dr, space, nullptr, u'.', 1)) << "abbreviation";
  EXPECT_TRUE(context_.joinsWord(three, nullptr, nullptr, u'.', 1)) << "number while typing";
  context_.exchangeOption(kContextOptionLearning);
  EXPECT_FALSE(context_.joinsWord(three, nullptr, nullptr, u'.', 1)) << "number at the end";
  EXPECT_TRUE(context_.joinsWord(three, three, nullptr, u'.', 1)) << "number before a number";
  EXPECT_FALSE(context_.joinsWord(three, space, nullptr, u'.', 1));
  context_.exchangeOption(kContextOptionTyping);
  EXPECT_FALSE(context_.joinsWord(space, three, nullptr, u'\'', 1));
  EXPECT_FALSE(context_.joinsWord(dr, space, nullptr, u',', 1));
  // The distance is counted from the end of the text: the full stop of "e.g" is at index 1 of 3
  // units, which gives 2. A missing character gives a negative value, so callers must test the
  // sign first.
  EXPECT_EQ(distanceFromLastOccurrence(WideString(u"e.g"), u'.'), 2);
  EXPECT_LT(distanceFromLastOccurrence(WideString(u"eg"), u'.'), 0);
}

TEST_F(TextContextTest, CompositionBecomesOneKeyedToken) {
  type(u"hello wor");
  // "hello " takes up offsets 0 to 5, so the composed word covers 6 up to 9.
  sequence_.setStart(6);
  for (char16_t unit : std::u16string(u"wor")) sequence_.append(unit, kInputAttrAmbiguous, nullptr);
  sequence_.setEnd(9);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  EXPECT_EQ(picture(context_), "hello/1 ' '/2 wor/7");
  const Token* token = context_.lastNode()->token();
  // The tag must be checked before the downcast below, since a plain token has no attributes or
  // key records.
  ASSERT_EQ(token->typeTag(), KeyedToken::classTag());
  const auto* keyed = static_cast<const KeyedToken*>(token);
  EXPECT_EQ(keyed->attributes().length(), 3u);
  EXPECT_TRUE(keyed->attributeBit1(0) && keyed->attributeBit1(2));
  EXPECT_EQ(keyed->keyRecords().size(), 3u);
  EXPECT_EQ(context_.keyedPoolUsed(), 1u);
  EXPECT_EQ(context_.cursorWord().node, context_.lastNode());
}

// The composition starts at the t; the apostrophe before it joins words, so the composition
// reaches back over the word before the apostrophe.
TEST_F(TextContextTest, CompositionReachesBackOverJoiningPunctuation) {
  type(u"so don't");
  sequence_.setStart(3);
  const std::u16string typed = u"don't";
  const std::vector<uint8_t> attributes = {0, 0, 0, kInputAttrPunctuation, kInputAttrAmbiguous};
  // Gives the apostrophe at index 3 its punctuation attribute, which is read back as the second
  // attribute bit of the joined token.
  for (size_t i = 0; i < typed.size(); ++i) sequence_.append(typed[i], attributes[i], nullptr);
  bool composing = false;
  uint64_t start = 0;
  uint64_t end = 0;
  ASSERT_EQ(context_.compositionBounds(&composing, &start, &end, nullptr), 1);
  EXPECT_TRUE(composing);
  EXPECT_EQ(start, 3u);
  // The text is eight units long, and 7 is the offset of the "t", the last token the composition
  // reaches.
  EXPECT_EQ(end, 7u);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  EXPECT_EQ(picture(context_), "so/1 ' '/2 don't/7");
  const auto* keyed = static_cast<const KeyedToken*>(context_.lastNode()->token());
  EXPECT_EQ(keyed->attributes().length(), 5u);
  EXPECT_TRUE(keyed->attributeBit2(3));
}

// A typed token that begins before the sequence keeps each character's own attribute: the
// characters before the sequence get blank ones instead of a start that wraps around.
TEST_F(TextContextTest, CompositionTokenStartingBeforeTheSequenceStaysInStep) {
  type(u"xwor");
  // The sequence covers offsets 1 to 3 of a word that starts at 0. The token must therefore get
  // one blank attribute for the x and then the three typed ones, four in total.
  sequence_.setStart(1);
  for (char16_t unit : std::u16string(u"wor")) sequence_.append(unit, kInputAttrAmbiguous, nullptr);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  EXPECT_EQ(picture(context_), "xwor/7");
  const auto* keyed = static_cast<const KeyedToken*>(context_.firstNode()->token());
  ASSERT_EQ(keyed->attributes().length(), 4u);
  EXPECT_FALSE(keyed->attributeBit1(0));
  EXPECT_TRUE(keyed->attributeBit1(1) && keyed->attributeBit1(3));
  EXPECT_EQ(keyed->keyRecords().size(), 4u);
  EXPECT_EQ(context_.writeBackComposition(), 15) << "the word starts before the sequence";
  // The refused write leaves the input unchanged.
  EXPECT_EQ(textmodel::text(input_), u"xwor");
}

TEST_F(TextContextTest, WriteBackPutsTheSequencesCharactersIntoTheWordAndTheInput) {
  type(u"hello wxr");
  sequence_.setStart(6);
  // The sequence differs from the typed text in its second letter, so a successful write back is
  // seen as wxr turning into wor, in the context and the input alike.
  for (char16_t unit : std::u16string(u"wor")) sequence_.append(unit, kInputAttrAmbiguous, nullptr);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  ASSERT_EQ(context_.writeBackComposition(), 1);
  EXPECT_EQ(picture(context_), "hello/1 ' '/2 wor/7");
  EXPECT_EQ(textmodel::text(input_), u"hello wor");
  EXPECT_EQ(input_.cursor(), 9u);

  // A sequence longer than the word writes nothing past the word.
  sequence_.append(u'l', kInputAttrAmbiguous, nullptr);
  sequence_.append(u'd', kInputAttrAmbiguous, nullptr);
  ASSERT_EQ(context_.writeBackComposition(), 1);
  EXPECT_EQ(textmodel::text(input_), u"hello wor");
}

// The ids are carried from the context to the input node by node from the front, which works as
// long as both lists have the same tokens.
TEST_F(TextContextTest, CarryWordIdsStopsAtAWordThatTookInPunctuation) {
  rebuild(u"go to");
  context_.firstNode()->token()->setWordId(makeWordId(4, 2));
  context_.lastNode()->token()->setWordId(makeWordId(5, 2));
  ASSERT_EQ(context_.carryWordIds(), 1);
  EXPECT_EQ(input_.firstNode()->token()->wordId(), makeWordId(4, 2));
  EXPECT_EQ(input_.lastNode()->token()->wordId(), makeWordId(5, 2));

  rebuild(u"don't go");
  ASSERT_EQ(picture(context_), "don't/1 ' '/2 go/1");
  // One context node, "don't", stands for three input nodes, so the lists are out of step from the
  // start. Even "go", which looks the same in both, must get no id, because the walk has ended
  // before it.
  for (TokenNode* n = context_.firstNode(); n != nullptr; n = n->next()) {
    n->token()->setWordId(makeWordId(9, 2));
  }
  ASSERT_EQ(context_.carryWordIds(), 1);
  for (const TokenNode* n = input_.firstNode(); n != nullptr; n = n->next()) {
    EXPECT_EQ(n->token()->wordId(), 0u);
  }
}

// The include flag decides whether punctuation right after the word counts as part of it. With the
// cursor at 7, behind the comma, the bounds are 4 to 7 with it, but the empty range 7 to 7 without
// it. A cursor right before a word, as at 0 or 4, also gives an empty range with atStart set.
TEST_F(TextContextTest, WordBoundsAroundTheCursor) {
  struct Case {
    int64_t cursor;
    bool include;
    uint64_t start;
    uint8_t atStart;
    uint64_t end;
  };
  // say/1 ' '/2 hi/1 ,/3 ' '/2 you/1; offsets 0 3 4 6 7 8 11.
  const std::vector<Case> cases = {
      {5, false, 4, 0, 6}, {5, true, 4, 0, 7},   {6, false, 4, 0, 6},
      {7, false, 7, 1, 7}, {7, true, 4, 0, 7},   {0, false, 0, 1, 0},
      {2, false, 0, 0, 3}, {11, true, 8, 0, 11}, {4, false, 4, 1, 4},
  };
  for (const Case& c : cases) {
    rebuild(u"say hi, you", c.cursor);
    TextPosition start;
    TextPosition end;
    // Neither 0 nor 1, so an unwritten result fails the comparison.
    uint8_t atStart = 9;
    ASSERT_EQ(context_.wordBounds(&start, &end, &atStart, c.include), 1) << c.cursor;
    EXPECT_EQ(start.offset, c.start) << c.cursor << (c.include ? " include" : "");
    EXPECT_EQ(atStart, c.atStart) << c.cursor << (c.include ? " include" : "");
    EXPECT_EQ(end.offset, c.end) << c.cursor << (c.include ? " include" : "");
  }
}

TEST_F(TextContextTest, EditableWordRange) {
  rebuild(u"hi, you");
  TokenNode* hi = context_.nodeAt(0);
  TokenNode* comma = context_.nodeAt(1);
  TokenNode* space = context_.nodeAt(2);
  TokenNode* you = context_.nodeAt(3);
  // The comma directly after "hi" is edited together with it, while a space belongs to no word and
  // gives null.
  EXPECT_EQ(context_.findEditableWordStart(comma), hi);
  EXPECT_EQ(context_.findEditableWordStart(you), you);
  EXPECT_EQ(context_.findEditableWordStart(space), nullptr);
  EXPECT_EQ(context_.findEditableWordEnd(hi), comma);
  // The state on the word changes its end too: the comma no longer belongs to it.
  hi->setState(kWordStateLeft);
  EXPECT_EQ(context_.findEditableWordStart(comma), hi) << "a word of an open state at once";
  EXPECT_EQ(context_.findEditableWordEnd(hi), hi);
  EXPECT_EQ(TextContext::previousWordLikeNode(space), comma);
  EXPECT_EQ(TextContext::nextWordLikeNode(space), you);
  uint32_t id = 1;
  you->token()->setWordId(makeWordId(3, 2));
  // Returns the slot of the id found, here 2, the second argument of makeWordId. The third
  // argument names a slot to pass over; 0xFF excludes neither of those used here.
  EXPECT_EQ(findWordIdBefore(you, &id, 0xFF, 5), 2u);
  EXPECT_EQ(id, makeWordId(3, 2));
  EXPECT_EQ(findWordIdBefore(you, &id, 2, 5), 0u) << "an excluded slot";
  // A search without a result also clears the id, so the caller does not keep an old one.
  EXPECT_EQ(id, 0u);
}

// one/1 ' '/2 two/1 ./6 ' '/2 three/1 ' '/2 four/1 at offsets 0 3 4 7 8 9 14 15 (end 19).
TEST_F(TextContextTest, CursorPositionsAndTheRange) {
  rebuild(u"one two. three four");
  TextPosition position;
  EXPECT_EQ(context_.locateOffset(0, &position), 1);
  EXPECT_EQ(context_.locateOffset(99, &position), 0);
  // The range reaches the text's start, but its boundary is the full stop's offset.
  EXPECT_EQ(context_.rangeStart().offset, 0u);
  EXPECT_EQ(context_.rangeStart().boundary, 7u);
  // Offset 12 falls in "three", which starts at 9, hence node 5 and 3 units into the token.
  ASSERT_EQ(context_.moveCursorTo(12, &position), 1);
  EXPECT_EQ(position.node, context_.nodeAt(5));
  EXPECT_EQ(position.offsetInToken, 3u);
  EXPECT_EQ(context_.moveCursorTo(5, &position), 15) << "before the boundary";

  // Back from "four" to the sentence boundary, and one space beyond it.
  ASSERT_EQ(input_.moveCursorTo(19), 1);
  context_.reset();
  // The first limit counts spaces back from the cursor, the second those allowed beyond the
  // sentence boundary. The walk passes the spaces at 14 and 8, meets the full stop at 7 and takes
  // one more space, at 3, where the range starts.
  ASSERT_EQ(context_.selectRange({10, 1}, {10, 1}), 1);
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  EXPECT_EQ(picture(context_), "' '/2 two/1 ./6 ' '/2 three/1 ' '/2 four/1");
  EXPECT_EQ(context_.rangeStart().offset, 3u);
  EXPECT_EQ(context_.rangeStart().boundary, 7u);
  EXPECT_EQ(context_.cursorWord().node, context_.lastNode());
  EXPECT_TRUE(context_.hasCursorWord());
  // Two spaces back at most.
  context_.reset();
  ASSERT_EQ(context_.selectRange({2, 0}, {2, 0}), 1);
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  EXPECT_EQ(picture(context_), "' '/2 three/1 ' '/2 four/1");

  // Before its first rebuild a context has no nodes, yet offset 0 is a valid place in it, reported
  // with a null node.
  TextContext empty(&englishRegistry(), &input_, nullptr);
  EXPECT_EQ(empty.locateOffset(0, &position), 1);
  EXPECT_EQ(position.node, nullptr);
  EXPECT_TRUE(empty.hasCursorWord());
  // Without locale data a range cannot be chosen, and the call returns an error code instead.
  TextContext noLocales(nullptr, &input_, nullptr);
  EXPECT_EQ(noLocales.selectRange(kWide, kWide), 18);
}

// ab ' ' cd \n ef ' ' gh \n ij at offsets 0 2 3 5 6 8 9 11 12: learning walks line by line.
TEST_F(TextContextTest, LineWalksEndAtTheLineLimit) {
  type(u"ab cd\nef gh\nij");
  TextPosition start;
  ASSERT_EQ(input_.moveCursorTo(0), 1);
  // The walks start from a described position, so the cursor is moved and its token described
  // before them.
  ASSERT_EQ(context_.describeCurrentToken(&start), 1);
  constexpr uint64_t kNoLimit = UINT64_MAX;
  TextPosition end;
  // The third limit counts lines: 1 stops at the first line break, node 3 at offset 5, and 2 at
  // the next, node 7 at offset 11.
  ASSERT_EQ(context_.findLinesForward(start, {kNoLimit, 0, 1}, &end), 1);
  EXPECT_EQ(end.node, input_.nodeAt(3));
  EXPECT_EQ(end.boundary, 5u);
  ASSERT_EQ(context_.findLinesForward(start, {kNoLimit, 0, 2}, &end), 1);
  EXPECT_EQ(end.node, input_.nodeAt(7));
  EXPECT_EQ(end.offset, 11u);
  // The space limit is met before the line limit. Line breaks do not count as spaces, so the
  // second space is node 5 and not the break at node 3.
  ASSERT_EQ(context_.findLinesForward(start, {2, 0, 5}, &end), 1);
  EXPECT_EQ(end.node, input_.nodeAt(5)) << "the second space";

  ASSERT_EQ(input_.moveCursorTo(14), 1);
  ASSERT_EQ(context_.describeCurrentToken(&start), 1);
  ASSERT_EQ(context_.findLinesBackward(start, {kNoLimit, 0, 1}, &end), 1);
  EXPECT_EQ(end.node, input_.nodeAt(7));
  EXPECT_EQ(end.boundary, 11u);
  // Nine lines are more than the text has; running out of text still counts as success.
  ASSERT_EQ(context_.findLinesBackward(start, {kNoLimit, 0, 9}, &end), 1);
  EXPECT_EQ(end.node, input_.firstNode()) << "runs to the text's start";
  EXPECT_EQ(end.offset, 0u);
}

TEST_F(TextContextTest, ThePoolServesAHundredTokensAndTheHeapTheRest) {
  std::u16string text = u"a";
  for (int i = 0; i < 50; ++i) text += u",a";  // 101 tokens
  type(text);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  // Created after typing and selecting, so that it counts the allocations of the rebuild alone.
  alloccount::AllocationCounter counter;
  ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  EXPECT_GT(counter.engineCount(), 0u) << "the 101st token";
  EXPECT_EQ(context_.count(), 101u);
  EXPECT_EQ(context_.poolUsed(), kContextPoolNodes);
  // Clearing hands the nodes back to both pools, so the next rebuild can again be served from
  // them.
  context_.clearTokens();
  EXPECT_EQ(context_.poolUsed(), 0u);
  EXPECT_EQ(context_.keyedPoolUsed(), 0u);
  EXPECT_TRUE(context_.isEmpty());
}

TEST_F(TextContextTest, ARebuildOfAHundredTokensAllocatesNothing) {
  const std::u16string word(32, u'w');
  // Fifty words and fifty spaces make 100 tokens, exactly what the pool holds; one more would need
  // the heap.
  for (int i = 0; i < 50; ++i) type(word + u" ");
  // The last four letters are being composed.
  sequence_.setStart(input_.textLength() - 5);
  for (int i = 0; i < 4; ++i) sequence_.append(u'w', kInputAttrAmbiguous, nullptr);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  alloccount::AllocationCounter counter;
  // Repeated because the later rounds must reuse the nodes given back by the round before, not
  // just draw fresh ones from the pool.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(context_.rebuild(nullptr, true), 1);
  }
  EXPECT_EQ(counter.engineCount(), 0u);
  EXPECT_EQ(counter.count(), 0u) << "nor any other allocation of the process";
  EXPECT_EQ(context_.count(), 100u);
  EXPECT_EQ(context_.keyedPoolUsed(), 1u);
}

// Beyond the pool a node comes from the heap; when it cannot be had the rebuild says so and the
// list built so far stays sound until the next clear.
TEST_F(TextContextTest, ARebuildWithoutMemoryStopsWithTheListSound) {
  std::u16string text = u"a";
  for (int i = 0; i < 50; ++i) text += u",a";
  type(text);
  ASSERT_EQ(context_.selectRange(kWide, kWide), 1);
  {
    // The failure lasts as long as the counter, so the block must end before the rebuild below,
    // which needs the heap for its 101st node.
    alloccount::AllocationCounter counter;
    // Zero makes the first engine allocation fail. The pool needs none, so the first hundred
    // tokens are still built.
    counter.failEngineAllocationsAfter(0);
    EXPECT_EQ(context_.rebuild(nullptr, true), kResultOutOfMemory);
  }
  EXPECT_EQ(context_.count(), kContextPoolNodes);
  EXPECT_EQ(textmodel::listProblem(context_), "");
  EXPECT_EQ(context_.rebuild(nullptr, true), kResultSuccess);
  EXPECT_EQ(context_.count(), 101u);
}

// A mark on a typed word that an edit consumed is learned when the next token is made, with the
// word now at the main context's cursor as the accepted text.
TEST_F(TextContextTest, PendingMarkIsLearnedThroughTheOwner) {
  textmodel::FakeInputListOwner owner;
  InputTokenList input(&tokenizer_, &owner);
  TextContext context(&englishRegistry(), &input, nullptr);
  // Set afterwards because the three refer to each other: the input needs the owner, the context
  // needs the input, and the owner reads the accepted word from the context.
  owner.context = &context;
  for (char16_t unit : std::u16string(u"teh")) input.addCharacter(unit, 0, nullptr, 0, -1);
  // The flag hands the text over to the mark, so the test must not free it.
  ASSERT_EQ(input.addMark(input.firstNode(), new WideString(u"teh"), kMarkOwnsText), 1);
  ASSERT_EQ(input.addCharacter(u'n', 0, nullptr, 0, -1), 1);
  ASSERT_NE(input.marks()->current(), nullptr) << "the edit took the mark";
  // The rebuild brings the context up to date, so that the word at its cursor is "tehn" when the
  // mark is learned.
  ASSERT_EQ(context.selectRange(kWide, kWide), 1);
  ASSERT_EQ(context.rebuild(nullptr, true), 1);
  // The owner looks the accepted word up here; the 3 in its id is the slot expected below.
  owner.words = {{u"tehn", makeWordId(12, 3)}};
  // A space cannot extend the word, so it makes a new token, and that triggers the learning.
  ASSERT_EQ(input.addCharacter(u' ', 0, nullptr, 0, -1), 1);
  ASSERT_EQ(owner.learned.size(), 1u);
  EXPECT_EQ(owner.learned[0].typed, u"teh");
  EXPECT_EQ(owner.learned[0].accepted, u"tehn");
  EXPECT_EQ(owner.learned[0].slot, 3);
  // Once learned, the mark is gone, so a later token does not learn it again.
  EXPECT_EQ(input.marks()->current(), nullptr);
  context.reset();
}

}  // namespace
