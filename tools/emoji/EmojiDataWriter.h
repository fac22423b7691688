// The writer of the emoji data file "default.emj": the tables the prediction core proposes emoji
// from, made from keyword and phrase pairs. The layout is given where the file is written
// (EmojiDataWriter.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// An emoji's value: its code point, U+1F000 to U+1FAFF stored less 0x10000 (no emoji of the
// Basic Multilingual Plane lies in U+F000 to U+FAFF). False for a code point that has no value.
bool emojiValueOf(uint32_t codePoint, uint16_t* value);

// A key and the emoji value it proposes; keys are UTF-8, lower-cased by the caller.
using EmojiKeyValue = std::pair<std::string, uint16_t>;

struct EmojiDataSet {
  std::vector<std::string> keywords;   // the words that ask for emoji ("emoji", "絵文字", ...)
  std::vector<EmojiKeyValue> words;    // single words
  std::vector<EmojiKeyValue> phrases;  // words and word sequences joined by single spaces
};

// The file image of the set: each key's values in the order the pairs give them, each value once
// per key. False when a trie cannot be built or a table would hold more than 65535 lists or values.
bool buildEmojiData(const EmojiDataSet& set, std::vector<uint8_t>* image);

// buildEmojiData, written aside and renamed into place.
bool writeEmojiData(const std::string& path, const EmojiDataSet& set);

// The UTF-8 text lower-cased as the engine lower-cases its queries; empty for illegal UTF-8.
std::string lowerUtf8(const std::string& text);
