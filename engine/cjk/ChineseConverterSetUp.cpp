// The converter object, its set-up, language and mode switching, and loading and unloading.
#include <cstring>

#include "ChineseConverter.h"
#include "EngineAllocation.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/install/DictionarySetManager.h"

// Takes the converter from an empty object to loaded tables and back. Language and input type
// choose the file prefix and suffix, the bound dictionary's data version sets the table counts,
// and loadData then fills the tries and phrase tables. close() writes usage counts back before it
// unloads, while unload() just empties the tables. loaded_ becomes 1 when a load has gone through,
// and the searches of the first trie test it. The manager and the dictionary are borrowed
// pointers, which the destructor does not free.
bool isPinyinType(uint32_t inputType) {
  return inputType == kInputTypePinyin || inputType == kInputTypePinyinSentence;
}

// Null marks a language without Chinese files: loadLanguage then falls back to mode 1, and
// attachDictionarySet keeps the manager but binds no dictionary.
const char* chineseFilePrefix(uint8_t languageId) {
  switch (languageId) {
    case kLanguageSimplifiedChinese:
      return "chicn";
    case kLanguageTraditionalChinese:
      return "chitw";
    case kLanguageHongKongChinese:
      return "chihk";
    default:
      return nullptr;
  }
}

namespace {

// The plain and sentence types of a method read the same files. The empty suffix of other types
// also makes buildDataPaths leave out .iv.
const char* methodSuffix(uint32_t inputType) {
  switch (inputType) {
    case kInputTypePinyin:
    case kInputTypePinyinSentence:
      return "_PY";
    case kInputTypeZhuyin:
    case kInputTypeZhuyinSentence:
      return "_ZY";
    case kInputTypeCangjie:
      return "_CJ";
    case kInputTypeStroke:
      return "_BH";
    case kInputTypeQuickCangjie:
      return "_QCJ";
    default:
      return "";
  }
}

}  // namespace

ChineseConverter::~ChineseConverter() {
  unload();
  freeArrays();
  dropEnglishData();
}

bool ChineseConverter::copyDirectory(const NarrowString& directory) {
  return phrasefile::copyFolder(directory, dataDirectory_);
}

// The folder is copied first because loadLanguage builds its paths from dataDirectory_. Modes
// without tables leave loaded_ at 0, so a repeated call for them runs loadLanguage again.
EngineResult ChineseConverter::setUp(uint32_t inputType, const NarrowString& dataDirectory,
                                     uint8_t languageId) {
  if (!copyDirectory(dataDirectory)) return kResultFalse;
  if (languageId == languageId_ && inputType == inputMode_ && loaded_ == 1) return kResultSuccess;
  languageId_ = languageId;
  return loadLanguage(inputType, languageId);
}

EngineResult ChineseConverter::loadLanguage(uint32_t inputType, uint8_t languageId) {
  // Closing comes before the paths and the dictionary change, so the counts are written back while
  // the old ones are still in place.
  if (loaded_ == 1) close();
  dropEnglishData();
  loaded_ = 0;
  inputMode_ = inputType;
  if (inputType == 1) {
    dictionary_ = nullptr;
    return kResultSuccess;
  }
  const char* prefix = chineseFilePrefix(languageId);
  if (prefix == nullptr) {
    inputMode_ = 1;
    dictionary_ = nullptr;
    return kResultSuccess;
  }
  buildDataPaths(prefix, inputMode_);
  // Success does not prove that tables are loaded: without a manager, or with no info found below,
  // loaded_ stays 0.
  if (dictionarySetManager_ == nullptr) return kResultSuccess;
  DictionaryInfo* info = nullptr;
  EngineResult result = dictionarySetManager_->findDictionaryById(languageId, &info, 0, 0);
  if (result != kResultSuccess) return result;
  if (info != nullptr) {
    dictionary_ = info->dictionary.get();
    result = loadData();
    if (result == kResultSuccess) setSentenceMode(inputMode_);
  }
  // English mixing is an extra: its data failing to load leaves the set-up's result alone.
  if (result == kResultSuccess && inputMode_ == kInputTypePinyin && englishMix_ == 1) {
    loadEnglishData();
  }
  return result;
}

