// The last file step of an installation: every language file kind the package brought moves
// from the staging folders into the live ones. A live file it replaces goes to the backup folder
// first and is named in the backup record as soon as it is there, also when the step fails
// later, so that the restore always knows what to put back. Nothing here undoes a move.
#include <strings.h>

#include <cstring>
#include <iterator>

#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallDataKinds.h"
#include "engine/install/InstallPaths.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;
using installpaths::JoinedPath;

namespace {

// In the movers below, l is the live record, s the staging record and b the backup record;
// moveInstallDataFiles assigns them in this way.
bool allPresent(const InstallDataRecord* l, const InstallDataRecord* s,
                const InstallDataRecord* b) {
  return l != nullptr && s != nullptr && b != nullptr;
}

// Moves one single-file kind; keepLiveFile: a live file of the new name is the user's own and
// is never replaced (the English-for-Chinese kinds).
EngineResult moveSingleKind(const SingleFileKind& kind, InstallDataRecord* l, InstallDataRecord* s,
                            InstallDataRecord* b, bool keepLiveFile) {
  // The order is: settle which live file is in the way, move the files, name the displaced one in
  // b, and only then name the new one in l. The live name may be l's own text, so it must be used
  // up before l receives its new name.
  if (!allPresent(l, s, b)) return report(kResultMissingObject, __LINE__);
  const char* newName = (s->*kind.file)();
  // The package brings nothing of this kind, so the live file and its entry in l stay as they are.
  if (newName == nullptr) return kResultSuccess;
  bool move = true;
  if (keepLiveFile) {
    JoinedPath target;
    const EngineResult joined = installpaths::join((l->*kind.folder)(), newName, &target);
    if (joined != kResultSuccess) return joined;
    // When the live file exists, both renames are skipped and the staged file stays in staging.
    // The code after the move still runs, so l names the file and counts the kind as installed.
    move = !installpaths::exists(target.get());
  }
  if (move) {
    // A live file of the new name that the record does not name (a record not read yet, or a
    // file some other way put there) is replaced too: it goes to the backup like a named one.
    const char* liveName = (l->*kind.file)();
    if (liveName == nullptr) {
      JoinedPath existing;
      const EngineResult joined = installpaths::join((l->*kind.folder)(), newName, &existing);
      if (joined != kResultSuccess) return joined;
      if (installpaths::exists(existing.get())) liveName = newName;
    }
    uint8_t movedToBackup = 0;
    // liveName is null here only when l names no file and none of the new name exists in the live
    // folder; moveSingleFile then has nothing to back up.
    const EngineResult moved = DataPackageInstaller::moveSingleFile(
        (l->*kind.folder)(), (s->*kind.folder)(), (b->*kind.folder)(), liveName, newName,
        &movedToBackup);
    // This is checked before the result of the move. If the live file reached the backup and the
    // staged file then failed to follow, movedToBackup is 1 and moved is an error: b must name the
    // file before the error is returned.
    if (movedToBackup != 0) {
      const EngineResult named = (b->*kind.setFile)(liveName);
      if (named != kResultSuccess) return named;
    }
    if (moved != kResultSuccess) return moved;
  }
  // The name alone is not enough: the record's writer skips a kind whose installed flag is 0, so
  // the flag is set along with it.
  const EngineResult named = (l->*kind.setFile)(newName);
  if (named != kResultSuccess) return named;
  (l->*kind.setInstalled)(1);
  return kResultSuccess;
}

// Replaces the whole list of a kind rather than matching names one by one: the live files go to
// the backup, the staged ones come in, and l then names only the new ones. As long as both lists
// can be read, this also happens when the staged list is empty.
EngineResult moveListKind(const FileListKind& kind, InstallDataRecord* l, InstallDataRecord* s,
                          InstallDataRecord* b) {
  if (!allPresent(l, s, b)) return report(kResultMissingObject, __LINE__);
  InstallDataRecord::FileList newNames;
  InstallDataRecord::FileList liveNames;
  EngineResult result = (s->*kind.get)(&newNames);
  if (result == kResultSuccess) result = (l->*kind.get)(&liveNames);
  if (result != kResultSuccess) return result;
  std::vector<uint8_t> moved;
  const EngineResult movedResult = DataPackageInstaller::moveFileList(
      (l->*kind.folder)(), (s->*kind.folder)(), (b->*kind.folder)(), liveNames, newNames, &moved);
  size_t flag = 0;
  // b is filled before the result of the move is looked at, and before l's list is cleared, since
  // liveNames points to texts that l owns.
  result = addMovedNames(kind, b, liveNames, moved, &flag);
  if (result != kResultSuccess) return result;
  if (movedResult != kResultSuccess) return movedResult;
  // Each flag must have met its name. With three live names, one of them empty, two flags are
  // expected and flag ends at 2; any other count means that names and flags do not pair up, and
  // l's list is left alone.
  if (flag != moved.size()) return kResultFalse;
  // The live names are the record's own texts: the new ones are added after the clear frees them.
  result = (l->*kind.clear)();
  // newNames points to the staging record's texts, so clearing l's list does not touch them. The
  // first failing add ends the loop.
  for (size_t i = 0; result == kResultSuccess && i < newNames.size(); ++i) {
    result = (l->*kind.add)(newNames[i]);
  }
  if (result != kResultSuccess) return result;
  (l->*kind.setInstalled)(1);
  return kResultSuccess;
}

}  // namespace

