// The engine core's interface operations: each tests the object it needs and forwards to it.
#include <algorithm>
#include <cstring>

#include "EngineStatus.h"
#include "NarrowString.h"
#include "UnicodeText.h"
#include "WideString.h"
#include "engine/core/ContextCharacterLimits.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/TurkishCasing.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"

namespace {

using corereports::reported;
// Callers pass their own __LINE__, so the report points at the failed test and not at this helper.
EngineResult missing(uint32_t line) { return reported(kResultMissingObject, line); }

}  // namespace

// Start-up, key maps and language data.

EngineResult EngineCore::countAssociationUse(WordId word, uint32_t entryIndex, uint16_t value) {
  // The entry index and the value go on unchanged; countAssociationUseByText reaches the same
  // counter after finding the index from a text.
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->words().countAssociationUse(word, entryIndex, value);
}

// Looks the text up as a word, takes the index out of the id found and counts the use of that
// entry for the given word. If the lookup fails, its result is returned and nothing is counted.
EngineResult EngineCore::countAssociationUseByText(WordId word, const char16_t* text,
                                                   uint32_t value) {
  // An empty text has nothing to count and succeeds even without a prediction core. A null text is
  // different: it goes on to the lookup with length 0.
  if (text != nullptr && text[0] == 0) return kResultSuccess;
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // A text longer than a word is measured no further than the lookup looks.
  const uint64_t length =
      text != nullptr ? unicodeStringLengthWithin(text, kLookupMaxUnits + 1) : 0;
  WordId association = 0;
  const EngineResult result = predictionCore_->words().lookupWordId(text, length, &association);
  if (result != kResultSuccess) return result;
  // The counter takes 16 bits, so only the low half of value arrives: 65537 is passed on as 1.
  return predictionCore_->words().countAssociationUse(word, wordIdIndex(association),
                                                      static_cast<uint16_t>(value));
}

// Learning and candidates.

EngineResult EngineCore::addNameEntries(const NameEntry* entries, uint64_t count,
                                        WideString* units) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // A null array is accepted only together with a count of 0; the loop then copies nothing and the
  // core is called with no entries.
  if (entries == nullptr && count != 0) return missing(__LINE__);
  // The core works on its own copy of the caller's texts; only the first words are read.
  const uint64_t copied = std::min<uint64_t>(count, kContextCharacterWords);
  // These strings own the copied text, while the entries below only point into them. They have to
  // stay alive and unchanged until addNameEntries of the core returns.
  WideString texts[kContextCharacterWords];
  NameEntry copies[kContextCharacterWords] = {};
  for (uint64_t i = 0; i < copied; ++i) {
    // An entry with a null text is not skipped: its string stays empty and keeps its position, so
    // the copies line up with the caller's entries.
    if (entries[i].text != nullptr && !texts[i].assign(entries[i].text, entries[i].length)) {
      return reported(kResultOutOfMemory, __LINE__);
    }
    copies[i] = {texts[i].data(), texts[i].length()};
  }
  return predictionCore_->addNameEntries(copies, copied, units);
}

EngineResult EngineCore::setReplacementText(const char16_t* key, const char16_t* text) {
  if (dictionaryManager_ == nullptr) return missing(__LINE__);
  // A null text counts as empty, which the manager ignores.
  WideString keyText;
  WideString replacement;
  // Null arguments skip the assignment and leave their string empty, so the only failure here is a
  // failed copy, reported as lack of memory.
  if ((key != nullptr && !keyText.assign(key)) || (text != nullptr && !replacement.assign(text)))
    return reported(kResultOutOfMemory, __LINE__);
  return dictionaryManager_->setReplacementText(keyText, replacement);
}

// The language id is cleared first, so a caller that ignores the result reads 0. Without a
// prediction core the answer is kResultFalse, and nothing is reported.
EngineResult EngineCore::findContextLanguage(TokenNode* node, uint8_t* languageId) {
  if (languageId != nullptr) *languageId = 0;
  if (predictionCore_ == nullptr) return kResultFalse;
  return predictionCore_->candidateBuilders().findContextLanguage(*predictionCore_, node,
                                                                  languageId);
}

