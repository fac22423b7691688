// KeyMapIndex: the session's key map with three sorted lookup tables over its keys: by key code,
// by group and by character. Every entry describes one key and carries the OR of the locale
// property bits of the key's characters, so the input manager learns at once which keys type a
// character and what kind of characters a key types. The composition, the tokens, the
// dictionaries and the candidate builders find the key of a typed character here.
//
// Entries point at the key records of the key map's own table. Loading, merging or clearing the
// layout therefore empties all three tables before the old keys go away: a lookup then finds
// nothing until buildIndexes runs again (the engine core rebuilds them after a layout load while
// locale records are loaded), and no entry ever points into a freed key table.
//
// Lookups are bisections over the sorted tables; entries with equal keys are in no defined
// order. Not thread-safe: used on the engine's command thread.
#pragma once

#include <cstdint>
#include <memory>

#include "EngineResult.h"
#include "KeyMap.h"
#include "engine/keyboard/CharacterKeyLookup.h"

class LocaleRegistry;

// One key, or one character of one key in the character table.
struct KeyMapIndexEntry {
  uint32_t keyCode;       // the key's id
  uint32_t propertyBits;  // OR of the locale property bits of the key's characters; 0 without
                          // a registry
  uint32_t group;         // the key's special code
  char16_t character;     // character table: the character this entry stands for; else 0
  const KeyRecord* key;   // in the key map's table, owned by the key map
};

struct KeyMapIndexTable {
  KeyMapIndexEntry* entries = nullptr;
  uint64_t count = 0;
  uint64_t capacity = 0;
};

class KeyMapIndex : public KeyMap, public CharacterKeyLookup {
 public:
  explicit KeyMapIndex(int32_t requestedVariant = 0, uint32_t matchFlags = 0);
  ~KeyMapIndex() override;

  // Builds the three tables from the loaded layout, with the property bits of the registry's
  // current record when one is given: 1; 15 when no layout is loaded, 16 when a table cannot
  // grow. After a failure every table is empty.
  EngineResult buildIndexes(const LocaleRegistry* registry);

  const KeyMapIndexEntry* findByKeyCode(uint32_t keyCode) const;
  // Any entry of the group.
  const KeyMapIndexEntry* findByGroup(uint32_t group) const;
  // The first entry of the run of entries for the character and the run's length; null with
  // count 0 when no key types it.
  const KeyMapIndexEntry* findByCharacter(char16_t character, uint64_t* count) const;
  // findByCharacter with the character, then with its lower-case form.
  const KeyMapIndexEntry* findByCharacterOrLower(char16_t character, uint64_t* count) const;
  bool characterHasKeyCode(char16_t character, uint32_t keyCode) const;
  bool characterOrLowerHasKeyCode(char16_t character, uint32_t keyCode) const;
  // The key codes of the character's run in the character table, as findByCharacter finds it.
  const uint32_t* findKeyCodes(char16_t character, uint32_t* count) const override;

  const KeyMapIndexTable& keyCodeTable() const { return byKeyCode_; }
  const KeyMapIndexTable& groupTable() const { return byGroup_; }
  const KeyMapIndexTable& characterTable() const { return byCharacter_; }
  uint64_t characterTotal() const { return characterTotal_; }
  // A stamp that changes with every emptying of the tables (a layout load, merge or clear, or a
  // rebuild) and is never shared by two indexes, even one made where another was freed. An entry
  // taken from the index stays valid only while the stamp is unchanged: a holder of entries
  // compares it before it reads them again.
  uint64_t rebuildStamp() const { return rebuildStamp_; }

 protected:
  void layoutChanged() override { emptyTables(); }

 private:
  // Reallocates to exactly size entries, keeping the first min(count, size); size 0 frees the
  // array. 16 when memory runs out (the table is then unchanged).
  static EngineResult resize(KeyMapIndexTable* table, uint64_t size);
  static void release(KeyMapIndexTable* table);
  EngineResult buildKeyCodeTable(const LocaleRegistry* registry);
  EngineResult buildGroupTable();
  EngineResult buildCharacterTable();
  static uint64_t nextStamp();
  // Counts 0, storage kept; a new stamp.
  void emptyTables();
  void releaseTables();

  KeyMapIndexTable byKeyCode_;
  KeyMapIndexTable byGroup_;
  KeyMapIndexTable byCharacter_;
  uint64_t characterTotal_ = 0;
  uint64_t rebuildStamp_;
  // The key codes of the character table's entries, in its order.
  std::unique_ptr<uint32_t[]> characterKeyCodes_;
};
