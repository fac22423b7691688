// Correction rule files of the language dictionaries: the key-sequence file (".vqn") that a
// dictionary's word prefix index (".itn") writes for the attached key map, built on demand,
// loaded into the dictionary, unloaded and deleted.
//
// Names: "<folder>/<name>[_<layout name>][<layout number as %03d>].vqn", the layout name only
// with the per-key-map option, the number only when it is not 0; the prefix index is
// "<folder>/<name>.itn", for the CJK ids "<name>_<input suffix>.itn" after the input type of the
// dictionary's CJK bridge. Without a key map, or for a CJK dictionary without a bridge or under
// an input type without a suffix, nothing is built or loaded and the answer is 1.
//
// A CJK index is built from the readings of the dictionary's own tables for the input type: when
// the bridge serves another dictionary (or nothing yet) it is lent this one, loads its tables from
// the data folder and goes back afterwards. A dictionary without tables for the input type (the
// Simplified Chinese one under Zhuyin, the Japanese one under any Chinese type) has nothing to
// build from: like a type without a suffix it gets no rules, and the answer is 1, so that the
// other dictionaries keep theirs and a key map change goes through.
//
// A build commits the correction file to the disk and hands the record the file opened for
// reading; a load takes that file, or opens the file of the path when no build ran since the
// last load.
#include <cstdio>
#include <memory>

#include "EngineAllocation.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/SetReports.h"
#include "input/KeyMapIndex.h"

using dictionaryset::checkJoinedPath;
using dictionaryset::joinPath;
using dictionaryset::report;
using dictionaryset::reportWithText;

namespace {

struct InputSuffix {
  uint32_t inputType;
  const char* suffix;
};

constexpr InputSuffix kPrefixIndexSuffixes[] = {{2, "_PY"},   {64, "_PY"},  {4, "_ZY"},
                                                {128, "_ZY"}, {8, "_CJ"},   {16, "_BH"},
                                                {32, "_QCJ"}, {256, "_KN"}, {512, "_RJ"}};

constexpr uint32_t kAlphabeticInput = 1;

const char* prefixIndexSuffix(uint32_t inputType) {
  for (const InputSuffix& entry : kPrefixIndexSuffixes) {
    if (entry.inputType == inputType) return entry.suffix;
  }
  return nullptr;
}

// The word prefix index of the dictionary's words or, for a CJK dictionary, of its readings;
// *noTables when the CJK bridge has no tables of the dictionary for its input type.
EngineResult buildPrefixIndex(WordPrefixIndex* index, CompressedDictionary* dictionary, bool cjk,
                              const char* dataFolder, bool* noTables) {
  CjkBridgeInterface* bridge = cjk ? dictionary->cjkBridge() : nullptr;
  const bool lend = bridge != nullptr && !bridge->isReadyForInputType(dictionary);
  if (lend) {
    EngineResult loaded = bridge->attachDictionary(dictionary);
    if (loaded == kResultSuccess) loaded = bridge->loadForInputType(dataFolder);
    if (loaded != kResultSuccess) {
      bridge->unloadTables();
      *noTables = true;
      return loaded;
    }
  }
  const EngineResult result = index->build(dictionary);
  if (lend) bridge->unloadTables();
  return result;
}

CompressedDictionary* compressedOf(const DictionaryInfo* record) {
  if (record == nullptr || record->dictionary == nullptr ||
      record->dictionary->typeTag() != CompressedDictionary::classTag()) {
    return nullptr;
  }
  return static_cast<CompressedDictionary*>(record->dictionary.get());
}

}  // namespace

EngineResult DictionarySetManager::correctionFilePath(const DictionaryInfo* record,
                                                      NarrowString* path) const {
  if (record == nullptr || path == nullptr || keyMap_ == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  bool joined = joinPath(path, dictionariesFolder(), record->name.cStr(), "");
  const char* layoutName = keyMap_->layoutName();
  if (joined && perKeyMapCorrectionFiles_ && layoutName[0] != '\0') {
    joined = path->append('_') && path->append(layoutName);
  }
  if (joined && keyMap_->layoutNumber() != 0) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", keyMap_->layoutNumber());
    joined = path->append(number);
  }
  joined = joined && path->append(".vqn");
  return checkJoinedPath(joined, *path, __LINE__);
}

