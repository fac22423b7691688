// The installer object, its path joins and its file moves between folders.
#include "engine/install/DataPackageInstaller.h"

#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "ZOMPal.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallPaths.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

// The step functions here share one signature so that they fit the step table. This one passes the
// live, staging and backup sides of the run on to the installer object itself, while the steps
// below call static methods and leave the installer argument unnamed.
EngineResult upgradeUserDataStep(DataPackageInstaller* installer, InstallRun* run) {
  const InstallationArguments& a = *run->arguments;
  // A run without a package header gets the input method mask 1.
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

// Without a package header the dictionary id handed on is 0.
EngineResult moveInstallDataFilesStep(DataPackageInstaller*, InstallRun* run) {
  uint8_t staged = 0;
  const EngineResult result = DataPackageInstaller::moveInstallDataFiles(
      run->live, run->staging, run->backup, run->installDataFolder,
      run->header != nullptr ? run->header->dictionaryId : 0, &staged);
  // The flag is stored before the result is returned and whatever that result is, so a failed move
  // also overwrites the caller's value. It starts at 0, and a caller that doesn't want it leaves
  // the pointer null.
  if (run->arguments->languageModuleStaged != nullptr) {
    *run->arguments->languageModuleStaged = staged;
  }
  return result;
}

// Both halves run even when the first fails, so a staged file that can't be removed doesn't keep
// the backed-up ones from coming back. A restore failure is returned in preference to a removal
// failure.
EngineResult restoreContextFilesStep(DataPackageInstaller*, InstallRun* run) {
  const EngineResult staged = DataPackageInstaller::removeStagedContextFiles(
      run->live.dictionarySets, run->staging.dictionarySets, run->live.contextFiles,
      run->backup.contextFiles);
  const EngineResult restored = DataPackageInstaller::restoreContextFiles(
      run->live.dictionarySets, run->backup.dictionarySets, run->live.contextFiles,
      run->backup.contextFiles);
  return restored != kResultSuccess ? restored : staged;
}

// The intents files are restored even when the dictionaries fail. If both fail, the dictionaries'
// result is the one returned.
EngineResult restoreDictionariesStep(DataPackageInstaller*, InstallRun* run) {
  const EngineResult dictionaries = DataPackageInstaller::restoreDictionaries(
      run->live.dictionarySets, run->backup.dictionarySets);
  const EngineResult intents = DataPackageInstaller::restoreIntentsFiles(
      run->live.dictionarySets, run->backup.dictionarySets);
  return dictionaries != kResultSuccess ? dictionaries : intents;
}

EngineResult restoreTranslationDictionariesStep(DataPackageInstaller*, InstallRun* run) {
  return DataPackageInstaller::restoreTranslationDictionaries(run->live.dictionarySets,
                                                              run->backup.dictionarySets);
}

EngineResult restoreLinkFilesStep(DataPackageInstaller*, InstallRun* run) {
  return DataPackageInstaller::restoreLinkFiles(run->live.linkFiles, run->backup.linkFiles);
}

EngineResult restoreInstallDataStep(DataPackageInstaller*, InstallRun* run) {
  EngineResult result = DataPackageInstaller::restoreInstallData(
      run->live.installData, run->staging.installData, run->backup.installData, 0);
  // The backup folder for the record files comes from the backup dictionary sets, so without those
  // sets or an install data folder only the restore above applies.
  if (run->backup.dictionarySets == nullptr || run->installDataFolder == nullptr) return result;
  // The record's file as it was before the run: the restore above may have written it anew.
  for (const InstallDataRecord* record : {run->staging.installData, run->backup.installData}) {
    // A missing or nameless record has no file to look for and is skipped without an error.
    if (record == nullptr || record->name() == nullptr) continue;
    const EngineResult kept = DataPackageInstaller::keepInstallDataFile(
        run->installDataFolder, run->backup.dictionarySets->dictionariesFolder(), record->name(),
        true);
    // Only the first failure is kept, and the loop goes on after it so that the other record's
    // file still gets its turn.
    if (result == kResultSuccess) result = kept;
  }
  return result;
}

EngineResult restoreProfileStep(DataPackageInstaller*, InstallRun* run) {
  return DataPackageInstaller::restoreProfile(run->live.dictionarySets, run->backup.dictionarySets);
}

// The entries are matched to the table's members by position: four steps that carry the
// installation forward, then six that undo it from the backup. Since all ten functions have the
// same type, two swapped entries would still compile and run the wrong step.
constexpr InstallationSteps kDefaultSteps = {
    upgradeUserDataStep,
    swapTranslationDictionariesStep,
    swapLinkFilesStep,
    moveInstallDataFilesStep,
    restoreContextFilesStep,
    restoreDictionariesStep,
    restoreTranslationDictionariesStep,
    restoreLinkFilesStep,
    restoreInstallDataStep,
    restoreProfileStep,
};

// Both joined paths of one name; each a new text the caller frees.
EngineResult joinBoth(const char* sourceFolder, const char* targetFolder, const char* name,
                      char** source, char** target) {
  EngineResult result = DataPackageInstaller::buildFilePath(sourceFolder, name, source);
  if (result != kResultSuccess) return result;
  result = DataPackageInstaller::buildFilePath(targetFolder, name, target);
  // When only the second join fails, the first text is freed and its pointer cleared. A caller
  // that starts with null pointers therefore has nothing to free after a failure and can return at
  // once.
  if (result != kResultSuccess) {
    delete[] * source;
    *source = nullptr;
  }
  return result;
}

}  // namespace

