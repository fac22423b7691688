// The searches and rules of the Unicode module over small tables made for each case. That the
// data file the build generates gives the standard Unicode answers is shown beside the loader
// (tests/engine/zomsystem/ZOMUnicodeData_test.cpp).
#include "zomunicodemanager/zomunicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"

// Defined in a source file compiled as C and declared in no header. Without C linkage the linker
// would look for a C++ name and not find it.
extern "C" int zomunicodeHeadersWorkFromC(void);

namespace {

using zomtest::InstalledUnicodeTables;
using zomtest::UnicodeTableUnits;

constexpr const char* kSourceFile = "../../../source/zomunicodemanager/zomunicode.c";
constexpr ZOMStatus kNullArgument = 0xC015000F;
constexpr ZOMStatus kTooSmall = 0xC0150011;
constexpr ZOMStatus kNoMemory = 0xC015000A;

// Language codes passed to the module. In these tests 2 and 3 bring in special rules, while 0
// leaves everything to the general tables.
constexpr int32_t kNoLanguage = 0;
constexpr int32_t kTurkish = 2;
constexpr int32_t kGreek = 3;

TEST(PublicHeaders, WorkFromC) { EXPECT_EQ(zomunicodeHeadersWorkFromC(), 1); }

// A few letters of each kind, placed in the tables the generated file uses for them, and one
// entry in each of the tables whose searches the cases below are about.
UnicodeTableUnits sampleTables() {
  // Tables not set below keep their placeholder entry. Entries are stored flat, one unit after
  // another, and have to ascend in the way their search needs, so a new letter must go in at its
  // sorted place.
  UnicodeTableUnits t = zomtest::placeholderUnicodeTables();
  t[kZOMUnicodeLowerUpper] = {'a',    'A',    'b',    'B',    'i',    'I',
                              0x03B1, 0x0391, 0x03C3, 0x03A3, 0x03CC, 0x038C};
  t[kZOMUnicodeUpperTitleLower] = {0x0100, 0x0101};
  t[kZOMUnicodeTwoWay] = {0x0102, 0x0103};
  // Sigma is found here with its ordinary lower form U+03C3; final sigma U+03C2 comes from a rule
  // in the code, not from this table.
  t[kZOMUnicodeUpperLower] = {'A', 'a', 'B', 'b', 'I', 'i', 0x0391, 0x03B1, 0x03A3, 0x03C3};
  t[kZOMUnicodeLowerTitle] = {0x01C6, 0x01C5};
  t[kZOMUnicodeTitleLower] = {0x01C5, 0x01C6};
  t[kZOMUnicodeUpperTitle] = {0x01C4, 0x01C5};
  // Triples of a unit and its two-unit form. Third unit 0 means that the form has one unit, as in
  // U+01C6 to U+01C4.
  t[kZOMUnicodeLowerUpperForm] = {0x00DF, 'S', 'S', 0x01C6, 0x01C4, 0, 0x1F50, 0x03A5, 0x0313};
  t[kZOMUnicodeLowerTitleForm] = {0x00DF, 'S', 's'};
  // Pairs of start and end, with the end outside the range: 0x5B is the unit after 'Z'.
  t[kZOMUnicodeLetters] = {0x41, 0x5B, 0x61, 0x7B};
  t[kZOMUnicodeDigits] = {'0', '9' + 1};
  t[kZOMUnicodePunctuation] = {'!', '#', ',', '/'};
  t[kZOMUnicodeTable12] = {'+', ','};
  // Overlaps the controls on purpose of the class test: 0x09 to 0x0D are in both tables, so a tab
  // has both class bits.
  t[kZOMUnicodeSpaces] = {0x09, 0x0E, ' ', '!', 0x2028, 0x202A};
  t[kZOMUnicodeControls] = {0x00, 0x20};
  t[kZOMUnicodePairs] = {'(', ')', '[', ']', '{', '}'};
  // Greek forms that differ from the general ones above: U+03CC loses its accent, and U+1F50
  // becomes one unit instead of two.
  t[kZOMUnicodeGreekUpper] = {0x03CC, 0x039F, 0x1F50, 0x03A5};
  // Units to be replaced before a Greek comparison without case: final sigma by sigma, and U+03D0
  // by beta.
  t[kZOMUnicodeGreekCompare] = {0x03C2, 0x03C3, 0x03D0, 0x03B2};
  return t;
}

class UnicodeTest : public ::testing::Test {
 protected:
  // Takes the tables as an argument so that a derived fixture can change some of them. tables_ is
  // built from context_, so the context has to stay declared before it.
  explicit UnicodeTest(UnicodeTableUnits tables = sampleTables())
      : tables_(context_.get(), std::move(tables)) {}

