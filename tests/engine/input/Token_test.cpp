/*
 * Checks a single token: its UTF-16 text, kind, word id and refresh flag, the edits made to it,
 * and the exports that expand or escape its text. U+2028 is stored as one unit but exported as CR
 * LF, so stored and exported lengths differ, and offsets into the export are not offsets into the
 * text. The bounded exports write into buffers filled with #, which show how far each write went.
 */
#include "input/Token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void fill(Token* token, uint8_t kind, const std::u16string& text) {
  EXPECT_TRUE(token->assign(kind, text.data(), text.size()));
}

std::u16string textOf(const Token& token) {
  // The empty literal replaces a null data pointer, so the string constructor is never handed
  // null.
  return std::u16string(token.textData() != nullptr ? token.textData() : u"", token.textLength());
}

// a, U+2028, b: stored in three units, exported as a CR LF b.
constexpr char16_t kSeparated[] = u"a\u2028b";

TEST(TokenTest, LineSeparatorCountsTwiceInTheExport) {
  Token token;
  // The 3 leaves out the terminating zero that the literal adds to the array.
  ASSERT_TRUE(token.assign(kTokenWord, kSeparated, 3));
  EXPECT_EQ(token.textLength(), 3u);
  EXPECT_EQ(token.expandedLength(), 4u);
  EXPECT_EQ(token.lineSeparatorCount(), 1u);
  WideString expanded;
  EXPECT_EQ(token.textWithCrLf(&expanded), 4u);
  EXPECT_EQ(std::u16string(expanded.data(), expanded.length()), u"a\r\nb");
}

// Each export is bounded by the buffer's capacity: the terminator always fits and a CR LF pair
// is written whole or not at all.
TEST(TokenTest, CrLfExportsStayInsideTheirBuffer) {
  struct Case {
    size_t capacity;
    // Counts units of the exported text, not of the stored one. Start 2 therefore falls between CR
    // and LF, and the export begins with the bare LF.
    size_t start;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {5, 0, u"a\r\nb"},                  // expanded length + 1: everything
      {4, 0, u"a\r\n"},                   // b does not fit
      {3, 0, u"a"},                       // the pair does not fit whole
      {2, 0, u"a"},      {1, 0, u""},     // only the terminator
      {5, 1, u"\r\nb"},  {5, 2, u"\nb"},  // from the middle of the exported pair
      {5, 3, u"b"},      {5, 4, u""},     // start at the expanded length
      {5, 100, u""},
  };
  Token token;
  ASSERT_TRUE(token.assign(kTokenWord, kSeparated, 3));
  for (const Case& c : cases) {
    // Eight units exceed the largest capacity, 5, so there is a tail of # in each case to prove
    // that nothing was written past the limit.
    std::u16string buffer(8, u'#');
    const size_t written = token.copyTextFromWithCrLf(buffer.data(), c.capacity, c.start);
    EXPECT_EQ(written, c.expected.size()) << c.capacity << " from " << c.start;
    EXPECT_EQ(buffer.substr(0, written), c.expected) << c.capacity << " from " << c.start;
    // The terminator follows the last unit written, not the end of the capacity. At capacity 3 two
    // units are usable, a takes one, the pair needs two, and the zero lands at index 1.
    EXPECT_EQ(buffer[written], 0) << c.capacity << " from " << c.start;
    EXPECT_EQ(buffer.substr(c.capacity), std::u16string(8 - c.capacity, u'#'))
        << "written past the capacity " << c.capacity;
  }
  std::u16string buffer(4, u'#');
  // Capacity 0 has no room even for the terminator, so the buffer must stay untouched.
  EXPECT_EQ(token.copyTextWithCrLf(buffer.data(), 0), 0u);
  EXPECT_EQ(buffer, u"####");
  EXPECT_EQ(token.copyTextWithCrLf(buffer.data(), 4), 3u);
  Token empty;
  EXPECT_EQ(empty.copyTextWithCrLf(buffer.data(), 4), 0u);
  // The export before left an a here, so a zero proves that the empty token wrote its terminator.
  EXPECT_EQ(buffer[0], 0);
}

TEST(TokenTest, AppendTextToEmptiesOrKeepsAndExpandsOnRequest) {
  Token token;
  ASSERT_TRUE(token.assign(kTokenLineBreak, kSeparated, 3));
  WideString out(u"x");
  // The first flag keeps what the string already holds, the second asks for CR LF. With both set x
  // stays in front; with both clear it is replaced by the stored text.
  EXPECT_EQ(token.appendTextTo(&out, true, true), kResultSuccess);
  EXPECT_EQ(std::u16string(out.data(), out.length()), u"xa\r\nb");
  EXPECT_EQ(token.appendTextTo(&out, false, false), kResultSuccess);
  EXPECT_EQ(std::u16string(out.data(), out.length()), kSeparated);
  Token empty;
  EXPECT_EQ(empty.appendTextTo(&out, false, true), kResultSuccess);
  EXPECT_EQ(out.length(), 0u);
  EXPECT_EQ(token.appendTextTo(nullptr, false, true), kResultMissingObject);
}

