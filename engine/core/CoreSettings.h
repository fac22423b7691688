// CoreSettings: the engine core's own copy of the creation settings (EngineCreateSettings.h).
//
// Every text of the record is owned by it (engine array allocations) and freed by
// resetCoreSettings, which also clears the record and sets version 5. The folder set is handed
// unchanged to the data installer; its roles are those of the framework's data folder set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "engine/core/EngineCreateSettings.h"

inline constexpr uint32_t kFolderSetPathCount = 5;
inline constexpr uint64_t kCustomKeyMapCapacity = 4097;
// The custom key map name a version 2 record carries: always its first five bytes.
inline constexpr uint64_t kVersion2CustomKeyMapLength = 5;
// Units of a language code.
inline constexpr uint64_t kLanguageCodeUnits = 5;

struct CoreFolderSet {
  char* paths[kFolderSetPathCount];  // owned, each may be null
  uint32_t value;
};

struct CoreSettings {
  uint32_t version;
  char16_t primaryLanguage[kLanguageCodeUnits];
  char* keyMapFolder;  // owned
  CoreFolderSet folderSet;
  uint8_t installKind;
  uint8_t keyMapVariant;
  uint32_t flatLayout;
  uint8_t extraLanguageCount;
  char16_t* extraLanguages;  // owned, extraLanguageCount codes of kLanguageCodeUnits units
  char customKeyMap[kCustomKeyMapCapacity];  // NUL-terminated (a version 2 name may hold NULs)
  uint64_t customKeyMapLength;               // never more than the units kept in customKeyMap
  char* vendorText;                          // owned, version 5
  uint64_t vendorValue;
  char* deviceText;  // owned, version 5
  uint64_t deviceValue;
};

// A copy of the first length bytes of text with a NUL, from the engine's array allocation
// (released with delete[]); null when memory runs out.
char* duplicateCoreText(const char* text, size_t length);

// Frees the texts, clears the record and sets version 5.
void resetCoreSettings(CoreSettings* settings);

// Replaces *target by a copy of source: 18 without a key-map folder, 13 for a version above 5 or
// extra languages announced without their codes (target untouched in these cases), 16 when a copy
// cannot be allocated (target reset). Texts are copied up to their NUL; the custom key map name
// up to 4096 bytes, and its length is never taken beyond the name kept.
EngineResult copyCoreSettings(CoreSettings* target, const EngineCreateSettings& source);
