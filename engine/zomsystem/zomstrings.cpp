/*
 * Measures, copies, joins, compares, searches, case-converts and parses NUL-terminated texts.
 * Apart from the separator test, the exported functions are thin calls into internal helpers,
 * mostly templates shared by the byte and UTF-16 forms; a fold function passed in makes the same
 * loop exact or blind to ASCII case. The helpers check pointers first, then capacities or start
 * indexes, and write only after that, so a rejected call leaves its outputs alone. Number parsing
 * differs: it zeroes the value before it looks for digits. The line number of the exported
 * function travels down with the arguments, so a recorded failure points there and not into a
 * helper.
 */
#include "zomsystem/zomstrings.h"

#include <stdlib.h>
#include <string.h>

#include "zomsysmem/zomerror.h"
#include "zomsystem/zomstrings_internal.h"

using namespace zomstrings;

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/zomstrings");

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// Units as unsigned values, so that 0xE9 orders after 0x41 in both forms.
inline uint32_t unit(char c) { return static_cast<unsigned char>(c); }
inline uint32_t unit(char16_t c) { return c; }

// The fold for exact matching; it lets exact and case-blind operations share one loop.
inline uint32_t same(uint32_t u) { return u; }
// Only a to z move, by 32: 0x65 becomes 0x45, while 0xE9 and 0 stay as they are. NUL must stay 0
// and nothing else may become 0, because the loops below detect the end of a text on folded units.
inline uint32_t asciiUpper(uint32_t u) { return (u >= 'a' && u <= 'z') ? u - ('a' - 'A') : u; }
inline uint32_t asciiLower(uint32_t u) { return (u >= 'A' && u <= 'Z') ? u + ('a' - 'A') : u; }
using Fold = uint32_t (*)(uint32_t);

