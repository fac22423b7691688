/*
 * Fixes how the tokenizer cuts a text into tokens and which kind each gets, in its plain, typed
 * and simple modes. Tables of cases go through one helper, which sets a text, steps to the end and
 * gathers the pieces, so that a whole split is compared at once. Language id and join flag matter
 * for CJK text, and emoji are where the plain and typed modes part. The last test steps by hand to
 * check the state between calls.
 */
#include "input/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tokenizertest {
namespace {

enum class Split { kPlain, kTyped, kSimple };

struct Piece {
  std::u16string text;
  uint8_t kind;
  bool operator==(const Piece& other) const { return text == other.text && kind == other.kind; }
};

// Lets a failed comparison print readable pieces. Units from 0x80 up appear in hex, so U+4E2D of
// kind 5 prints as {<4e2d>/5}. The kind is cast to int because a uint8_t would be printed as a
// character.
std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  out << "{";
  for (char16_t unit : piece.text) {
    if (unit < 0x80) {
      out << static_cast<char>(unit);
    } else {
      out << "<" << std::hex << static_cast<unsigned>(unit) << std::dec << ">";
    }
  }
  return out << "/" << static_cast<int>(piece.kind) << "}";
}

// Every token of the text, kind 0 ones included.
std::vector<Piece> split(const std::u16string& text, Split how, uint8_t languageId = 0,
                         uint8_t join = 0) {
  // A new tokenizer for each call, so no position is carried over from another case. The simple
  // mode uses neither languageId nor join.
  Tokenizer tokenizer;
  tokenizer.setText(text.data(), static_cast<int64_t>(text.size()));
  std::vector<Piece> pieces;
  for (;;) {
    const bool more = how == Split::kPlain   ? tokenizer.nextToken(languageId, join)
                      : how == Split::kTyped ? tokenizer.nextTypedToken(languageId, join)
                                             : tokenizer.nextSimpleToken();
    if (!more) break;
    const char16_t* start = nullptr;
    size_t length = 0;
    uint8_t kind = 0;
    tokenizer.currentToken(&start, &length, &kind);
    // The piece is copied out before the next step, so nothing here relies on start once the
    // tokenizer has moved on.
    pieces.push_back({std::u16string(start, length), kind});
  }
  return pieces;
}

const std::u16string kGrin = u"\U0001F600";
// Man, zero-width joiner, woman: one emoji sequence of five units.
const std::u16string kCouple = u"\U0001F468\u200D\U0001F469";

TEST(TokenizerTest, SplitsByCharacterKind) {
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t languageId;
    uint8_t join;
    std::vector<Piece> expected;
  };
  // Runs of word characters and of white space merge, while two full stops stay two tokens. Han
  // characters are kind 5 for language 0 and kind 6 for Japanese, and in the kanji rows the join
  // flag decides whether two neighbours become one token.
  const std::vector<Case> cases = {
      {"words and punctuation", u"ab, cd", 0, 0, {{u"ab", 1}, {u",", 3}, {u" ", 2}, {u"cd", 1}}},
      {"punctuation stands alone", u"..", 0, 0, {{u".", 3}, {u".", 3}}},
      {"CJK one by one", u"\u4E2D\u6587", 0, 0, {{u"\u4E2D", 5}, {u"\u6587", 5}}},
      {"kanji joined", u"\u6F22\u5B57", kLanguageIdJapanese, 1, {{u"\u6F22\u5B57", 6}}},
      {"kanji apart", u"\u6F22\u5B57", kLanguageIdJapanese, 0, {{u"\u6F22", 6}, {u"\u5B57", 6}}},
      {"CR LF is one line break", u"a\r\nb", 0, 0, {{u"a", 1}, {u"\r\n", 4}, {u"b", 1}}},
      {"tab and space", u"\t x", 0, 0, {{u"\t ", 2}, {u"x", 1}}},
      {"marks stay in the word", u"e\u0301t\u00E9", 0, 0, {{u"e\u0301t\u00E9", 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text, Split::kPlain, c.languageId, c.join), c.expected) << c.name;
    // No row contains an emoji, so the typed split has to agree with the plain one.
    EXPECT_EQ(split(c.text, Split::kTyped, c.languageId, c.join), c.expected) << c.name;
  }
}

TEST(TokenizerTest, ClassifiesSingleCharacters) {
  // Each row gives the character, the language id and the expected kind. Language 67 moves U+4E2D
  // from kind 5 to 6 and U+3042 from 1 to 6. Half a surrogate pair and the zero-width joiner are
  // kind 9, as typed emoji are.
  const std::vector<std::tuple<char16_t, uint8_t, uint8_t>> cases = {
      {u'a', 0, 1},
      {u'7', 0, 1},
      {u' ', 0, 2},
      {u'\t', 0, 2},
      {u'\n', 0, 4},
      {u'\u2028', 0, 4},
      {u'.', 0, 3},
      {u'#', 0, 3},
      {u'\u4E2D', 0, 5},
      {u'\u4E2D', 67, 6},
      {u'\u3042', 0, 1},
      {u'\u3042', 67, 6},
      {char16_t{0xD83D}, 0, 9},
      {u'\u200D', 0, 9},
      {u'\u0E01', 0, 1},
  };
  for (const auto& [character, languageId, kind] : cases) {
    EXPECT_EQ(Tokenizer::classifyCharacter(character, languageId), kind)
        << std::hex << static_cast<unsigned>(character) << " in " << std::dec
        << static_cast<int>(languageId);
  }
  EXPECT_EQ(Tokenizer::classifySimple(u'\r'), 4);
  EXPECT_EQ(Tokenizer::classifySimple(u' '), 2);
  // The simple classes have no punctuation: the comma counts as kind 1 here but is kind 3 in the
  // plain split.
  EXPECT_EQ(Tokenizer::classifySimple(u','), 1);
  EXPECT_TRUE(Tokenizer::isThaiOrKhmer(u'\u0E01'));
  // U+17FF is the last code point of the Khmer block, and U+0E80 below is the first one after the
  // Thai block, so both test an edge.
  EXPECT_TRUE(Tokenizer::isThaiOrKhmer(u'\u17FF'));
  EXPECT_FALSE(Tokenizer::isThaiOrKhmer(u'\u0E80'));
}

