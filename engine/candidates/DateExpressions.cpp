/*
 * Turns a typed relative date word or a run of typed digits into written dates and times and hands
 * each text to the candidate adding. A relative word is looked up in the bridge's table, its code
 * is applied to the builders' clock, and the result goes out as a full date, a year, a month or a
 * time of day. Digits arrive with records already read from them, and the code here decides which
 * of those readings to write and in what order. Both paths build their texts with the same small
 * helper, which writes no padding and nothing for zero, so callers supply the zeros themselves.
 */
#include "engine/candidates/DateExpressions.h"

#include <algorithm>
#include <string>

#include "UnicodeText.h"
#include "engine/candidates/CandidateAdding.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreResults.h"
#include "input/session/SessionRecords.h"

namespace {

constexpr char16_t kYearSign = 0x5E74;
constexpr char16_t kMonthSign = 0x6708;
constexpr char16_t kDaySign = 0x65E5;
constexpr char16_t kHourSign = 0x6642;
constexpr char16_t kMinuteSign = 0x5206;
constexpr char16_t kMorning[] = u"\u5348\u524D";
constexpr char16_t kAfternoon[] = u"\u5348\u5F8C";

// Sunday comes first; addDateForms indexes this with the weekday number.
constexpr const char16_t* kWeekdayNames[7] = {
    u"\u65E5\u66DC\u65E5", u"\u6708\u66DC\u65E5", u"\u706B\u66DC\u65E5", u"\u6C34\u66DC\u65E5",
    u"\u6728\u66DC\u65E5", u"\u91D1\u66DC\u65E5", u"\u571F\u66DC\u65E5"};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};

// Candidate kinds of the date and time forms.
constexpr int32_t kRelativeDateKind = 0;
constexpr int32_t kDigitFormKind = 31;
// Relative date codes of the converter's table.
constexpr uint32_t kLastRelativeCode = 15;
// An exclusive bound: a key of 14 units is looked up, one of 15 is refused.
constexpr uint64_t kRelativeWordUnits = 15;

// A text built in a 255-unit buffer; parts that do not fit are dropped.
class Text {
 public:
  // Copies unit by unit, so a part that is too long is cut at the limit and its beginning stays. A
  // null part adds nothing.
  Text& add(const char16_t* part) {
    for (; part != nullptr && *part != 0 && text_.size() < kLookupMaxUnits; ++part)
      text_.push_back(*part);
    return *this;
  }
  // Going through a terminated string means a zero unit adds nothing, which matters for digits
  // read past the typed count.
  Text& add(char16_t unit) { return add(std::u16string(1, unit).c_str()); }
  // Decimal without leading zeros; 0 writes nothing.
  Text& number(int32_t value) {
    // Ten digits are enough for the largest int32_t, and the eleventh unit is the terminator.
    // Negative values are raised to 0 first.
    char16_t digits[11] = {};
    unicodeFormatDecimal(static_cast<uint32_t>(std::max(value, 0)), digits);
    return add(digits);
  }
  // Widens byte by byte, which is right for ASCII text only.
  Text& ascii(const char* part) {
    for (; *part != 0; ++part) add(static_cast<char16_t>(*part));
    return *this;
  }
  const char16_t* c_str() const { return text_.c_str(); }

 private:
  std::u16string text_;
};

// The month must be 1 or more, since the table is indexed with month - 1. February of a leap year
// is answered before the table is read.
int32_t monthLength(int32_t month, int32_t year) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ZOMTime_IsLeapYear(year) != 0) return 29;
  return kDays[(month - 1) % 12];
}

// Brings a month that was moved past either end of the year back into 1 to 12: 13 gives 1, 0 gives
// 12 and -1 gives 11. The inner + 12 is needed because % keeps the sign of a negative operand.
int32_t wrapMonth(int32_t month) { return ((month - 1) % 12 + 12) % 12 + 1; }

// The hour as forms 1 and 2 write it: "0" at midnight.
Text& hourText(Text& text, int32_t hour) { return hour == 0 ? text.add(u"0") : text.number(hour); }

}  // namespace

