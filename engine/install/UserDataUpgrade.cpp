// The user data upgrade of an installation run: the user dictionary, the profile and every context
// file go to the backup set first; then, dictionary by dictionary, the user's words and learned
// counts follow into the new dictionary, and the context and dictionary files are swapped in.
// Every live file that is replaced or deleted is first moved or copied to the backup folder (an
// absent one noted there) and its record marked, so that the restore can put it back; nothing
// here undoes an earlier step.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "ZOMPal.h"
#include "engine/context/ContextFileManager.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallPaths.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

constexpr uint8_t kIntentsDictionaryId = 96;
// A caller's name buffer must hold at least six bytes: five characters and the closing zero.
constexpr size_t kNameBufferCharacters = 5;

// Reports a failure that concerns two paths and hands the code back, so that callers can return it
// in one statement.
EngineResult reportBoth(EngineResult code, uint32_t line, const char* from, const char* to) {
  const char* texts[] = {from, to};
  reportEngineStatusWithDetails(code, kStatusModuleDataInstaller, line, texts, 2);
  return code;
}

bool isCjkDictionary(uint8_t id) { return id == 68 || id == 69 || id == 195; }
// Many file groups are optional for a dictionary, so finding nothing to move counts as success.
bool movedOrNothing(EngineResult result) {
  return result == kResultSuccess || result == kResultNothingFound;
}

// The type tag is compared before the static cast, which does no check itself. Null and
// dictionaries of another type give null, so callers have one test to make.
CompressedDictionary* compressedOf(DictionaryBase* dictionary) {
  return dictionary != nullptr && dictionary->typeTag() == CompressedDictionary::classTag()
             ? static_cast<CompressedDictionary*>(dictionary)
             : nullptr;
}

UserDictionary* userOf(DictionaryInfo* record) {
  DictionaryBase* dictionary = record != nullptr ? record->dictionary.get() : nullptr;
  return dictionary != nullptr && dictionary->typeTag() == UserDictionary::classTag()
             ? static_cast<UserDictionary*>(dictionary)
             : nullptr;
}

// Copies an existing file to a target that must not exist yet.
EngineResult copyToBackup(const char* from, const char* to, EngineResult failure, uint32_t line) {
  ZOMPalContext context;
  if (from == nullptr || to == nullptr) return report(kResultMissingObject, line);
  // A missing source is success, as a dictionary need not have all its context files yet. Nothing
  // is written to the backup in that case.
  if (!ZOMPal_FileExists(&context, from)) return kResultSuccess;
  if (ZOMPal_CopyFile(&context, from, to, 1) != kResultSuccess) {
    return reportBoth(failure, line, from, to);
  }
  return kResultSuccess;
}

