// Comparisons of a dictionary entry (NUL-terminated, without NULs inside) with a text given by its
// units and length, which need not be terminated. Units compare unsigned.
#pragma once

#include <cstddef>
#include <cstdint>

// The entry against the whole text: negative when the entry sorts first, 0 when they are equal.
inline int compareEntryText(const char16_t* entry, const char16_t* text, uint64_t length) {
  for (uint64_t i = 0; i < length; ++i) {
    if (entry[i] == 0) return -1;
    if (entry[i] != text[i]) return entry[i] < text[i] ? -1 : 1;
  }
  return entry[length] == 0 ? 0 : 1;
}

// The entry's first n units against the text's: an entry shorter than n sorts first.
inline int compareEntryPrefix(const char16_t* entry, const char16_t* text, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (entry[i] == 0) return -1;
    if (entry[i] != text[i]) return entry[i] < text[i] ? -1 : 1;
  }
  return 0;
}

inline uint64_t entryTextLength(const char16_t* entry) {
  uint64_t length = 0;
  while (entry[length] != 0) ++length;
  return length;
}

// Copies at most capacity - 1 units of a NUL-terminated text and a NUL; the units copied.
inline uint64_t copyEntryText(const char16_t* entry, char16_t* destination, uint64_t capacity) {
  uint64_t i = 0;
  for (; i + 1 < capacity && entry[i] != 0; ++i) destination[i] = entry[i];
  destination[i] = 0;
  return i;
}
