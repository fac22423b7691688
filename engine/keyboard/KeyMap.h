// KeyMap: a keyboard layout read from a text key map file (".vqm"), and the questions the engine
// asks about its keys.
//
// The text key map file is 8-bit text read one line at a time; a line ends at a line feed and
// holds at most 59 bytes (a longer one is read as several lines). A carriage return before the
// line feed stays in the line: numbers are read past it and the layout text line drops it.
// Decimal lines hold a signed decimal number, hexadecimal lines hex digits with an optional "0x".
// The lines, in order:
//
//   version               decimal, 0 to 5
//   layout text           versions 3-5: UTF-8 (empty or not UTF-8: the file's name)
//   layout id             versions 3-5: hexadecimal
//   layout number         decimal, 0 to 255
//   (one line not read)
//   keyboard type         decimal
//   variant count         versions 4-5: decimal, at least 1
//   first variant id      versions 4-5: decimal, not 0
//   key count             decimal, 1 to 255
//   key blocks            key count of them:
//     key id              decimal, 0 to 255
//     "row,column"        version 5: unsigned decimals
//     code count          decimal: the number of code lines that follow (0 to 256)
//     code lines          hexadecimal: the UTF-16 code in the low 16 bits, its attributes in the
//                         high 16; with bit 0x80000 set the low 16 bits are the key's special
//                         code instead, and the line is not one of the key's codes
//
// In versions 4 and 5 further variants follow the first one's keys, each as its id line and its
// own key count and key blocks; the requested variant is found by skipping those before it, and
// a requested variant that the file does not hold fails the load.
//
// Every load or merge answers true or false and reports nothing; lastFailure() says why the last
// one failed. Not thread-safe: one engine command at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KeyTable.h"
#include "NarrowString.h"
#include "ZOMPal.h"

enum class KeyMapFailure : uint8_t {
  kNone,
  kOpen,            // the file does not open
  kMissingLine,     // the file ends where a line is needed
  kBadLine,         // no number where one is needed, or a position line without two numbers
  kVersion,         // a version above 5 (or below 0)
  kZeroCount,       // a variant count, variant id, key count or (while skipping) code count of 0
  kLimits,          // a key id, key count, code count or total beyond the format's limits
  kVariantMissing,  // the requested variant is not in the file
  kOutOfMemory,
  kNotLoaded,   // a merge without a loaded table
  kUnknownKey,  // a merged key that the loaded table lacks
};

class KeyMap {
 public:
  // Load modes.
  static constexpr uint32_t kLoadFull = 0;
  static constexpr uint32_t kLoadHeaderOnly = 2;  // up to the layout number; table not loaded
  // Match flag: a merge matches keys by special code as well as by key id.
  static constexpr uint32_t kMatchSpecialCode = 1;

  explicit KeyMap(int32_t requestedVariant = 0, uint32_t matchFlags = 0);
  virtual ~KeyMap();
  KeyMap(const KeyMap&) = delete;
  KeyMap& operator=(const KeyMap&) = delete;

  // Clears the map, takes the layout name from the path and reads the file into the key table.
  bool load(const char* path, uint32_t mode);
  // mergeFile when a table is loaded, else load.
  bool loadOrMerge(const char* path, uint32_t mode);
  // Reads the file into a temporary table and merges its keys into the loaded one: the header
  // fields, layout text and layout name stay. A merge that fails part-way keeps what it merged.
  bool mergeFile(const char* path, uint32_t mode);
  // Reads the file into table; a table that fails to read is released. The file is closed in
  // every case.
  bool readTable(const char* path, uint32_t mode, KeyTable* table);
  // Releases the table, empties the layout name and sets the loaded variant to 0.
  void clear();
  void setRequestedVariant(int32_t id) { requestedVariant_ = id; }

  // Questions; all answer that nothing was found while no table is loaded.
  // 1 and the key id (low 8 bits) of the first key carrying code, else 0.
  int findKeyOfCode(char16_t code, uint8_t* keyId) const;
  const KeyCodeIndexEntry* findCodeEntry(char16_t code) const;
  // 1 with the keys and their number; 0 when not loaded.
  int keys(const KeyRecord** keys, uint8_t* count) const;
  // The codes of the first key whose id is that of code's key.
  bool codesOfKeyWithCode(char16_t code, uint32_t* count, const char16_t** codes) const;
  bool hasKeyPositions() const;
  struct KeySteps {
    int32_t column;
    int32_t row;
  };
  KeySteps keySteps() const { return {table_.columnStep, table_.rowStep}; }

  // Neighbour tests over key positions (version 5 only; 0 without positions or when a code has no
  // key). With dc and dr the column and row distances of the codes' first keys and the reach
  // h = column step x 1.5 cut towards zero: near when dc <= h and dr <= row step. The weight is
  // 2.5 on one key, 2.0 one column step apart in a row, 1.2 a row step and the reach apart, else
  // 1.5 (and 0 when not near).
  int keysAreNear(char16_t a, char16_t b) const;
  int entryIsNear(const KeyCodeIndexEntry* entry, char16_t code) const;
  int keyProximityWeight(char16_t a, char16_t b, float* weight) const;

  uint16_t keyboardType() const { return table_.keyboardType; }
  uint8_t layoutNumber() const { return table_.layoutNumber; }
  uint8_t keyCount() const { return table_.keyCount; }
  uint16_t formatVersion() const { return table_.formatVersion; }
  uint16_t maxCodesPerKey() const { return table_.maxCodesPerKey; }
  uint32_t layoutId() const { return table_.layoutId; }
  const char16_t* layoutText() const { return table_.layoutText; }
  const char* layoutName() const { return layoutName_.cStr() != nullptr ? layoutName_.cStr() : ""; }
  int codeCount(uint16_t* total) const;
  int32_t requestedVariant() const { return requestedVariant_; }
  int32_t loadedVariant() const { return loadedVariant_; }
  int32_t variantCount() const { return variantCount_; }
  bool isLoaded() const { return table_.loaded != 0; }
  KeyMapFailure lastFailure() const { return failure_; }

 protected:
  // Called before the key table is replaced, merged into or released, so that a derived class
  // drops whatever points into the old keys.
  virtual void layoutChanged() {}

 private:
  class Parser;

  // The file name of path without its folder and without the part from its last '.'.
  static const char* fileStem(const char* path, size_t* length);

  bool parse(uint32_t mode, KeyTable* table);
  bool mergeTable(const KeyTable& other);
  // The loaded key the source key merges into; null when there is none.
  KeyRecord* mergeTarget(const KeyRecord& source);
  bool mergeKeyCodes(KeyRecord* target, const KeyRecord& source);
  bool mergeCodeIndex(const KeyTable& other);
  bool near(const KeyCodeIndexEntry& a, const KeyCodeIndexEntry& b, float* weight) const;
  bool fail(KeyMapFailure failure) {
    failure_ = failure;
    return false;
  }

  uint32_t loadMode_ = kLoadFull;
  NarrowString layoutName_;
  KeyTable table_{};
  ZOMPalContext context_{};
  int32_t requestedVariant_;
  int32_t loadedVariant_ = 0;
  int32_t variantCount_ = 0;
  uint32_t matchFlags_;
  ZOMPalFile* file_ = nullptr;      // only during a read
  const char* readPath_ = nullptr;  // only during a read: the fallback layout text comes from it
  KeyMapFailure failure_ = KeyMapFailure::kNone;
};
