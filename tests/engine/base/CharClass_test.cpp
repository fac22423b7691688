/*
 * Checks how single UTF-16 units are classified and how many units an emoji at the start of a text
 * takes up. The class tests are tried one by one at the edges of their ranges, then the combined
 * mask is compared with them over the whole 16-bit plane. The range lookup and the boundary lists
 * it depends on are tested separately. The emoji tests go from one emoji to joined sequences,
 * counting UTF-16 units rather than visible characters.
 */
#include "CharClass.h"

#include <gtest/gtest.h>

#include <string>

#include "UnicodeTables.h"

namespace {

using std::u16string;
using Predicate = bool (*)(char16_t);

// Gives the digit test the exact signature of Predicate, so it can sit in the same case table as
// the other class tests.
bool isDigit(char16_t ch) { return unicodeIsDigit(ch); }

struct ClassCase {
  const char* name;
  Predicate predicate;
  char16_t ch;
  bool expected;
};

// Many rows pair the last unit inside a range with the first one outside it, such as U+9FCC and
// U+9FCD for Han. A bound moved by one makes one of the two fail.
TEST(CharClass, SingleClassesAtTheirRangeBoundaries) {
  const ClassCase cases[] = {
      {"caron is a Bopomofo tone mark", unicodeIsBopomofo, 0x02C7, true},
      {"U+02CA is Bopomofo", unicodeIsBopomofo, 0x02CA, true},
      {"U+02CB is Bopomofo", unicodeIsBopomofo, 0x02CB, true},
      {"U+02C8 is not Bopomofo", unicodeIsBopomofo, 0x02C8, false},
      {"last Bopomofo letter", unicodeIsBopomofo, 0x312D, true},
      {"after the last Bopomofo letter", unicodeIsBopomofo, 0x312E, false},
      {"U+5C38 is a Cangjie radical", unicodeIsCangjieRadical, 0x5C38, true},
      {"U+5C39 is not", unicodeIsCangjieRadical, 0x5C39, false},
      {"first Cangjie radical", unicodeIsCangjieRadical, 0x4E00, true},
      {"last Cangjie radical", unicodeIsCangjieRadical, 0x96E3, true},
      {"ideographic space is space", unicodeIsSpace, 0x3000, true},
      {"zero width space is not space", unicodeIsSpace, 0x200B, false},
      {"zero width space is a format character", unicodeIsFormatChar, 0x200B, true},
      {"tab starts the space range", unicodeIsSpace, 0x0009, true},
      {"carriage return ends it", unicodeIsSpace, 0x000D, true},
      {"U+000E is no space", unicodeIsSpace, 0x000E, false},
      {"U+200A is space", unicodeIsSpace, 0x200A, true},
      {"U+0000 is not a control character", unicodeIsControl, 0x0000, false},
      {"U+009F is a control character", unicodeIsControl, 0x009F, true},
      {"U+00A0 is not", unicodeIsControl, 0x00A0, false},
      {"last Han", unicodeIsHan, 0x9FCC, true},
      {"after the last Han", unicodeIsHan, 0x9FCD, false},
      {"katakana starts at U+30A0", unicodeIsKatakana, 0x30A0, true},
      {"katakana ends at U+30FE", unicodeIsKatakana, 0x30FE, true},
      {"U+30FF is not katakana", unicodeIsKatakana, 0x30FF, false},
      {"hiragana small a", unicodeIsHiragana, 0x3041, true},
      {"katakana middle dot counts as hiragana", unicodeIsHiragana, 0x30FB, true},
      {"small tsu is not in the small-kana table", unicodeIsSmallKana, 0x3063, false},
      {"small ya is small kana", unicodeIsSmallKana, 0x3083, true},
      {"ki is a contraction head", unicodeIsKanaContractionHead, 0x304D, true},
      {"ka is not", unicodeIsKanaContractionHead, 0x304B, false},
      {"stroke U+4E5B", unicodeIsStroke, 0x4E5B, true},
      {"wide symbol U+FFE6 at the end of the table", unicodeIsWideSymbol, 0xFFE6, true},
      {"U+FFE7 is not a wide symbol", unicodeIsWideSymbol, 0xFFE7, false},
      {"symbol U+001F", unicodeIsSymbol, 0x001F, true},
      {"letters are no symbols", unicodeIsSymbol, u'A', false},
      {"formal numeral U+58F1", unicodeIsCjkFormalNumeral, 0x58F1, true},
      {"numeral U+767E", unicodeIsCjkNumeral, 0x767E, true},
      {"CJK ideographic up to U+FAFE", unicodeIsCjkIdeographic, 0xFAFE, true},
      {"U+FAFF is not", unicodeIsCjkIdeographic, 0xFAFF, false},
      {"ASCII digit", isDigit, u'9', true},
      {"colon is no digit", isDigit, u':', false},
      {"full-width digit", isDigit, 0xFF19, true},
      {"roman numeral is a digit", isDigit, 0x2160, true},
      {"Ethiopic number", isDigit, 0x137C, true},
      {"hangzhou numeral", isDigit, 0x3029, true},
      {"letter A", unicodeIsLetter, u'A', true},
      {"at sign is no letter", unicodeIsLetter, u'@', false},
      {"kra has no case but is a letter", unicodeIsLetter, 0x0138, true},
      {"Hangul syllables are letters", unicodeIsLetter, 0xAC00, true},
      {"CJK ideographs are not letters", unicodeIsLetter, 0x4E2D, false},
      {"hiragana is a letter", unicodeIsLetter, 0x3042, true},
      {"comma is punctuation", unicodeIsPunctuation, u',', true},
      {"plus is no punctuation", unicodeIsPunctuation, u'+', false},
      {"ideographic full stop", unicodeIsPunctuation, 0x3002, true},
      {"combining grave", unicodeIsCombiningMark, 0x0300, true},
      {"combining mark range end U+036F", unicodeIsCombiningMark, 0x036F, true},
      {"U+0370 is no mark", unicodeIsCombiningMark, 0x0370, false},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(c.predicate(c.ch), c.expected) << c.name;
  }
}

// The whole mask is compared, so an extra class fails as surely as a missing one. Classes overlap:
// U+4E00 is a Cangjie radical, Han and a numeral at once, and a comma is both punctuation and
// symbol. A unit that matches no class gets kCharClassOther instead of an empty mask.
TEST(CharClass, MaskCombinesTheClasses) {
  const struct {
    const char* name;
    char16_t ch;
    CharClassMask mask;
  } cases[] = {
      {"line feed", 0x000A, kCharClassSpace | kCharClassControl | kCharClassLineBreak},
      {"carriage return", 0x000D, kCharClassSpace | kCharClassControl | kCharClassLineBreak},
      {"space", 0x0020, kCharClassSpace},
      {"U+4E00", 0x4E00, kCharClassCangjieRadical | kCharClassHan | kCharClassCjkNumeral},
      {"U+3001", 0x3001, kCharClassBopomofo | kCharClassWideSymbol | kCharClassPunctuation},
      {"U+3042", 0x3042, kCharClassLetter | kCharClassHiragana},
      {"unassigned U+0378", 0x0378, kCharClassOther},
      {"A", u'A', kCharClassLetter | kCharClassUppercase},
      {"a", u'a', kCharClassLetter | kCharClassLowercase},
      {"sharp s", 0x00DF, kCharClassLetter | kCharClassLowercase | kCharClassCaseExpands},
      {"dotted capital I", 0x0130, kCharClassLetter | kCharClassUppercase | kCharClassCaseExpands},
      {"digit, also a wide symbol", u'5', kCharClassDigit | kCharClassWideSymbol},
      {"comma", u',', kCharClassPunctuation | kCharClassSymbol},
      {"katakana a stops after katakana", 0x30A2, kCharClassLetter | kCharClassKatakana},
      {"surrogate", 0xD83D, kCharClassEmoji},
      {"heart", 0x2764, kCharClassEmoji | kCharClassWideSymbol},
      {"zero width joiner", 0x200D, kCharClassEmoji},
      {"paragraph separator", 0x2029, kCharClassOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicodeCharClass(c.ch), c.mask)
        << c.name << std::hex << " got 0x" << unicodeCharClass(c.ch);
  }
}

// The classes kept for the units typed most answer as the class tests do, whichever units are
// asked first: every unit of the plane, from the top down and then again from the bottom up.
TEST(CharClass, KeptClassesAgreeWithTheClassTests) {
  // Pass 0 starts at 0xFFFF and goes down, pass 1 starts at 0 and goes up. An answer that depends
  // on which units were asked earlier can then differ from the direct class test in one of the two
  // orders.
  for (int pass = 0; pass < 2; ++pass) {
    // The counter is 32 bits wide because a char16_t would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t u = 0; u <= 0xFFFF; ++u) {
      const char16_t ch = static_cast<char16_t>(pass == 0 ? 0xFFFF - u : u);
      const CharClassMask mask = unicodeCharClass(ch);
      // Reset for each unit, so that one without case is compared with zero and not with the flags
      // of the unit before it.
      uint32_t caseFlags = 0;
      const bool letter = unicodeLetterInfo(ch, &caseFlags);
      // ASSERT leaves the test at the first mismatch; a broken table could otherwise print a
      // failure for each of 131072 checks.
      ASSERT_EQ((mask & kCharClassLetter) != 0, letter) << std::hex << u;
      // The letter lookup reports case with the same bits as the mask, so the two compare
      // directly. A change to one set of bit values must be made in both.
      ASSERT_EQ(mask & (kCharClassUppercase | kCharClassLowercase | kCharClassCaseExpands),
                caseFlags)
          << std::hex << u;
      ASSERT_EQ((mask & kCharClassHiragana) != 0, unicodeIsHiragana(ch)) << std::hex << u;
      ASSERT_EQ((mask & kCharClassWideSymbol) != 0, unicodeIsWideSymbol(ch)) << std::hex << u;
    }
  }
}

