/*
 * Bounded operations on NUL-terminated texts (module 0x16), each in a UTF-16 form (suffix 16,
 * unsigned 16-bit code units) and an 8-bit form (suffix 8, bytes).
 *
 * - A length never counts the NUL; a capacity always does: a text fits when its length is less
 *   than the capacity. Lengths and capacities are in units (16) or bytes (8).
 * - A null text, pattern, destination or out argument gives 0xC016000F before anything is
 *   written; a destination that is too small gives 0xC0160011 and is left untouched; a start
 *   index outside the text gives 0xC0160003; a number parse without digits gives 0xC0160005.
 *   Every failure is recorded on the error stack. A failing operation writes nothing unless
 *   stated.
 * - Texts are handled unit by unit: surrogate pairs and multibyte sequences are not combined.
 *   Comparison results are differences of units taken as unsigned values.
 * - The 8 case forms use ASCII case only. The UTF-16 case forms, which need the Unicode case
 *   tables, are declared in zomsystem/zomstrings_case.h.
 * - Nothing here keeps state; every operation is reentrant.
 */
#ifndef ZOMSYSTEM_ZOMSTRINGS_H
#define ZOMSYSTEM_ZOMSTRINGS_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

ZOMStatus ZOMStrings_Length16(const char16_t* text, uint64_t* length);
ZOMStatus ZOMStrings_Length8(const char* text, uint64_t* length);
/* The length itself; 0 for a null text (the failure is recorded). */
uint64_t ZOMStrings_GetLength8(const char* text);

/* Copies source and its NUL. */
ZOMStatus ZOMStrings_Copy16(char16_t* destination, uint64_t capacity, const char16_t* source);
ZOMStatus ZOMStrings_Copy8(char* destination, uint64_t capacity, const char* source);

/* Copies at most n units and a NUL; the source is read no further than n units. n = 0 writes
   nothing, not even a NUL, and succeeds. */
ZOMStatus ZOMStrings_CopyN16(char16_t* destination, uint64_t capacity, const char16_t* source,
                             uint64_t n);
ZOMStatus ZOMStrings_CopyN8(char* destination, uint64_t capacity, const char* source, uint64_t n);

/* Appends source to the text in destination; a joined length equal to the capacity does not fit.
   A destination without a NUL inside its capacity does not fit either. */
ZOMStatus ZOMStrings_Concat16(char16_t* destination, uint64_t capacity, const char16_t* source);
ZOMStatus ZOMStrings_Concat8(char* destination, uint64_t capacity, const char* source);

/* *difference: 0 when equal, else unit of a minus unit of b at the first difference. The N forms
   compare at most n units (n = 0 gives 0). */
ZOMStatus ZOMStrings_Compare16(const char16_t* a, const char16_t* b, int32_t* difference);
ZOMStatus ZOMStrings_Compare8(const char* a, const char* b, int32_t* difference);
ZOMStatus ZOMStrings_CompareN16(const char16_t* a, const char16_t* b, uint64_t n,
                                int32_t* difference);
ZOMStatus ZOMStrings_CompareN8(const char* a, const char* b, uint64_t n, int32_t* difference);
/* As Compare8 on the ASCII upper-case forms of the bytes. */
ZOMStatus ZOMStrings_CompareNoCase8(const char* a, const char* b, int32_t* difference);
ZOMStatus ZOMStrings_CompareNoCaseN8(const char* a, const char* b, uint64_t n, int32_t* difference);

/* *result 1 or 0; an empty prefix or suffix gives 1. */
ZOMStatus ZOMStrings_StartsWith16(const char16_t* text, const char16_t* prefix, int32_t* result);
ZOMStatus ZOMStrings_StartsWith8(const char* text, const char* prefix, int32_t* result);
ZOMStatus ZOMStrings_StartsWithNoCase8(const char* text, const char* prefix, int32_t* result);
ZOMStatus ZOMStrings_EndsWith16(const char16_t* text, const char16_t* suffix, int32_t* result);
ZOMStatus ZOMStrings_EndsWith8(const char* text, const char* suffix, int32_t* result);
ZOMStatus ZOMStrings_EndsWithNoCase8(const char* text, const char* suffix, int32_t* result);

/* ASCII case forms written with a NUL; destination may be source. */
ZOMStatus ZOMStrings_ToUpper8(char* destination, uint64_t capacity, const char* source);
ZOMStatus ZOMStrings_ToLower8(char* destination, uint64_t capacity, const char* source);
/* *result 1 when no ASCII letter of the text is lower (upper) case; an empty text gives 1. */
ZOMStatus ZOMStrings_IsUpper8(const char* text, int32_t* result);
ZOMStatus ZOMStrings_IsLower8(const char* text, int32_t* result);

/*
 * Searches hand out a pointer into the searched text, or none (status 0) when nothing matches.
 * FindChar: start from 0 to the length; the candidates run up to and including the terminator,
 * so searching for 0 finds it. FindLastChar: start from -1 (the length) to the length; the
 * candidates run down to the first unit. FindString: start from 0 to the length; an empty pattern
 * is found at start.
 */
ZOMStatus ZOMStrings_FindChar16(const char16_t* text, char16_t character, int64_t start,
                                const char16_t** position);
ZOMStatus ZOMStrings_FindChar8(const char* text, char character, int64_t start,
                               const char** position);
ZOMStatus ZOMStrings_FindCharNoCase8(const char* text, char character, int64_t start,
                                     const char** position);
ZOMStatus ZOMStrings_FindLastChar16(const char16_t* text, char16_t character, int64_t start,
                                    const char16_t** position);
ZOMStatus ZOMStrings_FindLastChar8(const char* text, char character, int64_t start,
                                   const char** position);
ZOMStatus ZOMStrings_FindLastCharNoCase8(const char* text, char character, int64_t start,
                                         const char** position);
ZOMStatus ZOMStrings_FindString16(const char16_t* text, const char16_t* pattern, int64_t start,
                                  const char16_t** position);
ZOMStatus ZOMStrings_FindString8(const char* text, const char* pattern, int64_t start,
                                 const char** position);
ZOMStatus ZOMStrings_FindStringNoCase8(const char* text, const char* pattern, int64_t start,
                                       const char** position);

/*
 * Number parsing with strtol rules in the given base (0: a leading 0x is hexadecimal, a leading 0
 * octal; leading white space and a sign are accepted). *value is the low 32 bits of the result; a
 * text with digits followed by other characters converts its leading digits. No digits: *value 0
 * and 0xC0160005. ToLong gives the same 32-bit result as ToInt. The UTF-16 forms read only the
 * ASCII part of the text: the number ends at the first unit above U+007F.
 */
ZOMStatus ZOMStrings_ToInt8(const char* text, int32_t* value, int32_t base);
ZOMStatus ZOMStrings_ToLong8(const char* text, int32_t* value, int32_t base);
ZOMStatus ZOMStrings_ToInt16(const char16_t* text, int32_t* value, int32_t base);
ZOMStatus ZOMStrings_ToLong16(const char16_t* text, int32_t* value, int32_t base);

/* 1 for '/' and '\\', else 0. */
int32_t ZOMStrings_IsSeparator(char byte);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMSTRINGS_H */