TEST(TokenTest, EveryTextEditClearsTheWordIdAndCopiesKeepIt) {
  Token token;
  fill(&token, kTokenWord, u"ac");
  // The edits run in this order on one token, each on the result of the last: ac, acd, acdef,
  // acdefg, abcdefg, bcdefg, Bcdefg. Moving a row changes the text expected after the loop.
  const std::vector<std::pair<const char*, bool (*)(Token&)>> edits = {
      {"append character", [](Token& t) { return t.appendCharacter(u'd'); }},
      {"append text", [](Token& t) { return t.appendText(u"ef", 2); }},
      {"append string", [](Token& t) { return t.appendString(WideString(u"g")); }},
      {"insert", [](Token& t) { return t.insertCharacter(u'b', 1); }},
      {"erase", [](Token& t) { return t.erase(0, 1); }},
      {"replace", [](Token& t) { return t.replaceCharacter(0, u'B'); }},
  };
  for (const auto& [name, edit] : edits) {
    // Set again for each edit, because the edit before has just cleared it.
    token.setWordId(0x01000005);
    EXPECT_TRUE(edit(token)) << name;
    EXPECT_EQ(token.wordId(), 0u) << name;
  }
  EXPECT_EQ(textOf(token), u"Bcdefg");

  token.setWordId(0x01000005);
  token.setRefreshFlag(1);
  Token copy;
  // The word id is copied even though the text is cut to its first two units.
  ASSERT_TRUE(copy.assignFromPrefix(token, 2));
  EXPECT_EQ(textOf(copy), u"Bc");
  EXPECT_EQ(copy.wordId(), 0x01000005u);
  EXPECT_EQ(copy.refreshFlag(), 1u);
  EXPECT_EQ(copy.kind(), kTokenWord);
  EXPECT_FALSE(copy.insertCharacter(u'x', 3)) << "beyond the text";
  // The copy holds two units, so index 2 names no unit that could be replaced.
  EXPECT_FALSE(copy.replaceCharacter(2, u'x'));
}

TEST(TokenTest, LineBreakAndDigitTests) {
  // Each row gives the text, then the results of isLineBreak and isAllDigits. A break counts at
  // the start of the text: U+2028 before x passes, a line feed after x does not. Empty text passes
  // neither test.
  const std::vector<std::tuple<std::u16string, bool, bool>> cases = {
      {u"\n", true, false},           {u"\r\n", true, false}, {u"\u2028x", true, false},
      {u"x\n", false, false},         {u"", false, false},    {u"2024", false, true},
      {u"\u0661\u0662", false, true},  // Arabic-Indic digits
      {u"3.14", false, false},
  };
  for (const auto& [text, lineBreak, digits] : cases) {
    Token token;
    token.assign(kTokenWord, text.data(), text.size());
    EXPECT_EQ(token.isLineBreak(), lineBreak) << text.size();
    EXPECT_EQ(token.isAllDigits(), digits) << text.size();
  }
}

TEST(TokenTest, DumpEscapesAreNeverSplitAndTheTerminatorAlwaysFits) {
  struct Case {
    std::u16string text;
    size_t capacity;
    std::u16string expected;
    // Stored units consumed, not units written. For a, U+2028, b at capacity 6 it is 2, while the
    // buffer receives the five units a{LS} and the terminator.
    size_t read;
  };
  const std::vector<Case> cases = {
      {u"a\tb\nc\rd\u2028e", 64, u"a{T}b{N}c{R}d{LS}e", 9},
      {u"a\u2028b", 5, u"a", 1},  // "{LS}" needs four more units
      {u"a\u2028b", 6, u"a{LS}", 2},
      {u"ab", 1, u"", 0},
      {u"\U0001F600x", 2, u"", 0},  // the pair stays whole
      {u"\U0001F600x", 3, u"\U0001F600", 2},
  };
  for (const Case& c : cases) {
    Token token;
    fill(&token, kTokenWord, c.text);
    // Longer than the largest capacity, 64, so that the unit at index capacity exists and can be
    // checked for a stray write.
    std::u16string buffer(80, u'#');
    EXPECT_EQ(token.escapeForDump(buffer.data(), c.capacity), c.read) << c.capacity;
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << c.capacity;
    EXPECT_EQ(buffer[c.expected.size()], 0) << c.capacity;
    EXPECT_EQ(buffer[c.capacity], u'#') << "written past the capacity " << c.capacity;
  }
  Token token;
  fill(&token, kTokenWord, u"ab");
  char16_t untouched = u'#';
  EXPECT_EQ(token.escapeForDump(&untouched, 0), 0u);
  EXPECT_EQ(untouched, u'#');
}

TEST(TokenTest, DebugPrintShowsTheTextAsUtf8) {
  Token token;
  // Reserves more than the text needs, so that the printed length 4 and capacity 12 can be told
  // apart.
  ASSERT_TRUE(token.allocate(12));
  ASSERT_TRUE(token.assign(kTokenWord, u"caf\u00E9", 4));
  testing::internal::CaptureStdout();
  token.debugPrint();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("{ 1, *caf\xC3\xA9*, 4, 12}"), std::string::npos) << printed;
}

TEST(TokenTest, FailedAssignmentMarksTheTokenInvalid) {
  Token token;
  EXPECT_FALSE(token.assign(kTokenWord, nullptr, 3));
  EXPECT_EQ(token.kind(), kTokenInvalid);
  // Null is accepted as text when the length is 0, and the same token recovers from the failed
  // assignment above.
  EXPECT_TRUE(token.assign(kTokenSpace, nullptr, 0));
  EXPECT_EQ(token.kind(), kTokenSpace);
  EXPECT_FALSE(token.hasText());
}

}  // namespace
