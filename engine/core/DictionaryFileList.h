// DictionaryFileList: the installed packages as EngineCore::getDictionaryFileList describes them,
// one record per package of the installed package list, in its order. A package whose header
// could not be read keeps a record with flags 0 and no texts.
//
// The list owns its records and their texts; EngineCore::freeDictionaryFileList releases them
// (the UTF-16 texts with free(), the 8-bit text and the array with delete[]).
#pragma once

#include <cstdint>

// The package's header was read.
inline constexpr uint32_t kDictionaryFileValid = 1;
// A dictionary of the engine's list has the package's display name, or, for one without a name,
// its id and version.
inline constexpr uint32_t kDictionaryFileInstalled = 2;

struct DictionaryFileRecord {
  uint32_t flags;
  char16_t* languageCode;  // at most five units
  char* dictionaryName;    // the package's first dictionary, cut at its last "."
  char16_t* description;   // that dictionary's description
  char16_t* displayName;   // the package's title
  uint32_t dictionaryId;
  uint32_t dataVersion;  // the first dictionary's version as the package stores it
};

struct DictionaryFileList {
  uint64_t count;
  DictionaryFileRecord* records;
};
