/*
 * Works on typed numbers in two independent ways: it groups the integer digits of a number in
 * place, and it reads a run of two to eight digits as possible times and dates. For the second,
 * the digit count selects how the run is split; each split is gathered in a Reading, checked, and
 * returned as a record together with flags for leading zeros. Records and flags are parallel
 * lists, so they must be extended together.
 */
#include "engine/candidates/NumberExpressions.h"

#include <algorithm>
#include <cstring>

#include "engine/cjk/CjkBridge.h"
#include "engine/core/SuggestionPassState.h"

namespace {

// Besides the ASCII point this accepts the ideographic full stop, its vertical and half-width
// forms, and the katakana middle dot in both widths.
bool isDecimalPoint(char16_t unit) {
  return unit == u'.' || unit == 0x3002 || unit == 0xFE12 || unit == 0xFF61 || unit == 0xFF65 ||
         unit == 0x30FB;
}

bool isFullWidthDigit(char16_t unit) { return unit >= 0xFF10 && unit <= 0xFF19; }

// Days of each month for the date test: February always 29.
constexpr uint16_t kLongestMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Parts are numbered from 1, as the digits: part(t, 2, 3) is the value of digits 2 and 3.
struct DigitText {
  // Borrowed, and expected to hold ASCII digits only: value subtracts '0' without checking the
  // unit.
  const char16_t* digits;
  int value(int first, int last) const {
    int v = 0;
    for (int i = first; i <= last; ++i) v = v * 10 + (digits[i - 1] - u'0');
    return v;
  }
  // "0" with value 0, or two or more digits of value at most 9.
  uint8_t leadingZero(int first, int last) const {
    const int v = value(first, last);
    return (first == last && v == 0) || (last > first && v <= 9) ? 1 : 0;
  }
};

// The values index both the numbers and the leading-zero flags of a Reading, so the order must
// match the layout of the flags.
enum Part { kYear, kMonth, kDay, kHour, kMinute, kSecond };

struct Reading {
  int value[6] = {};
  LeadingZeroFlags flags;
  void set(Part part, const DigitText& t, int first, int last) {
    value[part] = t.value(first, last);
    flags.part[part] = t.leadingZero(first, last);
  }
  // The time parts read as the date: hour as the first date part, minute as the second.
  void timeAsDate(Part firstDate, Part secondDate) {
    value[firstDate] = value[kHour];
    flags.part[firstDate] = flags.part[kHour];
    value[secondDate] = value[kMinute];
    flags.part[secondDate] = flags.part[kMinute];
  }
  void clearDate() {
    for (Part p : {kYear, kMonth, kDay}) value[p] = 0, flags.part[p] = 0;
  }
};

void fillDateTimeRecord(const Reading& r, ZOMDateTime* out) {
  *out = ZOMDateTime{};
  const int year = r.value[kYear], month = r.value[kMonth], day = r.value[kDay];
  // Date and time are tested separately, so one can fail and stay zero while the other is stored.
  // A year below 100 covers both two-digit years and 0 for no year; 100 to 1000 is refused.
  if (month >= 1 && month <= 12 && day <= kLongestMonth[month - 1] &&
      (year < 100 || (year >= 1001 && year <= 9999))) {
    out->year = static_cast<uint16_t>(year);
    out->month = static_cast<uint16_t>(month);
    out->day = static_cast<uint16_t>(day);
  }
  const int hour = r.value[kHour], minute = r.value[kMinute], second = r.value[kSecond];
  // Minute and second must not both be 0, so "1230" yields a time and "1200" does not.
  if (hour <= 23 && ((minute >= 1 && minute <= 59 && second == 0) ||
                     (minute <= 59 && second >= 1 && second <= 59))) {
    out->hour = static_cast<uint16_t>(hour);
    out->minute = static_cast<uint16_t>(minute);
    out->second = static_cast<uint16_t>(second);
  }
}

}  // namespace

uint8_t NumberExpressions::insertThousandsSeparators(char16_t* text, uint64_t capacity) {
  if (text == nullptr) return 0;
  const uint64_t length = std::char_traits<char16_t>::length(text);
  // Fewer than four units cannot need a separator. At most 15 units gain at most four separators,
  // 19 in total, which fits the local buffer of 32.
  if (length < 4 || length > 15) return 0;
  uint64_t integer = length;
  // Searches from the right, so the last decimal point ends the integer part; without one the
  // whole text is integer.
  for (uint64_t i = length; i > 0; --i) {
    if (isDecimalPoint(text[i - 1])) {
      integer = i - 1;
      break;
    }
  }
  char16_t grouped[32] = {};
  uint64_t out = 0;
  bool inserted = false;
  for (uint64_t i = 0; i < length; ++i) {
    grouped[out++] = text[i];
    // Counts the integer digits from this one to the point. For "12345.678" it is 4 at the digit
    // 2, so a comma follows and the result is "12,345.678"; after the point it is 0 and nothing is
    // inserted.
    const uint64_t remaining = integer > i ? integer - i : 0;
    if (remaining > 3 && remaining % 3 == 1) {
      grouped[out++] = isFullWidthDigit(text[i]) ? char16_t{0xFF0C} : u',';
      inserted = true;
    }
  }
  // The text is changed only after this test. Requiring out below capacity keeps one unit for the
  // terminator, and the fill then zeroes the whole capacity, which must therefore be the buffer's
  // real size.
  if (out >= capacity || !inserted) return 0;
  std::fill_n(text, capacity, char16_t{0});
  std::copy_n(grouped, out, text);
  return 1;
}