  zomtest::ScopedSystemContext context_;
  zomtest::RecordingErrorStack errors_{context_.get()};
  InstalledUnicodeTables tables_;
};

std::u16string upperOf(char16_t unit, int32_t language) {
  // Two units hold the longest form. The filler makes a unit that is counted but was never written
  // show up in the returned text.
  char16_t units[2] = {0xDEAD, 0xDEAD};
  uint64_t count = 0;
  EXPECT_EQ(ZOMUnicode_ToUpperChar(unit, units, &count, language), ZOM_SUCCESS);
  return std::u16string(units, count);
}

std::u16string titleOf(char16_t unit, int32_t language) {
  char16_t units[2] = {0xDEAD, 0xDEAD};
  uint64_t count = 0;
  EXPECT_EQ(ZOMUnicode_ToTitleChar(unit, units, &count, language), ZOM_SUCCESS);
  return std::u16string(units, count);
}

TEST_F(UnicodeTest, MapsOneUnitThroughTheTablesInOrder) {
  struct Case {
    const char* what;
    char16_t unit;
    std::u16string upper, title;
    // One unit, unlike the strings above: lower-casing never changes the number of units here.
    char16_t lower;
  } cases[] = {
      {"lower letter", 'a', u"A", u"A", 'a'},
      {"upper letter", 'A', u"A", u"A", 'a'},
      {"upper and title letter", 0x0100, u"\u0100", u"\u0100", 0x0101},
      {"two-way first unit", 0x0102, u"\u0102", u"\u0102", 0x0103},
      {"two-way second unit", 0x0103, u"\u0102", u"\u0102", 0x0103},
      {"upper with a title form", 0x01C4, u"\u01C4", u"\u01C5", 0x01C4},
      {"title letter", 0x01C5, u"\u01C4", u"\u01C5", 0x01C6},
      {"lower with title and one-unit upper form", 0x01C6, u"\u01C4", u"\u01C5", 0x01C6},
      {"sharp s", 0x00DF, u"SS", u"Ss", 0x00DF},
      {"in no table", 0x4E2D, u"\u4E2D", u"\u4E2D", 0x4E2D},
      {"the placeholder unit", 0xFFFF, u"\uFFFF", u"\uFFFF", 0xFFFF},
  };
  for (const Case& c : cases) {
    // The three mappings are independent. U+01C4 has a title form but no entry that leads to a
    // lower form, so it stays as it is in lower case. U+01C6 takes its title form from a pair and
    // its upper form from a triple. The placeholder entries must not change U+FFFF.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(upperOf(c.unit, kNoLanguage), c.upper);
    EXPECT_EQ(titleOf(c.unit, kNoLanguage), c.title);
    EXPECT_EQ(ZOMUnicode_ToLowerChar(c.unit, kNoLanguage), c.lower);
  }
}

TEST_F(UnicodeTest, TurkishMapsDottedAndDotlessI) {
  // This rule does not need the tables: it gives the same answer in UnicodeWithoutTables, where
  // none are installed.
  EXPECT_EQ(upperOf('i', kTurkish), u"\u0130");
  EXPECT_EQ(titleOf('i', kTurkish), u"\u0130");
  EXPECT_EQ(ZOMUnicode_ToLowerChar('I', kTurkish), 0x0131);
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0x0130, kTurkish), 'i');
  // Other languages go through the tables.
  EXPECT_EQ(upperOf('i', kGreek), u"I");
  EXPECT_EQ(ZOMUnicode_ToLowerChar('I', kNoLanguage), 'i');
  // U+0130 is in none of the sample tables, so without the Turkish rule it comes back unchanged.
  EXPECT_EQ(ZOMUnicode_ToLowerChar(0x0130, kNoLanguage), 0x0130);
}

TEST_F(UnicodeTest, GreekUpperTableComesFirstOnlyForGreek) {
  EXPECT_EQ(upperOf(0x03CC, kGreek), u"\u039F");
  EXPECT_EQ(upperOf(0x03CC, kNoLanguage), u"\u038C");
  EXPECT_EQ(upperOf(0x1F50, kGreek), u"\u03A5");
  EXPECT_EQ(upperOf(0x1F50, kNoLanguage), u"\u03A5\u0313");
  // The title form has no Greek rule.
  EXPECT_EQ(titleOf(0x03CC, kGreek), u"\u038C");
}