// The header owns these five texts, so each pointer must be null or come from an array new.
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

// Joins folder, slash, name and an optional one-letter suffix; when both flags are set, deletion
// wins. For folder "data", name "en.dat" and forDeletion 1 the result is "data/en.datd": 4 + 1 + 6
// + 1 = 12 characters in a buffer of 13. On success the caller owns the text and frees it with
// delete[]. Once the arguments have passed the null check, any failure leaves *path null.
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
  // Copying one byte more than the suffix length brings the terminator along, which also ends the
  // text when the suffix is empty.
  std::memcpy(joined + folderLength + 1 + nameLength, suffix, suffixLength + 1);
  // The length is tested after the join so that the report can show the whole path. It leaves out
  // the terminator, so a path of exactly the capacity is already too long.
  if (length >= kZOMPalPathCapacity) {
    reportWithText(kResultPathTooLong, __LINE__, joined);
    delete[] joined;
    return kResultPathTooLong;
  }
  *path = joined;
  return kResultSuccess;
}

// A source file that doesn't exist is no error: the result is success and *moved is left as it
// was. The flag is only ever set to 1 here, so the caller must clear it first.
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
      result = installer::reportPaths(kInstallMoveFailed, __LINE__, source, target);
    } else if (moved != nullptr) {
      *moved = 1;
    }
  }
  delete[] source;
  delete[] target;
  return result;
}

// The list gets one flag for each name handled, 1 if its file was moved and 0 if there was none.
// Null and empty names add no flag: "a", "", "b" gives two flags, the second for "b", so flags
// can't be matched to names by plain index when such names occur. The first failure ends the loop,
// and files moved before it stay in the target folder.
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
        result = installer::reportPaths(kInstallMoveFailed, __LINE__, source, target);
      } else {
        flag = 1;
      }
    }
    // Both texts are freed before the result is tested, so the early return below doesn't leak
    // them.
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

// Empties the containers and zeroes the entry bounds and the replaced flag together, so that
// nothing gathered for one upgrade is carried into the next.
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

