/*
 * Builds three sorted tables from the loaded layout's keys and answers lookups on them by
 * bisection. buildIndexes() fills the key-code table first, because the group table is a re-sorted
 * copy of it and the character table expands its entries into one per character.
 * characterKeyCodes_ runs parallel to the sorted character table, so a position in one serves for
 * the other. Emptying the tables only sets their counts to 0, which makes lookups miss while the
 * storage stays for a later resize or the destructor.
 */
#include "input/KeyMapIndex.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "input/LocaleRegistry.h"

namespace {

// Each of these orders must compare the same field that the matching lookup hands to bisect() as
// its key.
bool keyCodeBefore(const KeyMapIndexEntry& a, const KeyMapIndexEntry& b) {
  return a.keyCode < b.keyCode;
}
bool groupBefore(const KeyMapIndexEntry& a, const KeyMapIndexEntry& b) { return a.group < b.group; }
bool characterBefore(const KeyMapIndexEntry& a, const KeyMapIndexEntry& b) {
  return a.character < b.character;
}

// Bisection over [0, count - 1] for an entry whose key equals value; -1 when none. low and high
// are left at the bounds the search narrowed to, which limit the widening of a character run.
template <typename Key>
int64_t bisect(const KeyMapIndexTable& table, uint32_t value, Key key, int64_t* low,
               int64_t* high) {
  *low = 0;
  *high = static_cast<int64_t>(table.count) - 1;
  // A match, if there is one, lies within [low, high] throughout. The bounds are signed so that an
  // empty table starts with high at -1 and skips the loop.
  while (*low <= *high) {
    const int64_t middle = (*low + *high) / 2;
    const uint32_t probe = key(table.entries[middle]);
    if (probe < value) {
      *low = middle + 1;
    } else if (probe > value) {
      *high = middle - 1;
    } else {
      return middle;
    }
  }
  return -1;
}

}  // namespace

KeyMapIndex::KeyMapIndex(int32_t requestedVariant, uint32_t matchFlags)
    : KeyMap(requestedVariant, matchFlags), rebuildStamp_(nextStamp()) {}

// The tables go before the key records their entries point at. If clear() calls layoutChanged(),
// the override of this class still runs here and finds only released tables, whose counts it sets
// to 0 again.
KeyMapIndex::~KeyMapIndex() {
  releaseTables();
  clear();
}

void KeyMapIndex::release(KeyMapIndexTable* table) {
  delete[] table->entries;
  *table = {};
}

EngineResult KeyMapIndex::resize(KeyMapIndexTable* table, uint64_t size) {
  if (size == 0) {
    release(table);
    return kResultSuccess;
  }
  auto* entries = new (kEngineAlloc) KeyMapIndexEntry[size];
  if (entries == nullptr) return kResultOutOfMemory;
  // Entries past the kept ones are uninitialised, so count covers only the kept ones and the
  // caller raises it for those it fills. During a build the counts are already 0 and nothing is
  // copied.
  const uint64_t kept = std::min(table->count, size);
  if (kept != 0) std::memcpy(entries, table->entries, kept * sizeof(KeyMapIndexEntry));
  delete[] table->entries;
  table->entries = entries;
  table->count = kept;
  table->capacity = size;
  return kResultSuccess;
}

// fetch_add returns the value before the addition, so the first stamp is 1. Relaxed order is
// enough because stamps only have to differ; they publish no other data.
uint64_t KeyMapIndex::nextStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void KeyMapIndex::emptyTables() {
  rebuildStamp_ = nextStamp();
  byKeyCode_.count = 0;
  byGroup_.count = 0;
  byCharacter_.count = 0;
  characterTotal_ = 0;
}

// Takes no new stamp, unlike emptyTables(); only the destructor calls it.
void KeyMapIndex::releaseTables() {
  characterKeyCodes_.reset();
  release(&byKeyCode_);
  release(&byGroup_);
  release(&byCharacter_);
  characterTotal_ = 0;
}

