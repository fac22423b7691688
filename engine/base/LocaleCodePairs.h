// Tables of 16-bit code pairs that a locale record keeps as read, sorted by their first value:
// among them the minimum usage counts by word length that limit typing-error corrections. Lower
// layers than the locale records read them, so the types live here.
#pragma once

#include <cstdint>

// Each value is the low 16 bits of the u32 stored in the file.
struct LocaleCodePair {
  uint16_t first;
  uint16_t second;
};

struct LocaleCodePairs {
  LocaleCodePair* pairs;
  uint64_t count;
};

// The value paired with key in a table sorted by key: 1 with *value, else 0 with *value 0 (also
// for an empty table or a key outside the first and the last key).
uint8_t findLocaleEntryValue(const LocaleCodePairs* table, uint16_t key, uint16_t* value);
