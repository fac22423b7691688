// A character-to-keys lookup held in a table, for the tests and benchmarks of the key-sequence
// file: each character maps to the key codes of its key-map records, in record order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "engine/keyboard/CharacterKeyLookup.h"

class CharacterKeyTable : public CharacterKeyLookup {
 public:
  CharacterKeyTable() = default;
  CharacterKeyTable(std::initializer_list<std::pair<const char16_t, std::vector<uint32_t>>> rows)
      : keys_(rows) {}

  // Appends a record: the character is typed by the key with this code.
  void add(char16_t character, uint32_t keyCode) { keys_[character].push_back(keyCode); }

  const uint32_t* findKeyCodes(char16_t character, uint32_t* count) const override {
    const auto found = keys_.find(character);
    if (found == keys_.end() || found->second.empty()) {
      *count = 0;
      return nullptr;
    }
    *count = static_cast<uint32_t>(found->second.size());
    return found->second.data();
  }

 private:
  std::map<char16_t, std::vector<uint32_t>> keys_;
};