EngineResult DictionarySetManager::prefixIndexPath(const DictionaryInfo* record, NarrowString* path,
                                                   bool* skip) const {
  *skip = false;
  const char* suffix = "";
  if (isCjkDictionaryId(record->dictionaryId)) {
    const CompressedDictionary* dictionary = compressedOf(record);
    const CjkBridgeInterface* bridge = dictionary != nullptr ? dictionary->cjkBridge() : nullptr;
    suffix = bridge != nullptr ? prefixIndexSuffix(bridge->inputType()) : nullptr;
    if (suffix == nullptr) {
      *skip = true;
      return kResultSuccess;
    }
  }
  const bool joined =
      joinPath(path, dictionariesFolder(), record->name.cStr(), suffix) && path->append(".itn");
  return checkJoinedPath(joined, *path, __LINE__);
}

EngineResult DictionarySetManager::loadCorrectionRules(DictionaryInfo* record) {
  if (record == nullptr) return report(kResultMissingObject, __LINE__);
  if (record->kind == kDictionaryKindUser) return kResultSuccess;
  CompressedDictionary* dictionary = compressedOf(record);
  if (dictionary == nullptr) return report(kResultMissingObject, __LINE__);
  if (keyMap_ == nullptr) return kResultSuccess;
  NarrowString correctionPath;
  EngineResult result = correctionFilePath(record, &correctionPath);
  if (result != kResultSuccess) return result;
  const bool built = forceCorrectionFiles_ || !ZOMPal_FileExists(&context_, correctionPath.cStr());
  if (built) {
    bool skip = false;
    result = buildCorrectionFileFor(record, correctionPath, &skip);
    if (result != kResultSuccess || skip) return result;
  }
  result = loadCorrectionFile(record, dictionary, correctionPath);
  if (result != kResultSuccess && !built) {
    // The file on the disk is a cache derived from the prefix index: one made for another key
    // map (the languages share its name), for another version of the dictionary, or damaged is
    // made again rather than keep the dictionary from loading.
    reportWithText(result, __LINE__, correctionPath.cStr());
    bool skip = false;
    result = buildCorrectionFileFor(record, correctionPath, &skip);
    if (result != kResultSuccess || skip) return result;
    result = loadCorrectionFile(record, dictionary, correctionPath);
  }
  if (result != kResultSuccess) return reportWithText(result, __LINE__, correctionPath.cStr());
  record->correctionRulesLoaded = 1;
  return kResultSuccess;
}

EngineResult DictionarySetManager::buildCorrectionFileFor(DictionaryInfo* record,
                                                          const NarrowString& correctionPath,
                                                          bool* skip) {
  NarrowString indexPath;
  const EngineResult result = prefixIndexPath(record, &indexPath, skip);
  if (result != kResultSuccess || *skip) return result;
  return buildCorrectionFile(record, correctionPath.cStr(), indexPath.cStr(), skip);
}

EngineResult DictionarySetManager::loadCorrectionFile(DictionaryInfo* record,
                                                      CompressedDictionary* dictionary,
                                                      const NarrowString& correctionPath) {
  dictionary->unloadCorrectionRules();
  ZOMPalFile* file = std::exchange(record->correctionFile, nullptr);
  if (file == nullptr) file = ZOMPal_OpenFileForRead(&context_, correctionPath.cStr());
  return dictionary->loadCorrectionRules(file, keyMap_, correctionPath.cStr());
}