EngineResult KeyMapIndex::buildIndexes(const LocaleRegistry* registry) {
  // Also zeroes characterTotal_, which buildKeyCodeTable() adds to; without this a second build
  // would count the characters twice.
  emptyTables();
  EngineResult result = buildKeyCodeTable(registry);
  if (result == kResultSuccess) result = buildGroupTable();
  if (result == kResultSuccess) result = buildCharacterTable();
  if (result != kResultSuccess) emptyTables();
  return result;
}

EngineResult KeyMapIndex::buildKeyCodeTable(const LocaleRegistry* registry) {
  const KeyRecord* keyRecords = nullptr;
  uint8_t keyCount = 0;
  if (keys(&keyRecords, &keyCount) == 0) return kResultNotInitialised;
  if (resize(&byKeyCode_, keyCount) != kResultSuccess) return kResultOutOfMemory;
  byKeyCode_.count = keyCount;
  for (uint32_t i = 0; i < keyCount; ++i) {
    const KeyRecord& key = keyRecords[i];
    KeyMapIndexEntry& entry = byKeyCode_.entries[i];
    // The entry keeps the address of the record itself, not a copy, so it is valid only as long as
    // the key map's table.
    entry = {static_cast<uint32_t>(key.keyId), 0, key.specialCode, 0, &key};
    if (registry != nullptr) {
      for (uint32_t c = 0; c < key.codeCount; ++c) {
        const LocaleCharacterEntry* found = registry->findCurrentCharacterEntry(key.codes[c]);
        // Characters without a locale entry add nothing. A key whose characters carry bits 0x1 and
        // 0x4 ends with 0x5.
        if (found != nullptr) entry.propertyBits |= found->properties;
      }
    }
    // This sum becomes the exact size of the character table: keys with 3 and 4 characters give 7
    // entries.
    characterTotal_ += key.codeCount;
  }
  if (byKeyCode_.count != 0) {
    std::sort(byKeyCode_.entries, byKeyCode_.entries + byKeyCode_.count, keyCodeBefore);
  }
  return kResultSuccess;
}

EngineResult KeyMapIndex::buildGroupTable() {
  if (resize(&byGroup_, byKeyCode_.capacity) != kResultSuccess) return kResultOutOfMemory;
  byGroup_.count = byKeyCode_.count;
  // With no keys both arrays are null, and memcpy must not be given null pointers even for 0
  // bytes.
  if (byGroup_.count == 0) return kResultSuccess;
  std::memcpy(byGroup_.entries, byKeyCode_.entries, byGroup_.count * sizeof(KeyMapIndexEntry));
  std::sort(byGroup_.entries, byGroup_.entries + byGroup_.count, groupBefore);
  return kResultSuccess;
}

EngineResult KeyMapIndex::buildCharacterTable() {
  if (resize(&byCharacter_, characterTotal_) != kResultSuccess) return kResultOutOfMemory;
  byCharacter_.count = 0;
  // Visits the same keys and codeCount values that were summed into characterTotal_, so the writes
  // fill the array exactly. Each entry copies its key's entry, so propertyBits still describes the
  // whole key and not just this one character.
  for (uint64_t k = byKeyCode_.count; k-- > 0;) {
    const KeyMapIndexEntry& keyEntry = byKeyCode_.entries[k];
    for (uint32_t c = keyEntry.key->codeCount; c-- > 0;) {
      KeyMapIndexEntry& entry = byCharacter_.entries[byCharacter_.count++];
      entry = keyEntry;
      entry.character = keyEntry.key->codes[c];
    }
  }
  if (byCharacter_.count == 0) return kResultSuccess;
  std::sort(byCharacter_.entries, byCharacter_.entries + byCharacter_.count, characterBefore);
  // Must follow the sort, since findKeyCodes() uses positions in the sorted table as indexes here.
  characterKeyCodes_.reset(new (kEngineAlloc) uint32_t[byCharacter_.count]);
  if (characterKeyCodes_ == nullptr) return kResultOutOfMemory;
  for (uint64_t i = 0; i < byCharacter_.count; ++i) {
    characterKeyCodes_[i] = byCharacter_.entries[i].keyCode;
  }
  return kResultSuccess;
}

