// The installer object, its path joins and its file moves between folders.
#include "engine/install/DataPackageInstaller.h"

#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "ZOMPal.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

// The install-data moves are not built yet: they move nothing and succeed.
EngineResult nothingToDo(DataPackageInstaller*, InstallRun*) { return kResultSuccess; }

// Nothing is put back yet. A restore that claimed success would have the run delete the backup
// folder, which may hold the only copy of the user's replaced files: failing, it keeps them.
EngineResult notRestored(DataPackageInstaller*, InstallRun*) { return kResultNoHandler; }

EngineResult upgradeUserDataStep(DataPackageInstaller* installer, InstallRun* run) {
  const InstallationArguments& a = *run->arguments;
  const uint16_t mask = run->header != nullptr ? run->header->inputMethodMask : 1;
  return installer->upgradeUserData(run->live, run->staging, run->backup, a.carryLearnedCounts,
                                    a.keepDroppedWords, mask, a.lastDictionaryName);
}

EngineResult swapTranslationDictionariesStep(DataPackageInstaller*, InstallRun* run) {
  return DataPackageInstaller::swapTranslationDictionaries(
      run->live.dictionarySets, run->staging.dictionarySets, run->backup.dictionarySets);
}

EngineResult swapLinkFilesStep(DataPackageInstaller*, InstallRun* run) {
  return DataPackageInstaller::swapLinkFiles(run->live.linkFiles, run->staging.linkFiles,
                                             run->backup.linkFiles);
}

constexpr InstallationSteps kDefaultSteps = {
    upgradeUserDataStep, swapTranslationDictionariesStep,
    swapLinkFilesStep,   nothingToDo,
    notRestored,         notRestored,
    notRestored,         notRestored,
    notRestored,         notRestored,
};

// Reports the rename failure with both paths.
EngineResult renameFailed(uint32_t line, const char* from, const char* to) {
  const char* texts[] = {from, to};
  reportEngineStatusWithDetails(kInstallMoveFailed, kStatusModuleDataInstaller, line, texts, 2);
  return kInstallMoveFailed;
}

// Both joined paths of one name; each a new text the caller frees.
EngineResult joinBoth(const char* sourceFolder, const char* targetFolder, const char* name,
                      char** source, char** target) {
  EngineResult result = DataPackageInstaller::buildFilePath(sourceFolder, name, source);
  if (result != kResultSuccess) return result;
  result = DataPackageInstaller::buildFilePath(targetFolder, name, target);
  if (result != kResultSuccess) {
    delete[] * source;
    *source = nullptr;
  }
  return result;
}

}  // namespace

PackageHeaderInfo::~PackageHeaderInfo() {
  delete[] fileName;
  delete[] firstDictionaryName;
  delete[] firstDictionaryDescription;
  delete[] secondDictionaryName;
  delete[] secondDictionaryDescription;
}

DataPackageInstaller::DataPackageInstaller() : steps_(kDefaultSteps) {}

const InstallationSteps& DataPackageInstaller::defaultSteps() { return kDefaultSteps; }

EngineResult DataPackageInstaller::buildFilePath(const char* folder, const char* name,
                                                 char** path) {
  return buildFilePathWithSuffix(folder, name, 0, 0, path);
}

EngineResult DataPackageInstaller::buildFilePathWithSuffix(const char* folder, const char* name,
                                                           uint8_t forDeletion,
                                                           uint8_t forInstallation, char** path) {
  if (folder == nullptr || name == nullptr || path == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  *path = nullptr;
  const size_t folderLength = std::strlen(folder);
  const size_t nameLength = std::strlen(name);
  const char* suffix = forDeletion != 0 ? "d" : forInstallation != 0 ? "i" : "";
  const size_t suffixLength = std::strlen(suffix);
  const size_t length = folderLength + 1 + nameLength + suffixLength;
  char* joined = new (kEngineAlloc) char[length + 1];
  if (joined == nullptr) return report(kResultOutOfMemory, __LINE__);
  std::memcpy(joined, folder, folderLength);
  joined[folderLength] = '/';
  std::memcpy(joined + folderLength + 1, name, nameLength);
  std::memcpy(joined + folderLength + 1 + nameLength, suffix, suffixLength + 1);
  if (length >= kZOMPalPathCapacity) {
    reportWithText(kResultPathTooLong, __LINE__, joined);
    delete[] joined;
    return kResultPathTooLong;
  }
  *path = joined;
  return kResultSuccess;
}

EngineResult DataPackageInstaller::moveFileBetweenFolders(const char* sourceFolder,
                                                          const char* targetFolder,
                                                          const char* name, uint8_t* moved) {
  if (sourceFolder == nullptr || targetFolder == nullptr || name == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  char* source = nullptr;
  char* target = nullptr;
  EngineResult result = joinBoth(sourceFolder, targetFolder, name, &source, &target);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  if (ZOMPal_FileExists(&context, source)) {
    if (ZOMPal_RenameFile(&context, source, target, 1) != kResultSuccess) {
      result = renameFailed(__LINE__, source, target);
    } else if (moved != nullptr) {
      *moved = 1;
    }
  }
  delete[] source;
  delete[] target;
  return result;
}

EngineResult DataPackageInstaller::moveFilesBetweenFolders(const char* sourceFolder,
                                                           const char* targetFolder,
                                                           const std::vector<const char*>& names,
                                                           std::vector<uint8_t>* moved) {
  if (sourceFolder == nullptr || targetFolder == nullptr || moved == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  moved->clear();
  ZOMPalContext context;
  for (const char* name : names) {
    if (name == nullptr || *name == '\0') continue;
    char* source = nullptr;
    char* target = nullptr;
    EngineResult result = joinBoth(sourceFolder, targetFolder, name, &source, &target);
    if (result != kResultSuccess) return result;
    uint8_t flag = 0;
    if (ZOMPal_FileExists(&context, source)) {
      if (ZOMPal_RenameFile(&context, source, target, 1) != kResultSuccess) {
        result = renameFailed(__LINE__, source, target);
      } else {
        flag = 1;
      }
    }
    delete[] source;
    delete[] target;
    if (result != kResultSuccess) return result;
    try {
      moved->push_back(flag);
    } catch (const std::bad_alloc&) {
      return report(kResultOutOfMemory, __LINE__);
    }
  }
  return kResultSuccess;
}

EngineResult DataPackageInstaller::resetUpgradeState() {
  entryMap_.clear();
  movedUserWords_.clear();
  splitUserWords_.clear();
  keptUserWords_.clear();
  userWords_.clear();
  userWordTexts_.clear();
  firstOldEntry_ = 0;
  lastOldEntry_ = 0;
  replacedExisting_ = false;
  return kResultSuccess;
}
