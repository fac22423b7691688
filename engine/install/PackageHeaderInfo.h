// PackageHeaderInfo: what the package listing tells about one package file, read from its header
// and the heads of its first two dictionary entries. A record whose header could not be read
// keeps only its file name (valid 0). Owned texts are freed by the destructor; the listing hands
// out an array that the caller deletes as a whole (delete[]).
#pragma once

#include <cstdint>

#include "input/EngineObject.h"

inline constexpr uint32_t kPackageLanguageUnits = 5;
inline constexpr uint32_t kPackageTitleUnits = 4096;
// A dictionary entry's description: at most 16 units and a NUL.
inline constexpr uint32_t kPackageDescriptionUnits = 17;

struct PackageHeaderInfo : public EngineObject {
  PackageHeaderInfo() = default;
  ~PackageHeaderInfo();
  PackageHeaderInfo(const PackageHeaderInfo&) = delete;
  PackageHeaderInfo& operator=(const PackageHeaderInfo&) = delete;

  // The first five units of the language text; not terminated when it has five or more.
  char16_t languageCode[kPackageLanguageUnits] = {};
  uint8_t dictionaryId = 0;
  uint16_t inputMethodMask = 0;         // 1 when the header carries none
  char* fileName = nullptr;             // without folder
  char* firstDictionaryName = nullptr;  // cut at its last "."
  char16_t* firstDictionaryDescription = nullptr;
  uint32_t firstDictionaryVersion = 0;
  uint32_t firstInstalledVersion = 0;  // 0 when no dictionary of that name is installed
  char* secondDictionaryName = nullptr;
  char16_t* secondDictionaryDescription = nullptr;
  uint32_t secondDictionaryVersion = 0;
  uint32_t secondInstalledVersion = 0;
  uint8_t valid = 0;
  char16_t title[kPackageTitleUnits] = {};
};
