/*
 * Unicode case mapping, case-insensitive comparison, character classes and the length of UTF-16
 * text (status module 0x15), over the tables of "ZOMUnicodeData.bin" that the system context
 * holds (ZOMSystem_GetUnicodeData). Every operation works on single UTF-16 code units; surrogate
 * pairs are not combined. Without loaded tables nothing has a case or a class: mappings give the
 * unit itself and the tests give 0.
 *
 * Language codes: 2 Turkish (i/I with and without dot), 3 Greek (accent-free upper case, final
 * sigma, comparison forms); any other value applies no language rule.
 *
 * Where each answer comes from (first search that finds the unit wins):
 * - upper-case form: Turkish 'i' -> U+0130; with language 3 the Greek upper table, except for
 *   the single unit of a one-unit text (so that a lone disjunctive eta keeps its accent); lower
 *   letters by first unit; the two-way and upper/title tables by second unit; the one-or-two-unit
 *   upper forms; else the unit itself.
 * - title-case form: Turkish 'i' -> U+0130; lower letters; two-way by second; lower/title; upper/
 *   title by first; the one-or-two-unit title forms; else the unit itself.
 * - lower-case unit (always one unit): Turkish 'I' -> U+0131 and U+0130 -> 'i'; the upper/title,
 *   two-way, upper and title tables by first unit; else the unit itself.
 *
 * Failures are recorded on the error stack under "../../../source/zomunicodemanager/zomunicode.c"
 * and returned: 0xC015000F a null argument, 0xC0150011 a destination too small, 0xC015000A no
 * memory for a copy. The tables are only read, so any number of threads may use them at once.
 */
#ifndef ZOMUNICODEMANAGER_ZOMUNICODE_H
#define ZOMUNICODEMANAGER_ZOMUNICODE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"
#include "zomunicodemanager/zomunicodedata.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kZOMLanguageTurkish = 2, kZOMLanguageGreek = 3 };

/* Class bits of ZOMUnicode_GetCharClass. */
enum {
  kZOMCharLetter = 0x10,
  kZOMCharDigit = 0x20,
  kZOMCharPunctuation = 0x40,
  kZOMCharOther = 0x80,
  kZOMCharSpace = 0x200,
  kZOMCharControl = 0x400,
  kZOMCharLineBreak = 0x1000
};

/* One unit. The forms have one or two units (*count 1 or 2). */
ZOMStatus ZOMUnicode_ToUpperChar(char16_t unit, char16_t* units, uint64_t* count, int32_t language);
ZOMStatus ZOMUnicode_ToTitleChar(char16_t unit, char16_t* units, uint64_t* count, int32_t language);
char16_t ZOMUnicode_ToLowerChar(char16_t unit, int32_t language);
/* The other unit of its pair of paired characters (brackets), or the unit itself. */
char16_t ZOMUnicode_GetPairedChar(char16_t unit);

/* Texts end with a 0 unit; lengths count units without it. */
ZOMStatus ZOMUnicode_Length16(const char16_t* text, uint64_t* length);
/* Units of the upper-case form, exactly what ZOMUnicode_ToUpper16 writes before its 0. */
ZOMStatus ZOMUnicode_UpperLength16(const char16_t* text, uint64_t* length, int32_t language);
ZOMStatus ZOMUnicode_UpperCounts16(const char16_t* text, uint64_t* textLength,
                                   uint64_t* upperLength, int32_t language);
/* The text length: the lower-case form never changes it. */
ZOMStatus ZOMUnicode_LowerLength16(const char16_t* text, uint64_t* length, int32_t language);

/* Write the case form of sourceLength units of source and a terminating 0 into destination,
   which holds capacity units. Capacity 0 or a source length not below the capacity: 0xC0150011
   and nothing written. When an upper-case form grows past the capacity, the units that fitted
   are terminated and 0xC0150011 returned. With language 3 the lower-case form of two or more
   units ending in small sigma ends in final sigma. destination may be source; no other overlap
   is allowed. */
ZOMStatus ZOMUnicode_ToUpper16(const char16_t* source, uint64_t sourceLength, char16_t* destination,
                               uint64_t capacity, int32_t language);
ZOMStatus ZOMUnicode_ToLower16(const char16_t* source, uint64_t sourceLength, char16_t* destination,
                               uint64_t capacity, int32_t language);
/* A new terminated case form of text from allocator (none: the system allocator); the caller
   frees it with ZOMMemory_Free and the same allocator. */
ZOMStatus ZOMUnicode_ToUpperCopy16(const char16_t* text, char16_t** copy, ZOMAllocator* allocator,
                                   int32_t language);
ZOMStatus ZOMUnicode_ToLowerCopy16(const char16_t* text, char16_t** copy, ZOMAllocator* allocator,
                                   int32_t language);

/* *difference: 0 when equal, else unit of a minus unit of b at the first difference. The N forms
   look at most n units (n 0 gives 0). The NoCase forms compare lower-case units; with language 3
   they also match the Greek comparison forms and take a final sigma and a sigma that end both
   texts as equal. Where they differ, the difference is of the lower-case units, or of the raw
   units where a text ends. */
ZOMStatus ZOMUnicode_Compare16(const char16_t* a, const char16_t* b, int32_t* difference);
ZOMStatus ZOMUnicode_CompareN16(const char16_t* a, const char16_t* b, uint64_t n,
                                int32_t* difference);
ZOMStatus ZOMUnicode_CompareNoCase16(const char16_t* a, const char16_t* b, int32_t language,
                                     int32_t* difference);
ZOMStatus ZOMUnicode_CompareNoCaseN16(const char16_t* a, const char16_t* b, uint64_t n,
                                      int32_t language, int32_t* difference);

/* Tests of one unit: 1 or 0. */
int32_t ZOMUnicode_IsLetter(char16_t unit);
int32_t ZOMUnicode_IsDigit(char16_t unit);
int32_t ZOMUnicode_IsLetterOrDigit(char16_t unit);
int32_t ZOMUnicode_IsPunctuation(char16_t unit);
int32_t ZOMUnicode_InTable12(char16_t unit); /* symbols in the data file the build makes */
int32_t ZOMUnicode_IsSpace(char16_t unit);
int32_t ZOMUnicode_IsControl(char16_t unit);
int32_t ZOMUnicode_IsLineBreak(char16_t unit); /* U+000A, U+000D, U+2028, U+2029 */
int32_t ZOMUnicode_IsUpper(char16_t unit);
int32_t ZOMUnicode_IsLower(char16_t unit);
int32_t ZOMUnicode_IsTitle(char16_t unit);
/* Letter 0x10, else punctuation 0x40, else digit 0x20; otherwise white space 0x200 and control
   0x400 (together for units that are both), plus 0x1000 for a line break; 0x80 for anything
   else. */
uint32_t ZOMUnicode_GetCharClass(char16_t unit);

/* 1, 0, 0, 0. A null out gives 0xC00F000F. */
ZOMStatus ZOMUnicode_GetVersion(uint16_t* major, uint16_t* minor, uint16_t* build,
                                uint16_t* revision);

#ifdef __cplusplus
}
#endif

#endif /* ZOMUNICODEMANAGER_ZOMUNICODE_H */
