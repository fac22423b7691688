// KeyMap: loading, merging and the questions about keys. The parser is in KeyMapParse.cpp.
#include "KeyMap.h"

#include <cstdlib>
#include <cstring>

// Reads a key map file into the one key table held here, extends that table from further files,
// and answers lookups and neighbour tests from it. Loading and merging both go through readTable,
// which opens the file, lets the parser fill a table and records the reason for a failure. A load
// fills the held table directly, while a merge fills a temporary one and copies over the codes and
// index entries that are lacking. The lookups hand out pointers into the table, so layoutChanged
// runs before a clear or merge alters it.
KeyMap::KeyMap(int32_t requestedVariant, uint32_t matchFlags)
    : requestedVariant_(requestedVariant), matchFlags_(matchFlags) {
  ZOMPal_InitContext(&context_);
}

// In a base destructor the call to layoutChanged made by clear reaches KeyMap's own empty version,
// not an override. A derived class therefore has to drop its pointers into the keys in its own
// destructor.
KeyMap::~KeyMap() {
  clear();
  ZOMPal_ReleaseContext(&context_);
}

// The dot is searched for only after the last slash, so a dot in a folder name cuts nothing:
// "/maps.d/us.qwerty.vqm" gives "us.qwerty", length 9. The result points into path and is not
// terminated at the stem, so callers must use the length.
const char* KeyMap::fileStem(const char* path, size_t* length) {
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  const char* dot = std::strrchr(name, '.');
  *length = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
  return name;
}

void KeyMap::clear() {
  layoutChanged();
  table_.release();
  layoutName_.clear();
  loadedVariant_ = 0;
}

bool KeyMap::load(const char* path, uint32_t mode) {
  // The old layout goes first, even when path is null or the read then fails. Clearing also
  // empties the layout name, so it has to come before the assignment below.
  clear();
  if (path == nullptr) return fail(KeyMapFailure::kOpen);
  size_t length = 0;
  const char* stem = fileStem(path, &length);
  if (!layoutName_.assign(stem, length)) return fail(KeyMapFailure::kOutOfMemory);
  loadMode_ = mode;
  return readTable(path, mode, &table_);
}

bool KeyMap::loadOrMerge(const char* path, uint32_t mode) {
  loadMode_ = mode;
  // A header-only load leaves the table not loaded, so the next call loads afresh instead of
  // merging.
  return table_.loaded != 0 ? mergeFile(path, mode) : load(path, mode);
}

bool KeyMap::mergeFile(const char* path, uint32_t mode) {
  if (table_.loaded == 0) return fail(KeyMapFailure::kNotLoaded);
  KeyTable temporary{};
  // A failed read has already released the temporary table, and the loaded one is still untouched,
  // so layoutChanged is not called.
  if (!readTable(path, mode, &temporary)) return false;
  layoutChanged();
  const bool merged = mergeTable(temporary);
  temporary.release();
  return merged;
}

bool KeyMap::readTable(const char* path, uint32_t mode, KeyTable* table) {
  failure_ = KeyMapFailure::kNone;
  if (path == nullptr || table == nullptr) return fail(KeyMapFailure::kOpen);
  file_ = ZOMPal_OpenTextFileForRead8(&context_, path);
  if (file_ == nullptr) return fail(KeyMapFailure::kOpen);
  loadMode_ = mode;
  readPath_ = path;
  const bool parsed = parse(mode, table);
  // Released whole, so the caller never gets a half-filled table and need not free anything after
  // a failure.
  if (!parsed) table->release();
  ZOMPal_CloseFileNoCommit(&context_, file_);
  file_ = nullptr;
  readPath_ = nullptr;
  return parsed;
}