// Passes the span between two nodes, each with its own offset, to the link file manager. The
// result pointer is cleared before the first test, so it is null when the manager does not exist.
EngineResult EngineCore::buildLinkFiles(TokenNode* first, uint32_t firstOffset, TokenNode* last,
                                        uint32_t lastOffset, uint32_t direction, uint32_t value,
                                        SuggestionEntry** result) {
  if (result != nullptr) *result = nullptr;
  if (linkFileManager_ == nullptr) return missing(__LINE__);
  const EngineResult linked = linkFileManager_->transformSpan(first, firstOffset, last, lastOffset,
                                                              direction, value, result);
  // A failure is also stored as the engine status, besides being returned; a success leaves the
  // earlier status as it was.
  if (linked != kResultSuccess) setEngineResult(static_cast<int>(linked));
  return linked;
}

// Dictionary lists, installation and packages.

EngineResult EngineCore::installData(const char* path, uint32_t value, uint8_t* opened,
                                     uint8_t* flag) {
  // Installing, upgrading, restoring and removing all hand over the address of the folder set in
  // this core's settings. Call the longer variants directly to work with a different set.
  return installDataWithOptions(path, value, opened, &settings_.folderSet, flag);
}

EngineResult EngineCore::upgradeData(const char* path, uint32_t value, uint8_t* opened,
                                     uint8_t* flag) {
  return upgradeDataWithOptions(path, value, opened, &settings_.folderSet, flag);
}

EngineResult EngineCore::restoreData(const char* path, uint32_t value, uint8_t* opened,
                                     uint8_t* flag) {
  return restoreDataWithOptions(path, value, opened, &settings_.folderSet, flag);
}

EngineResult EngineCore::removePackage(uint8_t id, uint16_t value, uint8_t* opened) {
  return removePackageWithFolder(id, value, opened, &settings_.folderSet);
}

// The user dictionary.

EngineResult EngineCore::listUserWordCounts(UserWordCountList* list, uint32_t maximum) {
  if (dictionaryManager_ == nullptr) return missing(__LINE__);
  // A null list is passed on as a null entries pointer, so that list->entries is never formed from
  // null; the dictionary manager decides the result.
  return dictionaryManager_->collectLeastUsedUserWords(list != nullptr ? &list->entries : nullptr,
                                                       maximum);
}

EngineResult EngineCore::listUserWordsByCount(UserWordCountList* list, uint32_t order) {
  if (dictionaryManager_ == nullptr) return missing(__LINE__);
  return dictionaryManager_->collectUserWordUsage(list != nullptr ? &list->entries : nullptr,
                                                  order);
}

// The source is cleared before the test, so it is null and not stale when there is no prediction
// core. That case is returned without a report.
EngineResult EngineCore::getWordSource(WordId word, DictionaryInterface** source) {
  if (source != nullptr) *source = nullptr;
  if (predictionCore_ == nullptr) return kResultMissingObject;
  return predictionCore_->words().getWordSource(word, source);
}

// Saving and folders.