// The answers follow from the tables a unit is in. In the two-way entry the first unit, 0x0102,
// counts as upper and lower, and the second, 0x0103, as title. U+0100 is upper and title at once,
// while U+01C4 counts as upper although it has a separate title form. Units with just a longer
// upper form, such as U+1F50, are lower.
TEST_F(UnicodeTest, TestsCaseByTheTablesThatHoldTheUnit) {
  struct Case {
    char16_t unit;
    int32_t upper, lower, title;
  } cases[] = {
      {'a', 0, 1, 0},    {'A', 1, 0, 0},    {0x0100, 1, 0, 1}, {0x0102, 1, 1, 0},
      {0x0103, 0, 0, 1}, {0x01C4, 1, 0, 0}, {0x01C5, 0, 0, 1}, {0x01C6, 0, 1, 0},
      {0x00DF, 0, 1, 0}, {0x1F50, 0, 1, 0}, {'1', 0, 0, 0},    {0x4E2D, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<int>(c.unit));
    EXPECT_EQ(ZOMUnicode_IsUpper(c.unit), c.upper);
    EXPECT_EQ(ZOMUnicode_IsLower(c.unit), c.lower);
    EXPECT_EQ(ZOMUnicode_IsTitle(c.unit), c.title);
  }
}

TEST_F(UnicodeTest, RangesAreHalfOpen) {
  // Each boundary is tried from both sides: 0x40 and 0x5B are outside, 0x41 and 0x5A inside. 0x00
  // and 0xFFFF lie before the first and behind the last range, where a search could run off the
  // table.
  struct Case {
    char16_t unit;
    int32_t letter;
  } cases[] = {{0x00, 0}, {0x40, 0}, {0x41, 1}, {0x5A, 1}, {0x5B, 0},
               {0x60, 0}, {0x61, 1}, {0x7A, 1}, {0x7B, 0}, {0xFFFF, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMUnicode_IsLetter(c.unit), c.letter) << std::hex << static_cast<int>(c.unit);
  }
  EXPECT_EQ(ZOMUnicode_IsDigit('0'), 1);
  EXPECT_EQ(ZOMUnicode_IsDigit('9'), 1);
  EXPECT_EQ(ZOMUnicode_IsDigit(':'), 0);
  EXPECT_EQ(ZOMUnicode_IsLetterOrDigit('7'), 1);
  EXPECT_EQ(ZOMUnicode_IsLetterOrDigit('q'), 1);
  EXPECT_EQ(ZOMUnicode_IsLetterOrDigit('-'), 0);
  EXPECT_EQ(ZOMUnicode_IsPunctuation('"'), 1);
  EXPECT_EQ(ZOMUnicode_IsPunctuation('#'), 0);
  EXPECT_EQ(ZOMUnicode_InTable12('+'), 1);
  EXPECT_EQ(ZOMUnicode_InTable12(','), 0);
}

// Letter, digit and punctuation each give a single bit. Otherwise the bits for space (0x200),
// control (0x400) and line break (0x1000) are added up: a tab is 0x200 + 0x400 = 0x600, '\n' adds
// 0x1000 to that, and U+2028 is no control, so it has 0x1200. 0x80 is left for units to which none
// of these apply; '+' gets it too, although it is in table 12.
TEST_F(UnicodeTest, ClassBitsTakeTheFirstRuleThatApplies) {
  struct Case {
    char16_t unit;
    uint32_t bits;
  } cases[] = {
      {'q', 0x10},    {'5', 0x20},    {'.', 0x40},      {' ', 0x200}, {0x01, 0x400},  {'\t', 0x600},
      {'\n', 0x1600}, {'\r', 0x1600}, {0x2028, 0x1200}, {'+', 0x80},  {0x4E2D, 0x80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMUnicode_GetCharClass(c.unit), c.bits) << std::hex << static_cast<int>(c.unit);
  }
  for (char16_t unit : {u'\n', u'\r', u'\u2028', u'\u2029'})
    EXPECT_EQ(ZOMUnicode_IsLineBreak(unit), 1);
  // 0x0B is a space and a control in the sample tables, which does not make it a line break.
  EXPECT_EQ(ZOMUnicode_IsLineBreak(0x0B), 0);
  EXPECT_EQ(ZOMUnicode_IsSpace(0x0D), 1);
  EXPECT_EQ(ZOMUnicode_IsControl(0x1F), 1);
  EXPECT_EQ(ZOMUnicode_IsControl(' '), 0);
}