// A merged key gets the codes it lacks appended in the source key's order; codes it has already
// take on the source's attribute bits as well. No code is added twice.
bool KeyMap::mergeKeyCodes(KeyRecord* target, const KeyRecord& source) {
  char16_t added[kKeyTableMaxCodesPerKey];
  uint16_t addedAttributes[kKeyTableMaxCodesPerKey];
  uint32_t addedCount = 0;
  for (uint32_t i = 0; i < source.codeCount; ++i) {
    const char16_t code = source.codes[i];
    bool present = false;
    for (uint32_t j = 0; j < target->codeCount && !present; ++j) {
      if (target->codes[j] == code) {
        target->codeAttributes[j] |= source.codeAttributes[i];
        present = true;
      }
    }
    for (uint32_t j = 0; j < addedCount && !present; ++j) {
      if (added[j] == code) {
        addedAttributes[j] |= source.codeAttributes[i];
        present = true;
      }
    }
    if (present) continue;
    // Checked before queuing, which bounds both the merged key and the local arrays.
    if (target->codeCount + addedCount >= kKeyTableMaxCodesPerKey) {
      return fail(KeyMapFailure::kLimits);
    }
    added[addedCount] = code;
    addedAttributes[addedCount++] = source.codeAttributes[i];
  }
  if (addedCount == 0) return true;
  const uint32_t total = target->codeCount + addedCount;
  // Each array is replaced only once it has grown; the count changes only when both have.
  auto* codes = static_cast<char16_t*>(std::realloc(target->codes, total * sizeof(char16_t)));
  if (codes == nullptr) return fail(KeyMapFailure::kOutOfMemory);
  target->codes = codes;
  auto* attributes =
      static_cast<uint16_t*>(std::realloc(target->codeAttributes, total * sizeof(uint16_t)));
  if (attributes == nullptr) return fail(KeyMapFailure::kOutOfMemory);
  target->codeAttributes = attributes;
  std::memcpy(codes + target->codeCount, added, addedCount * sizeof(char16_t));
  std::memcpy(attributes + target->codeCount, addedAttributes, addedCount * sizeof(uint16_t));
  target->codeCount = total;
  return true;
}

// Index entries of codes the loaded index lacks are taken over with the source's key id and
// position; a code that is already indexed (on whichever key) gets no second entry.
bool KeyMap::mergeCodeIndex(const KeyTable& other) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < other.totalCodes; ++i) {
    if (table_.findCodeEntry(other.codeIndex[i].code) == nullptr) ++kept;
  }
  if (kept == 0) return true;
  const uint32_t total = table_.totalCodes + kept;
  if (total > kKeyTableMaxTotalCodes) return fail(KeyMapFailure::kLimits);
  auto* index = static_cast<KeyCodeIndexEntry*>(
      std::realloc(table_.codeIndex, total * sizeof(KeyCodeIndexEntry)));
  if (index == nullptr) return fail(KeyMapFailure::kOutOfMemory);
  table_.codeIndex = index;
  const uint32_t before = table_.totalCodes;
  uint32_t next = before;
  for (uint32_t i = 0; i < other.totalCodes; ++i) {
    const KeyCodeIndexEntry& entry = other.codeIndex[i];
    // Only the old entries are searched, as in the counting pass, so exactly the counted number is
    // written and the new block is filled to its end.
    if (findCodeEntryIn(index, before, entry.code) == nullptr) index[next++] = entry;
  }
  table_.totalCodes = static_cast<uint16_t>(total);
  // The new entries sit behind the old ones, so the whole index is put in order again before the
  // next lookup.
  table_.sortCodeIndex();
  return true;
}

KeyRecord* KeyMap::mergeTarget(const KeyRecord& source) {
  for (uint32_t i = 0; i < table_.keyCount; ++i) {
    KeyRecord& candidate = table_.keys[i];
    if (candidate.keyId != source.keyId) continue;
    // Keys sharing an id can be told apart by special code, so a mismatch moves on to the next key
    // instead of ending the search.
    if ((matchFlags_ & kMatchSpecialCode) != 0 && candidate.specialCode != source.specialCode) {
      continue;
    }
    return &candidate;
  }
  return nullptr;
}

bool KeyMap::mergeTable(const KeyTable& other) {
  // A table with a key this one lacks is refused before any key has changed, so that a refused
  // merge leaves the loaded table as it was.
  for (uint32_t k = 0; k < other.keyCount; ++k) {
    if (mergeTarget(other.keys[k]) == nullptr) return fail(KeyMapFailure::kUnknownKey);
  }
  for (uint32_t k = 0; k < other.keyCount; ++k) {
    // The target cannot be null here: merging codes changes neither key ids nor special codes, so
    // the first pass's answer still holds.
    if (!mergeKeyCodes(mergeTarget(other.keys[k]), other.keys[k])) return false;
  }
  return mergeCodeIndex(other);
}

