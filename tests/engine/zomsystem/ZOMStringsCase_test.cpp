// The UTF-16 case forms of the strings module over small case tables: Latin letters, sharp s,
// and Greek alpha and sigma.
#include <gtest/gtest.h>

#include <string>

#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsystem/zomstrings_case.h"

namespace zomstringscasetest {
namespace {

// Compared with the file that each error entry names, so it has to equal the recorded path,
// leading dots included.
constexpr const char* kStringsFile = "../../../source/zomsystem/zomstrings.c";
constexpr ZOMStatus kNullArgument = 0xC016000F;
constexpr ZOMStatus kTooSmall = 0xC0160011;
constexpr ZOMStatus kBadStart = 0xC0160003;

constexpr int32_t kNoLanguage = 0;
constexpr int32_t kTurkish = 2;
constexpr int32_t kGreek = 3;

// Replaces the case tables of the placeholder set and keeps its other tables. The pair tables are
// flat, a unit followed by its counterpart, with the keys ascending.
zomtest::UnicodeTableUnits caseTables() {
  zomtest::UnicodeTableUnits t = zomtest::placeholderUnicodeTables();
  t[kZOMUnicodeLowerUpper].clear();
  t[kZOMUnicodeUpperLower].clear();
  for (char16_t c = 'a'; c <= 'z'; ++c) {
    t[kZOMUnicodeLowerUpper].insert(t[kZOMUnicodeLowerUpper].end(), {c, char16_t(c - 32)});
    t[kZOMUnicodeUpperLower].insert(t[kZOMUnicodeUpperLower].end(), {char16_t(c - 32), c});
  }
  // Both small sigmas, U+03C2 and U+03C3, go to U+03A3, while the way back can name only one; the
  // next table picks U+03C3.
  t[kZOMUnicodeLowerUpper].insert(t[kZOMUnicodeLowerUpper].end(),
                                  {0x03B1, 0x0391, 0x03C2, 0x03A3, 0x03C3, 0x03A3});
  t[kZOMUnicodeUpperLower].insert(t[kZOMUnicodeUpperLower].end(), {0x0391, 0x03B1, 0x03A3, 0x03C3});
  // One unit followed by the two that replace it in upper case. This entry makes a result longer
  // than its source.
  t[kZOMUnicodeLowerUpperForm] = {0x00DF, 'S', 'S'};
  // Half-open ranges, first letter and one past the last, so 0x00DF and 0x00E0 hold sharp s alone.
  // U+4E2D lies outside them all and counts as no letter in the test below.
  t[kZOMUnicodeLetters] = {'A', 'Z' + 1, 'a', 'z' + 1, 0x00DF, 0x00E0, 0x0391, 0x03CA};
  t[kZOMUnicodeGreekCompare] = {0x03C2, 0x03C3};
  return t;
}

class StringsCaseTest : public ::testing::Test {
 protected:
  // Declared first because the error stack and the tables are built on its context; it is also
  // destroyed last.
  zomtest::ScopedSystemContext context_;
  zomtest::RecordingErrorStack errors_{context_.get()};
  zomtest::InstalledUnicodeTables tables_{context_.get(), caseTables()};
};

TEST_F(StringsCaseTest, LengthsOfTheCaseForms) {
  uint64_t length = 0;
  EXPECT_EQ(ZOMStrings_GetUpperLength16(u"stra\u00DFe", kNoLanguage, &length), ZOM_SUCCESS);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(ZOMStrings_GetLowerLength16(u"STRASSE", kNoLanguage, &length), ZOM_SUCCESS);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(ZOMStrings_GetUpperLength16(nullptr, kNoLanguage, &length), kNullArgument);
  EXPECT_EQ(ZOMStrings_GetLowerLength16(u"a", kNoLanguage, nullptr), kNullArgument);
  EXPECT_EQ(errors_.entries().size(), 2u);
}

TEST_F(StringsCaseTest, ConvertsIntoTheDestination) {
  char16_t buffer[8];
  EXPECT_EQ(ZOMStrings_ToUpper16(buffer, 8, u"stra\u00DFe", kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"STRASSE");
  // The closing sigma becomes the plain U+03C3 here and the final U+03C2 in the Greek call below,
  // from the same source text.
  EXPECT_EQ(ZOMStrings_ToLower16(buffer, 8, u"I\u0391\u03A3", kTurkish), ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"\u0131\u03B1\u03C3");
  EXPECT_EQ(ZOMStrings_ToLower16(buffer, 8, u"I\u0391\u03A3", kGreek), ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"i\u03B1\u03C2");
  EXPECT_EQ(ZOMStrings_ToUpper16(buffer, 8, u"i", kTurkish), ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"\u0130");
}

TEST_F(StringsCaseTest, ConvertsInPlace) {
  // Upper case grows the text from three units to four in its own storage, so the second S must
  // not overwrite the c before it has been read.
  char16_t text[8] = u"a\u00DFc";
  EXPECT_EQ(ZOMStrings_ToUpper16(text, 8, text, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"ASSC");
  EXPECT_EQ(ZOMStrings_ToLower16(text, 8, text, kNoLanguage), ZOM_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"assc");
}

TEST_F(StringsCaseTest, TooSmallDestinationsPassTheReasonOnUnderStrings) {
  char16_t buffer[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(ZOMStrings_ToUpper16(buffer, 3, u"abc", kNoLanguage), kTooSmall);
  EXPECT_EQ(std::u16string(buffer, 4), u"####");
  // The source, three units and a NUL, would fit into four; its upper form needs six. The failure
  // shows up while converting, so the destination holds the text so far, cut and terminated,
  // unlike the untouched one above.
  EXPECT_EQ(ZOMStrings_ToUpper16(buffer, 4, u"a\u00DF\u00DF", kNoLanguage), kTooSmall);
  EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"ASS\0", 4));
  EXPECT_EQ(ZOMStrings_ToLower16(buffer, 2, u"AB", kNoLanguage), kTooSmall);
  EXPECT_EQ(ZOMStrings_ToLower16(nullptr, 2, u"AB", kNoLanguage), kNullArgument);
  EXPECT_EQ(ZOMStrings_ToUpper16(buffer, 2, nullptr, kNoLanguage), kNullArgument);
  // The Unicode module records its failure, the strings module the passed-on one.
  std::vector<ZOMStatus> codes;
  // The filter keeps one entry for each of the five calls above, in their order.
  for (const auto& entry : errors_.entries()) {
    if (entry.sourceFile == kStringsFile) codes.push_back(entry.code);
  }
  EXPECT_EQ(codes, (std::vector<ZOMStatus>{kTooSmall, kTooSmall, kTooSmall, kNullArgument,
                                           kNullArgument}));
}

TEST_F(StringsCaseTest, AllUpperAndAllLowerLookAtLettersOnly) {
  // A text counts as upper when it has no lower-case letter, and the other way round, so texts
  // without letters give 1 for both and Abc gives 0 for both.
  struct Case {
    std::u16string text;
    int32_t upper, lower;
  } cases[] = {
      {u"", 1, 1},       {u"ABC", 1, 0},    {u"A-B 1", 1, 0},
      {u"abc", 0, 1},    {u"a-b 1", 0, 1},  {u"Abc", 0, 0},
      {u"12 -", 1, 1},   {u"\u00DF", 0, 1}, {u"\u0391\u03A3", 1, 0},
      {u"\u4E2D", 1, 1},
  };
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(ZOMStrings_IsUpper16(c.text.c_str(), &result), ZOM_SUCCESS);
    EXPECT_EQ(result, c.upper) << c.text.size();
    EXPECT_EQ(ZOMStrings_IsLower16(c.text.c_str(), &result), ZOM_SUCCESS);
    EXPECT_EQ(result, c.lower) << c.text.size();
  }
  int32_t result = 0;
  EXPECT_EQ(ZOMStrings_IsUpper16(nullptr, &result), kNullArgument);
  EXPECT_EQ(ZOMStrings_IsLower16(u"a", nullptr), kNullArgument);
}

TEST_F(StringsCaseTest, ComparesPrefixesAndSuffixesWithoutCase) {
  int32_t difference = 7;
  EXPECT_EQ(ZOMStrings_CompareNoCase16(u"Hello", u"hELLO", kNoLanguage, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(ZOMStrings_CompareNoCase16(u"abc", u"ABD", kNoLanguage, &difference), ZOM_SUCCESS);
  // The difference is taken after folding, so it is -1; the units as written, c and D, would give
  // 31.
  EXPECT_EQ(difference, 'c' - 'd');
  EXPECT_EQ(ZOMStrings_CompareNoCaseN16(u"abc", u"ABD", 2, kNoLanguage, &difference), ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(ZOMStrings_CompareNoCase16(u"\u03B1\u03C2", u"\u0391\u03A3", kGreek, &difference),
            ZOM_SUCCESS);
  EXPECT_EQ(difference, 0);
  EXPECT_EQ(ZOMStrings_CompareNoCase16(u"a", nullptr, kNoLanguage, &difference), kNullArgument);

  // An empty part starts and ends each text, even the empty one; a part longer than the text gives
  // 0, not an error.
  struct Case {
    std::u16string text, part;
    int32_t starts, ends;
  } cases[] = {
      {u"Hello", u"", 1, 1},   {u"", u"", 1, 1},           {u"Hello", u"hE", 1, 0},
      {u"Hello", u"LO", 0, 1}, {u"Hello", u"hellO", 1, 1}, {u"He", u"hello", 0, 0},
      {u"Hello", u"x", 0, 0},
  };
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(ZOMStrings_StartsWithNoCase16(c.text.c_str(), c.part.c_str(), kNoLanguage, &result),
              ZOM_SUCCESS);
    EXPECT_EQ(result, c.starts);
    EXPECT_EQ(ZOMStrings_EndsWithNoCase16(c.text.c_str(), c.part.c_str(), kNoLanguage, &result),
              ZOM_SUCCESS);
    EXPECT_EQ(result, c.ends);
  }
  int32_t result = 0;
  EXPECT_EQ(ZOMStrings_StartsWithNoCase16(u"a", nullptr, kNoLanguage, &result), kNullArgument);
  EXPECT_EQ(ZOMStrings_EndsWithNoCase16(u"a", u"a", kNoLanguage, nullptr), kNullArgument);
}

TEST_F(StringsCaseTest, FindsCharactersWithoutCase) {
  const char16_t* text = u"aBcAb";
  const char16_t* found = nullptr;
  // One start serves both directions: first is the hit at or after it, last the hit at or before
  // it. For c from 3 nothing lies ahead, and position 2 lies behind.
  struct Case {
    char16_t character;
    int64_t start;
    int64_t first, last;  // positions, -1 for none
  } cases[] = {
      {'b', 0, 1, 4},   {'A', 0, 0, 3}, {'A', 1, 3, 0},  {'c', 3, -1, 2},
      {'x', 0, -1, -1}, {0, 0, 5, 5},   {'B', 5, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.character) << " from " << c.start);
    EXPECT_EQ(ZOMStrings_FindCharNoCase16(text, c.character, c.start, kNoLanguage, &found),
              ZOM_SUCCESS);
    EXPECT_EQ(found == nullptr ? -1 : found - text, c.first);
    // Backward from 0 would see the first unit only, so those rows pass -1, which stands for the
    // length.
    const int64_t lastStart = c.start == 0 ? -1 : c.start;
    EXPECT_EQ(ZOMStrings_FindLastCharNoCase16(text, c.character, lastStart, kNoLanguage, &found),
              ZOM_SUCCESS);
    EXPECT_EQ(found == nullptr ? -1 : found - text, c.last);
  }
  EXPECT_EQ(ZOMStrings_FindCharNoCase16(u"\u03B1\u03C2", 0x03C3, 0, kGreek, &found), ZOM_SUCCESS);
  EXPECT_NE(found, nullptr);
  // The text has five units: 5, the terminator's position, is still a valid start and 6 is not.
  // Backward, -1 is the lowest value accepted.
  EXPECT_EQ(ZOMStrings_FindCharNoCase16(text, 'a', 6, kNoLanguage, &found), kBadStart);
  EXPECT_EQ(ZOMStrings_FindLastCharNoCase16(text, 'a', -2, kNoLanguage, &found), kBadStart);
  EXPECT_EQ(ZOMStrings_FindLastCharNoCase16(text, 'a', 6, kNoLanguage, &found), kBadStart);
  EXPECT_EQ(ZOMStrings_FindCharNoCase16(nullptr, 'a', 0, kNoLanguage, &found), kNullArgument);
}

TEST_F(StringsCaseTest, FindsTextWithoutCase) {
  const char16_t* text = u"xxAbCab";
  const char16_t* found = nullptr;
  // Positions count from the beginning of the text: AB from 3 skips the Ab at 2 and gives 5. An
  // empty pattern matches at the start itself, even at 7, the length.
  struct Case {
    std::u16string pattern;
    int64_t start;
    int64_t position;
  } cases[] = {
      {u"ab", 0, 2}, {u"AB", 3, 5}, {u"abc", 0, 2}, {u"cab", 0, 4},     {u"cabx", 0, -1},
      {u"", 3, 3},   {u"", 7, 7},   {u"b", 7, -1},  {u"xxabcab", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMStrings_FindStringNoCase16(text, c.pattern.c_str(), c.start, kNoLanguage, &found),
              ZOM_SUCCESS);
    EXPECT_EQ(found == nullptr ? -1 : found - text, c.position);
  }
  EXPECT_EQ(ZOMStrings_FindStringNoCase16(text, u"a", 8, kNoLanguage, &found), kBadStart);
  EXPECT_EQ(ZOMStrings_FindStringNoCase16(text, nullptr, 0, kNoLanguage, &found), kNullArgument);
}

}  // namespace
}  // namespace zomstringscasetest
