// The dictionary set: folders, scanning, records, opening and lookups.
#include "engine/install/DictionarySetManager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "EngineAllocation.h"
#include "engine/context/EntryNames.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/SetReports.h"
#include "input/KeyMapIndex.h"
#include "zomsystem/zomstrings_case.h"

using dictionaryset::checkJoinedPath;
using dictionaryset::joinPath;
using dictionaryset::kMaxPathLength;
using dictionaryset::report;
using dictionaryset::reportWithText;

namespace {

// setFolder appends this and the next name to the data folder when asked to: "/data" becomes
// "/data/Dictionaries" and "/data/TranslationDictionaries". The profile file lies in the data
// folder itself, beside the two.
constexpr const char* kDictionariesSubfolder = "Dictionaries";
constexpr const char* kTranslationSubfolder = "TranslationDictionaries";
constexpr const char* kProfileFileName = "Profile.vqa";
// setDataFolder picks this name instead of Profile.vqa when the set was constructed with a nonzero
// useDefaultProfile.
constexpr const char* kDefaultProfileFileName = "Default_Profile.vqa";
constexpr const char* kDictionaryExtension = ".vqd";
// The English sub-dictionary of the Chinese converter lies among the dictionaries but is its own.
constexpr const char* kConverterSubDictionary = "engcn.vqd";
// Serves as both the record name and the base name of the user files, so the user dictionary is
// made of User.vqu, User.iv and User.imv in the dictionaries folder.
constexpr const char* kUserName = "User";
constexpr const char16_t* kUserDisplayName = u"Dictionary for user added words.";
// Looked for in the base folder given to setBaseFolder, not in the data folder.
constexpr const char* kSpecialCharactersFile = "qvrspchr.txt";
// Before a dictionary is opened its display name is its base name cut to this many characters;
// an open dictionary's own name is cut to one unit more.
constexpr size_t kScannedDisplayNameUnits = 15;
constexpr size_t kOpenDisplayNameUnits = 16;
// Units copied from an open dictionary's language code. findDictionaryByLanguageCode compares at
// most five units, so a smaller value here would cut off what it compares. It must not exceed
// kInfoLanguageCodeUnits, the size of the field that receives the copy.
constexpr size_t kOpenedLanguageUnits = 5;
constexpr uint8_t kIntentsDictionaryExtra = 6;

// A new dictionary object of the record's kind; 13 any other kind, 16 no memory.
EngineResult createDictionary(int32_t kind, DictionaryBase** dictionary) {
  *dictionary = nullptr;
  if (kind == kDictionaryKindCompressed) {
    *dictionary = CompressedDictionary::create();
  } else if (kind == kDictionaryKindUser) {
    *dictionary = UserDictionary::create();
  } else {
    // The output was set to null first, so a caller that wraps it in a unique_ptr has nothing to
    // free after a failure.
    return kResultBadArgument;
  }
  // Both create() calls signal failure by null alone, and that is passed on as lack of memory.
  return *dictionary != nullptr ? kResultSuccess : kResultOutOfMemory;
}

// Only a wrong magic and a wrong header get a status of their own; any other failure of open(), a
// missing file included, becomes the general failed status.
int32_t statusOfOpenFailure(EngineResult result) {
  if (result == kResultBadMagic) return kDictionaryStatusBadFile;
  if (result == kResultBadFileHeader) return kDictionaryStatusBadVersion;
  return kDictionaryStatusFailed;
}

// The type tag is compared before the static_cast, because a record holds only a DictionaryBase.
// Null covers three cases at once: no record, a record that is not open, and an open dictionary of
// another kind. Callers that must tell them apart check the first two themselves, as
// saveUserDictionary does.
UserDictionary* userDictionaryOf(const DictionaryInfo* record) {
  if (record == nullptr || record->dictionary == nullptr ||
      record->dictionary->typeTag() != UserDictionary::classTag()) {
    return nullptr;
  }
  return static_cast<UserDictionary*>(record->dictionary.get());
}

// The names of a listing, sorted by their bytes; false when memory runs out.
bool sortedNames(ZOMList* list, std::vector<const char*>* names) {
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  try {
    for (; !it.ops->equals(&it, &end); it.ops->next(&it)) {
      // The iterator yields the address of the stored pointer, hence the dereference. The vector
      // borrows the strings of the listing, so it must not be used after the listing is destroyed.
      names->push_back(*static_cast<char**>(it.ops->value(&it)));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::sort(names->begin(), names->end(), [](const char* a, const char* b) {
    // Null names sort before all others, and two nulls count as equal. This keeps the ordering
    // strict, which std::sort requires, and keeps null away from strcmp. It also means scanFolder
    // meets a null before it has added any record of that listing.
    if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
    return std::strcmp(a, b) < 0;
  });
  return true;
}

}  // namespace

DictionarySetManager::DictionarySetManager(uint8_t useDefaultProfile)
    : useDefaultProfile_(useDefaultProfile) {}

DictionarySetManager::~DictionarySetManager() { clear(); }

// Destroys every record together with its open dictionary, so pointers handed out by the find,
// list and user dictionary methods are invalid afterwards. The base folder, the key map and the
// correction settings are kept and still apply to whatever is opened next.
void DictionarySetManager::clear() {
  profileFilePath_.clear();
  dictionariesFolder_.clear();
  translationFolder_.clear();
  translationDictionaries_.clear();
  userRecord_.reset();
  dictionaries_.clear();
  clearProfileOrder();
}

// Like the three setters below, returns the previous value, so that a caller can change the
// setting for a while and put it back. openRecord reads this one each time: rules are loaded only
// if both this setting and the caller's loadRules are nonzero.
uint8_t DictionarySetManager::setLoadCorrectionRules(uint8_t value) {
  return std::exchange(loadRulesOnOpen_, value);
}

uint8_t DictionarySetManager::setForceCorrectionFiles(uint8_t value) {
  return std::exchange(forceCorrectionFiles_, value);
}

uint8_t DictionarySetManager::setRefreshCorrectionFiles(uint8_t value) {
  return std::exchange(refreshCorrectionFiles_, value);
}

uint8_t DictionarySetManager::setPerKeyMapCorrectionFiles(uint8_t value) {
  return std::exchange(perKeyMapCorrectionFiles_, value);
}

// Folders.

EngineResult DictionarySetManager::setFolder(NarrowString* target, const char* folder,
                                             size_t length, const char* subfolder, uint8_t create,
                                             uint8_t addSubfolder) {
  if (folder == nullptr) return report(kResultMissingObject, __LINE__);
  // The steps are chained so that the first one to fail ends the joining, and checkJoinedPath
  // turns that flag and the path into a single result. With addSubfolder zero the folder is used
  // as given.
  const bool joined = target->assign(folder, length) &&
                      (!addSubfolder || (target->append('/') && target->append(subfolder)));
  const EngineResult checked = checkJoinedPath(joined, *target, __LINE__);
  if (checked != kResultSuccess) return checked;
  // The folder is created only after the path has passed the check. With create zero a folder that
  // does not exist is no error here, and the later scan finds no names in it.
  if (create && ZOMPal_CreateFolder(&context_, target->cStr()) != kResultSuccess) {
    return reportWithText(kResultFolderNotCreated, __LINE__, target->cStr());
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::setDictionariesFolder(const char* folder, size_t length,
                                                         uint8_t create, uint8_t addSubfolder) {
  return setFolder(&dictionariesFolder_, folder, length, kDictionariesSubfolder, create,
                   addSubfolder);
}

EngineResult DictionarySetManager::setTranslationDictionariesFolder(const char* folder,
                                                                    size_t length, uint8_t create,
                                                                    uint8_t addSubfolder) {
  return setFolder(&translationFolder_, folder, length, kTranslationSubfolder, create,
                   addSubfolder);
}

// Starts the set afresh on another data folder: paths first, then translation dictionaries, the
// user record and the dictionaries. The scans read the folders stored by the first steps, so the
// paths must come first. Nothing is opened here; records are only listed.
EngineResult DictionarySetManager::setDataFolder(const char* folder, uint8_t createFolders,
                                                 uint8_t addSubfolders) {
  if (folder == nullptr) return report(kResultMissingObject, __LINE__);
  if (folder[0] == '\0') return report(kResultBadArgument, __LINE__);
  // The arguments are checked before this, so a null or empty folder leaves the present set as it
  // was. From here on the old records are gone, whatever the outcome.
  clear();
  const size_t length = std::strlen(folder);
  EngineResult result = setDictionariesFolder(folder, length, createFolders, addSubfolders);
  if (result == kResultSuccess) {
    result = setTranslationDictionariesFolder(folder, length, createFolders, addSubfolders);
  }
  if (result == kResultSuccess) {
    // For "/data" the path ends in "/data/Profile.vqa", or in "/data/Default_Profile.vqa" for a
    // set of default data. Only the path is stored; the profile is not read here.
    const char* profileName = useDefaultProfile_ ? kDefaultProfileFileName : kProfileFileName;
    result = checkJoinedPath(joinPath(&profileFilePath_, folder, profileName, ""), profileFilePath_,
                             __LINE__);
  }
  if (result == kResultSuccess && !dataFolder_.assign(folder, length)) {
    result = report(kResultOutOfMemory, __LINE__);
  }
  // A failure while the paths are built empties the set again, so that no half of it points to the
  // new folder. A failure in the scans below does not: the paths and the records found so far
  // remain.
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  result = scanTranslationDictionaries(kDictionaryExtension);
  if (result == kResultSuccess) result = createUserDictionaryInfo(dictionariesFolder_.cStr());
  if (result == kResultSuccess) result = scanDictionaries();
  return result;
}

// Replaces only the stored text. The dictionary folders, the profile path and the records stay as
// they are; setDataFolder is the method that moves the set.
EngineResult DictionarySetManager::setDataFolderText(const char* folder) {
  if (folder == nullptr) return report(kResultMissingObject, __LINE__);
  if (!dataFolder_.assign(folder)) return report(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}

EngineResult DictionarySetManager::setBaseFolder(const char* folder) {
  // Only the pointer is kept, so the caller's string must live as long as openUserDictionary may
  // be called. Null is allowed and is treated there as an empty folder.
  baseFolder_ = folder;
  return kResultSuccess;
}

// The key map is remembered for later openings of the user dictionary and handed at once to one
// that is already open, so the two calls may come in either order. Only the pointer is stored, and
// the key map must outlive its use here.
EngineResult DictionarySetManager::attachKeyMap(KeyMapIndex* keyMap) {
  if (keyMap == nullptr) return report(kResultMissingObject, __LINE__);
  keyMap_ = keyMap;
  UserDictionary* user = userDictionaryOf(userRecord_.get());
  return user != nullptr ? user->attachKeyMap(keyMap) : kResultSuccess;
}

// Scanning.

EngineResult DictionarySetManager::scanDictionaries() {
  return scanFolder(&dictionaries_, dictionariesFolder_.cStr(), kDictionaryExtension);
}

EngineResult DictionarySetManager::scanTranslationDictionaries(const char* extension) {
  if (extension == nullptr) return report(kResultMissingObject, __LINE__);
  return scanFolder(&translationDictionaries_, translationFolder_.cStr(), extension);
}

// Adds one closed record for each matching file to the list, in byte order of the file names, so
// the order does not depend on how the platform lists a folder. Records already present are kept,
// which makes a second scan add only new names.
EngineResult DictionarySetManager::scanFolder(RecordList* list, const char* folder,
                                              const char* extension) {
  if (folder == nullptr) return report(kResultMissingObject, __LINE__);
  NarrowString pattern;
  if (!pattern.assign("*") || !pattern.append(extension)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  ZOMList* listed = nullptr;
  uint32_t count = 0;
  const EngineResult listing = ZOMPal_ListFiles(&context_, folder, pattern.cStr(), &listed, &count);
  if (listing != kResultSuccess) {
    // No folder or no match: no names. Any other failure of the listing is one too.
    if (listed != nullptr) ZOMList_Destroy(&listed);
    return listing == kResultNothingFound || listing == kResultFalse ? kResultSuccess
                                                                     : report(listing, __LINE__);
  }
  std::vector<const char*> names;
  EngineResult result =
      sortedNames(listed, &names) ? kResultSuccess : report(kResultOutOfMemory, __LINE__);
  for (const char* fileName : names) {
    if (result != kResultSuccess) break;
    if (fileName == nullptr) {
      result = report(kResultMissingObject, __LINE__);
      break;
    }
    if (std::strcmp(fileName, kConverterSubDictionary) == 0) continue;
    // The base name ends at the last dot: "a.b.vqd" gives "a.b", three bytes. A name without a
    // dot, or with its only dot at the front, has no base name and is skipped.
    const char* dot = std::strrchr(fileName, '.');
    if (dot == nullptr || dot == fileName) continue;
    result =
        addScannedRecord(list, folder, fileName, static_cast<size_t>(dot - fileName), extension);
  }
  // Has to wait until the loop is over, since names points into the listing. The loop leaves by
  // break rather than return so that this line is reached after a failure too.
  ZOMList_Destroy(&listed);
  return result;
}

EngineResult DictionarySetManager::addScannedRecord(RecordList* list, const char* folder,
                                                    const char* fileName, size_t baseLength,
                                                    const char* extension) {
  std::unique_ptr<DictionaryInfo> record(new (kEngineAlloc) DictionaryInfo);
  if (record == nullptr || !record->name.assign(fileName, baseLength)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  size_t index = 0;
  const EngineResult found = findIndex(*list, record->name.cStr(), &index);
  // A name already listed keeps its record, which may be open and known to callers; the new one is
  // simply dropped. This counts as success so that the scan goes on.
  if (found == kResultSuccess) return kResultSuccess;
  if (found != kResultNameNotFound) return report(found, __LINE__);
  record->kind = kDictionaryKindCompressed;
  record->status = kDictionaryStatusClosed;
  EngineResult result =
      checkJoinedPath(joinPath(&record->filePath, folder, fileName, baseLength, extension),
                      record->filePath, __LINE__);
  if (result == kResultSuccess) {
    result = checkJoinedPath(joinPath(&record->imvPath, folder, fileName, baseLength, ".imv"),
                             record->imvPath, __LINE__);
  }
  // The .trn path is needed only to see whether the file exists. Unlike the .imv path it is not
  // stored in the record.
  NarrowString trnPath;
  if (result == kResultSuccess) {
    result = checkJoinedPath(joinPath(&trnPath, folder, fileName, baseLength, ".trn"), trnPath,
                             __LINE__);
  }
  if (result != kResultSuccess) return result;
  const size_t shown = std::min(baseLength, kScannedDisplayNameUnits);
  for (size_t i = 0; i < shown; ++i) {
    // Widened through unsigned char, so that a byte above 0x7F stays one small unit: 0xE9 becomes
    // 0x00E9, where a signed char would give 0xFFE9.
    record->displayName[i] = static_cast<unsigned char>(fileName[i]);
  }
  record->hasTransliterationTable = ZOMPal_FileExists(&context_, trnPath.cStr()) ? 1 : 0;
  try {
    list->push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

// Records by name.

EngineResult DictionarySetManager::findIndex(const RecordList& list, const char* name,
                                             size_t* index) const {
  return findEntryByName(list, name, kResultNameNotFound, index);
}

// The record returned still belongs to the list. It stays valid while other records are added,
// since the list holds pointers and not the records themselves, but not after its own removal or
// clear().
EngineResult DictionarySetManager::findByName(RecordList& list, const char* name,
                                              DictionaryInfo** record) {
  if (name == nullptr || record == nullptr) return report(kResultMissingObject, __LINE__);
  size_t index = 0;
  const EngineResult found = findIndex(list, name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  *record = list[index].get();
  return kResultSuccess;
}

EngineResult DictionarySetManager::findDictionaryByName(const char* name, DictionaryInfo** record) {
  return findByName(dictionaries_, name, record);
}

EngineResult DictionarySetManager::findTranslationDictionaryByName(const char* name,
                                                                   DictionaryInfo** record) {
  return findByName(translationDictionaries_, name, record);
}

// Adds a record for an unknown name without looking at the disk, so a name with no file behind it
// shows up only when the record is opened. An added record gets no display name and no check for a
// .trn file, which the scan does provide.
EngineResult DictionarySetManager::findOrAdd(RecordList* list, const char* folder, const char* name,
                                             DictionaryInfo** record) {
  if (name == nullptr || record == nullptr) return report(kResultMissingObject, __LINE__);
  size_t index = 0;
  const EngineResult found = findIndex(*list, name, &index);
  if (found == kResultSuccess) {
    *record = (*list)[index].get();
    return kResultSuccess;
  }
  if (found != kResultNameNotFound) return report(found, __LINE__);
  std::unique_ptr<DictionaryInfo> added(new (kEngineAlloc) DictionaryInfo);
  if (added == nullptr || !added->name.assign(name)) return report(kResultOutOfMemory, __LINE__);
  added->kind = kDictionaryKindCompressed;
  added->status = kDictionaryStatusClosed;
  EngineResult result = checkJoinedPath(
      joinPath(&added->filePath, folder, name, kDictionaryExtension), added->filePath, __LINE__);
  if (result == kResultSuccess) {
    result =
        checkJoinedPath(joinPath(&added->imvPath, folder, name, ".imv"), added->imvPath, __LINE__);
  }
  if (result != kResultSuccess) return result;
  // The record joins the list only when both paths are complete, so a failure above leaves the
  // list unchanged and frees the new record.
  try {
    list->push_back(std::move(added));
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  *record = list->back().get();
  return kResultSuccess;
}

EngineResult DictionarySetManager::findOrAddDictionaryInfo(const char* name,
                                                           DictionaryInfo** record) {
  return findOrAdd(&dictionaries_, dictionariesFolder(), name, record);
}

EngineResult DictionarySetManager::findOrAddTranslationDictionaryInfo(const char* name,
                                                                      DictionaryInfo** record) {
  return findOrAdd(&translationDictionaries_, translationDictionariesFolder(), name, record);
}

EngineResult DictionarySetManager::removeByName(RecordList* list, const char* name) {
  if (name == nullptr) return report(kResultMissingObject, __LINE__);
  size_t index = 0;
  const EngineResult found = findIndex(*list, name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  // Destroys the record and with it an open dictionary; pointers to either become invalid. The
  // files on disk are not touched.
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
  return kResultSuccess;
}

EngineResult DictionarySetManager::removeDictionaryInfo(const char* name) {
  return removeByName(&dictionaries_, name);
}

EngineResult DictionarySetManager::removeTranslationDictionaryInfo(const char* name) {
  return removeByName(&translationDictionaries_, name);
}

// Fills the vector with borrowed pointers after emptying it, so nothing the caller had in it
// survives. When memory runs out it may hold only the first part of the list.
EngineResult DictionarySetManager::listRecords(const RecordList& list,
                                               std::vector<DictionaryInfo*>* records) {
  if (records == nullptr) return report(kResultMissingObject, __LINE__);
  try {
    records->clear();
    for (const auto& record : list) records->push_back(record.get());
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::listDictionaries(std::vector<DictionaryInfo*>* records) {
  return listRecords(dictionaries_, records);
}

EngineResult DictionarySetManager::listTranslationDictionaries(
    std::vector<DictionaryInfo*>* records) {
  return listRecords(translationDictionaries_, records);
}

// Opening and closing.

EngineResult DictionarySetManager::openRecord(DictionaryInfo* record, uint8_t loadRules) {
  if (record == nullptr) return report(kResultMissingObject, __LINE__);
  const bool withRules = loadRulesOnOpen_ != 0 && loadRules != 0;
  if (record->dictionary != nullptr) {
    // An open dictionary can still lack its rules, for instance when it was first opened by a
    // lookup with loadRules zero. They are then loaded now, without reading the dictionary again.
    if (!withRules || record->correctionRulesLoaded) return kResultSuccess;
    const EngineResult loaded = loadCorrectionRules(record);
    // A dictionary that was open before this call stays in the record even when its rules fail to
    // load. One opened by this very call is dropped below instead.
    if (loaded != kResultSuccess) record->status = kDictionaryStatusFailed;
    return loaded;
  }
  DictionaryBase* created = nullptr;
  EngineResult result = createDictionary(record->kind, &created);
  if (result != kResultSuccess) return report(result, __LINE__);
  std::unique_ptr<DictionaryBase> dictionary(created);
  result = dictionary->open(record->filePath.cStr());
  if (result != kResultSuccess) {
    record->status = statusOfOpenFailure(result);
    return reportWithText(result, __LINE__, record->filePath.cStr());
  }
  // Ownership passes to the record here, so after release() the local pointer must not be used.
  // The rules are loaded afterwards because loadCorrectionRules works on the record.
  result = adoptOpenedDictionary(record, dictionary.release());
  if (result == kResultSuccess && withRules) {
    result = loadCorrectionRules(record);
    if (result != kResultSuccess) {
      record->deleteDictionary();
      // Set after the dictionary is deleted. closeRecord would not do here, as it marks the record
      // as closed and the failure would be lost.
      record->status = kDictionaryStatusFailed;
    }
  }
  return result;
}

// Takes ownership of a dictionary that is already open and copies what describes it into the
// record. These copies outlive the dictionary: after closeRecord the id, the names and the
// language code can still be read.
EngineResult DictionarySetManager::adoptOpenedDictionary(DictionaryInfo* record,
                                                         DictionaryBase* dictionary) {
  record->dictionary.reset(dictionary);
  // Zero means an id not yet known, and findById opens a closed record with that id to learn the
  // real one.
  uint8_t id = 0;
  dictionary->getDictionaryId(&id);
  record->dictionaryId = id;
  uint32_t version = 0;
  dictionary->getDataVersion(&version);
  record->dataVersion = static_cast<int32_t>(version);
  if (const char16_t* shown = dictionary->getDisplayName(); shown != nullptr) {
    record->setDisplayName(shown, kOpenDisplayNameUnits);
  }
  if (const char16_t* code = dictionary->getLanguageCode(); code != nullptr) {
    size_t units = 0;
    for (; units < kOpenedLanguageUnits && code[units] != 0; ++units) {
      record->languageCode[units] = code[units];
    }
    // Clears the rest of the field, so that a longer code from an earlier opening leaves no tail.
    // A code of two units sets units to 2 and everything from index 2 on becomes zero.
    std::fill(record->languageCode + units, record->languageCode + kInfoLanguageCodeUnits, u'\0');
  }
  record->status = kDictionaryStatusOpen;
  record->extraValue1 = 0;
  if (id == kDictionaryIntents) record->extraValue2 = kIntentsDictionaryExtra;
  record->imvLoaded = 0;
  // The .imv file is optional. If it is missing or cannot be loaded the dictionary still opens,
  // and only imvLoaded tells the difference; reloadImvFiles, by contrast, returns such a failure.
  if (ZOMPal_FileExists(&context_, record->imvPath.cStr()) &&
      dictionary->loadImvFile(record->imvPath.cStr()) == kResultSuccess) {
    record->imvLoaded = 1;
  }
  return kResultSuccess;
}

// Keeps dictionaryId, which findById uses to recognise a closed record without opening it again.
// The rules flag must be reset, since the rules went with the dictionary and openRecord would
// otherwise not load them next time.
void DictionarySetManager::closeRecord(DictionaryInfo* record) {
  record->deleteDictionary();
  record->status = kDictionaryStatusClosed;
  record->correctionRulesLoaded = 0;
}

EngineResult DictionarySetManager::openByName(RecordList& list, const char* name,
                                              uint8_t loadRules) {
  DictionaryInfo* record = nullptr;
  const EngineResult found = findByName(list, name, &record);
  return found == kResultSuccess ? openRecord(record, loadRules) : found;
}

EngineResult DictionarySetManager::openDictionaryByName(const char* name) {
  return openByName(dictionaries_, name, 1);
}

// Passes zero for loadRules, as the other translation methods do, so correction rules are not
// loaded for these whatever the general setting is.
EngineResult DictionarySetManager::openTranslationDictionaryByName(const char* name) {
  return openByName(translationDictionaries_, name, 0);
}

// Tries every record and returns the first failure. If the second of three fails, the third is
// still opened and the result is that of the second; the status of each record shows which ones
// failed.
EngineResult DictionarySetManager::openAll(RecordList& list, uint8_t loadRules) {
  EngineResult first = kResultSuccess;
  for (const auto& record : list) {
    const EngineResult result = openRecord(record.get(), loadRules);
    if (first == kResultSuccess) first = result;
  }
  return first;
}

EngineResult DictionarySetManager::openAllDictionaries() { return openAll(dictionaries_, 1); }

EngineResult DictionarySetManager::openAllTranslationDictionaries() {
  return openAll(translationDictionaries_, 0);
}

EngineResult DictionarySetManager::closeByName(RecordList& list, const char* name) {
  DictionaryInfo* record = nullptr;
  const EngineResult found = findByName(list, name, &record);
  if (found == kResultSuccess) closeRecord(record);
  return found;
}

EngineResult DictionarySetManager::closeDictionaryByName(const char* name) {
  return closeByName(dictionaries_, name);
}

EngineResult DictionarySetManager::closeTranslationDictionaryByName(const char* name) {
  return closeByName(translationDictionaries_, name);
}

EngineResult DictionarySetManager::closeAll(RecordList& list) {
  for (const auto& record : list) closeRecord(record.get());
  return kResultSuccess;
}

EngineResult DictionarySetManager::closeAllDictionaries() { return closeAll(dictionaries_); }

EngineResult DictionarySetManager::closeAllTranslationDictionaries() {
  return closeAll(translationDictionaries_);
}

// Lookups.

EngineResult DictionarySetManager::findById(RecordList& list, uint8_t id, DictionaryInfo** record,
                                            uint8_t keepOpen, uint8_t loadRules) {
  if (record == nullptr) return report(kResultMissingObject, __LINE__);
  // The first record that could not be opened: its id is unknown, so it may be the one asked for.
  EngineResult unopened = kResultSuccess;
  for (const auto& entry : list) {
    DictionaryInfo* candidate = entry.get();
    bool openedHere = false;
    // An id learned from an earlier opening is trusted, so each file is normally opened once for
    // its id and later lookups only compare numbers. A record with a known id is also returned as
    // it is: it may be closed even with keepOpen 1, and a caller that needs the dictionary must
    // check for it.
    if (candidate->dictionary == nullptr &&
        (candidate->name.isEmpty() || candidate->dictionaryId == 0)) {
      const EngineResult opened = openRecord(candidate, loadRules);
      // One damaged file must not hide the dictionaries after it.
      if (opened != kResultSuccess) {
        if (unopened == kResultSuccess) unopened = opened;
        continue;
      }
      openedHere = true;
    }
    if (candidate->dictionaryId == id) {
      if (candidate->name.isEmpty()) return report(kResultMissingObject, __LINE__);
      // Closes only what this call opened; a dictionary that was open before stays open. With
      // keepOpen 1 the records passed over on the way stay open as well as the match.
      if (keepOpen != 1 && openedHere) closeRecord(candidate);
      *record = candidate;
      return kResultSuccess;
    }
    if (keepOpen != 1 && openedHere) closeRecord(candidate);
  }
  // Not found is reported only if every record could be compared. If one failed to open, its
  // failure is returned, because the id asked for may belong to it.
  return unopened != kResultSuccess ? unopened : report(kResultNameNotFound, __LINE__);
}

EngineResult DictionarySetManager::findDictionaryById(uint8_t id, DictionaryInfo** record,
                                                      uint8_t keepOpen, uint8_t loadRules) {
  return findById(dictionaries_, id, record, keepOpen, loadRules);
}

EngineResult DictionarySetManager::findTranslationDictionaryById(uint8_t id,
                                                                 DictionaryInfo** record,
                                                                 uint8_t keepOpen) {
  return findById(translationDictionaries_, id, record, keepOpen, 0);
}

EngineResult DictionarySetManager::findDictionaryInfo(uint8_t id, const char** name,
                                                      uint8_t keepOpen, uint8_t loadRules) {
  if (name == nullptr) return report(kResultMissingObject, __LINE__);
  DictionaryInfo* record = nullptr;
  const EngineResult found = findById(dictionaries_, id, &record, keepOpen, loadRules);
  // The name points into the record, so it is valid only until the record is removed or the set is
  // cleared.
  if (found == kResultSuccess) *name = record->name.cStr();
  return found;
}

EngineResult DictionarySetManager::findTranslationDictionaryInfo(uint8_t id, const char** name,
                                                                 uint8_t keepOpen) {
  if (name == nullptr) return report(kResultMissingObject, __LINE__);
  DictionaryInfo* record = nullptr;
  const EngineResult found = findById(translationDictionaries_, id, &record, keepOpen, 0);
  if (found == kResultSuccess) *name = record->name.cStr();
  return found;
}

// Opens nothing. The id is compared with the one the record remembers, so a closed dictionary can
// match, and that is an error here because the range can come only from an open one. An id that
// was never read does not match at all.
EngineResult DictionarySetManager::entryRangeById(RecordList& list, uint8_t id, WordId* first,
                                                  uint32_t* count) {
  if (first == nullptr || count == nullptr) return report(kResultMissingObject, __LINE__);
  for (const auto& record : list) {
    if (record->dictionaryId != id) continue;
    if (record->dictionary == nullptr) return report(kResultMissingObject, __LINE__);
    const EngineResult result = record->dictionary->getEntryRange(first, count);
    return result == kResultSuccess ? result : report(result, __LINE__);
  }
  return report(kResultNameNotFound, __LINE__);
}

EngineResult DictionarySetManager::getEntryRangeById(uint8_t id, WordId* first, uint32_t* count) {
  return entryRangeById(dictionaries_, id, first, count);
}

EngineResult DictionarySetManager::getTranslationEntryRangeById(uint8_t id, WordId* first,
                                                                uint32_t* count) {
  return entryRangeById(translationDictionaries_, id, first, count);
}

// Asks the dictionaries in list order until one knows the word. All records before the match must
// be open, since a closed one ends the search with an error; the openAll methods prepare for this.
// The caller must supply room for 255 units, as the array size in a parameter is not enforced.
EngineResult DictionarySetManager::wordOf(RecordList& list, WordId id, char16_t text[255],
                                          uint8_t* attribute) {
  if (text == nullptr) return report(kResultMissingObject, __LINE__);
  for (const auto& record : list) {
    if (record->dictionary == nullptr) return report(kResultMissingObject, __LINE__);
    const EngineResult result = record->dictionary->getWord(id, text, attribute);
    if (result == kResultSuccess) return result;
    // 2: a word of another dictionary; 3: none of this one.
    if (result != 2 && result != kResultNotFound) return report(result, __LINE__);
  }
  // Returned without a report: an id that no dictionary knows is an ordinary answer, not a failure
  // of the set.
  return kSetResultNoWord;
}

EngineResult DictionarySetManager::getWord(WordId id, char16_t text[255], uint8_t* attribute) {
  return wordOf(dictionaries_, id, text, attribute);
}

EngineResult DictionarySetManager::getTranslationWord(WordId id, char16_t text[255],
                                                      uint8_t* attribute) {
  return wordOf(translationDictionaries_, id, text, attribute);
}

EngineResult DictionarySetManager::findDictionaryByLanguageCode(const char16_t* code,
                                                                DictionaryInfo** record,
                                                                uint8_t keepOpen,
                                                                uint8_t loadRules) {
  if (code == nullptr || record == nullptr) return report(kResultMissingObject, __LINE__);
  // A code of three units compares the language only; one of five, the region too.
  size_t units = 0;
  while (units < 4 && code[units] != 0) ++units;
  // Counting stops at four, so a code of four units or more is compared over five and a shorter
  // one over three. "eng" gives 3 and matches any region, while a four-unit code also compares its
  // terminating zero.
  const uint64_t compared = units >= 4 ? 5 : 3;
  for (const auto& entry : dictionaries_) {
    DictionaryInfo* candidate = entry.get();
    const bool wasOpen = candidate->dictionary != nullptr;
    if (!wasOpen) {
      // The language code is taken from an open dictionary, so every closed record on the way is
      // opened, even one whose code was read before. The first that cannot be opened ends the
      // search with its result, while findById goes on to the next.
      const EngineResult opened = openRecord(candidate, loadRules);
      if (opened != kResultSuccess) return opened;
    }
    // Starts at a value that means different, so a comparison that fails without setting it cannot
    // pass for a match.
    int32_t difference = 1;
    const bool same = !ZOM_STATUS_FAILED(ZOMStrings_CompareNoCaseN16(candidate->languageCode, code,
                                                                     compared, 1, &difference)) &&
                      difference == 0;
    // The comparison is done before this, and closing only what was opened here restores the
    // earlier state. With keepOpen 1 the records that did not match stay open too.
    if (keepOpen != 1 && !wasOpen) closeRecord(candidate);
    if (same) {
      *record = candidate;
      return kResultSuccess;
    }
  }
  return report(kResultNameNotFound, __LINE__);
}

// Applies to open compressed dictionaries of the main list that have an .imv file on disk; the
// rest are skipped without an error. The first file that fails to load ends the pass, leaving
// later dictionaries with what they had.
EngineResult DictionarySetManager::reloadImvFiles() {
  for (const auto& record : dictionaries_) {
    if (record->dictionary == nullptr ||
        record->dictionary->typeTag() != CompressedDictionary::classTag() ||
        record->dictionaryId == kDictionaryNoSuggestions ||
        !ZOMPal_FileExists(&context_, record->imvPath.cStr())) {
      continue;
    }
    const EngineResult result = record->dictionary->loadImvFile(record->imvPath.cStr());
    if (result != kResultSuccess) return reportWithText(result, __LINE__, record->imvPath.cStr());
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::refreshAllDictionaries() { return kResultSuccess; }

EngineResult DictionarySetManager::flushAllDictionaries() {
  // Every dictionary is tried: one that cannot be written must not keep the others unwritten.
  EngineResult first = kResultSuccess;
  for (const auto& record : dictionaries_) {
    // The type tag must be checked before the cast below, because flush() is called on the derived
    // class. Closed records have nothing to write.
    if (record->dictionary == nullptr ||
        record->dictionary->typeTag() != CompressedDictionary::classTag()) {
      continue;
    }
    const EngineResult result =
        static_cast<CompressedDictionary*>(record->dictionary.get())->flush();
    if (result != kResultSuccess && first == kResultSuccess) first = report(result, __LINE__);
  }
  return first;
}

EngineResult DictionarySetManager::pendingWriteBytes(uint64_t* bytes) {
  if (bytes != nullptr) *bytes = 0;
  return kResultSuccess;
}

// The record keeps ownership. Null stands both for no record and for one that is not open.
DictionaryBase* DictionarySetManager::dictionaryOf(DictionaryInfo* record) {
  return record != nullptr ? record->dictionary.get() : nullptr;
}

// The user dictionary.

EngineResult DictionarySetManager::createUserDictionaryInfo(const char* folder) {
  if (folder == nullptr) return report(kResultMissingObject, __LINE__);
  // The old record goes first, along with a user dictionary that may be open in it. Call
  // saveUserDictionary before this, and so before setDataFolder, if there are words to keep.
  // Should a step below fail, the set has no user record.
  userRecord_.reset();
  std::unique_ptr<DictionaryInfo> record(new (kEngineAlloc) DictionaryInfo);
  if (record == nullptr || !record->name.assign(kUserName)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  record->kind = kDictionaryKindUser;
  record->setDisplayName(kUserDisplayName, kDisplayNameUnits);
  EngineResult result = checkJoinedPath(joinPath(&record->filePath, folder, kUserName, ".vqu"),
                                        record->filePath, __LINE__);
  if (result == kResultSuccess) {
    result = checkJoinedPath(joinPath(&record->ivPath, folder, kUserName, ".iv"), record->ivPath,
                             __LINE__);
  }
  if (result == kResultSuccess) {
    result = checkJoinedPath(joinPath(&record->imvPath, folder, kUserName, ".imv"), record->imvPath,
                             __LINE__);
  }
  // The new record is built aside and stored only when all three paths are complete, so a stored
  // user record has its full set of paths.
  if (result == kResultSuccess) userRecord_ = std::move(record);
  return result;
}

// Opens the user dictionary into its record, which createUserDictionaryInfo must have made before.
// A second call while it is open does nothing. The record receives the dictionary in the last
// step, so any failure frees the new object and leaves the record without one.
EngineResult DictionarySetManager::openUserDictionary() {
  if (userRecord_ == nullptr || userRecord_->filePath.isEmpty()) {
    return report(kResultMissingObject, __LINE__);
  }
  DictionaryInfo* record = userRecord_.get();
  if (record->dictionary != nullptr) return kResultSuccess;
  DictionaryBase* created = nullptr;
  const EngineResult made = createDictionary(record->kind, &created);
  if (made != kResultSuccess) return report(made, __LINE__);
  std::unique_ptr<DictionaryBase> dictionary(created);
  NarrowString specialCharacters;
  if (!joinPath(&specialCharacters, baseFolder_ != nullptr ? baseFolder_ : "",
                kSpecialCharactersFile, "")) {
    return report(kResultOutOfMemory, __LINE__);
  }
  // The cast relies on createUserDictionaryInfo having set the kind to user, from which
  // createDictionary chose the class.
  auto* user = static_cast<UserDictionary*>(dictionary.get());
  EngineResult result =
      user->openWithSpecialCharacters(record->filePath.cStr(), specialCharacters.cStr(),
                                      record->ivPath.cStr(), record->imvPath.cStr());
  if (result != kResultSuccess) {
    // Only a failed open changes the status. If the key map cannot be attached the opening is
    // abandoned as well, but the status stays as it was.
    record->status = statusOfOpenFailure(result);
  } else if (keyMap_ != nullptr) {
    result = user->attachKeyMap(keyMap_);
  }
  if (result != kResultSuccess) {
    record->dictionaryId = 0;
    // The cause is reported here together with the path, because the caller gets only the general
    // code returned below.
    reportWithText(result, __LINE__, record->filePath.cStr());
    return report(kSetResultUserOpenFailed, __LINE__);
  }
  uint8_t id = 0;
  user->getDictionaryId(&id);
  record->dictionaryId = id;
  record->status = kDictionaryStatusOpen;
  record->dictionary = std::move(dictionary);
  return kResultSuccess;
}

EngineResult DictionarySetManager::closeUserDictionary() {
  if (userRecord_ == nullptr) return report(kResultMissingObject, __LINE__);
  if (userRecord_->dictionary == nullptr) return kResultSuccess;
  // This method does not call save(), so saveUserDictionary belongs before it when changes are to
  // be kept. The record itself remains, and openUserDictionary can open it again.
  userRecord_->deleteDictionary();
  userRecord_->dictionaryId = 0;
  userRecord_->status = kDictionaryStatusClosed;
  return kResultSuccess;
}

// The dictionary must be open. A failure of save() is reported with its cause and the path, while
// the caller receives one fixed code for it; the dictionary stays open, so saving can be tried
// again.
EngineResult DictionarySetManager::saveUserDictionary() {
  if (userRecord_ == nullptr || userRecord_->dictionary == nullptr ||
      userRecord_->filePath.isEmpty()) {
    return report(kResultMissingObject, __LINE__);
  }
  UserDictionary* user = userDictionaryOf(userRecord_.get());
  if (user == nullptr) return report(kSetResultNotUserDictionary, __LINE__);
  const EngineResult saved = user->save();
  if (saved != kResultSuccess) {
    reportWithText(saved, __LINE__, userRecord_->filePath.cStr());
    return kSetResultUserSaveFailed;
  }
  return kResultSuccess;
}

EngineResult DictionarySetManager::getUserDictionaryInfo(DictionaryInfo** record) {
  if (userRecord_ == nullptr || record == nullptr) return report(kResultMissingObject, __LINE__);
  *record = userRecord_.get();
  return kResultSuccess;
}

// Gives the user dictionary the special characters of each main dictionary that is open at this
// moment. It therefore belongs after the opening of both, and a dictionary opened later needs
// another call. Without an open user dictionary there is nothing to do, which counts as success.
EngineResult DictionarySetManager::mergeSpecialCharactersIntoUserDictionary() {
  if (userRecord_ == nullptr) return report(kResultMissingObject, __LINE__);
  UserDictionary* user = userDictionaryOf(userRecord_.get());
  if (user == nullptr) return kResultSuccess;
  for (const auto& record : dictionaries_) {
    if (record->dictionary == nullptr) continue;
    const SpecialCharacterRow* rows = nullptr;
    const uint32_t count = record->dictionary->specialCharacterTable(&rows);
    const EngineResult merged = user->mergeSpecialCharacters(rows, count);
    // Stops at the first failure; tables merged before it are not taken back.
    if (merged != kResultSuccess) return report(merged, __LINE__);
  }
  return kResultSuccess;
}
