/*
 * Checks the case conversion of UTF-16 text at each level: whole buffers, single units, allocated
 * copies and the sorted tables the lookups search. The upper and lower helpers wrap a buffer call
 * into a string, so that the rows of a test can compare whole texts. Turkish casing is switched by
 * calls without arguments and is therefore state shared by later tests, so it is held on only for
 * the life of a TurkishCasing object.
 */
#include "UnicodeCase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using std::u16string;

// Works for texts whose result and its terminator fit in 64 units. A negative result becomes a
// marker text that matches no expectation, so a failed conversion shows up in the comparison. The
// string is cut by the returned count and not by the first NUL.
u16string upper(const u16string& text) {
  char16_t out[64] = {};
  const int64_t written = unicodeToUpperBuffer(text.data(), text.size(), out, 64);
  return written < 0 ? u"<failed>" : u16string(out, static_cast<size_t>(written));
}

u16string lower(const u16string& text) {
  char16_t out[64] = {};
  const int64_t written = unicodeToLowerBuffer(text.data(), text.size(), out, 64);
  return written < 0 ? u"<failed>" : u16string(out, static_cast<size_t>(written));
}

// Ties the shared Turkish switch to a scope, so that it is turned off again however the scope is
// left; otherwise later tests would see dotted and dotless results.
class TurkishCasing {
 public:
  TurkishCasing() { unicodeEnableTurkishCasing(); }
  ~TurkishCasing() { unicodeDisableTurkishCasing(); }
};

struct CaseCase {
  const char* name;
  u16string text;
  u16string upper;
  // Has to be as long as text, since the test compares the lower-case length with the source
  // length.
  u16string lower;
};

TEST(UnicodeCase, ConvertsTexts) {
  // Several rows do not round trip. U+00DF grows to two units in upper case, while U+1E9E is
  // already upper case and lowers to U+00DF. U+0390 drops its tonos and gives the single unit
  // U+03AA, where the full Unicode mapping would give three units.
  const CaseCase cases[] = {
      {"ascii", u"Hello", u"HELLO", u"hello"},
      {"sharp s expands to S S", u"\u00DF", u"SS", u"\u00DF"},
      {"capital sharp s lowers to sharp s", u"\u1E9E", u"\u1E9E", u"\u00DF"},
      {"final sigma ends a word of more than one unit", u"\u039F\u03A3", u"\u039F\u03A3",
       u"\u03BF\u03C2"},
      {"a lone capital sigma stays a plain sigma", u"\u03A3", u"\u03A3", u"\u03C3"},
      {"sigma inside a word stays plain", u"\u03A3\u039F", u"\u03A3\u039F", u"\u03C3\u03BF"},
      {"dotted capital I lowers to plain i", u"\u0130", u"\u0130", u"i"},
      {"dotless i uppercases to I", u"\u0131", u"I", u"\u0131"},
      {"n preceded by apostrophe expands", u"\u0149", u"\u02BCN", u"\u0149"},
      {"ypogegrammeni letter expands", u"\u1F80", u"\u1F08\u0399", u"\u1F80"},
      {"title-case letter lowers", u"\u01C5", u"\u01C5", u"\u01C6"},
      {"iota with dialytika and tonos keeps one unit", u"\u0390", u"\u03AA", u"\u0390"},
      {"upsilon with dialytika and tonos keeps one unit", u"\u03B0", u"\u03AB", u"\u03B0"},
      {"full-width letters", u"\uFF41\uFF3A", u"\uFF21\uFF3A", u"\uFF41\uFF5A"},
      {"cjk and kana have no case", u"\u4E2D\u3042", u"\u4E2D\u3042", u"\u4E2D\u3042"},
      {"surrogates pass through", u"\xD83D\xDE00", u"\xD83D\xDE00", u"\xD83D\xDE00"},
  };
  for (const CaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(upper(c.text), c.upper);
    EXPECT_EQ(lower(c.text), c.lower);
    // The length call has to predict the conversion exactly, expansion included: one unit U+00DF
    // gives 2.
    EXPECT_EQ(unicodeUpperLength(c.text.data(), c.text.size()), c.upper.size());
    // Lowering maps unit for unit in these rows, even U+0130, which becomes a single i, so the
    // source length is the expected value.
    EXPECT_EQ(unicodeLowerLength(c.text.data(), c.text.size()), c.text.size());
  }
}

