// The working data sets of an installation: the live set's install-data record, and the backup
// ("QVRBackup") and staging ("QVRTemp") sets in the system layer's temporary folder, each with
// its own dictionary set, context-file and link-file managers over its folder.
#include <cstring>
#include <memory>

#include "EngineAllocation.h"
#include "ZOMPal.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

// formSetFolder puts one of these two names behind the system's temporary folder, and createSet
// picks which. With "/tmp" the sets live in "/tmp/QVRBackup" and "/tmp/QVRTemp".
constexpr const char* kBackupFolderName = "QVRBackup";
constexpr const char* kStagingFolderName = "QVRTemp";
// Goes on the end of the set's full path, so the kept copy lies beside the set folder and not in
// it, and clearing the set folder leaves the copy alone.
constexpr const char* kKeptBackupSuffix = ".prev";

using RecordSetter = EngineResult (InstallDataRecord::*)(const char*);

// Applies the setters in order with the same folder; the first failure.
template <size_t N>
EngineResult setFolders(InstallDataRecord* record, const RecordSetter (&setters)[N],
                        const char* folder) {
  // N comes from the array, so the 14 setters of the backup table and the 15 of the staging table
  // go through the same loop. A failure leaves the earlier folders set; createSet's callers then
  // drop the whole record.
  for (RecordSetter setter : setters) {
    const EngineResult result = (record->*setter)(folder);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// The set's folder: the temporary folder without a trailing "/", then "/" and the name.
EngineResult formSetFolder(char* folder, const char* name, bool reportWithPlatform) {
  ZOMPalContext context;
  const EngineResult temp = ZOMPal_GetTempFolder(&context, folder, kZOMPalPathCapacity);
  // An empty path counts as a failure too: appending to it would give "/QVRBackup", a folder at
  // the root of the file system.
  if (temp != kResultSuccess || folder[0] == '\0') {
    // The callers' clean-up takes an empty first character to mean that no folder was formed, and
    // deletes nothing.
    folder[0] = '\0';
    // The staging set reports the platform's own code, the backup set the general one; both return
    // the general one.
    report(reportWithPlatform ? temp : kInstallTempFolderMissing, __LINE__);
    return kInstallTempFolderMissing;
  }
  size_t length = std::strlen(folder);
  // "/tmp/" becomes "/tmp", so the join below does not double the slash. A bare "/" is left as it
  // is.
  if (length > 1 && folder[length - 1] == '/') folder[--length] = '\0';
  const size_t nameLength = std::strlen(name);
  // The sum leaves out the terminator, so a sum equal to the capacity is refused as well: "/tmp"
  // with "QVRTemp" gives 4 + 1 + 7 = 12 characters and takes 13 bytes.
  if (length + 1 + nameLength >= kZOMPalPathCapacity) {
    folder[0] = '\0';
    return report(kResultPathTooLong, __LINE__);
  }
  folder[length] = '/';
  std::memcpy(folder + length + 1, name, nameLength + 1);
  return kResultSuccess;
}

// Owns the parts of a set while it is being built. They are released to the caller only when each
// step has succeeded; before that, an early return destroys what exists, the link manager ahead of
// the dictionary set manager it was opened with. For a backup set, dictionaries stays null.
struct SetObjects {
  std::unique_ptr<DictionarySetManager> sets;
  std::unique_ptr<ContextFileManager> contexts;
  std::unique_ptr<LinkFileManager> links;
  std::unique_ptr<DictionaryManager> dictionaries;
  std::unique_ptr<InstallDataRecord> record;
};

// Steps 5 to 7 of a set: its three managers over the folder.
EngineResult openManagers(SetObjects* set, const char* folder, bool reportMissingSet) {
  set->sets.reset(createEngineObject<DictionarySetManager>());
  if (set->sets == nullptr) {
    // Only the staging set reports this failure; for the backup set the code is returned without a
    // report.
    return reportMissingSet ? report(kResultOutOfMemory, __LINE__) : kResultOutOfMemory;
  }
  EngineResult result = set->sets->setDataFolder(folder, 1, 1);
  if (result != kResultSuccess) return result;
  set->contexts.reset(createEngineObject<ContextFileManager>());
  if (set->contexts == nullptr) return report(kResultOutOfMemory, __LINE__);
  result = set->contexts->open(folder, 1, 1);
  if (result != kResultSuccess) return result;
  set->links.reset(createEngineObject<LinkFileManager>());
  if (set->links == nullptr) return report(kResultOutOfMemory, __LINE__);
  // Opened last because it takes the dictionary set manager created above.
  return set->links->open(nullptr, set->sets.get(), folder, 1, 1);
}

// An older set folder is deleted; an older backup that still holds files is kept under
// "QVRBackup.prev" instead, since it may hold the only copy of replaced files.
EngineResult clearSetFolder(const char* folder, bool isBackup) {
  ZOMPalContext context;
  if (isBackup) {
    // Has to come before the delete below. If the old files cannot be moved aside, the function
    // stops here and they stay where they are.
    const EngineResult kept = keepBackupFolder(folder);
    if (kept != kResultSuccess) return kept;
  }
  // Also runs when there was no folder or keepBackupFolder has just renamed it, so the code relies
  // on the delete succeeding for a folder that does not exist.
  if (ZOMPal_DeleteFolder(&context, folder) != kResultSuccess) {
    return reportWithText(kInstallFolderNotRemoved, __LINE__, folder);
  }
  if (ZOMPal_CreateFolder(&context, folder) != kResultSuccess) {
    return reportWithText(kResultFolderNotCreated, __LINE__, folder);
  }
  return kResultSuccess;
}

// Builds one set in a fixed order: path, emptied folder, managers, the dictionary manager for
// staging only, and the record. Once the path is formed it stays in folder even if a later step
// fails, so that the caller can still delete what was created on disk.
EngineResult createSet(SetObjects* set, char* folder, bool isBackup) {
  const EngineResult formed =
      formSetFolder(folder, isBackup ? kBackupFolderName : kStagingFolderName, !isBackup);
  if (formed != kResultSuccess) return formed;
  EngineResult result = clearSetFolder(folder, isBackup);
  if (result == kResultSuccess) result = openManagers(set, folder, !isBackup);
  if (result == kResultSuccess && !isBackup) {
    set->dictionaries.reset(DictionaryManager::create(nullptr));
    if (set->dictionaries == nullptr) return report(kResultOutOfMemory, __LINE__);
    // The zeros go into the state table first and applyDictionaryStates follows;
    // moveDictionaryToBackup uses the same pair around its context move.
    set->dictionaries->stateTable()->fill(0);
    result = set->dictionaries->applyDictionaryStates();
  }
  if (result != kResultSuccess) return result;
  set->record.reset(InstallDataRecord::create());
  if (set->record == nullptr) return report(kResultOutOfMemory, __LINE__);
  using R = InstallDataRecord;
  // Each setter receives the same folder, so a set is flat: dictionaries, help, keymaps and images
  // lie side by side, while the live record spreads them over several folders. The root folder is
  // not set for a backup.
  static constexpr RecordSetter kBackupOrder[] = {
      &R::setLocalesFolder,  &R::setEngChSubDictFolder, &R::setEngChContextFolder,
      &R::setAutoTextFolder, &R::setMcpFolder,          &R::setImvFolder,
      &R::setLangDllFolder,  &R::setHelpFolder,         &R::setStringMapFolder,
      &R::setKeymapFolder,   &R::setKeyboardFolder,     &R::setKeyboardSymbolFolder,
      &R::setBmpFolder,      &R::setDocumentFolder};
  static constexpr RecordSetter kStagingOrder[] = {
      &R::setRootFolder,     &R::setLocalesFolder,        &R::setLangDllFolder,
      &R::setHelpFolder,     &R::setStringMapFolder,      &R::setKeymapFolder,
      &R::setKeyboardFolder, &R::setKeyboardSymbolFolder, &R::setBmpFolder,
      &R::setDocumentFolder, &R::setAutoTextFolder,       &R::setMcpFolder,
      &R::setImvFolder,      &R::setEngChSubDictFolder,   &R::setEngChContextFolder};
  return isBackup ? setFolders(set->record.get(), kBackupOrder, folder)
                  : setFolders(set->record.get(), kStagingOrder, folder);
}

}  // namespace

// Moves a backup that still holds files to its ".prev" name. Success therefore has three meanings:
// there was no folder, it held no files, or it was moved. clearSetFolder calls it before a new
// backup, and the clean-up of a run calls it after a failed restore.
EngineResult keepBackupFolder(const char* folder) {
  if (folder == nullptr) return report(kResultMissingObject, __LINE__);
  ZOMPalContext context;
  if (ZOMPal_QueryFolder(&context, folder) != kResultSuccess) return kResultSuccess;
  std::vector<NarrowString*> files;
  const EngineResult listed = ZOMPal_ListFilesRecursive(&context, folder, "*", &files);
  // The listing hands over allocated strings. Only its result matters here, so they are freed
  // before any return.
  for (NarrowString* file : files) delete file;
  // Only a clear "nothing found" ends here. Any other listing failure goes on to the move, because
  // the folder may still hold files.
  if (listed == kResultNothingFound) return kResultSuccess;
  const size_t length = std::strlen(folder);
  const size_t suffixLength = std::strlen(kKeptBackupSuffix);
  // "/tmp/QVRBackup" has 14 characters and the suffix 5, so the kept path has 19 and needs 20
  // bytes with its terminator.
  if (length + suffixLength >= kZOMPalPathCapacity) {
    return reportWithText(kResultPathTooLong, __LINE__, folder);
  }
  char kept[kZOMPalPathCapacity];
  std::memcpy(kept, folder, length);
  std::memcpy(kept + length, kKeptBackupSuffix, suffixLength + 1);
  // The kept name must be free for the rename, so there is at most one kept copy: an earlier one
  // gives way to the newer backup.
  if (ZOMPal_DeleteFolder(&context, kept) != kResultSuccess) {
    return reportWithText(kInstallFolderNotRemoved, __LINE__, kept);
  }
  if (ZOMPal_RenameFile(&context, folder, kept, 1) != kResultSuccess) {
    return reportWithText(kInstallMoveFailed, __LINE__, folder);
  }
  // Not a failure, but worth a line in the status log: someone may want those files.
  reportWithText(kInstallRestoreFailed, __LINE__, kept);
  return kResultSuccess;
}

// Builds the record that describes where the installed data lies now. Once the arguments are
// checked, *record is null on every failure; on success the caller owns the record.
EngineResult DataPackageInstaller::createLiveInstallRecord(InstallDataRecord** record,
                                                           const char* dataFolder,
                                                           const char* dictionariesFolder,
                                                           const char* contextFolder,
                                                           const EngineInitRecord* initRecord,
                                                           const EngineResourceFolders* folders) {
  if (record == nullptr || dataFolder == nullptr || dictionariesFolder == nullptr ||
      contextFolder == nullptr || initRecord == nullptr || folders == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  *record = nullptr;
  std::unique_ptr<InstallDataRecord> live(InstallDataRecord::create());
  if (live == nullptr) return report(kResultOutOfMemory, __LINE__);
  using R = InstallDataRecord;
  // Pairs each setter with its live folder. Several kinds share the dictionaries folder, and both
  // keyboard setters take the same folder. The members of folders and initRecord are not tested
  // here; the setter's result decides.
  const struct {
    RecordSetter setter;
    const char* folder;
  } order[] = {
      {&R::setRootFolder, dataFolder},
      {&R::setLocalesFolder, dictionariesFolder},
      {&R::setAutoTextFolder, dictionariesFolder},
      {&R::setMcpFolder, dictionariesFolder},
      {&R::setImvFolder, dictionariesFolder},
      {&R::setEngChSubDictFolder, dictionariesFolder},
      {&R::setEngChContextFolder, contextFolder},
      {&R::setLangDllFolder, folders->languageModuleFolder},
      {&R::setHelpFolder, folders->helpFolder},
      {&R::setKeyboardFolder, folders->keyboardFolder},
      {&R::setKeyboardSymbolFolder, folders->keyboardFolder},
      {&R::setBmpFolder, folders->imageFolder},
      {&R::setStringMapFolder, folders->stringMapFolder},
      {&R::setKeymapFolder, initRecord->keyMapFolder},
  };
  for (const auto& step : order) {
    const EngineResult result = (live.get()->*step.setter)(step.folder);
    if (result != kResultSuccess) return result;
  }
  *record = live.release();
  return kResultSuccess;
}

// Writes the four object outputs only when the whole set exists, and the caller then owns them.
// After a failure they are untouched, but folder may already hold the path of a created folder,
// which the caller has to remove.
EngineResult DataPackageInstaller::createBackupSet(DictionarySetManager** sets,
                                                   ContextFileManager** contexts,
                                                   LinkFileManager** links,
                                                   InstallDataRecord** record, char folder[4096]) {
  if (sets == nullptr || contexts == nullptr || links == nullptr || record == nullptr ||
      folder == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  SetObjects set;
  const EngineResult result = createSet(&set, folder, true);
  if (result != kResultSuccess) return result;
  *sets = set.sets.release();
  *contexts = set.contexts.release();
  *links = set.links.release();
  *record = set.record.release();
  return kResultSuccess;
}

// Same contract as createBackupSet, with a dictionary manager as a fifth object, which the
// unpacking and the swap steps receive through run.staging.
EngineResult DataPackageInstaller::createStagingSet(DictionarySetManager** sets,
                                                    ContextFileManager** contexts,
                                                    LinkFileManager** links,
                                                    DictionaryManager** dictionaries,
                                                    InstallDataRecord** record, char folder[4096]) {
  if (sets == nullptr || contexts == nullptr || links == nullptr || dictionaries == nullptr ||
      record == nullptr || folder == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  SetObjects set;
  const EngineResult result = createSet(&set, folder, false);
  if (result != kResultSuccess) return result;
  *sets = set.sets.release();
  *contexts = set.contexts.release();
  *links = set.links.release();
  *dictionaries = set.dictionaries.release();
  *record = set.record.release();
  return kResultSuccess;
}

// The list holds pointers, so the marks are cleared in the records themselves. runInstallation
// calls this after the last step of its chain and treats a failure like a failed step, with a
// restore.
EngineResult DataPackageInstaller::clearUpgradeMarks(DictionarySetManager* sets) {
  if (sets == nullptr) return report(kResultMissingObject, __LINE__);
  std::vector<DictionaryInfo*> records;
  const EngineResult listed = sets->listDictionaries(&records);
  if (listed != kResultSuccess) return listed;
  for (DictionaryInfo* info : records) {
    // Stops at the first null entry; the marks of the entries before it are already cleared.
    if (info == nullptr) return report(kResultMissingObject, __LINE__);
    info->upgradeMark = 0;
  }
  return kResultSuccess;
}
