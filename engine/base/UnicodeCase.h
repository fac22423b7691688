// The engine's Unicode case mapping for UTF-16 code units of the Basic Multilingual Plane.
//
// Upper case may expand one unit into two (U+00DF becomes S S); lower case never expands, and
// lower-casing a text of more than one unit that ends in capital sigma ends it in final sigma.
// A process-wide Turkish flag, off at start, makes i upper-case to U+0130 and I lower-case to
// U+0131. The flag is meant to be changed only under the engine's command lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "UnicodeTables.h"

// Exact binary search of a one-unit or two-unit case table; false when ch has no row.
bool unicodeFindCaseEntry(char16_t ch, uint8_t* flags, char16_t* mapping, size_t count,
                          const UnicodeCaseEntry* table);
bool unicodeFindCaseEntry2(char16_t ch, uint8_t* flags, char16_t* first, char16_t* second,
                           size_t count, const UnicodeCaseEntry2* table);

// The one-unit table first, then the two-unit table (mapping = its first unit). second is 0
// unless a two-unit row was found.
bool unicodeLookupCase(char16_t ch, uint8_t* flags, char16_t* mapping, char16_t* second);

// Case of the first unit of text. With apply other than 1: out[0] is the unit and count 0.
// unicodeUpperOf writes one or two units (out has room for two); unicodeLowerOf always one.
void unicodeUpperOf(const char16_t* text, int apply, char16_t* out, int* count);
void unicodeLowerOf(const char16_t* text, int apply, char16_t* out, int* count);

// The upper case of ch in out[0..1]; returns the number of units (1 or 2).
int unicodeToUpperChar(char16_t ch, char16_t out[2]);
char16_t unicodeToLowerChar(char16_t ch);

// kCaseFlagUpper when the case tables mark ch upper case, else 0.
uint32_t unicodeIsUpperCase(char16_t ch);
// True when the lower case of ch differs from ch.
bool unicodeHasLowerCaseForm(char16_t ch);

// Length of the converted text: the upper-case length counts two for each expanding unit.
size_t unicodeUpperLength(const char16_t* text, size_t length);
size_t unicodeLowerLength(const char16_t* text, size_t length);

// Convert srcLength units into dst (dstCapacity units, the NUL included). Returns the units
// written without the NUL; -1 for a null pointer or a capacity of 0; -2 when srcLength is not
// below dstCapacity or the converted text and its NUL do not fit (nothing is written past the
// capacity). src and dst may be the same buffer when the lengths agree.
int64_t unicodeToUpperBuffer(const char16_t* src, size_t srcLength, char16_t* dst,
                             size_t dstCapacity);
int64_t unicodeToLowerBuffer(const char16_t* src, size_t srcLength, char16_t* dst,
                             size_t dstCapacity);

// New converted copies of a NUL-terminated text, released with free(); null for a null text or
// when memory runs out.
char16_t* unicodeToUpperCopy(const char16_t* text);
char16_t* unicodeToLowerCopy(const char16_t* text);

void unicodeEnableTurkishCasing();
void unicodeDisableTurkishCasing();
