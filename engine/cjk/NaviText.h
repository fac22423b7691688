// Text helpers of the navigation word database: bounded lengths and the UTF-8 keys of its tries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZOMPal.h"
#include "trie/SuccinctTrie.h"

namespace navitext {

// Units before the terminator, at most limit.
inline size_t boundedLength(const char16_t* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  return length;
}

// The UTF-16 text (at most 254 units) as UTF-8 in bytes[capacity]; false when it is longer,
// illegal or does not fit.
inline bool toKey(const char16_t* text, char* bytes, uint32_t capacity, uint32_t* length) {
  const size_t units = boundedLength(text, 255);
  if (units >= 255) return false;
  return ZOMPal_Utf16ToUtf8(text, static_cast<uint32_t>(units), bytes, capacity, length) ==
         kResultSuccess;
}

// The key of id restored into text[units] and terminated; false for an unknown id or a key
// that does not fit with its terminator (text is then left empty).
inline bool keyText(const SuccinctTrie& trie, int32_t id, char16_t* text, size_t units) {
  text[0] = 0;
  if (id < 0 || static_cast<uint64_t>(id) >= trie.numKeys()) return false;
  TrieCursor cursor;
  cursor.setQueryId(id);
  if (!trie.reverseLookup(cursor)) return false;
  uint32_t written = 0;
  if (ZOMPal_Utf8ToUtf16(cursor.key().bytes(), cursor.key().length(), text,
                         static_cast<uint32_t>(units - 1), &written) != kResultSuccess) {
    text[0] = 0;
    return false;
  }
  text[written] = 0;
  return true;
}

// The id of the exact key, or -1.
inline int64_t lookupId(const SuccinctTrie& trie, const char* bytes, uint32_t length) {
  TrieCursor cursor;
  if (!cursor.setQuery(bytes, length) || !trie.lookup(cursor)) return -1;
  return cursor.key().id();
}

}  // namespace navitext
