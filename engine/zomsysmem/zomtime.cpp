/*
 * Reads the wall clock into broken-down records and does Gregorian calendar arithmetic on them.
 * Records come from readClock, which marks them valid itself, or from ZOMTime_SetDate, which ends
 * in ZOMTime_Validate. The operations that measure or compare records check just the valid bit, so
 * code that edits fields by hand has to validate the record again. Dates become day numbers
 * through fromMarch and leapDaysBefore, and momentOf turns a record into one millisecond count
 * that ZOMTime_Difference subtracts.
 */
#include "zomsysmem/zomtime.h"

#include <errno.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include "zomsysmem/zomerror.h"

namespace {

// Failures of the clock reads are recorded under this name, those of the calendar operations under
// the next one, through fail.
const char* const kClockSource = ZOM_SOURCE_FILE("zomsystem/android/zomtime_and");
const char* const kCalendarSource = ZOM_SOURCE_FILE("zomsystem/zomtime");
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleTime, kZOMReasonInvalidArgument);
constexpr ZOMStatus kNull = ZOM_STATUS_ERROR(kZOMModuleTime, kZOMReasonNullArgument);
constexpr ZOMStatus kClockFailed = ZOM_STATUS_ERROR(kZOMModuleTime, kZOMReasonSystemCall);

constexpr int64_t kMillisecondsPerDay = 86400000;
constexpr int32_t kFirstYear = 1859;
constexpr int32_t kLastYear = 32000;

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kCalendarSource); }

// Both calendar formulas count the year from March, so that the leap day ends the year.
struct MarchYear {
  int64_t year;
  int64_t month; /* 3 to 14 */
};

// January and February become months 13 and 14 of the year before: 2024-02-29 is month 14 of 2023,
// while 2024-03-01 is month 3 of 2024. The month is not checked here.
MarchYear fromMarch(int32_t year, int32_t month) {
  if (month == 1 || month == 2) return {int64_t{year} - 1, int64_t{month} + 12};
  return {year, month};
}

// Counts the leap days up to and including the given March-based year: 505 - 20 + 5 = 490 for 2023
// and 491 for 2024. As 2024-02-29 still belongs to 2023, the extra day first counts on 1 March.
int64_t leapDaysBefore(int64_t year) { return year / 4 - year / 100 + year / 400; }

int32_t daysInMonth(int32_t year, int32_t month) {
  static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ZOMTime_IsLeapYear(year)) return 29;
  // The month has to be 1 to 12 here, or the index leaves the table; isValid tests it before
  // calling.
  return kLengths[month - 1];
}

bool isValid(const ZOMDateTime& r) {
  if (r.year < kFirstYear || r.year > kLastYear) return false;
  if (r.month < 1 || r.month > 12) return false;
  if (r.day == 0) return false;
  // An hour past 23 would put the moment beyond its own day and wrap the millisecond sums.
  if (r.hour > 23) return false;
  if (r.minute > 59) return false;
  // Second 60 passes with millisecond 0 alone, so millisecondsOfDay can reach 86400000 at
  // 23:59:60.000 but not go past it.
  if (r.second > 60 || (r.second == 60 && r.millisecond != 0)) return false;
  if (r.millisecond > 999) return false;
  return r.day <= daysInMonth(r.year, r.month);
}

uint32_t millisecondsOfDay(const ZOMDateTime& r) {
  return r.hour * 3600000u + r.minute * 60000u + r.second * 1000u + r.millisecond;
}

// Runs before the callers write their result, so a failure leaves *out as it was. The UTC flag is
// not looked at: a UTC and a local record are measured by their fields as they stand, without
// conversion.
ZOMStatus checkPair(const ZOMDateTime* first, const ZOMDateTime* second, const void* out,
                    int line) {
  if (first == nullptr || second == nullptr || out == nullptr) return fail(kNull, line);
  if ((first->flags & kZOMDateTimeValid) == 0 || (second->flags & kZOMDateTimeValid) == 0) {
    return fail(kInvalid, line);
  }
  return ZOM_SUCCESS;
}

// The moment as milliseconds since day 0 of the day numbers.
int64_t momentOf(const ZOMDateTime& r) {
  // The 64-bit constant makes the product 64 bits wide, which it needs: day numbers reach about 11
  // million in the last valid year, or some 9.5e14 milliseconds.
  return ZOMTime_DayNumber(r.year, r.month, r.day) * kMillisecondsPerDay + millisecondsOfDay(r);
}

