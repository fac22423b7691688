// The two dictionary managers of a dictionary upgrade, filled one context slot at a time: the live
// manager with the old data (every live dictionary's and the user's caches of the slot), the
// staging manager with the new data (the installed dictionary's staged caches, the other
// dictionaries' live caches and an empty user cache), and the dictionary objects of the other
// languages.
#include "EngineAllocation.h"
#include "ZOMPal.h"
#include "engine/context/ContextFileManager.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionaryInfo.h"
#include "engine/install/InstallReports.h"

using installer::report;
using installer::reportWithText;

namespace {

// Type tags are compared, so no cast is made. A null dictionary answers false, which lets callers
// treat a record whose dictionary is not open like one of the wrong type.
bool isCompressed(const DictionaryBase* dictionary) {
  return dictionary != nullptr && dictionary->typeTag() == CompressedDictionary::classTag();
}

// Callers need only the cache inside the manager, so the four outputs go to locals and are
// dropped; the result alone tells whether the file opened.
EngineResult openFile(DictionaryManager* manager, const char* path, DictionaryBase* dictionary) {
  const uint8_t* first = nullptr;
  const uint8_t* third = nullptr;
  uint16_t second = 0;
  uint8_t status = 0;
  return manager->openContextFile(path, dictionary, &first, &second, &third, &status);
}

// The one path is passed for both path arguments. Callers use this for staged files, while live
// files go through openFile.
EngineResult loadAsCache(DictionaryManager* manager, const char* path, DictionaryBase* dictionary) {
  return manager->openContextFileFrom(path, path, dictionary);
}

// Borrowed pointers for one openContextCachesForMerge call; nothing here is owned. liveUserSet
// starts null and must be filled before loadUserCaches runs, because that function dereferences it
// unchecked.
struct MergeSides {
  const std::vector<DictionaryInfo*>* liveRecords;
  DictionaryBase* liveUser;
  ContextFileManager* liveContexts;
  DictionaryManager* liveManager;
  DictionaryInfo* installed;
  ContextFileManager* stagingContexts;
  DictionaryManager* stagingManager;
  ContextFileSet* liveUserSet;
};

// The returned path points into the staging set's own string, so it is valid only while that set
// and its path stay unchanged.
EngineResult stagedPath(const MergeSides& s, uint16_t slot, const char** path) {
  ContextFileSet* set = nullptr;
  const EngineResult result = s.stagingContexts->findSet(s.installed->name.cStr(), &set);
  if (result != kResultSuccess) return report(result, __LINE__);
  *path = contextSlotPath(*set, slot).cStr();
  return *path != nullptr ? kResultSuccess : report(kResultMissingObject, __LINE__);
}

// The language dictionaries' caches of one slot into both managers.
EngineResult loadDictionaryCaches(const MergeSides& s, uint16_t slot) {
  // Set once a live record carries the installed dictionary's id; it keeps the new-dictionary
  // branch after the loop from running as well.
  bool installedHandled = false;
  for (DictionaryInfo* record : *s.liveRecords) {
    if (record == nullptr || record->name.isEmpty()) return report(kResultMissingObject, __LINE__);
    ContextFileSet* set = nullptr;
    EngineResult result = s.liveContexts->findSet(record->name.cStr(), &set);
    if (result != kResultSuccess) return reportWithText(result, __LINE__, record->name.cStr());
    const char* livePath = contextSlotPath(*set, slot).cStr();
    if (livePath == nullptr) return report(kResultMissingObject, __LINE__);
    DictionaryBase* dictionary = record->dictionary.get();
    // A dictionary that is not being upgraded opens the same live file in both managers, so its
    // data is equal on the old and the new side.
    if (record->dictionaryId != s.installed->dictionaryId) {
      if (!isCompressed(dictionary)) return report(kInstallNotCompressed, __LINE__);
      result = openFile(s.liveManager, livePath, dictionary);
      if (result == kResultSuccess) result = openFile(s.stagingManager, livePath, dictionary);
      if (result != kResultSuccess) return reportWithText(result, __LINE__, livePath);
      continue;
    }
    const char* staged = nullptr;
    result = stagedPath(s, slot, &staged);
    if (result != kResultSuccess) return result;
    // Old data goes to the live manager through the live record's dictionary, new data to the
    // staging manager through the installed one's. With a different mark neither manager gets a
    // cache for this id, yet the record still counts as handled.
    if (s.installed->upgradeMark == kUpgradeMarkBothPresent) {
      if (!isCompressed(dictionary)) return report(kInstallNotCompressed, __LINE__);
      result = openFile(s.liveManager, livePath, dictionary);
      if (result != kResultSuccess) return reportWithText(result, __LINE__, livePath);
      result = loadAsCache(s.stagingManager, staged, s.installed->dictionary.get());
      if (result != kResultSuccess) return reportWithText(result, __LINE__, staged);
    }
    installedHandled = true;
  }
  // Reached with work left only when no live record has the id. With live ids 3 and 5 and a new
  // dictionary 7, the loop opens 3 and 5 in both managers, then the staged file of 7 is loaded
  // into both, since there is no old file to set against it.
  if (installedHandled || s.installed->upgradeMark != kUpgradeMarkNew) return kResultSuccess;
  const char* staged = nullptr;
  EngineResult result = stagedPath(s, slot, &staged);
  if (result != kResultSuccess) return result;
  result = loadAsCache(s.liveManager, staged, s.installed->dictionary.get());
  if (result == kResultSuccess) {
    result = loadAsCache(s.stagingManager, staged, s.installed->dictionary.get());
  }
  return result == kResultSuccess ? result : reportWithText(result, __LINE__, staged);
}

// The user's cache of one slot: the live file (or an empty cache) in the live manager, an empty
// cache of the same path in the staging manager.
EngineResult loadUserCaches(const MergeSides& s, uint16_t slot) {
  const char* path = contextSlotPath(*s.liveUserSet, slot).cStr();
  if (path == nullptr) return report(kResultMissingObject, __LINE__);
  ZOMPalContext context;
  // A user without a file for this slot is no error: the cache is created under the path the file
  // would have.
  EngineResult result = ZOMPal_FileExists(&context, path)
                            ? openFile(s.liveManager, path, s.liveUser)
                            : s.liveManager->addUserContextCache(slot, path, s.liveUser);
  // A file that is too new keeps its own code so the caller can tell it apart. Other failures
  // become one install code, and the original result survives only in the report.
  if (result != kResultSuccess) {
    reportWithText(result, __LINE__, path);
    return result == kResultFileTooNew ? result : kInstallUserCacheNotLoaded;
  }
  result = s.stagingManager->addUserContextCache(slot, path, s.liveUser);
  if (result != kResultSuccess) {
    reportWithText(result, __LINE__, path);
    return kInstallStagingUserCacheNotMade;
  }
  return kResultSuccess;
}

}  // namespace