// Copies the slots one by one and stops at the first failure. The failure code comes from the
// caller, which lets dictionary files and user files be told apart in the report.
EngineResult copySetToBackup(const ContextFileSet& live, const ContextFileSet& backup,
                             EngineResult failure) {
  for (uint16_t slot = kContextSlotWords; slot <= kContextSlotTriples; ++slot) {
    const EngineResult result =
        copyToBackup(contextSlotPath(live, slot).cStr(), contextSlotPath(backup, slot).cStr(),
                     failure, __LINE__);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Deletes folder/name when it is there; results are the caller's to ignore.
EngineResult deleteCompiledFile(DictionarySetManager* sets, uint8_t id, const char* name) {
  if (sets == nullptr) return report(kResultMissingObject, __LINE__);
  // Other dictionaries have no such compiled files, so callers may pass any id.
  if (id != kIntentsDictionaryId) return kResultSuccess;
  char* path = nullptr;
  // buildFilePath allocates the path and this function must free it. That is why a failed deletion
  // is stored in result and not returned at once.
  EngineResult result =
      DataPackageInstaller::buildFilePath(sets->dictionariesFolder(), name, &path);
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  if (ZOMPal_FileExists(&context, path) && ZOMPal_DeleteFile(&context, path, 1) != kResultSuccess) {
    result = kResultBadArgument;
  }
  delete[] path;
  return result;
}

// The intents data of the English (India) dictionary arrive as plain files of the staging
// "Dictionaries" folder, which nothing else carries into the live one: without this move they
// were thrown away with the staging folder and the analysis found no model after the install.
// A package's own files replace the live ones; a file the package does not bring stays.
EngineResult moveIntentsFiles(DictionarySetManager* staging, DictionarySetManager* live) {
  if (staging == nullptr || live == nullptr) return report(kResultMissingObject, __LINE__);
  const std::vector<const char*> names(std::begin(DataPackageInstaller::kIntentsFileNames),
                                       std::end(DataPackageInstaller::kIntentsFileNames));
  std::vector<uint8_t> moved;
  return DataPackageInstaller::moveFilesBetweenFolders(staging->dictionariesFolder(),
                                                       live->dictionariesFolder(), names, &moved);
}

// Before the intents files are replaced or deleted, each is kept (or its absence noted) in the
// backup "Dictionaries" folder for the restore of a failed run.
EngineResult keepIntentsFiles(DictionarySetManager* live, DictionarySetManager* backup) {
  if (live == nullptr || backup == nullptr) return report(kResultMissingObject, __LINE__);
  for (const char* name : DataPackageInstaller::kIntentsFileNames) {
    const EngineResult kept =
        installpaths::keepForRestore(live->dictionariesFolder(), backup->dictionariesFolder(), name,
                                     kInstallCopyFailed, __LINE__);
    if (kept != kResultSuccess) return kept;
  }
  return kResultSuccess;
}

}  // namespace

// Keeps the profile as it was before the run. Both paths must be set, because an empty one would
// leave the restore without a source or a target.
EngineResult DataPackageInstaller::backupProfileFile(DictionarySetManager* live,
                                                     DictionarySetManager* backup) {
  if (live == nullptr || backup == nullptr || live->profilePath()[0] == '\0' ||
      backup->profilePath()[0] == '\0') {
    return report(kResultMissingObject, __LINE__);
  }
  // The run may write the first profile: then the restore must know that there was none.
  return installpaths::keepForRestore(live->profilePath(), backup->profilePath(),
                                      kInstallCopyFailed, __LINE__);
}

// Copies the context files of each listed dictionary and then those of the user set. It must run
// before replaceContextFile, which deletes live context files for good and depends on these
// copies.
EngineResult DataPackageInstaller::backupContextFiles(const std::vector<DictionaryInfo*>& records,
                                                      ContextFileManager* live,
                                                      ContextFileManager* backup) {
  if (live == nullptr || backup == nullptr) return report(kResultMissingObject, __LINE__);
  for (DictionaryInfo* record : records) {
    if (record == nullptr || record->name.isEmpty()) return report(kResultMissingObject, __LINE__);
    ContextFileSet* liveSet = nullptr;
    ContextFileSet* backupSet = nullptr;
    // Sets are added where they are missing on either side, so a dictionary without context files
    // passes through with nothing to copy.
    EngineResult result = live->findOrAddSet(record->name.cStr(), &liveSet);
    if (result == kResultSuccess) result = backup->findOrAddSet(record->name.cStr(), &backupSet);
    if (result == kResultSuccess)
      result = copySetToBackup(*liveSet, *backupSet, kInstallCopyFailed);
    if (result != kResultSuccess) return result;
  }
  // The user set belongs to no dictionary record, so the loop does not reach it, and its copy
  // fails with a code of its own.
  ContextFileSet* liveUser = nullptr;
  ContextFileSet* backupUser = nullptr;
  EngineResult result = live->userSet(&liveUser);
  if (result == kResultSuccess) result = backup->userSet(&backupUser);
  if (result != kResultSuccess) return result;
  return copySetToBackup(*liveUser, *backupUser, kInstallUserContextNotCopied);
}

EngineResult DataPackageInstaller::deleteCompiledIntentsModel(uint8_t id,
                                                              DictionarySetManager* sets) {
  return deleteCompiledFile(sets, id, "english_in.qvr");
}

EngineResult DataPackageInstaller::deleteCompiledSentimentModel(uint8_t id,
                                                                DictionarySetManager* sets) {
  return deleteCompiledFile(sets, id, "english_in.asd");
}

// Runs the whole upgrade: opens the live data, fills the backup, then takes the staged
// dictionaries one at a time through upgradeDictionary. The first error returns at once and leaves
// the steps done so far in place. The optional nameBuffer shows the caller which dictionary is
// being worked on.
EngineResult DataPackageInstaller::upgradeUserData(const InstallSet& live,
                                                   const InstallSet& staging,
                                                   const InstallSet& backup,
                                                   uint8_t carryLearnedCounts,
                                                   uint8_t keepDroppedWords,
                                                   uint16_t inputMethodMask, char* nameBuffer) {
  DictionarySetManager* liveSets = live.dictionarySets;
  DictionarySetManager* stagingSets = staging.dictionarySets;
  if (liveSets == nullptr || live.contextFiles == nullptr || live.dictionaries == nullptr ||
      stagingSets == nullptr || staging.contextFiles == nullptr ||
      staging.dictionaries == nullptr || backup.dictionarySets == nullptr ||
      backup.contextFiles == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  // Cleared for each run and raised once a staged dictionary has a live counterpart. It decides at
  // the end whether the profile is written.
  replacedExisting_ = false;
  // The order matters: the records can be listed for the context backup once the dictionaries are
  // open, and both backups must be finished before a live file is moved.
  EngineResult result = liveSets->openAllDictionaries();
  if (result == kResultSuccess) result = liveSets->openUserDictionary();
  if (result == kResultSuccess) result = liveSets->mergeSpecialCharactersIntoUserDictionary();
  std::vector<DictionaryInfo*> liveRecords;
  if (result == kResultSuccess) result = liveSets->listDictionaries(&liveRecords);
  if (result == kResultSuccess) result = backupProfileFile(liveSets, backup.dictionarySets);
  if (result == kResultSuccess) {
    result = backupContextFiles(liveRecords, live.contextFiles, backup.contextFiles);
  }
  if (result != kResultSuccess) return result;

  DictionaryInfo* liveUser = nullptr;
  DictionaryInfo* stagingUser = nullptr;
  DictionaryInfo* backupUser = nullptr;
  if (liveSets->getUserDictionaryInfo(&liveUser) != kResultSuccess ||
      stagingSets->getUserDictionaryInfo(&stagingUser) != kResultSuccess ||
      backup.dictionarySets->getUserDictionaryInfo(&backupUser) != kResultSuccess) {
    return report(kResultMissingObject, __LINE__);
  }
  // The mark is set before the rename, so the record already points to the backup if a later step
  // fails.
  backupUser->upgradeMark = kUpgradeMarkInBackup;
  result = stagingSets->scanDictionaries();
  if (result != kResultSuccess) return result;
  ZOMPalContext context;
  // The user dictionary stays open in memory and is written back at the end.
  if (ZOMPal_FileExists(&context, liveUser->filePath.cStr()) &&
      ZOMPal_RenameFile(&context, liveUser->filePath.cStr(), backupUser->filePath.cStr(), 1) !=
          kResultSuccess) {
    return reportBoth(kInstallMoveFailed, __LINE__, liveUser->filePath.cStr(),
                      backupUser->filePath.cStr());
  }
  // The staging user dictionary must be open before the loop, because upgradeDictionary refuses to
  // work without one on both sides.
  result = stagingSets->openUserDictionary();
  if (result == kResultSuccess) result = stagingSets->mergeSpecialCharactersIntoUserDictionary();
  std::vector<DictionaryInfo*> stagingRecords;
  if (result == kResultSuccess) result = stagingSets->listDictionaries(&stagingRecords);
  if (result != kResultSuccess) return result;
  // Each swap removes its staging record: the walk goes by the names taken before it.
  std::vector<NarrowString> names;
  try {
    names.resize(stagingRecords.size());
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  for (size_t i = 0; i < stagingRecords.size(); ++i) {
    if (stagingRecords[i] == nullptr || !names[i].assign(stagingRecords[i]->name.cStr())) {
      return report(kResultOutOfMemory, __LINE__);
    }
  }
  for (const NarrowString& name : names) {
    if (nameBuffer != nullptr) {
      // Longer names are cut: "french" arrives as "frenc" with a closing zero.
      const size_t length = std::min(std::strlen(name.cStr()), kNameBufferCharacters);
      std::memcpy(nameBuffer, name.cStr(), length);
      nameBuffer[length] = '\0';
    }
    // Opening comes before the lookup because upgradeDictionary needs the dictionary object in the
    // record and not just its file.
    result = stagingSets->openDictionaryByName(name.cStr());
    DictionaryInfo* record = nullptr;
    if (result == kResultSuccess) result = stagingSets->findDictionaryByName(name.cStr(), &record);
    if (result != kResultSuccess) return result;
    // The id is copied now, since the swap removes the staging record and the pointer must not be
    // used after it.
    const uint8_t id = record->dictionaryId;
    DictionaryInfo* existing = nullptr;
    // Asked before the upgrade, because afterwards the new dictionary itself would be found under
    // this id.
    if (liveSets->findDictionaryById(id, &existing, 0, 0) == kResultSuccess) {
      replacedExisting_ = true;
    }
    result = upgradeDictionary(live, staging, backup, id, carryLearnedCounts, keepDroppedWords,
                               inputMethodMask);
    if (result == kResultSuccess && id == kIntentsDictionaryId) {
      // This has to stay ahead of the deletions and the move below, which change the live intents
      // files.
      result = keepIntentsFiles(liveSets, backup.dictionarySets);
    }
    if (result != kResultSuccess) return result;
    if (replacedExisting_ && id == kIntentsDictionaryId) {
      // Both models are compiled again for the new dictionary.
      deleteCompiledIntentsModel(id, liveSets);
      deleteCompiledSentimentModel(id, liveSets);
    }
    if (id == kIntentsDictionaryId) {
      result = moveIntentsFiles(stagingSets, liveSets);
      if (result != kResultSuccess) return result;
    }
  }
  // The file of the user dictionary was renamed into the backup above, so this write puts a live
  // file back. It is needed even when no word was migrated, as migrateUserWords then returns
  // without saving.
  result = liveSets->saveUserDictionary();
  if (result != kResultSuccess) return result;
  // The profile is written here only when no staged dictionary had a live counterpart.
  return replacedExisting_ ? kResultSuccess : liveSets->writeProfile();
}

// Upgrades one dictionary in three stages: word ids are mapped, learned counts are transferred and
// the context file replaced slot by slot, and finally the dictionary files are swapped. The swap
// must come last because the mapping and the transfer read the old and the new dictionary while
// both are open.
EngineResult DataPackageInstaller::upgradeDictionary(
    const InstallSet& live, const InstallSet& staging, const InstallSet& backup, uint8_t id,
    uint8_t carryLearnedCounts, uint8_t keepDroppedWords, uint16_t inputMethodMask) {
  DictionarySetManager* liveSets = live.dictionarySets;
  DictionarySetManager* stagingSets = staging.dictionarySets;
  if (liveSets == nullptr || live.contextFiles == nullptr || live.dictionaries == nullptr ||
      stagingSets == nullptr || staging.installData == nullptr || staging.contextFiles == nullptr ||
      staging.dictionaries == nullptr || backup.dictionarySets == nullptr || id == 0 ||
      staging.installData->localesFolder() == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  DictionaryInfo* newRecord = nullptr;
  EngineResult result = stagingSets->findDictionaryById(id, &newRecord, 1, 0);
  if (result != kResultSuccess) return result;
  if (newRecord->dictionary == nullptr) return report(kResultDictionaryMissing, __LINE__);
  CompressedDictionary* newDictionary = compressedOf(newRecord->dictionary.get());
  if (newDictionary == nullptr) return report(kInstallNotCompressed, __LINE__);

  // Repeated for each dictionary, since the swap of an earlier one closed and replaced live
  // records that this pass needs open.
  result = liveSets->openAllDictionaries();
  if (result != kResultSuccess) return result;
  DictionaryInfo* oldRecord = nullptr;
  CompressedDictionary* oldDictionary = nullptr;
  result = liveSets->findDictionaryById(id, &oldRecord, 1, 0);
  // An old dictionary under the same id makes this a replacement, and both records are marked so.
  // If the id is unknown, the dictionary is new and oldDictionary stays null, which
  // remapDictionaryWords accepts. Any other result is an error.
  if (result == kResultSuccess) {
    oldRecord->upgradeMark = kUpgradeMarkBothPresent;
    newRecord->upgradeMark = kUpgradeMarkBothPresent;
    if (oldRecord->dictionary == nullptr) return report(kResultDictionaryMissing, __LINE__);
    oldDictionary = compressedOf(oldRecord->dictionary.get());
    if (oldDictionary == nullptr) return report(kInstallNotCompressed, __LINE__);
  } else if (result == kResultNameNotFound) {
    oldRecord = nullptr;
    newRecord->upgradeMark = kUpgradeMarkNew;
  } else {
    return result;
  }

  DictionaryInfo* liveUserRecord = nullptr;
  DictionaryInfo* stagingUserRecord = nullptr;
  // The results need no check: a record that is not found stays null, userOf turns it into null,
  // and the test below reports it.
  liveSets->getUserDictionaryInfo(&liveUserRecord);
  stagingSets->getUserDictionaryInfo(&stagingUserRecord);
  UserDictionary* liveUser = userOf(liveUserRecord);
  UserDictionary* stagingUser = userOf(stagingUserRecord);
  if (liveUser == nullptr || stagingUser == nullptr) {
    return report(kResultDictionaryMissing, __LINE__);
  }

  std::vector<DictionaryInfo*> liveRecords;
  std::vector<DictionaryBase*> others;
  result = liveSets->listDictionaries(&liveRecords);
  if (result == kResultSuccess) result = collectOtherDictionaries(liveRecords, &others, id);
  if (result != kResultSuccess) return result;
  // Must start at 0, because the remapping can only raise it. The same value then goes to the
  // count transfer of each slot.
  uint8_t idsChanged = 0;
  result = remapDictionaryWords(oldDictionary, newDictionary, liveUser, others,
                                staging.installData->localesFolder(), liveSets, keepDroppedWords,
                                &idsChanged);
  if (result != kResultSuccess) return result;
  if (oldRecord != nullptr) {
    DictionaryInfo* backupRecord = nullptr;
    // Makes sure that the old dictionary has a backup record before any count or file changes, so
    // a failure here costs nothing. swapDictionaryFiles fetches it again by the same name.
    result = backup.dictionarySets->findOrAddDictionaryInfo(oldRecord->name.cStr(), &backupRecord);
    if (result != kResultSuccess) return result;
  }

  DictionaryManager* oldManager = live.dictionaries;
  DictionaryManager* newManager = staging.dictionaries;
  // Each slot goes through the full cycle of opening, transferring, saving and replacing before
  // the next one starts. Errors leave the loop with break and not return, so that the caches are
  // still cleared below.
  for (uint16_t slot = kContextSlotWords; slot <= kContextSlotTriples; ++slot) {
    result =
        openContextCachesForMerge(liveRecords, liveUser, live.contextFiles, oldManager, newRecord,
                                  stagingUser, staging.contextFiles, newManager, slot);
    if (result != kResultSuccess) break;
    for (DictionaryManager* manager : {oldManager, newManager}) {
      // Both managers work with a zeroed state table during the transfer. The table is reset
      // afterwards before the result is looked at, so a failed transfer does not leave the zeroed
      // states behind.
      manager->stateTable()->fill(0);
      manager->applyDictionaryStates();
    }
    result = transferLearnedCounts(newDictionary, oldDictionary, newManager, oldManager, others,
                                   carryLearnedCounts, slot, idsChanged);
    for (DictionaryManager* manager : {oldManager, newManager}) {
      manager->stateTable()->reset();
      manager->applyDictionaryStates();
    }
    if (result != kResultSuccess) break;
    // The counts must be on disk before replaceContextFile renames the staged file into the live
    // folder. The inner break leaves just the loop over the managers, so the result is tested
    // again after it.
    for (DictionaryManager* manager : {oldManager, newManager}) {
      const EngineResult saved = manager->forceSaveCaches();
      if (saved != kResultSuccess) {
        report(saved, __LINE__);
        result = kInstallCachesNotSaved;
        break;
      }
    }
    if (result != kResultSuccess) break;
    result = replaceContextFile(liveSets, newRecord, slot, live.contextFiles, staging.contextFiles);
    if (result != kResultSuccess) break;
  }
  // The caches name dictionaries that the swap closes: none may outlive them.
  oldManager->clearDictionaries();
  newManager->clearDictionaries();
  if (result != kResultSuccess) return result;
  return swapDictionaryFiles(liveSets, stagingSets, backup.dictionarySets, live.contextFiles, id,
                             inputMethodMask, live.installData, staging.installData,
                             backup.installData);
}

// Puts the staged context file of one slot in the place of the live one. The old file is deleted
// and not moved, since backupContextFiles has already copied it.
EngineResult DataPackageInstaller::replaceContextFile(DictionarySetManager* live,
                                                      DictionaryInfo* newRecord, uint16_t slot,
                                                      ContextFileManager* liveContexts,
                                                      ContextFileManager* stagingContexts) {
  if (live == nullptr || newRecord == nullptr || liveContexts == nullptr ||
      stagingContexts == nullptr || newRecord->name.isEmpty() || slot < kContextSlotWords ||
      slot > kContextSlotTriples) {
    return report(kResultMissingObject, __LINE__);
  }
  ZOMPalContext context;
  DictionaryInfo* liveRecord = nullptr;
  // The old file is found through the id and not the name, because the replaced dictionary may be
  // called something else than the new one.
  EngineResult result = live->findDictionaryById(newRecord->dictionaryId, &liveRecord, 0, 0);
  if (result == kResultSuccess) {
    ContextFileSet* set = nullptr;
    result = liveContexts->findSet(liveRecord->name.cStr(), &set);
    if (result == kResultSuccess) {
      const char* path = contextSlotPath(*set, slot).cStr();
      if (path != nullptr && ZOMPal_FileExists(&context, path) &&
          ZOMPal_DeleteFile(&context, path, 1) != kResultSuccess) {
        return reportWithText(kInstallContextFileNotMoved, __LINE__, path);
      }
    }
  }
  // A dictionary or a context set that does not exist yet means there was no old file to delete,
  // which is normal for a first install.
  if (result != kResultSuccess && result != kResultNameNotFound) return result;
  NarrowString target;
  // The target is named after the new dictionary, so it can differ from the path deleted above.
  result = liveContexts->buildContextFilePath(newRecord->name.cStr(), liveContexts->folderPath(),
                                              contextFileIndex(slot), &target);
  if (result != kResultSuccess) return result;
  ContextFileSet* staged = nullptr;
  result = stagingContexts->findSet(newRecord->name.cStr(), &staged);
  if (result != kResultSuccess) return result;
  const char* source = contextSlotPath(*staged, slot).cStr();
  // Unlike the live file, the staged one must exist: a missing source makes the rename fail and
  // ends the upgrade.
  if (source == nullptr ||
      ZOMPal_RenameFile(&context, source, target.cStr(), 1) != kResultSuccess) {
    return reportWithText(kInstallContextFileNotMoved, __LINE__, target.cStr());
  }
  return kResultSuccess;
}

// Moves the old dictionary and its companion files to the backup, then the staged ones into the
// live folder, and opens the result. Dictionaries are closed before their files are renamed. A
// failure part way returns at once and leaves the marks set so far for the restore.
EngineResult DataPackageInstaller::swapDictionaryFiles(
    DictionarySetManager* live, DictionarySetManager* staging, DictionarySetManager* backup,
    ContextFileManager* liveContexts, uint8_t id, uint16_t inputMethodMask,
    InstallDataRecord* liveData, InstallDataRecord* stagingData, InstallDataRecord* backupData) {
  if (live == nullptr || staging == nullptr || backup == nullptr || liveContexts == nullptr ||
      id == 0) {
    return report(kResultMissingObject, __LINE__);
  }
  // Flushed before the dictionary is closed and its file moved, so that pending data travels with
  // the file.
  EngineResult result = staging->flushAllDictionaries();
  if (result != kResultSuccess) return result;
  DictionaryInfo* stagingRecord = nullptr;
  if (staging->findDictionaryById(id, &stagingRecord, 0, 0) != kResultSuccess) {
    return report(kResultMissingObject, __LINE__);
  }
  const auto dataVersion = static_cast<uint16_t>(stagingRecord->dataVersion);
  // The name is copied because it is still needed for the removal of the staging record and for
  // opening the live dictionary afterwards.
  NarrowString name;
  if (!name.assign(stagingRecord->name.cStr())) return report(kResultOutOfMemory, __LINE__);
  staging->closeDictionaryByName(name.cStr());

  ZOMPalContext context;
  bool replacedOld = false;
  DictionaryInfo* liveRecord = nullptr;
  result = live->findDictionaryById(id, &liveRecord, 0, 0);
  if (result == kResultSuccess) {
    CompressedDictionary* old = compressedOf(liveRecord->dictionary.get());
    // The user data of the bridge has to be saved while the old dictionary is still open; the
    // close follows right after.
    if (old != nullptr && isCjkDictionary(id) && old->cjkBridge() != nullptr) {
      old->cjkBridge()->saveUserData();
    }
    NarrowString oldName;
    // Copied because removeDictionaryInfo drops the record that holds this name, and the calls
    // before it also go by the name.
    if (!oldName.assign(liveRecord->name.cStr())) return report(kResultOutOfMemory, __LINE__);
    live->closeDictionaryByName(oldName.cStr());
    if (liveRecord->filePath.isEmpty()) return report(kResultMissingObject, __LINE__);
    // If the old file is not on disk there is nothing to back up. The record is then not removed,
    // replacedOld stays false and the new record is marked as moved in.
    if (ZOMPal_FileExists(&context, liveRecord->filePath.cStr())) {
      DictionaryInfo* backupRecord = nullptr;
      result = backup->findOrAddDictionaryInfo(oldName.cStr(), &backupRecord);
      if (result != kResultSuccess) return result;
      backupRecord->upgradeMark = kUpgradeMarkInBackup;
      if (ZOMPal_RenameFile(&context, liveRecord->filePath.cStr(), backupRecord->filePath.cStr(),
                            1) != kResultSuccess) {
        return reportBoth(kInstallMoveFailed, __LINE__, liveRecord->filePath.cStr(),
                          backupRecord->filePath.cStr());
      }
      // The package's converter tables overwrite the live ones below; a failed run puts these
      // copies back. Copies, not moves: a table the package does not bring stays the user's.
      for (EngineResult moved :
           {live->moveCorrectionFiles(oldName.cStr(), live->dictionariesFolder(),
                                      backup->dictionariesFolder()),
            live->moveItnFile(oldName.cStr(), live->dictionariesFolder(),
                              backup->dictionariesFolder()),
            live->transferConverterTables(oldName.cStr(), live->dictionariesFolder(),
                                          backup->dictionariesFolder(), 1)}) {
        // The three calls stand in a braced list, so all of them have run before the first result
        // is tested. A failure in the first one does not stop the other two; the first bad result
        // in list order is returned.
        if (!movedOrNothing(moved)) return moved;
      }
      liveContexts->removeSet(oldName.cStr());
      // The old record goes once its files are in the backup, so the new dictionary gets a fresh
      // record below even if it has the same name. liveRecord must not be used after this.
      result = live->removeDictionaryInfo(oldName.cStr());
      if (result != kResultSuccess) return result;
      replacedOld = true;
    }
  } else if (result != kResultNameNotFound) {
    return result;
  }

  DictionaryInfo* newRecord = nullptr;
  result = live->findOrAddDictionaryInfo(name.cStr(), &newRecord);
  if (result != kResultSuccess) return result;
  // The record may have existed already with its dictionary open, and its path is about to be the
  // target of a rename.
  live->closeDictionaryByName(name.cStr());
  ContextFileSet* contexts = nullptr;
  result = liveContexts->findOrAddSet(name.cStr(), &contexts);
  if (result != kResultSuccess) return result;
  // Set before the rename, like the backup mark. It tells whether an old file of this dictionary
  // went to the backup or whether there was none to put back.
  newRecord->upgradeMark = replacedOld ? kUpgradeMarkReplacedOld : kUpgradeMarkMovedIn;
  // stagingRecord is still valid here: closing the dictionary kept its record, which is removed at
  // the end.
  if (!ZOMPal_FileExists(&context, stagingRecord->filePath.cStr())) {
    return reportWithText(kResultNothingFound, __LINE__, stagingRecord->filePath.cStr());
  }
  if (ZOMPal_RenameFile(&context, stagingRecord->filePath.cStr(), newRecord->filePath.cStr(), 1) !=
      kResultSuccess) {
    return reportBoth(kInstallMoveFailed, __LINE__, stagingRecord->filePath.cStr(),
                      newRecord->filePath.cStr());
  }
  const char* from = staging->dictionariesFolder();
  const char* to = live->dictionariesFolder();
  for (EngineResult moved :
       {live->moveInputMethodDictionaries(name.cStr(), from, to, inputMethodMask, dataVersion),
        live->moveInputMethodIndexes(name.cStr(), from, to, inputMethodMask),
        live->moveCorrectionFiles(name.cStr(), from, to), live->moveItnFile(name.cStr(), from, to),
        live->moveTrnFiles(name.cStr(), from, to)}) {
    // As with the backup, all five moves have run before their results are tested, and a group
    // that the package does not bring is no error.
    if (!movedOrNothing(moved)) return moved;
  }
  result = moveImvFile(liveData, stagingData, backupData);
  if (result != kResultSuccess) return result;
  // Done after the last use of stagingRecord. upgradeUserData walks over copied names because its
  // list of records would point to a removed one from here on.
  staging->removeDictionaryInfo(name.cStr());
  // The new dictionary is left open in the live set, so the dictionaries upgraded after it can
  // find words in it. A failure to open it fails the swap, although the files are already in
  // place.
  return live->openDictionaryByName(name.cStr());
}