// The split of whole texts keeps an emoji that starts a token as it stands (kind 0, joined to
// what follows); the split for typed text gives it a token of its own, as typing does.
TEST(TokenizerTest, EmojiCases) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<Piece> plain;
    std::vector<Piece> typed;
  };
  // In the plain column an emoji shares a token with a neighbouring space, so grin and space
  // together are one token of kind 2. After a word the emoji joins the word in both columns. Two
  // emoji without a joiner between them are one plain token but two typed ones.
  const std::vector<Case> cases = {
      {"emoji alone", kGrin, {{kGrin, 0}}, {{kGrin, 9}}},
      {"emoji before a space",
       kGrin + u" a",
       {{kGrin + u" ", 2}, {u"a", 1}},
       {{kGrin, 9}, {u" ", 2}, {u"a", 1}}},
      {"emoji before a line break", kGrin + u"\n", {{kGrin + u"\n", 4}}, {{kGrin, 9}, {u"\n", 4}}},
      {"emoji after a word joins it",
       u"ab" + kGrin + u" ",
       {{u"ab" + kGrin, 1}, {u" ", 2}},
       {{u"ab" + kGrin, 1}, {u" ", 2}}},
      {"emoji after a space", u" " + kGrin, {{u" " + kGrin, 2}}, {{u" ", 2}, {kGrin, 9}}},
      {"a joined sequence is one token",
       kCouple + kGrin,
       {{kCouple + kGrin, 0}},
       {{kCouple, 9}, {kGrin, 9}}},
      {"emoji before punctuation", kGrin + u"!", {{kGrin + u"!", 3}}, {{kGrin, 9}, {u"!", 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text, Split::kPlain), c.plain) << c.name;
    EXPECT_EQ(split(c.text, Split::kTyped), c.typed) << c.name;
  }
}

TEST(TokenizerTest, TypedEmojiTokensAreCutAtTwentyUnits) {
  // Seven people joined: 7 x 2 + 6 = 20 units; an eighth makes 23.
  std::u16string chain = u"\U0001F468";
  // Each turn adds a joiner and a surrogate pair, three units, so the chain is 2 + 7 x 3 = 23
  // units long.
  for (int i = 0; i < 7; ++i) chain += u"\u200D\U0001F468";
  const std::vector<Piece> pieces = split(chain, Split::kTyped);
  // Asserted rather than expected, because pieces[0] is read next.
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].text.size(), kMaxEmojiTokenUnits);
  size_t total = 0;
  for (const Piece& piece : pieces) {
    EXPECT_LE(piece.text.size(), kMaxEmojiTokenUnits);
    total += piece.text.size();
  }
  // The cut may divide the chain but must not lose or repeat a unit.
  EXPECT_EQ(total, chain.size());
}

TEST(TokenizerTest, SimpleSplitKnowsOnlyLinesSpacesAndTheRest) {
  // The comma stays with ab and the exclamation mark with the CJK character, since this mode cuts
  // at spaces and line breaks alone.
  const std::vector<Piece> expected = {{u"ab,", 1}, {u" ", 2}, {u"\u4E2D!", 1}, {u"\n", 4}};
  EXPECT_EQ(split(u"ab, \u4E2D!\n", Split::kSimple), expected);
}

TEST(TokenizerTest, TextEndsAtTheTerminatorForANegativeLengthAndLastTokenStaysReadable) {
  Tokenizer tokenizer;
  // The zero in the middle ends the text when the length is negative, which leaves five units and
  // three tokens: ab, the space and cd.
  const char16_t text[] = u"ab cd\0ef";
  tokenizer.setText(text, -1);
  EXPECT_EQ(tokenizer.length(), 5u);
  int tokens = 0;
  while (tokenizer.nextToken(0, 0)) ++tokens;
  EXPECT_EQ(tokens, 3);
  const char16_t* start = nullptr;
  size_t length = 0;
  uint8_t kind = 0;
  // The step that returned false has not discarded the last token, so cd can still be read.
  EXPECT_TRUE(tokenizer.currentToken(&start, &length, &kind));
  EXPECT_EQ(std::u16string(start, length), u"cd");
  EXPECT_EQ(kind, 1);

  tokenizer.rewind();
  // After a rewind there is no current token until nextToken has been called again.
  EXPECT_FALSE(tokenizer.currentToken(&start, &length, &kind));
  EXPECT_TRUE(tokenizer.nextToken(0, 0));
  EXPECT_TRUE(tokenizer.currentToken(&start, &length, &kind));
  EXPECT_EQ(std::u16string(start, length), u"ab");
  // A null text yields no tokens, whatever length comes with it.
  tokenizer.setText(nullptr, 4);
  EXPECT_FALSE(tokenizer.nextToken(0, 0));
}

}  // namespace
}  // namespace tokenizertest