// The record is written after both system calls have succeeded, so a failure leaves it untouched.
// The _r conversions fill a local struct tm, which keeps concurrent callers apart.
ZOMStatus readClock(ZOMDateTime* record, bool utc, int line) {
  if (record == nullptr) return ZOMError_SetAt(kNull, line, kClockSource);
  struct timeval now;
  if (gettimeofday(&now, nullptr) < 0) {
    return ZOMError_SetExtraAt(kClockFailed, static_cast<uint32_t>(errno), line, kClockSource);
  }
  const time_t seconds = now.tv_sec;
  struct tm broken;
  if ((utc ? gmtime_r(&seconds, &broken) : localtime_r(&seconds, &broken)) == nullptr) {
    return ZOMError_SetExtraAt(kClockFailed, static_cast<uint32_t>(errno), line, kClockSource);
  }
  memset(record, 0, sizeof(*record));
  // struct tm counts years from 1900 and months from 0.
  record->year = static_cast<uint16_t>(broken.tm_year + 1900);
  record->month = static_cast<uint16_t>(broken.tm_mon + 1);
  record->dayOfWeek = static_cast<uint16_t>(broken.tm_wday);
  record->day = static_cast<uint16_t>(broken.tm_mday);
  record->hour = static_cast<uint16_t>(broken.tm_hour);
  record->minute = static_cast<uint16_t>(broken.tm_min);
  record->second = static_cast<uint16_t>(broken.tm_sec);
  record->millisecond = static_cast<uint16_t>(now.tv_usec / 1000);
  record->flags = utc ? (kZOMDateTimeValid | kZOMDateTimeUtc) : kZOMDateTimeValid;
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

ZOMStatus ZOMTime_GetUtcTime(ZOMDateTime* record) { return readClock(record, true, __LINE__); }

ZOMStatus ZOMTime_GetLocalTime(ZOMDateTime* record) { return readClock(record, false, __LINE__); }

ZOMStatus ZOMTime_SetDate(ZOMDateTime* record, int32_t year, int32_t month, int32_t day,
                          uint32_t flags) {
  if (record == nullptr) return fail(kNull, __LINE__);
  record->year = static_cast<uint16_t>(year);
  record->month = static_cast<uint16_t>(month);
  record->day = static_cast<uint16_t>(day);
  record->hour = 0;
  record->minute = 0;
  record->second = 0;
  record->millisecond = 0;
  record->dayOfWeek = static_cast<uint16_t>(ZOMTime_DayOfWeek(year, month, day));
  record->flags = flags;
  // A value that the 16-bit fields cannot hold must not pass as the date it wrapped to.
  if (record->year != year || record->month != month || record->day != day) {
    // Year 67560, for example, would be stored as 2024. The bit has to be cleared here because the
    // caller's flags, copied above, may contain it.
    record->flags &= ~static_cast<uint32_t>(kZOMDateTimeValid);
    return fail(kInvalid, __LINE__);
  }
  return ZOMTime_Validate(record);
}

ZOMStatus ZOMTime_Validate(ZOMDateTime* record) {
  if (record == nullptr) return fail(kNull, __LINE__);
  // A record that fails the check keeps its fields and other flags but loses a valid bit it had
  // before.
  record->flags &= ~static_cast<uint32_t>(kZOMDateTimeValid);
  if (!isValid(*record)) return fail(kInvalid, __LINE__);
  record->flags |= kZOMDateTimeValid;
  return ZOM_SUCCESS;
}

int32_t ZOMTime_IsLeapYear(int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

int32_t ZOMTime_DaysInYear(int32_t year) { return ZOMTime_IsLeapYear(year) ? 366 : 365; }

// A common year is 52 weeks and one day, so the year is added once and the leap days on top.
// 2000-01-01 is month 13 of 1999: 1 + 28 + 1999 + 484 + 7 = 2519, and 2519 % 7 = 6, a Saturday.
int32_t ZOMTime_DayOfWeek(int32_t year, int32_t month, int32_t day) {
  const MarchYear m = fromMarch(year, month);
  // Modulo 7, (13 (m - 2) - 1) / 5 advances exactly as the days from 1 March to the first of
  // month m do. Dropping the - 1 would put every July and December a day late.
  const int64_t sum = day + (13 * (m.month - 2) - 1) / 5 + m.year + leapDaysBefore(m.year) + 7;
  // The remainder of a negative sum is negative in C++; adding 7 and reducing again brings it into
  // 0 to 6.
  return static_cast<int32_t>(((sum % 7) + 7) % 7);
}

// (153 * month - 2) / 5 follows the month lengths from March on: 91 for March, 122 for April, 152
// for May. The constant moves day 0 to 1858-11-17, so 2000-01-01 gives 729635 + 484 + 397 + 1 -
// 678973 = 51544.
int32_t ZOMTime_DayNumber(int32_t year, int32_t month, int32_t day) {
  const MarchYear m = fromMarch(year, month);
  return static_cast<int32_t>(365 * m.year + leapDaysBefore(m.year) + (153 * m.month - 2) / 5 +
                              day - 678973);
}

ZOMStatus ZOMTime_MillisecondsOfDay(const ZOMDateTime* record, uint32_t* out) {
  if (record == nullptr || out == nullptr) return fail(kNull, __LINE__);
  *out = 0;
  if ((record->flags & kZOMDateTimeValid) == 0) return fail(kInvalid, __LINE__);
  *out = millisecondsOfDay(*record);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTime_MillisecondsToMidnight(const ZOMDateTime* record, uint32_t* out) {
  if (record == nullptr || out == nullptr) return fail(kNull, __LINE__);
  *out = 0;
  if ((record->flags & kZOMDateTimeValid) == 0) return fail(kInvalid, __LINE__);
  const uint32_t ofDay = millisecondsOfDay(*record);
  if (ofDay == 0) return ZOM_SUCCESS;
  if (ofDay >= kMillisecondsPerDay) {
    *out = 1000;  // the leap second 23:59:60.000
    return ZOM_SUCCESS;
  }
  *out = static_cast<uint32_t>(kMillisecondsPerDay - ofDay);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTime_Difference(const ZOMDateTime* first, const ZOMDateTime* second,
                             ZOMTimeDifference* out) {
  const ZOMStatus status = checkPair(first, second, out, __LINE__);
  if (status != ZOM_SUCCESS) return status;
  *out = ZOMTimeDifference{};
  const int64_t span = momentOf(*second) - momentOf(*first);
  const int32_t firstDay = ZOMTime_DayNumber(first->year, first->month, first->day);
  const int32_t secondDay = ZOMTime_DayNumber(second->year, second->month, second->day);
  // On different days the later day decides, so that a leap second and the following midnight,
  // which are the same point of this count, still say which comes first.
  if (span != 0) {
    out->sign = span > 0 ? 1 : -1;
  } else if (firstDay != secondDay) {
    out->sign = secondDay > firstDay ? 1 : -1;
  }
  // The parts come from the magnitude, and the direction is kept in sign alone. A span of 90061001
  // ms, either way, splits into 1 day, 1 hour, 1 minute, 1 second and 1 millisecond.
  const int64_t magnitude = span < 0 ? -span : span;
  out->days = static_cast<int32_t>(magnitude / kMillisecondsPerDay);
  const int64_t remainder = magnitude % kMillisecondsPerDay;
  out->hours = static_cast<uint16_t>(remainder / 3600000);
  out->minutes = static_cast<uint16_t>((remainder / 60000) % 60);
  out->seconds = static_cast<uint16_t>((remainder / 1000) % 60);
  out->milliseconds = static_cast<uint16_t>(remainder % 1000);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTime_Compare(const ZOMDateTime* first, const ZOMDateTime* second, int32_t* out) {
  const ZOMStatus status = checkPair(first, second, out, __LINE__);
  if (status != ZOM_SUCCESS) return status;
  // The fields run from the most to the least significant, so the first difference decides.
  // Comparing fields instead of moments keeps 23:59:60.000 earlier than the midnight after it.
  const uint16_t a[] = {first->year,   first->month,  first->day,        first->hour,
                        first->minute, first->second, first->millisecond};
  const uint16_t b[] = {second->year,   second->month,  second->day,        second->hour,
                        second->minute, second->second, second->millisecond};
  *out = 0;
  for (size_t i = 0; i < sizeof(a) / sizeof(a[0]); ++i) {
    if (a[i] != b[i]) {
      *out = a[i] < b[i] ? -1 : 1;
      break;
    }
  }
  return ZOM_SUCCESS;
}

}  // extern "C"
