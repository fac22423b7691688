// DictionaryListRecord: one dictionary of the engine's dictionary list as the dictionary set
// exports it, in profile order, for the dictionary list commands. The record begins with its two
// owned texts, so an array of them is released with
// freeStringPairArray(records, count, sizeof(DictionaryListRecord)) (ResultBlock.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "EngineAllocation.h"

class DictionaryInfo;

inline constexpr size_t kDictionaryListLanguageBytes = 11;
// The size of one record as the session hands the list over.
inline constexpr size_t kDictionaryListRecordBytes = 8264;

struct DictionaryListRecord {
  char* name;             // owned (malloc), the dictionary's base name
  char16_t* displayName;  // owned (malloc), UTF-16
  uint8_t dictionaryId;
  uint32_t dataVersion;
  uint8_t reserved;      // always 0
  DictionaryInfo* info;  // the dictionary set's record, not owned
  uint8_t enabled;
  // The five UTF-16 units of the language code in host order and the first byte of its NUL.
  uint8_t languageCode[kDictionaryListLanguageBytes];
  uint32_t imvLoaded;
  uint8_t hasTransliterationTable;
  uint32_t extraValue1;
  uint32_t extraValue2;
  uint8_t unused[8196];  // always 0
};
static_assert(sizeof(DictionaryListRecord) == kDictionaryListRecordBytes);

// count zeroed records; null when memory runs out or count is 0.
inline DictionaryListRecord* newDictionaryListRecords(uint64_t count) {
  if (count == 0 || count > SIZE_MAX / sizeof(DictionaryListRecord)) return nullptr;
  const size_t bytes = static_cast<size_t>(count) * sizeof(DictionaryListRecord);
  void* records = engineMalloc(bytes);
  if (records != nullptr) std::memset(records, 0, bytes);
  return static_cast<DictionaryListRecord*>(records);
}
