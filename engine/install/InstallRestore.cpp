// The restore of a failed installation or removal: files the failed operation brought into the
// live folders are deleted, files it moved into the backup folders come back, and the live
// managers' lists and the live install-data record follow. Every step goes on as far as it can
// and returns its first failure; the callers combine them.
//
// Only what the failed operation really changed is touched. An installation brought a language
// file in when the staging folder no longer holds it; a removal brought nothing in, so its
// restore deletes no live file of an install-data kind. A file still in its live folder is
// never deleted for want of a backup copy.
#include <strings.h>

#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallDataKinds.h"
#include "engine/install/InstallPaths.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;
using installpaths::JoinedPath;

namespace {

// A dictionary need not have companion files of each sort, so a move that found nothing to move
// counts as done and only other codes stop moveCompanionsBack.
bool movedOrNothing(EngineResult result) {
  return result == kResultSuccess || result == kResultNothingFound;
}

// Whether an installation moved the staged file of the name out of the staging folder.
bool broughtIn(const char* stagingFolder, const char* name) {
  JoinedPath staged;
  // A missing folder or name, or a path that cannot be joined, counts as not brought in. The
  // callers then leave the live file of that name where it is, since a wrong yes would delete a
  // file the installation did not place.
  if (stagingFolder == nullptr || name == nullptr ||
      installpaths::join(stagingFolder, name, &staged) != kResultSuccess) {
    return false;
  }
  return !installpaths::exists(staged.get());
}

// The dictionary's companion files from the backup "Dictionaries" folder back to the live one:
// correction files, prefix index, per-input-method dictionaries and indexes, conversion tables.
EngineResult moveCompanionsBack(DictionarySetManager* live, DictionarySetManager* backup,
                                const char* name) {
  const char* from = backup->dictionariesFolder();
  const char* to = live->dictionariesFolder();
  // The braced list is evaluated in full, from left to right, before the loop looks at its first
  // result. All three moves are therefore tried even when the first fails, and the loop then
  // returns the earliest real failure.
  for (EngineResult moved :
       {live->moveCorrectionFiles(name, from, to), live->moveItnFile(name, from, to),
        live->transferConverterTables(name, from, to, 0)}) {
    if (!movedOrNothing(moved)) return moved;
  }
  return kResultSuccess;
}

// The backup file over the live one: the live file goes first, then a rename without overwrite.
EngineResult putBackContextFile(const char* livePath, const char* backupPath) {
  // This test has to come before the deletion: with no backup copy the live file is the only one
  // left and stays.
  if (!installpaths::exists(backupPath)) return kResultSuccess;
  const EngineResult deleted = installpaths::deleteIfExists(livePath, __LINE__);
  if (deleted != kResultSuccess) return deleted;
  return installpaths::renameNew(backupPath, livePath, __LINE__);
}

// Restores one kind that has a single file; the member pointers in kind pick the record's matching
// folder, getter and setter, so the same steps serve each kind. The staging record may be null
// only when a removal is undone, because it is read only for an installation. Example: live names
// "b.dat", backup names "a.dat" and the staged "b.dat" is gone; "b.dat" is deleted, "a.dat" is
// renamed back and the live record names "a.dat" again.
EngineResult restoreSingleKind(const SingleFileKind& kind, InstallDataRecord* l,
                               InstallDataRecord* s, InstallDataRecord* b, uint8_t undoRemoval) {
  if (l == nullptr || b == nullptr || (s == nullptr && undoRemoval == 0)) {
    return kResultMissingObject;
  }
  const char* backupName = (b->*kind.file)();
  // A name in the backup record is reason enough to act. For a removal it is the only one, since
  // the staging check below is skipped.
  bool changed = backupName != nullptr;
  const char* liveName = nullptr;
  if (undoRemoval == 0) {
    const char* staged = (s->*kind.file)();
    // The package carried no file of this kind, so the installation cannot have changed it,
    // whatever the backup record names.
    if (staged == nullptr) return kResultSuccess;
    if (broughtIn((s->*kind.folder)(), staged)) {
      // The live name is taken only here, so the delete in restoreSingleFile happens only for a
      // file the installation moved in. In the other cases liveName stays null and the live file
      // is kept.
      liveName = (l->*kind.file)();
      changed = true;
    }
  }
  if (!changed) return kResultSuccess;
  const EngineResult result = DataPackageInstaller::restoreSingleFile(
      (l->*kind.folder)(), (b->*kind.folder)(), liveName, backupName);
  if (result != kResultSuccess) return result;
  // The record follows only after the files are in place. When the installation brought in the
  // first file of this kind, backupName is null and the record is set to null instead of going on
  // naming the deleted file.
  return (l->*kind.setFile)(backupName);
}

// The same restore for a kind with several files. It collects two lists, the names to bring back
// from the backup and the names the installation brought in, lets restoreFileList handle the
// files, and then decides whether the live record's list has to be rebuilt.
EngineResult restoreListKind(const FileListKind& kind, InstallDataRecord* l, InstallDataRecord* s,
                             InstallDataRecord* b, uint8_t undoRemoval) {
  if (l == nullptr || b == nullptr || (s == nullptr && undoRemoval == 0)) {
    return kResultMissingObject;
  }
  InstallDataRecord::FileList backupNames;
  InstallDataRecord::FileList broughtNames;
  EngineResult result = (b->*kind.get)(&backupNames);
  if (result != kResultSuccess) return result;
  if (undoRemoval == 0) {
    InstallDataRecord::FileList staged;
    result = (s->*kind.get)(&staged);
    if (result != kResultSuccess) return result;
    if (staged.empty()) return kResultSuccess;
    for (char* name : staged) {
      // Each name is judged by itself, so an installation that stopped between two files is undone
      // exactly that far. With "x" and "y" staged and only "x" gone from the staging folder, the
      // list holds "x" alone and a live "y" is not deleted.
      if (broughtIn((s->*kind.folder)(), name)) broughtNames.push_back(name);
    }
  }
  if (backupNames.empty() && broughtNames.empty()) return kResultSuccess;
  result = DataPackageInstaller::restoreFileList((l->*kind.folder)(), (b->*kind.folder)(),
                                                 undoRemoval, broughtNames, backupNames);
  if (result != kResultSuccess) return result;
  // A list whose move stopped half-way still names the old files, the returned ones among them.
  InstallDataRecord::FileList liveNames;
  result = (l->*kind.get)(&liveNames);
  if (result != kResultSuccess) return result;
  // With nothing brought in, a live list that still has entries is kept as it is. For a removal
  // broughtNames is always empty, so there the list is rebuilt only if the removal had already
  // emptied it.
  if (broughtNames.empty() && !liveNames.empty()) return kResultSuccess;
  // The list is cleared before the old names are added, otherwise the names of the deleted files
  // would stay and the old ones could stand in it twice. An empty backup list leaves it cleared.
  result = (l->*kind.clear)();
  for (size_t i = 0; result == kResultSuccess && i < backupNames.size(); ++i) {
    result = (l->*kind.add)(backupNames[i]);
  }
  return result;
}

}  // namespace