// Binds the dictionary without loading its tables. A language without a prefix, or a failed
// lookup, leaves an earlier binding in place.
EngineResult ChineseConverter::attachDictionarySet(DictionarySetManager** manager,
                                                   uint8_t languageId) {
  if (manager == nullptr || *manager == nullptr) return kResultNotServed;
  dictionarySetManager_ = *manager;
  if (chineseFilePrefix(languageId) == nullptr) return kResultSuccess;
  DictionaryInfo* info = nullptr;
  const EngineResult result = dictionarySetManager_->findDictionaryById(languageId, &info, 0, 0);
  if (result == kResultSuccess && info != nullptr) dictionary_ = info->dictionary.get();
  return result;
}

const char* ChineseConverter::boundFilePrefix() const {
  // Without a bound dictionary there is no language to choose the files by.
  uint8_t id = 0;
  if (dictionary_ == nullptr || dictionary_->getDictionaryId(&id) != kResultSuccess) {
    return nullptr;
  }
  return id == kLanguageJapanese ? "jpnjp" : chineseFilePrefix(id);
}

// Looks for the first key trie alone and loads nothing. With folder data, a Simplified Chinese
// dictionary and Pinyin, the path is data/Dictionaries/chicn_PY1.dic.
EngineResult ChineseConverter::checkTablesPresent(uint32_t inputType,
                                                  const NarrowString& dataDirectory) const {
  const char* prefix = boundFilePrefix();
  if (prefix == nullptr) return kResultNotServed;
  char firstTrie[kZOMPalPathCapacity];
  phrasefile::joinPath(firstTrie, {dataDirectory.cStr() != nullptr ? dataDirectory.cStr() : "", "/",
                                   "Dictionaries", "/", prefix, methodSuffix(inputType), "1.dic"});
  ZOMPalContext context;
  return firstTrie[0] != 0 && ZOMPal_FileExists(&context, firstTrie) ? kResultSuccess
                                                                     : kResultKeyTrieMissing;
}

// Needs a dictionary bound earlier, since its id picks the language. The old tables are closed
// before the new ones are read, so a failed load leaves none in use.
EngineResult ChineseConverter::reloadFromFolder(uint32_t inputType,
                                                const NarrowString& dataDirectory) {
  if (!copyDirectory(dataDirectory)) return kResultFalse;
  if (dictionary_ == nullptr) return kResultNotServed;
  if (loaded_ == 1) {
    close();
    unloadData();
  }
  const char* prefix = boundFilePrefix();
  if (prefix == nullptr) return kResultNotServed;
  buildDataPaths(prefix, inputType);
  const EngineResult result = loadData();
  if (result == kResultSuccess) loaded_ = 1;
  return result;
}

void ChineseConverter::close() {
  // This must come before unload(), which clears the counts; if writing fails, keepUnsavedCounts()
  // runs while they are still in memory.
  if (loaded_ == 1 && writeBackUsageCounts() != kResultSuccess) keepUnsavedCounts();
  unload();
  loaded_ = 0;
}

void ChineseConverter::unloadData() {
  unload();
  loaded_ = 0;
}

EngineResult ChineseConverter::dictionaryLanguage(uint8_t* out) {
  if (out == nullptr) return kResultMissingObject;
  *out = 0;
  if (dictionary_ == nullptr) return kResultMissingObject;
  dictionary_->getDictionaryId(out);
  return kResultSuccess;
}

void ChineseConverter::setSentenceMode(uint32_t inputType) {
  sentenceMode_ =
      (inputType == kInputTypePinyinSentence || inputType == kInputTypeZhuyinSentence) ? 1 : 0;
}

// Both paths stay as built until the next call, so changing dataDirectory_ alone does not move
// them.
void ChineseConverter::buildDataPaths(const char* prefix, uint32_t inputType) {
  const char* suffix = methodSuffix(inputType);
  phrasefile::joinPath(basePath_, {dataDirectory_, "/", "Dictionaries", "/", prefix, suffix});
  phrasefile::joinPath(tablePath_, {dataDirectory_, "/", "Dictionaries", "/", prefix, suffix,
                                    *suffix != 0 ? ".iv" : ""});
}

// trieCount_ must stay one below tableCount_. containsPhrase looks up a phrase of n characters in
// trie n - 1 and lets n reach tableCount_ - 1, so version 1 serves up to 4 characters and other
// versions up to 5.
void ChineseConverter::configureTableSet(uint16_t dataVersion) {
  if (dataVersion == 1) {
    tableCount_ = 5;
    countTableCount_ = 2;
    sectionCount_ = 7;
    trieCount_ = 4;
  } else {
    tableCount_ = 6;
    countTableCount_ = 3;
    sectionCount_ = 9;
    trieCount_ = 5;
  }
}

