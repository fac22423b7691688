/*
 * Works on UTF-16 texts unit by unit, without joining surrogate pairs. The functions that ignore
 * case compare the results of unicodeToLowerChar, so they follow the Turkish flag and do not match
 * a letter with its two-unit upper case. Functions that take a length trust it and do not stop at
 * a NUL, except unicodeStringLengthWithin; the others run up to the NUL.
 */
#include "UnicodeText.h"

#include <cstdlib>
#include <cstring>

#include "UnicodeCase.h"
#include "UnicodeTables.h"

namespace {

constexpr char16_t kCjkNumerals[10] = {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB,
                                       0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};

bool sameIgnoringCase(char16_t a, char16_t b) {
  return a == b || unicodeToLowerChar(a) == unicodeToLowerChar(b);
}

}  // namespace

size_t unicodeStringLength(const char16_t* text) {
  if (text == nullptr) return 0;
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

size_t unicodeStringLengthWithin(const char16_t* text, size_t limit) {
  if (text == nullptr) return 0;
  size_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

int unicodeCompare(const char16_t* a, const char16_t* b) {
  static const char16_t kEmpty[1] = {0};
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  // Testing a alone for the end is enough: while the units are equal and a's is not 0, b's is not
  // 0 either.
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int unicodeCompareCharIgnoreCase(char16_t a, char16_t b) {
  if (a == b) return 0;
  return static_cast<int>(unicodeToLowerChar(a)) - static_cast<int>(unicodeToLowerChar(b));
}

int unicodeCompareIgnoreCase(const char16_t* a, const char16_t* b) {
  static const char16_t kEmpty[1] = {0};
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  for (;; ++a, ++b) {
    // The end is tested before any lower-casing, so the longer text's unit counts raw: "ABC"
    // against "ab" gives 67, the code of C.
    if (*a == 0 || *b == 0) return static_cast<int>(*a) - static_cast<int>(*b);
    const int difference = unicodeCompareCharIgnoreCase(*a, *b);
    if (difference != 0) return difference;
  }
}

int unicodeStartsWithIgnoreCase(const char16_t* text, size_t textLength, const char16_t* prefix,
                                size_t prefixLength) {
  if (text == nullptr || prefix == nullptr || textLength < prefixLength) return 0;
  for (size_t i = 0; i < prefixLength; ++i) {
    if (!sameIgnoringCase(text[i], prefix[i])) return 0;
  }
  return 1;
}

int unicodeEndsWithIgnoreCase(const char16_t* text, size_t textLength, const char16_t* suffix,
                              size_t suffixLength) {
  if (text == nullptr || suffix == nullptr || textLength == 0 || suffixLength == 0 ||
      textLength < suffixLength) {
    return 0;
  }
  // Counting from 1 keeps both indexes in range: the last step reads suffix[0].
  for (size_t i = 1; i <= suffixLength; ++i) {
    if (!sameIgnoringCase(text[textLength - i], suffix[suffixLength - i])) return 0;
  }
  return 1;
}

int32_t unicodeFindCharIgnoreCase(const char16_t* text, size_t length, char16_t ch) {
  if (text == nullptr) return -1;
  const char16_t lower = unicodeToLowerChar(ch);
  // The INT32_MAX bound keeps the index within the return type.
  for (size_t i = 0; i < length && i < INT32_MAX; ++i) {
    if (unicodeToLowerChar(text[i]) == lower) return static_cast<int32_t>(i);
  }
  return -1;
}

char16_t* unicodeDuplicateN(const char16_t* text, size_t length) {
  // Keeps (length + 1) * sizeof(char16_t) from wrapping to a small allocation.
  if (text == nullptr || length >= SIZE_MAX / sizeof(char16_t)) return nullptr;
  auto* copy = static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length * sizeof(char16_t));
  copy[length] = 0;
  return copy;
}

char16_t* unicodeDuplicate(const char16_t* text) {
  return unicodeDuplicateN(text, unicodeStringLength(text));
}

int unicodeFormatDecimal(uint32_t value, char16_t* dst) {
  if (dst == nullptr) return 1;
  char16_t digits[10];
  size_t count = 0;
  // Digits come out lowest first, 305 as 5, 0, 3, and the next loop reverses them. Ten places hold
  // the largest value, 4294967295.
  for (; value != 0; value /= 10) digits[count++] = static_cast<char16_t>(u'0' + value % 10);
  for (size_t i = 0; i < count; ++i) dst[i] = digits[count - 1 - i];
  dst[count] = 0;
  return 0;
}

int unicodeFormatDecimalAlt(uint32_t value, char16_t* dst) {
  return unicodeFormatDecimal(value, dst);
}

int unicodeParseDecimal(const char16_t* text, int32_t* value) {
  if (text == nullptr || value == nullptr) return 1;
  // Unsigned arithmetic: long or odd texts wrap instead of overflowing.
  uint32_t result = 0;
  uint32_t weight = 1;
  for (size_t i = unicodeStringLength(text); i > 0; --i) {
    const char16_t unit = text[i - 1];
    if (unit == u'-') {
      // Units before the sign are not read: "5-12" gives -12. An empty text gives 0, which matches
      // the empty text that unicodeFormatDecimal writes for 0.
      result = 0u - result;
      break;
    }
    // A unit below '0' counts as a negative digit: a space is 32 - 48 = -16, so a space followed
    // by 7 reads as 7 - 160 = -153.
    result += static_cast<uint32_t>(static_cast<int32_t>(unit) - u'0') * weight;
    weight *= 10;
  }
  *value = static_cast<int32_t>(result);
  return 0;
}

int unicodeParseDecimalAlt(const char16_t* text, int32_t* value) {
  return unicodeParseDecimal(text, value);
}

size_t unicodeToggleWidth(const char16_t* src, char16_t* dst) {
  if (src == nullptr || dst == nullptr) return 0;
  size_t read = 0;
  size_t written = 0;
  for (; src[read] != 0; ++read) {
    const char16_t unit = src[read];
    // src and dst must be separate buffers, since a two-unit row lets writing overtake reading.
    // The return value counts source units: three units with one expanding write four and return
    // 3.
    if (const auto* row = findCodeRow(unit, kUnicodeWidthTable, kUnicodeWidthTableSize)) {
      dst[written++] = row->mapping;
    } else if (const auto* pair = findCodeRow(unit, kUnicodeWidthTable2, kUnicodeWidthTable2Size)) {
      dst[written++] = pair->first;
      dst[written++] = pair->second;
    } else {
      dst[written++] = unit;
    }
  }
  dst[written] = 0;
  return read;
}

void unicodeDigitsToCjkNumerals(char16_t* text) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) {
    // Digits are replaced one for one, with no word for ten: "10" becomes U+4E00 U+3007, and the
    // length stays the same.
    if (*text >= u'0' && *text <= u'9') {
      *text = kCjkNumerals[*text - u'0'];
    } else if (*text >= 0xFF10 && *text <= 0xFF19) {
      *text = kCjkNumerals[*text - 0xFF10];
    }
  }
}