// Adds the year-month-day text, the dashed and slashed forms and the weekday name, in that order.
// Month 3 and day 5 come out as 3-5 and 3/5, without padding. The first failure ends the loop and
// leaves the forms already added in the list. The input is only tested for null.
EngineResult DateExpressions::addDateForms(int32_t day, int32_t month, int32_t year,
                                           const InputRecord* input, SuggestionEntryList* list,
                                           uint8_t) {
  if (input == nullptr || list == nullptr) return kResultMissingObject;
  Text japanese, dashed, slashed;
  japanese.number(year).add(kYearSign).number(month).add(kMonthSign).number(day).add(kDaySign);
  dashed.number(year).add(u"-").number(month).add(u"-").number(day);
  slashed.number(year).add(u"/").number(month).add(u"/").number(day);
  const int32_t weekday = ZOMTime_DayOfWeek(year, month, day);
  // A weekday number outside 0 to 6 becomes an empty text instead of an index outside the table.
  const char16_t* weekdayName = weekday >= 0 && weekday < 7 ? kWeekdayNames[weekday] : u"";
  for (const char16_t* form : {japanese.c_str(), dashed.c_str(), slashed.c_str(), weekdayName}) {
    const EngineResult result =
        adding_.addCandidate(form, list, nullptr, kRelativeDateKind, 1, 0, -1);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult DateExpressions::addYearForm(int32_t year, SuggestionEntryList* list, uint8_t) {
  if (list == nullptr) return kResultMissingObject;
  Text text;
  text.number(year).add(kYearSign);
  return adding_.addCandidate(text.c_str(), list, nullptr, kRelativeDateKind, 1, 0, -1);
}

EngineResult DateExpressions::addMonthForm(int32_t month, SuggestionEntryList* list, uint8_t) {
  if (list == nullptr) return kResultMissingObject;
  Text text;
  text.number(month).add(kMonthSign);
  return adding_.addCandidate(text.c_str(), list, nullptr, kRelativeDateKind, 1, 0, -1);
}

// Codes 1 to 4 move the day, 5 writes the time, 6 to 10 move the year, 11 to 15 move the month,
// and 0 keeps today's date. A missing table, an unknown word, a code above 15 or a failing clock
// all return success with nothing added, so callers can't tell these cases from a result.
EngineResult DateExpressions::addRelativeDateCandidates(const InputRecord* input,
                                                        SuggestionEntryList* list,
                                                        uint8_t samePage) {
  if (input == nullptr || list == nullptr) return kResultMissingObject;
  const uint64_t length = input->keyText.length();
  if (length >= kRelativeWordUnits) return kResultIncompleteCopy;
  const std::map<std::u16string, uint32_t>* table =
      services_.bridge != nullptr ? services_.bridge->dateWordTable() : nullptr;
  if (table == nullptr) return kResultSuccess;
  const auto found = table->find(std::u16string(input->keyText.data(), length));
  if (found == table->end() || found->second > kLastRelativeCode) return kResultSuccess;

  ZOMDateTime now{};
  if (state_.pass.clock(&now) != 0) return kResultSuccess;
  int32_t y = now.year, m = now.month, d = now.day;
  switch (found->second) {
    case 1:
    case 2: {
      const int32_t back = static_cast<int32_t>(found->second);
      // Stepping back past day 1 counts from the end of the month before. On day 1 of month 3 with
      // back 2, the month becomes 2 and the day 28 - (2 - 1) = 27, or 28 in a leap year. Only
      // January can turn into 12 here, so testing for 12 is enough to lower the year.
      if (d <= back) {
        m = m == 1 ? 12 : m - 1;
        if (m == 12) --y;
        d = monthLength(m, y) - (back - d);
      } else {
        d -= back;
      }
      break;
    }
    case 3:
    case 4: {
      const int32_t ahead = found->second == 3 ? 1 : 2;
      const int32_t days = monthLength(m, y);
      // The length belongs to the month being left, so it is read before the month changes. Day 31
      // of month 12 plus 2 gives day 2 of month 1, and the year goes up.
      if (d + ahead > days) {
        d = d + ahead - days;
        m = m == 12 ? 1 : m + 1;
        if (m == 1) ++y;
      } else {
        d += ahead;
      }
      break;
    }
    case 5: {
      const int32_t h = now.hour, mi = now.minute;
      Text first, second, third;
      hourText(first, h).add(u":");
      // number writes nothing for 0, so minute 0 needs both zeros written here: 0 gives 00, 5
      // gives 05 and 12 gives 12.
      if (mi < 10) first.add(u"0");
      if (mi == 0) first.add(u"0");
      first.number(mi);
      hourText(second, h).add(kHourSign);
      (mi == 0 ? second.add(u"0") : second.number(mi)).add(kMinuteSign);
      // The twelve-hour form writes midnight as morning 0, noon as afternoon 12 and 13 as
      // afternoon 1.
      if (h == 0) {
        third.add(kMorning).add(u"0");
      } else if (h < 12) {
        third.add(kMorning).number(h);
      } else if (h == 12) {
        third.add(kAfternoon).number(12);
      } else {
        third.add(kAfternoon).number(h - 12);
      }
      third.add(kHourSign);
      (mi == 0 ? third.add(u"0") : third.number(mi)).add(kMinuteSign);
      // Only the first form carries the caller's samePage; the two after it pass 1.
      adding_.addCandidate(first.c_str(), list, nullptr, kRelativeDateKind, samePage, 0, -1);
      adding_.addCandidate(second.c_str(), list, nullptr, kRelativeDateKind, 1, 0, -1);
      return adding_.addCandidate(third.c_str(), list, nullptr, kRelativeDateKind, 1, 0, -1);
    }
    default:
      break;
  }
  // One offset table serves two runs of codes: years start at 6 and months at 11. Code 9 picks
  // entry 3 and means last year, code 12 picks entry 1 and means next month. The switch leaves
  // year and month untouched for these codes.
  static constexpr int32_t kYearOffsets[5] = {0, 1, 2, -1, -2};
  if (found->second >= 6 && found->second <= 10)
    return addYearForm(y + kYearOffsets[found->second - 6], list, 1);
  if (found->second >= 11)
    return addMonthForm(wrapMonth(m + kYearOffsets[found->second - 11]), list, 1);
  return addDateForms(d, m, y, input, list, 1);
}

EngineResult DateExpressions::addDigitTimeDateCandidates(const std::vector<ZOMDateTime>& records,
                                                         const std::vector<LeadingZeroFlags>& flags,
                                                         const char16_t* digits, uint64_t count,
                                                         SuggestionEntryList* list, int order,
                                                         uint16_t limit, uint8_t fullWidth) {
  if (digits == nullptr || list == nullptr) return kResultMissingObject;
  // The two vectors are parallel: the flags at an index belong to the record at the same index.
  if (records.empty() || records.size() != flags.size()) return kResultNullText;
  const bool japanese = isJapaneseInputType(services_.inputType);
  if (japanese && count > 4) return kResultSuccess;
  // Positions count from 1, and a position past the typed count reads as 0, so the tests below can
  // name digits that were not typed.
  const auto digit = [&](uint64_t i) -> char16_t { return i <= count ? digits[i - 1] : 0; };
  const auto pair = [&](uint64_t i) { return (digit(i) - u'0') * 10 + (digit(i + 1) - u'0'); };

  bool timesFromRecords = true;
  if (count == 4 || count == 6) {
    // Recognizes digits that read directly as a clock time: 1200 as 12:00, 0030 as 00:30 and
    // 123050 as 12:30:50. The record loop skips times whose minute and second are both 0 and
    // writes nothing for hour 0, so such input is written from the typed digits.
    bool plain = (digit(3) == u'0' && digit(4) == u'0' && pair(1) <= 23) ||
                 (digit(1) == u'0' && digit(2) == u'0' && pair(3) >= 1 && pair(3) <= 59);
    if (count == 6) {
      plain = plain || ((digit(5) == u'0' || digit(6) == u'0') && pair(1) >= 1 && pair(1) <= 23);
      plain = plain && digit(5) <= u'5' && digit(3) <= u'5';
    }
    if (plain) {
      Text text;
      text.add(digit(1)).add(digit(2)).add(u":").add(digit(3)).add(digit(4));
      if (count == 6) text.add(u":").add(digit(5)).add(digit(6));
      const EngineResult result =
          adding_.addCandidate(text.c_str(), list, nullptr, kDigitFormKind, 1, 0, -1);
      if (result != kResultSuccess) return result;
      // The typed form already stands for the time, so the records must not add it again.
      timesFromRecords = false;
    }
  }
  if ((count == 5 && digit(5) == u'0') || (count == 3 && digit(1) == u'0'))
    timesFromRecords = false;
  const bool datesFromRecords = !(count > 5 && digit(5) == u'0' && digit(6) == u'0');

  std::vector<std::u16string> texts;
  for (size_t r = 0; r < records.size(); ++r) {
    const ZOMDateTime& record = records[r];
    const uint8_t* zero = flags[r].part;
    // Restores a zero that was typed before a field, since number drops it. The parts are year,
    // month, day, hour, minute and second, from 0 to 5.
    const auto z = [&](int part) { return zero[part] != 0 ? u"0" : u""; };
    texts.clear();
    if (timesFromRecords && (record.minute != 0 || record.second != 0)) {
      Text time;
      time.add(z(3)).number(record.hour).add(u":").add(z(4)).number(record.minute);
      if (record.second != 0) time.add(u":").add(z(5)).number(record.second);
      texts.emplace_back(time.c_str());
      if (japanese) {
        Text kanji;
        kanji.add(z(3))
            .number(record.hour)
            .add(kHourSign)
            .add(z(4))
            .number(record.minute)
            .add(kMinuteSign);
        texts.emplace_back(kanji.c_str());
      }
    }
    // A date needs a month and a day; a year of 0 means none was given and is left out. Order 0
    // writes month 3 and day 5 as 3/5 and any other order as 5/3, with the year in front or
    // behind.
    if (datesFromRecords && record.month != 0 && record.day != 0) {
      Text numeric, words;
      const bool withYear = record.year != 0;
      if (order == 0) {
        if (withYear) numeric.add(z(0)).number(record.year).add(u"/");
        numeric.add(z(1)).number(record.month).add(u"/").add(z(2)).number(record.day);
        if (japanese) {
          words.add(z(1))
              .number(record.month)
              .add(kMonthSign)
              .add(z(2))
              .number(record.day)
              .add(kDaySign);
        } else {
          if (withYear) words.add(z(0)).number(record.year).add(u", ");
          words.ascii(kMonthNames[record.month - 1]).add(u" ").add(z(2)).number(record.day);
        }
      } else {
        numeric.add(z(2)).number(record.day).add(u"/").add(z(1)).number(record.month);
        if (withYear) numeric.add(u"/").add(z(0)).number(record.year);
        if (japanese) {
          words.add(z(2))
              .number(record.day)
              .add(kDaySign)
              .add(z(1))
              .number(record.month)
              .add(kMonthSign);
        } else {
          words.add(z(2)).number(record.day).add(u" ").ascii(kMonthNames[record.month - 1]);
          if (withYear) words.add(u", ").add(z(0)).number(record.year);
        }
      }
      texts.emplace_back(numeric.c_str());
      texts.emplace_back(words.c_str());
    }
    for (const std::u16string& each : texts) {
      // The limit counts everything in the list, including entries from before this call, and
      // reaching it is a success. The form written from the typed digits above is added without
      // this test.
      if (list->size() >= limit) return kResultSuccess;
      std::u16string shown = each;
      if (fullWidth != 0) {
        // Leaves two units for each source unit and one for a terminator; reading it back through
        // c_str drops the unused zeros.
        std::u16string toggled(each.size() * 2 + 1, u'\0');
        unicodeToggleWidth(each.c_str(), toggled.data());
        shown = toggled.c_str();
      }
      const EngineResult result =
          adding_.addCandidate(shown.c_str(), list, nullptr, kDigitFormKind, 1, 0, -1);
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}
