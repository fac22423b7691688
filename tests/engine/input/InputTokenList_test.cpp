/*
 * Types, moves, deletes, splits and merges in a token list, then compares what is left with the
 * expected tokens and cursor. Tokens are compared through picture(), which writes a token as its
 * text, a slash and its kind number, as in ab/1; blanks are quoted and units such as line breaks
 * or emoji halves appear in hex. A cursor has three views that must agree: the position in the
 * text, the index of its token and the offset in that token. inputProblem() gives an empty string
 * for a consistent list and is run after the edits.
 */
#include "input/InputTokenList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "support/FakeInputListOwner.h"
#include "support/TokenListChecks.h"

namespace {

using textmodel::picture;

// One character but two UTF-16 units, D83D and DE00, so it counts as 2 in lengths and cursor
// positions, and two of them make 4.
const std::u16string kGrin = u"\U0001F600";

class InputTokenListTest : public ::testing::Test {
 protected:
  // Runs also after a test that an ASSERT ended early, but sees list_ alone. A list declared
  // inside a test needs its own inputProblem() call before it goes out of scope.
  void TearDown() override { EXPECT_EQ(textmodel::inputProblem(list_), ""); }

  // Types each unit as a key without flags.
  void type(const std::u16string& text) {
    // The final -1 leaves the kind of the character to the list; a caller can pass a kind instead.
    for (char16_t unit : text) ASSERT_EQ(list_.addCharacter(unit, 0, nullptr, 0, -1), 1);
  }
  void expectCursor(uint64_t cursor, uint64_t index, uint64_t offset) {
    EXPECT_EQ(list_.cursor(), cursor);
    EXPECT_EQ(list_.currentIndex(), index);
    EXPECT_EQ(list_.offsetInToken(), offset);
    EXPECT_EQ(list_.current(), list_.nodeAt(index));
  }

