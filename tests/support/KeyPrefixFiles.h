// Key-sequence prefix files (".vqn") for tests of their reader: written field by field from rows
// given by hand, or computed from a sorted word list and a key map, one key per character.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KeyMap.h"
#include "WordId.h"

namespace keyprefixfiles {

struct Entry {
  std::u16string characters;
  uint8_t flags;  // bit 7 a word, bit 6 the prefix a word, bits 0-5 the budget
  uint32_t first;
  uint32_t last;
};

struct Row {
  std::vector<uint8_t> keys;
  std::vector<Entry> entries;
};

struct Image {
  bool shortHeader = false;
  uint8_t dictionaryId = 2;
  uint32_t dataVersion = 1;
  uint16_t keyboardType = 1;
  uint8_t lengths[3] = {1, 2, 3};
  std::vector<Row> sections[3];
};

inline void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}
inline void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value >> 16);
  put16(out, value & 0xFFFF);
}

inline std::vector<uint8_t> bytes(const Image& image) {
  std::vector<uint8_t> out;
  if (image.shortHeader) {
    out.push_back(image.dictionaryId);
  } else {
    out.push_back(0);
    for (int i = 0; i < 4; ++i) out.push_back(i == 0 ? 1 : 0);  // little-endian 1
    out.push_back(image.dictionaryId);
  }
  put32(out, image.dataVersion);
  put16(out, image.keyboardType);
  for (int s = 0; s < 3; ++s) {
    out.push_back(image.lengths[s]);
    put16(out, static_cast<uint32_t>(image.sections[s].size()));
    for (const Row& row : image.sections[s]) {
      out.insert(out.end(), row.keys.begin(), row.keys.end());
      put16(out, static_cast<uint32_t>(row.entries.size()));
      for (const Entry& entry : row.entries) {
        for (char16_t c : entry.characters) put16(out, c);
        out.push_back(entry.flags);
        put32(out, entry.first);
        put32(out, entry.last);
      }
    }
  }
  return out;
}

// The image of a sorted word list numbered from WordId (id, 1): every prefix of one to three
// characters with its run of words, whether it is a word, whether it is the first extension of a
// word one character shorter, and how many one-character-longer extensions are words (modulo
// 64). A character is typed by the first key of the map that carries it, or of its base in
// bases; prefixes with a character of no key are left out.
inline Image fromWords(const std::vector<std::u16string>& words, const KeyMap& keyMap, uint8_t id,
                       const std::map<char16_t, char16_t>& bases = {}) {
  Image image;
  image.dictionaryId = id;
  image.keyboardType = keyMap.keyboardType();
  auto keyOf = [&](char16_t c, uint8_t* key) {
    if (keyMap.findKeyOfCode(c, key) != 0) return true;
    const auto base = bases.find(c);
    return base != bases.end() && keyMap.findKeyOfCode(base->second, key) != 0;
  };
  for (size_t k = 1; k <= 3; ++k) {
    std::map<std::vector<uint8_t>, Row> rows;
    std::u16string parentWithChild;
    for (size_t i = 0; i < words.size(); ++i) {
      if (words[i].size() < k) continue;
      const std::u16string prefix = words[i].substr(0, k);
      if (i > 0 && words[i - 1].size() >= k && words[i - 1].substr(0, k) == prefix) continue;
      Entry entry{prefix, 0, makeWordId(static_cast<uint32_t>(i + 1), id), 0};
      uint32_t children = 0;
      size_t j = i;
      for (; j < words.size() && words[j].size() >= k && words[j].substr(0, k) == prefix; ++j) {
        if (words[j].size() == k + 1) ++children;
      }
      entry.last = makeWordId(static_cast<uint32_t>(j), id);
      if (words[i] == prefix) entry.flags |= 0x80;
      const std::u16string parent = prefix.substr(0, k - 1);
      const bool parentIsWord =
          k > 1 && std::find(words.begin(), words.end(), parent) != words.end();
      if (parentIsWord && parentWithChild != parent) {
        entry.flags |= 0x40;
        parentWithChild = parent;
      }
      entry.flags |= children % 64;
      std::vector<uint8_t> keys;
      for (char16_t c : prefix) {
        uint8_t key = 0;
        if (!keyOf(c, &key)) break;
        keys.push_back(key);
      }
      if (keys.size() != k) continue;
      rows[keys].keys = keys;
      rows[keys].entries.push_back(entry);
    }
    for (auto& [keys, row] : rows) image.sections[k - 1].push_back(row);
  }
  return image;
}

}  // namespace keyprefixfiles
