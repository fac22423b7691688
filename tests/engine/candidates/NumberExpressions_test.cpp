// Thousands separators and the dates and times typed digits can mean.
#include "engine/candidates/NumberExpressions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cjk/CjkBridge.h"
#include "engine/core/SuggestionPassState.h"

namespace {

// The separator takes the width of the digits: full-width digits get U+FF0C, ASCII digits a plain
// comma.
TEST(ThousandsSeparatorsTest, GroupTheIntegerPartOnly) {
  struct Case {
    const char* name;
    std::u16string text;
    // Counts the terminator too: "1,234,567" has nine units, so a capacity of 9 is too small and
    // the text stays as it was.
    uint64_t capacity;
    uint8_t changed;
    std::u16string expected;
  };
  const Case cases[] = {
      {"seven digits", u"1234567", 255, 1, u"1,234,567"},
      {"full-width digits", u"\uFF11\uFF12\uFF13\uFF14", 255, 1, u"\uFF11\uFF0C\uFF12\uFF13\uFF14"},
      {"decimal part kept", u"1234.5678", 255, 1, u"1,234.5678"},
      {"three digits", u"123", 255, 0, u"123"},
      {"sixteen units", u"1234567890123456", 255, 0, u"1234567890123456"},
      {"grouped text does not fit", u"1234567", 9, 0, u"1234567"},
  };
  for (const Case& c : cases) {
    std::u16string buffer = c.text;
    // The separators are inserted in place, so the buffer needs spare room behind the text. The
    // zero filling also ends the string wherever the text stops.
    buffer.resize(255, u'\0');
    EXPECT_EQ(NumberExpressions::insertThousandsSeparators(buffer.data(), c.capacity), c.changed)
        << c.name;
    // Going through c_str() cuts the 255 units at the first zero, leaving just the text to
    // compare.
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected) << c.name;
  }
  EXPECT_EQ(NumberExpressions::insertThousandsSeparators(nullptr, 10), 0);
}

// A part that was not read is 0, so a record may hold a date, a time, both or neither.
struct DateTime {
  int year, month, day, hour, minute, second;
  bool operator==(const DateTime&) const = default;
};

// Outside Japanese input, where every length is read.
std::vector<DateTime> read(const std::u16string& digits, int order,
                           std::vector<LeadingZeroFlags>* flags) {
  std::vector<DateTime> out;
  const NumberExpressions expressions(kInputTypeAlphabetic);
  for (const ZOMDateTime& r : expressions.addNumberTimeDateCandidates(digits.c_str(), flags, order))
    out.push_back({r.year, r.month, r.day, r.hour, r.minute, r.second});
  return out;
}

TEST(DigitReadingsTest, EachLengthReadsAsItsDatesAndTimes) {
  struct Case {
    const char* name;
    std::u16string digits;
    int order;
    // One record can carry two readings of the same split: "1230" month first is 12:30 and also
    // month 12, day 30. Different splits give separate records: "123" is cut as 1|23 and as 12|3.
    // A split with no valid reading still leaves a record of zeros, as "05" month first does,
    // while one or nine digits give no record.
    std::vector<DateTime> expected;
  };
  const Case cases[] = {
      {"1230 month first: time and 30 December", u"1230", 0, {{0, 12, 30, 12, 30, 0}}},
      {"1230 day first: the month 30 is no date", u"1230", 1, {{0, 0, 0, 12, 30, 0}}},
      {"05 month first: month 0 is no date", u"05", 0, {{0, 0, 0, 0, 0, 0}}},
      {"05 day first keeps day 0", u"05", 1, {{0, 5, 0, 0, 0, 0}}},
      {"1200: no time, month 12 kept", u"1200", 0, {{0, 12, 0, 0, 0, 0}}},
      {"123 month first", u"123", 0, {{0, 1, 23, 1, 23, 0}, {0, 12, 3, 0, 0, 0}}},
      {"12345 day first: month 23 is no date",
       u"12345",
       1,
       {{0, 0, 0, 1, 23, 45}, {45, 3, 12, 0, 0, 0}}},
      {"120030 month first", u"120030", 0, {{0, 0, 0, 12, 0, 30}, {0, 0, 0, 12, 0, 30}}},
      {"1231999 month first: a year alone is no date", u"1231999", 0, {{0, 0, 0, 0, 0, 0}}},
      {"31121999 day first", u"31121999", 1, {{1999, 12, 31, 0, 0, 0}}},
      {"one digit", u"1", 0, {}},
      {"nine digits", u"123456789", 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<LeadingZeroFlags> flags;
    EXPECT_EQ(read(c.digits, c.order, &flags), c.expected) << c.name;
    // The flags run parallel to the records, one set for each, including the all-zero ones.
    EXPECT_EQ(flags.size(), c.expected.size()) << c.name;
  }
}

TEST(DigitReadingsTest, LeadingZerosAreMarkedPerPart) {
  std::vector<LeadingZeroFlags> flags;
  ASSERT_EQ(read(u"0930", 0, &flags).size(), 1u);
  // Parts are indexed in the order of the date fields, with month at 1, hour at 3 and minute at 4.
  // The digits 09 serve as both hour and month, so both are marked.
  EXPECT_EQ(flags[0].part[3], 1) << "hour 09";
  EXPECT_EQ(flags[0].part[1], 1) << "the hour read as the month";
  EXPECT_EQ(flags[0].part[4], 0) << "minute 30";
}

}  // namespace