// Pairs names with the flags of a move and adds those whose flag is 1 to the record. Null and
// empty names have no flag of their own: for "a", "", "b" with flags 0 and 1, "a" takes the 0, the
// empty name takes none, and "b" takes the 1 and is added. The optional used returns how many
// flags were consumed, which lets moveListKind check the pairing.
EngineResult addMovedNames(const FileListKind& kind, InstallDataRecord* record,
                           const InstallDataRecord::FileList& names,
                           const std::vector<uint8_t>& moved, size_t* used) {
  size_t flag = 0;
  EngineResult result = kResultSuccess;
  for (const char* name : names) {
    if (name == nullptr || *name == '\0') continue;
    // Fewer flags than names is accepted: the names left over have no recorded move and are not
    // added. A failed add also stops the loop.
    if (flag >= moved.size() || result != kResultSuccess) break;
    // The flag is consumed whether it is 1 or not; otherwise the next name would read its
    // neighbour's flag.
    if (moved[flag++] == 1) result = (record->*kind.add)(name);
  }
  if (used != nullptr) *used = flag;
  return result;
}

// Makes two renames, live to backup and then staging to live. The flag movedToBackup is only ever
// set to 1 here, so the caller must set it to 0 beforehand. A named live file that is not on disk
// is no error; the staged file simply takes its place.
EngineResult DataPackageInstaller::moveSingleFile(const char* liveFolder, const char* stagingFolder,
                                                  const char* backupFolder, const char* liveName,
                                                  const char* newName, uint8_t* movedToBackup) {
  if (liveFolder == nullptr || stagingFolder == nullptr || backupFolder == nullptr ||
      newName == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  EngineResult result = kResultSuccess;
  if (liveName != nullptr) {
    JoinedPath live;
    JoinedPath backup;
    result = installpaths::join(liveFolder, liveName, &live);
    if (result == kResultSuccess) result = installpaths::join(backupFolder, liveName, &backup);
    if (result != kResultSuccess) return result;
    if (installpaths::exists(live.get())) {
      result = installpaths::rename(live.get(), backup.get(), __LINE__);
      if (result != kResultSuccess) return result;
      // Set between the two renames, so the caller learns of the displaced file even when the
      // second rename fails.
      if (movedToBackup != nullptr) *movedToBackup = 1;
    }
  }
  JoinedPath staged;
  JoinedPath target;
  result = installpaths::join(stagingFolder, newName, &staged);
  if (result == kResultSuccess) result = installpaths::join(liveFolder, newName, &target);
  if (result != kResultSuccess) return result;
  return installpaths::rename(staged.get(), target.get(), __LINE__);
}

// All live files leave before the first staged one arrives, so a new file that has the name of an
// old one finds its place free. On a failure the files already moved stay where they are, and
// moved still tells which live files went to the backup.
EngineResult DataPackageInstaller::moveFileList(const char* liveFolder, const char* stagingFolder,
                                                const char* backupFolder,
                                                const InstallDataRecord::FileList& liveNames,
                                                const InstallDataRecord::FileList& newNames,
                                                std::vector<uint8_t>* moved) {
  if (liveFolder == nullptr || stagingFolder == nullptr || backupFolder == nullptr ||
      moved == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  std::vector<const char*> names(liveNames.begin(), liveNames.end());
  // The copy holds pointers only, in the order of liveNames; addMovedNames later relies on this
  // order to match the flags.
  EngineResult result = moveFilesBetweenFolders(liveFolder, backupFolder, names, moved);
  if (result != kResultSuccess) return result;
  for (const char* name : newNames) {
    JoinedPath staged;
    JoinedPath target;
    result = installpaths::join(stagingFolder, name, &staged);
    if (result == kResultSuccess) result = installpaths::join(liveFolder, name, &target);
    if (result == kResultSuccess)
      result = installpaths::rename(staged.get(), target.get(), __LINE__);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Installs the language module in one of two ways. If a live module exists, it is copied to the
// backup, marked, and the new file is parked beside it; otherwise the new file goes straight to
// its final name. In both cases staged becomes 1 once the new file is in the live folder, even if
// naming it in l then fails.
EngineResult DataPackageInstaller::moveLanguageModule(InstallDataRecord* l, InstallDataRecord* s,
                                                      InstallDataRecord* b, uint8_t* staged) {
  if (!allPresent(l, s, b) || staged == nullptr) return report(kResultMissingObject, __LINE__);
  const char* newName = s->langDllFile();
  if (newName == nullptr) {
    *staged = 0;
    return kResultSuccess;
  }
  // If l names no module, the new name is tried instead, so that a module lying in the live folder
  // without an entry is also treated as a live one.
  const char* current = l->langDllFile() != nullptr ? l->langDllFile() : newName;
  if (l->langDllFolder() == nullptr || s->langDllFolder() == nullptr ||
      b->langDllFolder() == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  JoinedPath live;
  JoinedPath source;
  EngineResult result = installpaths::join(l->langDllFolder(), current, &live);
  if (result == kResultSuccess) result = installpaths::join(s->langDllFolder(), newName, &source);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  if (installpaths::exists(live.get())) {
    // The running module stays in place: a copy goes to the backup, and the new file waits
    // beside the old one under the "i" name, the old one marked by an empty "d" file.
    JoinedPath backup;
    JoinedPath marker;
    JoinedPath waiting;
    result = installpaths::join(b->langDllFolder(), current, &backup);
    if (result == kResultSuccess)
      result = installpaths::join(l->langDllFolder(), current, &marker, 1);
    if (result == kResultSuccess) {
      // The waiting name is built from the current module's name, not from newName, just as the
      // marker's is.
      result = installpaths::join(l->langDllFolder(), current, &waiting, 0, 1);
    }
    if (result != kResultSuccess) return result;
    // A copy rather than a rename, because the live module has to stay at its path.
    if (ZOMPal_CopyFile(&context, live.get(), backup.get(), 1) != kResultSuccess) {
      return installer::reportPaths(kInstallMoveFailed, __LINE__, live.get(), backup.get());
    }
    // b names the copy as soon as it exists, so a failure to write the marker or to place the new
    // file leaves it known to the restore.
    result = b->setLangDllFile(current);
    if (result != kResultSuccess) return result;
    ZOMPalFile* file = ZOMPal_CreateFile(&context, marker.get());
    if (file == nullptr || ZOMPal_CloseFile(&context, file) != kResultSuccess) {
      return reportWithText(kResultWriteFailed, __LINE__, marker.get());
    }
    // The new file is put in place only after the marker has been closed without error.
    result = installpaths::rename(source.get(), waiting.get(), __LINE__);
  } else {
    JoinedPath target;
    // Names that differ only in letter case count as the same, and the spelling in l wins: with
    // "Eng.dll" in l and "ENG.DLL" in staging the target is "Eng.dll". With "Deu.dll" in staging
    // the target is "Deu.dll".
    const bool sameName = strcasecmp(current, newName) == 0;
    result = installpaths::join(l->langDllFolder(), sameName ? current : newName, &target);
    if (result == kResultSuccess)
      result = installpaths::rename(source.get(), target.get(), __LINE__);
  }
  if (result != kResultSuccess) return result;
  *staged = 1;
  // current may point to l's own text, so l is renamed only after the last use of it.
  result = l->setLangDllFile(newName);
  if (result != kResultSuccess) return result;
  l->setLangDllInstalled(1);
  return kResultSuccess;
}

// This and the following forwarders fix the kind descriptor and, for single files, whether an
// existing live file is kept. They share one signature so that moveInstallDataFiles can hold them
// in a table.
EngineResult DataPackageInstaller::moveLocalesFile(InstallDataRecord* l, InstallDataRecord* s,
                                                   InstallDataRecord* b) {
  return moveSingleKind(installkinds::kLocales, l, s, b, false);
}
EngineResult DataPackageInstaller::moveAutoTextFile(InstallDataRecord* l, InstallDataRecord* s,
                                                    InstallDataRecord* b) {
  return moveSingleKind(installkinds::kAutoText, l, s, b, false);
}
EngineResult DataPackageInstaller::moveMcpFile(InstallDataRecord* l, InstallDataRecord* s,
                                               InstallDataRecord* b) {
  return moveSingleKind(installkinds::kMcp, l, s, b, false);
}
EngineResult DataPackageInstaller::moveEngChSubDictFile(InstallDataRecord* l, InstallDataRecord* s,
                                                        InstallDataRecord* b) {
  return moveSingleKind(installkinds::kEngChSubDict, l, s, b, true);
}
EngineResult DataPackageInstaller::moveEngChContextFile(InstallDataRecord* l, InstallDataRecord* s,
                                                        InstallDataRecord* b) {
  return moveSingleKind(installkinds::kEngChContext, l, s, b, true);
}
EngineResult DataPackageInstaller::moveStringMapFile(InstallDataRecord* l, InstallDataRecord* s,
                                                     InstallDataRecord* b) {
  return moveSingleKind(installkinds::kStringMap, l, s, b, false);
}
EngineResult DataPackageInstaller::moveKeyboardFile(InstallDataRecord* l, InstallDataRecord* s,
                                                    InstallDataRecord* b) {
  return moveSingleKind(installkinds::kKeyboard, l, s, b, false);
}
EngineResult DataPackageInstaller::moveKeymapFiles(InstallDataRecord* l, InstallDataRecord* s,
                                                   InstallDataRecord* b) {
  return moveListKind(installkinds::kKeymaps, l, s, b);
}
EngineResult DataPackageInstaller::moveHelpFiles(InstallDataRecord* l, InstallDataRecord* s,
                                                 InstallDataRecord* b) {
  return moveListKind(installkinds::kHelp, l, s, b);
}
EngineResult DataPackageInstaller::moveBmpFiles(InstallDataRecord* l, InstallDataRecord* s,
                                                InstallDataRecord* b) {
  return moveListKind(installkinds::kBmp, l, s, b);
}
EngineResult DataPackageInstaller::moveKeyboardSymbolFiles(InstallDataRecord* l,
                                                           InstallDataRecord* s,
                                                           InstallDataRecord* b) {
  return moveListKind(installkinds::kKeyboardSymbols, l, s, b);
}

// The staging record can name this file although it is not in the staging folder. That counts as
// nothing to do; without the check, moveSingleKind would send the live file to the backup before
// the rename of the missing staged file failed.
EngineResult DataPackageInstaller::moveImvFile(InstallDataRecord* l, InstallDataRecord* s,
                                               InstallDataRecord* b) {
  if (!allPresent(l, s, b)) return report(kResultMissingObject, __LINE__);
  if (s->imvFile() == nullptr) return kResultSuccess;
  JoinedPath staged;
  const EngineResult joined = installpaths::join(s->imvFolder(), s->imvFile(), &staged);
  if (joined != kResultSuccess) return joined;
  if (!installpaths::exists(staged.get())) return kResultSuccess;
  return moveSingleKind(installkinds::kImv, l, s, b, false);
}

// Gives the three records their names, reads the live record from disk, runs the movers and saves
// the live record. The id must already be in the live dictionary set, since the new name is taken
// from there. Moves made before a failure stay, and b, which names the displaced files, is not
// saved here.
EngineResult DataPackageInstaller::moveInstallDataFiles(const InstallSet& live,
                                                        const InstallSet& staging,
                                                        const InstallSet& backup,
                                                        const char* installDataFolder, uint8_t id,
                                                        uint8_t* languageModuleStaged) {
  InstallDataRecord* l = live.installData;
  InstallDataRecord* s = staging.installData;
  InstallDataRecord* b = backup.installData;
  if (!allPresent(l, s, b) || live.dictionarySets == nullptr || staging.dictionarySets == nullptr ||
      backup.dictionarySets == nullptr || id == 0 || installDataFolder == nullptr ||
      languageModuleStaged == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  DictionaryInfo* liveInfo = nullptr;
  EngineResult result = live.dictionarySets->findDictionaryById(id, &liveInfo, 0, 0);
  if (result != kResultSuccess) return result;
  const char* newName = liveInfo->name.cStr();
  DictionaryInfo* backupInfo = nullptr;
  result = backup.dictionarySets->findDictionaryById(id, &backupInfo, 0, 0);
  // The id is found in the backup set only if this installation replaced a dictionary; not finding
  // it is the normal case of a new language.
  if (result != kResultSuccess && result != kResultNameNotFound) return result;
  const bool replaced = result == kResultSuccess;
  // Example: the live set has the id as "English2" and the backup set has it as "English1". Then l
  // and b are called "English1", s "English2", and the load below reads "English1.vqb". Without a
  // backup entry, b has no name and l is "English2".
  const char* oldName = replaced ? backupInfo->name.cStr() : newName;
  result = b->setName(replaced ? oldName : nullptr);
  if (result == kResultSuccess) result = s->setName(newName);
  if (result == kResultSuccess) result = l->setName(oldName);
  if (result != kResultSuccess) return result;
  result = l->load();
  if (result == kResultNothingFound) {
    // No file exists under the old name, so l starts without names from disk and its save will
    // write under the new name.
    result = l->setName(newName);
  } else if (result == kResultSuccess) {
    // Without the flags, the save at the end would drop the kinds that this package does not
    // bring, although their files are still in the live folder.
    markInstallKindsFromNames(l);
  }
  if (result != kResultSuccess) return result;
  // The module runs outside the table because it needs the extra output argument.
  result = moveLanguageModule(l, s, b, languageModuleStaged);
  using Member = EngineResult (*)(InstallDataRecord*, InstallDataRecord*, InstallDataRecord*);
  static constexpr Member kMembers[] = {
      moveLocalesFile,      moveAutoTextFile,       moveMcpFile,
      moveEngChSubDictFile, moveEngChContextFile,   moveKeymapFiles,
      moveStringMapFile,    moveHelpFiles,          moveBmpFiles,
      moveKeyboardFile,     moveKeyboardSymbolFiles};
  for (size_t i = 0; result == kResultSuccess && i < std::size(kMembers); ++i) {
    result = kMembers[i](l, s, b);
  }
  if (result != kResultSuccess) return result;
  // The save may write the language's first install-data file: a failed run must leave the
  // folder as it was.
  result = keepInstallDataFile(installDataFolder, backup.dictionarySets->dictionariesFolder(),
                               l->name(), false);
  if (result != kResultSuccess) return result;
  // The save comes last, so the install-data file changes only after every mover in the chain has
  // succeeded.
  return l->save();
}

// Copies the install-data file to the backup folder, or puts it back when restore is set. The name
// comes without its extension: "English2" becomes "English2.vqb". installDataFolder has to be the
// folder the record saves into, its root plus "/InstallData", or the wrong file would be kept.
EngineResult DataPackageInstaller::keepInstallDataFile(const char* installDataFolder,
                                                       const char* backupFolder, const char* name,
                                                       bool restore) {
  if (installDataFolder == nullptr || backupFolder == nullptr || name == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  NarrowString file;
  if (!file.assign(name) || !file.append(".vqb")) return report(kResultOutOfMemory, __LINE__);
  return restore ? installpaths::restoreKept(installDataFolder, backupFolder, file.cStr(), __LINE__)
                 : installpaths::keepForRestore(installDataFolder, backupFolder, file.cStr(),
                                                kInstallCopyFailed, __LINE__);
}
