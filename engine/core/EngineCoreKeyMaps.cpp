// The engine core's key maps: the custom key map named by the settings, the default key maps of
// the data and key map folders, and the two changes the options layer requests.
//
// Every load reads into a fresh key-map index that replaces the core's only once the file was
// accepted: a refused file leaves the key map that was loaded before.
#include <strings.h>

#include <cstring>
#include <memory>

#include "EngineStatus.h"
#include "engine/core/CoreFiles.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "input/KeyMapIndex.h"
#include "input/LocaleRegistry.h"

namespace {

constexpr char kKeyMapExtension[] = ".vqm";
constexpr char kKeyMapPattern[] = "*.vqm";
constexpr char kFirstKeyMapName[] = "keymap_01.vqm";
constexpr char kLangFolderName[] = "Lang";
// The longest key map name of a choice record, its terminator not counted.
constexpr uint64_t kLongestKeyMapName = 4096;

using corereports::reported;
using corereports::reportedPath;
}  // namespace

KeyMapIndex* EngineCore::freshKeyMapIndex() {
  KeyMapIndex* fresh = factories_.createKeyMapIndex();
  if (fresh != nullptr) fresh->setRequestedVariant(requestedKeyMapVariant_);
  return fresh;
}

EngineResult EngineCore::installKeyMapIndex(KeyMapIndex* fresh, const char* path) {
  // Correction rules are derived from the key map they were built with.
  if (dictionarySetManager_ != nullptr) {
    dictionarySetManager_->refreshAllDictionaries();
    dictionarySetManager_->unloadAllCorrectionRules();
  }
  delete keyMapIndex_;
  keyMapIndex_ = fresh;
  if (path != nullptr && !keyMapPath_.assign(path)) reported(kResultOutOfMemory, __LINE__);
  EngineResult result = kResultSuccess;
  if (localeRegistry_ != nullptr && localeRegistry_->currentRecord() != nullptr)
    result = keyMapIndex_->buildIndexes(localeRegistry_);
  attachKeyMapToDictionaries();
  return result;
}