// Derives each kind's installed flag from the names in the record, without looking at the disk: a
// single-file kind counts as installed when it has a name, a list kind when its list has at least
// one entry. It must therefore run after the names are final and before the record is saved, as
// restoreInstallData does.
void markInstallKindsFromNames(InstallDataRecord* record) {
  using namespace installkinds;
  for (const SingleFileKind* kind : {&kLangDll, &kLocales, &kAutoText, &kMcp, &kImv, &kEngChSubDict,
                                     &kEngChContext, &kStringMap, &kKeyboard}) {
    (record->*kind->setInstalled)((record->*kind->file)() != nullptr ? 1 : 0);
  }
  for (const FileListKind* kind : {&kKeymaps, &kHelp, &kBmp, &kKeyboardSymbols}) {
    InstallDataRecord::FileList names;
    (record->*kind->get)(&names);
    (record->*kind->setInstalled)(names.empty() ? 0 : 1);
  }
}

namespace {

// Reporting is switched off for the life of the object.
struct ReportingOff {
  // The earlier state is not remembered: the destructor switches reporting on in any case. Objects
  // of this type should therefore not be nested, since the end of the inner one would also end the
  // silence of the outer one.
  ReportingOff() { setStatusReportingEnabled(false); }
  ~ReportingOff() { setStatusReportingEnabled(true); }
  // A copy would run the destructor a second time and switch reporting on while the first object
  // still lives.
  ReportingOff(const ReportingOff&) = delete;
  ReportingOff& operator=(const ReportingOff&) = delete;
};

}  // namespace

// Undoes the change of one file in two independent halves: a live name asks for a deletion, a
// backup name for a move back, and null leaves that half out. The deletion comes first and a
// failure there ends the restore with the backup file still in its folder.
EngineResult DataPackageInstaller::restoreSingleFile(const char* liveFolder,
                                                     const char* backupFolder, const char* liveName,
                                                     const char* backupName) {
  if (liveFolder == nullptr || backupFolder == nullptr) return kResultMissingObject;
  if (liveName != nullptr) {
    JoinedPath live;
    EngineResult result = installpaths::join(liveFolder, liveName, &live);
    if (result == kResultSuccess) result = installpaths::deleteIfExists(live.get(), __LINE__);
    if (result != kResultSuccess) return result;
  }
  if (backupName == nullptr) return kResultSuccess;
  JoinedPath target;
  JoinedPath source;
  // The file returns under the name it had in the backup, which may differ from the deleted one:
  // with live name "b.dat" and backup name "a.dat" the target is "a.dat" in the live folder.
  EngineResult result = installpaths::join(liveFolder, backupName, &target);
  if (result == kResultSuccess) result = installpaths::join(backupFolder, backupName, &source);
  if (result != kResultSuccess) return result;
  return installpaths::rename(source.get(), target.get(), __LINE__);
}