  Tokenizer tokenizer_;
  textmodel::FakeInputListOwner owner_;
  // The list is given the address of tokenizer_, so it stands after it: members are destroyed in
  // reverse order and the list goes first. It has no owner; tests that need owner_ build a list of
  // their own.
  InputTokenList list_{&tokenizer_, nullptr};
};

// At the border of two tokens the cursor counts as the end of the left one. In "ab cd" position 2
// is index 0, offset 2, not index 1, offset 0; offset 0 occurs only at position 0. A target past
// the text, such as 99, is cut to 5.
TEST_F(InputTokenListTest, CursorBelongsToTheTokenOnItsLeft) {
  type(u"ab cd");
  ASSERT_EQ(picture(list_), "ab/1 ' '/2 cd/1");
  struct Case {
    uint64_t target;
    EngineResult result;
    uint64_t cursor, index, offset;
  };
  const std::vector<Case> cases = {
      {2, 1, 2, 0, 2}, {3, 1, 3, 1, 1}, {0, 1, 0, 0, 0},  {4, 1, 4, 2, 1},
      {1, 1, 1, 0, 1}, {5, 1, 5, 2, 2}, {99, 1, 5, 2, 2}, {3, 1, 3, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list_.moveCursorTo(c.target), c.result) << c.target;
    expectCursor(c.cursor, c.index, c.offset);
  }
  EXPECT_EQ(list_.nodeAtCursor(), list_.nodeAt(1));
}

TEST_F(InputTokenListTest, StepsStopAtTheEndsOfTheText) {
  type(u"ab cd");
  ASSERT_EQ(list_.moveCursorTo(1), 1);
  EXPECT_EQ(list_.stepBackward(), 1);
  expectCursor(0, 0, 0);
  EXPECT_EQ(list_.stepBackward(), 15);
  EXPECT_EQ(list_.stepForward(), 1);
  EXPECT_EQ(list_.stepForward(), 1);
  EXPECT_EQ(list_.stepForward(), 1);
  expectCursor(3, 1, 1);
  EXPECT_EQ(list_.stepBackward(), 1);
  expectCursor(2, 0, 2);
  ASSERT_EQ(list_.moveCursorTo(5), 1);
  EXPECT_EQ(list_.stepForward(), 15);
  EXPECT_EQ(list_.moveCursorBy(-5), 1);
  expectCursor(0, 0, 0);
  EXPECT_EQ(list_.moveCursorBy(4), 1);
  expectCursor(4, 2, 1);
  // moveCursorBy refuses a target outside the text instead of cutting it as moveCursorTo does:
  // from 4, plus 2 is 6 and minus 5 is -1, both outside 0 to 5, and the cursor stays at 4.
  EXPECT_EQ(list_.moveCursorBy(2), 13) << "beyond the text";
  EXPECT_EQ(list_.moveCursorBy(-5), 13);
  expectCursor(4, 2, 1);

  InputTokenList empty(&tokenizer_, nullptr);
  EXPECT_EQ(empty.stepForward(), 18);
  EXPECT_EQ(empty.stepBackward(), 18);
  EXPECT_EQ(empty.moveCursorTo(0), 1);
  // With no token to stand in, a target past the end is not cut but answers 0.
  EXPECT_EQ(empty.moveCursorTo(1), 0);
}

TEST_F(InputTokenListTest, TypingJoinsOrStartsTokens) {
  struct Case {
    const char* name;
    std::function<void(InputTokenList&)> setUp;
    std::u16string typed;
    std::string expected;
    uint64_t textLength, cursor, offset;
  };
  const auto fold = [](InputTokenList& list) {
    list.setCrLfFold(1);
    list.setLineBreakReplacement(kLineSeparator);
  };
  const auto none = [](InputTokenList&) {};
  const std::vector<Case> cases = {
      {"words and a space", none, u"ab c", "ab/1 ' '/2 c/1", 4, 4, 1},
      {"two full stops", none, u"..", "./3 ./3", 2, 2, 1},
      {"CR LF folded", fold, u"\r\n", "<2028>/4", 1, 1, 1},
      {"CR LF kept", none, u"\r\n", "<000D><000A>/4", 2, 2, 2},
      {"two emoji apart", none, kGrin + kGrin, "<D83D><DE00>/9 <D83D><DE00>/9", 4, 4, 2},
      {"CJK apart", none, u"\u4E2D\u6587", "<4E2D>/5 <6587>/5", 2, 2, 1},
  };
  for (const Case& c : cases) {
    InputTokenList list(&tokenizer_, nullptr);
    c.setUp(list);
    for (char16_t unit : c.typed) ASSERT_EQ(list.addCharacter(unit, 0, nullptr, 0, -1), 1);
    EXPECT_EQ(picture(list), c.expected) << c.name;
    EXPECT_EQ(list.textLength(), c.textLength) << c.name;
    EXPECT_EQ(list.cursor(), c.cursor) << c.name;
    EXPECT_EQ(list.offsetInToken(), c.offset) << c.name;
    // The last character is the unit as typed, not as stored: in the folded case the list holds
    // U+2028 but still reports LF.
    EXPECT_EQ(list.lastCharacter(), c.typed.back()) << c.name;
    EXPECT_EQ(textmodel::inputProblem(list), "") << c.name;
  }
}

TEST_F(InputTokenListTest, AnEmojiTokenOfTwentyUnitsNeverGrows) {
  type(kGrin);
  // Continuations join an emoji token without a sequence test, up to twenty units.
  while (list_.lastNode()->length() < kMaxEmojiTokenUnits) {
    ASSERT_EQ(list_.addCharacter(u'\u200D', 0, nullptr, 0, kTokenEmojiContinuation), 1);
  }
  ASSERT_EQ(list_.count(), 1u);
  // The loop took the token from the 2 units of kGrin to 20 in 18 passes. The twenty-first unit no
  // longer fits, so it opens a second token and the cursor ends at 21.
  ASSERT_EQ(list_.addCharacter(u'\u200D', 0, nullptr, 0, kTokenEmojiContinuation), 1);
  ASSERT_EQ(list_.count(), 2u);
  EXPECT_EQ(list_.firstNode()->length(), kMaxEmojiTokenUnits);
  EXPECT_EQ(list_.lastNode()->kind(), kTokenEmoji) << "a continuation is stored as an emoji";
  EXPECT_EQ(list_.cursor(), kMaxEmojiTokenUnits + 1);
}

TEST_F(InputTokenListTest, TypingInsideATokenSplitsIt) {
  type(u"abd");
  ASSERT_EQ(list_.moveCursorTo(2), 1);
  // Position 2 is inside the word, so abd is cut into ab and d around the comma. The cursor ends
  // behind the new unit: position 3, index 1, offset 1.
  type(u",");
  EXPECT_EQ(picture(list_), "ab/1 ,/3 d/1");
  expectCursor(3, 1, 1);
  ASSERT_EQ(list_.moveCursorTo(0), 1);
  // At position 0 there is no token on the left, so a letter joins the word on the right instead
  // of making a token of its own.
  type(u"x");
  EXPECT_EQ(picture(list_), "xab/1 ,/3 d/1");
  ASSERT_EQ(list_.moveCursorTo(0), 1);
  list_.setWordAtStart(0);
  type(u" ");
  EXPECT_EQ(picture(list_), "' '/2 xab/1 ,/3 d/1");
  expectCursor(1, 0, 1);
  EXPECT_EQ(list_.wordAtStart(), 0) << "a space starts no word";
}

// Rules that add a character "after the cursor" put it where the cursor is when the cursor is not
// at the end of its token: at the start of the text, or inside the token, which is split.
TEST_F(InputTokenListTest, CharactersAddedAfterTheCursorGoWhereTheCursorIs) {
  struct Case {
    const char* name;
    std::u16string text;
    uint64_t cursor;
    char16_t character;
    bool composed;
    std::string expected;
    uint64_t index, offset;
  };
  // Position 1 in the last case lies between the two halves of the first emoji. The split leaves
  // D83D and DE00 as separate tokens, both still of kind 9, with the new unit between them.
  const std::vector<Case> cases = {
      {"CJK before a CJK token", u"\u4E2D", 0, u'\u6587', false, "<6587>/5 <4E2D>/5", 0, 1},
      {"composed before a line break", u"\nab", 0, u'x', true, "x/1 <000A>/4 ab/1", 0, 1},
      {"composed punctuation inside a word", u"abc", 1, u',', true, "a/1 ,/3 bc/1", 1, 1},
      {"emoji inside an emoji", kGrin + kGrin, 1, u'\u2764', false,
       "<D83D>/9 <2764>/9 <DE00>/9 <D83D><DE00>/9", 1, 1},
  };
  const uint32_t composed = kKeyFlagComposed;
  for (const Case& c : cases) {
    InputTokenList list(&tokenizer_, nullptr);
    ASSERT_EQ(list.addText(c.text.data(), c.text.size(), 0, 0), 1) << c.name;
    ASSERT_EQ(list.moveCursorTo(c.cursor), 1) << c.name;
    EXPECT_EQ(list.addCharacter(c.character, 0, c.composed ? &composed : nullptr, 0, -1), 1)
        << c.name;
    EXPECT_EQ(picture(list), c.expected) << c.name;
    EXPECT_EQ(list.cursor(), c.cursor + 1) << c.name;
    EXPECT_EQ(list.currentIndex(), c.index) << c.name;
    EXPECT_EQ(list.offsetInToken(), c.offset) << c.name;
    EXPECT_EQ(textmodel::inputProblem(list), "") << c.name;
  }
}

// When a deletion removes all that stood between two words, the words become one token. Amounts
// larger than the text on that side are cut, not refused.
TEST_F(InputTokenListTest, DeletionsShrinkRemoveAndJoinTokens) {
  struct Case {
    const char* name;
    uint64_t cursor;
    std::function<EngineResult(InputTokenList&)> edit;
    std::string expected;
    uint64_t newCursor, offset;
  };
  // Three before position 4 removes "b c" and leaves a and d, which join to ad with the cursor at
  // 1. Nine before position 4 can remove only 4 units, so d stays with the cursor at 0. One before
  // and two after position 2 also gives ad.
  const std::vector<Case> cases = {
      {"backward over the space joins the words", 3,
       [](InputTokenList& l) { return l.deleteBackward(); }, "abcd/1", 2, 2},
      {"backward inside a word", 2, [](InputTokenList& l) { return l.deleteBackward(); },
       "a/1 ' '/2 cd/1", 1, 1},
      {"backward at the first unit of a word", 4,
       [](InputTokenList& l) { return l.deleteBackward(); }, "ab/1 ' '/2 d/1", 3, 1},
      {"three before the cursor", 4, [](InputTokenList& l) { return l.deleteBefore(3); }, "ad/1", 1,
       1},
      {"one before the cursor", 3, [](InputTokenList& l) { return l.deleteBefore(1); }, "abcd/1", 2,
       2},
      {"more than there is", 4, [](InputTokenList& l) { return l.deleteBefore(9); }, "d/1", 0, 0},
      {"all of it", 5, [](InputTokenList& l) { return l.deleteBefore(5); }, "", 0, 0},
      {"after the cursor", 1, [](InputTokenList& l) { return l.deleteAfter(2); }, "acd/1", 1, 1},
      {"after, no more than there is", 1, [](InputTokenList& l) { return l.deleteAfter(9); }, "a/1",
       1, 1},
      {"around the cursor", 2, [](InputTokenList& l) { return l.deleteAround(1, 2); }, "ad/1", 1,
       1},
  };
  for (const Case& c : cases) {
    InputTokenList list(&tokenizer_, nullptr);
    for (char16_t unit : std::u16string(u"ab cd")) list.addCharacter(unit, 0, nullptr, 0, -1);
    ASSERT_EQ(list.moveCursorTo(c.cursor), 1) << c.name;
    EXPECT_EQ(c.edit(list), 1) << c.name;
    EXPECT_EQ(picture(list), c.expected) << c.name;
    EXPECT_EQ(list.cursor(), c.newCursor) << c.name;
    EXPECT_EQ(list.offsetInToken(), c.offset) << c.name;
    EXPECT_EQ(textmodel::inputProblem(list), "") << c.name;
  }
  InputTokenList empty(&tokenizer_, nullptr);
  EXPECT_EQ(empty.deleteBackward(), 15);
  EXPECT_EQ(empty.deleteBefore(1), 15);
}

TEST_F(InputTokenListTest, WordsOfANoSpaceLanguageAreNotMerged) {
  InputTokenList list(&tokenizer_, &owner_);
  for (char16_t unit : std::u16string(u"ab cd")) list.addCharacter(unit, 0, nullptr, 0, -1);
  // Set after typing, so the tokens come from the ordinary rules. The list asks the owner again at
  // the time of a merge: changing this flag alone turns the refusal below into a merge.
  owner_.noSpace = true;
  ASSERT_EQ(list.moveCursorTo(3), 1);
  TokenNode* left = list.firstNode();
  TokenNode* right = list.lastNode();
  EXPECT_EQ(list.mergeNodes(left, right), 15) << "not neighbours";
  ASSERT_EQ(list.deleteBackward(), 1);
  EXPECT_EQ(picture(list), "ab/1 cd/1");
  EXPECT_EQ(list.mergeNodes(left, right), 15);
  EXPECT_EQ(picture(list), "ab/1 cd/1");
  owner_.noSpace = false;
  EXPECT_EQ(list.mergeNodes(left, right), 1);
  EXPECT_EQ(picture(list), "abcd/1");
  EXPECT_EQ(textmodel::inputProblem(list), "");
}

TEST_F(InputTokenListTest, MergingKeepsTheCursorWhereItWas) {
  type(u"ab-cd");
  ASSERT_EQ(picture(list_), "ab/1 -/3 cd/1");
  ASSERT_EQ(list_.moveCursorTo(4), 1);
  TokenNode* dash = list_.nodeAt(1);
  ASSERT_EQ(list_.mergeNodes(dash, dash->next()), 15) << "punctuation is never merged";
  // Removes "b-c", units 1 to 3. Now a and d are neighbours and merge, and the cursor lands on the
  // seam, at offset 1 of the new token.
  ASSERT_EQ(list_.deleteBefore(3), 1);
  EXPECT_EQ(picture(list_), "ad/1");
  expectCursor(1, 0, 1);
}

TEST_F(InputTokenListTest, SplitAtCursorLeavesNoEmptyToken) {
  type(u"abc");
  ASSERT_EQ(list_.moveCursorTo(0), 1);
  // At position 0 the left part would have no text, so the call succeeds without a change.
  EXPECT_EQ(list_.splitAtCursor(), 1);
  EXPECT_EQ(picture(list_), "abc/1");
  ASSERT_EQ(list_.moveCursorTo(1), 1);
  // The id belongs to the whole word abc, and the part a must not keep it after the split. A value
  // other than 0 makes the reset visible.
  list_.firstNode()->token()->setWordId(5);
  EXPECT_EQ(list_.splitAtCursor(), 1);
  EXPECT_EQ(picture(list_), "a/1 bc/1");
  EXPECT_EQ(list_.firstNode()->token()->wordId(), 0u);
  expectCursor(1, 0, 1);
}

// In a language written without spaces, the word at the cursor has state 2 and a word the cursor
// left has state 1.
TEST_F(InputTokenListTest, WordStatesFollowTheCursor) {
  InputTokenList list(&tokenizer_, &owner_);
  owner_.noSpace = true;
  for (char16_t unit : std::u16string(u"ab c")) {
    ASSERT_EQ(list.addCharacter(unit, 0, nullptr, 0, -1), 1);
  }
  const auto states = [&list] {
    std::vector<uint32_t> all;
    for (const TokenNode* n = list.firstNode(); n != nullptr; n = n->next()) {
      all.push_back(n->state());
    }
    return all;
  };
  // The cursor is in c after typing, so c has 2; the space has state 1 as well, like the word
  // before it.
  EXPECT_EQ(states(), (std::vector<uint32_t>{1, 1, 2}));
  ASSERT_EQ(list.moveCursorTo(1), 1);
  EXPECT_EQ(states(), (std::vector<uint32_t>{2, 1, 1}));
  ASSERT_EQ(list.moveCursorTo(4), 1);
  EXPECT_EQ(states(), (std::vector<uint32_t>{1, 1, 2}));
  list.lastNode()->setFlag(0);
  ASSERT_EQ(list.moveCursorTo(2), 1);
  EXPECT_EQ(states(), (std::vector<uint32_t>{2, 1, 1}));
  EXPECT_EQ(textmodel::inputProblem(list), "");
}

TEST_F(InputTokenListTest, ThaiCharactersTypedAsComposedKeepTheirWordOpen) {
  const uint32_t composed = kKeyFlagComposed;
  ASSERT_EQ(list_.addCharacter(u'\u0E01', 0, &composed, 0, -1), 1);
  EXPECT_EQ(list_.current()->state(), kWordStateLeft);
  EXPECT_EQ(list_.current()->flag(), 0u);
  ASSERT_EQ(list_.addCharacter(u'\u0E02', 0, &composed, 0, -1), 1);
  EXPECT_EQ(picture(list_), "<0E01><0E02>/1");
  // Both tokens have kind 1, yet the Latin letter does not join the Thai word but starts a token
  // with another state.
  ASSERT_EQ(list_.addCharacter(u'a', 0, &composed, 0, -1), 1);
  EXPECT_EQ(picture(list_), "<0E01><0E02>/1 a/1");
  EXPECT_EQ(list_.current()->state(), kWordStateNone);
}

// Text is split as typing would split it: an emoji is a token of its own, not a part of the
// blank or the line break next to it, and it is not lost at the end of the text.
TEST_F(InputTokenListTest, AddTextKeepsEmojiApartAsTypingDoes) {
  struct Case {
    std::u16string text;
    std::string expected;
  };
  // An emoji straight after the letters ab joins their word, whereas after a blank, comma or full
  // stop it stands alone. Only the CR LF pair is replaced by U+2028; the single LF stays 000A with
  // the same settings.
  const std::vector<Case> cases = {
      {kGrin, "<D83D><DE00>/9"},
      {u"a " + kGrin, "a/1 ' '/2 <D83D><DE00>/9"},
      {u"a " + kGrin + u" b", "a/1 ' '/2 <D83D><DE00>/9 ' '/2 b/1"},
      {u"a," + kGrin, "a/1 ,/3 <D83D><DE00>/9"},
      {u"a." + kGrin + u"\nb", "a/1 ./3 <D83D><DE00>/9 <000A>/4 b/1"},
      {u"x ab" + kGrin + u" c", "x/1 ' '/2 ab<D83D><DE00>/1 ' '/2 c/1"},
      {u"x\r\ny", "x/1 <2028>/4 y/1"},
  };
  for (const Case& c : cases) {
    InputTokenList list(&tokenizer_, nullptr);
    list.setCrLfFold(1);
    list.setLineBreakReplacement(kLineSeparator);
    EXPECT_EQ(list.addText(c.text.data(), c.text.size(), 0, 0), 1);
    EXPECT_EQ(picture(list), c.expected);
    EXPECT_EQ(list.cursor(), list.textLength());
    EXPECT_EQ(textmodel::inputProblem(list), "") << c.expected;
  }
  InputTokenList noTokenizer(nullptr, nullptr);
  EXPECT_EQ(noTokenizer.addText(u"a", 1, 0, 0), 18);
}

TEST_F(InputTokenListTest, CursorAtTextEndIgnoresLineBreaksAfterIt) {
  type(u"ab\n");
  // Neither 0 nor 1, so the first pass also shows that the call writes its answer.
  uint8_t atEnd = 9;
  // At 2 only the line break follows, so it counts as the end like 3; at 1 the letter b still
  // follows.
  const std::vector<std::pair<uint64_t, uint8_t>> cases = {{3, 1}, {2, 1}, {1, 0}, {0, 0}};
  for (const auto& [cursor, expected] : cases) {
    ASSERT_EQ(list_.moveCursorTo(cursor), 1);
    EXPECT_EQ(list_.isCursorAtTextEnd(&atEnd), 1);
    EXPECT_EQ(atEnd, expected) << cursor;
  }
  EXPECT_EQ(list_.isCursorAtTextEnd(nullptr), 13);
}

TEST_F(InputTokenListTest, MarksOfARemovedNodeAreForgotten) {
  type(u"ab cd");
  auto* text = new WideString(u"typed");
  // The owning flags hand the allocated strings to the marks, so the test frees neither string
  // itself.
  ASSERT_EQ(list_.addMark(list_.lastNode(), text, kMarkOwnsText | kMarkSkipOnce), 1);
  ASSERT_EQ(list_.addMark(list_.firstNode(), new WideString(u"x"), kMarkOwnsTextAlt), 1);
  Mark* mark = nullptr;
  EXPECT_TRUE(list_.findMarkForCurrent(&mark));
  EXPECT_EQ(mark->text, text);
  // Takes away " cd", units 2 to 4. The node of cd is gone and its mark with it, so one of the two
  // marks is left; mark and text are not read after this.
  ASSERT_EQ(list_.deleteBefore(3), 1);
  EXPECT_EQ(picture(list_), "ab/1");
  EXPECT_EQ(list_.marks()->size(), 1u);
  uint32_t before = 0;
  uint32_t after = 0;
  list_.marks()->countSpacesAround(list_.firstNode(), &before, &after);
  list_.clear();
  EXPECT_EQ(list_.marks()->size(), 0u);
}

// Each edit that needs memory it cannot have answers 16 and leaves the list sound; a character or
// a split that fails changes nothing.
TEST_F(InputTokenListTest, EditsWithoutMemoryLeaveTheListSound) {
  type(u"ab cd");
  ASSERT_EQ(list_.moveCursorTo(4), 1);
  const std::string before = picture(list_);
  struct Case {
    const char* name;
    std::function<EngineResult(InputTokenList&)> edit;
    bool unchanged;
  };
  // The cases share list_, so those that must leave it unchanged come first. The text may leave a
  // part of itself behind, which would break the comparison with before.
  const std::vector<Case> cases = {
      {"a new token inside a word",
       [](InputTokenList& l) { return l.addCharacter(u',', 0, nullptr, 0, -1); }, true},
      {"a split", [](InputTokenList& l) { return l.splitAtCursor(); }, true},
      {"a text", [](InputTokenList& l) { return l.addText(u"x y", 3, 0, 0); }, false},
  };
  for (const Case& c : cases) {
    // With 0 the first allocation fails, with 1 the second, so an edit is also stopped when it has
    // already begun.
    for (uint64_t allowed : {0, 1}) {
      alloccount::AllocationCounter counter;
      counter.failEngineAllocationsAfter(allowed);
      EXPECT_EQ(c.edit(list_), kResultOutOfMemory) << c.name << " with " << allowed;
      if (c.unchanged) {
        EXPECT_EQ(picture(list_), before) << c.name << " with " << allowed;
        EXPECT_EQ(list_.cursor(), 4u) << c.name;
        EXPECT_EQ(list_.lastCharacter(), 0) << "a failed character is not the last one";
      }
      EXPECT_EQ(textmodel::inputProblem(list_), "") << c.name << " with " << allowed;
    }
  }
}

TEST_F(InputTokenListTest, WordIdsAreSetAndReplacedAcrossTheList) {
  type(u"ab cd ef");
  list_.setAllWordIds(7);
  // Index 2 is cd. Its id differs from 7, so the replacement passes it by, while the spaces at 1
  // and 3 carry ids like the words and change to 8.
  list_.nodeAt(2)->token()->setWordId(9);
  list_.replaceWordId(7, 8);
  std::vector<uint32_t> ids;
  for (const TokenNode* n = list_.firstNode(); n != nullptr; n = n->next()) {
    ids.push_back(n->token()->wordId());
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{8, 8, 9, 8, 8}));
}

}  // namespace