TEST(CharClass, RangeTableLookupFollowsTheBoundaries) {
  // Bounds come in pairs of first unit and first unit after: 0x10 to 0x1F, then 0x30 alone.
  const uint16_t table[] = {0x10, 0x20, 0x30, 0x31};
  // An odd start value, so that the later check for 1 proves the lookup wrote it.
  size_t index = 99;
  EXPECT_FALSE(unicodeInRangeTable(0x0F, 4, table, &index));
  EXPECT_TRUE(unicodeInRangeTable(0x10, 4, table, &index));
  // A hit in the first range reports position 1, where the bound 0x20 that closes the range
  // stands.
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(unicodeInRangeTable(0x20, 4, table, &index)) << "ranges are half-open";
  EXPECT_TRUE(unicodeInRangeTable(0x30, 4, table, &index));
  // 0x31 closes a range of a single unit, so 0x30 is inside and its neighbour is already out.
  EXPECT_FALSE(unicodeInRangeTable(0x31, 4, table, &index));
  // With a count of zero the lookup finds nothing, even though 0x10 is a hit when the four bounds
  // are counted.
  EXPECT_FALSE(unicodeInRangeTable(0x10, 0, table, &index));
}

// The lookup needs sorted bounds in pairs. An odd count would leave a range without an end, and
// two equal neighbours would mean an empty range or two ranges that touch and belong together.
TEST(CharClass, GeneratedBoundaryListsAreStrictlyIncreasing) {
  const struct {
    const char* name;
    const uint16_t* bounds;
    size_t count;
  } tables[] = {
      {"letter", kCharClassLetterRanges, kCharClassLetterRangesCount},
      {"punctuation", kCharClassPunctuationRanges, kCharClassPunctuationRangesCount},
      {"combining mark", kCharClassCombiningMarkRanges, kCharClassCombiningMarkRangesCount},
      {"digit", kCharClassDigitRanges, kCharClassDigitRangesCount},
  };
  for (const auto& t : tables) {
    EXPECT_EQ(t.count % 2, 0u) << t.name;
    for (size_t i = 1; i < t.count; ++i) ASSERT_LT(t.bounds[i - 1], t.bounds[i]) << t.name;
  }
}

