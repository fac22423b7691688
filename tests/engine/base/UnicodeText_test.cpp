/*
 * Checks the helpers for NUL-terminated and counted UTF-16 text: switching between full and half
 * width, comparing and searching without regard to case, decimal numbers and duplicates. Most
 * tests run short rows of input and expected output through one function. The edge rows fix
 * conventions that callers depend on, such as what null, empty and unterminated input return.
 */
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UnicodeTables.h"

namespace {

using std::u16string;

// The returned count is that of the source units, not of the units written: U+30AC returns 1
// although it writes two. The result is read up to its NUL, so the output and terminator must fit
// in 64 units.
u16string toggled(const u16string& text) {
  char16_t out[64] = {};
  EXPECT_EQ(unicodeToggleWidth(text.c_str(), out), text.size());
  return out;
}

// Toggling twice does not restore each text. U+30AC splits into U+FF76 and U+FF9E, and these come
// back as U+30AB and the combining mark U+3099. The low line goes to full width but does not
// return.
TEST(UnicodeText, TogglesWidth) {
  const struct {
    const char* name;
    u16string text;
    u16string expected;
  } cases[] = {
      {"ascii letter to full width", u"A", u"\uFF21"},
      {"full width back to ascii", u"\uFF21\uFF5E", u"A~"},
      {"full-width low line stays", u"\uFF3F", u"\uFF3F"},
      {"low line becomes full width", u"_", u"\uFF3F"},
      {"voiced katakana splits into two half-width units", u"\u30AC", u"\uFF76\uFF9E"},
      {"semi-voiced katakana", u"\u30D1", u"\uFF8A\uFF9F"},
      {"half-width pair does not recombine", u"\uFF76\uFF9E", u"\u30AB\u3099"},
      {"ideographic comma becomes an ascii comma", u"\u3001", u","},
      {"half-width ideographic comma becomes the full one", u"\uFF64", u"\u3001"},
      {"prolonged sound mark", u"\u30FC\uFF70", u"\uFF70\u30FC"},
      {"full-width yen", u"\uFFE5", u"\u00A5"},
      {"space and kanji are copied", u" \u4E2D", u" \u4E2D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toggled(c.text), c.expected);
  }
  EXPECT_EQ(unicodeToggleWidth(nullptr, nullptr), 0u);
}

TEST(UnicodeText, WidthTablesAreSorted) {
  // Starts at the second row, since each row is compared with the one before it. Strictly
  // ascending codes also rule out duplicates.
  for (size_t i = 1; i < kUnicodeWidthTableSize; ++i) {
    ASSERT_LT(kUnicodeWidthTable[i - 1].code, kUnicodeWidthTable[i].code) << i;
  }
  EXPECT_EQ(kUnicodeWidthTable2Size, 25u);
}

// The results are differences between the first units that differ, not just -1, 0 or 1.
TEST(UnicodeText, ComparesIgnoringCase) {
  EXPECT_EQ(unicodeCompare(u"abc", u"abc"), 0);
  EXPECT_LT(unicodeCompare(u"abc", u"abd"), 0);
  // The shorter text supplies its terminator, so the result is 0 minus c.
  EXPECT_EQ(unicodeCompare(u"ab", u"abc"), -u'c');
  EXPECT_EQ(unicodeCompareCharIgnoreCase(u'A', u'a'), 0);
  // Both units are folded to lower case before the subtraction, giving 97 - 99 = -2; the raw units
  // would give 97 - 67 = 30.
  EXPECT_EQ(unicodeCompareCharIgnoreCase(u'a', u'C'), u'a' - u'c');
  EXPECT_EQ(unicodeCompareIgnoreCase(u"HeLLo", u"hello"), 0);
  EXPECT_EQ(unicodeCompareIgnoreCase(u"\u0391\u0392", u"\u03B1\u03B2"), 0) << "Greek";
  EXPECT_EQ(unicodeCompareIgnoreCase(u"ab", u"abc"), -u'c') << "raw difference at the end";
  EXPECT_EQ(unicodeCompareIgnoreCase(u"B", u"a"), u'b' - u'a');
}

TEST(UnicodeText, PrefixAndSuffixIgnoringCase) {
  EXPECT_EQ(unicodeStartsWithIgnoreCase(u"ABCdef", 6, u"abc", 3), 1);
  EXPECT_EQ(unicodeStartsWithIgnoreCase(u"ABCdef", 6, u"", 0), 1) << "empty prefix";
  EXPECT_EQ(unicodeStartsWithIgnoreCase(u"AB", 2, u"abc", 3), 0) << "shorter text";
  // A null text is refused before the empty prefix could match.
  EXPECT_EQ(unicodeStartsWithIgnoreCase(nullptr, 0, u"", 0), 0);
  EXPECT_EQ(unicodeEndsWithIgnoreCase(u"fileNAME.TXT", 12, u".txt", 4), 1);
  // Prefix and suffix differ here: an empty prefix matches, an empty suffix does not.
  EXPECT_EQ(unicodeEndsWithIgnoreCase(u"abc", 3, u"", 0), 0) << "empty suffix";
  EXPECT_EQ(unicodeEndsWithIgnoreCase(u"", 0, u"a", 1), 0) << "empty text";
  EXPECT_EQ(unicodeEndsWithIgnoreCase(u"bc", 2, u"abc", 3), 0);
  EXPECT_EQ(unicodeFindCharIgnoreCase(u"xyZ", 3, u'z'), 2);
  EXPECT_EQ(unicodeFindCharIgnoreCase(u"xyZ", 2, u'z'), -1) << "only the given length";
  EXPECT_EQ(unicodeFindCharIgnoreCase(nullptr, 3, u'z'), -1);
}

TEST(UnicodeText, FormatsAndParsesDecimals) {
  // The largest 32-bit value has 10 digits, so 11 units with the terminator are enough.
  char16_t out[12] = {u'x'};
  EXPECT_EQ(unicodeFormatDecimal(305, out), 0);
  EXPECT_EQ(u16string(out), u"305");
  EXPECT_EQ(unicodeFormatDecimal(4294967295u, out), 0);
  EXPECT_EQ(u16string(out), u"4294967295");
  EXPECT_EQ(unicodeFormatDecimalAlt(0, out), 0);
  EXPECT_EQ(u16string(out), u"") << "zero is written as an empty text";

  // The parser does not check for digits. In 4x2 the x counts as 120 - 48 = 72, which gives 400 +
  // 720 + 2 = 1122. In 7-3 the digits before the minus do not count, and the result is -3.
  const struct {
    u16string text;
    int32_t value;
  } parses[] = {{u"-42", -42}, {u"4x2", 4 * 100 + ('x' - '0') * 10 + 2}, {u"", 0}, {u"7-3", -3}};
  for (const auto& p : parses) {
    // Starts at a value no row expects, so the empty text must really store 0.
    int32_t value = 99;
    EXPECT_EQ(unicodeParseDecimal(p.text.c_str(), &value), 0);
    EXPECT_EQ(value, p.value);
  }
  int32_t untouched = 5;
  // A null text returns 1 and leaves the target as it was, unlike an empty text, which stores 0.
  EXPECT_EQ(unicodeParseDecimalAlt(nullptr, &untouched), 1);
  EXPECT_EQ(untouched, 5);
  int32_t wrapped = 0;
  // Only the return value is checked; the number stored for such a long text is not part of the
  // expectation.
  EXPECT_EQ(unicodeParseDecimal(u"99999999999999999999", &wrapped), 0) << "no overflow trap";
}

// Rewrites the array in place, one unit for one unit. ASCII and full-width digits are both
// replaced, and the letter stays.
TEST(UnicodeText, DigitsBecomeCjkNumerals) {
  char16_t text[] = u"a09\uFF13";
  unicodeDigitsToCjkNumerals(text);
  EXPECT_EQ(u16string(text), u"a\u3007\u4E5D\u4E09");
}

TEST(UnicodeText, Duplicates) {
  char16_t* copy = unicodeDuplicate(u"abc");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(u16string(copy), u"abc");
  std::free(copy);
  // Two units are copied from a longer text and a terminator is added, which the string comparison
  // below depends on.
  copy = unicodeDuplicateN(u"abcdef", 2);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(u16string(copy), u"ab");
  std::free(copy);
  EXPECT_EQ(unicodeDuplicate(nullptr), nullptr);
  EXPECT_EQ(unicodeStringLength(nullptr), 0u);
  EXPECT_EQ(unicodeStringLengthWithin(nullptr, 4), 0u);
  // Has no terminator, so the limit of 3 is the only thing that can end the count.
  const char16_t unterminated[3] = {u'a', u'b', u'c'};
  EXPECT_EQ(unicodeStringLengthWithin(unterminated, 3), 3u) << "reads no unit past the limit";
  EXPECT_EQ(unicodeStringLengthWithin(u"ab", 5), 2u);
  EXPECT_EQ(unicodeStringLengthWithin(u"ab", 0), 0u);
}

}  // namespace
