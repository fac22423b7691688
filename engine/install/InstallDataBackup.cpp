// The kind movers of a removal: every file a language's install-data record names moves from the
// live folder of its kind into the backup folder of that kind, and the backup record names what
// it received, so that the restore puts back exactly those files. The language module is never
// moved: an empty marker file beside it says that it is to be deleted.
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/InstallDataKinds.h"
#include "engine/install/InstallPaths.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;
using installpaths::JoinedPath;

namespace {

// Moves the file of one kind and names it in target. The kind descriptor supplies the accessors,
// so the same steps serve each single-file kind. A source without a name for this kind has nothing
// installed, which counts as success. The source record keeps its name afterwards, unlike the list
// version, which clears its list.
EngineResult backupSingleKind(const SingleFileKind& kind, InstallDataRecord* source,
                              InstallDataRecord* target) {
  if (source == nullptr || target == nullptr) return report(kResultMissingObject, __LINE__);
  const char* name = (source->*kind.file)();
  if (name == nullptr) return kResultSuccess;
  uint8_t moved = 0;
  const EngineResult result = DataPackageInstaller::moveFileBetweenFolders(
      (source->*kind.folder)(), (target->*kind.folder)(), name, &moved);
  // Success with moved still 0 means that no file reached the backup folder. Target then stays
  // without the name, because a name there promises the restore a file to put back.
  if (result != kResultSuccess || moved == 0) return result;
  return (target->*kind.setFile)(name);
}

// Moves the files of one list kind. The moved flags tell which names really went, addMovedNames
// copies just those into target, and the source list is emptied only when the whole move
// succeeded. After a failure the source still names the full list, while target names the part
// that is already in the backup folder.
EngineResult backupListKind(const FileListKind& kind, InstallDataRecord* source,
                            InstallDataRecord* target) {
  if (source == nullptr || target == nullptr) return report(kResultMissingObject, __LINE__);
  InstallDataRecord::FileList names;
  EngineResult result = (source->*kind.get)(&names);
  if (result != kResultSuccess) return result;
  std::vector<const char*> moving(names.begin(), names.end());
  std::vector<uint8_t> moved;
  const EngineResult movedResult = DataPackageInstaller::moveFilesBetweenFolders(
      (source->*kind.folder)(), (target->*kind.folder)(), moving, &moved);
  // What moved before a failure is named too: the restore must find it.
  result = addMovedNames(kind, target, names, moved, nullptr);
  // A failure to name a moved file is returned ahead of a failure of the move itself, so
  // movedResult is lost when both occur.
  if (result != kResultSuccess) return result;
  if (movedResult != kResultSuccess) return movedResult;
  // The clear has to come last: names and moving hold pointers to the record's own texts, and the
  // clear frees those.
  return (source->*kind.clear)();
}

}  // namespace