EngineResult EngineCore::attachKeyMapToDictionaries() {
  if (dictionarySetManager_ == nullptr || dataInstaller_ == nullptr || predictionCore_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // The correction search's neighbour tests read the layout of the same key map the
  // dictionaries' correction rules were made for.
  if (keyMapIndex_ != nullptr) predictionCore_->setKeyMap(keyMapIndex_);
  // The set hands the key map on to its loaded user dictionary too.
  return dictionarySetManager_->attachKeyMap(keyMapIndex_);
}

EngineResult EngineCore::loadKeyMap() {
  if (dictionarySetManager_ != nullptr)
    dictionarySetManager_->setPerKeyMapCorrectionFiles(settings_.customKeyMapLength != 0 ? 1 : 0);
  if (settings_.customKeyMapLength != 0) {
    return loadCustomKeyMap(settings_.keyMapFolder, settings_.customKeyMap,
                            settings_.customKeyMapLength, false);
  }
  return loadDefaultKeyMap(dataFolder_, settings_.keyMapFolder);
}

EngineResult EngineCore::loadCustomKeyMap(const char* folder, const char* name, uint64_t nameLength,
                                          bool force) {
  if (folder == nullptr || name == nullptr) return reported(kResultMissingObject, __LINE__);
  if (nameLength > kLongestKeyMapName || nameLength > strnlen(name, kLongestKeyMapName + 1))
    return reported(kResultBadArgument, __LINE__);
  if (!force && keyMapLoaded_ != 0 && keyMapIndex_ != nullptr &&
      std::strlen(keyMapIndex_->layoutName()) == nameLength &&
      strncasecmp(keyMapIndex_->layoutName(), name, nameLength) == 0) {
    return kResultSuccess;
  }
  keyMapLoaded_ = 0;
  NarrowString path;
  if (!buildCorePath(&path, folder, name, nameLength, kKeyMapExtension))
    return reported(kResultOutOfMemory, __LINE__);
  if (path.length() > kCorePathMaxLength) return reported(kResultPathTooLong, __LINE__);
  if (!ZOMPal_FileExists(&palContext_, path.cStr())) return reported(kResultNothingFound, __LINE__);

  std::unique_ptr<KeyMapIndex> fresh(freshKeyMapIndex());
  if (fresh == nullptr) return reported(kResultOutOfMemory, __LINE__);
  if (!fresh->load(path.cStr(), KeyMap::kLoadFull)) return reported(kResultBadData, __LINE__);
  const EngineResult result = installKeyMapIndex(fresh.release(), path.cStr());
  keyMapLoaded_ = result == kResultSuccess ? 1 : 0;
  return result;
}

EngineResult EngineCore::loadDefaultKeyMap(const char* dataFolder, const char* keyMapFolder) {
  if (dataFolder == nullptr || keyMapFolder == nullptr)
    return reported(kResultMissingObject, __LINE__);
  keyMapLoaded_ = 0;
  std::unique_ptr<KeyMapIndex> fresh(freshKeyMapIndex());
  if (fresh == nullptr) return reported(kResultOutOfMemory, __LINE__);
  NarrowString first;
  if (!buildCorePath(&first, dataFolder, kFirstKeyMapName, sizeof kFirstKeyMapName - 1, ""))
    return reported(kResultOutOfMemory, __LINE__);
  EngineResult result = kResultSuccess;
  if (first.length() <= kCorePathMaxLength && ZOMPal_FileExists(&palContext_, first.cStr())) {
    if (!fresh->loadOrMerge(first.cStr(), KeyMap::kLoadFull))
      return reported(kResultBadData, __LINE__);
    result = loadAllKeyMaps(keyMapFolder, fresh.get());
    if (result == kResultNothingFound) result = kResultSuccess;
  } else {
    result = loadAllKeyMaps(keyMapFolder, fresh.get());
  }
  if (result != kResultSuccess) return result;
  result = installKeyMapIndex(fresh.release(), nullptr);
  keyMapLoaded_ = result == kResultSuccess ? 1 : 0;
  return result;
}

EngineResult EngineCore::loadAllKeyMaps(const char* folder, KeyMapIndex* into) {
  if (folder == nullptr || into == nullptr) return reported(kResultMissingObject, __LINE__);
  bool refused = false;
  EngineResult result =
      forEachListedFile(&palContext_, folder, kKeyMapPattern, [&](const char* name) {
        NarrowString path;
        if (!buildCorePath(&path, folder, name, std::strlen(name), "")) return kResultOutOfMemory;
        if (path.length() > kCorePathMaxLength) return kResultPathTooLong;
        // A file that cannot be read or merged (the folder also holds the key map slots the
        // engine writes, each made for one layout) is passed over: the others still make a key
        // map, and no file in the folder keeps the engine from starting.
        if (!into->loadOrMerge(path.cStr(), KeyMap::kLoadFull)) {
          reportedPath(kResultBadData, __LINE__, path.cStr());
          refused = true;
        }
        return kResultSuccess;
      });
  if (result == kResultSuccess && refused && !into->isLoaded()) result = kResultBadData;
  return result == kResultSuccess ? result : reported(result, __LINE__);
}

EngineResult EngineCore::resetKeyMapFolder(const char* folder, bool useLang) {
  if (folder == nullptr || folder[0] == '\0') return reported(kResultOutOfMemory, __LINE__);
  NarrowString built;
  const bool ok =
      useLang ? buildCorePath(&built, folder, kLangFolderName, sizeof kLangFolderName - 1, "")
              : built.assign(folder);
  char* copy = ok ? duplicateCoreText(built.cStr(), built.length()) : nullptr;
  if (copy == nullptr) return reported(kResultOutOfMemory, __LINE__);
  delete[] settings_.keyMapFolder;
  settings_.keyMapFolder = copy;
  settings_.keyMapVariant = 1;
  settings_.customKeyMap[0] = '\0';
  settings_.customKeyMapLength = 0;
  return kResultSuccess;
}

// Loading a key map unloads every dictionary's correction rules, which are derived from it: the
// dictionaries reopen with their rules for the new key map, or the correction search finds none.
EngineResult EngineCore::openDictionariesWithCorrectionRules(bool refreshFiles) {
  const uint8_t rules = dictionarySetManager_->setLoadCorrectionRules(1);
  const uint8_t refresh =
      refreshFiles ? dictionarySetManager_->setRefreshCorrectionFiles(1) : uint8_t{0};
  const EngineResult result = dictionarySetManager_->openAllDictionaries();
  dictionarySetManager_->setLoadCorrectionRules(rules);
  if (refreshFiles) dictionarySetManager_->setRefreshCorrectionFiles(refresh);
  return result;
}

EngineResult EngineCore::changeKeyMap(const CustomKeyMapRecord* choice) {
  if (choice == nullptr) return reported(kResultMissingObject, __LINE__);
  // The length is a u32 at the record's offset 4104; the 4 bytes after it are padding.
  const uint64_t length = settings_.version == 2 ? kVersion2CustomKeyMapLength
                                                 : static_cast<uint32_t>(choice->nameLength);
  if (length > kLongestKeyMapName || length > strnlen(choice->name, sizeof choice->name))
    return reported(kResultBadArgument, __LINE__);
  requestedKeyMapVariant_ = choice->requestedVariant;
  if (keyMapIndex_ != nullptr) keyMapIndex_->setRequestedVariant(choice->requestedVariant);
  EngineResult result = length != 0
                            ? loadCustomKeyMap(settings_.keyMapFolder, choice->name, length, true)
                            : loadDefaultKeyMap(dataFolder_, settings_.keyMapFolder);
  if (result != kResultSuccess) return result;
  if (dictionarySetManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  result = openDictionariesWithCorrectionRules(true);
  if (result == kResultSuccess) {
    settings_.keyMapVariant = static_cast<uint8_t>(choice->requestedVariant);
    std::memcpy(settings_.customKeyMap, choice->name, length);
    settings_.customKeyMap[length] = '\0';
    settings_.customKeyMapLength = length;
  }
  return result;
}

EngineResult EngineCore::setKeyMapVariant(uint8_t variant) {
  if (variant == settings_.keyMapVariant) return kResultSuccess;
  requestedKeyMapVariant_ = variant;
  if (keyMapIndex_ != nullptr) keyMapIndex_->setRequestedVariant(variant);
  EngineResult result = settings_.customKeyMapLength != 0
                            ? loadCustomKeyMap(settings_.keyMapFolder, settings_.customKeyMap,
                                               settings_.customKeyMapLength, true)
                            : loadDefaultKeyMap(dataFolder_, settings_.keyMapFolder);
  if (result != kResultSuccess) return result;
  if (dictionarySetManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  result = openDictionariesWithCorrectionRules(false);
  if (result == kResultSuccess) settings_.keyMapVariant = variant;
  return result;
}