EngineResult DictionarySetManager::loadCorrectionRulesForInputType(uint32_t inputType, uint8_t id) {
  if (inputType == kAlphabeticInput) return kResultSuccess;
  for (const auto& record : dictionaries_) {
    if (record->dictionaryId == id) return loadCorrectionRules(record.get());
  }
  return report(kResultNothingFound, __LINE__);
}

EngineResult DictionarySetManager::unloadAllCorrectionRules() {
  for (const auto& record : dictionaries_) {
    CompressedDictionary* dictionary = compressedOf(record.get());
    if (record->kind != kDictionaryKindCompressed || dictionary == nullptr) continue;
    dictionary->unloadCorrectionRules();
    record->correctionRulesLoaded = 0;
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::writeCorrectionFile(DictionaryInfo* record,
                                                       WordPrefixIndex* index,
                                                       const char* correctionPath) {
  ZOMPalFile* written = nullptr;
  EngineResult result =
      index->writeKeySequenceFile(&written, correctionPath, keyMap_, keyMap_->keyboardType());
  if (result == kResultSuccess) result = ZOMPal_CloseFile(&context_, written);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, correctionPath);
  record->dropCorrectionFile();
  record->correctionFile = ZOMPal_OpenFileForRead(&context_, correctionPath);
  if (record->correctionFile == nullptr) {
    return reportWithText(kResultFileOpenFailed, __LINE__, correctionPath);
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::buildCorrectionFile(DictionaryInfo* record,
                                                       const char* correctionPath,
                                                       const char* prefixIndexPath,
                                                       bool* noTables) {
  bool ignored = false;
  bool& skipped = noTables != nullptr ? *noTables : ignored;
  skipped = false;
  if (record == nullptr || correctionPath == nullptr || prefixIndexPath == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  CompressedDictionary* dictionary = compressedOf(record);
  if (dictionary == nullptr || keyMap_ == nullptr) return kResultSuccess;
  const bool cjk = isCjkDictionaryId(record->dictionaryId);
  if (cjk && dictionary->cjkBridge() == nullptr) return kResultSuccess;
  record->dropCorrectionFile();
  WordPrefixIndex* index = createEngineObject<WordPrefixIndex>();
  if (index == nullptr) return report(kResultOutOfMemory, __LINE__);
  dictionary->setPrefixIndex(index);
  EngineResult result = index->loadFile(prefixIndexPath);
  if (result == kResultSuccess && !cjk) {
    result = index->checkAgainstDictionary(dictionary);
    if (result != kResultSuccess) reportWithText(result, __LINE__, prefixIndexPath);
  }
  if (result != kResultSuccess) {
    result = buildPrefixIndex(index, dictionary, cjk, dataFolder(), &skipped);
    if (result == kResultSuccess) {
      index->saveFile(prefixIndexPath);
    } else {
      reportWithText(result, __LINE__, prefixIndexPath);
    }
    if (skipped) {
      index->releaseBuildTables();
      return kResultSuccess;
    }
  }
  if (result == kResultSuccess) result = writeCorrectionFile(record, index, correctionPath);
  index->releaseBuildTables();
  return result;
}

EngineResult DictionarySetManager::deleteCorrectionFiles(DictionaryInfo* record,
                                                         uint8_t deleteIndex,
                                                         uint8_t deleteCorrection) {
  if (record == nullptr || record->name.isEmpty()) return report(kResultMissingObject, __LINE__);
  EngineResult result = kResultSuccess;
  if (deleteCorrection) {
    result =
        transferCompanionFiles(dictionariesFolder(), nullptr, record->name.cStr(), 1, 0, ".vqn");
  }
  if (result == kResultSuccess && deleteIndex) {
    NarrowString indexPath;
    result =
        checkJoinedPath(joinPath(&indexPath, dictionariesFolder(), record->name.cStr(), ".itn"),
                        indexPath, __LINE__);
    if (result == kResultSuccess) result = ZOMPal_DeleteFile(&context_, indexPath.cStr(), 1);
    if (result != kResultSuccess) reportWithText(result, __LINE__, indexPath.cStr());
  }
  return result;
}
