// ByteOrderConverter: turns the fixed records of the compressed dictionaries and of the Chinese
// and Japanese table files from their packed file form into in-memory records in host order.
//
// The engine's binary data files hold their numbers big-endian. A field is first read as its
// bytes lie (little-endian: a 16-bit field is byte 0 + byte 1 x 256) and then passed through the
// system layer's file-to-host conversion, which swaps it (the system context's swap flag is
// always set once the engine runs). Text units are copied as they lie. Stateless.
//
// Packed dictionary header, 70 bytes:
//   0 u32 format version | 4 u32 data version | 8 u8 dictionary id | 9 u16[17] display name |
//   43 u16[6] language code | 55 u32 entry count | 59 u16 block count |
//   61 u8 special section flag | 62 u32 reserved | 66 u32 special-section offset
// Packed index entry (block and sub-block records), 10 bytes: u16 unit, u32, u32.
// Packed table record, 50 bytes: 0 u8 A | 1 u16 B | 3 u8 C | 4 34 bytes D | 38 12 bytes E,
//   held in memory in the order A, C, B, E, D.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

inline constexpr size_t kPackedDictionaryHeaderSize = 70;
inline constexpr size_t kPackedIndexEntrySize = 10;
inline constexpr size_t kPackedTableRecordSize = 50;

struct DictionaryHeader {
  uint32_t formatVersion;
  uint32_t dataVersion;
  uint8_t dictionaryId;
  char16_t displayName[17];
  char16_t languageCode[6];
  uint32_t entryCount;
  uint16_t blockCount;
  uint8_t specialSectionFlag;
  uint32_t reserved;
  uint32_t specialSectionOffset;
};

// A block record {first character, first entry index, block offset} or a sub-block record
// {second character, data offset, first entry index}.
struct DictionaryIndexEntry {
  uint16_t unit;
  uint32_t first;
  uint32_t second;
};

// The 4-byte block header; its count is converted by record16FromFile.
struct DictionaryBlockHeader {
  uint8_t attribute;
  uint8_t codecType;
  uint16_t subBlockCount;
};

struct TableRecord {
  uint8_t a;
  uint8_t c;
  uint16_t b;
  uint8_t e[12];
  uint8_t d[34];
};

class ByteOrderConverter {
 public:
  ByteOrderConverter() = default;
  ~ByteOrderConverter() = default;

  uint32_t fileToHost32(uint32_t value) const;
  uint32_t hostToFile32(uint32_t value) const;
  uint16_t fileToHost16(uint16_t value) const;
  uint16_t hostToFile16(uint16_t value) const;

  // Unaligned little-endian reads of the bytes as they lie.
  static uint16_t readLE16(const uint8_t* bytes);
  static uint32_t readLE32(const uint8_t* bytes);
  // A 32-bit value from two 16-bit halves, the low half first.
  static uint32_t readSplit32(const uint16_t* halves);

  // Results: 13 for a null pointer, else 1 unless stated.
  // The fields copied as they lie; dictionaryHeaderFromFile converts them afterwards.
  EngineResult unpackDictionaryHeader(const uint8_t* packed, DictionaryHeader* header) const;
  // Converts the six multi-byte numbers in place; 1 when the entry and block counts are both
  // non-zero, else 0.
  EngineResult dictionaryHeaderFromFile(DictionaryHeader* header) const;
  EngineResult unpackIndexEntries(const uint8_t* packed, DictionaryIndexEntry* entries,
                                  size_t count) const;
  // Converts both 32-bit values of each entry.
  EngineResult indexEntriesFromFile(DictionaryIndexEntry* entries, uint16_t count) const;
  EngineResult unpackEntryPairs(const uint8_t* packed, DictionaryIndexEntry* entries,
                                size_t count) const;
  EngineResult entryPairsFromFile(DictionaryIndexEntry* entries, uint16_t count) const;
  EngineResult record16FromFile(DictionaryBlockHeader* header) const;
  // Unpacks and converts the 16-bit field (tableRecordFromFile).
  EngineResult unpackTableRecord(const uint8_t* packed, TableRecord* record) const;
  EngineResult tableRecordFromFile(TableRecord* record) const;

  // An ASCII text with its NUL into UTF-16 units (dst holds 255); 13 for a null argument or a
  // text longer than 254 bytes, and then nothing is written.
  EngineResult asciiToWide(char16_t* dst, const char* text) const;
};
