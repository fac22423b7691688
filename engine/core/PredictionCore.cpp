#include "engine/core/PredictionCore.h"

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/keyboard/EditDistanceMatrix.h"

namespace {

// foundWordIds holds this many WordIds without growing: more dictionaries than that rarely hold
// one word.
constexpr uint64_t kFoundWordIdCapacity = 10;

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

}  // namespace

PredictionCore* PredictionCore::create() { return createEngineObject<PredictionCore>(); }

PredictionCore::PredictionCore() {
  ZOMPal_InitContext(&palContext_);
  // The factories below clear the construction-failure flag, so a failure is collected here and
  // raised once at the end.
  bool failed = loweredText_.reserve(kWordTextUnits) == nullptr;
  failed = !foundWordIds_.reserve(kFoundWordIdCapacity) ||
           foundWordIds_.capacity() < kFoundWordIdCapacity || failed;
  autoTextStore_ = createAutoTextStore();
  resetWordPredictionState();
  mixedCasePatterns_ = createMixedCasePatternTable();
  // A core without its stores would fail on the first auto-text word, so it is not made at all.
  if (failed || autoTextStore_ == nullptr || mixedCasePatterns_ == nullptr) gConstructionFailed = 1;
}

PredictionCore::~PredictionCore() {
  userDictionary_ = nullptr;
  dictionaryManager_ = nullptr;
  deleteWordTree();
  releaseConversionState();
  releasePhrasePairs();
  releaseRankedSuggestionArray(&phraseCandidates_, tables_.capacity);
  releaseTables(&tables_);
  autoCorrectList_.release();
  replacementPairs_.release();
  EditDistanceMatrix::destroy(&editDistanceMatrix_);
  releaseLanguageTables();
  languageDictionaries_.clear();
  languageIds_ = nullptr;
  languageCount_ = 0;
  delete autoTextStore_;
  delete mixedCasePatterns_;
  ZOMPal_ReleaseContext(&palContext_);
}

EngineResult PredictionCore::attachDictionaryManager(DictionaryManager* manager) {
  if (manager == nullptr) return reported(kResultMissingObject, __LINE__);
  dictionaryManager_ = manager;
  return kResultSuccess;
}

EngineResult PredictionCore::attachDictionarySetManager(DictionarySetManager* manager) {
  if (manager == nullptr) return reported(kResultMissingObject, __LINE__);
  dictionarySetManager_ = manager;
  return kResultSuccess;
}

EngineResult PredictionCore::attachUserDictionary(DictionaryBase* dictionary) {
  if (dictionary == nullptr) return reported(kResultMissingObject, __LINE__);
  if (dictionary->typeTag() != UserDictionary::classTag()) {
    userDictionary_ = nullptr;
    return reported(kResultWrongDictionaryType, __LINE__);
  }
  userDictionary_ = dictionary;
  return kResultSuccess;
}

EngineResult PredictionCore::attachLocaleRegistry(LocaleRegistry* registry) {
  if (registry == nullptr) return reported(kResultMissingObject, __LINE__);
  localeRegistry_ = registry;
  return kResultSuccess;
}

EngineResult PredictionCore::setLanguageModules(DictionaryBase* const* dictionaries,
                                                const uint8_t* ids, uint16_t count) {
  if (count != 0 && (dictionaries == nullptr || ids == nullptr))
    return reported(kResultMissingObject, __LINE__);
  languageIds_ = ids;
  languageCount_ = count;
  languageDictionaries_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    // Only compressed dictionaries are language modules: the Korean and case operations use
    // them as such.
    if (dictionaries[i] == nullptr ||
        dictionaries[i]->typeTag() != CompressedDictionary::classTag())
      return reported(kResultWrongDictionaryType, __LINE__);
    if (!languageDictionaries_.append(dictionaries[i]))
      return reported(kResultOutOfMemory, __LINE__);
  }
  return rebuildLanguageTables();
}

EngineResult PredictionCore::setLanguageList(const uint8_t* ids, uint16_t count, uint8_t rebuild) {
  if (count != 0 && ids == nullptr) return reported(kResultMissingObject, __LINE__);
  languageIds_ = ids;
  languageCount_ = count;
  if (rebuild == 0) return kResultSuccess;
  suggestionCounters_[0] = suggestionCounters_[1] = 0;
  return rebuildLanguageTables();
}

AutoTextStore* PredictionCore::autoTexts() {
  if (autoTextStore_ == nullptr || autoTextStore_->typeTag() != AutoTextStore::classTag())
    return nullptr;
  return static_cast<AutoTextStore*>(autoTextStore_);
}

EngineResult PredictionCore::adoptAutoTextStore(DictionaryBase* store) {
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  delete autoTextStore_;
  autoTextStore_ = store;
  return kResultSuccess;
}

EngineResult PredictionCore::setBuilderOption(uint8_t value) {
  builderOption_ = value;
  return kResultSuccess;
}

EngineResult PredictionCore::setAppCategory(int32_t category) {
  appCategory_ = category;
  return kResultSuccess;
}

EngineResult PredictionCore::setAppCategoryWeighting(int32_t value) {
  appCategoryWeighting_ = value == 1 ? 1 : 0;
  return kResultSuccess;
}

EngineResult PredictionCore::setContextOption(uint8_t value) {
  contextOption_ = value;
  return kResultSuccess;
}

EngineResult PredictionCore::setProtectedWord(WordId word) {
  protectedWordId_ = word;
  return kResultSuccess;
}

EngineResult PredictionCore::setLearningSuspended(uint8_t flag) {
  skipNextForget_ = flag;
  return kResultSuccess;
}

EngineResult PredictionCore::setSearchMode(uint8_t mode) {
  searchMode_ = mode;
  return kResultSuccess;
}

bool PredictionCore::suppressesSuggestions(uint8_t id) {
  return id == kDictionaryNoSuggestions ||
         (id == 0 && currentLanguageId() == kDictionaryNoSuggestions);
}

void PredictionCore::topJapaneseCandidate(uint64_t* count, WordId* word) const {
  if (count != nullptr) *count = topJapaneseCount_;
  if (word != nullptr) *word = topJapaneseWordId_;
}
