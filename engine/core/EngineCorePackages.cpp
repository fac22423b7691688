// The core's installation and package operations: the installer does the file work; the core
// saves the user data first, runs the installer, reopens the language data, applies the profile
// order again, tells the CJK bridge about the new dictionary and notifies the client. After every
// installation or removal, and at the end of the core's initialisation, the packages of the
// dictionaries folder are listed again into the installed package list.
#include <cstring>
#include <memory>

#include "EngineCallbacks.h"
#include "EngineStatus.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/context/LinkFileManager.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/InstallRequest.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"

namespace {

using corereports::reported;

constexpr EngineResult kResultProtected = 103;
constexpr EngineResult kResultUserDataNotSaved = 85;
constexpr EngineResult kResultInstallerOptionSet = 75;
constexpr EngineResult kResultInstallPartly = 100;
constexpr int32_t kEventInstalled = 0;
constexpr int32_t kEventInstalledReload = 2;
constexpr int32_t kEventRemoved = 1;
constexpr int32_t kEventRemovedModule = 3;

// The installer's folders from the core's folder set, whose roles are the framework's: key maps,
// help, images, language modules, string maps.
EngineResourceFolders resourceFoldersOf(const CoreFolderSet* folders) {
  const auto path = [folders](uint32_t i) {
    return folders != nullptr ? folders->paths[i] : nullptr;
  };
  return EngineResourceFolders{path(3), path(1), path(0), path(2), path(4)};
}

// Unit-wise equality of two UTF-16 texts over at most units, ignoring ASCII letter case.
bool sameIgnoringCase(const char16_t* a, const char16_t* b, size_t units) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
  for (size_t i = 0; i < units; ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

}  // namespace

void EngineCore::releaseInstalledPackages() {
  delete[] installedPackages_;
  installedPackages_ = nullptr;
  installedPackageCount_ = 0;
}

EngineResult EngineCore::scanInstalledPackages() {
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr || linkFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  releaseInstalledPackages();
  NarrowString folder;
  if (!folder.assign(dataFolder_) || (settings_.flatLayout == 0 && !folder.append("/Dictionaries")))
    return reported(kResultOutOfMemory, __LINE__);
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  return dataInstaller_->listPackageHeaders(kPackageTypeScrambled, folder.cStr(),
                                            &installedPackages_, &installedPackageCount_,
                                            dictionarySetManager_, linkFileManager_, &init);
}

EngineResult EngineCore::installPackageFile(const char* folder, PackageHeaderInfo** list,
                                            uint32_t* count) {
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr || linkFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResult result = dataInstaller_->listPackageHeaders(
      kPackageTypePlain, folder, list, count, dictionarySetManager_, linkFileManager_, &init);
  if (result != kResultSuccess && result != kInstallNoPackages) setEngineResult(result);
  return result;
}

EngineResult EngineCore::runInstaller(uint32_t kind, const char* path, uint8_t firstOption,
                                      uint8_t secondOption, const CoreFolderSet* folders,
                                      uint8_t* opened, uint8_t* flag) {
  EngineResult result = saveUserData(0);
  if (result != kResultSuccess) {
    return result == kResultUserDataNotSaved ? result : static_cast<EngineResult>(kInstallFailed);
  }
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr ||
      contextFileManager_ == nullptr || linkFileManager_ == nullptr ||
      dictionaryManager_ == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResourceFolders resources = resourceFoldersOf(folders);
  uint8_t reload = 0;
  char installedName[6] = {};
  InstallationArguments arguments;
  arguments.packageKind = kind;
  arguments.packagePath = path;
  arguments.engineFolder = dataFolder_;
  arguments.carryLearnedCounts = firstOption;
  arguments.keepDroppedWords = secondOption;
  arguments.dictionarySets = dictionarySetManager_;
  arguments.contextFiles = contextFileManager_;
  arguments.linkFiles = linkFileManager_;
  arguments.dictionaries = dictionaryManager_;
  arguments.initRecord = &init;
  arguments.resourceFolders = &resources;
  arguments.languageModuleStaged = &reload;
  arguments.lastDictionaryName = installedName;
  result = dataInstaller_->install(arguments);
  result = afterInstall(result, opened, reload, flag, installedName);
  setStatusReportingEnabled(true);
  scanInstalledPackages();
  return result;
}

EngineResult EngineCore::afterInstall(EngineResult result, uint8_t* opened, uint8_t reload,
                                      uint8_t* flag, const char* name) {
  bool notify = false;
  if (result == kResultSuccess) {
    result = saveUserData(0);
    notify = true;
  } else if (result == kResultInstallerOptionSet) {
    if (flag != nullptr) *flag = 1;
    result = kResultSuccess;
  } else if (result != kInstallFailed && result != kResultInstallPartly) {
    return result;
  }
  EngineResult reopened = openLanguageData(opened, 0);
  if (reopened == kResultSuccess) reopened = applyProfileOrder();
  if (reopened != kResultSuccess && result == kResultSuccess) result = reopened;
  DictionaryInfo* installed = nullptr;
  if (cjkBridge_ != nullptr && name != nullptr && name[0] != '\0' &&
      dictionarySetManager_->findDictionaryByName(name, &installed) == kResultSuccess) {
    cjkBridge_->attachDictionarySet(&dictionarySetManager_, installed->dictionaryId);
  }
  if (notify) notifyEngineEvent(reload != 0 ? kEventInstalledReload : kEventInstalled);
  return result;
}

EngineResult EngineCore::installDataWithOptions(const char* path, uint32_t, uint8_t* opened,
                                                const CoreFolderSet* folders, uint8_t* flag) {
  return runInstaller(kPackageTypePlain, path, 1, 1, folders, opened, flag);
}

EngineResult EngineCore::upgradeDataWithOptions(const char* path, uint32_t, uint8_t* opened,
                                                const CoreFolderSet* folders, uint8_t* flag) {
  return runInstaller(kPackageTypePlain, path, 1, 1, folders, opened, flag);
}

EngineResult EngineCore::restoreDataWithOptions(const char* path, uint32_t, uint8_t* opened,
                                                const CoreFolderSet* folders, uint8_t* flag) {
  return runInstaller(kPackageTypePlain, path, 0, 0, folders, opened, flag);
}

EngineResult EngineCore::installDataRequest(const InstallRequest* request, uint32_t, uint32_t,
                                            uint8_t* reload) {
  if (request == nullptr || request->details == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const InstallRequestDetails& details = *request->details;
  const auto bit0 = static_cast<uint8_t>(details.flags & 1);
  const auto bit1 = static_cast<uint8_t>((details.flags >> 1) & 1);
  uint8_t opened = 0;
  switch (request->kind) {
    case kInstallRequestPackage:
      return runInstaller(kPackageTypePlain, details.path, bit0, bit1, &settings_.folderSet,
                          &opened, reload);
    case kInstallRequestScrambled:
      return runInstaller(kPackageTypeScrambled, details.path, bit0, bit0, &settings_.folderSet,
                          &opened, reload);
    case kInstallRequestWithValues:
      return runInstaller(kPackageTypePlain, details.path, bit0, bit0, &settings_.folderSet,
                          &opened, reload);
    case kInstallRequestByName: {
      NarrowString path;
      const EngineResult found = findPackagePathByName(details.displayName, &path);
      if (found != kResultSuccess) return found;
      return runInstaller(kPackageTypeScrambled, path.cStr(), bit0, bit0, &settings_.folderSet,
                          &opened, reload);
    }
    case kInstallRequestRemove:
      return removePackage(details.dictionaryId, 1, &opened);
    default:
      return reported(kResultNotInitialised, __LINE__);
  }
}

EngineResult EngineCore::isDictionaryProtected(uint8_t id, uint8_t* isProtected) {
  if (dictionarySetManager_ == nullptr || isProtected == nullptr)
    return reported(kResultMissingObject, __LINE__);
  DictionaryInfo* record = nullptr;
  const EngineResult found = dictionarySetManager_->findDictionaryById(id, &record, 0, 0);
  if (found != kResultSuccess) {
    *isProtected = 0;
    return found;
  }
  return dictionarySetManager_->isLanguageRestricted(record, isProtected);
}

EngineResult EngineCore::removePackageWithFolder(uint8_t id, uint16_t value, uint8_t* opened,
                                                 const CoreFolderSet* folders) {
  if (dataInstaller_ == nullptr) return kResultNoPackages;
  uint8_t isProtected = 0;
  if (isDictionaryProtected(id, &isProtected) != kResultSuccess) return kRemovalFailed;
  if (isProtected != 0) return reported(kResultProtected, __LINE__);
  if (saveUserData(0) != kResultSuccess) return kRemovalFailed;
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResourceFolders resources = resourceFoldersOf(folders);
  uint8_t moduleMark = 0;
  const EngineResult removed = dataInstaller_->removeLanguageData(
      id, value, dataFolder_, dictionarySetManager_, contextFileManager_, dictionaryManager_, &init,
      &resources, &moduleMark);
  EngineResult later = kResultSuccess;
  if (dictionarySetManager_->dictionaryCount() != 0) {
    later = openLanguageData(opened, 0);
  } else {
    dictionaryManager_->clearDictionaries();
  }
  const EngineResult ordered = applyProfileOrder();
  if (later == kResultSuccess) later = ordered;
  if (removed == kResultSuccess) {
    notifyEngineEvent(moduleMark != 0 ? kEventRemovedModule : kEventRemoved);
  }
  scanInstalledPackages();
  return removed != kResultSuccess ? removed : later;
}

EngineResult EngineCore::getDictionaryList(DictionaryListEntry** list, uint32_t* count) {
  if (list == nullptr || count == nullptr || contextFileManager_ == nullptr ||
      dictionaryManager_ == nullptr || dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  int32_t exported = 0;
  const EngineResult result = dictionarySetManager_->exportDictionaryList(list, &exported);
  *count = result == kResultSuccess ? static_cast<uint32_t>(exported) : 0;
  return result;
}

EngineResult EngineCore::setDictionaryStates(const DictionaryListEntry* entries, uint32_t count) {
  if (entries == nullptr || contextFileManager_ == nullptr || predictionCore_ == nullptr ||
      dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  EngineResult result =
      dictionarySetManager_->setProfileOrder(entries, static_cast<int32_t>(count));
  if (result == kResultSuccess) result = saveProfile();
  const uint8_t* ids = nullptr;
  int32_t idCount = 0;
  if (result == kResultSuccess) result = dictionarySetManager_->getProfileOrder(&ids, &idCount);
  if (result == kResultSuccess)
    result = predictionCore_->setLanguageList(ids, static_cast<uint16_t>(idCount), 1);
  return result;
}

EngineResult EngineCore::findPackageForLanguage(const char16_t* code, uint8_t* id,
                                                NarrowString* path) {
  if (dataInstaller_ == nullptr || code == nullptr || id == nullptr || path == nullptr)
    return reported(kResultMissingObject, __LINE__);
  for (const size_t units : {size_t{5}, size_t{3}}) {
    for (uint32_t i = 0; i < installedPackageCount_; ++i) {
      const PackageHeaderInfo& package = installedPackages_[i];
      if (package.valid == 0 || package.fileName == nullptr ||
          !sameIgnoringCase(package.languageCode, code, units))
        continue;
      *id = package.dictionaryId;
      if (!path->assign(dataFolder_) ||
          (settings_.flatLayout == 0 && !path->append("/Dictionaries")) || !path->append("/") ||
          !path->append(package.fileName))
        return reported(kResultOutOfMemory, __LINE__);
      return kResultSuccess;
    }
  }
  return reported(kResultNameNotFound, __LINE__);
}

EngineResult EngineCore::findPackagePathByName(const char16_t* displayName, NarrowString* path) {
  if (dataInstaller_ == nullptr || displayName == nullptr || path == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (displayName[0] == 0) return reported(kResultBadArgument, __LINE__);
  for (uint32_t i = 0; i < installedPackageCount_; ++i) {
    const PackageHeaderInfo& package = installedPackages_[i];
    if (package.valid == 0 || package.fileName == nullptr ||
        !sameIgnoringCase(package.title, displayName, kInstallDisplayNameUnits))
      continue;
    if (!path->assign(dataFolder_) ||
        (settings_.flatLayout == 0 && !path->append("/Dictionaries")) || !path->append("/") ||
        !path->append(package.fileName))
      return reported(kResultOutOfMemory, __LINE__);
    return kResultSuccess;
  }
  return reported(kResultNameNotFound, __LINE__);
}

EngineResult EngineCore::isPackageInstalled(uint8_t id, uint8_t* installed) {
  if (dataInstaller_ == nullptr || installed == nullptr)
    return reported(kResultMissingObject, __LINE__);
  *installed = 0;
  for (uint32_t i = 0; i < installedPackageCount_; ++i) {
    if (installedPackages_[i].valid != 0 && installedPackages_[i].dictionaryId == id)
      *installed = 1;
  }
  return kResultSuccess;
}
