/*
 * Case-related operations on UTF-16 texts, built on the Unicode module and its language argument.
 * Length, conversion and comparison calls check their pointers, hand the work to that module and
 * pass its status on under the strings module's tag. Prefix, suffix and search calls do the index
 * work here and ask the Unicode comparison about a run of units or a single pair. The upper and
 * lower tests go through the text letter by letter and take no language. No state is kept between
 * calls.
 */
#include "zomsystem/zomstrings_case.h"

#include "zomsysmem/zomerror.h"
#include "zomsystem/zomstrings_internal.h"
#include "zomunicodemanager/zomunicode.h"

using namespace zomstrings;

namespace {

// The same name as in zomstrings.cpp, so a recorded line number may belong to either file.
const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/zomstrings");

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// A failure of the Unicode module, passed on under the strings module.
ZOMStatus passOn(ZOMStatus status, int line) {
  // Only failures are retagged and recorded; any other status goes back to the caller unchanged.
  return ZOM_STATUS_FAILED(status) ? fail(ZOM_STATUS_RETAG(status, kZOMModuleStrings), line)
                                   : status;
}

uint64_t lengthOf(const char16_t* text) {
  uint64_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// The comparison takes texts, so each unit is wrapped as a text of one unit with its NUL.
// Identical units, including 0 against 0 when the terminator is sought, are settled without that
// call. Each unit is judged alone, so the halves of a surrogate pair are never joined.
bool unitsMatch(char16_t a, char16_t b, int32_t language) {
  if (a == b) return true;
  const char16_t x[2] = {a, 0};
  const char16_t y[2] = {b, 0};
  int32_t difference = 0;
  ZOMUnicode_CompareNoCaseN16(x, y, 1, language, &difference);
  return difference == 0;
}

// Compares at most length units, so text may go on after the match. Suffix and string searches
// make sure that length units remain; the prefix test does not, and relies on the comparison
// seeing the NUL of a shorter text as a difference.
bool matchesNoCase(const char16_t* text, const char16_t* pattern, uint64_t length,
                   int32_t language) {
  int32_t difference = 0;
  ZOMUnicode_CompareNoCaseN16(text, pattern, length, language, &difference);
  return difference == 0;
}

ZOMStatus measureCase(const char16_t* text, int32_t language, uint64_t* length, bool upper,
                      int line) {
  // Checked here so that a null is reported with this module's own code and the exported
  // function's line.
  if (text == nullptr || length == nullptr) return fail(kNullArgument, line);
  return passOn(upper ? ZOMUnicode_UpperLength16(text, length, language)
                      : ZOMUnicode_LowerLength16(text, length, language),
                line);
}

using Converter = ZOMStatus (*)(const char16_t*, uint64_t, char16_t*, uint64_t, int32_t);

// Capacity is not checked here, unlike in the 8-bit conversion; that is left to the converter,
// which is given it. Note the argument order: converters take the source and its length first, the
// exported functions take the destination first.
ZOMStatus convert(char16_t* destination, uint64_t capacity, const char16_t* source,
                  int32_t language, Converter converter, int line) {
  if (destination == nullptr || source == nullptr) return fail(kNullArgument, line);
  return passOn(converter(source, lengthOf(source), destination, capacity, language), line);
}

// *result 0 as soon as a letter fails the test, else 1.
ZOMStatus allLettersAre(const char16_t* text, int32_t (*test)(char16_t), int32_t* result,
                        int line) {
  if (text == nullptr || result == nullptr) return fail(kNullArgument, line);
  *result = 1;
  for (const char16_t* p = text; *p != 0; ++p) {
    // Units that are not letters are skipped, so a text without letters gives 1. A letter that
    // neither case test accepts makes both IsUpper16 and IsLower16 give 0, whereas the 8-bit forms
    // only look for a letter of the opposite case.
    if (ZOMUnicode_IsLetter(*p) != 0 && test(*p) == 0) {
      *result = 0;
      break;
    }
  }
  return ZOM_SUCCESS;
}

ZOMStatus compareNoCase(const char16_t* a, const char16_t* b, uint64_t n, int32_t language,
                        int32_t* difference, int line) {
  if (a == nullptr || b == nullptr || difference == nullptr) return fail(kNullArgument, line);
  return passOn(ZOMUnicode_CompareNoCaseN16(a, b, n, language, difference), line);
}

}  // namespace

extern "C" {

ZOMStatus ZOMStrings_GetUpperLength16(const char16_t* text, int32_t language, uint64_t* length) {
  return measureCase(text, language, length, true, __LINE__);
}

ZOMStatus ZOMStrings_GetLowerLength16(const char16_t* text, int32_t language, uint64_t* length) {
  return measureCase(text, language, length, false, __LINE__);
}

ZOMStatus ZOMStrings_ToUpper16(char16_t* destination, uint64_t capacity, const char16_t* source,
                               int32_t language) {
  return convert(destination, capacity, source, language, ZOMUnicode_ToUpper16, __LINE__);
}

ZOMStatus ZOMStrings_ToLower16(char16_t* destination, uint64_t capacity, const char16_t* source,
                               int32_t language) {
  return convert(destination, capacity, source, language, ZOMUnicode_ToLower16, __LINE__);
}

ZOMStatus ZOMStrings_IsUpper16(const char16_t* text, int32_t* result) {
  return allLettersAre(text, ZOMUnicode_IsUpper, result, __LINE__);
}

ZOMStatus ZOMStrings_IsLower16(const char16_t* text, int32_t* result) {
  return allLettersAre(text, ZOMUnicode_IsLower, result, __LINE__);
}

ZOMStatus ZOMStrings_CompareNoCase16(const char16_t* a, const char16_t* b, int32_t language,
                                     int32_t* difference) {
  // UINT64_MAX means no limit, so the whole texts are compared.
  return compareNoCase(a, b, UINT64_MAX, language, difference, __LINE__);
}

ZOMStatus ZOMStrings_CompareNoCaseN16(const char16_t* a, const char16_t* b, uint64_t n,
                                      int32_t language, int32_t* difference) {
  return compareNoCase(a, b, n, language, difference, __LINE__);
}

ZOMStatus ZOMStrings_StartsWithNoCase16(const char16_t* text, const char16_t* prefix,
                                        int32_t language, int32_t* result) {
  if (text == nullptr || prefix == nullptr || result == nullptr) {
    return fail(kNullArgument, __LINE__);
  }
  // The prefix length limits the comparison: for "Abcd" and "ab" only two units are looked at. An
  // empty prefix matches without a comparison.
  const uint64_t prefixLength = lengthOf(prefix);
  *result = (prefixLength == 0 || matchesNoCase(text, prefix, prefixLength, language)) ? 1 : 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMStrings_EndsWithNoCase16(const char16_t* text, const char16_t* suffix,
                                      int32_t language, int32_t* result) {
  if (text == nullptr || suffix == nullptr || result == nullptr) {
    return fail(kNullArgument, __LINE__);
  }
  // The order of the tests below matters: the length check protects the subtraction from wrapping
  // when the suffix is longer than the text.
  const uint64_t textLength = lengthOf(text);
  const uint64_t suffixLength = lengthOf(suffix);
  *result = (suffixLength == 0 ||
             (suffixLength <= textLength &&
              matchesNoCase(text + (textLength - suffixLength), suffix, suffixLength, language)))
                ? 1
                : 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMStrings_FindCharNoCase16(const char16_t* text, char16_t character, int64_t start,
                                      int32_t language, const char16_t** position) {
  if (text == nullptr || position == nullptr) return fail(kNullArgument, __LINE__);
  const uint64_t textLength = lengthOf(text);
  if (start < 0 || static_cast<uint64_t>(start) > textLength) return fail(kBadStart, __LINE__);
  *position = nullptr;
  // The terminator is a candidate, so a search for 0 succeeds at the length. Every unit that is
  // not identical to the character costs a call into the Unicode module.
  for (uint64_t i = static_cast<uint64_t>(start); i <= textLength; ++i) {
    if (unitsMatch(text[i], character, language)) {
      *position = text + i;
      break;
    }
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMStrings_FindLastCharNoCase16(const char16_t* text, char16_t character, int64_t start,
                                          int32_t language, const char16_t** position) {
  if (text == nullptr || position == nullptr) return fail(kNullArgument, __LINE__);
  const uint64_t textLength = lengthOf(text);
  if (start < -1 || (start >= 0 && static_cast<uint64_t>(start) > textLength)) {
    return fail(kBadStart, __LINE__);
  }
  *position = nullptr;
  // The index starts one too high because the condition lowers it before the body runs. Start 0
  // gives i = 1 and looks at index 0 only; start -1 begins at the terminator. The test against 0
  // comes before the decrement, so the body never sees a wrapped index.
  for (uint64_t i = start < 0 ? textLength + 1 : static_cast<uint64_t>(start) + 1; i-- > 0;) {
    if (unitsMatch(text[i], character, language)) {
      *position = text + i;
      break;
    }
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMStrings_FindStringNoCase16(const char16_t* text, const char16_t* pattern,
                                        int64_t start, int32_t language,
                                        const char16_t** position) {
  if (text == nullptr || pattern == nullptr || position == nullptr) {
    return fail(kNullArgument, __LINE__);
  }
  // Start is checked against this length, which also keeps the subtraction in the loop condition
  // from wrapping on its first pass.
  const uint64_t textLength = lengthOf(text);
  if (start < 0 || static_cast<uint64_t>(start) > textLength) return fail(kBadStart, __LINE__);
  const uint64_t patternLength = lengthOf(pattern);
  *position = nullptr;
  // Runs only while the rest of the text can hold the pattern: with 5 units of text and a pattern
  // of 2, the last index tried is 3. A non-empty pattern ends the loop before i passes the length,
  // and an empty one matches at start on the first pass, even when start is the length.
  for (uint64_t i = static_cast<uint64_t>(start); textLength - i >= patternLength; ++i) {
    if (patternLength == 0 || matchesNoCase(text + i, pattern, patternLength, language)) {
      *position = text + i;
      break;
    }
  }
  return ZOM_SUCCESS;
}

}  // extern "C"
