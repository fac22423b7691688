/*
 * Checks the calendar, the record arithmetic and the clock readers against std::chrono and
 * hand-worked tables. Dates pass through day numbers counted from 17 November 1858, which the
 * helpers derive from the standard calendar for comparison. Records must be validated before they
 * can be compared, subtracted or turned into milliseconds, so most tests build them with a helper
 * that validates, and clear the flags to provoke a refusal. Tests that look at reported errors
 * install a recording context first.
 */
#include "zomsysmem/zomtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>

#include "support/ZOMTestContext.h"

namespace zomtimetest {
namespace {

namespace chr = std::chrono;

// Written as plain numbers, so that a change in how the status values are built fails here.
constexpr ZOMStatus kInvalid = 0xC0060005;
constexpr ZOMStatus kNull = 0xC006000F;
// The standard library counts days from 1970, the tested code from 1858-11-17; adding this turns
// the first count into the second.
constexpr int32_t kMjdOfUnixEpoch = 40587;  // 1970-01-01

// The independent calendar: the standard library's proleptic Gregorian calendar.
chr::year_month_day civil(int32_t year, int32_t month, int32_t day) {
  return chr::year{year} / chr::month{static_cast<unsigned>(month)} /
         chr::day{static_cast<unsigned>(day)};
}

// The encoding runs from 0 for Sunday to 6 for Saturday, the same numbering the tested function
// uses.
int32_t civilWeekday(int32_t year, int32_t month, int32_t day) {
  return static_cast<int32_t>(chr::weekday{chr::sys_days{civil(year, month, day)}}.c_encoding());
}

int32_t civilDayNumber(int32_t year, int32_t month, int32_t day) {
  // Dates before 1970 have a negative count: 1858-11-17 gives -40587, which the offset brings to
  // 0, and 1859-01-01 gives 45.
  return chr::sys_days{civil(year, month, day)}.time_since_epoch().count() + kMjdOfUnixEpoch;
}

// A record as a caller fills it, not yet validated.
ZOMDateTime raw(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int millisecond = 0) {
  // The day of the week and the flags stay 0, so the record does not count as valid yet. The casts
  // would wrap values beyond 16 bits.
  ZOMDateTime r{};
  r.year = static_cast<uint16_t>(year);
  r.month = static_cast<uint16_t>(month);
  r.day = static_cast<uint16_t>(day);
  r.hour = static_cast<uint16_t>(hour);
  r.minute = static_cast<uint16_t>(minute);
  r.second = static_cast<uint16_t>(second);
  r.millisecond = static_cast<uint16_t>(millisecond);
  return r;
}

// A validated record.
ZOMDateTime moment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                   int millisecond = 0) {
  // Validation sets the valid flag, without which the comparing and subtracting functions refuse
  // the record. The check is a non-fatal one because a fatal assertion cannot be used in a
  // function that returns a value.
  ZOMDateTime r = raw(year, month, day, hour, minute, second, millisecond);
  EXPECT_EQ(ZOMTime_Validate(&r), ZOM_SUCCESS);
  return r;
}

// The day number and the weekday of one date, against the civil calendar.
void expectCivil(int year, int month, int day) {
  EXPECT_EQ(ZOMTime_DayNumber(year, month, day), civilDayNumber(year, month, day))
      << year << '-' << month << '-' << day;
  EXPECT_EQ(ZOMTime_DayOfWeek(year, month, day), civilWeekday(year, month, day))
      << year << '-' << month << '-' << day;
}

// The first date lies before the earliest year that validation accepts, yet the day number is
// still defined there and is the zero of the count.
TEST(ZOMTimeCalendar, DayNumberIsTheModifiedJulianDayAndWeekdaysCountFromSunday) {
  EXPECT_EQ(ZOMTime_DayNumber(1858, 11, 17), 0);
  EXPECT_EQ(ZOMTime_DayNumber(2000, 1, 1), 51544);
  EXPECT_EQ(ZOMTime_DayOfWeek(2000, 1, 1), 6);    // Saturday
  EXPECT_EQ(ZOMTime_DayOfWeek(2024, 3, 15), 5);   // Friday
  EXPECT_EQ(ZOMTime_DayOfWeek(2024, 7, 4), 4);    // Thursday, a July
  EXPECT_EQ(ZOMTime_DayOfWeek(2023, 12, 25), 1);  // Monday, a December
}

TEST(ZOMTimeCalendar, EveryDayUpTo2400MatchesTheCivilCalendar) {
  // Starts at the first year that validation accepts and steps day by day through the end of 2400,
  // so it crosses century years that are leap years (2000, 2400) and others that are not (1900,
  // 2100).
  for (chr::sys_days d = chr::sys_days{civil(1859, 1, 1)}; d < chr::sys_days{civil(2401, 1, 1)};
       d += chr::days{1}) {
    const chr::year_month_day ymd{d};
    expectCivil(int{ymd.year()}, int(unsigned{ymd.month()}), int(unsigned{ymd.day()}));
    // One wrong rule could fail on a great many days, so the loop ends at the first.
    if (HasFailure()) break;
  }
}

TEST(ZOMTimeCalendar, EveryMonthUpToTheLastValidYearMatchesTheCivilCalendar) {
  // Steps of 7 share no factor with the 400-year leap cycle, so the years visited fall on every
  // position of that cycle, centuries included.
  for (int year = 2400; year <= 32000 && !HasFailure(); year += 7) {
    for (int month = 1; month <= 12; ++month) {
      // Takes the real last day of the month, so February is tried on the 28th or the 29th as the
      // year requires.
      const chr::year_month_day_last last =
          chr::year{year} / chr::month{unsigned(month)} / chr::last;
      for (int day : {1, 15, int(unsigned{last.day()})}) expectCivil(year, month, day);
    }
  }
}

TEST(ZOMTimeCalendar, LeapYears) {
  // Covers each leap rule: 2024 divides by 4, 1900 and 2100 are centuries without a leap day, 2000
  // and 2400 divide by 400. The result must be exactly 1 or 0.
  const struct {
    int32_t year;
    int32_t leap;
  } cases[] = {{2000, 1}, {1900, 0}, {2024, 1}, {2023, 0}, {2100, 0}, {2400, 1}, {1860, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZOMTime_IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(ZOMTime_DaysInYear(c.year), c.leap ? 366 : 365) << c.year;
  }
}

// The accepted years run from 1859 to 32000. Second 60 passes as a leap second only with
// millisecond 0, so 23:59:60.000 is valid and 23:59:60.001 is not.
TEST(ZOMTimeCalendar, ValidationLimits) {
  const struct {
    const char* name;
    ZOMDateTime record;
    bool valid;
  } cases[] = {
      {"first year", raw(1859, 1, 1), true},
      {"year before", raw(1858, 12, 31), false},
      {"last year", raw(32000, 12, 31), true},
      {"year after", raw(32001, 1, 1), false},
      {"month 0", raw(2024, 0, 1), false},
      {"month 13", raw(2024, 13, 1), false},
      {"day 0", raw(2024, 1, 0), false},
      {"31 April", raw(2024, 4, 31), false},
      {"30 April", raw(2024, 4, 30), true},
      {"29 February 2023", raw(2023, 2, 29), false},
      {"29 February 2024", raw(2024, 2, 29), true},
      {"29 February 1900", raw(1900, 2, 29), false},
      {"29 February 2000", raw(2000, 2, 29), true},
      {"31 December", raw(2023, 12, 31), true},
      {"hour 23", raw(2024, 5, 5, 23, 59, 59, 999), true},
      {"hour 24", raw(2024, 5, 5, 24), false},
      {"minute 60", raw(2024, 5, 5, 0, 60), false},
      {"leap second", raw(2016, 12, 31, 23, 59, 60, 0), true},
      {"leap second with millisecond", raw(2016, 12, 31, 23, 59, 60, 1), false},
      {"second 61", raw(2016, 12, 31, 23, 59, 61, 0), false},
      {"millisecond 1000", raw(2024, 5, 5, 0, 0, 0, 1000), false},
  };
  zomtest::RecordingContext context;
  for (const auto& c : cases) {
    // The cases share one context, so errors left by the previous case must go before the single
    // expected code is looked for.
    context.errors().clear();
    ZOMDateTime record = c.record;
    // Each record starts with the opposite of the expected valid bit, so validation has to set it
    // or clear it. The UTC bit on the bad records shows that other flags survive.
    record.flags = c.valid ? 0 : kZOMDateTimeValid | kZOMDateTimeUtc;
    EXPECT_EQ(ZOMTime_Validate(&record), c.valid ? ZOM_SUCCESS : kInvalid) << c.name;
    EXPECT_EQ(record.flags, c.valid ? uint32_t{kZOMDateTimeValid} : uint32_t{kZOMDateTimeUtc})
        << c.name << ": only the valid bit changes";
    EXPECT_EQ(context.errors().onlyCode(), c.valid ? 0 : kInvalid) << c.name;
  }
  EXPECT_EQ(ZOMTime_Validate(nullptr), kNull);
}

TEST(ZOMTimeCalendar, SetDateFillsTheDayAndValidates) {
  // Starts with a time of day that is not zero, to show that setting a date resets it to midnight.
  // The fields are unsigned, so their sum is 0 only if each one is.
  ZOMDateTime record = moment(2020, 6, 6, 13, 14, 15, 16);
  EXPECT_EQ(ZOMTime_SetDate(&record, 2024, 7, 4, kZOMDateTimeUtc), ZOM_SUCCESS);
  EXPECT_EQ(record.year, 2024);
  EXPECT_EQ(record.month, 7);
  EXPECT_EQ(record.day, 4);
  EXPECT_EQ(record.dayOfWeek, 4);
  EXPECT_EQ(record.hour + record.minute + record.second + record.millisecond, 0);
  EXPECT_EQ(record.flags, uint32_t{kZOMDateTimeUtc | kZOMDateTimeValid});

  // Passing the valid flag in does not make an impossible date valid; the bit comes from
  // validation.
  EXPECT_EQ(ZOMTime_SetDate(&record, 2023, 2, 29, kZOMDateTimeValid), kInvalid);
  EXPECT_EQ(record.flags & kZOMDateTimeValid, 0u);
  // This success sets the valid bit again, so that finding it cleared after the next refusal
  // proves something.
  EXPECT_EQ(ZOMTime_SetDate(&record, 2024, 2, 29, 0), ZOM_SUCCESS);
  // A year the 16-bit field would wrap to 2024 is not 2024.
  EXPECT_EQ(ZOMTime_SetDate(&record, 2024 + 65536, 3, 1, 0), kInvalid);
  EXPECT_EQ(record.flags & kZOMDateTimeValid, 0u);
  EXPECT_EQ(ZOMTime_SetDate(nullptr, 2024, 1, 1, 0), kNull);
}

// Exactly midnight has 0 left, not 86400000. A leap second lies past the normal day: 23:59:60 is
// 86400000 into it and has 1000 left. For 01:02:03.004 the sum is 3600000 + 120000 + 3000 + 4 =
// 3723004.
TEST(ZOMTimeCalendar, MillisecondsOfDayAndToMidnight) {
  const struct {
    ZOMDateTime record;
    uint32_t ofDay;
    uint32_t toMidnight;
  } cases[] = {
      {moment(2024, 1, 1, 0, 0, 0, 0), 0, 0},
      {moment(2024, 1, 1, 12, 0, 0, 0), 43200000, 43200000},
      {moment(2024, 1, 1, 23, 59, 59, 999), 86399999, 1},
      {moment(2016, 12, 31, 23, 59, 60, 0), 86400000, 1000},
      {moment(2024, 1, 1, 1, 2, 3, 4), 3723004, 86400000 - 3723004},
  };
  for (const auto& c : cases) {
    uint32_t value = 7;
    EXPECT_EQ(ZOMTime_MillisecondsOfDay(&c.record, &value), ZOM_SUCCESS);
    EXPECT_EQ(value, c.ofDay);
    EXPECT_EQ(ZOMTime_MillisecondsToMidnight(&c.record, &value), ZOM_SUCCESS);
    EXPECT_EQ(value, c.toMidnight) << c.ofDay;
  }
  ZOMDateTime invalid = moment(2024, 1, 1, 1);
  invalid.flags = 0;
  // Refusing an invalid record must still write the output: the 7 has to become 0.
  uint32_t value = 7;
  EXPECT_EQ(ZOMTime_MillisecondsOfDay(&invalid, &value), kInvalid);
  EXPECT_EQ(value, 0u);
  value = 7;
  EXPECT_EQ(ZOMTime_MillisecondsToMidnight(&invalid, &value), kInvalid);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(ZOMTime_MillisecondsOfDay(nullptr, &value), kNull);
  // Both arguments are bad here, and the null output decides the status.
  EXPECT_EQ(ZOMTime_MillisecondsToMidnight(&invalid, nullptr), kNull);
}

// The result is 1 when the first argument is later and -1 when it is earlier. In most cases a
// smaller field points the other way: 2025-01-01 has a lower month and day than the base but must
// count as later, so the first differing field has to decide.
TEST(ZOMTimeCalendar, CompareOrdersByDateAndTimeOnly) {
  const ZOMDateTime base = moment(2024, 3, 15, 10, 20, 30, 400);
  const struct {
    const char* name;
    ZOMDateTime other;
    int32_t expected;
  } cases[] = {
      {"same", base, 0},
      {"year later", moment(2025, 1, 1), 1},
      {"month earlier", moment(2024, 2, 28, 23), -1},
      {"day later", moment(2024, 3, 16), 1},
      {"hour earlier", moment(2024, 3, 15, 9, 59, 59, 999), -1},
      {"minute later", moment(2024, 3, 15, 10, 21), 1},
      {"second earlier", moment(2024, 3, 15, 10, 20, 29, 999), -1},
      {"millisecond later", moment(2024, 3, 15, 10, 20, 30, 401), 1},
  };
  for (const auto& c : cases) {
    int32_t result = 9;
    // Each pair is compared both ways round; swapping the arguments must turn the sign and nothing
    // else.
    EXPECT_EQ(ZOMTime_Compare(&base, &c.other, &result), ZOM_SUCCESS) << c.name;
    EXPECT_EQ(result, -c.expected) << c.name;
    EXPECT_EQ(ZOMTime_Compare(&c.other, &base, &result), ZOM_SUCCESS) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
  }
  ZOMDateTime other = base;
  other.dayOfWeek = 3;
  other.flags |= kZOMDateTimeUtc;
  int32_t result = 9;
  EXPECT_EQ(ZOMTime_Compare(&base, &other, &result), ZOM_SUCCESS);
  EXPECT_EQ(result, 0) << "the day of the week and the flags are not compared";

  // Clearing the flags makes the record unvalidated, and it is refused in either position although
  // its date and time are fine.
  other.flags = 0;
  EXPECT_EQ(ZOMTime_Compare(&base, &other, &result), kInvalid);
  EXPECT_EQ(ZOMTime_Compare(&other, &base, &result), kInvalid);
  EXPECT_EQ(ZOMTime_Compare(&base, &base, nullptr), kNull);
  EXPECT_EQ(ZOMTime_Compare(nullptr, &base, &result), kNull);
}

// The expected result: an absolute length split into fields, with the direction apart in the sign,
// which is 1 when the second moment is later, -1 when it is earlier and 0 when both are equal.
struct Span {
  int32_t days;
  uint16_t hours, minutes, seconds, milliseconds;
  int32_t sign;
};

void expectDifference(const ZOMDateTime& first, const ZOMDateTime& second, const Span& expected,
                      const char* name) {
  ZOMTimeDifference d{};
  // A fatal failure leaves only this helper, not the calling test, so the fields of a failed
  // difference are not compared while the caller's loop goes on.
  ASSERT_EQ(ZOMTime_Difference(&first, &second, &d), ZOM_SUCCESS) << name;
  EXPECT_EQ(d.days, expected.days) << name;
  EXPECT_EQ(d.hours, expected.hours) << name;
  EXPECT_EQ(d.minutes, expected.minutes) << name;
  EXPECT_EQ(d.seconds, expected.seconds) << name;
  EXPECT_EQ(d.milliseconds, expected.milliseconds) << name;
  EXPECT_EQ(d.sign, expected.sign) << name;
}

// Days are full 24-hour spans, not changes of date: 22:00 to 01:00 is 0 days and 3 hours. From 28
// February 2024 12:00 to 1 March 11:59:59.999 is two days less a millisecond, hence 1 day
// 23:59:59.999.
TEST(ZOMTimeDifference, WithinADayAndAcrossDays) {
  const struct {
    const char* name;
    ZOMDateTime first;
    ZOMDateTime second;
    Span expected;
  } cases[] = {
      {"same day",
       moment(2024, 5, 1, 10),
       moment(2024, 5, 1, 12, 30, 15, 250),
       {0, 2, 30, 15, 250, 1}},
      {"equal", moment(2024, 5, 1, 10), moment(2024, 5, 1, 10), {0, 0, 0, 0, 0, 0}},
      {"over midnight, under a day",
       moment(2024, 5, 1, 22),
       moment(2024, 5, 2, 1),
       {0, 3, 0, 0, 0, 1}},
      {"over midnight, more than a day",
       moment(2024, 5, 1, 1),
       moment(2024, 5, 2, 22),
       {1, 21, 0, 0, 0, 1}},
      {"from midnight", moment(2024, 5, 1), moment(2024, 5, 2, 0, 0, 0, 1), {1, 0, 0, 0, 1, 1}},
      {"whole days",
       moment(2024, 5, 1, 7, 8, 9, 10),
       moment(2024, 5, 4, 7, 8, 9, 10),
       {3, 0, 0, 0, 0, 1}},
      {"same time of day", moment(2024, 5, 1, 7), moment(2024, 5, 2, 7), {1, 0, 0, 0, 0, 1}},
      {"over a leap day",
       moment(2024, 2, 28, 12),
       moment(2024, 3, 1, 11, 59, 59, 999),
       {1, 23, 59, 59, 999, 1}},
      {"over a year end",
       moment(2023, 12, 31, 23, 59, 59, 500),
       moment(2024, 1, 1, 0, 0, 0, 250),
       {0, 0, 0, 0, 750, 1}},
      {"into a leap second",
       moment(2016, 12, 31, 23, 59, 59),
       moment(2016, 12, 31, 23, 59, 60),
       {0, 0, 0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    expectDifference(c.first, c.second, c.expected, c.name);
    // Swapping the moments must keep the length and turn only the sign; an equal pair keeps sign
    // 0.
    Span reversed = c.expected;
    reversed.sign = -reversed.sign;
    expectDifference(c.second, c.first, reversed, c.name);
  }
}

TEST(ZOMTimeDifference, AgreesWithTheCivilClockForRandomMoments) {
  // The fixed seed gives the same engine output in each run, so a failure can be repeated.
  std::mt19937 random(20240315);
  std::uniform_int_distribution<int64_t> dayPick(civilDayNumber(1859, 1, 1),
                                                 civilDayNumber(2200, 12, 31));
  std::uniform_int_distribution<int64_t> msPick(0, 86399999);
  // Returns a random moment as a record and its total milliseconds as a plain number, so the
  // expected difference can be worked out without the tested code. The total needs 64 bits, as one
  // day alone is 86400000. No leap second arises, since the time stops at 86399999.
  auto pick = [&](int64_t& total) {
    const int64_t mjd = dayPick(random);
    const int64_t ms = msPick(random);
    total = mjd * 86400000 + ms;
    // Takes the offset off again, since the standard calendar counts from 1970.
    const chr::year_month_day ymd{chr::sys_days{chr::days{mjd - kMjdOfUnixEpoch}}};
    return moment(int{ymd.year()}, int(unsigned{ymd.month()}), int(unsigned{ymd.day()}),
                  static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                  static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  };
  for (int i = 0; i < 2000; ++i) {
    int64_t a = 0, b = 0;
    const ZOMDateTime first = pick(a);
    const ZOMDateTime second = pick(b);
    // Subtracts the smaller total from the larger, so the division and remainders below work on a
    // length that is not negative. A rest of 3723004 splits into 1 hour, 2 minutes, 3 seconds and
    // 4 milliseconds.
    const int64_t span = b > a ? b - a : a - b;
    const int64_t rest = span % 86400000;
    const Span expected{
        static_cast<int32_t>(span / 86400000),    static_cast<uint16_t>(rest / 3600000),
        static_cast<uint16_t>(rest / 60000 % 60), static_cast<uint16_t>(rest / 1000 % 60),
        static_cast<uint16_t>(rest % 1000),       b > a ? 1 : (b < a ? -1 : 0)};
    expectDifference(first, second, expected, "random");
    if (HasFailure()) break;
  }
}

TEST(ZOMTimeDifference, RefusesInvalidRecordsAndNulls) {
  zomtest::RecordingContext context;
  const ZOMDateTime valid = moment(2024, 5, 1);
  ZOMDateTime invalid = valid;
  invalid.flags = 0;
  ZOMTimeDifference d{};
  EXPECT_EQ(ZOMTime_Difference(&valid, &invalid, &d), kInvalid);
  EXPECT_EQ(ZOMTime_Difference(&invalid, &valid, &d), kInvalid);
  EXPECT_EQ(ZOMTime_Difference(nullptr, &valid, &d), kNull);
  EXPECT_EQ(ZOMTime_Difference(&valid, nullptr, &d), kNull);
  EXPECT_EQ(ZOMTime_Difference(&valid, &valid, nullptr), kNull);
  // Each of the five refusals must record exactly one error, whichever argument was at fault.
  EXPECT_EQ(context.errors().entries().size(), 5u);
}

TEST(ZOMTimeClock, UtcTimeIsNowWithUtcFlags) {
  // Rounded down to a whole second, because the record keeps only milliseconds and could otherwise
  // seem to lie just before the start. The later bound needs no rounding, as cutting digits only
  // moves the reading back.
  const auto before = chr::floor<chr::seconds>(chr::system_clock::now());
  ZOMDateTime record{};
  ASSERT_EQ(ZOMTime_GetUtcTime(&record), ZOM_SUCCESS);
  const auto after = chr::system_clock::now();
  EXPECT_EQ(record.flags, uint32_t{kZOMDateTimeValid | kZOMDateTimeUtc});
  // Validates a copy, so the record under test keeps the fields and flags that the clock reader
  // gave it.
  ZOMDateTime check = record;
  EXPECT_EQ(ZOMTime_Validate(&check), ZOM_SUCCESS);
  EXPECT_EQ(record.dayOfWeek, ZOMTime_DayOfWeek(record.year, record.month, record.day));
  // Puts the fields back together as a point in time, so a mistake in any of them moves the result
  // out of the measured interval.
  const auto read = chr::sys_days{civil(record.year, record.month, record.day)} +
                    chr::hours{record.hour} + chr::minutes{record.minute} +
                    chr::seconds{record.second} + chr::milliseconds{record.millisecond};
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
}

TEST(ZOMTimeClock, LocalTimeIsAValidLocalRecord) {
  ZOMDateTime record{};
  ASSERT_EQ(ZOMTime_GetLocalTime(&record), ZOM_SUCCESS);
  // The UTC bit must be absent, which is what tells a local record from one in UTC.
  EXPECT_EQ(record.flags, uint32_t{kZOMDateTimeValid});
  EXPECT_EQ(ZOMTime_Validate(&record), ZOM_SUCCESS);
  EXPECT_EQ(record.dayOfWeek, ZOMTime_DayOfWeek(record.year, record.month, record.day));
}

TEST(ZOMTimeClock, NullRecordIsRecorded) {
  zomtest::RecordingContext context;
  EXPECT_EQ(ZOMTime_GetUtcTime(nullptr), kNull);
  EXPECT_EQ(ZOMTime_GetLocalTime(nullptr), kNull);
  // Must be fatal, because the next check reads the first entry and would run past the end of an
  // empty list.
  ASSERT_EQ(context.errors().entries().size(), 2u);
  EXPECT_EQ(context.errors().entries()[0].sourceFile,
            "../../../source/zomsystem/android/zomtime_and.c");
}

}  // namespace
}  // namespace zomtimetest