TEST(UnicodeCase, TurkishFlagChangesOnlyDottedAndDotlessI) {
  EXPECT_EQ(upper(u"i"), u"I");
  EXPECT_EQ(lower(u"I"), u"i");
  {
    // Lives to the end of the block; the check after the block shows that the default mapping came
    // back.
    TurkishCasing turkish;
    EXPECT_EQ(upper(u"i"), u"\u0130");
    EXPECT_EQ(lower(u"I"), u"\u0131");
    EXPECT_EQ(upper(u"a"), u"A");
  }
  EXPECT_EQ(upper(u"i"), u"I");
}

TEST(UnicodeCase, BufferConversionKeepsWithinItsCapacity) {
  const char16_t sharpS[] = u"\u00DF";
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  // The capacity counts the terminator: two units of SS and a NUL just fill 3.
  EXPECT_EQ(unicodeToUpperBuffer(sharpS, 1, out, 3), 2);
  // The explicit count of 3 brings the terminator into the comparison; a plain literal would stop
  // before it.
  EXPECT_EQ(u16string(out, 3), u16string(u"SS\0", 3));

  char16_t tight[2] = {u'x', u'x'};
  // SS would fit in two units but its terminator would not, hence -2. Lack of room gives -2, while
  // a null pointer or a capacity of 0 gives -1.
  EXPECT_EQ(unicodeToUpperBuffer(sharpS, 1, tight, 2), -2);
  EXPECT_EQ(unicodeToUpperBuffer(u"ab", 2, out, 2), -2) << "the source must be below the capacity";
  EXPECT_EQ(unicodeToUpperBuffer(nullptr, 0, out, 4), -1);
  EXPECT_EQ(unicodeToUpperBuffer(sharpS, 1, nullptr, 4), -1);
  EXPECT_EQ(unicodeToLowerBuffer(sharpS, 1, out, 0), -1);
}

TEST(UnicodeCase, ConvertsInPlaceWhenTheLengthStays) {
  char16_t text[] = u"\u039F\u039B\u039F\u03A3";
  // Source and target are the same array. Its 4 letters and the terminator make the capacity of 5,
  // and the last sigma must still be recognised as final although the text is being overwritten.
  EXPECT_EQ(unicodeToLowerBuffer(text, 4, text, 5), 4);
  EXPECT_EQ(u16string(text), u"\u03BF\u03BB\u03BF\u03C2");
}

TEST(UnicodeCase, CharacterQueries) {
  // Room for two units is needed, because one source unit can expand: U+00DF writes two and
  // returns 2.
  char16_t out[2] = {};
  EXPECT_EQ(unicodeToUpperChar(u'a', out), 1);
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(unicodeToUpperChar(0x00DF, out), 2);
  EXPECT_EQ(unicodeToLowerChar(u'Q'), u'q');
  // The answer is the flag bit itself, 0x80 or 0, and not 1, so callers must not compare it with
  // true.
  EXPECT_EQ(unicodeIsUpperCase(u'Q'), 0x80u);
  EXPECT_EQ(unicodeIsUpperCase(0x0130), 0x80u) << "the two-unit row of U+0130 is upper case";
  EXPECT_EQ(unicodeIsUpperCase(u'q'), 0u);
  EXPECT_EQ(unicodeIsUpperCase(u'1'), 0u);
  EXPECT_TRUE(unicodeHasLowerCaseForm(u'A'));
  EXPECT_FALSE(unicodeHasLowerCaseForm(u'a'));
  EXPECT_FALSE(unicodeHasLowerCaseForm(0x4E2D));

  // Starts at -1 so that the 0 checked below must have been written by the call.
  int count = -1;
  char16_t unit = u'a';
  unicodeUpperOf(&unit, 0, out, &count);
  EXPECT_EQ(count, 0) << "apply other than 1 leaves the unit";
  EXPECT_EQ(out[0], u'a');
}

