/*
 * Keeps one language code, one locale record and one cached sentence-start verdict per language,
 * in arrays that run parallel to the id list of words_. rebuild() fills them, and the lookups then
 * match a position in that id list to the same position in the arrays, so a changed list needs a
 * new rebuild() before any lookup. The verdicts are computed on demand and hold until
 * resetSentenceStartCache(). A separate one-entry cache remembers the locale record of the
 * dictionary selected last.
 */
#include "engine/core/LanguageTables.h"

#include <algorithm>
#include <cstdlib>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/core/CoreResults.h"
#include "engine/core/WordLookup.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/dictionary/DictionaryBase.h"
#include "input/LocaleRegistry.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

}  // namespace

// Frees only the arrays; the codes and records they point to came from the dictionary modules and
// the registry. Setting count_ to 0 makes the index checks and loops of the lookups find nothing.
void LanguageTables::release() {
  std::free(languageCodes_);
  std::free(localeRecords_);
  std::free(sentenceStarts_);
  languageCodes_ = nullptr;
  localeRecords_ = nullptr;
  sentenceStarts_ = nullptr;
  count_ = 0;
}

EngineResult LanguageTables::rebuild(const LocaleRegistry* registry) {
  release();
  defaultLocaleRecord_ = nullptr;
  const uint16_t count = words_.languageIds() != nullptr ? words_.languageCount() : 0;
  if (count != 0) {
    languageCodes_ = engineAllocateZeroed<const char16_t*>(count);
    localeRecords_ = engineAllocateZeroed<const LocaleRecord*>(count);
    sentenceStarts_ = engineAllocateZeroed<uint8_t[2]>(count);
    // One allocation may fail after others succeeded; release() frees whatever exists, as freeing
    // null does nothing.
    if (languageCodes_ == nullptr || localeRecords_ == nullptr || sentenceStarts_ == nullptr) {
      release();
      return reported(kResultOutOfMemory, __LINE__);
    }
    // Set only once all three arrays exist, so a failed rebuild leaves an empty table.
    count_ = count;
  }
  const char16_t* defaultCode = nullptr;
  // The first language that yields a code becomes the default. With ids 3, 9, 7 and no module for
  // 9, the code of 7 is taken.
  for (uint16_t i = 0; i < count && defaultCode == nullptr; ++i) {
    const uint8_t id = words_.languageIds()[i];
    if (id == 3 || id == kDictionaryUser) continue;
    if (DictionaryBase* module = words_.languageModule(id)) defaultCode = module->getLanguageCode();
  }
  if (registry != nullptr && defaultCode != nullptr)
    defaultLocaleRecord_ = registry->findByLanguageTag(defaultCode);
  for (uint16_t i = 0; i < count; ++i) {
    DictionaryBase* module = words_.languageModule(words_.languageIds()[i]);
    // The code stays null from the zeroed allocation. A module that is present but has no code
    // gets a null record instead of the default.
    if (module == nullptr) {
      localeRecords_[i] = defaultLocaleRecord_;
      continue;
    }
    languageCodes_[i] = module->getLanguageCode();
    localeRecords_[i] = registry != nullptr && languageCodes_[i] != nullptr
                            ? registry->findByLanguageTag(languageCodes_[i])
                            : nullptr;
  }
  languageLessStart_[0] = languageLessStart_[1] = 0;
  return kResultSuccess;
}

const LocaleRecord* LanguageTables::localeRecordOfLanguage(uint16_t index) const {
  return index < count_ ? localeRecords_[index] : nullptr;
}

EngineResult LanguageTables::currentLanguageCode(const char16_t** code) {
  if (code == nullptr) return reported(kResultMissingObject, __LINE__);
  *code = nullptr;
  if (count_ == 0) return kResultNotFound;
  // The first enabled language wins; with none enabled, entry 0 answers, and its code may be null
  // despite the success result.
  for (uint64_t i = 0; i < count_; ++i) {
    if (words_.isEnabled(words_.languageIds()[i])) {
      *code = languageCodes_[i];
      return kResultSuccess;
    }
  }
  *code = languageCodes_[0];
  return kResultSuccess;
}