// Marks the language module for deletion instead of moving it. The caller learns through mark
// whether a marker was written: 0 when the record names no module, 1 once the marker file is
// closed. Target gets the module's name, although no file goes to the backup folder.
EngineResult DataPackageInstaller::backupLangDllFile(InstallDataRecord* source,
                                                     InstallDataRecord* target, uint8_t* mark) {
  if (source == nullptr || target == nullptr || mark == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  const char* name = source->langDllFile();
  if (name == nullptr) {
    *mark = 0;
    return kResultSuccess;
  }
  if (source->langDllFolder() == nullptr) return report(kResultMissingObject, __LINE__);
  JoinedPath module;
  JoinedPath marker;
  EngineResult result = installpaths::join(source->langDllFolder(), name, &module);
  // The same folder and name give both paths; the extra argument 1 turns the second one into the
  // marker's name.
  if (result == kResultSuccess)
    result = installpaths::join(source->langDllFolder(), name, &marker, 1);
  if (result != kResultSuccess) return result;
  // A module that is named but not on disk needs no marker, and target does not name it.
  if (!installpaths::exists(module.get())) return kResultSuccess;
  // The name is recorded before the marker is created, so a failure below still leaves the module
  // named in target.
  result = target->setLangDllFile(name);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_CreateFile(&context, marker.get());
  if (file == nullptr) return reportWithText(kResultWriteFailed, __LINE__, marker.get());
  // Nothing is written between create and close, which makes the marker empty. A failing close
  // counts as a marker that was not written.
  result = ZOMPal_CloseFile(&context, file);
  if (result != kResultSuccess) return reportWithText(result, __LINE__, marker.get());
  *mark = 1;
  return kResultSuccess;
}

// This and the following forwarders only choose the kind descriptor. Their common signature lets
// backupInstalledFiles call them through a table of function pointers.
EngineResult DataPackageInstaller::backupLocalesFile(InstallDataRecord* s, InstallDataRecord* t) {
  return backupSingleKind(installkinds::kLocales, s, t);
}
EngineResult DataPackageInstaller::backupEngChSubDictFile(InstallDataRecord* s,
                                                          InstallDataRecord* t) {
  return backupSingleKind(installkinds::kEngChSubDict, s, t);
}
EngineResult DataPackageInstaller::backupEngChContextFile(InstallDataRecord* s,
                                                          InstallDataRecord* t) {
  return backupSingleKind(installkinds::kEngChContext, s, t);
}
EngineResult DataPackageInstaller::backupStringMapFile(InstallDataRecord* s, InstallDataRecord* t) {
  return backupSingleKind(installkinds::kStringMap, s, t);
}
EngineResult DataPackageInstaller::backupKeyboardFile(InstallDataRecord* s, InstallDataRecord* t) {
  return backupSingleKind(installkinds::kKeyboard, s, t);
}
EngineResult DataPackageInstaller::backupImvFile(InstallDataRecord* s, InstallDataRecord* t) {
  return backupSingleKind(installkinds::kImv, s, t);
}
EngineResult DataPackageInstaller::backupKeymapFiles(InstallDataRecord* s, InstallDataRecord* t) {
  return backupListKind(installkinds::kKeymaps, s, t);
}
EngineResult DataPackageInstaller::backupHelpFiles(InstallDataRecord* s, InstallDataRecord* t) {
  return backupListKind(installkinds::kHelp, s, t);
}
EngineResult DataPackageInstaller::backupBmpFiles(InstallDataRecord* s, InstallDataRecord* t) {
  return backupListKind(installkinds::kBmp, s, t);
}
EngineResult DataPackageInstaller::backupKeyboardSymbolFiles(InstallDataRecord* s,
                                                             InstallDataRecord* t) {
  return backupListKind(installkinds::kKeyboardSymbols, s, t);
}

// Takes the entries that came from this file out of the auto-text store, then their words out of
// the dictionary caches, and moves the file at the end. The store and the dictionaries are
// required only when the record names an auto-text file; without one, null is accepted for both.
EngineResult DataPackageInstaller::backupAutoTextFile(InstallDataRecord* source,
                                                      InstallDataRecord* target,
                                                      DictionaryManager* dictionaries) {
  if (source == nullptr || target == nullptr) return report(kResultMissingObject, __LINE__);
  if (source->autoTextFile() == nullptr) return kResultSuccess;
  if (autoTextStore_ == nullptr || dictionaries == nullptr) {
    return report(kRemovalFailed, __LINE__);
  }
  // Taking the entries out rewrites the store's own file, also when it stops half-way.
  const EngineResult kept =
      installpaths::keepForRestore(source->autoTextFolder(), target->autoTextFolder(),
                                   kAutoTextStoreFileName, kInstallCopyFailed, __LINE__);
  if (kept != kResultSuccess) return kept;
  std::vector<WordId> removed;
  uint32_t count = 0;
  // The ids collected here are the only link to the caches: the loop below drops exactly these
  // words from them.
  if (autoTextStore_->removeEntriesOfFile(source->autoTextFolder(), source->autoTextFile(),
                                          &removed, &count) != kResultSuccess) {
    return report(kRemovalFailed, __LINE__);
  }
  for (WordId id : removed) {
    const EngineResult result = dictionaries->removeWordFromCaches(id);
    if (result != kResultSuccess) return report(result, __LINE__);
  }
  // The caches are saved once, after the last word is out, so a failure inside the loop returns
  // without this save.
  const EngineResult saved = dictionaries->forceSaveCaches();
  if (saved != kResultSuccess) {
    // Two reports are made: first the cause, then the general code that the caller receives.
    report(saved, __LINE__);
    return report(kInstallCachesNotSaved, __LINE__);
  }
  // The file leaves its folder only now, because the store was given that folder and name to find
  // the entries.
  return backupSingleKind(installkinds::kAutoText, source, target);
}

// Clears the language's slot in the mixed-case table before the pattern file moves. If the slot
// cannot be cleared, the file stays where it is. A missing table is an error only when the record
// names such a file.
EngineResult DataPackageInstaller::backupMcpFile(InstallDataRecord* source,
                                                 InstallDataRecord* target, uint8_t id) {
  if (source == nullptr || target == nullptr) return report(kResultMissingObject, __LINE__);
  if (source->mcpFile() == nullptr) return kResultSuccess;
  if (mixedCaseTable_ == nullptr || mixedCaseTable_->clearSlot(id) != kResultSuccess) {
    return report(kRemovalFailed, __LINE__);
  }
  return backupSingleKind(installkinds::kMcp, source, target);
}

// Runs the movers one after another and stops at the first failure without undoing earlier moves;
// target names what they put into the backup. Target is changed in memory only and is not saved
// here.
EngineResult DataPackageInstaller::backupInstalledFiles(uint8_t id, InstallDataRecord* source,
                                                        InstallDataRecord* target, uint8_t* mark,
                                                        DictionaryManager* dictionaries) {
  if (source == nullptr || target == nullptr) return report(kResultMissingObject, __LINE__);
  EngineResult result = backupLangDllFile(source, target, mark);
  if (result == kResultSuccess) result = backupLocalesFile(source, target);
  if (result == kResultSuccess) result = backupAutoTextFile(source, target, dictionaries);
  if (result == kResultSuccess) result = backupMcpFile(source, target, id);
  using Mover = EngineResult (*)(InstallDataRecord*, InstallDataRecord*);
  static constexpr Mover kRest[] = {backupEngChSubDictFile, backupEngChContextFile,
                                    backupKeymapFiles,      backupStringMapFile,
                                    backupHelpFiles,        backupBmpFiles,
                                    backupKeyboardFile,     backupKeyboardSymbolFiles};
  for (Mover mover : kRest) {
    // The first pass also catches a failure of the four calls above the table, so no further mover
    // runs after it.
    if (result != kResultSuccess) return result;
    result = mover(source, target);
  }
  if (result != kResultSuccess) return result;
  // The source's install-data file goes last: after a failed removal it is still on disk and names
  // the language's files. A file that does not exist counts as deleted.
  return source->deleteFile();
}