EngineResult EngineCore::getOptions(CoreOptionRecord* record) {
  if (record == nullptr) return reported(kResultBadArgument, __LINE__);
  *record = CoreOptionRecord{};
  // Pairs each stored switch with its bit in the record. setOptions reads the same five bits back,
  // so a new switch has to be added in both places.
  const struct {
    uint8_t on;
    uint32_t bit;
  } switches[] = {{saveProfileOnExit_, kCoreOptionSaveProfile},
                  {saveCachesOnExit_, kCoreOptionSaveCaches},
                  {saveDictionaryFilesOnExit_, kCoreOptionSaveDictionaryFiles},
                  {closeDictionariesOnOpen_, kCoreOptionCloseDictionariesOnOpen},
                  {closeUserDictionaryOnOpen_, kCoreOptionCloseUserDictionaryOnOpen}};
  for (const auto& option : switches) {
    if (option.on != 0) record->flags |= option.bit;
  }
  // The remaining flags describe pending changes, not settings. Without a manager its fields keep
  // the zeros set above. With 3 context updates, for example, contextUpdates is 3 and
  // kCoreOptionContextsUpdated is set; with 0 the bit stays clear.
  if (dictionaryManager_ != nullptr) {
    if (dictionaryManager_->userDictionaryChanged())
      record->flags |= kCoreOptionUserDictionaryChanged;
    record->contextUpdates = dictionaryManager_->contextUpdateCount();
    if (record->contextUpdates != 0) record->flags |= kCoreOptionContextsUpdated;
    record->wordCacheUpdates = dictionaryManager_->wordCacheUpdateCount();
    if (record->wordCacheUpdates != 0) record->flags |= kCoreOptionWordCachesUpdated;
  }
  if (dictionarySetManager_ != nullptr) {
    uint64_t pendingBytes = 0;
    // The byte count is copied only when the query succeeds. After a failure dictionaryChanges
    // stays 0 and the flag stays clear, yet getOptions still returns success.
    if (dictionarySetManager_->pendingWriteBytes(&pendingBytes) == kResultSuccess)
      record->dictionaryChanges = pendingBytes;
    if (record->dictionaryChanges != 0) record->flags |= kCoreOptionDictionariesChanged;
  }
  return kResultSuccess;
}

// Replaces all five switches at once: a bit missing from flags turns its switch off. To change a
// single switch, start from the record getOptions fills in. The bits and counts for pending
// changes are ignored here, so passing them back does no harm.
EngineResult EngineCore::setOptions(const CoreOptionRecord* record) {
  if (record == nullptr) return reported(kResultBadArgument, __LINE__);
  const uint32_t flags = record->flags;
  saveProfileOnExit_ = (flags & kCoreOptionSaveProfile) != 0 ? 1 : 0;
  saveCachesOnExit_ = (flags & kCoreOptionSaveCaches) != 0 ? 1 : 0;
  saveDictionaryFilesOnExit_ = (flags & kCoreOptionSaveDictionaryFiles) != 0 ? 1 : 0;
  closeDictionariesOnOpen_ = (flags & kCoreOptionCloseDictionariesOnOpen) != 0 ? 1 : 0;
  closeUserDictionaryOnOpen_ = (flags & kCoreOptionCloseUserDictionaryOnOpen) != 0 ? 1 : 0;
  return kResultSuccess;
}

EngineResult EngineCore::getModeByte(uint8_t* value) {
  if (value == nullptr) return reported(kResultBadArgument, __LINE__);
  *value = modeByte_;
  return kResultSuccess;
}

// Every value is accepted and stored as it is; getModeByte returns the same byte.
EngineResult EngineCore::setModeByte(uint8_t value) {
  modeByte_ = value;
  return kResultSuccess;
}

EngineResult EngineCore::getDataFolder(NarrowString* folder) {
  if (folder == nullptr) return reported(kResultBadArgument, __LINE__);
  // The caller gets a copy in its own string, so later changes to the core's folder do not reach
  // it.
  if (!folder->assign(profileFolder_)) return reported(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}

// Words.

EngineResult EngineCore::getWordDetails(WordId word, WordDetails* details) {
  // The word queries answer kResultNoManager when there is no prediction core, unlike most
  // operations here, and do so without a report.
  if (predictionCore_ == nullptr) return kResultNoManager;
  return predictionCore_->words().getWordDetails(word, details);
}

EngineResult EngineCore::findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                                      uint8_t* found) {
  if (predictionCore_ == nullptr) return kResultNoManager;
  return predictionCore_->findWordInActiveDictionaries(word, shortText, found);
}

// The id is cleared before any test, so it reads 0 on both early returns. A missing prediction
// core is returned quietly, while a null text is reported.
EngineResult EngineCore::lookupWordForLanguage(WordId* word, const WideString* text,
                                               uint32_t mode) {
  if (word != nullptr) *word = 0;
  if (predictionCore_ == nullptr) return kResultNoManager;
  if (text == nullptr) return missing(__LINE__);
  return predictionCore_->words().lookupWordForLanguage(word, *text, mode);
}