// There is no limit here, so the text must hold a NUL; use boundedLength for memory that may lack
// one.
template <typename T>
uint64_t lengthOf(const T* text) {
  uint64_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Length of text, reading no further than limit units; limit when no NUL comes first.
template <typename T>
uint64_t boundedLength(const T* text, uint64_t limit) {
  uint64_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

template <typename T>
ZOMStatus measure(const T* text, uint64_t* out, int line) {
  if (text == nullptr || out == nullptr) return fail(kNullArgument, line);
  *out = lengthOf(text);
  return ZOM_SUCCESS;
}

// The NUL is part of what must fit: "abc" has count 3 and needs capacity 4. A capacity of 0 is
// refused even for an empty source.
template <typename T>
ZOMStatus copy(T* destination, uint64_t capacity, const T* source, int line) {
  if (destination == nullptr || source == nullptr) return fail(kNullArgument, line);
  const uint64_t count = lengthOf(source);
  if (count >= capacity) return fail(kTooSmall, line);
  // The regions may overlap, which memmove allows and memcpy would not.
  memmove(destination, source, (count + 1) * sizeof(T));
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus copyN(T* destination, uint64_t capacity, const T* source, uint64_t n, int line) {
  if (destination == nullptr || source == nullptr) return fail(kNullArgument, line);
  // This comes before the capacity check, so n = 0 succeeds even with capacity 0, and destination
  // may be left without a NUL.
  if (n == 0) return ZOM_SUCCESS;
  // The source needs no NUL when it holds at least n units. The capacity is then checked against
  // the units really copied, not against n: "ab" with n = 100 fits into capacity 3. The rest of
  // destination is not padded.
  const uint64_t count = boundedLength(source, n);
  if (count >= capacity) return fail(kTooSmall, line);
  memmove(destination, source, count * sizeof(T));
  // Written after the move, because with overlapping regions this slot may still hold a source
  // unit that has to be copied first.
  destination[count] = 0;
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus concat(T* destination, uint64_t capacity, const T* source, int line) {
  if (destination == nullptr || source == nullptr) return fail(kNullArgument, line);
  // The search for the old end stays inside capacity; a result equal to capacity means that no NUL
  // was found there.
  const uint64_t existing = boundedLength(destination, capacity);
  const uint64_t added = lengthOf(source);
  // The first test must come first, since it keeps the subtraction from wrapping; subtracting also
  // avoids the overflow that existing + added could have. With capacity 8 and "abc" in place, 5
  // units remain: "defg" (4) fits along with its NUL, "defgh" (5) does not.
  if (existing >= capacity || added >= capacity - existing) return fail(kTooSmall, line);
  // Both lengths were taken before this write, so a text can be appended to itself: "ab" becomes
  // "abab" when capacity is at least 5, although the move overwrites the old NUL.
  memmove(destination + existing, source, (added + 1) * sizeof(T));
  return ZOM_SUCCESS;
}

// Difference of the first differing folded units within n units; 0 when none differ.
template <typename T>
int32_t differenceOf(const T* a, const T* b, uint64_t n, Fold fold) {
  for (uint64_t i = 0; i < n; ++i) {
    const uint32_t x = fold(unit(a[i]));
    const uint32_t y = fold(unit(b[i]));
    // Units are at most 0xFFFF, so the signed difference cannot overflow. A text that ends first
    // supplies 0: "ab" against "abc" gives 0 - 99 = -99.
    if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
    // The units are equal at this point, so a 0 means that both texts end here. This is what stops
    // the loop when n is UINT64_MAX.
    if (x == 0) break;
  }
  return 0;
}

template <typename T>
ZOMStatus compare(const T* a, const T* b, uint64_t n, Fold fold, int32_t* difference, int line) {
  if (a == nullptr || b == nullptr || difference == nullptr) return fail(kNullArgument, line);
  *difference = differenceOf(a, b, n, fold);
  return ZOM_SUCCESS;
}

// True when pattern occurs at the very start of text, which may go on after it. An empty pattern
// matches without text being read, and a text that ends inside the pattern does not match.
template <typename T>
bool matchesAt(const T* text, const T* pattern, Fold fold) {
  for (uint64_t i = 0; pattern[i] != 0; ++i) {
    if (text[i] == 0 || fold(unit(text[i])) != fold(unit(pattern[i]))) return false;
  }
  return true;
}

template <typename T>
ZOMStatus startsWith(const T* text, const T* prefix, Fold fold, int32_t* result, int line) {
  if (text == nullptr || prefix == nullptr || result == nullptr) return fail(kNullArgument, line);
  *result = matchesAt(text, prefix, fold) ? 1 : 0;
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus endsWith(const T* text, const T* suffix, Fold fold, int32_t* result, int line) {
  if (text == nullptr || suffix == nullptr || result == nullptr) return fail(kNullArgument, line);
  // The length comparison below must precede the subtraction, which would wrap for a suffix longer
  // than the text. For "image.png" and ".png" the offset is 9 - 4 = 5, and the match there runs
  // exactly to the end of the text.
  const uint64_t textLength = lengthOf(text);
  const uint64_t suffixLength = lengthOf(suffix);
  *result =
      (suffixLength <= textLength && matchesAt(text + (textLength - suffixLength), suffix, fold))
          ? 1
          : 0;
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus findChar(const T* text, T character, int64_t start, Fold fold, const T** position,
                   int line) {
  if (text == nullptr || position == nullptr) return fail(kNullArgument, line);
  const uint64_t textLength = lengthOf(text);
  // The sign is tested before the cast, which would turn a negative start into a huge index. A
  // start equal to the length is valid and leaves only the terminator to look at.
  if (start < 0 || static_cast<uint64_t>(start) > textLength) return fail(kBadStart, line);
  const uint32_t wanted = fold(unit(character));
  *position = nullptr;
  // The bound is inclusive so that the terminator is a candidate too. Finding nothing is still a
  // success, with the position left null.
  for (uint64_t i = static_cast<uint64_t>(start); i <= textLength; ++i) {
    if (fold(unit(text[i])) == wanted) {
      *position = text + i;
      break;
    }
  }
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus findLastChar(const T* text, T character, int64_t start, Fold fold, const T** position,
                       int line) {
  if (text == nullptr || position == nullptr) return fail(kNullArgument, line);
  const uint64_t textLength = lengthOf(text);
  // Only -1 is accepted as a negative start; the start >= 0 test keeps it away from the unsigned
  // comparison, where it would look larger than any length.
  if (start < -1 || (start >= 0 && static_cast<uint64_t>(start) > textLength)) {
    return fail(kBadStart, line);
  }
  const uint32_t wanted = fold(unit(character));
  *position = nullptr;
  // Counts down with an unsigned index, so a condition such as i >= 0 would always hold; the loop
  // leaves after index 0 has been tested instead. For "abca", 'a' and start -1, it looks at index
  // 4, the NUL, and then finds index 3.
  for (uint64_t i = start < 0 ? textLength : static_cast<uint64_t>(start);; --i) {
    if (fold(unit(text[i])) == wanted) {
      *position = text + i;
      break;
    }
    if (i == 0) break;
  }
  return ZOM_SUCCESS;
}

template <typename T>
ZOMStatus findString(const T* text, const T* pattern, int64_t start, Fold fold, const T** position,
                     int line) {
  if (text == nullptr || pattern == nullptr || position == nullptr) {
    return fail(kNullArgument, line);
  }
  const uint64_t textLength = lengthOf(text);
  if (start < 0 || static_cast<uint64_t>(start) > textLength) return fail(kBadStart, line);
  *position = nullptr;
  // Handled apart because the loop below does not run when start is the length, yet an empty
  // pattern must be found there as well.
  if (pattern[0] == 0) {
    *position = text + start;
    return ZOM_SUCCESS;
  }
  // Tries each index in turn, so the cost can grow with text length times pattern length. Near the
  // end, where less text than pattern remains, matchesAt stops at the NUL.
  for (uint64_t i = static_cast<uint64_t>(start); text[i] != 0; ++i) {
    if (matchesAt(text + i, pattern, fold)) {
      *position = text + i;
      break;
    }
  }
  return ZOM_SUCCESS;
}

ZOMStatus convertCase(char* destination, uint64_t capacity, const char* source, Fold fold,
                      int line) {
  if (destination == nullptr || source == nullptr) return fail(kNullArgument, line);
  const uint64_t count = lengthOf(source);
  if (count >= capacity) return fail(kTooSmall, line);
  // The bound includes the NUL, which folds to itself. Going forward, each byte is read before it
  // is overwritten, so converting in place works; a destination that starts inside the source,
  // beyond its first byte, would overwrite bytes not yet read.
  for (uint64_t i = 0; i <= count; ++i) destination[i] = static_cast<char>(fold(unit(source[i])));
  return ZOM_SUCCESS;
}

// *result 1 when no byte of text lies in first..last (the letters of the other case).
ZOMStatus hasNoLetterOf(const char* text, char first, char last, int32_t* result, int line) {
  if (text == nullptr || result == nullptr) return fail(kNullArgument, line);
  *result = 1;
  for (const char* p = text; *p != '\0'; ++p) {
    // Works whether char is signed or not: bytes from 0x80 up are either negative or above 'z',
    // and so outside both ranges. Digits and punctuation do not count either, so "123" is both
    // upper and lower case.
    if (*p >= first && *p <= last) {
      *result = 0;
      break;
    }
  }
  return ZOM_SUCCESS;
}

ZOMStatus toNumber(const char* text, int32_t* value, int32_t base, int line) {
  if (text == nullptr || value == nullptr) return fail(kNullArgument, line);
  // parseNumber records nothing itself, because the UTF-16 form shares it and records failures
  // under its own source name. The failure is recorded here, once.
  const ZOMStatus status = parseNumber(text, value, base);
  return ZOM_STATUS_FAILED(status) ? fail(status, line) : status;
}

}  // namespace

namespace zomstrings {

// Both pointers must be non-null; the callers check them. The value is set to 0 first, so it is
// defined on failure too.
ZOMStatus parseNumber(const char* text, int32_t* value, int32_t base) {
  *value = 0;
  // strtol leaves its end pointer unset for a base it does not know.
  if (base < 0 || base == 1 || base > 36) return kNoDigits;
  char* end = const_cast<char*>(text);
  // A result beyond 32 bits is cut, not refused: with a 64-bit long, "4294967297" gives 1 and
  // "4294967295" gives -1. The casts go through unsigned types so that the cut is plain modulo
  // arithmetic.
  const long result = strtol(text, &end, base);
  *value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(result)));
  // A result of 0 is ambiguous, so the end pointer decides: "0" moves it and succeeds, "abc"
  // leaves it at text and fails, and "12abc" gives 12.
  return (result == 0 && end == text) ? kNoDigits : ZOM_SUCCESS;
}

}  // namespace zomstrings

extern "C" {

ZOMStatus ZOMStrings_Length16(const char16_t* text, uint64_t* length) {
  return measure(text, length, __LINE__);
}

ZOMStatus ZOMStrings_Length8(const char* text, uint64_t* length) {
  return measure(text, length, __LINE__);
}

uint64_t ZOMStrings_GetLength8(const char* text) {
  uint64_t result = 0;
  // The out argument is never null here, so a null text is the only failure.
  return ZOM_STATUS_FAILED(measure(text, &result, __LINE__)) ? 0 : result;
}

ZOMStatus ZOMStrings_Copy16(char16_t* destination, uint64_t capacity, const char16_t* source) {
  return copy(destination, capacity, source, __LINE__);
}

ZOMStatus ZOMStrings_Copy8(char* destination, uint64_t capacity, const char* source) {
  return copy(destination, capacity, source, __LINE__);
}

ZOMStatus ZOMStrings_CopyN16(char16_t* destination, uint64_t capacity, const char16_t* source,
                             uint64_t n) {
  return copyN(destination, capacity, source, n, __LINE__);
}

ZOMStatus ZOMStrings_CopyN8(char* destination, uint64_t capacity, const char* source, uint64_t n) {
  return copyN(destination, capacity, source, n, __LINE__);
}

ZOMStatus ZOMStrings_Concat16(char16_t* destination, uint64_t capacity, const char16_t* source) {
  return concat(destination, capacity, source, __LINE__);
}

ZOMStatus ZOMStrings_Concat8(char* destination, uint64_t capacity, const char* source) {
  return concat(destination, capacity, source, __LINE__);
}

ZOMStatus ZOMStrings_Compare16(const char16_t* a, const char16_t* b, int32_t* difference) {
  // UINT64_MAX stands for no limit; the comparison ends at the first difference or at the common
  // NUL.
  return compare(a, b, UINT64_MAX, same, difference, __LINE__);
}

ZOMStatus ZOMStrings_Compare8(const char* a, const char* b, int32_t* difference) {
  return compare(a, b, UINT64_MAX, same, difference, __LINE__);
}

ZOMStatus ZOMStrings_CompareN16(const char16_t* a, const char16_t* b, uint64_t n,
                                int32_t* difference) {
  return compare(a, b, n, same, difference, __LINE__);
}

ZOMStatus ZOMStrings_CompareN8(const char* a, const char* b, uint64_t n, int32_t* difference) {
  return compare(a, b, n, same, difference, __LINE__);
}

ZOMStatus ZOMStrings_CompareNoCase8(const char* a, const char* b, int32_t* difference) {
  // Folding to upper case also decides the order against the characters between 'Z' and 'a': "a"
  // against "_" gives 0x41 - 0x5F = -30, where the exact form gives +2.
  return compare(a, b, UINT64_MAX, asciiUpper, difference, __LINE__);
}

ZOMStatus ZOMStrings_CompareNoCaseN8(const char* a, const char* b, uint64_t n,
                                     int32_t* difference) {
  return compare(a, b, n, asciiUpper, difference, __LINE__);
}

ZOMStatus ZOMStrings_StartsWith16(const char16_t* text, const char16_t* prefix, int32_t* result) {
  return startsWith(text, prefix, same, result, __LINE__);
}

ZOMStatus ZOMStrings_StartsWith8(const char* text, const char* prefix, int32_t* result) {
  return startsWith(text, prefix, same, result, __LINE__);
}

ZOMStatus ZOMStrings_StartsWithNoCase8(const char* text, const char* prefix, int32_t* result) {
  return startsWith(text, prefix, asciiUpper, result, __LINE__);
}

ZOMStatus ZOMStrings_EndsWith16(const char16_t* text, const char16_t* suffix, int32_t* result) {
  return endsWith(text, suffix, same, result, __LINE__);
}

ZOMStatus ZOMStrings_EndsWith8(const char* text, const char* suffix, int32_t* result) {
  return endsWith(text, suffix, same, result, __LINE__);
}

ZOMStatus ZOMStrings_EndsWithNoCase8(const char* text, const char* suffix, int32_t* result) {
  return endsWith(text, suffix, asciiUpper, result, __LINE__);
}

ZOMStatus ZOMStrings_ToUpper8(char* destination, uint64_t capacity, const char* source) {
  return convertCase(destination, capacity, source, asciiUpper, __LINE__);
}

ZOMStatus ZOMStrings_ToLower8(char* destination, uint64_t capacity, const char* source) {
  return convertCase(destination, capacity, source, asciiLower, __LINE__);
}

ZOMStatus ZOMStrings_IsUpper8(const char* text, int32_t* result) {
  // Upper case is tested by looking for a lower-case letter, hence the range a to z.
  return hasNoLetterOf(text, 'a', 'z', result, __LINE__);
}

ZOMStatus ZOMStrings_IsLower8(const char* text, int32_t* result) {
  return hasNoLetterOf(text, 'A', 'Z', result, __LINE__);
}

ZOMStatus ZOMStrings_FindChar16(const char16_t* text, char16_t character, int64_t start,
                                const char16_t** position) {
  return findChar(text, character, start, same, position, __LINE__);
}

ZOMStatus ZOMStrings_FindChar8(const char* text, char character, int64_t start,
                               const char** position) {
  return findChar(text, character, start, same, position, __LINE__);
}

ZOMStatus ZOMStrings_FindCharNoCase8(const char* text, char character, int64_t start,
                                     const char** position) {
  return findChar(text, character, start, asciiUpper, position, __LINE__);
}

ZOMStatus ZOMStrings_FindLastChar16(const char16_t* text, char16_t character, int64_t start,
                                    const char16_t** position) {
  return findLastChar(text, character, start, same, position, __LINE__);
}

ZOMStatus ZOMStrings_FindLastChar8(const char* text, char character, int64_t start,
                                   const char** position) {
  return findLastChar(text, character, start, same, position, __LINE__);
}

ZOMStatus ZOMStrings_FindLastCharNoCase8(const char* text, char character, int64_t start,
                                         const char** position) {
  return findLastChar(text, character, start, asciiUpper, position, __LINE__);
}

ZOMStatus ZOMStrings_FindString16(const char16_t* text, const char16_t* pattern, int64_t start,
                                  const char16_t** position) {
  return findString(text, pattern, start, same, position, __LINE__);
}

ZOMStatus ZOMStrings_FindString8(const char* text, const char* pattern, int64_t start,
                                 const char** position) {
  return findString(text, pattern, start, same, position, __LINE__);
}

ZOMStatus ZOMStrings_FindStringNoCase8(const char* text, const char* pattern, int64_t start,
                                       const char** position) {
  return findString(text, pattern, start, asciiUpper, position, __LINE__);
}

ZOMStatus ZOMStrings_ToInt8(const char* text, int32_t* value, int32_t base) {
  return toNumber(text, value, base, __LINE__);
}

ZOMStatus ZOMStrings_ToLong8(const char* text, int32_t* value, int32_t base) {
  return toNumber(text, value, base, __LINE__);
}

int32_t ZOMStrings_IsSeparator(char byte) { return (byte == '/' || byte == '\\') ? 1 : 0; }

}  // extern "C"
