// The predictive search over a three-word store's key trie: keys are the three WordIds as 24
// lower-case hexadecimal digits, so a prefix of one or two WordIds selects every continuation.
#pragma once

#include "engine/context/ContextStore.h"
#include "trie/TrieCursor.h"

namespace triplekeys {

// Eight lower-case hexadecimal digits at text; false for anything else.
inline bool parseHexWord(const char* text, WordId* value) {
  WordId v = 0;
  for (int i = 0; i < 8; ++i) {
    const char c = text[i];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    v = (v << 4) | digit;
  }
  *value = v;
  return true;
}

}  // namespace triplekeys

template <typename Visit>
bool ContextStore::forEachTripleKey(const char* prefix, size_t prefixLength, Visit visit) const {
  if (!keyTrieLoaded_ || tripleKeys_.empty()) return false;
  TrieCursor cursor;
  cursor.setQuery(prefix, prefixLength);
  while (tripleKeys_.predictiveSearch(cursor)) {
    const TrieKey& key = cursor.key();
    // Every key written is 24 digits; anything else in a file is skipped.
    if (key.length() != 24 || key.id() >= tripleKeyCountNumber()) continue;
    const char* text = key.bytes();
    WordId words[3];
    if (!triplekeys::parseHexWord(text, &words[0]) ||
        !triplekeys::parseHexWord(text + 8, &words[1]) ||
        !triplekeys::parseHexWord(text + 16, &words[2])) {
      continue;
    }
    if (!visit(words[1], words[2], tripleKeyCount(key.id()))) break;
  }
  return true;
}