// Mode 1 reads value as a key code and mode 2 as a group. Any other mode, 0 included, takes it as
// a character. A null answer also stands for a core without a key map index.
const KeyMapIndexEntry* EngineCore::getKeyAlternatives(uint32_t value, uint32_t mode) {
  const KeyMapIndex* index = keyMapIndex();
  if (index == nullptr) return nullptr;
  if (mode == 1) return index->findByKeyCode(value);
  if (mode == 2) return index->findByGroup(value);
  uint64_t count = 0;
  // Only the low 16 bits form the character, so 0x10041 is looked up as 0x0041. The count is
  // needed for the call but is not handed to the caller.
  return index->findByCharacterOrLower(static_cast<char16_t>(value), &count);
}

// A missing core and a null list give the same unreported result, so the caller cannot tell them
// apart.
EngineResult EngineCore::getActiveLanguageIds(ActiveLanguageList* ids) {
  if (predictionCore_ == nullptr || ids == nullptr) return kResultMissingObject;
  return predictionCore_->languages().getActiveLanguageIds(ids);
}

// The code pointer is set to null first, so it holds no old value if the core is missing.
EngineResult EngineCore::getActiveLanguageCode(const char16_t** code) {
  if (code != nullptr) *code = nullptr;
  if (predictionCore_ == nullptr || code == nullptr) return kResultMissingObject;
  return predictionCore_->languages().currentLanguageCode(code);
}

EngineResult EngineCore::clearWordLists() {
  if (predictionCore_ == nullptr) return kResultMissingObject;
  return predictionCore_->clearWordLists();
}

// Options by number, casing and the dictionary states.

EngineResult EngineCore::selectCasingForWord(uint8_t id, WordId word) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->words().selectCasingForWord(id, word);
}

// The reset goes through a free function that takes no argument, so its effect is not tied to this
// one engine core. It needs no other object and cannot fail.
EngineResult EngineCore::resetCaseFolding() {
  resetTurkishCasing();
  return kResultSuccess;
}

// Returns null when there is no dictionary manager. Callers have to test for that, as setInputMode
// does before it asks whether a language is disabled.
DictionaryStateTable* EngineCore::dictionaryStateTable() {
  return dictionaryManager_ != nullptr ? dictionaryManager_->stateTable() : nullptr;
}

EngineResult EngineCore::applyDictionaryStates() {
  if (dictionaryManager_ == nullptr) return kResultMissingObject;
  return dictionaryManager_->applyDictionaryStates();
}

// Protected words and the current language.

EngineResult EngineCore::setProtectedWord(WordId word) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->setProtectedWord(word);
}

// Returns 0 when there is no prediction core, so a caller cannot take 0 as proof that a language
// was read.
uint8_t EngineCore::currentLanguageId() {
  return predictionCore_ != nullptr ? predictionCore_->words().currentLanguageId() : 0;
}

// Intents, languages and the CJK conversions.

EngineResult EngineCore::convertReadingToSentence(const char16_t* keys, uint64_t count,
                                                  char16_t* sentence, uint64_t capacity) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->convertKeysToSentence(keys, count, sentence, capacity);
}

// Makes the same call, with the same argument, as setInputMode on entering a conversion mode, but
// leaves the phrase slots alone. Without a prediction core it does nothing.
void EngineCore::resetSentenceLattice() {
  if (predictionCore_ != nullptr) predictionCore_->conversionWorkingState().resetSentenceLattice(0);
}

// The return type has no room for a result code, so a missing bridge is reported and the caller
// sees only null.
const uint8_t* EngineCore::cjkBridgeQuery(uint32_t index, uint8_t option, int32_t position) {
  if (cjkBridge_ == nullptr) {
    missing(__LINE__);
    return nullptr;
  }
  return cjkBridge_->selectionKeyCounts(index, option, position);
}

