// The translation dictionaries and link files that a package brought replace the live ones of
// the same name. A live file that is replaced goes to the backup folder first, and the records and
// entries are marked so that the restore can undo the swap; nothing here undoes an earlier rename.
#include "ZOMPal.h"
#include "engine/context/LinkFileManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"

using installer::report;

namespace {

EngineResult renameBoth(const char* from, const char* to, uint32_t line) {
  ZOMPalContext context;
  if (ZOMPal_RenameFile(&context, from, to, 1) == kResultSuccess) return kResultSuccess;
  const char* texts[] = {from, to};
  reportEngineStatusWithDetails(kInstallMoveFailed, kStatusModuleDataInstaller, line, texts, 2);
  return kInstallMoveFailed;
}

bool exists(const char* path) {
  ZOMPalContext context;
  return ZOMPal_FileExists(&context, path);
}

// The staged record's id: a scan lists records without opening them.
EngineResult stagedId(DictionarySetManager* staging, DictionaryInfo* record, uint8_t* id) {
  if (record->dictionaryId == 0) {
    const EngineResult opened = staging->openTranslationDictionaryByName(record->name.cStr());
    if (opened != kResultSuccess) return opened;
    staging->closeTranslationDictionaryByName(record->name.cStr());
  }
  *id = record->dictionaryId;
  return kResultSuccess;
}

EngineResult swapTranslation(DictionarySetManager* live, DictionarySetManager* staging,
                             DictionarySetManager* backup, DictionaryInfo* staged) {
  if (staged == nullptr || staged->name.isEmpty() || staged->filePath.isEmpty()) {
    return report(kResultMissingObject, __LINE__);
  }
  uint8_t id = 0;
  EngineResult result = stagedId(staging, staged, &id);
  if (result != kResultSuccess) return result;
  DictionaryInfo* liveRecord = nullptr;
  result = live->findTranslationDictionaryById(id, &liveRecord, 0);
  int32_t mark = kUpgradeMarkReplacedOld;
  if (result == kResultNameNotFound) {
    result = live->findOrAddTranslationDictionaryInfo(staged->name.cStr(), &liveRecord);
    mark = kUpgradeMarkMovedIn;
  }
  if (result != kResultSuccess) return result;
  const bool existedBefore = mark == kUpgradeMarkReplacedOld;
  // A replaced record is marked once its old file is in the backup: the restore deletes the live
  // file of a marked record.
  if (!existedBefore) liveRecord->upgradeMark = mark;
  staged->upgradeMark = mark;
  if (liveRecord->filePath.isEmpty()) return report(kResultMissingObject, __LINE__);
  // The record may be removed below: the path is kept apart.
  NarrowString livePath;
  NarrowString liveName;
  if (!livePath.assign(liveRecord->filePath) || !liveName.assign(liveRecord->name)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  if (exists(livePath.cStr())) {
    live->closeTranslationDictionaryByName(liveName.cStr());
    DictionaryInfo* backupRecord = nullptr;
    result = backup->findOrAddTranslationDictionaryInfo(staged->name.cStr(), &backupRecord);
    if (result != kResultSuccess) return result;
    backupRecord->upgradeMark = kUpgradeMarkInBackup;
    result = renameBoth(livePath.cStr(), backupRecord->filePath.cStr(), __LINE__);
    if (result == kResultSuccess) liveRecord->upgradeMark = mark;
    if (result == kResultSuccess && existedBefore) {
      result = live->removeTranslationDictionaryInfo(liveName.cStr());
    }
    if (result != kResultSuccess) return result;
  }
  result = renameBoth(staged->filePath.cStr(), livePath.cStr(), __LINE__);
  if (result != kResultSuccess || !existedBefore) return result;
  DictionaryInfo* replaced = nullptr;
  result = live->findOrAddTranslationDictionaryInfo(staged->name.cStr(), &replaced);
  if (result != kResultSuccess) return result;
  replaced->upgradeMark = kUpgradeMarkReplacedOld;
  staged->upgradeMark = kUpgradeMarkReplacedOld;
  return kResultSuccess;
}

EngineResult swapLink(LinkFileManager* live, LinkFileManager* staging, LinkFileManager* backup,
                      LinkFileEntry* staged) {
  if (staged == nullptr || staged->name.isEmpty()) return report(kResultMissingObject, __LINE__);
  // A package with a link file that does not load fails the run.
  EngineResult result = staging->checkFile(staged->name.cStr());
  if (result != kResultSuccess) return result;
  LinkFileEntry* liveEntry = nullptr;
  uint32_t state = kLinkEntryReplaced;
  if (live->findFile(staged->name.cStr(), &liveEntry) != kResultSuccess) {
    result = live->findOrAddFile(staged->name.cStr(), &liveEntry);
    if (result != kResultSuccess) return result;
    state = kLinkEntryAdded;
  }
  // A replaced entry is marked once its old file is in the backup, as a replaced record is.
  if (state == kLinkEntryAdded) liveEntry->state = state;
  staged->state = state;
  if (liveEntry->path.isEmpty()) return report(kResultMissingObject, __LINE__);
  if (exists(liveEntry->path.cStr())) {
    LinkFileEntry* backupEntry = nullptr;
    if (backup->findOrAddFile(staged->name.cStr(), &backupEntry) != kResultSuccess ||
        backupEntry == nullptr || backupEntry->path.isEmpty()) {
      return report(kResultMissingObject, __LINE__);
    }
    backupEntry->state = kLinkEntryBackup;
    result = renameBoth(liveEntry->path.cStr(), backupEntry->path.cStr(), __LINE__);
    if (result != kResultSuccess) return result;
  }
  liveEntry->state = state;
  return renameBoth(staged->path.cStr(), liveEntry->path.cStr(), __LINE__);
}

}  // namespace

EngineResult DataPackageInstaller::swapTranslationDictionaries(DictionarySetManager* live,
                                                               DictionarySetManager* staging,
                                                               DictionarySetManager* backup) {
  if (live == nullptr || staging == nullptr || backup == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  EngineResult result = staging->scanTranslationDictionaries(".vqd");
  std::vector<DictionaryInfo*> records;
  if (result == kResultSuccess) result = staging->listTranslationDictionaries(&records);
  for (size_t i = 0; result == kResultSuccess && i < records.size(); ++i) {
    result = swapTranslation(live, staging, backup, records[i]);
  }
  return result;
}

EngineResult DataPackageInstaller::swapLinkFiles(LinkFileManager* live, LinkFileManager* staging,
                                                 LinkFileManager* backup) {
  if (live == nullptr || staging == nullptr || backup == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  EngineResult result = staging->scanFolder();
  std::vector<LinkFileEntry*> entries;
  if (result == kResultSuccess) result = staging->listFiles(&entries);
  for (size_t i = 0; result == kResultSuccess && i < entries.size(); ++i) {
    result = swapLink(live, staging, backup, entries[i]);
  }
  return result;
}
