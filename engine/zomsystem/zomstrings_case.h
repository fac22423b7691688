/*
 * The UTF-16 case forms of the strings module (module 0x16): case conversion into buffers, the
 * lengths of the case forms, case-insensitive comparison, prefix, suffix and search, and the
 * all-upper and all-lower tests. They follow the rules of zomsystem/zomstrings.h (lengths without
 * and capacities with the NUL, 0xC016000F for a null argument, 0xC0160011 for a destination too
 * small, 0xC0160003 for a start outside the text, every failure recorded) and map case with the
 * Unicode tables of the system context (zomunicodemanager/zomunicode.h): language 2 applies the
 * Turkish dotted and dotless i, language 3 the Greek rules, any other value neither. A failure of
 * the Unicode module is passed on with its reason under module 0x16.
 */
#ifndef ZOMSYSTEM_ZOMSTRINGS_CASE_H
#define ZOMSYSTEM_ZOMSTRINGS_CASE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Units of the upper-case form (a unit may become two) and of the lower-case form (the text
   length). */
ZOMStatus ZOMStrings_GetUpperLength16(const char16_t* text, int32_t language, uint64_t* length);
ZOMStatus ZOMStrings_GetLowerLength16(const char16_t* text, int32_t language, uint64_t* length);

/* Write the case form of source and a NUL. The source length must be below the capacity, else
   0xC0160011 and nothing is written. An upper-case form that grows past the capacity leaves the
   part that fitted, terminated, and returns 0xC0160011. destination may be source. */
ZOMStatus ZOMStrings_ToUpper16(char16_t* destination, uint64_t capacity, const char16_t* source,
                               int32_t language);
ZOMStatus ZOMStrings_ToLower16(char16_t* destination, uint64_t capacity, const char16_t* source,
                               int32_t language);

/* *result 1 when no letter of the text is other than upper (lower) case; an empty text gives 1. */
ZOMStatus ZOMStrings_IsUpper16(const char16_t* text, int32_t* result);
ZOMStatus ZOMStrings_IsLower16(const char16_t* text, int32_t* result);

/* As the plain forms after case folding: lower-case units compared; with language 3 the Greek
   comparison forms match and a final sigma equals a sigma where both texts end. */
ZOMStatus ZOMStrings_CompareNoCase16(const char16_t* a, const char16_t* b, int32_t language,
                                     int32_t* difference);
ZOMStatus ZOMStrings_CompareNoCaseN16(const char16_t* a, const char16_t* b, uint64_t n,
                                      int32_t language, int32_t* difference);
ZOMStatus ZOMStrings_StartsWithNoCase16(const char16_t* text, const char16_t* prefix,
                                        int32_t language, int32_t* result);
ZOMStatus ZOMStrings_EndsWithNoCase16(const char16_t* text, const char16_t* suffix,
                                      int32_t language, int32_t* result);
ZOMStatus ZOMStrings_FindCharNoCase16(const char16_t* text, char16_t character, int64_t start,
                                      int32_t language, const char16_t** position);
ZOMStatus ZOMStrings_FindLastCharNoCase16(const char16_t* text, char16_t character, int64_t start,
                                          int32_t language, const char16_t** position);
/* Tries each position from start while at least the pattern's length of units remains. */
ZOMStatus ZOMStrings_FindStringNoCase16(const char16_t* text, const char16_t* pattern,
                                        int64_t start, int32_t language, const char16_t** position);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMSTRINGS_CASE_H */
