// MixedCasePatternTable: the stored capitals of dictionary words. A ".mcp" file names a
// dictionary slot and, per entry index, a bitmap of the units of the word shown in upper case;
// applyPattern puts those capitals back into a word's stored (lower-case) text.
//
// One table per dictionary slot 1 to 255 (slot s in element s - 1), each sorted by entry index
// and searched by bisection. A later file for the same slot replaces the earlier one; files are
// read in the order of their names. The file layout is in MixedCasePatternTable.cpp beside its
// reader; tools/dictionary writes the files.
//
// Single-threaded: every call runs under the engine lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "WordId.h"
#include "input/EngineObject.h"

inline constexpr EngineResult kPatternBadArgument = 110;
inline constexpr EngineResult kPatternSlotZero = 14;
inline constexpr EngineResult kPatternNoSlot = 37;
// Units of a word buffer, its NUL included: a pattern applies to at most 254 units.
inline constexpr uint64_t kPatternWordUnits = 255;

struct MixedCasePattern {
  uint32_t loadPosition = 0;    // index in its file
  uint32_t entryIndex = 0;      // low 24 bits of the word's WordId
  uint8_t unitCount = 0;        // n: units the bitmap covers
  std::vector<uint8_t> bitmap;  // n / 8 + 1 bytes; bit i (byte i / 8, bit i % 8) = unit i upper
};

class MixedCasePatternTable : public EngineObject {
 public:
  using Table = std::vector<std::unique_ptr<MixedCasePattern>>;
  static constexpr size_t kSlotCount = 255;

  // With the allocation-failure protocol: null when the slots cannot be made.
  static MixedCasePatternTable* create();

  MixedCasePatternTable();
  ~MixedCasePatternTable();
  MixedCasePatternTable(const MixedCasePatternTable&) = delete;
  MixedCasePatternTable& operator=(const MixedCasePatternTable&) = delete;

  // Sizes the slot vector to 255 empty slots: 0, or 16 when it cannot.
  EngineResult initSlots();
  // Every "*.mcp" of the folder: 110 null folder; 1 when none; else the first failure of a
  // file, 1 when every file loaded.
  EngineResult loadFolder(const char* folder);
  // 110 null path; 1 for a file that cannot be opened (skipped), a slot byte of 0 or 255, or a
  // file read whole; 11 a file that ends early (records read before a damaged entry index are
  // kept); 16 without memory.
  EngineResult loadFile(const char* path);
  // out := in with the stored capitals of the word: 3 null text or no record; 14 slot 0; 0 no
  // table for the slot; 1 applied. in is read up to its NUL, at most 254 units; out has room for
  // 255 units and is always terminated.
  EngineResult applyPattern(WordId id, char16_t out[kPatternWordUnits], const char16_t* in) const;
  // 37 slot 0; else frees the slot's table; 1.
  EngineResult clearSlot(uint8_t slot);

  // The table of slot 1..255; null for 0 or an empty slot.
  const Table* table(uint8_t slot) const;

 private:
  // Reads the records of one file image: 1, 11, 16.
  EngineResult readImage(const uint8_t* data, uint32_t size);
  void install(uint8_t slot, Table table);

  std::vector<Table> slots_;
  ScramblingFileAdapter fileAdapter_;
};