// The list form of restoreSingleFile. The names brought in are deleted first, then the backup
// files are renamed into the live folder; the order matters when a name stands in both lists,
// because the other way round the returned file would be deleted.
EngineResult DataPackageInstaller::restoreFileList(const char* liveFolder, const char* backupFolder,
                                                   uint8_t undoRemoval,
                                                   const InstallDataRecord::FileList& liveNames,
                                                   const InstallDataRecord::FileList& backupNames) {
  if (liveFolder == nullptr || backupFolder == nullptr) return kResultMissingObject;
  // When a removal is undone liveNames is ignored, even if the caller filled it.
  if (undoRemoval == 0) {
    for (const char* name : liveNames) {
      JoinedPath live;
      const EngineResult joined = installpaths::join(liveFolder, name, &live);
      if (joined != kResultSuccess) return joined;
      // The result is not looked at, so a file that cannot be deleted does not keep the old files
      // from coming back.
      installpaths::deleteIfExists(live.get(), __LINE__);
    }
  }
  for (const char* name : backupNames) {
    JoinedPath target;
    JoinedPath source;
    EngineResult result = installpaths::join(liveFolder, name, &target);
    if (result == kResultSuccess) result = installpaths::join(backupFolder, name, &source);
    if (result == kResultSuccess)
      result = installpaths::rename(source.get(), target.get(), __LINE__);
    // The first failed rename ends the loop. Files already moved stay in the live folder and the
    // rest stay in the backup.
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// The language module differs from the other kinds because an existing module is not moved to the
// backup folder. Its change is expressed by files next to it, a marker and, for a replacement, a
// waiting new file, so undoing mostly means deleting those. Only a module installed where there
// was none is itself deleted.
EngineResult DataPackageInstaller::restoreLanguageModule(InstallDataRecord* l, InstallDataRecord* s,
                                                         InstallDataRecord* b,
                                                         uint8_t undoRemoval) {
  if (l == nullptr || b == nullptr || (s == nullptr && undoRemoval == 0)) {
    return kResultMissingObject;
  }
  // The staging record is read only behind a zero undoRemoval, for which the check above has ruled
  // out null. Without a staged module the installation left the live one alone.
  if (undoRemoval == 0 && s->langDllFile() == nullptr) return kResultSuccess;
  if (l->langDllFolder() == nullptr) return kResultMissingObject;
  if (undoRemoval != 0) {
    // A removal marked a module only if both records name one, so otherwise there is no marker to
    // take away.
    if (l->langDllFile() == nullptr || b->langDllFile() == nullptr) return kResultSuccess;
    JoinedPath marker;
    // The trailing 1 makes join build the marker's path instead of the module's own. Deleting the
    // marker is the whole undo here: the module is still in its folder and the live record still
    // names it.
    EngineResult result = installpaths::join(l->langDllFolder(), l->langDllFile(), &marker, 1);
    if (result != kResultSuccess) return result;
    return installpaths::deleteIfExists(marker.get(), __LINE__);
  }
  if (b->langDllFile() != nullptr) {
    // A staged replacement: the old module never left its place; its marker and the waiting new
    // file go.
    JoinedPath marker;
    JoinedPath waiting;
    EngineResult result = installpaths::join(l->langDllFolder(), b->langDllFile(), &marker, 1);
    if (result == kResultSuccess) {
      // Here the last flag selects the path of the waiting file. Both paths are built before
      // either file is deleted, so a path that does not fit leaves the pair complete.
      result = installpaths::join(l->langDllFolder(), b->langDllFile(), &waiting, 0, 1);
    }
    if (result == kResultSuccess) result = installpaths::deleteIfExists(marker.get(), __LINE__);
    if (result == kResultSuccess) result = installpaths::deleteIfExists(waiting.get(), __LINE__);
    if (result != kResultSuccess) return result;
    // The live record may already name the new module, so it is set back to the one that stayed in
    // place.
    return l->setLangDllFile(b->langDllFile());
  }
  // From here on there was no old module. If the staged file is still in the staging folder, the
  // installation failed before moving it and there is nothing to delete.
  if (l->langDllFile() == nullptr || !broughtIn(s->langDllFolder(), s->langDllFile())) {
    return kResultSuccess;
  }
  // Moved in where there was none: it goes again.
  JoinedPath module;
  EngineResult result = installpaths::join(l->langDllFolder(), l->langDllFile(), &module);
  if (result == kResultSuccess) result = installpaths::deleteIfExists(module.get(), __LINE__);
  if (result != kResultSuccess) return result;
  return l->setLangDllFile(nullptr);
}

// Kept as a step of its own because the two undo paths call it at different points:
// restoreInstallData for an installation, restoreRemoval directly for a removal.
EngineResult DataPackageInstaller::restoreImvFile(InstallDataRecord* l, InstallDataRecord* s,
                                                  InstallDataRecord* b, uint8_t undoRemoval) {
  return restoreSingleKind(installkinds::kImv, l, s, b, undoRemoval);
}

// Restores the install-data files kind by kind and then the live record itself. One result runs
// through all steps, so the first failure skips the remaining kinds and also the naming, flagging
// and saving at the end.
EngineResult DataPackageInstaller::restoreInstallData(InstallDataRecord* l, InstallDataRecord* s,
                                                      InstallDataRecord* b, uint8_t undoRemoval) {
  if (l == nullptr || b == nullptr || (s == nullptr && undoRemoval == 0)) {
    return kResultMissingObject;
  }
  using namespace installkinds;
  EngineResult result = restoreLanguageModule(l, s, b, undoRemoval);
  // The mixed-case patterns, both English-for-Chinese files and (for an installation) the
  // ".imv" file are put back like every other kind: left in the backup they would be deleted
  // with it.
  const SingleFileKind* singles[] = {&kLocales,      &kAutoText,  &kMcp,     &kEngChSubDict,
                                     &kEngChContext, &kStringMap, &kKeyboard};
  for (const SingleFileKind* kind : singles) {
    if (result == kResultSuccess) result = restoreSingleKind(*kind, l, s, b, undoRemoval);
  }
  // The auto-text store's own file, when a removal kept it before taking entries out.
  if (result == kResultSuccess && l->autoTextFolder() != nullptr &&
      b->autoTextFolder() != nullptr) {
    // This file has a fixed name and is not the one the kAutoText kind handles, so the loop above
    // does not bring it back.
    result = installpaths::restoreKept(l->autoTextFolder(), b->autoTextFolder(),
                                       kAutoTextStoreFileName, __LINE__);
  }
  // For a removal the caller has already restored this file, so it is left out here.
  if (result == kResultSuccess && undoRemoval == 0) result = restoreImvFile(l, s, b, 0);
  for (const FileListKind* kind : {&kKeymaps, &kHelp, &kBmp, &kKeyboardSymbols}) {
    if (result == kResultSuccess) result = restoreListKind(*kind, l, s, b, undoRemoval);
  }
  if (result != kResultSuccess) return result;
  result = l->setName(b->name());
  // A null name in the backup record ends the restore with the live name set to null; the flags
  // are then not derived again and the record is not saved.
  if (result != kResultSuccess || b->name() == nullptr) return result;
  // The flags must follow the names restored above and precede the save, or the stored record
  // would carry the flags of the failed operation.
  markInstallKindsFromNames(l);
  return l->save();
}

// Both paths must be set: an empty one is refused before restoreKept could work on it. The first
// character is read directly, so profilePath must not return null.
EngineResult DataPackageInstaller::restoreProfile(DictionarySetManager* live,
                                                  DictionarySetManager* backup) {
  if (live == nullptr || backup == nullptr || live->profilePath()[0] == '\0' ||
      backup->profilePath()[0] == '\0') {
    return kResultMissingObject;
  }
  return installpaths::restoreKept(live->profilePath(), backup->profilePath(), __LINE__);
}

// Brings back one dictionary with its companion files and its entry in the live list.
// restoreRemoval calls it for each entry of the backup list.
EngineResult DataPackageInstaller::restoreDictionaryFromBackup(DictionaryInfo* backupInfo,
                                                               DictionarySetManager* live,
                                                               DictionarySetManager* backup) {
  if (backupInfo == nullptr || live == nullptr || backup == nullptr ||
      backupInfo->filePath.isEmpty() || backupInfo->name.isEmpty()) {
    return kResultMissingObject;
  }
  // An entry whose file is not in the backup was not moved, so the live list is left untouched as
  // well.
  if (!installpaths::exists(backupInfo->filePath.cStr())) return kResultSuccess;
  DictionaryInfo* liveInfo = nullptr;
  // The operation may already have taken the entry out of the live list, so it is added again if
  // needed; the live entry then supplies the path the file returns to.
  EngineResult result = live->findOrAddDictionaryInfo(backupInfo->name.cStr(), &liveInfo);
  if (result != kResultSuccess) return result;
  if (liveInfo->filePath.isEmpty()) return kResultMissingObject;
  result = installpaths::rename(backupInfo->filePath.cStr(), liveInfo->filePath.cStr(), __LINE__);
  if (result == kResultSuccess) result = moveCompanionsBack(live, backup, backupInfo->name.cStr());
  if (result != kResultSuccess) return result;
  // The mark is cleared only after the companions are back too. Left set, it could make a later
  // restoreDictionaries take the old dictionary for one the upgrade brought in and delete it.
  liveInfo->upgradeMark = 0;
  return kResultSuccess;
}

// Brings back the context files of one dictionary, slot by slot. A slot without a backup copy
// keeps its live file, because putBackContextFile does nothing then; restoreContextSets treats
// that case differently.
EngineResult DataPackageInstaller::restoreContextSetFromBackup(const char* name,
                                                               ContextFileManager* live,
                                                               ContextFileManager* backup) {
  if (name == nullptr || live == nullptr || backup == nullptr) return kResultMissingObject;
  ContextFileSet* backupSet = nullptr;
  EngineResult result = backup->findSet(name, &backupSet);
  // No set of this name in the backup means there is nothing to bring back, and the live manager
  // gets no new entry for it.
  if (result == kResultNameNotFound) return kResultSuccess;
  if (result != kResultSuccess) return result;
  ContextFileSet* liveSet = nullptr;
  result = live->findOrAddSet(name, &liveSet);
  for (uint16_t slot = kContextSlotWords; result == kResultSuccess && slot <= kContextSlotTriples;
       ++slot) {
    result = putBackContextFile(contextSlotPath(*liveSet, slot).cStr(),
                                contextSlotPath(*backupSet, slot).cStr());
  }
  return result;
}

// Restores the context files of the given backup dictionaries. restoreContextFiles passes the
// backup list here before it goes through the remaining copies.
EngineResult DataPackageInstaller::restoreContextSets(const std::vector<DictionaryInfo*>& records,
                                                      ContextFileManager* live,
                                                      ContextFileManager* backup) {
  if (live == nullptr || backup == nullptr) return kResultMissingObject;
  for (DictionaryInfo* record : records) {
    if (record == nullptr || record->name.isEmpty()) return kResultMissingObject;
    ContextFileSet* backupSet = nullptr;
    EngineResult result = backup->findSet(record->name.cStr(), &backupSet);
    // Without a backup set the live files of this dictionary are not touched, and the loop goes on
    // with the next record.
    if (result == kResultNameNotFound) continue;
    if (result != kResultSuccess) return result;
    ContextFileSet* liveSet = nullptr;
    result = live->findOrAddSet(record->name.cStr(), &liveSet);
    if (result != kResultSuccess) return result;
    for (uint16_t slot = kContextSlotWords; slot <= kContextSlotTriples; ++slot) {
      const char* livePath = contextSlotPath(*liveSet, slot).cStr();
      const char* backupPath = contextSlotPath(*backupSet, slot).cStr();
      // The live file of the slot goes whether or not the backup holds one, so the live set ends
      // up with just the slots the backup had. If the backup holds words and triples only, a live
      // file in any slot between them is removed.
      result = installpaths::deleteIfExists(livePath, __LINE__);
      if (result == kResultSuccess && installpaths::exists(backupPath)) {
        result = installpaths::renameNew(backupPath, livePath, __LINE__);
      }
      if (result != kResultSuccess) return result;
    }
  }
  return kResultSuccess;
}

// Undoes an upgrade's context changes in order: files of dictionaries the upgrade brought in are
// deleted, then the listed dictionaries, the other copies and last the user's own set come back.
// It reads the upgrade marks in the live list, so it must run before restoreDictionaries, which
// clears marks and removes marked records.
EngineResult DataPackageInstaller::restoreContextFiles(DictionarySetManager* liveSets,
                                                       DictionarySetManager* backupSets,
                                                       ContextFileManager* live,
                                                       ContextFileManager* backup) {
  if (liveSets == nullptr || backupSets == nullptr || live == nullptr || backup == nullptr) {
    return kResultMissingObject;
  }
  std::vector<DictionaryInfo*> records;
  EngineResult result = liveSets->listDictionaries(&records);
  if (result != kResultSuccess) return result;
  for (DictionaryInfo* record : records) {
    if (record == nullptr || record->name.isEmpty()) return kResultMissingObject;
    const int32_t mark = record->upgradeMark;
    if (mark < kUpgradeMarkNew || mark > kUpgradeMarkReplacedOld) continue;
    ContextFileSet* set = nullptr;
    result = live->findSet(record->name.cStr(), &set);
    // Any other failure leaves set null, but the loop below tests result before it uses set, so
    // the code falls through to the return.
    if (result == kResultNameNotFound) continue;
    for (uint16_t slot = kContextSlotWords; result == kResultSuccess && slot <= kContextSlotTriples;
         ++slot) {
      result = installpaths::deleteIfExists(contextSlotPath(*set, slot).cStr(), __LINE__);
    }
    // The set is removed only after its files, since their paths are read from it.
    if (result == kResultSuccess) result = live->removeSet(record->name.cStr());
    if (result != kResultSuccess) return result;
  }
  records.clear();
  result = backupSets->listDictionaries(&records);
  if (result == kResultSuccess) result = restoreContextSets(records, live, backup);
  if (result != kResultSuccess) return result;
  // Every context file was copied to the backup before the upgrade touched any: the copies of
  // dictionaries the backup set does not list come back too.
  ContextFileSetList* copies = nullptr;
  result = backup->setList(&copies);
  for (size_t i = 0; result == kResultSuccess && copies != nullptr && i < copies->sets.size();
       ++i) {
    // Sets already restored above pass through here again without effect: their rename took the
    // copy out of the backup, and putBackContextFile skips a slot with no copy.
    result = restoreContextSetFromBackup(copies->sets[i]->name.cStr(), live, backup);
  }
  if (result != kResultSuccess) return result;
  ContextFileSet* liveUser = nullptr;
  ContextFileSet* backupUser = nullptr;
  // The user's set is fetched separately from both managers and handled like a single dictionary:
  // a slot without a backup copy keeps its live file.
  result = live->userSet(&liveUser);
  if (result == kResultSuccess) result = backup->userSet(&backupUser);
  for (uint16_t slot = kContextSlotWords; result == kResultSuccess && slot <= kContextSlotTriples;
       ++slot) {
    const char* livePath = contextSlotPath(*liveUser, slot).cStr();
    const char* backupPath = contextSlotPath(*backupUser, slot).cStr();
    if (!installpaths::exists(backupPath)) continue;
    result = installpaths::deleteIfExists(livePath, __LINE__);
    if (result == kResultSuccess &&
        installpaths::rename(backupPath, livePath, __LINE__) != kResultSuccess) {
      // A failed rename gets a code of its own, so the caller can tell lost user context from
      // other failures; a failed deletion keeps its original code.
      result = kInstallUserContextNotCopied;
    }
  }
  return result;
}

// Deletes context files left in the live folder for staged dictionaries that neither the live list
// nor the backup knows.
EngineResult DataPackageInstaller::removeStagedContextFiles(DictionarySetManager* liveSets,
                                                            DictionarySetManager* stagingSets,
                                                            ContextFileManager* live,
                                                            ContextFileManager* backup) {
  if (liveSets == nullptr || stagingSets == nullptr || live == nullptr || backup == nullptr) {
    return kResultMissingObject;
  }
  std::vector<DictionaryInfo*> staged;
  EngineResult result = stagingSets->listDictionaries(&staged);
  for (size_t i = 0; result == kResultSuccess && i < staged.size(); ++i) {
    const char* name = staged[i] != nullptr ? staged[i]->name.cStr() : nullptr;
    if (name == nullptr) return kResultMissingObject;
    DictionaryInfo* known = nullptr;
    ContextFileSet* copied = nullptr;
    // Both lookups must say that the name is unknown. A hit in either means the files may belong
    // to an older dictionary, and any other failure is treated the same way: the files stay.
    if (liveSets->findDictionaryByName(name, &known) != kResultNameNotFound ||
        backup->findSet(name, &copied) != kResultNameNotFound) {
      continue;
    }
    for (uint32_t index = 0; result == kResultSuccess && index < kContextFileCount; ++index) {
      NarrowString path;
      // The paths are built from name and index instead of being read from a set, so files are
      // also reached for which the live manager has no entry.
      result = live->buildContextFilePath(name, live->folderPath(), index, &path);
      if (result == kResultSuccess) result = installpaths::deleteIfExists(path.cStr(), __LINE__);
    }
  }
  return result;
}

// Runs in three parts: records the upgrade brought in leave the live list with their files, the
// backup dictionaries return, and then the user dictionary follows. The first part must come
// first, because a replaced dictionary can have the same name as the old one that is to return.
EngineResult DataPackageInstaller::restoreDictionaries(DictionarySetManager* live,
                                                       DictionarySetManager* backup) {
  if (live == nullptr || backup == nullptr) return kResultMissingObject;
  std::vector<DictionaryInfo*> records;
  EngineResult result = live->listDictionaries(&records);
  if (result != kResultSuccess) return result;
  for (DictionaryInfo* record : records) {
    if (record == nullptr) return kResultMissingObject;
    const int32_t mark = record->upgradeMark;
    // This mark keeps both the record and its file; only the mark is reset.
    if (mark == kUpgradeMarkBothPresent) {
      record->upgradeMark = 0;
      continue;
    }
    if (mark != kUpgradeMarkNew && mark != kUpgradeMarkMovedIn && mark != kUpgradeMarkReplacedOld) {
      continue;
    }
    // A record whose file is gone still loses its companions and its place in the list.
    result = installpaths::deleteIfExists(record->filePath.cStr(), __LINE__);
    if (result != kResultSuccess) return result;
    // The length is checked before the companion paths are needed. A folder of 20 characters and a
    // name of 10 count as 20 + 1 + 10 + 4 = 35, which must be less than the capacity so that the
    // closing zero fits too.
    if (std::strlen(live->dictionariesFolder()) + 1 + record->name.length() + 4 >=
        kZOMPalPathCapacity) {
      return kResultPathTooLong;
    }
    result = live->deleteCorrectionFiles(record, 1, 1);
    // The dictionary file was deleted just above, so a failure with the companions ends the
    // restore only if that file is still there; otherwise the record is removed all the same.
    if (result != kResultSuccess && installpaths::exists(record->filePath.cStr())) return result;
    NarrowString name;
    // The name is copied because the entry that holds it is the one being removed.
    if (!name.assign(record->name)) return kResultOutOfMemory;
    live->removeDictionaryInfo(name.cStr());
  }
  // Some of these pointers belong to records just removed, so the list is emptied before it is
  // used for the backup.
  records.clear();
  result = backup->listDictionaries(&records);
  if (result != kResultSuccess) return result;
  for (DictionaryInfo* record : records) {
    if (record == nullptr || record->name.isEmpty() || record->filePath.isEmpty()) {
      return kResultMissingObject;
    }
    DictionaryInfo* liveInfo = nullptr;
    result = live->findOrAddDictionaryInfo(record->name.cStr(), &liveInfo);
    if (result != kResultSuccess) return result;
    if (liveInfo->filePath.isEmpty()) return kResultMissingObject;
    // A dictionary that stayed in the live folder has no file in the backup. It still gets its
    // live entry and a cleared mark, only the moves are left out.
    if (installpaths::exists(record->filePath.cStr())) {
      result = installpaths::rename(record->filePath.cStr(), liveInfo->filePath.cStr(), __LINE__);
      if (result == kResultSuccess) result = moveCompanionsBack(live, backup, record->name.cStr());
      if (result != kResultSuccess) return result;
    }
    liveInfo->upgradeMark = 0;
  }
  DictionaryInfo* liveUser = nullptr;
  DictionaryInfo* backupUser = nullptr;
  result = live->getUserDictionaryInfo(&liveUser);
  if (result == kResultSuccess) result = backup->getUserDictionaryInfo(&backupUser);
  if (result != kResultSuccess) return result;
  if (liveUser == nullptr || backupUser == nullptr) return kResultMissingObject;
  // Both user dictionaries are closed before the rename, so neither manager works on a file that
  // is being replaced.
  result = live->closeUserDictionary();
  if (result == kResultSuccess) result = backup->closeUserDictionary();
  if (result != kResultSuccess) return result;
  // Without a backup copy the live user dictionary stays as it is.
  if (!installpaths::exists(backupUser->filePath.cStr())) return kResultSuccess;
  return installpaths::rename(backupUser->filePath.cStr(), liveUser->filePath.cStr(), __LINE__);
}

EngineResult DataPackageInstaller::restoreIntentsFiles(DictionarySetManager* live,
                                                       DictionarySetManager* backup) {
  if (live == nullptr || backup == nullptr) return kResultMissingObject;
  EngineResult first = kResultSuccess;
  for (const char* name : kIntentsFileNames) {
    const EngineResult restored = installpaths::restoreKept(
        live->dictionariesFolder(), backup->dictionariesFolder(), name, __LINE__);
    // A failure does not end the loop, so the remaining files are still tried; the first failure
    // is the one returned.
    if (first == kResultSuccess) first = restored;
  }
  return first;
}

// The same two passes as in restoreDictionaries, on the translation list. There are no companion
// files and no user dictionary to handle, and here a failure to remove an entry is returned.
EngineResult DataPackageInstaller::restoreTranslationDictionaries(DictionarySetManager* live,
                                                                  DictionarySetManager* backup) {
  if (live == nullptr || backup == nullptr) return kResultMissingObject;
  std::vector<DictionaryInfo*> records;
  EngineResult result = live->listTranslationDictionaries(&records);
  if (result != kResultSuccess) return result;
  for (DictionaryInfo* record : records) {
    if (record == nullptr) return kResultMissingObject;
    const int32_t mark = record->upgradeMark;
    if (mark < kUpgradeMarkNew || mark > kUpgradeMarkReplacedOld) continue;
    if (record->name.isEmpty() || record->filePath.isEmpty()) return kResultMissingObject;
    result = installpaths::deleteIfExists(record->filePath.cStr(), __LINE__);
    NarrowString name;
    // The entry owns its name, so the removal works with a copy.
    if (result == kResultSuccess && !name.assign(record->name)) result = kResultOutOfMemory;
    if (result == kResultSuccess) result = live->removeTranslationDictionaryInfo(name.cStr());
    if (result != kResultSuccess) return result;
  }
  records.clear();
  result = backup->listTranslationDictionaries(&records);
  if (result != kResultSuccess) return result;
  for (DictionaryInfo* record : records) {
    if (record == nullptr || record->name.isEmpty() || record->filePath.isEmpty()) {
      return kResultMissingObject;
    }
    DictionaryInfo* liveInfo = nullptr;
    result = live->findOrAddTranslationDictionaryInfo(record->name.cStr(), &liveInfo);
    if (result != kResultSuccess) return result;
    if (liveInfo->filePath.isEmpty()) return kResultMissingObject;
    if (installpaths::exists(record->filePath.cStr())) {
      result = installpaths::rename(record->filePath.cStr(), liveInfo->filePath.cStr(), __LINE__);
      if (result != kResultSuccess) return result;
    }
    liveInfo->upgradeMark = 0;
  }
  return kResultSuccess;
}

// Link files follow the pattern of the dictionaries, with the entry's state in the place of the
// upgrade mark. Null or unnamed entries are passed over here instead of ending the restore.
EngineResult DataPackageInstaller::restoreLinkFiles(LinkFileManager* live,
                                                    LinkFileManager* backup) {
  if (live == nullptr || backup == nullptr) return kResultMissingObject;
  std::vector<LinkFileEntry*> entries;
  EngineResult result = live->listFiles(&entries);
  if (result != kResultSuccess) return result;
  for (LinkFileEntry* entry : entries) {
    if (entry == nullptr || entry->name.isEmpty()) continue;
    // Only states from 2 up to kLinkEntryReplaced, both included, are undone; an entry in another
    // state keeps its file and its place.
    if (entry->state < 2 || entry->state > kLinkEntryReplaced) continue;
    result = installpaths::deleteIfExists(entry->path.cStr(), __LINE__);
    NarrowString name;
    if (result == kResultSuccess && !name.assign(entry->name)) result = kResultOutOfMemory;
    if (result == kResultSuccess) result = live->removeFile(name.cStr());
    if (result != kResultSuccess) return result;
  }
  entries.clear();
  result = backup->listFiles(&entries);
  if (result != kResultSuccess) return result;
  for (LinkFileEntry* entry : entries) {
    if (entry == nullptr || entry->name.isEmpty()) continue;
    LinkFileEntry* liveEntry = nullptr;
    result = live->findOrAddFile(entry->name.cStr(), &liveEntry);
    if (result != kResultSuccess) return result;
    if (installpaths::exists(entry->path.cStr())) {
      result = installpaths::rename(entry->path.cStr(), liveEntry->path.cStr(), __LINE__);
      if (result != kResultSuccess) return result;
    }
    // The state is reset even when no file had to be moved, so the entry no longer carries a trace
    // of the failed operation.
    liveEntry->state = kLinkEntryListed;
  }
  return kResultSuccess;
}

// Undoes the removal of a dictionary: dictionaries first, then context files, then the install
// data. Most failures do not stop it; kept takes the latest one, and the later parts are still
// tried.
EngineResult DataPackageInstaller::restoreRemoval(uint8_t id, DictionarySetManager* liveSets,
                                                  ContextFileManager* liveContexts,
                                                  InstallDataRecord* liveRecord,
                                                  DictionarySetManager* backupSets,
                                                  ContextFileManager* backupContexts,
                                                  InstallDataRecord* backupRecord) {
  if (liveSets == nullptr || liveContexts == nullptr || backupSets == nullptr ||
      backupContexts == nullptr) {
    return kResultMissingObject;
  }
  // Held until the function returns by whichever way, so failures below reach the caller only as a
  // code.
  ReportingOff quiet;
  liveSets->closeAllDictionaries();
  backupSets->closeAllDictionaries();
  DictionaryInfo* found = nullptr;
  // The id is looked up in the backup first, where a moved dictionary is listed, then in the live
  // set, for a removal that failed before the move. If neither knows it, the function returns
  // before any file is touched. The entry found is not used further.
  EngineResult result = backupSets->findDictionaryById(id, &found, 0, 0);
  if (result == kResultNameNotFound) {
    result = liveSets->findDictionaryById(id, &found, 0, 0);
    if (result != kResultSuccess) return result;
  } else if (result != kResultSuccess) {
    return result;
  }
  // Every dictionary the removal moved comes back, the shared companion among them.
  EngineResult kept = kResultSuccess;
  std::vector<DictionaryInfo*> moved;
  result = backupSets->listDictionaries(&moved);
  if (result != kResultSuccess) kept = result;
  for (DictionaryInfo* record : moved) {
    result = restoreDictionaryFromBackup(record, liveSets, backupSets);
    if (result != kResultSuccess) kept = result;
  }
  // Every live context file was copied to the backup before the caches were purged and saved.
  ContextFileSetList* copies = nullptr;
  result = backupContexts->setList(&copies);
  // The condition tests result, not restored, so one set that fails does not keep the others from
  // coming back.
  for (size_t i = 0; result == kResultSuccess && copies != nullptr && i < copies->sets.size();
       ++i) {
    const EngineResult restored =
        restoreContextSetFromBackup(copies->sets[i]->name.cStr(), liveContexts, backupContexts);
    if (restored != kResultSuccess) kept = restored;
  }
  ContextFileSet* liveUser = nullptr;
  ContextFileSet* backupUser = nullptr;
  result = liveContexts->userSet(&liveUser);
  if (result == kResultSuccess) result = backupContexts->userSet(&backupUser);
  for (uint16_t slot = kContextSlotWords; result == kResultSuccess && slot <= kContextSlotTriples;
       ++slot) {
    result = putBackContextFile(contextSlotPath(*liveUser, slot).cStr(),
                                contextSlotPath(*backupUser, slot).cStr());
  }
  if (result != kResultSuccess) kept = result;
  // The records are checked only here, so dictionaries and context files come back even when a
  // record is missing. The code returned then replaces any failure in kept.
  if (liveRecord == nullptr || backupRecord == nullptr) return kResultMissingObject;
  // This must come before restoreInstallData, which leaves the ".imv" file out for a removal but
  // derives the flags and saves the record at its end; the restored name has to be in the record
  // by then.
  result = restoreImvFile(liveRecord, nullptr, backupRecord, 1);
  if (result != kResultSuccess) return result;
  result = restoreInstallData(liveRecord, nullptr, backupRecord, 1);
  if (result != kResultSuccess) kept = result;
  return kept;
}
