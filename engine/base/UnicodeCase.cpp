/*
 * Maps UTF-16 units between upper and lower case. unicodeUpperOf and unicodeLowerOf decide for one
 * unit: the Turkish flag first, then ASCII arithmetic, then the case tables. The buffer functions
 * run that decision over a text through convertBuffer, and the copy functions measure, allocate
 * and call the buffer functions. Final sigma depends on position, so unicodeToLowerBuffer handles
 * it and the per-unit functions do not. The flag is read anew for each unit, so changing it during
 * a conversion can mix both casings in one text.
 */
#include "UnicodeCase.h"

#include <atomic>
#include <cstdlib>

namespace {

constexpr char16_t kCapitalSigma = 0x03A3;
constexpr char16_t kFinalSigma = 0x03C2;
constexpr char16_t kDottedCapitalI = 0x0130;
constexpr char16_t kDotlessSmallI = 0x0131;

std::atomic<bool> gTurkishCasing{false};

bool turkishCasing() { return gTurkishCasing.load(std::memory_order_relaxed); }

template <typename Entry>
const Entry* findRow(char16_t ch, size_t count, const Entry* table) {
  if (table == nullptr) return nullptr;
  return findCodeRow(ch, table, count);
}

// The mapping of a table row that has the case flag (the row's code is lower case for
// kCaseFlagLower) and a mapping; mapping and second are written only then.
bool tableMapping(char16_t unit, uint8_t caseFlag, char16_t* mapping, char16_t* second) {
  uint8_t flags = 0;
  char16_t first = 0;
  char16_t next = 0;
  // Two-unit rows pass the same test, as their flags 0x60 contain kCaseFlagLower (0x40) and 0xA0
  // contain kCaseFlagUpper (0x80). The callers preset the unit itself as the result and depend on
  // a false return leaving it untouched.
  if (!unicodeLookupCase(unit, &flags, &first, &next) || (flags & caseFlag) == 0 || first == 0) {
    return false;
  }
  *mapping = first;
  *second = next;
  return true;
}

// Converts src into dst unit by unit through convert(unit, out) -> units; the shared frame of
// the two buffer conversions.
template <typename Convert>
int64_t convertBuffer(const char16_t* src, size_t srcLength, char16_t* dst, size_t dstCapacity,
                      Convert convert) {
  if (src == nullptr || dst == nullptr || dstCapacity == 0) return -1;
  // Each unit yields at least one, so such a text cannot fit together with its NUL.
  if (srcLength >= dstCapacity) return -2;
  size_t written = 0;
  for (size_t i = 0; i < srcLength; ++i) {
    char16_t units[2];
    const int count = convert(src[i], units);
    // One place is kept for the NUL: a lone U+00DF with capacity 2 needs 2 + 1 and is refused.
    // Units written earlier stay in dst without a new NUL, so after -2 it must not be read as
    // text.
    if (written + count + 1 > dstCapacity) return -2;
    // In one shared buffer, writing must not overtake reading: without expansion written equals i
    // here, but an expanding unit would overwrite the next source unit before it is read.
    for (int k = 0; k < count; ++k) dst[written++] = units[k];
  }
  dst[written] = 0;
  return static_cast<int64_t>(written);
}

size_t lengthOf(const char16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

bool unicodeFindCaseEntry(char16_t ch, uint8_t* flags, char16_t* mapping, size_t count,
                          const UnicodeCaseEntry* table) {
  const UnicodeCaseEntry* row = findRow(ch, count, table);
  if (row == nullptr) return false;
  if (flags != nullptr) *flags = row->flags;
  if (mapping != nullptr) *mapping = row->mapping;
  return true;
}

bool unicodeFindCaseEntry2(char16_t ch, uint8_t* flags, char16_t* first, char16_t* second,
                           size_t count, const UnicodeCaseEntry2* table) {
  const UnicodeCaseEntry2* row = findRow(ch, count, table);
  if (row == nullptr) return false;
  if (flags != nullptr) *flags = row->flags;
  if (first != nullptr) *first = row->first;
  if (second != nullptr) *second = row->second;
  return true;
}

bool unicodeLookupCase(char16_t ch, uint8_t* flags, char16_t* mapping, char16_t* second) {
  // Cleared first because the one-unit search does not write it. When both tables miss, flags and
  // mapping keep the caller's values.
  if (second != nullptr) *second = 0;
  return unicodeFindCaseEntry(ch, flags, mapping, kUnicodeCaseTableSize, kUnicodeCaseTable) ||
         unicodeFindCaseEntry2(ch, flags, mapping, second, kUnicodeCaseTable2Size,
                               kUnicodeCaseTable2);
}

void unicodeUpperOf(const char16_t* text, int apply, char16_t* out, int* count) {
  if (text == nullptr || out == nullptr || count == nullptr) return;
  const char16_t unit = *text;
  out[0] = unit;
  *count = 1;
  if (apply != 1) {
    *count = 0;
  } else if (turkishCasing() && unit == u'i') {
    // Has to come before the ASCII branch, which would turn i into I.
    out[0] = kDottedCapitalI;
  } else if (unit < 0x80) {
    // ASCII, the common case, without the table search; the tables say the same.
    if (unit >= u'a' && unit <= u'z') out[0] = static_cast<char16_t>(unit - 0x20);
  } else if (unit == 0x0390) {
    // The full Unicode upper case of U+0390 and of U+03B0 is three units, more than out holds;
    // these two branches give the single capital with dialytika, without the accent.
    out[0] = 0x03AA;
  } else if (unit == 0x03B0) {
    out[0] = 0x03AB;
  } else {
    char16_t second = 0;
    if (tableMapping(unit, kCaseFlagLower, &out[0], &second) && second != 0) {
      out[1] = second;
      *count = 2;
    }
  }
}

void unicodeLowerOf(const char16_t* text, int apply, char16_t* out, int* count) {
  if (text == nullptr || out == nullptr || count == nullptr) return;
  const char16_t unit = *text;
  *out = unit;
  *count = 1;
  if (apply != 1) {
    *count = 0;
  } else if (turkishCasing() && unit == u'I') {
    *out = kDotlessSmallI;
  } else if (unit < 0x80) {
    if (unit >= u'A' && unit <= u'Z') *out = static_cast<char16_t>(unit + 0x20);
  } else {
    // Of a two-unit lower case only the first unit is taken: U+0130 becomes i.
    char16_t second = 0;
    tableMapping(unit, kCaseFlagUpper, out, &second);
  }
}

int unicodeToUpperChar(char16_t ch, char16_t out[2]) {
  int count = 1;
  unicodeUpperOf(&ch, 1, out, &count);
  return count;
}

char16_t unicodeToLowerChar(char16_t ch) {
  char16_t lower = ch;
  int count = 1;
  unicodeLowerOf(&ch, 1, &lower, &count);
  return lower;
}

uint32_t unicodeIsUpperCase(char16_t ch) {
  uint8_t flags = 0;
  char16_t mapping = 0;
  char16_t second = 0;
  if (!unicodeLookupCase(ch, &flags, &mapping, &second)) return 0;
  return flags & kCaseFlagUpper;
}

bool unicodeHasLowerCaseForm(char16_t ch) { return unicodeToLowerChar(ch) != ch; }

size_t unicodeUpperLength(const char16_t* text, size_t length) {
  if (text == nullptr) return 0;
  size_t total = length;
  for (size_t i = 0; i < length; ++i) {
    char16_t units[2];
    // A six-unit text with one U+00DF counts as 7.
    if (unicodeToUpperChar(text[i], units) == 2) ++total;
  }
  return total;
}

// Lower case gives one unit for each unit, so the text is not read.
size_t unicodeLowerLength(const char16_t*, size_t length) { return length; }

int64_t unicodeToUpperBuffer(const char16_t* src, size_t srcLength, char16_t* dst,
                             size_t dstCapacity) {
  return convertBuffer(src, srcLength, dst, dstCapacity,
                       [](char16_t unit, char16_t* out) { return unicodeToUpperChar(unit, out); });
}

int64_t unicodeToLowerBuffer(const char16_t* src, size_t srcLength, char16_t* dst,
                             size_t dstCapacity) {
  // Read before converting: src and dst may be one buffer.
  const bool endsInCapitalSigma = src != nullptr && srcLength > 1 && srcLength < dstCapacity &&
                                  src[srcLength - 1] == kCapitalSigma;
  const int64_t written =
      convertBuffer(src, srcLength, dst, dstCapacity, [](char16_t unit, char16_t* out) {
        out[0] = unicodeToLowerChar(unit);
        return 1;
      });
  // On success written equals srcLength, so this is the last unit; a negative result must not
  // serve as an index. U+039F U+03A3 ends in U+03C2, while a sigma ending a word inside the text
  // keeps its per-unit lower case.
  if (written > 0 && endsInCapitalSigma) dst[written - 1] = kFinalSigma;
  return written;
}

char16_t* unicodeToUpperCopy(const char16_t* text) {
  if (text == nullptr) return nullptr;
  const size_t length = lengthOf(text);
  const size_t upperLength = unicodeUpperLength(text, length);
  auto* copy = static_cast<char16_t*>(std::calloc(upperLength + 1, sizeof(char16_t)));
  // The result needs no check: the capacity was measured with the same per-unit function, and the
  // Turkish flag only swaps one single unit for another, so changing it between the two passes
  // leaves the length alone.
  if (copy != nullptr) unicodeToUpperBuffer(text, length, copy, upperLength + 1);
  return copy;
}

char16_t* unicodeToLowerCopy(const char16_t* text) {
  if (text == nullptr) return nullptr;
  const size_t length = lengthOf(text);
  auto* copy = static_cast<char16_t*>(std::calloc(length + 1, sizeof(char16_t)));
  if (copy != nullptr) unicodeToLowerBuffer(text, length, copy, length + 1);
  return copy;
}

void unicodeEnableTurkishCasing() { gTurkishCasing.store(true, std::memory_order_relaxed); }

void unicodeDisableTurkishCasing() { gTurkishCasing.store(false, std::memory_order_relaxed); }