int KeyMap::findKeyOfCode(char16_t code, uint8_t* keyId) const {
  const KeyCodeIndexEntry* entry = findCodeEntry(code);
  if (entry == nullptr || keyId == nullptr) return 0;
  *keyId = entry->keyId;
  return 1;
}

const KeyCodeIndexEntry* KeyMap::findCodeEntry(char16_t code) const {
  return table_.loaded != 0 ? table_.findCodeEntry(code) : nullptr;
}

int KeyMap::keys(const KeyRecord** keys, uint8_t* count) const {
  if (table_.loaded == 0 || keys == nullptr || count == nullptr) return 0;
  *keys = table_.keys;
  *count = table_.keyCount;
  return 1;
}

// The codes stay owned by the table, and a later merge or clear can move or free them.
bool KeyMap::codesOfKeyWithCode(char16_t code, uint32_t* count, const char16_t** codes) const {
  if (count == nullptr || codes == nullptr) return false;
  uint8_t keyId = 0;
  if (findKeyOfCode(code, &keyId) == 0) return false;
  for (uint32_t i = 0; i < table_.keyCount; ++i) {
    if (table_.keys[i].keyId == keyId) {
      *count = table_.keys[i].codeCount;
      *codes = table_.keys[i].codes;
      return true;
    }
  }
  return false;
}

// A merge keeps the loaded table's version, so merging a version 5 file into a version 4 layout
// does not turn the neighbour tests on.
bool KeyMap::hasKeyPositions() const { return table_.loaded != 0 && table_.formatVersion > 4; }

int KeyMap::codeCount(uint16_t* total) const {
  if (total != nullptr) *total = table_.totalCodes;
  return 1;
}

bool KeyMap::near(const KeyCodeIndexEntry& a, const KeyCodeIndexEntry& b, float* weight) const {
  // Widened to 64 bits so that the subtraction cannot overflow.
  const int64_t dc = std::llabs(static_cast<int64_t>(a.column) - b.column);
  const int64_t dr = std::llabs(static_cast<int64_t>(a.row) - b.row);
  // A column step of 5 gives a reach of 7: a distance of 7 is near, 8 is not. With both steps 10
  // the reach is 15, and distances (column, row) of (10, 0) weigh 2.0, (15, 10) weigh 1.2 and (5,
  // 10) weigh 1.5.
  const int64_t reach = static_cast<int64_t>(table_.columnStep * 1.5);
  if (dc > reach || dr > table_.rowStep) return false;
  if (weight != nullptr) {
    if (dc == 0 && dr == 0) {
      *weight = 2.5f;
    } else if (dc == table_.columnStep && dr == 0) {
      *weight = 2.0f;
    } else if (dr == table_.rowStep && dc == reach) {
      *weight = 1.2f;
    } else {
      *weight = 1.5f;
    }
  }
  return true;
}

int KeyMap::keysAreNear(char16_t a, char16_t b) const {
  if (!hasKeyPositions()) return 0;
  const KeyCodeIndexEntry* first = findCodeEntry(a);
  const KeyCodeIndexEntry* second = findCodeEntry(b);
  return first != nullptr && second != nullptr && near(*first, *second, nullptr) ? 1 : 0;
}

// Saves one lookup when the caller keeps the entry of a key. The entry must come from the current
// index, since a merge may move the index and a clear releases it.
int KeyMap::entryIsNear(const KeyCodeIndexEntry* entry, char16_t code) const {
  if (entry == nullptr || !hasKeyPositions()) return 0;
  const KeyCodeIndexEntry* other = findCodeEntry(code);
  return other != nullptr && near(*entry, *other, nullptr) ? 1 : 0;
}

int KeyMap::keyProximityWeight(char16_t a, char16_t b, float* weight) const {
  if (weight == nullptr) return 0;
  *weight = 0.0f;
  if (!hasKeyPositions()) return 0;
  const KeyCodeIndexEntry* first = findCodeEntry(a);
  const KeyCodeIndexEntry* second = findCodeEntry(b);
  return first != nullptr && second != nullptr && near(*first, *second, weight) ? 1 : 0;
}
