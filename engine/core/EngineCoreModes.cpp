// The engine core's language option, input-mode switch and application categories: each keeps
// the CJK bridge, the dictionary set, the transliteration table and the prediction core in step.
#include <algorithm>

#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreReports.h"
#include "engine/core/CoreResults.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"

namespace {

using corereports::reported;

// setLanguageOption looks the current language id up in this list with a linear search, so the
// order of the entries does not matter. An id outside it never gets as far as loading a table.
constexpr uint8_t kTransliteratedLanguages[] = {52,  133, 154, 155, 156, 157,
                                                158, 159, 160, 192, 194};
constexpr uint32_t kJapaneseSlotCount = 20;
constexpr uint32_t kAppMapFixed = 2;

// Modes 256 and 512 count as one family: setInputMode keeps the conversion state when it moves
// from one to the other.
bool isJapaneseMode(uint32_t mode) { return mode == 256 || mode == 512; }
bool convertsLanguage(uint8_t id) { return id == 67 || id == 68 || id == 69 || id == 195; }

}  // namespace

// Only the value 1 turns transliteration on; any other value resets the table. The option value
// and the enabled flag are written before the language is checked, so they stay set when a later
// step returns an error.
EngineResult EngineCore::setLanguageOption(uint32_t value) {
  if (transliterationTable_ == nullptr || dictionarySetManager_ == nullptr ||
      predictionCore_ == nullptr)
    return kResultMissingObject;
  predictionCore_->candidateSettings().setLanguageOptionValue(value);
  predictionCore_->words().setTransliterationEnabled(value == 1 ? 1 : 0);
  if (value != 1) {
    transliterationTable_->reset();
    return kResultSuccess;
  }
  const uint8_t id = predictionCore_->words().currentLanguageId();
  if (std::find(std::begin(kTransliteratedLanguages), std::end(kTransliteratedLanguages), id) ==
      std::end(kTransliteratedLanguages)) {
    return kResultNullText;
  }
  const char* name = nullptr;
  EngineResult result = dictionarySetManager_->findDictionaryInfo(id, &name, 0, 0);
  if (result != kResultSuccess) return result;
  // A table already loaded for this language is kept. The dictionary lookup comes first, so a
  // failure there is returned even when the table is loaded.
  if (transliterationTable_->isLoaded() && transliterationTable_->languageId() == id)
    return kResultSuccess;
  result = transliterationTable_->load(
      profileFolder_.cStr() != nullptr ? profileFolder_.cStr() : "", name);
  if (result != kResultSuccess) return result;
  result = transliterationTable_->bindDictionary(dictionarySetManager_, id);
  // A table that loaded but could not be bound is dropped, so that the early return above does not
  // accept it on the next call.
  if (result != kResultSuccess) transliterationTable_->reset();
  return result;
}

EngineResult EngineCore::setInputMode(uint32_t mode) {
  if (cjkBridge_ == nullptr || predictionCore_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // Stays 0 for the alphabetic mode, which therefore skips the disabled test and sets the bridge
  // up with language 0.
  uint8_t language = 0;
  EngineResult result = kResultSuccess;
  if (mode != kInputTypeAlphabetic) {
    language = predictionCore_->words().currentLanguageId();
    result = cjkBridge_->selectConverter(mode);
    if (result != kResultSuccess) return result;
  }
  DictionaryStateTable* table = dictionaryStateTable();
  if (convertsLanguage(language) && table != nullptr && table->isDisabled(language))
    return kResultNotInitialised;
  // Both parts must match: the same mode with a different language still goes through the whole
  // set-up.
  if (cjkBridge_->inputType() == mode && cjkBridge_->languageId() == language)
    return kResultSuccess;
  cjkBridge_->attachDictionarySet(&dictionarySetManager_, language);
  // Must be read before setUp gives the bridge the new mode, because the test for a move within
  // the Japanese modes needs the old one.
  const uint32_t previous = cjkBridge_->inputType();
  NarrowString folder;
  if (!folder.assign(profileFolder_.cStr() != nullptr ? profileFolder_.cStr() : ""))
    return reported(kResultOutOfMemory, __LINE__);
  result = cjkBridge_->setUp(mode, folder, language);
  if (result != kResultSuccess) return result;
  // A move from 256 to 512, or back, ends here with the conversion state untouched. Entering 256
  // from another mode goes on to release that state, keeping the Japanese slots, and to build it
  // again.
  if (isJapaneseMode(previous) && isJapaneseMode(mode)) return kResultSuccess;
  ConversionWorkingState& conversion = predictionCore_->conversionWorkingState();
  if (isJapaneseMode(mode))
    conversion.releaseConversionStateKeepingJapaneseSlots(kJapaneseSlotCount);
  if (mode == kInputTypeAlphabetic) {
    conversion.releaseConversionState();
    return kResultSuccess;
  }
  conversion.initConversionState();
  conversion.resetSentenceLattice(0);
  conversion.resetPhraseSlots(0);
  cjkBridge_->setDictionaryManager(dictionaryManager_);
  if (dictionarySetManager_ != nullptr) {
    result = dictionarySetManager_->loadCorrectionRulesForInputType(mode, language);
    if (result != kResultSuccess) return result;
  }
  predictionCore_->setCjkBridge(cjkBridge_);
  return kResultSuccess;
}

// Application categories.

EngineResult EngineCore::addAppMapping(const char* application, uint32_t* category) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  const EngineResult result = appCategoryMap_.selectApplication(application, category);
  if (result == kResultSuccess)
    predictionCore_->setAppCategory(static_cast<int32_t>(appCategoryMap_.currentCategory()));
  return result;
}

EngineResult EngineCore::setAppMapping(const char* application, uint32_t category) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  // The core is then given the map's current category, not the argument, which belongs to the
  // application named in the call.
  const EngineResult result = appCategoryMap_.setMapping(application, category, 1);
  if (result == kResultSuccess)
    predictionCore_->setAppCategory(static_cast<int32_t>(appCategoryMap_.currentCategory()));
  return result;
}

EngineResult EngineCore::getAppCategoryFor(const char* application, uint32_t* category) {
  return appCategoryMap_.categoryOf(application, category);
}

// Changes the map alone; the prediction core takes the default up when setAppMapState runs with
// state 2.
EngineResult EngineCore::setCurrentAppCategory(uint32_t category) {
  return appCategoryMap_.setDefaultCategory(category);
}

EngineResult EngineCore::setAppMapState(uint32_t state) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  const EngineResult result = appCategoryMap_.setMode(state);
  if (result != kResultSuccess) return result;
  // State 2 sends the default category; any other accepted state sends the category of the current
  // application.
  const uint32_t category =
      state == kAppMapFixed ? appCategoryMap_.defaultCategory() : appCategoryMap_.currentCategory();
  predictionCore_->setAppCategory(static_cast<int32_t>(category));
  return result;
}
