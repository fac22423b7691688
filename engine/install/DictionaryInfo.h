// DictionaryInfo: one dictionary file of a data folder as the dictionary set knows it: its name,
// paths, identity (id, language code, display name, data version), its state and, while it is
// open, the dictionary object. The record owns its texts, its dictionary and a correction file
// handed over by the last build of its correction rules.
//
// Status: 0 open, 1 bad file, 2 bad version, 3 closed, 4 failed. A closed record keeps its id,
// language code, display name and data version, so lookups need not open it again.
#pragma once

#include <cstdint>
#include <memory>

#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/dictionary/DictionaryBase.h"
#include "input/EngineObject.h"

inline constexpr int32_t kDictionaryStatusOpen = 0;
inline constexpr int32_t kDictionaryStatusBadFile = 1;
inline constexpr int32_t kDictionaryStatusBadVersion = 2;
inline constexpr int32_t kDictionaryStatusClosed = 3;
inline constexpr int32_t kDictionaryStatusFailed = 4;

inline constexpr int32_t kDictionaryKindUser = 0;
inline constexpr int32_t kDictionaryKindCompressed = 1;

// A display name and its NUL: the user record's fixed name is the longest one.
inline constexpr size_t kDisplayNameUnits = 64;
// Five letters (three for the language, two for the region) and a NUL.
inline constexpr size_t kInfoLanguageCodeUnits = 6;

class DictionaryInfo : public EngineObject {
 public:
  DictionaryInfo() = default;
  ~DictionaryInfo();
  DictionaryInfo(const DictionaryInfo&) = delete;
  DictionaryInfo& operator=(const DictionaryInfo&) = delete;

  // Deletes the dictionary object, if any.
  void deleteDictionary() { dictionary.reset(); }
  // Drops the correction file without writing anything.
  void dropCorrectionFile();
  // The first units of text (at most kDisplayNameUnits - 1) become the display name.
  void setDisplayName(const char16_t* text, size_t maxUnits);

  NarrowString name;      // the file name up to its last "."
  NarrowString filePath;  // folder/name.ext
  NarrowString imvPath;   // folder/name.imv
  int32_t imvLoaded = 0;
  NarrowString ivPath;  // folder/User.iv, user record only
  int32_t extraValue1 = 0;
  int32_t extraValue2 = 0;
  char16_t displayName[kDisplayNameUnits] = {};
  char16_t languageCode[kInfoLanguageCodeUnits] = {};
  uint8_t dictionaryId = 0;
  int32_t dataVersion = 0;
  int32_t status = 0;
  int32_t upgradeMark = 0;
  int32_t kind = 0;
  std::unique_ptr<DictionaryBase> dictionary;
  uint8_t correctionRulesLoaded = 0;
  ZOMPalFile* correctionFile = nullptr;
  uint8_t hasTransliterationTable = 0;
};