// Without a bridge the mask is dropped and success is returned. The core keeps no copy, so a
// caller has to set it again once a bridge exists; setEnglishMix behaves in the same way.
EngineResult EngineCore::setCjkInputOption(uint32_t value) {
  if (cjkBridge_ == nullptr) return kResultSuccess;
  return cjkBridge_->setFuzzySyllableMask(value);
}

EngineResult EngineCore::setEnglishMix(uint32_t value) {
  if (cjkBridge_ != nullptr) cjkBridge_->setEnglishMix(value);
  return kResultSuccess;
}

// Always succeeds. The answer is 0 unless a bridge exists and says otherwise, and a nonzero answer
// from the bridge is turned into exactly 1.
EngineResult EngineCore::isEnglishMixActive(uint8_t* active) {
  if (active != nullptr) *active = 0;
  if (cjkBridge_ != nullptr && active != nullptr) {
    *active = cjkBridge_->isEnglishMixActive() != 0 ? 1 : 0;
  }
  return kResultSuccess;
}

// The flag selects which object does the counting, and only that object has to exist. With the
// flag set, the prediction core counts one reading and count is not used; otherwise the bridge
// receives count. Both paths keep just the low 16 bits of index.
EngineResult EngineCore::phraseUse(uint32_t index, uint8_t userFlag, uint32_t count) {
  if (userFlag != 0) {
    if (predictionCore_ == nullptr) return missing(__LINE__);
    return predictionCore_->countReadingUse(static_cast<uint16_t>(index));
  }
  if (cjkBridge_ == nullptr) return missing(__LINE__);
  return cjkBridge_->incrementPhraseCount(static_cast<uint16_t>(index), count);
}

EngineResult EngineCore::cjkBridgeLookup(InputRecord* input, uint64_t keyPosition,
                                         uint32_t toneState, uint16_t* mark) {
  if (cjkBridge_ == nullptr) return missing(__LINE__);
  return cjkBridge_->toneMarkForInput(input, keyPosition, toneState, mark);
}

EngineResult EngineCore::cjkBridgeConvert(uint32_t index, uint8_t severalReadings, char16_t* buffer,
                                          uint32_t capacity, uint32_t* written,
                                          uint32_t readingCount, uint32_t value) {
  if (cjkBridge_ == nullptr) return missing(__LINE__);
  return cjkBridge_->selectionReading(index, severalReadings, buffer, capacity, written,
                                      readingCount, value);
}

// The query is both input and output: the reading, code lengths, dictionary id, codes and input
// type go in, and the word, the text-found mark and the record index are written back into the
// same record.
EngineResult EngineCore::findUserReading(UserReadingQuery* query) {
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  // The search runs on the dictionary manager's user dictionary, but the prediction core must have
  // one as well. If either is absent the call ends before query is looked at.
  if (predictionCore_ == nullptr || predictionCore_->userDictionary() == nullptr || user == nullptr)
    return kResultMissingObject;
  if (query == nullptr) return reported(kResultBadArgument, __LINE__);
  return user->findReading(query->reading, query->codeLengths, query->dictionaryId, query->codes,
                           &query->word, &query->textFound, &query->recordIndex, query->inputType);
}

// Resets the prediction core's conversion state through resetConversionState, a different call
// from the release and init pair used by setInputMode.
EngineResult EngineCore::resetRequestState() {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->conversionWorkingState().resetConversionState();
}

// Application categories.

uint32_t EngineCore::defaultAppCategory() { return appCategoryMap_.defaultCategory(); }

// Reads the map directly and needs no prediction core. In the fixed state the core was given the
// default category instead, so this value can differ from the one in use there.
uint32_t EngineCore::currentAppCategory() { return appCategoryMap_.currentCategory(); }

EngineResult EngineCore::setAppCategoryOption(uint32_t value) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->setAppCategoryWeighting(static_cast<int32_t>(value));
}

// Returns the mode that setAppMapState stored in the map; 2 is the state in which the default
// category is used.
uint32_t EngineCore::appMapState() { return appCategoryMap_.mode(); }

