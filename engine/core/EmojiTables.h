// The emoji data the emoji finder reads, as "default.emj" holds it (tools/emoji/EmojiDataWriter.cpp
// gives the layout): a keyword trie used as a set of the words that ask for emoji, a word trie and
// a phrase trie of lower-cased UTF-8 keys, and per key id of each the list of its emoji values.
//
// An emoji value is the emoji's code point, U+1F000 to U+1FAFF stored less 0x10000 (no emoji of
// the Basic Multilingual Plane lies in U+F000 to U+FAFF); emojiValueText gives its UTF-16 text.
#pragma once

#include <cstdint>
#include <vector>

#include "trie/SuccinctTrie.h"

struct EmojiTables {
  SuccinctTrie keywordTrie;
  SuccinctTrie wordTrie;
  SuccinctTrie phraseTrie;
  std::vector<std::vector<uint16_t>> wordTable;
  std::vector<std::vector<uint16_t>> phraseTable;
};

// The UTF-16 text of an emoji value into text (room for 3 units, NUL-terminated); the units
// written, the NUL not counted.
inline uint32_t emojiValueText(uint16_t value, char16_t text[3]) {
  if (value >= 0xF000 && value <= 0xFAFF) {
    // The stored value is the code point's offset past the Basic Multilingual Plane, which is
    // what the surrogate pair encodes.
    text[0] = static_cast<char16_t>(0xD800 + (value >> 10));
    text[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    text[2] = 0;
    return 2;
  }
  text[0] = static_cast<char16_t>(value);
  text[1] = 0;
  return 1;
}