std::vector<ZOMDateTime> NumberExpressions::addNumberTimeDateCandidates(
    const char16_t* digits, std::vector<LeadingZeroFlags>* flags, int order) const {
  std::vector<ZOMDateTime> records;
  if (digits == nullptr || flags == nullptr) return records;
  const int n = static_cast<int>(std::char_traits<char16_t>::length(digits));
  if (n < 2 || n > 8) return records;
  if (isJapaneseInputType(inputType_) && n > 4) return records;
  // Comes after the length tests, so a refused input leaves the caller's flags as they were.
  flags->clear();
  const DigitText t{digits};
  // A reading that fails its checks is still added, as an all-zero record, which keeps each index
  // valid in both lists.
  const auto add = [&](const Reading& r) {
    ZOMDateTime record;
    fillDateTimeRecord(r, &record);
    records.push_back(record);
    flags->push_back(r.flags);
  };
  const bool dayFirst = order == 1;
  const Part firstDate = dayFirst ? kDay : kMonth;
  const Part secondDate = dayFirst ? kMonth : kDay;
  Reading r;
  switch (n) {
    case 2:
      r.set(firstDate, t, 1, 1);
      r.set(secondDate, t, 2, 2);
      // A single digit 0 would be flagged as a leading zero, so the flags are dropped for this
      // split.
      r.flags = LeadingZeroFlags{};
      add(r);
      break;
    case 3:
      r.set(kHour, t, 1, 1);
      r.set(kMinute, t, 2, 3);
      // One record carries both meanings: "123" is 1:23 and, month first, also January 23. The
      // second record reads it as December 3.
      r.timeAsDate(firstDate, secondDate);
      add(r);
      r = Reading{};
      r.set(firstDate, t, 1, 2);
      r.set(secondDate, t, 3, 3);
      add(r);
      break;
    case 4:
      r.set(kHour, t, 1, 2);
      r.set(kMinute, t, 3, 4);
      // "1225" gives 12:25 and, month first, December 25. With the day first, month 25 fails the
      // date test and only the time remains.
      r.timeAsDate(firstDate, secondDate);
      add(r);
      break;
    case 5:
      r.set(kHour, t, 1, 1);
      r.set(kMinute, t, 2, 3);
      r.set(kSecond, t, 4, 5);
      if (dayFirst) {
        r.timeAsDate(kDay, kMonth);
        r.set(kYear, t, 4, 5);
        add(r);
        // The year digits are the same in both readings, so the year is carried over while the
        // time is dropped. "11298" gives day 1, month 12, then day 11, month 2, both with year 98.
        const Reading kept = r;
        r = Reading{};
        r.value[kYear] = kept.value[kYear];
        r.flags.part[kYear] = kept.flags.part[kYear];
        r.set(kDay, t, 1, 2);
        r.set(kMonth, t, 3, 3);
      }
      add(r);
      break;
    case 6:
      r.set(kHour, t, 1, 2);
      r.set(kMinute, t, 3, 4);
      r.set(kSecond, t, 5, 6);
      if (dayFirst) {
        r.timeAsDate(kDay, kMonth);
        r.set(kYear, t, 5, 6);
        add(r);
        r.clearDate();
        r.set(kDay, t, 1, 1);
        r.set(kMonth, t, 2, 2);
      } else {
        add(r);
        r.clearDate();
      }
      r.set(kYear, t, 3, 6);
      add(r);
      break;
    case 7:
      if (dayFirst) {
        r.set(kDay, t, 1, 1);
        r.set(kMonth, t, 2, 3);
        r.set(kYear, t, 4, 7);
        add(r);
        // Starting afresh also removes the year, which is why it is set again after the branch.
        // "1121998" gives 1 December 1998, then 11 February 1998.
        r = Reading{};
        r.set(kDay, t, 1, 2);
        r.set(kMonth, t, 3, 3);
      }
      r.set(kYear, t, 4, 7);
      add(r);
      break;
    default:
      // Eight digits have one split: "12251998" is December 25, 1998 with the month first.
      r.set(firstDate, t, 1, 2);
      r.set(secondDate, t, 3, 4);
      r.set(kYear, t, 5, 8);
      add(r);
      break;
  }
  return records;
}
