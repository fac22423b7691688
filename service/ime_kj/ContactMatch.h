// The byte-wise and unit-wise tests the contact search is made of. UTF-8 texts are compared byte
// by byte; the classes of bytes are those of ContactText.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zomwrap {

// Same length and same bytes.
bool textEquals(std::string_view a, std::string_view b);
// `prefix` is no longer than `text` and equals its first bytes.
bool textStartsWith(std::string_view prefix, std::string_view text);
// `query` equals the first bytes (prefix) or some run of bytes (contains) of `text` with its ASCII
// letters lowered; `query` is expected in lower case.
bool startsWithLowered(std::string_view query, std::string_view text);
bool containsLowered(std::string_view query, std::string_view text);

// The text without its printable ASCII bytes.
std::string stripAscii(std::string_view text);
// The first maximal run of ASCII letters and digits; empty when there is none.
std::string firstAlnumWord(std::string_view text);
// Adjacent byte pairs of which exactly one is an ASCII letter or digit.
size_t countScriptChanges(std::string_view text);
// The trailing run of ASCII letters and digits when the text ends in one; the trailing run of
// bytes that are not printable ASCII when it ends in such a byte; otherwise empty.
std::string trailingRun(std::string_view text);
// Characters by their lead bytes; 0 when a continuation byte stands where a character starts. A
// character cut short by the end of the text counts.
size_t countUtf8Chars(std::string_view text);
// Holds one of the compatibility vowel jamo U+314F to U+3163.
bool containsHangulVowel(std::string_view text);

// False when either length is below 2; else whether one of the first two units of `a` equals one
// of the first two units of `b`.
bool sharesLeadingCharacter(const char16_t* a, const char16_t* b, size_t la, size_t lb);
// Levenshtein distance: an insertion, a deletion or a substitution costs 1.
size_t editDistance(const char16_t* a, size_t la, const char16_t* b, size_t lb);

}  // namespace zomwrap