// Without a prediction core the answer is kResultFalse, not the missing-object result that
// setSearchMode gives.
EngineResult EngineCore::setLearningSuspended(uint8_t flag) {
  if (predictionCore_ == nullptr) return kResultFalse;
  return predictionCore_->setLearningSuspended(flag);
}

EngineResult EngineCore::setSearchMode(uint8_t mode) {
  if (predictionCore_ == nullptr) return kResultMissingObject;
  return predictionCore_->setSearchMode(mode);
}

// Intents.

EngineResult EngineCore::queryIntents(TrendingCategoryHolder* categories) {
  // The engine is tested before the holder, and only a missing engine is reported; a null holder
  // is returned as an error without a report.
  if (intentEngine_ == nullptr) return missing(__LINE__);
  if (categories == nullptr) return kResultMissingObject;
  // No trending category leaves the holder empty: an answer, not a failure.
  intentEngine_->getTrendingCategories(categories);
  return kResultSuccess;
}

EngineResult EngineCore::buildKanaReading(InputRecord* input) {
  if (predictionCore_ == nullptr) return kResultMissingObject;
  return predictionCore_->buildKanaReading(input);
}

EngineResult EngineCore::setInputTypeOption(uint32_t value) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->setInputTypeOption(value);
}

// Any nonzero value is passed on as 1. Without a prediction core the request is dropped and still
// counts as a success.
EngineResult EngineCore::setAutoTextEnabled(uint32_t value) {
  if (predictionCore_ == nullptr) return kResultSuccess;
  return predictionCore_->setAutoTextEnabled(value != 0 ? 1 : 0);
}

// The folder is handed straight to the dictionary manager. With no manager it is not kept for
// later, although the call succeeds.
EngineResult EngineCore::setRestoreSourceFolder(const char* folder) {
  if (dictionaryManager_ != nullptr) dictionaryManager_->setRestoreSourceFolder(folder);
  return kResultSuccess;
}

EngineResult EngineCore::completeInSecondaryLanguage(const uint16_t* keyCodes, uint16_t count,
                                                     TokenNode* node, CandidateRequest* request) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // Nothing typed, or no list to fill, is a success with no completions. The test also protects
  // the copy and the swaps below, which use these pointers unchecked.
  if (keyCodes == nullptr || count == 0 || request == nullptr || request->candidates == nullptr)
    return kResultSuccess;
  char16_t typed[kWordTextUnits] = {};
  // One unit is held back for the terminator, which the zeroed array already supplies. A count of
  // kWordTextUnits + 5 is cut to kWordTextUnits - 1, and a shorter count is copied whole.
  const uint16_t length = std::min<uint16_t>(count, kWordTextUnits - 1);
  std::copy_n(keyCodes, length, typed);
  // The request's list takes the completions up to the request's count; it keeps its entries
  // whatever the result, since the working list gives them back before it goes.
  SuggestionOutputList output(request->wantedCount);
  // The swap moves the caller's entries into the working list without copying them. If the caller
  // had 3, output starts with those 3 and the caller's list holds what output had.
  output.entries.swap(*request->candidates);
  const EngineResult result =
      predictionCore_->completeInSecondaryDictionary(typed, length, node, &output);
  // Has to run on failure too, so no return may be placed between the two swaps; otherwise the
  // caller's entries would be destroyed together with output.
  output.entries.swap(*request->candidates);
  return result;
}

// Uses a static test of PredictionCore, so it works without a prediction core object, and turns
// its answer into exactly 1 or 0.
uint8_t EngineCore::isAllDigits(const char16_t* text) {
  return PredictionCore::isAllDigits(text) ? 1 : 0;
}

// Works on the whole word list in one call; words and values go to the emoji part of the
// prediction core untested, so a null values pointer is left for it to handle.
EngineResult EngineCore::findEmojiForWords(const std::vector<WideString>& words,
                                           std::vector<uint16_t>* values) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->emoji().findEmojiForWordList(words, values);
}

