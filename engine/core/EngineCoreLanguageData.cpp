// The engine core's language data: the locale files, the key map, the dictionaries of the set with
// their context files and the user dictionary with its context caches, opened in that order under
// the user-data folder, and closed again.
#include <memory>
#include <vector>

#include "EngineStatus.h"
#include "engine/context/ContextCache.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"
#include "input/LocaleRegistry.h"

namespace {

constexpr char kLocalePattern[] = "*.abn";
// What the open answers when the auto-text store or the mixed-case patterns fail to load.
constexpr EngineResult kResultTextExtrasNotLoaded = 56;
// The record statuses the core sets when a dictionary's context file fails.
constexpr int32_t kStatusContextFailed = 8;
constexpr int32_t kStatusContextTooNew = 9;

using corereports::reported;
using corereports::reportedPath;
// User-data results that leave the open going, without the opened flag.
bool isTolerableUserResult(EngineResult result) {
  return result == 65 || result == 66 || result == 74;
}

// Context results that let the next dictionary open. 11 is a damaged context file whose cache
// starts empty: it costs what the file held, never the language.
bool isTolerableContextResult(EngineResult result) {
  return result == kResultBadData || result == 65 || result == 66 || result == 69 || result == 73 ||
         result == 74;
}

// The profile's own failures: recorded, and the default order is used.
bool isTolerableProfileResult(EngineResult result) {
  return result == 52 || result == 53 || result == 54 || result == kResultNothingFound;
}

// The Japanese and Chinese dictionaries, whose lookups go through the converters.
bool usesCjkBridge(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

// Context file results kept while the next file of the set opens (11: a damaged file whose cache
// starts empty, reported by the manager).
bool isTolerableFileResult(EngineResult result) {
  return result == kResultBadData || result == 64 || result == 65 || result == 66 || result == 69 ||
         result == 73;
}

// Before the set deletes its dictionaries: none keeps the bridge, and the bridge keeps none of
// them as its converter's dictionary.
void detachCjkBridge(DictionarySetManager* set, CjkBridge* bridge) {
  std::vector<DictionaryInfo*> records;
  if (set->listDictionaries(&records) == kResultSuccess) {
    for (DictionaryInfo* record : records)
      if (record->dictionary != nullptr) record->dictionary->setCjkBridge(nullptr);
  }
  if (bridge != nullptr && bridge->dictionary() != nullptr) bridge->setDictionary(nullptr);
}

}  // namespace

EngineResult EngineCore::openLanguageData(uint8_t* opened, uint32_t) {
  if (initialised_ == 0 || profileFolder_.isEmpty()) return kResultFalse;
  if (dictionaryManager_ == nullptr || dictionarySetManager_ == nullptr ||
      contextFileManager_ == nullptr || predictionCore_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  uint8_t openedFlag = 0;
  dictionaryManager_->clearDictionaries();
  if (localeRegistry_ != nullptr) {
    localeRegistry_->clear();
    const EngineResult loaded =
        localeRegistry_->loadFolder(dictionarySetManager_->dictionariesFolder(), kLocalePattern);
    if (loaded != kResultSuccess) return reported(loaded, __LINE__);
    if (localeRegistry_->currentRecord() == nullptr)
      return reportedPath(kResultNothingFound, __LINE__, kLocalePattern);
  }
  NarrowString emojiPath;
  if (!emojiPath.assign(dictionarySetManager_->dictionariesFolder()) || !emojiPath.append("/") ||
      !emojiPath.append(kEmojiDataFile))
    return reported(kResultOutOfMemory, __LINE__);
  if (ZOMPal_FileExists(&palContext_, emojiPath.cStr())) {
    const EngineResult emoji = predictionCore_->emoji().loadEmojiData(emojiPath.cStr());
    if (emoji != kResultSuccess) return reportedPath(emoji, __LINE__, emojiPath.cStr());
  }

  EngineResult result = kResultSuccess;
  if (closeDictionariesOnOpen_ != 0) result = dictionarySetManager_->closeAllDictionaries();
  if (result == kResultSuccess && closeUserDictionaryOnOpen_ != 0)
    result = dictionarySetManager_->closeUserDictionary();
  if (result != kResultSuccess) return result;

  const uint8_t custom = settings_.customKeyMapLength != 0 ? 1 : 0;
  dictionarySetManager_->setPerKeyMapCorrectionFiles(custom);
  dictionarySetManager_->setLoadCorrectionRules(custom);
  result = custom != 0 ? loadCustomKeyMap(settings_.keyMapFolder, settings_.customKeyMap,
                                          settings_.customKeyMapLength, false)
                       : loadDefaultKeyMap(dataFolder_, settings_.keyMapFolder);
  if (result != kResultSuccess) return result;

  result = dictionarySetManager_->readProfile();
  if (isTolerableProfileResult(result)) {
    setEngineResult(static_cast<int>(result));
  } else if (result != kResultSuccess) {
    return result;
  }
  dictionarySetManager_->setForceCorrectionFiles(forceCorrectionFiles_);
  openedFlag = 1;
  const EngineResult contexts = openDictionaryContexts();
  if (contexts != kResultSuccess) openedFlag = 0;
  dictionarySetManager_->setLoadCorrectionRules(0);
  dictionarySetManager_->setForceCorrectionFiles(0);

  result = openUserData();
  if (isTolerableUserResult(result)) {
    openedFlag = 0;
  } else if (result != kResultSuccess) {
    if (opened != nullptr) *opened = 0;
    return result;
  }
  if (opened != nullptr) *opened = openedFlag;
  result = loadTextExtras();
  if (result != kResultSuccess) return result;
  // The correction scores weigh each kind of typing error by these statistics: without them every
  // correction and completion scored alike and ranked by its count alone.
  result = predictionCore_->loadAutoCorrectList(profileFolder_.cStr(),
                                                settings_.flatLayout == 0 ? 1 : 0);
  if (result != kResultSuccess) return result;
  if (intentEngine_ != nullptr) {
    intentEngine_->setDataSources(dictionaryManager_, dictionarySetManager_->dictionariesFolder(),
                                  dictionarySetManager_);
    predictionCore_->setIntentEngine(intentEngine_);
  }
  languageDataOpen_ = 1;
  return contexts;
}

EngineResult EngineCore::setUpLanguageDictionaries() {
  EngineResult result = dictionarySetManager_->openAllDictionaries();
  if (result != kResultSuccess) return result;
  result = dictionarySetManager_->readProfile();
  if (result != kResultSuccess && !isTolerableProfileResult(result)) return result;
  result = dictionarySetManager_->sortByProfileOrder();
  if (result == kResultSuccess) result = dictionarySetManager_->openUserDictionary();
  if (result == kResultSuccess)
    result = dictionarySetManager_->mergeSpecialCharactersIntoUserDictionary();
  return result;
}

EngineResult EngineCore::loadTextExtras() {
  AutoTextStore* autoTexts = predictionCore_->words().autoTexts();
  if (autoTexts != nullptr && autoTexts->load(profileFolder_.cStr()) != kResultSuccess)
    return reported(kResultTextExtrasNotLoaded, __LINE__);
  // The auto-text files of every language dictionary come on top of the user's own entries.
  if (autoTexts != nullptr &&
      predictionCore_->importAutoTextFiles(dictionarySetManager_->dictionariesFolder(), nullptr) !=
          kResultSuccess)
    return reported(kResultTextExtrasNotLoaded, __LINE__);
  if (predictionCore_->mixedCasePatterns() != nullptr &&
      predictionCore_->loadMixedCasePatterns(dictionarySetManager_->dictionariesFolder(),
                                             nullptr) != kResultSuccess)
    return reported(kResultTextExtrasNotLoaded, __LINE__);
  return kResultSuccess;
}

EngineResult EngineCore::openDictionaryContexts() {
  if (predictionCore_ == nullptr || dictionaryManager_ == nullptr ||
      dictionarySetManager_ == nullptr || contextFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  predictionCore_->setLanguageModules(nullptr, nullptr, 0);
  std::vector<DictionaryInfo*> records;
  EngineResult result = dictionarySetManager_->listDictionaries(&records);
  if (result != kResultSuccess) return result;
  EngineResult kept = kResultSuccess;
  for (DictionaryInfo* record : records) {
    if (record->name.isEmpty()) return reported(kResultMissingObject, __LINE__);
    ContextFileSet* set = nullptr;
    if (contextFileManager_->findSet(record->name.cStr(), &set) != kResultSuccess) {
      result = contextFileManager_->findOrAddSet(record->name.cStr(), &set);
      if (result != kResultSuccess) return result;
    }
    result = openDictionaryContext(record, set);
    if (result == kResultSuccess) continue;
    if (!isTolerableContextResult(result)) return result;
    if (kept == kResultSuccess) kept = result;
  }
  result = dictionarySetManager_->sortByProfileOrder();
  if (result == kResultSuccess) result = applyProfileOrder();
  return result != kResultSuccess ? result : kept;
}

EngineResult EngineCore::openDictionaryContext(DictionaryInfo* record, ContextFileSet* set) {
  if (record == nullptr || set == nullptr || dictionaryManager_ == nullptr ||
      dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  EngineResult result = dictionarySetManager_->openDictionaryByName(record->name.cStr());
  if (result != kResultSuccess) return result;
  DictionaryBase* dictionary = record->dictionary.get();
  if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
  dictionary->setCjkBridge(usesCjkBridge(record->dictionaryId) ? cjkBridge_ : nullptr);
  EngineResult kept = kResultSuccess;
  for (const NarrowString& path : set->paths) {
    if (path.isEmpty()) continue;
    const uint8_t* firstHeader = nullptr;
    const uint8_t* thirdHeader = nullptr;
    uint16_t secondHeader = 0;
    uint8_t status = 0;
    result = dictionaryManager_->openContextFile(path.cStr(), dictionary, &firstHeader,
                                                 &secondHeader, &thirdHeader, &status);
    if (result == kResultSuccess) continue;
    if (result == kResultFileTooNew) {
      record->status = kStatusContextTooNew;
      return reportedPath(result, __LINE__, path.cStr());
    }
    if (!isTolerableFileResult(result)) {
      record->status = kStatusContextFailed;
      return reportedPath(result, __LINE__, path.cStr());
    }
    if (kept == kResultSuccess) kept = result;
  }
  return kept;
}

EngineResult EngineCore::applyProfileOrder() {
  if (predictionCore_ == nullptr || dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const uint8_t* ids = nullptr;
  int32_t count = 0;
  EngineResult result = dictionarySetManager_->getProfileOrder(&ids, &count);
  if (result != kResultSuccess) return result;
  std::vector<DictionaryInfo*> records;
  result = dictionarySetManager_->listDictionaries(&records);
  if (result != kResultSuccess) return result;
  std::vector<DictionaryBase*> open;
  std::vector<uint8_t> openIds;
  for (DictionaryInfo* record : records) {
    if (record->dictionary == nullptr) continue;
    // A dictionary whose files failed is left out; the ones after it still take part.
    if (record->status != 0) {
      reportedPath(kResultMissingObject, __LINE__, record->name.cStr());
      continue;
    }
    open.push_back(record->dictionary.get());
    openIds.push_back(record->dictionaryId);
  }
  result = predictionCore_->setLanguageModules(open.data(), openIds.data(),
                                               static_cast<uint16_t>(open.size()));
  if (result != kResultSuccess) return result;
  return predictionCore_->setLanguageList(ids, static_cast<uint16_t>(count), 0);
}

EngineResult EngineCore::openUserData() {
  if (predictionCore_ == nullptr || dictionaryManager_ == nullptr ||
      dictionarySetManager_ == nullptr || contextFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const EngineResult context = openUserContext();
  if (context != kResultSuccess && !isTolerableUserResult(context)) return context;
  DictionaryInfo* user = nullptr;
  EngineResult result = dictionarySetManager_->getUserDictionaryInfo(&user);
  if (result == kResultSuccess)
    result = predictionCore_->attachUserDictionary(user->dictionary.get());
  return result != kResultSuccess ? result : context;
}

EngineResult EngineCore::openUserContext() {
  DictionaryInfo* user = nullptr;
  EngineResult result = dictionarySetManager_->getUserDictionaryInfo(&user);
  if (result == kResultSuccess) result = dictionarySetManager_->openUserDictionary();
  if (result == kResultSuccess)
    result = dictionarySetManager_->mergeSpecialCharactersIntoUserDictionary();
  if (result != kResultSuccess) return result;
  DictionaryBase* dictionary = user->dictionary.get();
  if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
  ContextFileSet* set = nullptr;
  result = contextFileManager_->userSet(&set);
  if (result != kResultSuccess) return result;
  uint16_t kind = 0;
  for (const NarrowString& path : set->paths) {
    ++kind;
    if (path.isEmpty()) continue;
    const uint8_t* firstHeader = nullptr;
    const uint8_t* thirdHeader = nullptr;
    uint16_t secondHeader = 0;
    uint8_t status = 0;
    result = dictionaryManager_->openContextFile(path.cStr(), dictionary, &firstHeader,
                                                 &secondHeader, &thirdHeader, &status);
    if (result != kResultSuccess) {
      result = dictionaryManager_->addUserContextCache(kind, path.cStr(), dictionary);
      if (result != kResultSuccess) {
        user->status = kStatusContextFailed;
        return reportedPath(result, __LINE__, path.cStr());
      }
    }
    if (kind == kContextKindWords) enterUserWordsIntoWordStore(dictionary);
  }
  return kResultSuccess;
}

// The user dictionary hands its words to the word store of its context files, so that a store
// made anew (a lost or damaged file) knows every user word. The manager keeps the store: the
// dictionary holds no pointer to a cache the manager may free.
void EngineCore::enterUserWordsIntoWordStore(DictionaryBase* dictionary) {
  if (dictionary->typeTag() != UserDictionary::classTag()) return;
  ContextCache* words = dictionaryManager_->findWordCache(kDictionaryUser);
  if (words != nullptr) static_cast<UserDictionary*>(dictionary)->syncContextStore(words);
}

EngineResult EngineCore::unloadLanguageData() {
  if (initialised_ == 0 || profileFolder_.isEmpty()) return kResultFalse;
  if (dictionaryManager_ == nullptr || dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  detachCjkBridge(dictionarySetManager_, cjkBridge_);
  EngineResult (DictionarySetManager::*const steps[])() = {
      &DictionarySetManager::closeUserDictionary, &DictionarySetManager::closeAllDictionaries,
      &DictionarySetManager::closeAllTranslationDictionaries,
      &DictionarySetManager::unloadAllCorrectionRules};
  for (const auto step : steps) {
    const EngineResult result = (dictionarySetManager_->*step)();
    if (result != kResultSuccess) return reported(result, __LINE__);
  }
  dictionaryManager_->clearDictionaries();
  if (keyMapIndex_ != nullptr) keyMapIndex_->clear();
  keyMapLoaded_ = 0;
  if (localeRegistry_ != nullptr) localeRegistry_->clear();
  // The prediction core must keep no pointer to a dictionary the set has just deleted.
  if (predictionCore_ != nullptr) {
    predictionCore_->setLanguageModules(nullptr, nullptr, 0);
    predictionCore_->detachUserDictionary();
    // The split readings name words of the dictionaries just closed.
    predictionCore_->resetWordPredictionState();
  }
  languageDataOpen_ = 0;
  return kResultSuccess;
}
