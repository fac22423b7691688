// The installation run: save the live data, build the three sets, unpack the package into the
// staging set, run the swap chain, restore on failure, clean up and map the result.
#include <cstring>
#include <memory>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "ZOMPal.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

// The backup and staging sets of a run and their folders; released in the order of the run's
// clean-up.
struct WorkingSets {
  // The InstallRun structure borrows raw pointers to these objects, so they must live until both
  // the chain and a possible restore have finished.
  std::unique_ptr<InstallDataRecord> liveRecord;
  std::unique_ptr<DictionarySetManager> stagingSets;
  std::unique_ptr<ContextFileManager> stagingContexts;
  std::unique_ptr<LinkFileManager> stagingLinks;
  std::unique_ptr<DictionaryManager> stagingDictionaries;
  std::unique_ptr<InstallDataRecord> stagingRecord;
  std::unique_ptr<DictionarySetManager> backupSets;
  std::unique_ptr<ContextFileManager> backupContexts;
  std::unique_ptr<LinkFileManager> backupLinks;
  std::unique_ptr<InstallDataRecord> backupRecord;
  // An empty path means the folder was never formed, and removeFolders then leaves it alone.
  char backupFolder[kZOMPalPathCapacity] = {};
  char stagingFolder[kZOMPalPathCapacity] = {};

  // Has to run before removeFolders, so that no manager still stands over a folder that is being
  // deleted. The two paths are not cleared, because removeFolders reads them next.
  void release() {
    liveRecord.reset();
    // The link manager was opened with the dictionary set manager of its set, so it goes first;
    // the backup set follows the same order.
    stagingLinks.reset();
    stagingContexts.reset();
    stagingSets.reset();
    stagingDictionaries.reset();
    stagingRecord.reset();
    backupLinks.reset();
    backupContexts.reset();
    backupSets.reset();
    backupRecord.reset();
  }
};

// Only the two folders the run formed are ever deleted. A backup the restore could not put back
// may hold the only copy of the replaced files: it is kept.
void removeFolders(const WorkingSets& sets, bool keepBackup) {
  ZOMPalContext context;
  if (sets.backupFolder[0] != '\0') {
    if (keepBackup) keepBackupFolder(sets.backupFolder);
    ZOMPal_DeleteFolder(&context, sets.backupFolder);
  }
  if (sets.stagingFolder[0] != '\0') ZOMPal_DeleteFolder(&context, sets.stagingFolder);
}

// What a step of the chain returns that the run hands on unchanged.
bool passesThrough(EngineResult result) { return result == 75 || result == 100; }

// The caller may leave out languageModuleStaged, so it is not tested here; runInstallation checks
// it before writing.
bool argumentsPresent(const InstallationArguments& a) {
  return a.packagePath != nullptr && a.engineFolder != nullptr && a.dictionarySets != nullptr &&
         a.contextFiles != nullptr && a.linkFiles != nullptr && a.dictionaries != nullptr &&
         a.initRecord != nullptr && a.resourceFolders != nullptr;
}