EngineResult LanguageTables::getActiveLanguageIds(ActiveLanguageList* ids) {
  if (ids == nullptr) return kResultMissingObject;
  *ids = ActiveLanguageList{};
  for (uint16_t i = 0; words_.languageIds() != nullptr && i < words_.languageCount(); ++i) {
    const uint8_t id = words_.languageIds()[i];
    // An id can occur more than once in the list: 7, 7, 9, all enabled, gives 7, 9.
    const bool listed = std::find(ids->ids, ids->ids + ids->count, id) != ids->ids + ids->count;
    if (!listed && words_.isEnabled(id)) ids->ids[ids->count++] = id;
  }
  // No language set leaves the code null: the caller then reads text without language rules.
  currentLanguageCode(&ids->languageCode);
  return kResultSuccess;
}

EngineResult LanguageTables::languageCodeFor(uint8_t id, const char16_t** code) {
  if (code == nullptr) return kResultFalse;
  *code = nullptr;
  // These ids take the first code that is not null. For another id its first entry decides, and a
  // null code there gives kResultFalse.
  const bool anyLanguage = id == 0 || id == 3 || id == kDictionaryUser;
  for (uint64_t i = 0; i < count_; ++i) {
    if (anyLanguage ? languageCodes_[i] != nullptr : words_.languageIds()[i] == id) {
      *code = languageCodes_[i];
      return *code != nullptr ? kResultSuccess : kResultFalse;
    }
  }
  return kResultFalse;
}

EngineResult LanguageTables::languageCodeOfWord(WordId word, const char16_t** code) {
  return languageCodeFor(wordIdSlotByte(word), code);
}

uint8_t LanguageTables::computeSentenceStart(TokenNode* node, const LocaleRecord* record,
                                             bool exceptions) {
  if (!node->hasTokenKind6()) return 0;
  if (exceptions && record != nullptr && node->token() != nullptr && node->token()->hasText()) {
    // A first character listed without bit 0x80 cancels the sentence start: properties 0x01 give
    // 0, 0x81 give 1. An unlisted character leaves it at 1.
    const LocaleCharacterEntry* entry = localeRecordFindCharacter(record, node->token()->unitAt(0));
    if (entry != nullptr && (entry->properties & 0x80) == 0) return 0;
  }
  return 1;
}

// The cache is keyed by language, not by node: after the first answer, another node gets the same
// verdict until resetSentenceStartCache() runs. A null node answers 1 and stores nothing.
uint8_t LanguageTables::isSentenceStart(TokenNode* node, WordId word) {
  const uint8_t language = wordIdSlotByte(word);
  if (node == nullptr) return 1;
  if (language == 0xFF) {
    if (languageLessStart_[0] == 0) {
      languageLessStart_[1] = computeSentenceStart(node, defaultLocaleRecord_, true);
      languageLessStart_[0] = 1;
    }
    return languageLessStart_[1];
  }
  for (uint64_t i = 0; i < count_; ++i) {
    if (words_.languageIds()[i] != language) continue;
    if (sentenceStarts_[i][0] == 0) {
      sentenceStarts_[i][1] = computeSentenceStart(node, localeRecords_[i], true);
      sentenceStarts_[i][0] = 1;
    }
    return sentenceStarts_[i][1];
  }
  // The word's language is not in the table.
  return 0;
}

EngineResult LanguageTables::resetSentenceStartCache() {
  // Clearing the flag byte is enough, since the verdict byte is read only after the flag is set
  // again.
  for (uint64_t i = 0; i < count_; ++i) sentenceStarts_[i][0] = 0;
  languageLessStart_[0] = 0;
  return kResultSuccess;
}

EngineResult LanguageTables::selectLocaleRecordFor(DictionaryBase* dictionary,
                                                   const LocaleRegistry* registry) {
  if (dictionary == nullptr) return kResultBadArgument;
  // Only the dictionary is compared, so a different registry has no effect until
  // clearLocaleRecordCache() is called.
  if (dictionary == localeCacheDictionary_ && localeCacheRecord_ != nullptr) return kResultSuccess;
  const char16_t* code = dictionary->getLanguageCode();
  const LocaleRecord* record =
      registry != nullptr && code != nullptr ? registry->findByLanguageTag(code) : nullptr;
  // A failed lookup is not remembered, so the next call for the same dictionary tries again.
  localeCacheDictionary_ = record != nullptr ? dictionary : nullptr;
  localeCacheRecord_ = record;
  return kResultSuccess;
}

void LanguageTables::clearLocaleRecordCache() {
  localeCacheDictionary_ = nullptr;
  localeCacheRecord_ = nullptr;
}