// One text with the expected result. The units are 0 in the rows where no emoji is found, because
// the functions are expected to write the count on a miss too.
struct EmojiCase {
  const char* name;
  u16string text;
  bool found;
  size_t units;
};

// Only the first emoji is measured, without joiners or skin tones. A flag is two surrogate pairs,
// so 4 units, and the half flag still counts its 2. A presentation mark adds one unit: 2 + 1 = 3
// for the pair that carries it.
TEST(Emoji, LengthOfTheEmojiAtTheStart) {
  const EmojiCase cases[] = {
      {"heart with variation selector", u"\u2764\uFE0F", true, 2},
      {"heart alone", u"\u2764a", true, 1},
      {"flag", u"\xD83C\xDDEF\xD83C\xDDF5", true, 4},
      {"flag cut short covers what is there", u"\xD83C\xDDEF", true, 2},
      {"pair with presentation mark", u"\xD83D\xDE00\uFE0F", true, 3},
      {"pair", u"\xD83D\xDE00x", true, 2},
      {"arrow from the corrected table", u"\u2194", true, 1},
      {"a letter", u"a", false, 0},
      {"lone high surrogate", u"\xD83D", false, 0},
  };
  for (const EmojiCase& c : cases) {
    // Starts at 99 so that the expected 0 of a miss can only come from the call.
    size_t units = 99;
    EXPECT_EQ(unicodeEmojiLength(c.text.c_str(), 0, &units), c.found) << c.name;
    EXPECT_EQ(units, c.units) << c.name;
  }
  size_t units = 0;
  // A null text is answered with false instead of being read.
  EXPECT_FALSE(unicodeEmojiLength(nullptr, 0, &units));
}

