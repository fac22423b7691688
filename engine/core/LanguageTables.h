// LanguageTables: what the prediction core keeps per language of the word lookup's language list,
// one entry a language in list order: the language code of its dictionary, its LocaleRecord and
// the cached answer whether a text starts a sentence there. Beside them the default LocaleRecord
// (that of the first language with a dictionary, ids 3 and 255 passed over), the sentence-start
// answer for words of no language, and a one-entry cache of a dictionary's LocaleRecord.
//
// The tables follow the language list only when rebuilt: the prediction core rebuilds them
// whenever it gives the word lookup a new list. A language without a dictionary has no code and
// the default LocaleRecord.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class DictionaryBase;
class LocaleRegistry;
class TokenNode;
class WordLookup;
struct ActiveLanguageList;
struct LocaleRecord;

class LanguageTables {
 public:
  // words is the lookup of the core that owns this object and outlives it.
  explicit LanguageTables(WordLookup& words) : words_(words) {}
  ~LanguageTables() { release(); }
  LanguageTables(const LanguageTables&) = delete;
  LanguageTables& operator=(const LanguageTables&) = delete;

  // The tables of the current language list, the LocaleRecords found in the registry (none
  // without one); 16 (reported, no tables left).
  EngineResult rebuild(const LocaleRegistry* registry);
  // 1; 3 (null) for an empty language list.
  EngineResult currentLanguageCode(const char16_t** code);
  // 1 found, 0 not (null).
  EngineResult languageCodeFor(uint8_t id, const char16_t** code);
  EngineResult languageCodeOfWord(WordId word, const char16_t** code);
  // The ids of the enabled language dictionaries and the active language code; 18 for null.
  EngineResult getActiveLanguageIds(ActiveLanguageList* ids);
  const LocaleRecord* localeRecordOfLanguage(uint16_t index) const;
  const LocaleRecord* defaultLocaleRecord() const { return defaultLocaleRecord_; }
  // Whether the text before node ends a sentence in the language of the word (the default
  // LocaleRecord for a word of no language); 1 without a node, 0 for a language not listed.
  // Each language's answer is kept until resetSentenceStartCache.
  uint8_t isSentenceStart(TokenNode* node, WordId word);
  EngineResult resetSentenceStartCache();
  // The registry's LocaleRecord of the dictionary's language into the cache (kept while the same
  // dictionary asks again); 13 for a null dictionary.
  EngineResult selectLocaleRecordFor(DictionaryBase* dictionary, const LocaleRegistry* registry);
  void clearLocaleRecordCache();
  const LocaleRecord* cachedLocaleRecord() const { return localeCacheRecord_; }

 private:
  void release();
  static uint8_t computeSentenceStart(TokenNode* node, const LocaleRecord* record, bool exceptions);

  WordLookup& words_;
  const char16_t** languageCodes_ = nullptr;
  const LocaleRecord** localeRecords_ = nullptr;
  uint8_t (*sentenceStarts_)[2] = nullptr;  // {computed, value}
  uint64_t count_ = 0;
  uint8_t languageLessStart_[2] = {0, 0};
  const LocaleRecord* defaultLocaleRecord_ = nullptr;
  DictionaryBase* localeCacheDictionary_ = nullptr;
  const LocaleRecord* localeCacheRecord_ = nullptr;
};