EngineResult ChineseConverter::loadData() {
  uint32_t version = 2;
  if (dictionary_ == nullptr || dictionary_->getDataVersion(&version) != kResultSuccess) {
    version = 2;
  }
  configureTableSet(static_cast<uint16_t>(version & 0xFFFF));
  // unload() goes by the sizes the arrays were made with, so the counts changed just above do not
  // mislead it.
  if (hasLoadedEntries()) unload();
  EngineResult result = loadKeyTries();
  if (result != kResultSuccess) return result;
  result = loadPhraseTables();
  // Only stroke input keeps these indexes, so strokeList() gives null in other modes. The result
  // is checked afterwards so that they go even when the phrase tables failed.
  if (inputMode_ != kInputTypeStroke) {
    delete[] strokeIndex_;
    delete[] strokeExtraIndex_;
    strokeIndex_ = nullptr;
    strokeExtraIndex_ = nullptr;
  }
  if (result != kResultSuccess) return result;
  loadedTableCount_ = tableCount_;
  // Set last, because isKeyOfFirstTrie refuses to search until it is 1.
  loaded_ = 1;
  return kResultSuccess;
}

bool ChineseConverter::hasLoadedEntries() const {
  if (!extraTable_.empty()) return true;
  if (phraseTables_ == nullptr) return false;
  for (uint16_t i = 0; i < arrayTrieCount_; ++i) {
    if (!phraseTables_[i].empty()) return true;
  }
  return false;
}

// Every array is dropped whole: the loaded count only tells how many members were filled, and an
// unload with nothing loaded must not reach below the first member.
EngineResult ChineseConverter::unload() {
  keySearches_.clear();
  ++dataLoads_;
  if (tries_ != nullptr) {
    for (uint16_t i = 0; i < arrayTrieCount_; ++i) tries_[i].clear();
  }
  if (phraseTables_ != nullptr) {
    for (uint16_t i = 0; i < arrayTrieCount_; ++i) phraseTables_[i].clear();
  }
  if (strokeIndex_ != nullptr) {
    for (uint16_t i = 0; i < arrayTrieCount_; ++i) {
      strokeIndex_[i].clear();
      strokeExtraIndex_[i].clear();
    }
  }
  extraTable_.clear();
  tableImage_.release();
  if (usageCounts_ != nullptr) {
    for (uint16_t k = 0; k < arrayCountTables_; ++k) usageCounts_[k].clear();
  }
  return kResultSuccess;
}

void ChineseConverter::freeArrays() {
  keySearches_.clear();
  extraTable_.clear();
  tableImage_.release();
  delete[] tries_;
  delete[] phraseTables_;
  delete[] usageCounts_;
  delete[] strokeIndex_;
  delete[] strokeExtraIndex_;
  tries_ = nullptr;
  phraseTables_ = nullptr;
  usageCounts_ = nullptr;
  strokeIndex_ = nullptr;
  strokeExtraIndex_ = nullptr;
  arrayTrieCount_ = 0;
  arrayCountTables_ = 0;
}

// Overwrites tries_ without freeing it, so an old array must be gone by now. The recorded size
// also bounds the loops over the phrase tables and stroke indexes.
bool ChineseConverter::createTries() {
  tries_ = new (kEngineAlloc) SuccinctTrie[trieCount_];
  if (tries_ == nullptr) return false;
  arrayTrieCount_ = trieCount_;
  return true;
}

// The pointer leads into strokeIndex_ and is no longer valid after unload() or freeArrays().
const std::vector<uint32_t>* ChineseConverter::strokeList(size_t trie, size_t sum) const {
  if (strokeIndex_ == nullptr || trie >= arrayTrieCount_ || sum >= kStrokeSumLimit) return nullptr;
  if (strokeIndex_[trie].size() <= sum) return nullptr;
  return &strokeIndex_[trie][sum];
}

void ChineseConverter::resetWorkBuffers() {
  workBuffers_[0].reset();
  workBuffers_[1].reset();
}

void ChineseConverter::resetWorkBuffer(ConversionWorkBuffer* buffer) {
  if (buffer != nullptr) buffer->reset();
}
