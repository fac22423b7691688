// The removal of one language: its dictionary with its companion files, its context files and
// every file its install-data record names move into the backup set, so that a failure can put
// them back; the backup folder is deleted at the end. The English SMS dictionary (3), shared by
// US and UK English (2 and 9), goes with the last of them.
//
// Removing a dictionary purges its words from every context cache and saves them all, which
// rewrites the context files of the other dictionaries too: every live context file is therefore
// copied into the backup set before anything moves, and a restore puts them all back.
#include <memory>

#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

constexpr uint8_t kEnglishUs = 2;
constexpr uint8_t kEnglishUk = 9;
constexpr uint8_t kEnglishSms = 3;

// Only the result of the lookup counts; the name it finds is not used.
bool isInstalled(DictionarySetManager* sets, uint8_t id) {
  const char* name = nullptr;
  return sets->findDictionaryInfo(id, &name, 0, 0) == kResultSuccess;
}

// The shared dictionary goes with the one English dictionary that still needs it.
bool removesCompanion(DictionarySetManager* sets, uint8_t id) {
  // With US English (2) being removed, the SMS dictionary goes too if 9 is not installed and 3 is.
  // While 9 is installed, 3 stays. For other languages the answer is no.
  if (id != kEnglishUs && id != kEnglishUk) return false;
  const uint8_t other = id == kEnglishUs ? kEnglishUk : kEnglishUs;
  return !isInstalled(sets, other) && isInstalled(sets, kEnglishSms);
}

// The last status report, kept across a restore that reports nothing.
struct KeptStatus {
  // Copies the texts into strings of its own, so that reports made later cannot change them. texts
  // is also the index of the next free place: with an empty text1 and a text2 of "a", details[0]
  // holds "a" and texts is 1.
  void take() {
    EngineStatusRecord record{};
    lastStatusReport(&record);
    code = static_cast<int>(record.statusCode);
    module = record.moduleId;
    line = record.line;
    texts = 0;
    for (const char* text : {record.text1, record.text2}) {
      if (text != nullptr && *text != '\0' && details[texts].assign(text)) ++texts;
    }
  }
  void reportAgain() const {
    // Both pointers are filled in, but texts tells the report how many of them count; with none, a
    // null list is passed.
    const char* pointers[2] = {details[0].cStr(), details[1].cStr()};
    reportEngineStatusWithDetails(code, module, line, texts != 0 ? pointers : nullptr, texts);
  }
  int code = 0;
  uint32_t module = 0;
  uint32_t line = 0;
  NarrowString details[2];
  uint16_t texts = 0;
};

// The backup set of a removal and its folder.
struct RemovalSets {
  std::unique_ptr<InstallDataRecord> liveRecord;
  std::unique_ptr<DictionarySetManager> backupSets;
  std::unique_ptr<ContextFileManager> backupContexts;
  std::unique_ptr<LinkFileManager> backupLinks;
  std::unique_ptr<InstallDataRecord> backupRecord;
  // Stays empty until a backup path has been formed; release uses that to tell whether there is a
  // folder to remove.
  char backupFolder[kZOMPalPathCapacity] = {};

  // Ownership is taken before the result is returned. After a failure the four pointers are null,
  // while backupFolder may already name a created folder that release still has to delete.
  EngineResult createBackup() {
    DictionarySetManager* s = nullptr;
    ContextFileManager* c = nullptr;
    LinkFileManager* l = nullptr;
    InstallDataRecord* r = nullptr;
    const EngineResult result = DataPackageInstaller::createBackupSet(&s, &c, &l, &r, backupFolder);
    backupSets.reset(s);
    backupContexts.reset(c);
    backupLinks.reset(l);
    backupRecord.reset(r);
    return result;
  }
  // Releases everything; the backup folder is kept aside when the restore failed.
  void release(bool keepBackup) {
    // The objects go before the folder, so that none of them still stands over files that are
    // being moved or deleted.
    liveRecord.reset();
    backupSets.reset();
    backupContexts.reset();
    backupLinks.reset();
    backupRecord.reset();
    if (backupFolder[0] == '\0') return;
    if (keepBackup) keepBackupFolder(backupFolder);
    ZOMPalContext context;
    ZOMPal_DeleteFolder(&context, backupFolder);
  }
};

}  // namespace