namespace installpaths {

// A null path or a missing file counts as already deleted. The line is the caller's, so a report
// names the place that asked for the deletion.
EngineResult deleteIfExists(const char* path, uint32_t line) {
  ZOMPalContext context;
  if (path == nullptr || !ZOMPal_FileExists(&context, path)) return kResultSuccess;
  if (ZOMPal_DeleteFile(&context, path, 1) != kResultSuccess) {
    return reportWithText(kInstallFileNotDeleted, line, path);
  }
  return kResultSuccess;
}

EngineResult rename(const char* from, const char* to, uint32_t line) {
  ZOMPalContext context;
  if (ZOMPal_RenameFile(&context, from, to, 1) != kResultSuccess) {
    return installer::reportPaths(kInstallMoveFailed, line, from, to);
  }
  return kResultSuccess;
}

// Differs from rename above only in the last argument to the platform call, 0 instead of 1.
EngineResult renameNew(const char* from, const char* to, uint32_t line) {
  ZOMPalContext context;
  if (ZOMPal_RenameFile(&context, from, to, 0) != kResultSuccess) {
    return installer::reportPaths(kInstallMoveFailed, line, from, to);
  }
  return kResultSuccess;
}

// Records the state of one live file before the run changes it, in one of two forms that
// restoreKept reads back: a copy at the backup path, or, when there is no live file, a marker at
// the backup path plus kAbsentSuffix. The live file is copied, not moved, so it stays in place.
EngineResult keepForRestore(const char* livePath, const char* backupPath, EngineResult failure,
                            uint32_t line) {
  if (livePath == nullptr || backupPath == nullptr) return report(kResultMissingObject, line);
  ZOMPalContext context;
  if (ZOMPal_FileExists(&context, livePath)) {
    if (ZOMPal_CopyFile(&context, livePath, backupPath, 1) != kResultSuccess) {
      return installer::reportPaths(failure, line, livePath, backupPath);
    }
    return kResultSuccess;
  }
  NarrowString marker;
  if (!marker.assign(backupPath) || !marker.append(kAbsentSuffix)) {
    return report(kResultOutOfMemory, line);
  }
  // The marker carries no content; its existence is the whole message. Failing to create it must
  // be an error, because without it restoreKept would leave behind a file that the run added.
  ZOMPalFile* file = ZOMPal_CreateFile(&context, marker.cStr());
  if (file == nullptr || ZOMPal_CloseFile(&context, file) != kResultSuccess) {
    return reportWithText(failure, line, marker.cStr());
  }
  return kResultSuccess;
}

// Three cases: a backup replaces the live file, a marker alone means the live file is deleted, and
// with neither the live file is left untouched and the result is success. The last case lets a
// restore cover files that were never reached by keepForRestore. The backup is used up by the
// rename, while the marker stays.
EngineResult restoreKept(const char* livePath, const char* backupPath, uint32_t line) {
  if (livePath == nullptr || backupPath == nullptr) return report(kResultMissingObject, line);
  if (exists(backupPath)) {
    // If the live file can't be deleted the rename isn't tried, so the backup stays where it is.
    const EngineResult deleted = deleteIfExists(livePath, line);
    return deleted != kResultSuccess ? deleted : rename(backupPath, livePath, line);
  }
  NarrowString marker;
  if (!marker.assign(backupPath) || !marker.append(kAbsentSuffix)) {
    return report(kResultOutOfMemory, line);
  }
  // There was no live file before the run: one it made goes.
  return exists(marker.cStr()) ? deleteIfExists(livePath, line) : kResultSuccess;
}

// The same name is joined to both folders, and nothing is copied or marked unless both joins
// succeed.
EngineResult keepForRestore(const char* liveFolder, const char* backupFolder, const char* name,
                            EngineResult failure, uint32_t line) {
  JoinedPath live;
  JoinedPath backup;
  EngineResult result = join(liveFolder, name, &live);
  if (result == kResultSuccess) result = join(backupFolder, name, &backup);
  if (result != kResultSuccess) return result;
  return keepForRestore(live.get(), backup.get(), failure, line);
}

// Must be given the backup folder and name that keepForRestore was given, since the backup or its
// marker is found by that path alone. A different name finds neither, and the call then succeeds
// without restoring anything.
EngineResult restoreKept(const char* liveFolder, const char* backupFolder, const char* name,
                         uint32_t line) {
  JoinedPath live;
  JoinedPath backup;
  EngineResult result = join(liveFolder, name, &live);
  if (result == kResultSuccess) result = join(backupFolder, name, &backup);
  if (result != kResultSuccess) return result;
  return restoreKept(live.get(), backup.get(), line);
}

}  // namespace installpaths
