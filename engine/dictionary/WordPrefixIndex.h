// WordPrefixIndex: the distinct one-, two- and three-unit prefixes of the words of one compressed
// dictionary. For each prefix it keeps the run of entries that begin with it, whether the prefix
// is itself a word, and how many of its one-unit-longer extensions are words. The trace decoder
// walks the two-unit table; the key-sequence file of a keyboard layout (".vqn") is made from all
// three.
//
// Entry numbers are the dictionary's WordIds, except for Chinese and Japanese dictionaries, whose
// words are the reading keys of the CJK converter: there they are positions in the sorted list of
// readings. The entries of each table are in the order of the words they were built from, so each
// prefix is one run and the tables are sorted by their units.
//
// The index is kept beside its dictionary in a companion file (".itn", WordPrefixIndexFile.cpp)
// and rebuilt from the words when that file cannot be read. Once built or loaded, the one-unit
// table and the special-character rows are only needed to write key-sequence files;
// releaseBuildTables frees them and leaves the run-time state, the two- and three-unit tables.
//
// Every result is an EngineResult. Not thread-safe: used during dictionary set-up in the engine's
// command thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ByteOrderConverter.h"
#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "ZOMPal.h"
#include "input/EngineObject.h"

class CharacterKeyLookup;
class CompressedDictionary;
class FileOrderReader;

// The flag byte of a prefix entry: the exact-word bit, the first-child-after-word bit and, in the
// bits above, the child-word count modulo 64.
inline constexpr uint8_t kPrefixExactWord = 0x01;
inline constexpr uint8_t kPrefixFirstChildAfterWord = 0x02;
inline constexpr uint8_t kPrefixChildWordShift = 2;
inline constexpr uint8_t kPrefixChildWordLimit = 64;

inline constexpr uint32_t kPrefixMaxLength = 3;
// The keys of one unit that take part in the key combinations of an entry.
inline constexpr uint32_t kMaxKeysPerUnit = 10;
// The 16-bit counts of the key-sequence file.
inline constexpr uint64_t kMaxKeySequenceCount = 0xFFFF;

struct PrefixEntry {
  // Units past the table's prefix length are 0 in built entries and unspecified in loaded ones.
  char16_t units[kPrefixMaxLength];
  uint8_t flags;
  uint32_t first;  // the first and the last entry with this prefix
  uint32_t last;

  bool exactWord() const { return (flags & kPrefixExactWord) != 0; }
  // Two- and three-unit entries: the first entry under its parent, whose exact-word bit is set.
  bool firstChildAfterWord() const { return (flags & kPrefixFirstChildAfterWord) != 0; }
  // How many one-unit-longer extensions are words, modulo 64. For three-unit entries of Chinese
  // and Japanese dictionaries: how many distinct four-unit prefixes follow, modulo 64.
  uint8_t childWords() const { return static_cast<uint8_t>(flags >> kPrefixChildWordShift); }
};

// A deep copy of one special-character row of the dictionary: a base character and its
// alternatives.
struct PrefixIndexRow {
  char16_t base = 0;
  uint32_t alternativeCount = 0;
  std::unique_ptr<char16_t[]> alternatives;
};

// One key combination of a prefix entry in a key-sequence table: the key code (one byte per
// unit, the first unit's in the most significant used byte), the order of creation and the
// entry's position in its prefix table.
struct KeySequenceRecord {
  uint32_t keyCode;
  uint64_t sequence;
  uint64_t entryIndex;
};

// Orders key records by key code, then by sequence number, both unsigned (qsort form).
int compareKeyRecords(const void* a, const void* b);

class WordPrefixIndex : public EngineObject {
 public:
  // The table capacities every build and load reserves.
  static constexpr size_t kOneUnitReserve = 100;
  static constexpr size_t kTwoUnitReserve = 1000;
  static constexpr size_t kThreeUnitReserve = 5000;

  WordPrefixIndex() = default;
  ~WordPrefixIndex();
  WordPrefixIndex(const WordPrefixIndex&) = delete;
  WordPrefixIndex& operator=(const WordPrefixIndex&) = delete;