TEST(UnicodeCase, LooksUpBothTablesAtTheirEnds) {
  uint8_t flags = 0;
  char16_t mapping = 0;
  // Starts nonzero so that the check can tell a cleared second unit from one left alone.
  char16_t second = 0xFFFF;
  ASSERT_TRUE(unicodeLookupCase(u'A', &flags, &mapping, &second));
  EXPECT_EQ(flags, 0x80);
  EXPECT_EQ(mapping, u'a');
  EXPECT_EQ(second, 0) << "one-unit rows clear the second unit";
  ASSERT_TRUE(unicodeLookupCase(0xFF5A, &flags, &mapping, &second));
  EXPECT_EQ(flags, 0x40);
  EXPECT_EQ(mapping, 0xFF3A);
  ASSERT_TRUE(unicodeLookupCase(0xFB17, &flags, &mapping, &second)) << "last two-unit row";
  EXPECT_EQ(flags, 0x60);
  EXPECT_FALSE(unicodeLookupCase(u'@', &flags, &mapping, &second)) << "below the first code";
  EXPECT_FALSE(unicodeLookupCase(0xFFFF, &flags, &mapping, &second)) << "above the last code";
  // With a table size of 0 the search must end without reading a row.
  EXPECT_FALSE(unicodeFindCaseEntry(u'a', &flags, &mapping, 0, kUnicodeCaseTable));
}

// Compares the single-unit calls with the raw table rows for each code from 1 to 0x7F. Flag 0x40
// says that the mapping is the upper-case form, 0x80 that it is the lower-case form. For A the row
// has 0x80 and maps to a, so lowering gives a and uppercasing leaves A.
TEST(UnicodeCase, AsciiAgreesWithTheTables) {
  for (char16_t ch = 1; ch < 0x80; ++ch) {
    uint8_t flags = 0;
    char16_t mapping = ch;
    char16_t second = 0;
    const bool inTable = unicodeLookupCase(ch, &flags, &mapping, &second);
    char16_t out[2];
    EXPECT_EQ(unicodeToUpperChar(ch, out), 1);
    EXPECT_EQ(out[0], inTable && (flags & 0x40) != 0 ? mapping : ch) << static_cast<int>(ch);
    EXPECT_EQ(unicodeToLowerChar(ch), inTable && (flags & 0x80) != 0 ? mapping : ch);
  }
}

// A binary search needs ascending codes. The comparison is strict, so a duplicate code fails as
// well; with two equal rows the one found would depend on the table size.
TEST(UnicodeCase, TablesAreSortedForTheBinarySearch) {
  for (size_t i = 1; i < kUnicodeCaseTableSize; ++i) {
    ASSERT_LT(kUnicodeCaseTable[i - 1].code, kUnicodeCaseTable[i].code) << i;
  }
  for (size_t i = 1; i < kUnicodeCaseTable2Size; ++i) {
    ASSERT_LT(kUnicodeCaseTable2[i - 1].code, kUnicodeCaseTable2[i].code) << i;
  }
  // Pins the number of two-unit rows, so that adding or losing one is noticed.
  EXPECT_EQ(kUnicodeCaseTable2Size, 60u);
}

TEST(UnicodeCase, CopiesAreSizedToTheConversion) {
  // The source has 6 units and the result 7, so a copy sized by the source would be too small. The
  // caller owns the copy and releases it with free.
  char16_t* up = unicodeToUpperCopy(u"stra\u00DFe");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(u16string(up), u"STRASSE");
  std::free(up);
  char16_t* down = unicodeToLowerCopy(u"\u039F\u03A3");
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(u16string(down), u"\u03BF\u03C2");
  std::free(down);
  EXPECT_EQ(unicodeToUpperCopy(nullptr), nullptr);
  EXPECT_EQ(unicodeToLowerCopy(nullptr), nullptr);
}

}  // namespace