// Takes a language out of the live contexts: its context files are closed, its dictionary and
// words leave the dictionary manager, the files move, and the live set entry goes. The order
// matters, because the files must be closed before they are renamed and the entry supplies the
// paths until the end. It undoes nothing itself; after a failure removeLanguageData runs the
// restore.
EngineResult DataPackageInstaller::moveContextSetToBackup(DictionaryInfo* info,
                                                          DictionarySetManager* liveSets,
                                                          DictionaryManager* dictionaries,
                                                          ContextFileManager* liveContexts,
                                                          ContextFileManager* backupContexts) {
  if (info == nullptr || liveSets == nullptr || dictionaries == nullptr ||
      liveContexts == nullptr || backupContexts == nullptr || info->name.isEmpty()) {
    return report(kResultMissingObject, __LINE__);
  }
  WordId first = 0;
  uint32_t count = 0;
  // The range is not used further. The lookup stops an unknown id before any file is closed.
  EngineResult result = liveSets->getEntryRangeById(info->dictionaryId, &first, &count);
  if (result != kResultSuccess) return result;
  ContextFileSet* liveSet = nullptr;
  result = liveContexts->findOrAddSet(info->name.cStr(), &liveSet);
  if (result != kResultSuccess) return result;
  // Both ends are included, so the loop covers every slot from words to triples. All of them are
  // closed before the first file is moved.
  for (uint16_t slot = kContextSlotWords; slot <= kContextSlotTriples; ++slot) {
    const char* path = contextSlotPath(*liveSet, slot).cStr();
    if (dictionaries->closeContextFile(path) != kResultSuccess) {
      return reportWithText(kRemovalContextNotClosed, __LINE__, path);
    }
  }
  // A record may have no loaded dictionary; then there is nothing to take out of the manager and
  // the work goes on.
  if (info->dictionary != nullptr &&
      dictionaries->removeDictionary(info->dictionary.get()) != kResultSuccess) {
    return reportWithText(kRemovalFailed, __LINE__, info->name.cStr());
  }
  if (dictionaries->removeDictionaryWords(info->dictionaryId) != kResultSuccess) {
    return report(kRemovalRangeNotRemoved, __LINE__);
  }
  ContextFileSet* backupSet = nullptr;
  // Creates the entry in the backup set, which supplies the target path for each slot.
  result = backupContexts->findOrAddSet(info->name.cStr(), &backupSet);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  for (uint16_t slot = kContextSlotWords; slot <= kContextSlotTriples; ++slot) {
    const char* from = contextSlotPath(*liveSet, slot).cStr();
    const char* to = contextSlotPath(*backupSet, slot).cStr();
    // A slot without a file is skipped and is not an error; only a rename that fails stops the
    // move.
    if (ZOMPal_FileExists(&context, from) &&
        ZOMPal_RenameFile(&context, from, to, 1) != kResultSuccess) {
      return installer::reportPaths(kInstallMoveFailed, __LINE__, from, to);
    }
  }
  // Must stay last: liveSet belongs to this entry, and the loops above read their paths from it.
  return liveContexts->removeSet(info->name.cStr());
}