  // Reserves room in the one-, two- and three-unit tables; false when memory runs out (the
  // tables then grow as entries come).
  bool reserveTables(size_t oneUnit, size_t twoUnit, size_t threeUnit);
  // Frees the special rows, empties the three tables and sets id, version and loaded to 0.
  void clear();
  // Frees the special rows and the one-unit table; the two- and three-unit tables stay.
  void releaseBuildTables();
  EngineResult setHeader(uint8_t dictionaryId, uint32_t dataVersion);

  // Builds the index from the dictionary's words (Chinese and Japanese dictionaries: from the
  // readings of its CJK bridge). 13 null dictionary; 18 a Chinese or Japanese dictionary without
  // a bridge; 16 no memory; the failures of the dictionary and the bridge passed on. The index is
  // left empty after any failure.
  EngineResult build(CompressedDictionary* dictionary);

  // The companion file (WordPrefixIndexFile.cpp). Load: 13 null path, 9 not opened, 0 malformed
  // or short, 16 no memory; the index is empty after any failure. Save: 13 null path, 12 not
  // created, 16 no memory, else the write's or the commit's result; a failure leaves an existing
  // file whole.
  EngineResult loadFile(const char* path);
  EngineResult saveFile(const char* path);

  // 1 when the index may serve the dictionary: Chinese and Japanese dictionaries always; others
  // when the index carries the dictionary's id byte, its one-unit table is not empty and every
  // entry of every table is a run first <= last of the dictionary's own WordIds. 23 otherwise; 13
  // null dictionary; the dictionary's failure when it is not loaded.
  EngineResult checkAgainstDictionary(CompressedDictionary* dictionary) const;

  // The smallest first, the largest last and their span (last - first + 1) over the one-unit
  // table; all 0 for an empty table. 13 for a null out.
  EngineResult oneUnitWordRange(uint32_t* first, uint32_t* last, uint32_t* span) const;

  // The key-sequence file (KeySequenceFile.cpp). The low bytes of the key codes that type the
  // character, from the last key-map record to the first, at most maximum of them: 1 when the
  // key map or, for an alternative it lacks, the base character of the first special row that
  // lists it has keys; else 0 with count 0.
  EngineResult keysForCharacter(const CharacterKeyLookup* keys, char16_t character,
                                uint8_t* keyBytes, uint32_t maximum, uint32_t* count) const;
  // Creates the key-sequence file for the key map and writes it into the file's memory image;
  // nothing reaches the disk before its owner commits it. On success the open file goes to *file
  // and 1 is returned; otherwise *file is null and the file is dropped: 13 a null argument, 12
  // not created, 0 a table that the 16-bit counts cannot describe, 16 no memory, or the write's
  // failure.
  EngineResult writeKeySequenceFile(ZOMPalFile** file, const char* path,
                                    const CharacterKeyLookup* keys, uint16_t keyboardType);

  uint8_t dictionaryId() const { return dictionaryId_; }
  uint32_t dataVersion() const { return dataVersion_; }
  bool isLoaded() const { return loaded_ != 0; }
  // The table of prefixes of length 1 to 3.
  const std::vector<PrefixEntry>& table(uint32_t length) const { return tables_[length - 1]; }
  uint32_t specialRowCount() const { return rowCount_; }
  const PrefixIndexRow& specialRow(uint32_t row) const { return rows_[row]; }

 private:
  class Builder;

  EngineResult copySpecialRows(CompressedDictionary* dictionary);
  EngineResult buildFromDictionary(CompressedDictionary* dictionary, Builder* builder);
  EngineResult buildFromReadings(CompressedDictionary* dictionary, Builder* builder);
  void releaseSpecialRows();
  EngineResult readContent(const uint8_t* data, size_t size);
  EngineResult readSpecialRows(FileOrderReader* reader);
  EngineResult writeKeyTable(ZOMPalFile* file, uint32_t length, const CharacterKeyLookup* keys);
  EngineResult collectKeyRecords(uint32_t length, const CharacterKeyLookup* keys,
                                 std::vector<KeySequenceRecord>* records) const;

  uint8_t dictionaryId_ = 0;
  uint32_t dataVersion_ = 0;
  uint32_t rowCount_ = 0;
  std::unique_ptr<PrefixIndexRow[]> rows_;
  std::vector<PrefixEntry> tables_[kPrefixMaxLength];
  uint8_t loaded_ = 0;
  ScramblingFileAdapter fileAdapter_;
  ByteOrderConverter byteOrder_;
};
