// DictionaryInterface: the identity every dictionary of the engine carries: its dictionary id
// byte, its file, its display name and language code. The dictionary manager, the prediction core,
// the converters and the context caches hold dictionaries through this root and DictionaryBase
// below it, and tell the concrete classes apart by their type tags instead of run-time type
// information.
//
// Dictionary id byte: compressed dictionaries take it from their file header, the user
// dictionary always has 255. A WordId carries it in its high byte, so it also names the dictionary
// a word comes from.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "ZOMPal.h"
#include "input/EngineObject.h"

// Dictionary id bytes with a fixed meaning.
inline constexpr uint8_t kDictionaryLanguageA = 65;  // grouped with the Korean ids by prediction
inline constexpr uint8_t kDictionaryKoreanB = 66;
inline constexpr uint8_t kDictionaryJapanese = 67;
inline constexpr uint8_t kDictionaryChineseSimplified = 68;
inline constexpr uint8_t kDictionaryChineseTaiwan = 69;
inline constexpr uint8_t kDictionaryLanguageI = 73;
inline constexpr uint8_t kDictionaryKoreanS = 83;
inline constexpr uint8_t kDictionaryIntents = 96;
inline constexpr uint8_t kDictionaryAutoText = 125;
inline constexpr uint8_t kDictionaryNoSuggestions = 161;
inline constexpr uint8_t kDictionaryChineseHongKong = 195;
inline constexpr uint8_t kDictionaryUser = 255;

inline constexpr bool isKoreanDictionaryId(uint8_t id) {
  return id == kDictionaryKoreanB || id == kDictionaryKoreanS;
}
inline constexpr bool isChineseDictionaryId(uint8_t id) {
  return id == kDictionaryChineseSimplified || id == kDictionaryChineseTaiwan ||
         id == kDictionaryChineseHongKong;
}
inline constexpr bool isCjkDictionaryId(uint8_t id) {
  return id == kDictionaryJapanese || isChineseDictionaryId(id);
}
// Dictionaries whose single characters are words in their own right.
inline constexpr bool hasMeaningfulSingleCharacters(uint8_t id) {
  return id == kDictionaryLanguageA || isKoreanDictionaryId(id) || isCjkDictionaryId(id) ||
         id == kDictionaryLanguageI || id == kDictionaryUser;
}

inline constexpr uint32_t kDictionaryPathCapacity = 4096;

class DictionaryInterface : public EngineObject {
 public:
  DictionaryInterface() = default;
  virtual ~DictionaryInterface() = default;
  DictionaryInterface(const DictionaryInterface&) = delete;
  DictionaryInterface& operator=(const DictionaryInterface&) = delete;

  // Writes the id byte; 13 for a null out (compressed dictionaries answer 15 first while not
  // loaded).
  virtual EngineResult getDictionaryId(uint8_t* out) = 0;
  virtual EngineResult open(const char* path) = 0;
  virtual EngineResult openUserFiles(const char* wordFile, const char* readingFile,
                                     const char* emptyReadingFile) = 0;
  // Null while not loaded.
  virtual const char16_t* getDisplayName() = 0;
  // Five letters and a NUL, the first three naming the language; null while not loaded and
  // always for the user dictionary.
  virtual const char16_t* getLanguageCode() = 0;
  virtual EngineResult loadImvFile(const char* path) = 0;
  virtual const void* typeTag() const = 0;

  const char* filePath() const { return filePath_; }
  bool isLoaded() const { return loaded_ != 0; }

 protected:
  uint8_t dictionaryId_ = 0;  // 0 until a file has been opened
  char filePath_[kDictionaryPathCapacity] = {};
  char secondPath_[kDictionaryPathCapacity] = {};
  ZOMPalFile* file_ = nullptr;
  uint8_t loaded_ = 0;
  ScramblingFileAdapter fileAdapter_;
  const char16_t* displayName_ = nullptr;
};