// Returns a reference into the set, not a copy, so callers may keep its cStr() while the set
// lives. The slot is not range-checked here.
const NarrowString& contextSlotPath(const ContextFileSet& set, uint16_t slot) {
  return set.paths[contextFileIndex(slot)];
}

// Fills both managers for one merge step. Success leaves them holding this call's slots only; a
// failure after the argument check leaves both empty.
EngineResult DataPackageInstaller::openContextCachesForMerge(
    const std::vector<DictionaryInfo*>& liveRecords, DictionaryBase* liveUser,
    ContextFileManager* liveContexts, DictionaryManager* liveManager, DictionaryInfo* installed,
    DictionaryBase* stagingUser, ContextFileManager* stagingContexts,
    DictionaryManager* stagingManager, uint16_t slot) {
  // Arguments are checked before anything is cleared, so a rejected call leaves both managers as
  // they were.
  if (liveUser == nullptr || liveContexts == nullptr || liveManager == nullptr ||
      installed == nullptr || stagingUser == nullptr || stagingContexts == nullptr ||
      stagingManager == nullptr || slot < kContextSlotWords || slot > kContextSlotTriples) {
    return report(kResultMissingObject, __LINE__);
  }
  liveManager->clearDictionaries();
  stagingManager->clearDictionaries();
  MergeSides sides{&liveRecords, liveUser,        liveContexts,   liveManager,
                   installed,    stagingContexts, stagingManager, nullptr};
  ContextFileSet* stagingUserSet = nullptr;
  EngineResult result = liveContexts->userSet(&sides.liveUserSet);
  if (result == kResultSuccess) result = stagingContexts->userSet(&stagingUserSet);
  // Pairs are loaded together with the slots up to triples; a call for words or triples runs the
  // loop once.
  const uint16_t lastSlot = slot == kContextSlotPairs ? kContextSlotTriples : slot;
  for (uint16_t s = slot; result == kResultSuccess && s <= lastSlot; ++s) {
    result = loadDictionaryCaches(sides, s);
    if (result == kResultSuccess) result = loadUserCaches(sides, s);
  }
  // A failure may come after some caches were opened, so both sides are emptied rather than left
  // half filled.
  if (result != kResultSuccess) {
    liveManager->clearDictionaries();
    stagingManager->clearDictionaries();
  }
  return result;
}

// Gathers the dictionaries whose id differs from the given one, in record order: ids 3, 5 and 7
// with id 5 give those of 3 and 7. The pointers stay owned by their records, and one is null where
// a record has no dictionary object.
EngineResult DataPackageInstaller::collectOtherDictionaries(
    const std::vector<DictionaryInfo*>& records, std::vector<DictionaryBase*>* out, uint8_t id) {
  if (out == nullptr) return report(kResultMissingObject, __LINE__);
  if (id == 0) report(kResultBadArgument, __LINE__);
  out->clear();
  // Reserving for every record up front keeps push_back below from allocating, so this is the one
  // place where memory can run out.
  try {
    out->reserve(records.size());
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  for (DictionaryInfo* record : records) {
    // An error from here on leaves the entries gathered so far in out; use the list only on
    // success.
    if (record == nullptr) return report(kResultMissingObject, __LINE__);
    if (record->dictionaryId == 0) return report(kResultBadArgument, __LINE__);
    if (record->dictionaryId != id) out->push_back(record->dictionary.get());
  }
  return kResultSuccess;
}