TEST_F(UnicodeTest, PairedCharacterIsFoundByEitherUnit) {
  EXPECT_EQ(ZOMUnicode_GetPairedChar('('), ')');
  EXPECT_EQ(ZOMUnicode_GetPairedChar(')'), '(');
  EXPECT_EQ(ZOMUnicode_GetPairedChar('['), ']');
  EXPECT_EQ(ZOMUnicode_GetPairedChar('}'), '{');
  // Units close to the entries but not in them: the quote and '*' lie just outside the
  // parentheses, '\' and '|' between the two units of a pair, '~' behind the last pair and 'a'
  // between two pairs. A search that treats pairs as ranges would match '\' and '|'.
  for (char16_t unit : {u'\'', u'*', u'\\', u'|', u'~', u'a'}) {
    EXPECT_EQ(ZOMUnicode_GetPairedChar(unit), unit);
  }
}

TEST_F(UnicodeTest, LengthsCountTheUnitsOfTheForms) {
  // Starts at a value no call returns here, so a length that is never stored is noticed.
  uint64_t length = 99;
  EXPECT_EQ(ZOMUnicode_Length16(u"ab\u00DF", &length), ZOM_SUCCESS);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(ZOMUnicode_UpperLength16(u"ab\u00DF", &length, kNoLanguage), ZOM_SUCCESS);
  // Two one-unit letters and the two units of sharp s: 1 + 1 + 2.
  EXPECT_EQ(length, 4u);
  // A triple with third unit 0 is a one-unit form.
  EXPECT_EQ(ZOMUnicode_UpperLength16(u"\u01C6\u01C6", &length, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(ZOMUnicode_LowerLength16(u"AB\u00DF", &length, kGreek), ZOM_SUCCESS);
  EXPECT_EQ(length, 3u);
  uint64_t textLength = 0;
  // Gives the source length and the upper length from one call: two units in, 2 + 1 = 3 out. The
  // terminator is in neither.
  EXPECT_EQ(ZOMUnicode_UpperCounts16(u"\u00DFa", &textLength, &length, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(textLength, 2u);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(ZOMUnicode_UpperLength16(u"", &length, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(length, 0u);
}

// Converts with ZOMUnicode_ToUpper16 into a buffer of capacity units prefilled with '#'.
struct Converted {
  ZOMStatus status;
  // The whole buffer, with the terminator and any '#' the converter left alone, so the tests see
  // what was written and what was not.
  std::u16string buffer;
};

Converted toUpper(const std::u16string& source, uint64_t capacity, int32_t language) {
  std::u16string buffer(capacity, u'#');
  const ZOMStatus status =
      ZOMUnicode_ToUpper16(source.c_str(), source.size(), buffer.data(), capacity, language);
  return {status, buffer};
}

Converted toLower(const std::u16string& source, uint64_t capacity, int32_t language) {
  std::u16string buffer(capacity, u'#');
  const ZOMStatus status =
      ZOMUnicode_ToLower16(source.c_str(), source.size(), buffer.data(), capacity, language);
  return {status, buffer};
}

// The source length is compared with the capacity before anything is written, and an equal length
// is refused because the terminator needs a unit: the buffer stays "##". An expansion is noticed
// later. With capacity 3, 'a' and sharp s pass the first test, then "A" and the first "S" are
// written, and the last unit is kept for the terminator. The caller gets kTooSmall together with a
// cut but terminated text.
TEST_F(UnicodeTest, ToUpperWritesTheFormAndStopsTerminatedWhenItDoesNotFit) {
  struct Case {
    const char* what;
    std::u16string source;
    uint64_t capacity;
    ZOMStatus status;
    std::u16string buffer;
  } cases[] = {
      {"fits", u"ab", 3, ZOM_SUCCESS, std::u16string(u"AB\0", 3)},
      {"expansion fits", u"a\u00DF", 4, ZOM_SUCCESS, std::u16string(u"ASS\0", 4)},
      {"expansion cut in the middle", u"a\u00DF", 3, kTooSmall, std::u16string(u"AS\0", 3)},
      {"source as long as the capacity", u"ab", 2, kTooSmall, u"##"},
      {"capacity 0", u"", 0, kTooSmall, u""},
      {"empty source", u"", 1, ZOM_SUCCESS, std::u16string(1, u'\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Converted converted = toUpper(c.source, c.capacity, kNoLanguage);
    EXPECT_EQ(converted.status, c.status);
    EXPECT_EQ(converted.buffer, c.buffer);
  }
  // One entry for each of the three refused cases and none for those that fit.
  EXPECT_EQ(errors_.entries().size(), 3u);
  EXPECT_EQ(errors_.entries()[0].code, kTooSmall);
  EXPECT_EQ(errors_.entries()[0].sourceFile, kSourceFile);
}

// Source and target are the same buffer here. Writing "SS" for the first unit straight away would
// overwrite the 'a' before it is read, so the converter has to keep unread units from being lost.
// The result must equal that of separate buffers, with the units behind the terminator untouched.
TEST_F(UnicodeTest, ToUpperConvertsInPlace) {
  std::u16string text(u"\u00DFa\u00DF");
  text.resize(8, u'#');
  EXPECT_EQ(ZOMUnicode_ToUpper16(text.data(), 3, text.data(), 8, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(text, std::u16string(u"SSASS\0##", 8));

  // The full form "ASSSS" needs six units with its terminator. With five, the second sharp s is
  // cut after one "S", even though the source is overwritten on the way.
  text = std::u16string(u"a\u00DF\u00DF##", 5);
  EXPECT_EQ(ZOMUnicode_ToUpper16(text.data(), 3, text.data(), 5, kNoLanguage), kTooSmall);
  EXPECT_EQ(text, std::u16string(u"ASSS\0", 5));
}

// Sigma becomes U+03C2 if it is the last unit of the source, the language is Greek and another
// unit stands before it. On its own, or in front of another letter, it becomes U+03C3.
TEST_F(UnicodeTest, ToLowerEndsGreekWordsWithFinalSigma) {
  struct Case {
    std::u16string source;
    int32_t language;
    std::u16string lower;
  } cases[] = {
      {u"\u0391\u03A3", kGreek, u"\u03B1\u03C2"}, {u"\u03A3", kGreek, u"\u03C3"},
      {u"\u03A3\u0391", kGreek, u"\u03C3\u03B1"}, {u"\u0391\u03A3", kNoLanguage, u"\u03B1\u03C3"},
      {u"I\u0130", kTurkish, u"\u0131i"},
  };
  for (const Case& c : cases) {
    // Lower-casing keeps the number of units, so the source length plus one for the terminator is
    // exactly enough.
    const Converted converted = toLower(c.source, c.source.size() + 1, c.language);
    EXPECT_EQ(converted.status, ZOM_SUCCESS);
    EXPECT_EQ(converted.buffer, c.lower + u'\0');
  }
  EXPECT_EQ(toLower(u"ab", 2, kNoLanguage).status, kTooSmall);
  // A refused call leaves the buffer as it was, without a terminator, so a caller must not read
  // the target as text after this failure.
  EXPECT_EQ(toLower(u"ab", 2, kNoLanguage).buffer, u"##");
}

// The Greek upper table is skipped for the single unit of a one-unit text only, in the buffer
// and the allocating forms alike, and the counts agree with what is written.
TEST_F(UnicodeTest, LoneGreekLetterKeepsItsStandardUpperForm) {
  struct Case {
    std::u16string source;
    std::u16string upper;
  } cases[] = {
      {u"\u03CC", u"\u038C"},
      {u"\u1F50", u"\u03A5\u0313"},
      {u"\u03C3\u03CC", u"\u03A3\u039F"},
      {u"\u03CC\u03C3", u"\u039F\u03A3"},
      {u"\u1F50\u1F50", u"\u03A5\u03A5"},
  };
  zomtest::CountingAllocator allocator;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.size() << " units");
    uint64_t length = 0;
    // The same text goes through the count, the buffer form and the allocating form. If the count
    // ignored the rule for a single unit, it would give 1 for U+1F50 where two units are written,
    // and a buffer sized from it would be too small.
    EXPECT_EQ(ZOMUnicode_UpperLength16(c.source.c_str(), &length, kGreek), ZOM_SUCCESS);
    EXPECT_EQ(length, c.upper.size());
    // Room for exactly the expected form and its terminator, so one unit too many would fail.
    EXPECT_EQ(toUpper(c.source, c.upper.size() + 1, kGreek).buffer, c.upper + u'\0');
    char16_t* copy = nullptr;
    ASSERT_EQ(ZOMUnicode_ToUpperCopy16(c.source.c_str(), &copy, allocator.get(), kGreek),
              ZOM_SUCCESS);
    EXPECT_EQ(std::u16string(copy), c.upper);
    ZOMMemory_Free(allocator.get(), copy);
  }
  EXPECT_EQ(allocator.live(), 0u);
}

TEST_F(UnicodeTest, CopiesComeFromTheAllocator) {
  zomtest::CountingAllocator allocator;
  char16_t* copy = nullptr;
  ASSERT_EQ(ZOMUnicode_ToLowerCopy16(u"B\u0391\u03A3", &copy, allocator.get(), kGreek),
            ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(copy), u"b\u03B1\u03C2");
  ZOMMemory_Free(allocator.get(), copy);
  // An empty source still gives an allocated, terminated string that the caller has to free.
  ASSERT_EQ(ZOMUnicode_ToUpperCopy16(u"", &copy, allocator.get(), kGreek), ZOM_SUCCESS);
  EXPECT_EQ(copy[0], 0);
  ZOMMemory_Free(allocator.get(), copy);

  allocator.refuseAfter(0);
  // The pointer still holds the address freed above. It is cleared so that the check below can
  // tell that the failed calls stored nothing.
  copy = nullptr;
  EXPECT_EQ(ZOMUnicode_ToUpperCopy16(u"a", &copy, allocator.get(), kNoLanguage), kNoMemory);
  EXPECT_EQ(ZOMUnicode_ToLowerCopy16(u"A", &copy, allocator.get(), kNoLanguage), kNoMemory);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(allocator.live(), 0u);
}

int32_t compareNoCase(const std::u16string& a, const std::u16string& b, int32_t language) {
  // A value no comparison here gives, so a result that was never stored does not pass for
  // equality.
  int32_t difference = 12345;
  EXPECT_EQ(ZOMUnicode_CompareNoCase16(a.c_str(), b.c_str(), language, &difference), ZOM_SUCCESS);
  return difference;
}

// The result is the difference of the first units that differ, with the terminator counting as 0:
// "abc" against "ab" gives 'c' - 0. Units are unsigned, so U+FFFF sorts above 'a' with 65535 - 97
// = 65438. A limit of 0 compares nothing and stores 0.
TEST_F(UnicodeTest, ComparesUnitsAndPrefixes) {
  int32_t difference = 7;
  EXPECT_EQ(ZOMUnicode_CompareN16(u"abc", u"xyz", 0, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(ZOMUnicode_Compare16(u"abc", u"ab", &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 'c');
  EXPECT_EQ(ZOMUnicode_Compare16(u"\uFFFF", u"a", &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0xFFFF - 'a');
  EXPECT_EQ(ZOMUnicode_CompareN16(u"abc", u"abd", 2, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(ZOMUnicode_Compare16(u"", u"", &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
}

// Where both texts go on, the difference is that of the lower-case units: "ab" and "Ac" give 'b' -
// 'c' = -1. Where one text ends, the raw units count: "a" against "AB" gives 0 - 'B' = -66, not
// the difference to 'b'. In Turkish 'I' lowers to U+0131 and matches it; otherwise it lowers to
// 'i', and 105 - 305 = -200 remains. In Greek, U+03D0 is replaced by beta on whichever side it
// stands.
TEST_F(UnicodeTest, ComparesWithoutCase) {
  struct Case {
    const char* what;
    std::u16string a, b;
    int32_t language;
    int32_t difference;
  } cases[] = {
      {"case differs", u"aB", u"Ab", kNoLanguage, 0},
      {"lower-case units differ", u"ab", u"Ac", kNoLanguage, 'b' - 'c'},
      {"a ends first: raw units", u"a", u"AB", kNoLanguage, 0 - 'B'},
      {"b ends first: raw units", u"aB", u"A", kNoLanguage, 'B'},
      {"turkish dotless", u"I", u"\u0131", kTurkish, 0},
      {"not turkish", u"I", u"\u0131", kNoLanguage, 'i' - 0x0131},
      {"greek final sigma", u"\u03B1\u03C2", u"\u0391\u03C3", kGreek, 0},
      {"greek comparison forms", u"\u03D0\u03C2\u03B1", u"\u03B2\u03A3\u03B1", kGreek, 0},
      {"comparison form other way", u"\u03B2", u"\u03D0", kGreek, 0},
      {"not greek", u"\u03B1\u03C2", u"\u03B1\u03C3", kNoLanguage, 0x03C2 - 0x03C3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(compareNoCase(c.a, c.b, c.language), c.difference);
  }
}

// Without a comparison form for final sigma, only the rule for the last units matches it.
class GreekSigmaRuleTest : public UnicodeTest {
 protected:
  // The helper is static because it runs before the base class is built.
  GreekSigmaRuleTest() : UnicodeTest(withoutSigmaForm()) {}
  static UnicodeTableUnits withoutSigmaForm() {
    UnicodeTableUnits tables = sampleTables();
    // Replaces the whole table. The entry for U+03D0 stays, so the table is not empty and just the
    // sigma form is missing.
    tables[kZOMUnicodeGreekCompare] = {0x03D0, 0x03B2};
    return tables;
  }
};

// The match needs both texts to end right after the sigma. In the third case another letter
// follows in both, in the fourth in the second text only, and both give 0x03C2 - 0x03C3 = -1. The
// last case shows that the rule is limited to Greek.
TEST_F(GreekSigmaRuleTest, FinalSigmaEqualsSigmaOnlyWhereBothTextsEnd) {
  EXPECT_EQ(compareNoCase(u"\u03B1\u03C2", u"\u0391\u03A3", kGreek), 0);
  EXPECT_EQ(compareNoCase(u"\u03C3", u"\u03C2", kGreek), 0);
  EXPECT_EQ(compareNoCase(u"\u03C2\u03B1", u"\u03C3\u03B1", kGreek), 0x03C2 - 0x03C3);
  EXPECT_EQ(compareNoCase(u"\u03C2", u"\u03C3\u03B1", kGreek), 0x03C2 - 0x03C3);
  EXPECT_EQ(compareNoCase(u"\u03B1\u03C2", u"\u0391\u03A3", kNoLanguage), 0x03C2 - 0x03C3);
}

TEST_F(UnicodeTest, ComparesAtMostNUnitsWithoutCase) {
  int32_t difference = 7;
  EXPECT_EQ(ZOMUnicode_CompareNoCaseN16(u"abX", u"ABY", 2, kNoLanguage, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(ZOMUnicode_CompareNoCaseN16(u"abX", u"ABY", 3, kNoLanguage, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 'X' - 'Y');
  EXPECT_EQ(ZOMUnicode_CompareNoCaseN16(u"x", u"y", 0, kNoLanguage, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  // The limit is an upper bound: the comparison ends at the terminator of "a", well before five
  // units, and gives 0 - 'B' from the raw units.
  EXPECT_EQ(ZOMUnicode_CompareNoCaseN16(u"a", u"AB", 5, kNoLanguage, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, -'B');
}

TEST_F(UnicodeTest, NullArgumentsAreRecorded) {
  char16_t units[2];
  uint64_t count = 0;
  int32_t difference = 0;
  char16_t* copy = nullptr;
  char16_t buffer[4];
  // Each call has one null argument that must not be null. For ToUpper16 the null source is
  // refused although its length is 0. The two copy calls also pass a null allocator, which is
  // allowed and is not what fails them.
  const ZOMStatus results[] = {
      ZOMUnicode_ToUpperChar('a', nullptr, &count, kNoLanguage),
      ZOMUnicode_ToUpperChar('a', units, nullptr, kNoLanguage),
      ZOMUnicode_ToTitleChar('a', nullptr, &count, kNoLanguage),
      ZOMUnicode_Length16(nullptr, &count),
      ZOMUnicode_Length16(u"a", nullptr),
      ZOMUnicode_UpperLength16(nullptr, &count, kNoLanguage),
      ZOMUnicode_UpperCounts16(u"a", &count, nullptr, kNoLanguage),
      ZOMUnicode_LowerLength16(u"a", nullptr, kNoLanguage),
      ZOMUnicode_ToUpper16(nullptr, 0, buffer, 4, kNoLanguage),
      ZOMUnicode_ToLower16(u"a", 1, nullptr, 4, kNoLanguage),
      ZOMUnicode_ToUpperCopy16(nullptr, &copy, nullptr, kNoLanguage),
      ZOMUnicode_ToLowerCopy16(u"a", nullptr, nullptr, kNoLanguage),
      ZOMUnicode_Compare16(u"a", nullptr, &difference),
      ZOMUnicode_CompareN16(u"a", u"a", 1, nullptr),
      ZOMUnicode_CompareNoCase16(nullptr, u"a", kNoLanguage, &difference),
      ZOMUnicode_CompareNoCaseN16(u"a", u"a", 1, kNoLanguage, nullptr),
  };
  for (ZOMStatus result : results) EXPECT_EQ(result, kNullArgument);
  // Exactly one entry per call: a failure in an inner helper must not be recorded a second time by
  // its caller.
  ASSERT_EQ(errors_.entries().size(), std::size(results));
  for (const auto& entry : errors_.entries()) EXPECT_EQ(entry.sourceFile, kSourceFile);
}

TEST_F(UnicodeTest, VersionIsOneZeroZeroZero) {
  uint16_t v[4] = {9, 9, 9, 9};
  EXPECT_EQ(ZOMUnicode_GetVersion(&v[0], &v[1], &v[2], &v[3]), ZOM_SUCCESS);
  EXPECT_EQ(std::vector<uint16_t>(v, v + 4), (std::vector<uint16_t>{1, 0, 0, 0}));
  // A null part gives a status of its own, different from kNullArgument, which is why this call is
  // not in the list of the test above.
  EXPECT_EQ(ZOMUnicode_GetVersion(&v[0], &v[1], nullptr, &v[3]), 0xC00F000Fu);
}

// A context without installed tables, as before any data file is loaded. Lookups find nothing
// instead of failing: mappings return the unit itself, tests answer 0 and the class is 0x80. The
// Turkish rule still works because it is part of the code.
TEST(UnicodeWithoutTables, NothingHasCaseOrClass) {
  zomtest::ScopedSystemContext context;
  EXPECT_EQ(upperOf('a', kNoLanguage), u"a");
  EXPECT_EQ(titleOf('a', kNoLanguage), u"a");
  EXPECT_EQ(ZOMUnicode_ToLowerChar('A', kNoLanguage), 'A');
  EXPECT_EQ(upperOf('i', kTurkish), u"\u0130");
  EXPECT_EQ(ZOMUnicode_IsUpper('A'), 0);
  EXPECT_EQ(ZOMUnicode_IsLetter('A'), 0);
  EXPECT_EQ(ZOMUnicode_GetPairedChar('('), '(');
  EXPECT_EQ(ZOMUnicode_GetCharClass('A'), 0x80u);
}

// What counts as ordered depends on how a table is searched. {1, 9, 2, 3} has ascending first
// units (1, 2) and descending second units (9, 3), so it passes where the search goes by first
// unit and fails for the two-way and upper/title tables. Ranges and paired units must ascend
// strictly over the whole flat list: {1, 5, 3, 7} fails because 3 follows 5. Second units may
// repeat in the Greek table, since several units can share one comparison form.
TEST(UnicodeTableOrder, RefusesEmptyAndDisorderedTables) {
  struct Case {
    const char* what;
    uint32_t table;
    std::vector<uint16_t> units;
    int32_t ordered;
  } cases[] = {
      {"pairs by first", kZOMUnicodeLowerUpper, {'a', 'A', 'b', 'B'}, 1},
      {"no entries", kZOMUnicodeLowerUpper, {}, 0},
      {"first units repeat", kZOMUnicodeLowerUpper, {'a', 'A', 'a', 'B'}, 0},
      {"first units descend", kZOMUnicodeUpperLower, {'b', 'B', 'a', 'A'}, 0},
      {"only first units ordered, searched by first", kZOMUnicodeUpperLower, {1, 9, 2, 3}, 1},
      {"two-way second units descend", kZOMUnicodeTwoWay, {1, 9, 2, 3}, 0},
      {"upper/title second units descend", kZOMUnicodeUpperTitle, {1, 9, 2, 3}, 0},
      {"two-way both ascend", kZOMUnicodeTwoWay, {1, 2, 3, 4}, 1},
      {"triples by first", kZOMUnicodeLowerUpperForm, {1, 9, 9, 2, 0, 0}, 1},
      {"triples descend", kZOMUnicodeLowerTitleForm, {2, 9, 9, 1, 0, 0}, 0},
      {"ranges ascend", kZOMUnicodeLetters, {0x41, 0x5B, 0x61, 0x7B}, 1},
      {"ranges repeat a boundary", kZOMUnicodeDigits, {0x41, 0x41}, 0},
      {"paired units apart", kZOMUnicodePairs, {'(', ')', '[', ']'}, 1},
      {"paired first above second", kZOMUnicodePairs, {')', '('}, 0},
      {"paired enclosing another", kZOMUnicodePairs, {1, 9, 3, 4}, 0},
      {"paired overlapping", kZOMUnicodePairs, {1, 5, 3, 7}, 0},
      {"greek forms by first", kZOMUnicodeGreekCompare, {5, 1, 6, 1}, 1},
      {"unknown table", kZOMUnicodeTableCount, {1, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t width = ZOMUnicode_UnitsPerEntry(c.table);
    // An unknown table has width 0, so dividing by it must be avoided. Count 1 is passed instead,
    // so that the refusal comes from the table number and not from an empty table.
    const uint64_t count = width != 0 ? c.units.size() / width : 1;
    EXPECT_EQ(ZOMUnicode_IsTableOrdered(c.table, c.units.data(), count), c.ordered);
  }
  EXPECT_EQ(ZOMUnicode_IsTableOrdered(kZOMUnicodeLetters, nullptr, 1), 0);
}

}  // namespace