// Moves one dictionary with its companions into the backup folder and drops its live record. Files
// that do not exist are accepted in most steps, since not every language has each kind. After a
// failure the move is left half done, and the caller has to run the restore.
EngineResult DataPackageInstaller::moveDictionaryToBackup(uint8_t id, uint16_t inputMethodMask,
                                                          DictionarySetManager* liveSets,
                                                          ContextFileManager* liveContexts,
                                                          ContextFileManager* backupContexts,
                                                          DictionaryManager* dictionaries,
                                                          DictionarySetManager* backupSets) {
  if (liveSets == nullptr || liveContexts == nullptr || backupContexts == nullptr ||
      dictionaries == nullptr || backupSets == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  const char* found = nullptr;
  EngineResult result = liveSets->findDictionaryInfo(id, &found, 1, 0);
  // A copy of the name, because it is still needed for the moves after the dictionary is closed
  // and for dropping the record.
  NarrowString name;
  if (result == kResultSuccess && !name.assign(found))
    result = report(kResultOutOfMemory, __LINE__);
  DictionaryInfo* info = nullptr;
  if (result == kResultSuccess) result = liveSets->findDictionaryByName(name.cStr(), &info);
  if (result != kResultSuccess) return result;
  const auto dataVersion = static_cast<uint16_t>(info->dataVersion);
  // The cleared states hold only for the context move. They are reset and applied again before its
  // result is looked at, so that a failure does not leave the table at zero.
  dictionaries->stateTable()->fill(0);
  dictionaries->applyDictionaryStates();
  result = moveContextSetToBackup(info, liveSets, dictionaries, liveContexts, backupContexts);
  dictionaries->stateTable()->reset();
  dictionaries->applyDictionaryStates();
  if (result != kResultSuccess) return result;
  NarrowString filePath;
  // Copied before the dictionary is closed, since the path is needed afterwards for the error
  // report and the file test.
  if (!filePath.assign(info->filePath)) return report(kResultOutOfMemory, __LINE__);
  result = liveSets->closeDictionaryByName(name.cStr());
  if (result != kResultSuccess) return reportWithText(result, __LINE__, filePath.cStr());
  const char* live = liveSets->dictionariesFolder();
  const char* backup = backupSets->dictionariesFolder();
  ZOMPalContext context;
  // Without the main file, its companions are skipped too, but the conversion tables are still
  // moved and the live record is still dropped.
  if (ZOMPal_FileExists(&context, filePath.cStr())) {
    result = liveSets->moveDictionaryFile(name.cStr(), live, backup);
    // The list is filled before the loop starts, so all three moves are tried even if the first
    // one fails. The first result that is neither success nor "nothing found" is then returned.
    for (EngineResult moved :
         {result,
          liveSets->moveInputMethodDictionaries(name.cStr(), live, backup, inputMethodMask,
                                                dataVersion),
          liveSets->moveInputMethodIndexes(name.cStr(), live, backup, inputMethodMask)}) {
      if (moved != kResultSuccess && moved != kResultNothingFound) return moved;
    }
    DictionaryInfo* backupInfo = nullptr;
    // Enters the moved dictionary in the backup set under the same name.
    result = backupSets->findOrAddDictionaryInfo(name.cStr(), &backupInfo);
    if (result != kResultSuccess) return result;
    NarrowString itn;
    // For a dictionary named "French" this is "French.itn".
    if (!itn.assign(name) || !itn.append(".itn")) return report(kResultOutOfMemory, __LINE__);
    result = moveFileBetweenFolders(live, backup, itn.cStr(), nullptr);
    if (result == kResultSuccess) result = liveSets->moveCorrectionFiles(name.cStr(), live, backup);
    if (result != kResultSuccess && result != kResultNothingFound) return result;
  }
  // The conversion tables go to the backup as well: a restore must find them.
  result = liveSets->moveTrnFiles(name.cStr(), live, backup);
  if (result != kResultSuccess && result != kResultNothingFound) return result;
  // From here on info must not be used: its record has left the live set.
  liveSets->removeDictionaryInfo(name.cStr());
  // The words were purged from the caches in memory, and this writes that state to disk. A failure
  // is reported twice: first the cause, then kInstallCachesNotSaved, which is also the code
  // returned.
  const EngineResult saved = dictionaries->forceSaveCaches();
  if (saved != kResultSuccess) {
    report(saved, __LINE__);
    return report(kInstallCachesNotSaved, __LINE__);
  }
  return kResultSuccess;
}

// Returns one of three results: success, kRemovalFailed when the live data was left or put back as
// it was, and kRemovalRestoreFailed when the restore failed as well. Other codes go only to the
// status report. The steps hang on result: after the first failure the later blocks are skipped
// and control falls through to the clean-up.
EngineResult DataPackageInstaller::removeLanguageData(
    uint8_t id, uint16_t inputMethodMask, const char* dataFolder, DictionarySetManager* sets,
    ContextFileManager* contexts, DictionaryManager* dictionaries,
    const EngineInitRecord* initRecord, const EngineResourceFolders* folders, uint8_t* moduleMark) {
  if (sets == nullptr || dataFolder == nullptr || contexts == nullptr || dictionaries == nullptr ||
      initRecord == nullptr || folders == nullptr || moduleMark == nullptr) {
    report(kResultMissingObject, __LINE__);
    return kRemovalFailed;
  }
  DictionaryInfo* info = nullptr;
  if (sets->findDictionaryById(id, &info, 1, 0) != kResultSuccess) return kRemovalFailed;
  NarrowString name;
  // A copy, because the record that info points to is removed during the move.
  if (!name.assign(info->name)) return kRemovalFailed;
  RemovalSets work;
  InstallDataRecord* live = nullptr;
  EngineResult result = createLiveInstallRecord(&live, dataFolder, sets->dictionariesFolder(),
                                                contexts->folderPath(), initRecord, folders);
  // work owns the record from here on; live remains as a plain pointer for the calls below and is
  // valid until work.release.
  work.liveRecord.reset(live);
  if (result != kResultSuccess || live->setName(name.cStr()) != kResultSuccess) {
    return kRemovalFailed;
  }

  EngineResult restored = kResultSuccess;
  // Set by the restore and not by the moves: it tells that a restore ran, so that its result
  // counts below.
  bool moved = false;
  // Captures by reference, so it sees the backup objects as they are when it is called, although
  // they are created only after this point.
  auto restore = [&] {
    moved = true;
    restored = restoreRemoval(id, sets, contexts, live, work.backupSets.get(),
                              work.backupContexts.get(), work.backupRecord.get());
  };
  // Up to the loop the live files are only read and copied, so a failure in these steps needs no
  // restore.
  result = work.createBackup();
  std::vector<DictionaryInfo*> records;
  if (result == kResultSuccess) result = sets->listDictionaries(&records);
  if (result == kResultSuccess) {
    result = backupContextFiles(records, contexts, work.backupContexts.get());
  }
  // Decided before anything moves, while both sets of records are still complete.
  const bool companion = result == kResultSuccess && removesCompanion(sets, id);
  // For id 2 with 9 absent and 3 installed, both passes run: 2 first, then 3. For id 2 with 9
  // installed, the second pass is skipped. A failed first pass has already been restored, and the
  // second is then skipped as well.
  for (uint8_t removed : {id, kEnglishSms}) {
    if (result != kResultSuccess || (removed == kEnglishSms && !companion)) continue;
    result = moveDictionaryToBackup(removed, inputMethodMask, sets, contexts,
                                    work.backupContexts.get(), dictionaries, work.backupSets.get());
    if (result != kResultSuccess) restore();
  }
  if (result == kResultSuccess) {
    result = live->load();
    // A language without an install-data record is normal; it just has no further files to move.
    if (result == kResultNothingFound) result = kResultSuccess;
    if (result != kResultSuccess) restore();
  }
  if (result == kResultSuccess) {
    result = backupImvFile(live, work.backupRecord.get());
    if (result != kResultSuccess) restore();
  }
  if (result == kResultSuccess) {
    result = backupInstalledFiles(id, live, work.backupRecord.get(), moduleMark, dictionaries);
    if (result != kResultSuccess) {
      // The restore may overwrite the last status, so the report of the first failure is taken
      // before it and repeated after it. If the restore fails too, it is not repeated, because
      // that failure is the one reported at the end.
      KeptStatus first;
      first.take();
      restore();
      if (restored == kResultSuccess) first.reportAgain();
    }
  }
  const bool restoreFailed = moved && restored != kResultSuccess;
  // The backup folder goes on both outcomes; only after a failed restore is it first offered to
  // keepBackupFolder.
  work.release(restoreFailed);
  if (result == kResultSuccess) {
    // The compiled models go only now that the removal can no longer fail. After a successful
    // restore they stay, because the language is still installed.
    deleteCompiledIntentsModel(id, sets);
    deleteCompiledSentimentModel(id, sets);
    return kResultSuccess;
  }
  // Nothing changed: the last report stays the one that names the failure.
  if (!restoreFailed) return kRemovalFailed;
  report(kRemovalRestoreFailed, __LINE__);
  // The language could not be put back completely, so its compiled models are deleted here too, as
  // after a successful removal.
  deleteCompiledIntentsModel(id, sets);
  deleteCompiledSentimentModel(id, sets);
  return kRemovalRestoreFailed;
}
