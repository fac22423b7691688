// Text key maps (".vqm", version 5 with key positions) for tests of the code that reads keys:
// keys given by id, position and characters, or rows of letters laid out like a keyboard.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/ZOMTempDir.h"

namespace keymapfiles {

struct Key {
  int32_t id;
  int32_t row;
  int32_t column;
  std::u16string characters;
  char16_t specialCode = 0;  // the key's group; 0 writes no special code line
};

// One key per letter, ids from firstId on, row r and column c of the letters' place.
inline std::vector<Key> letterRows(const std::vector<std::u16string>& rows, int32_t firstId = 1) {
  std::vector<Key> keys;
  int32_t row = 0;
  for (const std::u16string& letters : rows) {
    for (size_t c = 0; c < letters.size(); ++c) {
      keys.push_back({firstId++, row, static_cast<int32_t>(c), std::u16string(1, letters[c])});
    }
    ++row;
  }
  return keys;
}

inline std::string hexLine(uint32_t value) {
  char line[16];
  std::snprintf(line, sizeof line, "0x%X\n", value);
  return line;
}

inline std::string keyMapText(uint16_t keyboardType, const std::vector<Key>& keys) {
  std::string text = "5\nTest\n0x1\n1\n-\n" + std::to_string(keyboardType) + "\n1\n1\n" +
                     std::to_string(keys.size()) + "\n";
  for (const Key& key : keys) {
    text += std::to_string(key.id) + "\n" + std::to_string(key.row) + "," +
            std::to_string(key.column) + "\n";
    text += std::to_string(key.characters.size() + (key.specialCode != 0 ? 1 : 0)) + "\n";
    if (key.specialCode != 0) text += hexLine(0x80000u | key.specialCode);
    for (char16_t c : key.characters) text += hexLine(c);
  }
  return text;
}

// Writes the key map into dir and returns its path.
inline std::string writeKeyMapFile(const zomtest::TempDir& dir, const std::string& name,
                                   uint16_t keyboardType, const std::vector<Key>& keys) {
  const std::string path = dir / name;
  zomtest::writeFile(path, keyMapText(keyboardType, keys));
  return path;
}

}  // namespace keymapfiles
