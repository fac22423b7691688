// Small helpers on NUL-terminated UTF-16 texts: comparison ignoring case, prefix and suffix tests,
// duplication, decimal numbers, half-width / full-width toggling and CJK numerals. Case is that
// of UnicodeCase.h.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 for a null text.
size_t unicodeStringLength(const char16_t* text);
// The same, reading no more than limit units: limit when no NUL comes before.
size_t unicodeStringLengthWithin(const char16_t* text, size_t limit);

// Difference of the first differing units, 0 when equal. A null text reads as empty.
int unicodeCompare(const char16_t* a, const char16_t* b);
// 0 when equal raw or after lower-casing, else lower(a) - lower(b).
int unicodeCompareCharIgnoreCase(char16_t a, char16_t b);
// Units that differ raw and after lower-casing give lower(a) - lower(b); where either text ends,
// the raw difference of the two current units (0 when both end).
int unicodeCompareIgnoreCase(const char16_t* a, const char16_t* b);

// 1 when the first prefixLength units of text equal prefix ignoring case; 0 for a null argument
// or a text shorter than the prefix; an empty prefix gives 1.
int unicodeStartsWithIgnoreCase(const char16_t* text, size_t textLength, const char16_t* prefix,
                                size_t prefixLength);
// 1 when the last suffixLength units of text equal suffix ignoring case; 0 for a null argument,
// an empty text or suffix, or a text shorter than the suffix.
int unicodeEndsWithIgnoreCase(const char16_t* text, size_t textLength, const char16_t* suffix,
                              size_t suffixLength);
// First index whose unit equals ch ignoring case; -1 when absent, for null or an empty text.
int32_t unicodeFindCharIgnoreCase(const char16_t* text, size_t length, char16_t ch);

// malloc'ed copies with a NUL, released with free(); null for null or when memory runs out.
char16_t* unicodeDuplicate(const char16_t* text);
char16_t* unicodeDuplicateN(const char16_t* text, size_t length);

// The decimal digits of value and a NUL (dst needs 11 units); 0 writes an empty text, which
// callers rely on. Returns 0, or 1 for a null destination.
int unicodeFormatDecimal(uint32_t value, char16_t* dst);
int unicodeFormatDecimalAlt(uint32_t value, char16_t* dst);

// Reads from the last unit towards the first, each unit counting as the digit (unit - '0'),
// until the start or a '-', which negates the value. No other check. 0, or 1 for a null text or
// value (value untouched).
int unicodeParseDecimal(const char16_t* text, int32_t* value);
int unicodeParseDecimalAlt(const char16_t* text, int32_t* value);

// Each unit to its other width (one or two units), others copied; dst needs two units per source
// unit and a NUL. Returns the number of source units, 0 for a null argument.
size_t unicodeToggleWidth(const char16_t* src, char16_t* dst);

// Replaces ASCII and full-width digits in place by the CJK numerals U+3007, U+4E00, ...
void unicodeDigitsToCjkNumerals(char16_t* text);