const KeyMapIndexEntry* KeyMapIndex::findByKeyCode(uint32_t keyCode) const {
  int64_t low = 0;
  int64_t high = 0;
  const int64_t found = bisect(
      byKeyCode_, keyCode, [](const KeyMapIndexEntry& e) { return e.keyCode; }, &low, &high);
  return found < 0 ? nullptr : &byKeyCode_.entries[found];
}

const KeyMapIndexEntry* KeyMapIndex::findByGroup(uint32_t group) const {
  int64_t low = 0;
  int64_t high = 0;
  const int64_t found = bisect(
      byGroup_, group, [](const KeyMapIndexEntry& e) { return e.group; }, &low, &high);
  return found < 0 ? nullptr : &byGroup_.entries[found];
}

const KeyMapIndexEntry* KeyMapIndex::findByCharacter(char16_t character, uint64_t* count) const {
  uint64_t ignored = 0;
  uint64_t& length = count != nullptr ? *count : ignored;
  length = 0;
  int64_t low = 0;
  int64_t high = 0;
  const int64_t found = bisect(
      byCharacter_, character, [](const KeyMapIndexEntry& e) -> uint32_t { return e.character; },
      &low, &high);
  if (found < 0) return nullptr;
  // bisect() may land anywhere in a run of equal characters, so the run is widened both ways.
  // Entries outside [low, high] are already known to differ. For characters b, d, d, d, f and a
  // search for d, the hit is index 2, first moves to 1, last to 3, and length is 3.
  int64_t first = found;
  while (first > low && byCharacter_.entries[first - 1].character == character) --first;
  int64_t last = found;
  while (last < high && byCharacter_.entries[last + 1].character == character) ++last;
  length = static_cast<uint64_t>(last - first + 1);
  return &byCharacter_.entries[first];
}

const KeyMapIndexEntry* KeyMapIndex::findByCharacterOrLower(char16_t character,
                                                            uint64_t* count) const {
  const KeyMapIndexEntry* entry = findByCharacter(character, count);
  if (entry != nullptr) return entry;
  // Reached only when no key types the character itself; this call also sets count anew.
  return findByCharacter(unicodeToLowerChar(character), count);
}

const uint32_t* KeyMapIndex::findKeyCodes(char16_t character, uint32_t* count) const {
  uint64_t length = 0;
  const KeyMapIndexEntry* entry = findByCharacter(character, &length);
  if (count != nullptr) *count = static_cast<uint32_t>(length);
  // The distance from the start of the table is the run's position, which is the same in the
  // parallel array. The pointer is good only until the next rebuild.
  return entry != nullptr ? &characterKeyCodes_[entry - byCharacter_.entries] : nullptr;
}

bool KeyMapIndex::characterHasKeyCode(char16_t character, uint32_t keyCode) const {
  uint64_t count = 0;
  const KeyMapIndexEntry* entries = findByCharacter(character, &count);
  // A miss leaves count at 0, so the null entries pointer is never read.
  for (uint64_t i = count; i-- > 0;) {
    if (entries[i].keyCode == keyCode) return true;
  }
  return false;
}

// Tries the lower-case form even when the character has keys of its own, unlike
// findByCharacterOrLower(). With A on key 5 and a on key 7, asking for A and 7 gives true here,
// while the other returns only the run of A.
bool KeyMapIndex::characterOrLowerHasKeyCode(char16_t character, uint32_t keyCode) const {
  return characterHasKeyCode(character, keyCode) ||
         characterHasKeyCode(unicodeToLowerChar(character), keyCode);
}
