/*
 * Date and time (status module 0x06): the wall clock as a broken-down record and a small
 * Gregorian calendar over such records.
 *
 * Months count from 1, the day of the week from 0 for Sunday. The day number of a date is its
 * Modified Julian Day number: 1858-11-17 is day 0, 2000-01-01 day 51544. A valid record lies in
 * the years 1859 to 32000; the calendar operations treat every day as 86,400,000 milliseconds
 * long, a leap second 23:59:60.000 reading as the following midnight.
 */
#ifndef ZOMSYSMEM_ZOMTIME_H
#define ZOMSYSMEM_ZOMTIME_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kZOMDateTimeValid = 0x01, /* the record holds a valid date and time */
  kZOMDateTimeUtc = 0x02    /* the time is UTC; clear: local time */
};

/* 20 bytes, fields in this order. */
typedef struct ZOMDateTime {
  uint32_t flags;     /* kZOMDateTime... */
  uint16_t year;      /* full year, such as 2024 */
  uint16_t month;     /* 1 to 12 */
  uint16_t dayOfWeek; /* 0 Sunday to 6 Saturday */
  uint16_t day;       /* from 1 */
  uint16_t hour;      /* 0 to 23 */
  uint16_t minute;    /* 0 to 59 */
  uint16_t second;    /* 0 to 60; 60 marks a leap second, valid only with millisecond 0 */
  uint16_t millisecond;
} ZOMDateTime;

typedef struct ZOMTimeDifference {
  int32_t days;
  uint16_t hours; /* 0 to 23 */
  uint16_t minutes;
  uint16_t seconds;
  uint16_t milliseconds;
  int32_t sign; /* 1: the second moment is the later; -1: the earlier; 0: equal */
} ZOMTimeDifference;

/* The current date and time: UTC with flags 3, local with flags 1. 0xC006000F for a null record;
   0xC0060022 (errno as extra) when the clock or its conversion fails, the record untouched.
   Safe to call from several threads at once. */
ZOMStatus ZOMTime_GetUtcTime(ZOMDateTime* record);
ZOMStatus ZOMTime_GetLocalTime(ZOMDateTime* record);

/* Sets the date at 00:00:00.000 with its day of the week and the given flags, then validates
   the record (its status is the result). 0xC006000F for a null record. */
ZOMStatus ZOMTime_SetDate(ZOMDateTime* record, int32_t year, int32_t month, int32_t day,
                          uint32_t flags);

/* Clears the valid bit and sets it again when the record holds a real date and time of the
   years 1859 to 32000. 0xC0060005 when a check fails; 0xC006000F for a null record. */
ZOMStatus ZOMTime_Validate(ZOMDateTime* record);

int32_t ZOMTime_IsLeapYear(int32_t year);                            /* 1 or 0 */
int32_t ZOMTime_DaysInYear(int32_t year);                            /* 366 or 365 */
int32_t ZOMTime_DayOfWeek(int32_t year, int32_t month, int32_t day); /* 0 Sunday .. 6 */
int32_t ZOMTime_DayNumber(int32_t year, int32_t month, int32_t day); /* Modified Julian Day */

/* The milliseconds since midnight, and the milliseconds left to the next midnight (0 at midnight
   itself, 1000 for the leap second 23:59:60.000). *out is set to 0 first. 0xC006000F for a null
   argument, 0xC0060005 for a record without the valid bit. */
ZOMStatus ZOMTime_MillisecondsOfDay(const ZOMDateTime* record, uint32_t* out);
ZOMStatus ZOMTime_MillisecondsToMidnight(const ZOMDateTime* record, uint32_t* out);

/* The time from first to second, split into days and a remainder under one day, with the sign
   saying which is the later. 0xC006000F for a null argument, 0xC0060005 when either record lacks
   the valid bit. */
ZOMStatus ZOMTime_Difference(const ZOMDateTime* first, const ZOMDateTime* second,
                             ZOMTimeDifference* out);

/* -1 when first is earlier, 1 when later, 0 when equal, by year, month, day, hour, minute,
   second and millisecond; the day of the week and the flags are not compared. Failures as for
   ZOMTime_Difference. */
ZOMStatus ZOMTime_Compare(const ZOMDateTime* first, const ZOMDateTime* second, int32_t* out);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMTIME_H */
