// The Unicode tables that the build generates from the Unicode Character Database
// (tools/unicode/UnicodeTableGenerator.cpp, which lists the rule behind each table). All cover the
// Basic Multilingual Plane only and are sorted by code, so a lookup is a binary search.
#pragma once

#include <cstddef>
#include <cstdint>

// One-unit case mapping. kCaseFlagUpper: the code is upper case and the mapping is its lower
// case; kCaseFlagLower: the code is lower case and the mapping is its upper case.
struct UnicodeCaseEntry {
  uint16_t code;
  uint16_t mapping;
  uint8_t flags;
};

// Two-unit case mapping: flags 0x60 for a lower-case letter whose upper case is {first, second},
// flags 0xA0 for an upper-case letter whose lower case is {first, second}.
struct UnicodeCaseEntry2 {
  uint16_t code;
  uint16_t first;
  uint16_t second;
  uint8_t flags;
};

struct UnicodeWidthEntry {
  uint16_t code;
  uint16_t mapping;
};

struct UnicodeWidthEntry2 {
  uint16_t code;
  uint16_t first;
  uint16_t second;
};

inline constexpr uint8_t kCaseFlagExpands = 0x20;
inline constexpr uint8_t kCaseFlagLower = 0x40;
inline constexpr uint8_t kCaseFlagUpper = 0x80;

extern const char kUnicodeTablesVersion[];

extern const UnicodeCaseEntry kUnicodeCaseTable[];
extern const size_t kUnicodeCaseTableSize;
extern const UnicodeCaseEntry2 kUnicodeCaseTable2[];
extern const size_t kUnicodeCaseTable2Size;
extern const UnicodeWidthEntry kUnicodeWidthTable[];
extern const size_t kUnicodeWidthTableSize;
extern const UnicodeWidthEntry2 kUnicodeWidthTable2[];
extern const size_t kUnicodeWidthTable2Size;

// Boundary lists b0 < b1 < ... of even count for the half-open ranges [b0, b1), [b2, b3), ...
extern const uint16_t kCharClassLetterRanges[];
extern const size_t kCharClassLetterRangesCount;
extern const uint16_t kCharClassPunctuationRanges[];
extern const size_t kCharClassPunctuationRangesCount;
extern const uint16_t kCharClassCombiningMarkRanges[];
extern const size_t kCharClassCombiningMarkRangesCount;
extern const uint16_t kCharClassDigitRanges[];
extern const size_t kCharClassDigitRangesCount;

// Exact binary search of one of the tables above by code; null when the code has no row.
template <typename Entry>
const Entry* findCodeRow(char16_t code, const Entry* table, size_t count) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (table[mid].code < code) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low < count && table[low].code == code ? &table[low] : nullptr;
}
