// KeyTable: what one text key map file says about its keys, as KeyMap reads it.
//
// Every code of every key has one entry in the code index, sorted by code (as an unsigned 16-bit
// number; entries of one code keep their key order), so that every lookup from a code is a binary
// search. A code on two keys has two entries.
//
// Limits the reader enforces: 1 to 255 keys, key ids 0 to 255 (the index keeps the id in 8 bits),
// at most 255 codes on a key and at most 65,535 codes in all.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kKeyTableMaxKeys = 255;
inline constexpr int32_t kKeyTableMaxKeyId = 255;
inline constexpr uint32_t kKeyTableMaxCodesPerKey = 255;
inline constexpr uint32_t kKeyTableMaxTotalCodes = 65535;

struct KeyRecord {
  int32_t keyId;
  uint32_t codeCount;        // codes stored (a special code line is not one of them)
  char16_t* codes;           // owned; null for a key without codes
  uint16_t* codeAttributes;  // owned; one per code
  char16_t specialCode;      // 0 when the key has none
  int32_t column;
  int32_t row;
};

struct KeyCodeIndexEntry {
  char16_t code;
  uint8_t keyId;  // the low 8 bits of the key's id
  int32_t column;
  int32_t row;
};

struct KeyTable {
  uint16_t keyboardType;
  uint8_t layoutNumber;
  uint8_t keyCount;
  uint16_t formatVersion;
  uint16_t maxCodesPerKey;  // the largest code count line read, special code lines included
  uint16_t totalCodes;      // entries of the code index
  uint32_t layoutId;
  int32_t columnStep;  // version 5 only; 0 when unknown
  int32_t rowStep;
  KeyRecord* keys;
  char16_t* layoutText;  // owned, NUL-terminated
  KeyCodeIndexEntry* codeIndex;
  uint8_t loaded;  // 1 once a file was read completely

  // Frees every key's codes and attributes, the keys, the code index and the layout text, and
  // zeroes every field.
  void release();
  // The first index entry of code (lower bound), or null.
  const KeyCodeIndexEntry* findCodeEntry(char16_t code) const;
  // Orders the code index by code; entries of one code keep their order.
  void sortCodeIndex();
};

// The order of the code index: the first entry's code minus the second's, both taken as unsigned
// 16-bit values, so negative, 0 or positive.
int compareCodeUnits(const KeyCodeIndexEntry& first, const KeyCodeIndexEntry& second);

// The first of the count entries of a sorted index that holds code (lower bound), or null.
const KeyCodeIndexEntry* findCodeEntryIn(const KeyCodeIndexEntry* index, uint32_t count,
                                         char16_t code);
