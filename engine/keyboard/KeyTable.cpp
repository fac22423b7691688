/*
 * Finds a key table's entries by code with a binary search and frees the arrays the table owns.
 * Sorting and lookup agree on unsigned 16-bit order, so a filled index must be in that order, as
 * sortCodeIndex() leaves it, before findCodeEntry() can give right answers.
 */
#include "KeyTable.h"

#include <algorithm>
#include <cstdlib>

int compareCodeUnits(const KeyCodeIndexEntry& first, const KeyCodeIndexEntry& second) {
  return static_cast<int>(static_cast<uint16_t>(first.code)) -
         static_cast<int>(static_cast<uint16_t>(second.code));
}

void KeyTable::release() {
  if (keys != nullptr) {
    for (uint32_t i = 0; i < keyCount; ++i) {
      std::free(keys[i].codes);
      std::free(keys[i].codeAttributes);
    }
  }
  // free() ignores null, so an empty or already released table can pass through here again.
  std::free(keys);
  std::free(codeIndex);
  std::free(layoutText);
  *this = KeyTable{};
}

const KeyCodeIndexEntry* findCodeEntryIn(const KeyCodeIndexEntry* index, uint32_t count,
                                         char16_t code) {
  if (index == nullptr) return nullptr;
  const KeyCodeIndexEntry* end = index + count;
  const KeyCodeIndexEntry* found = std::lower_bound(
      index, end, code, [](const KeyCodeIndexEntry& e, char16_t c) { return e.code < c; });
  return found != end && found->code == code ? found : nullptr;
}

const KeyCodeIndexEntry* KeyTable::findCodeEntry(char16_t code) const {
  return findCodeEntryIn(codeIndex, totalCodes, code);
}

void KeyTable::sortCodeIndex() {
  if (codeIndex == nullptr) return;
  // Stability matters: the lower bound then lands on the earliest key with the code.
  std::stable_sort(codeIndex, codeIndex + totalCodes,
                   [](const KeyCodeIndexEntry& a, const KeyCodeIndexEntry& b) {
                     return compareCodeUnits(a, b) < 0;
                   });
}
