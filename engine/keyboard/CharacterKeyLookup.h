// CharacterKeyLookup: the keys of a keyboard layout that type a character, as the key-sequence
// file of a dictionary needs them. The session's key-map index answers it; tests answer it from a
// table.
#pragma once

#include <cstdint>

class CharacterKeyLookup {
 public:
  virtual ~CharacterKeyLookup() = default;

  // The key codes of the key-map records that type the character, in key-map record order, and
  // their number; null (count 0) when no key types it. The codes stay valid while the key map
  // is unchanged.
  virtual const uint32_t* findKeyCodes(char16_t character, uint32_t* count) const = 0;
};
