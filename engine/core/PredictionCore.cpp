/*
 * Builds and tears down the prediction core, stores the services and settings handed to it, and
 * keeps the per-language tables in step with the word lookup's language list. A language change
 * goes first to the word lookup and, once that succeeds, to the language tables, which take their
 * records from the locale registry attached at that moment. The registry therefore has to be
 * attached before the languages are set. Auto-text import works on the word lookup's store, and
 * also needs the dictionary set manager when no prefix is given.
 */
#include "engine/core/PredictionCore.h"

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/DictionaryInfo.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/keyboard/EditDistanceMatrix.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

}  // namespace

PredictionCore* PredictionCore::create() { return createEngineObject<PredictionCore>(); }

PredictionCore::PredictionCore() {
  ZOMPal_InitContext(&palContext_);
  // The factories clear the construction-failure flag, so a failure is collected here and raised
  // once at the end.
  const bool prepared = words_.prepare();
  resetWordPredictionState();
  const CandidateBuildersMaker maker = candidateBuildersMaker();
  if (maker != nullptr) builders_.reset(maker());
  // Falls back to the built-in set when the maker returned null, so the pointer is usable even in
  // a core that is about to be reported as failed.
  candidateBuilders_ = ownBuilders();
  // A core without its stores would fail on the first auto-text word, and one without the
  // builders the program installed would build nothing, so neither is made at all.
  if (!prepared || mixedCasePatterns_ == nullptr || (maker != nullptr && builders_ == nullptr))
    gConstructionFailed = 1;
}

// The fields go after this body, in reverse order of declaration, so the language tables,
// navigation words and user words are destroyed before the word lookup they refer to.
PredictionCore::~PredictionCore() {
  words_.detachUserDictionary();
  words_.detachDictionaryManager();
  committedWords_.deleteWordTree();
  conversionWorkingState().releaseConversionState();
  releasePhrasePairs();
  // The array's length is the tables' capacity, read here before the tables themselves are
  // released.
  releaseRankedSuggestionArray(&state_.phraseCandidates, state_.tables.capacity);
  state_.tables.release();
  autoCorrectList_.release();
  replacementPairs_.release();
  EditDistanceMatrix::destroy(&editDistanceMatrix_);
  words_.clearLanguages();
  // Null when the pattern table could not be made; delete then does nothing.
  delete mixedCasePatterns_;
  ZOMPal_ReleaseContext(&palContext_);
}

EngineResult PredictionCore::attachDictionarySetManager(DictionarySetManager* manager) {
  if (manager == nullptr) return reported(kResultMissingObject, __LINE__);
  dictionarySetManager_ = manager;
  return kResultSuccess;
}

EngineResult PredictionCore::attachLocaleRegistry(LocaleRegistry* registry) {
  if (registry == nullptr) return reported(kResultMissingObject, __LINE__);
  // Language tables already built keep their records until the next rebuild.
  localeRegistry_ = registry;
  return kResultSuccess;
}

EngineResult PredictionCore::setLanguageModules(DictionaryBase* const* dictionaries,
                                                const uint8_t* ids, uint16_t count) {
  const EngineResult result = words_.setLanguageModules(dictionaries, ids, count);
  if (result != kResultSuccess) return result;
  return languages_.rebuild(localeRegistry_);
}

// With rebuild 0 the lookup has the new list while the tables and both pass counters stay as they
// were.
EngineResult PredictionCore::setLanguageList(const uint8_t* ids, uint16_t count, uint8_t rebuild) {
  const EngineResult result = words_.setLanguageList(ids, count);
  if (result != kResultSuccess || rebuild == 0) return result;
  state_.pass.counters[0] = state_.pass.counters[1] = 0;
  return languages_.rebuild(localeRegistry_);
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

// An id of 0 stands for the current language. While that is 161, 0 gives true but 66 gives false,
// since another id is judged by itself.
bool PredictionCore::suppressesSuggestions(uint8_t id) {
  return id == kDictionaryNoSuggestions ||
         (id == 0 && words_.currentLanguageId() == kDictionaryNoSuggestions);
}

void PredictionCore::topJapaneseCandidate(uint64_t* count, WordId* word) const {
  if (count != nullptr) *count = state_.topJapaneseCount;
  if (word != nullptr) *word = state_.topJapaneseWordId;
}

EngineResult PredictionCore::importAutoTextFiles(const char* folder, const char* prefix) {
  AutoTextStore* store = words_.autoTexts();
  if (store == nullptr) return reported(kResultMissingObject, __LINE__);
  if (prefix != nullptr) return store->mergeLanguageFiles(folder, prefix);
  if (dictionarySetManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  std::vector<DictionaryInfo*> records;
  EngineResult result = dictionarySetManager_->listDictionaries(&records);
  for (DictionaryInfo* record : records) {
    if (result != kResultSuccess) break;
    // The language dictionaries only: their file names begin with the language prefix.
    if (record == nullptr || record->dictionaryId == kDictionaryUser) continue;
    // A failure ends the loop at the next record and is returned; files merged before it stay
    // merged.
    result = store->mergeLanguageFiles(folder, record->name.cStr());
  }
  return result;
}
