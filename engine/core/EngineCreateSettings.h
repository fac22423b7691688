// The records that pass between the engine core and its callers when the core is made and while it
// runs: the creation settings the engine framework fills for the session, which hands them to
// EngineCore::initialize, and the option record with which the framework asks the core to save.
#pragma once

#include <cstdint>

// Filled by the framework for the session, which passes it to the core; a component may fill
// further fields while it is initialised. Fields not named here stay 0. The core copies what it
// keeps (CoreSettings.h); nothing here needs to outlive EngineCore::initialize.
struct EngineCreateSettings {
  uint32_t version;             // 0 to 5; the framework sets 5
  char16_t primaryLanguage[5];  // a language code such as "zh-TW", not terminated
  const char* keyMapFolder;     // required by the core
  const char* folderPaths[5];   // the first five roles of the data folder set
  const char* sixthFolderPath;  // the sixth role; the core does not read it
  uint8_t installKind;          // 8
  uint8_t keyMapVariant;
  uint32_t flatLayout;  // 1: the data folder itself serves every role
  uint8_t extraLanguageCount;
  const char16_t* extraLanguages;  // extraLanguageCount codes of 5 units each (version 2 and up)
  char customKeyMap[4097];         // a key map name without extension; empty for the default
  uint64_t customKeyMapLength;
  const char* vendorText;  // "ZOM" (version 5)
  uint64_t vendorTextLength;
  const char* deviceText;  // "smartphone" (version 5)
  uint64_t deviceTextLength;
};

inline constexpr uint32_t kEngineCreateSettingsVersion = 5;

// The core's option record: the save-on-exit switches the framework sets around each save, and
// what the core has changed since. getOptions computes the bits 0x1 to 0x8 and the three counts;
// setOptions takes only the bits 0x10 to 0x100.
struct CoreOptionRecord {
  uint32_t flags;              // kCoreOption...
  uint64_t contextUpdates;     // of the dictionary manager
  uint64_t wordCacheUpdates;   // of the dictionary manager
  uint64_t dictionaryChanges;  // summed over the open dictionaries of the set
};
static_assert(sizeof(CoreOptionRecord) == 32);

inline constexpr uint32_t kCoreOptionUserDictionaryChanged = 0x1;
inline constexpr uint32_t kCoreOptionDictionariesChanged = 0x2;
inline constexpr uint32_t kCoreOptionContextsUpdated = 0x4;
inline constexpr uint32_t kCoreOptionWordCachesUpdated = 0x8;
inline constexpr uint32_t kCoreOptionSaveProfile = 0x10;
inline constexpr uint32_t kCoreOptionSaveCaches = 0x20;
inline constexpr uint32_t kCoreOptionSaveDictionaryFiles = 0x40;
inline constexpr uint32_t kCoreOptionCloseDictionariesOnOpen = 0x80;
inline constexpr uint32_t kCoreOptionCloseUserDictionaryOnOpen = 0x100;
inline constexpr uint32_t kCoreOptionSaveAll =
    kCoreOptionSaveProfile | kCoreOptionSaveCaches | kCoreOptionSaveDictionaryFiles;