// A sequence adds its modifiers and joined parts to the first emoji. The man technologist is a
// pair, a skin tone pair, a joiner and a pair: 2 + 2 + 1 + 2 = 7. The couple with heart is 2 + 1 +
// 1 + 1 + 1 + 2 = 8. Two flags in a row have no joiner between them, so the scan stops after the
// first 4 units.
TEST(Emoji, SequenceLengths) {
  // The row with text after a flag splits its literal in two, because a and b are hex digits and
  // would be read as part of the escape before them.
  const EmojiCase cases[] = {
      {"heart then a letter", u"\u2764a", true, 1},
      {"a letter", u"a", false, 0},
      {"empty", u"", false, 0},
      {"heart with variation selector", u"\u2764\uFE0F", true, 2},
      {"flag", u"\xD83C\xDDEF\xD83C\xDDF5", true, 4},
      {"flag then text",
       u"\xD83C\xDDEF\xD83C\xDDF5"
       u"ab",
       true, 4},
      {"two flags count one", u"\xD83C\xDDEF\xD83C\xDDF5\xD83C\xDDFA\xD83C\xDDF8", true, 4},
      {"thumbs up with skin tone", u"\xD83D\xDC4D\xD83C\xDFFD", true, 4},
      {"skin tone then presentation mark", u"\xD83D\xDC4D\xD83C\xDFFB\uFE0Fx", true, 5},
      {"man technologist (skin tone, joiner)", u"\xD83D\xDC68\xD83C\xDFFD\u200D\xD83D\xDCBB", true,
       7},
      {"couple with heart", u"\xD83D\xDC69\u200D\u2764\uFE0F\u200D\xD83D\xDC68", true, 8},
      {"joined table emoji without mark", u"\xD83C\xDFF4\u200D\u2620x", true, 4},
      {"people holding hands with two skin tones",
       u"\xD83E\xDDD1\xD83C\xDFFB\u200D\xD83E\xDD1D\u200D\xD83E\xDDD1\xD83C\xDFFC", true, 12},
      {"joiner at the end is taken", u"\xD83D\xDC68\u200D", true, 3},
      {"keycap mark after a table emoji", u"\u00A9\u20E3", true, 2},
      {"lone surrogate then letter", u"\xD83Dx", false, 0},
  };
  // The length argument 0 does not mean an empty text: the scan then covers the whole terminated
  // string, as the rows of up to 12 units show.
  for (const EmojiCase& c : cases) {
    size_t units = 99;
    EXPECT_EQ(unicodeScanEmojiSequence(c.text.c_str(), 0, &units), c.found) << c.name;
    EXPECT_EQ(units, c.units) << c.name;
  }
}

TEST(Emoji, ScanHonoursTheGivenLength) {
  const u16string text = u"\u2764\uFE0F";
  size_t units = 0;
  // With a length of 1 the variation selector lies beyond the end, so the result is 1 although the
  // same text gives 2 when scanned whole.
  EXPECT_TRUE(unicodeScanEmojiSequence(text.c_str(), 1, &units));
  EXPECT_EQ(units, 1u);
  EXPECT_FALSE(unicodeScanEmojiSequence(nullptr, 3, &units));
}

// These tests see one unit at a time and cannot know its neighbour. A surrogate therefore counts
// as emoji here, while the length functions above reject one that has no partner.
TEST(Emoji, UnitPredicates) {
  EXPECT_TRUE(unicodeIsEmoji(0xDFFF)) << "any lone surrogate";
  EXPECT_TRUE(unicodeIsEmoji(0xD800));
  EXPECT_TRUE(unicodeIsEmoji(0xFE0F));
  EXPECT_TRUE(unicodeIsEmoji(0x3299)) << "last table entry";
  EXPECT_FALSE(unicodeIsEmoji(u'#'));
  EXPECT_TRUE(unicodeIsEmojiPresentationMark(0x20E3));
  // A skin tone needs both halves: the high surrogate 0xD83C and a low one from 0xDFFB to 0xDFFF.
  // The last two checks break one half each.
  EXPECT_TRUE(unicodeIsSkinToneModifier(0xD83C, 0xDFFB));
  EXPECT_TRUE(unicodeIsSkinToneModifier(0xD83C, 0xDFFF));
  EXPECT_FALSE(unicodeIsSkinToneModifier(0xD83C, 0xDFFA));
  EXPECT_FALSE(unicodeIsSkinToneModifier(0xD83D, 0xDFFB));
}

}  // namespace
