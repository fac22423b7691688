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
//
// Beside each file it builds, the manager keeps a sources record, "<correction file>.src": the
// u32 checksum of what the file was made from (its path, the prefix index's path, the dictionary's
// id and data version, the keyboard type and the keys of every character of the key map), then
// the u32 CRC-32 of the file's bytes, both in host order. A key map activation asks for a refresh
// rather than a forced build: a file whose record matches is loaded as it is, since a build would
// write the same bytes. A missing, short or stale record, or a file changed since, means a build.
#include <cstdio>
#include <cstring>
#include <memory>

#include "EngineAllocation.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/SetReports.h"
#include "input/KeyMapIndex.h"
#include "zomcode/zomcrc32.h"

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
constexpr uint32_t kSourcesRecordBytes = 8;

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

uint32_t sourcesChecksum(const DictionaryInfo& record, const NarrowString& correctionPath,
                         const NarrowString& indexPath, const KeyMapIndex& keyMap) {
  ZOMCrc32Context crc;
  ZOMCrc32_InitDefault(&crc);
  ZOMCrc32_Update(&crc, correctionPath.cStr(), correctionPath.length() + 1);
  ZOMCrc32_Update(&crc, indexPath.cStr(), indexPath.length() + 1);
  ZOMCrc32_Update(&crc, &record.dictionaryId, sizeof record.dictionaryId);
  ZOMCrc32_Update(&crc, &record.dataVersion, sizeof record.dataVersion);
  const uint16_t keyboardType = keyMap.keyboardType();
  ZOMCrc32_Update(&crc, &keyboardType, sizeof keyboardType);
  const KeyMapIndexTable& characters = keyMap.characterTable();
  for (uint64_t i = 0; i < characters.count; ++i) {
    const KeyMapIndexEntry& entry = characters.entries[i];
    ZOMCrc32_Update(&crc, &entry.character, sizeof entry.character);
    ZOMCrc32_Update(&crc, &entry.keyCode, sizeof entry.keyCode);
  }
  return ZOMCrc32_GetValue(&crc);
}

uint32_t recordValue(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t contentChecksum(const ZOMPalFile& file) {
  return ZOMCrc32_ComputeDefault(file.buffer, file.buffer != nullptr ? file.size : 0);
}

bool sourcesRecordPath(const NarrowString& correctionPath, NarrowString* path) {
  return path->assign(correctionPath.cStr()) &&
         path->append(DictionarySetManager::kSourcesRecordSuffix) &&
         path->length() <= dictionaryset::kMaxPathLength;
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
  bool built = forceCorrectionFiles_ || !ZOMPal_FileExists(&context_, correctionPath.cStr());
  if (!built && refreshCorrectionFiles_) built = !takeCurrentCorrectionFile(record, correctionPath);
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
  EngineResult result = prefixIndexPath(record, &indexPath, skip);
  if (result != kResultSuccess || *skip) return result;
  result = buildCorrectionFile(record, correctionPath.cStr(), indexPath.cStr(), skip);
  if (result == kResultSuccess && !*skip) writeSourcesRecord(record, correctionPath, indexPath);
  return result;
}

bool DictionarySetManager::takeCurrentCorrectionFile(DictionaryInfo* record,
                                                     const NarrowString& correctionPath) {
  NarrowString indexPath;
  NarrowString recordPath;
  bool skip = false;
  if (prefixIndexPath(record, &indexPath, &skip) != kResultSuccess || skip ||
      !sourcesRecordPath(correctionPath, &recordPath) ||
      !ZOMPal_FileExists(&context_, recordPath.cStr())) {
    return false;
  }
  uint8_t bytes[kSourcesRecordBytes];
  ZOMPalFile* sources = ZOMPal_OpenFileForRead(&context_, recordPath.cStr());
  uint32_t size = 0;
  const bool read = sources != nullptr &&
                    ZOMPal_GetFileSize(&context_, sources, &size) == kResultSuccess &&
                    size == kSourcesRecordBytes &&
                    ZOMPal_Read(&context_, sources, kSourcesRecordBytes, bytes) == kResultSuccess;
  if (sources != nullptr) ZOMPal_CloseFileNoCommit(&context_, sources);
  if (!read || recordValue(bytes) != sourcesChecksum(*record, correctionPath, indexPath, *keyMap_))
    return false;
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, correctionPath.cStr());
  if (file == nullptr || recordValue(bytes + 4) != contentChecksum(*file)) {
    if (file != nullptr) ZOMPal_CloseFileNoCommit(&context_, file);
    return false;
  }
  record->dropCorrectionFile();
  record->correctionFile = file;
  return true;
}

// A record that cannot be written costs a build at the next refresh, nothing more.
void DictionarySetManager::writeSourcesRecord(const DictionaryInfo* record,
                                              const NarrowString& correctionPath,
                                              const NarrowString& indexPath) {
  NarrowString recordPath;
  // Rules loaded from an image that could not be written have no file to describe.
  if (record->correctionFile == nullptr || !ZOMPal_FileExists(&context_, correctionPath.cStr()) ||
      !sourcesRecordPath(correctionPath, &recordPath))
    return;
  const uint32_t values[] = {sourcesChecksum(*record, correctionPath, indexPath, *keyMap_),
                             contentChecksum(*record->correctionFile)};
  static_assert(sizeof values == kSourcesRecordBytes);
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, recordPath.cStr());
  if (file == nullptr) return;
  if (ZOMPal_Write(&context_, file, kSourcesRecordBytes, values) == kResultSuccess) {
    ZOMPal_CloseFile(&context_, file);
  } else {
    ZOMPal_CloseFileNoCommit(&context_, file);
  }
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
  if (result != kResultSuccess) return reportWithText(result, __LINE__, correctionPath);
  // Kept on a failed commit (the file freed on success): the image it holds is the file.
  result = ZOMPal_CloseFileEx(&context_, written, 1, 0);
  record->dropCorrectionFile();
  if (result != kResultSuccess) {
    // A data folder that cannot be written (read-only, full) still gets the rules: they load
    // from the image, read from its start, and the file is built again at a later refresh.
    reportWithText(result, __LINE__, correctionPath);
    uint8_t none = 0;
    if (ZOMPal_PeekAt(&context_, written, 0, 0, &none) != kResultSuccess) {
      ZOMPal_FreeFile(&context_, &written);
      return reportWithText(kResultFileOpenFailed, __LINE__, correctionPath);
    }
    record->correctionFile = written;
    return kResultSuccess;
  }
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
    result = transferCorrectionFiles(dictionariesFolder(), nullptr, record->name.cStr(), 1, 0);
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