// The short text as its code units, beside the package under the main dictionary name + ".txt".
EngineResult writeShortTextFile(const char* packagePath, const PackageHeaderFields& header) {
  // The text ends at the first zero unit or after 32 units, so a full field needs no terminator
  // and at most 64 bytes are written.
  size_t units = 0;
  while (units < 32 && header.shortText[units] != 0) ++units;
  // For "/data/fr.pkg" and the dictionary name "French" the result is "/data/French.txt". Without
  // a slash the path is the bare file name.
  const char* slash = std::strrchr(packagePath, '/');
  const size_t folderLength = slash != nullptr ? static_cast<size_t>(slash - packagePath) : 0;
  const size_t nameLength = std::strlen(header.mainDictionaryName);
  // The 1 stands for the slash and the 4 for ".txt"; a sum equal to the capacity is refused to
  // leave room for the terminator. An empty dictionary name would leave a file called just ".txt".
  if (nameLength == 0 || folderLength + 1 + nameLength + 4 >= kZOMPalPathCapacity) {
    return reportWithText(kResultFileOpenFailed, __LINE__, packagePath);
  }
  char path[kZOMPalPathCapacity];
  size_t at = 0;
  if (slash != nullptr) {
    std::memcpy(path, packagePath, folderLength);
    path[folderLength] = '/';
    at = folderLength + 1;
  }
  std::memcpy(path + at, header.mainDictionaryName, nameLength);
  // Five bytes: the four characters and the terminator that ends the path.
  std::memcpy(path + at + nameLength, ".txt", 5);
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_CreateTextFileWithMode(&context, path, "wb");
  if (file == nullptr) return reportWithText(kResultFileOpenFailed, __LINE__, path);
  uint8_t bytes[64];
  for (size_t i = 0; i < units; ++i) {
    // Low byte first whatever the machine's own order: the unit 0x00E9 is stored as E9 00. Neither
    // a byte order mark nor a closing zero is added.
    bytes[2 * i] = static_cast<uint8_t>(header.shortText[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(header.shortText[i] >> 8);
  }
  if (ZOMPal_Write(&context, file, static_cast<uint32_t>(2 * units), bytes) != kResultSuccess) {
    // After a failed write the file is closed without a commit, unlike the normal close below.
    ZOMPal_CloseFileNoCommit(&context, file);
    return reportWithText(kResultWriteFailed, __LINE__, path);
  }
  // The close can still fail after a good write, and that counts as a failed write.
  if (ZOMPal_CloseFile(&context, file) != kResultSuccess) {
    return reportWithText(kResultWriteFailed, __LINE__, path);
  }
  return kResultSuccess;
}

}  // namespace

// runInstallation returns from many places; this wrapper makes sure the upgrade state is reset
// after each of them.
EngineResult DataPackageInstaller::install(const InstallationArguments& arguments) {
  const EngineResult result = runInstallation(arguments);
  resetUpgradeState();
  return result;
}

// Runs in three stages. First the live data is saved and the records and sets are built, then the
// package is unpacked into staging, and only then does the chain swap files with the live set. A
// failure before the chain needs only a clean-up; a failure in the chain also needs a restore.
EngineResult DataPackageInstaller::runInstallation(const InstallationArguments& a) {
  if (!argumentsPresent(a)) {
    report(kResultMissingObject, __LINE__);
    return kInstallFailed;
  }
  // Cleared at once, so that a run that ends early does not leave an old value for the caller to
  // read.
  if (a.languageModuleStaged != nullptr) *a.languageModuleStaged = 0;
  // The caches are written before clearDictionaries drops the loaded dictionaries; a failed save
  // ends the run while they are still loaded.
  EngineResult result = a.dictionaries->saveCaches();
  if (result != kResultSuccess) {
    report(result, __LINE__);
    return kInstallFailed;
  }
  a.dictionaries->clearDictionaries();
  if (a.dictionarySets->saveUserDictionary() != kResultSuccess) return kInstallFailed;
  if (autoTextStore_ != nullptr) autoTextStore_->save(a.dictionarySets->dictionariesFolder());

  // The returns between here and the building of the sets need no removeFolders, since no folder
  // has been formed yet.
  WorkingSets sets;
  InstallDataRecord* liveRecord = nullptr;
  result =
      createLiveInstallRecord(&liveRecord, a.engineFolder, a.dictionarySets->dictionariesFolder(),
                              a.contextFiles->folderPath(), a.initRecord, a.resourceFolders);
  // Takes ownership before the result is tested. After a failure the pointer is null and this does
  // nothing.
  sets.liveRecord.reset(liveRecord);
  if (result != kResultSuccess) return kInstallFailed;
  const size_t folderLength = std::strlen(a.engineFolder);
  // "/InstallData" has 12 characters; the copy below takes 13 bytes to include the terminator.
  if (folderLength + std::strlen("/InstallData") >= kZOMPalPathCapacity) {
    reportWithText(kResultPathTooLong, __LINE__, a.engineFolder);
    return kInstallFailed;
  }
  char installDataFolder[kZOMPalPathCapacity];
  std::memcpy(installDataFolder, a.engineFolder, folderLength);
  std::memcpy(installDataFolder + folderLength, "/InstallData", 13);

  // Holds pointers only: the arguments, the path buffer above, the header and the sets all have to
  // outlive the last step that uses the run.
  InstallRun run;
  run.arguments = &a;
  run.live = {a.dictionarySets, a.contextFiles, a.linkFiles, a.dictionaries, liveRecord};
  run.installDataFolder = installDataFolder;
  auto header = std::unique_ptr<PackageHeaderFields>(new (kEngineAlloc) PackageHeaderFields);
  if (header == nullptr) return report(kInstallFailed, __LINE__);
  run.header = header.get();

  // A lambda, so that a failure in either set leaves only this block and still reaches the common
  // clean-up at the end.
  result = [&] {
    DictionarySetManager* s = nullptr;
    ContextFileManager* c = nullptr;
    LinkFileManager* l = nullptr;
    DictionaryManager* d = nullptr;
    InstallDataRecord* r = nullptr;
    EngineResult step = createBackupSet(&s, &c, &l, &r, sets.backupFolder);
    sets.backupSets.reset(s);
    sets.backupContexts.reset(c);
    sets.backupLinks.reset(l);
    sets.backupRecord.reset(r);
    if (step != kResultSuccess) return step;
    // The backup objects now belong to sets. If createStagingSet failed without writing its
    // outputs, the old pointers would be given a second owner below and be freed twice.
    s = nullptr, c = nullptr, l = nullptr, r = nullptr;
    step = createStagingSet(&s, &c, &l, &d, &r, sets.stagingFolder);
    sets.stagingSets.reset(s);
    sets.stagingContexts.reset(c);
    sets.stagingLinks.reset(l);
    sets.stagingDictionaries.reset(d);
    sets.stagingRecord.reset(r);
    return step;
  }();
  // The null is the dictionary manager, which a backup set does not have. If building the sets
  // failed, some of these pointers are null too, but then neither the unpacking nor the chain
  // runs.
  run.backup = {sets.backupSets.get(), sets.backupContexts.get(), sets.backupLinks.get(), nullptr,
                sets.backupRecord.get()};
  run.staging = {sets.stagingSets.get(), sets.stagingContexts.get(), sets.stagingLinks.get(),
                 sets.stagingDictionaries.get(), sets.stagingRecord.get()};
  if (result == kResultSuccess) {
    result = unpackIntoStagingSet(a.packageKind, run.staging, a.packagePath, header.get(),
                                  a.initRecord, a.resourceFolders);
  }
  if (result == kResultSuccess && header->shortText[0] != 0) {
    // The header is filled by the unpacking, so this cannot come earlier. The chain has not
    // started, so a failure needs no restore and the backup need not be kept. The code of the
    // write is returned as it is, not as kInstallFailed.
    const EngineResult written = writeShortTextFile(a.packagePath, *header);
    if (written != kResultSuccess) {
      sets.release();
      removeFolders(sets, false);
      return written;
    }
  }

  bool restoreRan = false;
  EngineResult restored = kResultSuccess;
  if (result == kResultSuccess) {
    const InstallationSteps::Step chain[] = {steps_.upgradeUserData,
                                             steps_.swapTranslationDictionaries,
                                             steps_.swapLinkFiles, steps_.moveInstallDataFiles};
    // The order of the table is the order of the run, and the first failure ends it. Each step
    // gets the same InstallRun and finds the live, staging and backup sets there.
    for (InstallationSteps::Step step : chain) {
      result = step(this, &run);
      if (result != kResultSuccess) break;
    }
    if (result == kResultSuccess) result = clearUpgradeMarks(a.dictionarySets);
    // Any result but success leads to a restore, including the two codes that passesThrough hands
    // on to the caller.
    if (result != kResultSuccess) {
      restoreRan = true;
      restored = restoreInstallation(&run);
    }
  }

  const bool restoreFailed = restoreRan && restored != kResultSuccess;
  // Objects first, folders second: the managers of both sets work on files in the folders deleted
  // next.
  sets.release();
  removeFolders(sets, restoreFailed);
  // Checked before the general mapping below, so a 75 from a step reaches the caller as 75 and not
  // as kInstallFailed.
  if (result == kResultSuccess || passesThrough(result)) return result;
  if (restoreFailed) return reportWithText(kInstallRestoreFailed, __LINE__, a.packagePath);
  setStatusDetails(&a.packagePath, 1);
  return kInstallFailed;
}

// Puts the live set back from the backup. All nine managers must be present, or nothing is
// touched. Every restore step runs even if an earlier one failed, so that as much as possible is
// put back, and a single failure is returned at the end.
EngineResult DataPackageInstaller::restoreInstallation(InstallRun* run) {
  if (run == nullptr || run->live.dictionarySets == nullptr || run->live.contextFiles == nullptr ||
      run->live.linkFiles == nullptr || run->staging.dictionarySets == nullptr ||
      run->staging.contextFiles == nullptr || run->staging.linkFiles == nullptr ||
      run->backup.dictionarySets == nullptr || run->backup.contextFiles == nullptr ||
      run->backup.linkFiles == nullptr) {
    return kResultMissingObject;
  }
  // The engine's last status must keep naming the failure that caused the restore.
  setStatusReportingEnabled(false);
  // The dictionaries of all three sets are closed, and then their translation dictionaries, before
  // the first restore step handles any files.
  for (DictionarySetManager* s :
       {run->live.dictionarySets, run->staging.dictionarySets, run->backup.dictionarySets}) {
    s->closeAllDictionaries();
  }
  for (DictionarySetManager* s :
       {run->live.dictionarySets, run->staging.dictionarySets, run->backup.dictionarySets}) {
    s->closeAllTranslationDictionaries();
  }
  const EngineResult contexts = steps_.restoreContextFiles(this, run);
  const EngineResult dictionaries = steps_.restoreDictionaries(this, run);
  const EngineResult translations = steps_.restoreTranslationDictionaries(this, run);
  const EngineResult links = steps_.restoreLinkFiles(this, run);
  const EngineResult installData = steps_.restoreInstallData(this, run);
  const EngineResult profile = steps_.restoreProfile(this, run);
  // Reporting was switched off above, so no return may be added between the two calls, or later
  // failures would go unreported.
  setStatusReportingEnabled(true);
  // Looks at the results in the reverse order of the steps: if both the context files and the link
  // files failed, the code of the link files is returned.
  for (EngineResult result : {profile, installData, links, translations, dictionaries, contexts}) {
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}
