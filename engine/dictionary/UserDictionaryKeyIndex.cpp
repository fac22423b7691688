// UserDictionary: the per-key index of first characters that the key-sequence search walks, and
// the special-character lookups of the dictionary interface, which scan the rows in order and
// only their active alternatives.
//
// A key index has one item per key of the attached key map, in key-map order; each code of the
// key gets the range of words (positions in the set's text order) whose first unit is the code
// or an active alternative of the code's row, starting at the first such word and running while
// the next word still starts so. The key records are fetched from the key map at every build,
// so the index never reads a key table that a layout change has freed.
#include <new>

#include "KeyMap.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"

EngineResult UserDictionary::mapCharacter(char16_t character, char16_t* out) {
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = specialCharacterTable(&rows);
  char16_t base = character;
  for (uint32_t r = 0; r < count; ++r) {
    if (rowHasAlternative(static_cast<uint16_t>(r), character) != 0) {
      base = rows[r].base;
      break;
    }
  }
  if (out != nullptr) *out = base;
  return kResultSuccess;
}

uint16_t UserDictionary::findSpecialCharacter(char16_t character, uint16_t* row) {
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = specialCharacterTable(&rows);
  for (uint32_t r = 0; r < count; ++r) {
    if (rows[r].base != character) continue;
    if (row != nullptr) *row = static_cast<uint16_t>(r);
    return static_cast<uint16_t>(activeCount(r));
  }
  return 0;
}

int UserDictionary::findKeyOfAlternative(char16_t character, uint8_t* keyIndex) const {
  if (keyMap_ == nullptr) return 0;
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = specialCharacterTable(&rows);
  for (uint32_t r = 0; r < count; ++r) {
    if (rowHasAlternative(static_cast<uint16_t>(r), character) != 0) {
      return keyMap_->findKeyOfCode(rows[r].base, keyIndex);
    }
  }
  return 0;
}

void UserDictionary::releaseKeyIndexes() {
  keyIndex_.clear();
  keyIndex_.shrink_to_fit();
  secondKeyIndex_.clear();
  secondKeyIndex_.shrink_to_fit();
}

EngineResult UserDictionary::allocateKeyIndexes() {
  releaseKeyIndexes();
  try {
    keyIndex_.resize(keyCount_);
    secondKeyIndex_.resize(keyCount_);
  } catch (const std::bad_alloc&) {
    releaseKeyIndexes();
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult UserDictionary::attachKeyMap(KeyMapIndex* keyMap) {
  releaseKeyIndexes();
  if (loaded_ == 0) return kResultNotInitialised;
  if (keyMap == nullptr) return kResultMissingObject;
  setKeyMap(keyMap);
  keyTable_ = nullptr;
  keyCount_ = 0;
  if (keyMap->keys(&keyTable_, &keyCount_) == 0 || keyCount_ == 0) {
    keyTable_ = nullptr;
    keyCount_ = 0;
    return kResultFalse;
  }
  orderAlternativesByKeyMap();
  const EngineResult allocated = allocateKeyIndexes();
  if (allocated != kResultSuccess) return allocated;
  return buildKeyIndexes();
}

EngineResult UserDictionary::buildKeyIndexes() {
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  if (keyMap_ == nullptr || keyMap_->keys(&keys, &count) == 0) count = 0;
  keyTable_ = count > 0 ? keys : nullptr;
  if (count != keyCount_ || keyIndex_.size() != count) {
    keyCount_ = count;
    const EngineResult allocated = allocateKeyIndexes();
    if (allocated != kResultSuccess) return allocated;
  }
  EngineResult result = buildKeyIndex(wordsByText_, &keyIndex_);
  if (result == kResultSuccess) result = buildKeyIndex(secondWordsByText_, &secondKeyIndex_);
  if (result == kResultSuccess) keyIndexStale_ = 0;
  return result;
}

bool UserDictionary::startsWithCode(const UserWordEntry* entry, char16_t code, bool hasRow,
                                    uint16_t row) const {
  const char16_t first = entry->text[0];
  return first == code || (hasRow && rowHasAlternative(row, first) != 0);
}

EngineResult UserDictionary::buildKeyIndex(const UserWordVector& byText, UserKeyIndex* index) {
  if (index == nullptr || index->empty() || keyTable_ == nullptr || loaded_ == 0) {
    return kResultNotInitialised;
  }
  const size_t words = byText.size();
  try {
    for (size_t k = 0; k < index->size(); ++k) {
      const KeyRecord& key = keyTable_[k];
      UserKeyIndexItem& item = (*index)[k];
      item.keyId = key.keyId;
      item.codeCount = key.codes != nullptr ? key.codeCount : 0;
      item.codes.assign(key.codes, key.codes + item.codeCount);
      item.ranges.resize(item.codeCount);
      for (uint32_t c = 0; c < item.codeCount; ++c) {
        const char16_t code = item.codes[c];
        item.ranges[c].clear();
        uint16_t row = 0;
        const bool hasRow = findSpecialCharacter(code, &row) > 0;
        size_t first = 0;
        while (first < words && !startsWithCode(byText[first], code, hasRow, row)) ++first;
        if (first == words) continue;
        size_t last = first;
        while (last + 1 < words && startsWithCode(byText[last + 1], code, hasRow, row)) ++last;
        item.ranges[c].push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(last)});
      }
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}
