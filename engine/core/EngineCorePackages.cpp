// The core's installation and package operations: the installer does the file work; the core
// saves the user data first, runs the installer, reopens the language data, applies the profile
// order again, tells the CJK bridge about the new dictionary and notifies the client. After every
// installation or removal, and at the end of the core's initialisation, the packages of the
// dictionaries folder are listed again into the installed package list, from which the core
// installs the configured languages that have no dictionary yet and describes the packages.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "EngineAllocation.h"
#include "EngineCallbacks.h"
#include "EngineStatus.h"
#include "UnicodeText.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/command/ResultBlock.h"
#include "engine/context/LinkFileManager.h"
#include "engine/core/CoreReports.h"
#include "engine/core/DictionaryFileList.h"
#include "engine/core/EngineCore.h"
#include "engine/core/InstallRequest.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"

namespace {

using corereports::reported;

// These codes steer the flow below: 85 is the one failed save that runInstaller passes on
// unchanged, 75 is turned into success by afterInstall, and 100 still has the language data
// reopened although the caller gets the 100 back.
constexpr EngineResult kResultProtected = 103;
constexpr EngineResult kResultUserDataNotSaved = 85;
constexpr EngineResult kResultInstallerOptionSet = 75;
constexpr EngineResult kResultInstallPartly = 100;
// The event sent depends on one mark filled in by the installer: an installation sends 0, or 2
// when its reload mark is set, and a removal sends 1, or 3 when its module mark is set.
constexpr int32_t kEventInstalled = 0;
constexpr int32_t kEventInstalledReload = 2;
constexpr int32_t kEventRemoved = 1;
constexpr int32_t kEventRemovedModule = 3;

// The installer's folders from the core's folder set, whose roles are the framework's: key maps,
// help, images, language modules, string maps.
EngineResourceFolders resourceFoldersOf(const CoreFolderSet* folders) {
  // Without a folder set every path is null, so the installer still gets a complete record.
  const auto path = [folders](uint32_t i) {
    return folders != nullptr ? folders->paths[i] : nullptr;
  };
  // The initialiser is positional and the two structures order their folders differently: the
  // first member takes path 3 and the third takes path 0. A change to either order must be matched
  // in these indices.
  return EngineResourceFolders{path(3), path(1), path(0), path(2), path(4)};
}

// Unit-wise equality of two UTF-16 texts over at most units, ignoring ASCII letter case.
bool sameIgnoringCase(const char16_t* a, const char16_t* b, size_t units) {
  // Only A to Z are folded, by adding 32, so 'A' (65) becomes 97. Letters outside ASCII must match
  // exactly.
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
  for (size_t i = 0; i < units; ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
    // Both units are equal here, so a zero means both texts end together; stopping keeps the loop
    // from reading past a terminator. Texts longer than the limit count as equal once their first
    // units agree.
    if (a[i] == 0) return true;
  }
  return true;
}

// One configured language of the language list.
constexpr uint8_t kLanguageToInstall = 1;
// This is the mark the installing loop of loadLanguageList tests; it is set only where packagePath
// has been filled.
constexpr uint8_t kLanguagePackageFound = 2;
constexpr uint8_t kLanguageNew = 4;
constexpr uint8_t kLanguagePrimary = 8;
// An entry without the package mark stands for a language that an installed dictionary already
// serves: its id is known, its path stays empty and nothing is installed for it.
struct LanguageEntry {
  uint8_t dictionaryId = 0;
  uint8_t flags = 0;
  NarrowString packagePath;
};

// The record of a valid installed package, marked installed when an exported dictionary has its
// display name, or, for a dictionary without one, its id and version. 16 when a text cannot be
// copied (the texts copied so far stay in the record).
EngineResult describeInstalledPackage(const PackageHeaderInfo& package,
                                      const DictionaryListRecord* exported, int32_t exportedCount,
                                      DictionaryFileRecord* record) {
  record->flags = kDictionaryFileValid;
  record->dictionaryId = package.dictionaryId;
  record->dataVersion = package.firstDictionaryVersion;
  // Null texts are replaced by empty ones so that a null copy below can only mean that memory ran
  // out.
  const char* name = package.firstDictionaryName != nullptr ? package.firstDictionaryName : "";
  const char16_t* description =
      package.firstDictionaryDescription != nullptr ? package.firstDictionaryDescription : u"";
  // The length is sought only within the field's own units, so a code that fills the field without
  // a terminator is not read beyond it.
  record->languageCode = unicodeDuplicateN(
      package.languageCode, unicodeStringLengthWithin(package.languageCode, kPackageLanguageUnits));
  // This copy is later released with delete[], while the other three texts go to std::free.
  // Changing how one of them is made means changing freeDictionaryFileList too.
  record->dictionaryName = duplicateCoreText(name, std::strlen(name));
  record->description = unicodeDuplicate(description);
  record->displayName = unicodeDuplicate(package.title);
  // The check comes after all four copies, so any mixture of null and filled texts can be left
  // behind; getDictionaryFileList releases them through freeDictionaryFileList.
  if (record->languageCode == nullptr || record->dictionaryName == nullptr ||
      record->description == nullptr || record->displayName == nullptr)
    return reported(kResultOutOfMemory, __LINE__);
  for (int32_t i = 0; i < exportedCount; ++i) {
    const DictionaryListRecord& dictionary = exported[i];
    // The name decides alone when there is one: a named dictionary with another title does not
    // match even if id and version agree. An unnamed one with id 5 and version 3 matches a package
    // 5 of version 3 but not one of version 4.
    const bool named = dictionary.displayName != nullptr && dictionary.displayName[0] != 0;
    const bool same = named ? unicodeCompareIgnoreCase(dictionary.displayName, package.title) == 0
                            : dictionary.dictionaryId == package.dictionaryId &&
                                  dictionary.dataVersion == package.firstDictionaryVersion;
    if (same) {
      record->flags |= kDictionaryFileInstalled;
      break;
    }
  }
  return kResultSuccess;
}

}  // namespace

// Clearing the pointer and the count together makes a second call harmless and lets the searches
// over the list run zero times instead of touching freed entries.
void EngineCore::releaseInstalledPackages() {
  delete[] installedPackages_;
  installedPackages_ = nullptr;
  installedPackageCount_ = 0;
}

// The old list is dropped once the needed objects are known to exist, so a failure while the
// folder name is built leaves an empty list, whereas a missing object leaves the previous list in
// place.
EngineResult EngineCore::scanInstalledPackages() {
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr || linkFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  releaseInstalledPackages();
  NarrowString folder;
  // With a data folder of /data the packages are listed from /data/Dictionaries, or from /data
  // itself when flatLayout is not 0. installedPackagePath builds its paths by the same rule and
  // must stay in step.
  if (!folder.assign(dataFolder_) || (settings_.flatLayout == 0 && !folder.append("/Dictionaries")))
    return reported(kResultOutOfMemory, __LINE__);
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  return dataInstaller_->listPackageHeaders(kPackageTypeScrambled, folder.cStr(),
                                            &installedPackages_, &installedPackageCount_,
                                            dictionarySetManager_, linkFileManager_, &init);
}

// Asks the installer for the headers of the plain packages in the given folder and hands them to
// the caller's list and count; the core's own installed package list is not touched.
EngineResult EngineCore::installPackageFile(const char* folder, PackageHeaderInfo** list,
                                            uint32_t* count) {
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr || linkFileManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResult result = dataInstaller_->listPackageHeaders(
      kPackageTypePlain, folder, list, count, dictionarySetManager_, linkFileManager_, &init);
  // A folder without packages is an ordinary answer: it is returned, but not recorded as the
  // engine's result as other failures are.
  if (result != kResultSuccess && result != kInstallNoPackages) setEngineResult(result);
  return result;
}

// Gathers the core's managers and the caller's choices into one argument record for the installer.
// It neither saves user data nor reopens anything, so callers have to do that around it.
EngineResult EngineCore::runPackageInstall(uint32_t kind, const char* path, uint8_t firstOption,
                                           uint8_t secondOption, const CoreFolderSet* folders,
                                           uint8_t* reload, char* installedName) {
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr ||
      contextFileManager_ == nullptr || linkFileManager_ == nullptr ||
      dictionaryManager_ == nullptr) {
    return reported(kResultMissingObject, __LINE__);
  }
  // This record and the resource folders live on the stack and are passed by address, so the
  // argument record is usable only during this call.
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResourceFolders resources = resourceFoldersOf(folders);
  InstallationArguments arguments;
  arguments.packageKind = kind;
  arguments.packagePath = path;
  arguments.engineFolder = dataFolder_;
  arguments.carryLearnedCounts = firstOption;
  arguments.keepDroppedWords = secondOption;
  arguments.dictionarySets = dictionarySetManager_;
  arguments.contextFiles = contextFileManager_;
  arguments.linkFiles = linkFileManager_;
  arguments.dictionaries = dictionaryManager_;
  arguments.initRecord = &init;
  arguments.resourceFolders = &resources;
  // The installer reports back through these two pointers: the caller's reload mark and its buffer
  // for the dictionary name, which is null when loadLanguageList calls.
  arguments.languageModuleStaged = reload;
  arguments.lastDictionaryName = installedName;
  return dataInstaller_->install(arguments);
}

// The full sequence for one package: save, install, follow up in afterInstall, list the packages
// again. A failed save ends it before the installer has run.
EngineResult EngineCore::runInstaller(uint32_t kind, const char* path, uint8_t firstOption,
                                      uint8_t secondOption, const CoreFolderSet* folders,
                                      uint8_t* opened, uint8_t* flag) {
  EngineResult result = saveUserData(0);
  if (result != kResultSuccess) {
    // Callers can tell 85 from the rest; every other save failure is reported as a failed
    // installation.
    return result == kResultUserDataNotSaved ? result : static_cast<EngineResult>(kInstallFailed);
  }
  uint8_t reload = 0;
  // Zeroed so that an installer that writes no name leaves an empty text, which afterInstall takes
  // as no dictionary to attach.
  char installedName[6] = {};
  result =
      runPackageInstall(kind, path, firstOption, secondOption, folders, &reload, installedName);
  result = afterInstall(result, opened, reload, flag, installedName);
  // Status reporting is switched on and the packages are listed again even after a failed
  // installation. The result of the listing is dropped so that the caller gets the installation's
  // own result.
  setStatusReportingEnabled(true);
  scanInstalledPackages();
  return result;
}

// The configured languages, primary first: each is served by an installed dictionary of its code,
// or else by an installed package, which is then installed. A language served by neither ends the
// list with 37.
EngineResult EngineCore::loadLanguageList() {
  if (dictionarySetManager_ == nullptr || dataInstaller_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // The primary language is counted apart from the extra ones, so entry 0 always exists: two extra
  // languages give three entries.
  const uint32_t languages = 1u + settings_.extraLanguageCount;
  std::unique_ptr<LanguageEntry[]> entries(new (kEngineAlloc) LanguageEntry[languages]);
  if (entries == nullptr) return reported(kResultOutOfMemory, __LINE__);
  for (uint32_t i = 0; i < languages; ++i) {
    // Extra codes lie back to back in fixed-width slots, and entry 0 is the primary one, so entry
    // 1 reads slot 0 and entry 3 reads slot 2.
    const char16_t* code = i == 0 ? settings_.primaryLanguage
                                  : settings_.extraLanguages + (i - 1) * kLanguageCodeUnits;
    LanguageEntry& entry = entries[i];
    DictionaryInfo* record = nullptr;
    EngineResult found = dictionarySetManager_->findDictionaryByLanguageCode(code, &record, 0, 0);
    if (found == kResultSuccess) {
      entry.dictionaryId = record->dictionaryId;
      continue;
    }
    // Only a language without a dictionary is looked up among the packages; any other lookup
    // failure ends the call. Every language is resolved in this first loop, so an unserved one is
    // noticed before any package is installed.
    if (found == kResultNameNotFound)
      found = findPackageForLanguage(code, &entry.dictionaryId, &entry.packagePath);
    if (found != kResultSuccess) return found;
    entry.flags = kLanguageToInstall | kLanguagePackageFound | kLanguageNew;
  }
  entries[0].flags |= kLanguagePrimary;

  // The dictionaries already present are set up before the missing ones are installed, and a
  // failure here means that no installation is tried.
  EngineResult result = setUpLanguageDictionaries();
  if (result != kResultSuccess) return result;
  // A language is marked for installation only together with the package that serves it, so
  // every marked language installs from its package. Installed languages take the first places
  // of the order, in the order of the list.
  uint64_t position = 0;
  bool installed = false;
  for (uint32_t i = 0; i < languages; ++i) {
    const LanguageEntry& entry = entries[i];
    if ((entry.flags & kLanguagePackageFound) == 0) continue;
    // User data is saved before each installation, not once for all, because the previous round
    // may have changed it. A failed save leaves the loop, yet the packages are still listed again
    // if one was tried.
    result = saveUserData(0);
    if (result != kResultSuccess) break;
    uint8_t reload = 0;
    result = runPackageInstall(kPackageTypeScrambled, entry.packagePath.cStr(), 1, 1,
                               &settings_.folderSet, &reload, nullptr);
    // Set before the result is looked at, so a failed attempt also causes the new listing after
    // the loop.
    installed = true;
    // A failed installation moves on to the next language without using up a place in the order.
    if (result != kResultSuccess) continue;
    // The new dictionary is first sorted into the profile order and then moved to its place. If
    // the primary language is present and two extras are missing, the first extra goes to place 0
    // and the second to place 1.
    result = dictionarySetManager_->sortByProfileOrder();
    if (result == kResultSuccess)
      result = dictionarySetManager_->moveInProfileOrder(entry.dictionaryId, position++);
    if (result == kResultSuccess) result = saveUserData(0);
  }
  if (installed) scanInstalledPackages();
  return result;
}

// Sorts installer results into four cases: success saves the user data and will notify; 75 sets
// the caller's flag and counts as success without an event; a failed or partial installation keeps
// its result but still reopens the language data; anything else returns at once with nothing
// reopened.
EngineResult EngineCore::afterInstall(EngineResult result, uint8_t* opened, uint8_t reload,
                                      uint8_t* flag, const char* name) {
  bool notify = false;
  if (result == kResultSuccess) {
    // The saving result replaces the installer's, but the event is still due because the package
    // itself was installed.
    result = saveUserData(0);
    notify = true;
  } else if (result == kResultInstallerOptionSet) {
    if (flag != nullptr) *flag = 1;
    result = kResultSuccess;
  } else if (result != kInstallFailed && result != kResultInstallPartly) {
    return result;
  }
  EngineResult reopened = openLanguageData(opened, 0);
  if (reopened == kResultSuccess) reopened = applyProfileOrder();
  // The first failure wins: a reopening problem is reported only if nothing failed before it.
  if (reopened != kResultSuccess && result == kResultSuccess) result = reopened;
  DictionaryInfo* installed = nullptr;
  // The lookup needs the reopened language data, so it stands after that step. A null or empty
  // name, or one that no dictionary carries, simply leaves the bridge as it was.
  if (cjkBridge_ != nullptr && name != nullptr && name[0] != '\0' &&
      dictionarySetManager_->findDictionaryByName(name, &installed) == kResultSuccess) {
    cjkBridge_->attachDictionarySet(&dictionarySetManager_, installed->dictionaryId);
  }
  // Sent last, when the language data and the order have been dealt with, so the client does not
  // react to a half-finished change.
  if (notify) notifyEngineEvent(reload != 0 ? kEventInstalledReload : kEventInstalled);
  return result;
}

// Compares a package file with the installed dictionary of the same id: headerValue gets the
// version in the package, recordValue and recordData the version and display name of the installed
// one.
EngineResult EngineCore::readPackageInfo(const char* path, uint32_t* recordValue,
                                         uint32_t* headerValue, void** recordData) {
  if (path == nullptr || recordValue == nullptr || headerValue == nullptr ||
      recordData == nullptr || dataInstaller_ == nullptr || dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  std::unique_ptr<PackageHeaderInfo> package(new (kEngineAlloc) PackageHeaderInfo);
  if (package == nullptr) return reported(kResultOutOfMemory, __LINE__);
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  // If the package cannot be described, none of the three outputs is written.
  const EngineResult read = dataInstaller_->describePackage(kPackageTypePlain, path, package.get(),
                                                            dictionarySetManager_, &init);
  if (read != kResultSuccess) {
    setEngineResult(read);
    return read;
  }
  *headerValue = package->firstDictionaryVersion;
  *recordData = nullptr;
  DictionaryInfo* record = nullptr;
  const EngineResult found =
      dictionarySetManager_->findDictionaryById(package->dictionaryId, &record, 0, 0);
  // When no such dictionary is installed the caller still has the package's version and a null
  // recordData, while recordValue keeps its old content. On success recordData points at the
  // record's own text, not at a copy.
  if (found != kResultSuccess) return found;
  *recordValue = static_cast<uint32_t>(record->dataVersion);
  *recordData = record->displayName;
  return kResultSuccess;
}

// On success the caller owns the description, which was made with a single new. Bad arguments and
// missing managers return before the outputs are cleared; after that, any failure leaves a null
// description and found at 0.
EngineResult EngineCore::getPackageDetails(const char* path, PackageHeaderInfo** description,
                                           uint8_t* found) {
  if (path == nullptr || description == nullptr || found == nullptr) return kResultBadArgument;
  if (dataInstaller_ == nullptr || dictionarySetManager_ == nullptr) return kResultNoManager;
  *description = nullptr;
  *found = 0;
  std::unique_ptr<PackageHeaderInfo> package(new (kEngineAlloc) PackageHeaderInfo);
  if (package == nullptr) return reported(kResultOutOfMemory, __LINE__);
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResult read = dataInstaller_->describePackage(kPackageTypePlain, path, package.get(),
                                                            dictionarySetManager_, &init);
  if (read != kResultSuccess) return read;
  *description = package.release();
  *found = 1;
  return kResultSuccess;
}

EngineResult EngineCore::installDataWithOptions(const char* path, uint32_t, uint8_t* opened,
                                                const CoreFolderSet* folders, uint8_t* flag) {
  // The two ones ask the installer to carry learned counts over and to keep dropped words.
  // Upgrading makes the identical call, and the unnamed number is ignored in both.
  return runInstaller(kPackageTypePlain, path, 1, 1, folders, opened, flag);
}

EngineResult EngineCore::upgradeDataWithOptions(const char* path, uint32_t, uint8_t* opened,
                                                const CoreFolderSet* folders, uint8_t* flag) {
  return runInstaller(kPackageTypePlain, path, 1, 1, folders, opened, flag);
}

EngineResult EngineCore::restoreDataWithOptions(const char* path, uint32_t, uint8_t* opened,
                                                const CoreFolderSet* folders, uint8_t* flag) {
  // Both options are off here, so unlike an installation a restore does not ask for learned counts
  // or dropped words to be kept.
  return runInstaller(kPackageTypePlain, path, 0, 0, folders, opened, flag);
}

EngineResult EngineCore::installDataRequest(const InstallRequest* request, uint32_t, uint32_t,
                                            uint8_t* reload) {
  if (request == nullptr || request->details == nullptr)
    return reported(kResultMissingObject, __LINE__);
  const InstallRequestDetails& details = *request->details;
  // Only the plain package request uses the two bits separately. Flags of 2 give it 0 and 1, while
  // the other installing requests pass bit 0 twice and so get 0 and 0.
  const auto bit0 = static_cast<uint8_t>(details.flags & 1);
  const auto bit1 = static_cast<uint8_t>((details.flags >> 1) & 1);
  // Receives the opened mark that the called operations require; it is not handed on to the
  // requester.
  uint8_t opened = 0;
  switch (request->kind) {
    case kInstallRequestPackage:
      // The caller's byte takes the place of runInstaller's flag, so it becomes 1 when the
      // installer answers 75 and otherwise keeps its value.
      return runInstaller(kPackageTypePlain, details.path, bit0, bit1, &settings_.folderSet,
                          &opened, reload);
    case kInstallRequestScrambled:
      return runInstaller(kPackageTypeScrambled, details.path, bit0, bit0, &settings_.folderSet,
                          &opened, reload);
    case kInstallRequestWithValues:
      return runInstaller(kPackageTypePlain, details.path, bit0, bit0, &settings_.folderSet,
                          &opened, reload);
    case kInstallRequestByName: {
      // The path is a separate copy, so it outlives the package list, which runInstaller replaces
      // at its end. The package comes from that list, hence the scrambled kind.
      NarrowString path;
      const EngineResult found = findPackagePathByName(details.displayName, &path);
      if (found != kResultSuccess) return found;
      return runInstaller(kPackageTypeScrambled, path.cStr(), bit0, bit0, &settings_.folderSet,
                          &opened, reload);
    }
    case kInstallRequestRemove:
      return removePackage(details.dictionaryId, 1, &opened);
    default:
      return reported(kResultNotInitialised, __LINE__);
  }
}

// An unknown id gives 0 together with the lookup's failure, so the result must be checked before
// the 0 is taken to mean unprotected.
EngineResult EngineCore::isDictionaryProtected(uint8_t id, uint8_t* isProtected) {
  if (dictionarySetManager_ == nullptr || isProtected == nullptr)
    return reported(kResultMissingObject, __LINE__);
  DictionaryInfo* record = nullptr;
  const EngineResult found = dictionarySetManager_->findDictionaryById(id, &record, 0, 0);
  if (found != kResultSuccess) {
    *isProtected = 0;
    return found;
  }
  return dictionarySetManager_->isLanguageRestricted(record, isProtected);
}

// Protection is checked and the user data saved before anything is removed; a failure in either
// stops the removal with the language data untouched.
EngineResult EngineCore::removePackageWithFolder(uint8_t id, uint16_t value, uint8_t* opened,
                                                 const CoreFolderSet* folders) {
  if (dataInstaller_ == nullptr) return kResultNoPackages;
  uint8_t isProtected = 0;
  // An id without a dictionary also ends here, as a failed removal.
  if (isDictionaryProtected(id, &isProtected) != kResultSuccess) return kRemovalFailed;
  if (isProtected != 0) return reported(kResultProtected, __LINE__);
  if (saveUserData(0) != kResultSuccess) return kRemovalFailed;
  const EngineInitRecord init{.keyMapFolder = settings_.keyMapFolder};
  const EngineResourceFolders resources = resourceFoldersOf(folders);
  uint8_t moduleMark = 0;
  const EngineResult removed = dataInstaller_->removeLanguageData(
      id, value, dataFolder_, dictionarySetManager_, contextFileManager_, dictionaryManager_, &init,
      &resources, &moduleMark);
  EngineResult later = kResultSuccess;
  // The follow-up runs even if the removal failed, since the data on disk may have changed in
  // part. With no dictionary left there is nothing to open, so the loaded ones are cleared
  // instead.
  if (dictionarySetManager_->dictionaryCount() != 0) {
    later = openLanguageData(opened, 0);
  } else {
    dictionaryManager_->clearDictionaries();
  }
  const EngineResult ordered = applyProfileOrder();
  // The order is applied in either case, but its result counts only if reopening succeeded.
  if (later == kResultSuccess) later = ordered;
  if (removed == kResultSuccess) {
    notifyEngineEvent(moduleMark != 0 ? kEventRemovedModule : kEventRemoved);
  }
  scanInstalledPackages();
  // The removal's own failure takes precedence over later ones; a successful removal can still
  // return a reopening failure although the event was sent.
  return removed != kResultSuccess ? removed : later;
}

// The count is set to 0 when the export fails, so a caller looping over it sees no entries.
EngineResult EngineCore::getDictionaryList(DictionaryListEntry** list, uint32_t* count) {
  if (list == nullptr || count == nullptr || contextFileManager_ == nullptr ||
      dictionaryManager_ == nullptr || dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  int32_t exported = 0;
  const EngineResult result = dictionarySetManager_->exportDictionaryList(list, &exported);
  *count = result == kResultSuccess ? static_cast<uint32_t>(exported) : 0;
  return result;
}

EngineResult EngineCore::setDictionaryStates(const DictionaryListEntry* entries, uint32_t count) {
  if (entries == nullptr || contextFileManager_ == nullptr || predictionCore_ == nullptr ||
      dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  EngineResult result =
      dictionarySetManager_->setProfileOrder(entries, static_cast<int32_t>(count));
  // The new order is in force whether or not the profile can be written (a data folder that
  // cannot be written keeps it for this run): the language list points into the order, so it
  // must follow it in any case.
  if (result == kResultSuccess) saveProfile();
  const uint8_t* ids = nullptr;
  int32_t idCount = 0;
  // The ids are read back from the manager instead of being taken from the entries, so the
  // prediction core follows the order the manager really holds. The pointer is borrowed and must
  // not be freed.
  if (result == kResultSuccess) result = dictionarySetManager_->getProfileOrder(&ids, &idCount);
  if (result == kResultSuccess)
    result = predictionCore_->setLanguageList(ids, static_cast<uint16_t>(idCount), 1);
  return result;
}

// For example /data, /Dictionaries, a slash and the file name are joined into one path. The file
// name must not be null; both searches below check that before calling.
EngineResult EngineCore::installedPackagePath(const PackageHeaderInfo& package,
                                              NarrowString* path) const {
  if (!path->assign(dataFolder_) || (settings_.flatLayout == 0 && !path->append("/Dictionaries")) ||
      !path->append("/") || !path->append(package.fileName))
    return reported(kResultOutOfMemory, __LINE__);
  return kResultSuccess;
}

EngineResult EngineCore::findPackageForLanguage(const char16_t* code, uint8_t* id,
                                                NarrowString* path) {
  if (dataInstaller_ == nullptr || code == nullptr || id == nullptr || path == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // A full match over five units is tried on all packages before three units are enough. For pt-BR
  // a later pt-BR package beats an earlier pt-PT one, and pt-PT serves only if there is no exact
  // one. A bare en does not match en-US, because its terminator differs from the hyphen.
  for (const size_t units : {size_t{5}, size_t{3}}) {
    for (uint32_t i = 0; i < installedPackageCount_; ++i) {
      const PackageHeaderInfo& package = installedPackages_[i];
      if (package.valid == 0 || package.fileName == nullptr ||
          !sameIgnoringCase(package.languageCode, code, units))
        continue;
      *id = package.dictionaryId;
      return installedPackagePath(package, path);
    }
  }
  return reported(kResultNameNotFound, __LINE__);
}

EngineResult EngineCore::findPackagePathByName(const char16_t* displayName, NarrowString* path) {
  if (dataInstaller_ == nullptr || displayName == nullptr || path == nullptr)
    return reported(kResultMissingObject, __LINE__);
  // An empty name would equal the empty title of a package and pick it by accident, so it is
  // refused.
  if (displayName[0] == 0) return reported(kResultBadArgument, __LINE__);
  for (uint32_t i = 0; i < installedPackageCount_; ++i) {
    const PackageHeaderInfo& package = installedPackages_[i];
    // Invalid headers and those without a file name are passed over, and the first matching title
    // in list order is taken.
    if (package.valid == 0 || package.fileName == nullptr ||
        !sameIgnoringCase(package.title, displayName, kInstallDisplayNameUnits))
      continue;
    return installedPackagePath(package, path);
  }
  return reported(kResultNameNotFound, __LINE__);
}

// Answers from the list made by the last scan, without looking at the folder. An id that is not
// found is still a success, with 0 as the answer.
EngineResult EngineCore::isPackageInstalled(uint8_t id, uint8_t* installed) {
  if (dataInstaller_ == nullptr || installed == nullptr)
    return reported(kResultMissingObject, __LINE__);
  *installed = 0;
  for (uint32_t i = 0; i < installedPackageCount_; ++i) {
    if (installedPackages_[i].valid != 0 && installedPackages_[i].dictionaryId == id)
      *installed = 1;
  }
  return kResultSuccess;
}

EngineResult EngineCore::getDictionaryFileList(DictionaryFileList* list) {
  if (list == nullptr) return reported(kResultBadArgument, __LINE__);
  *list = DictionaryFileList{};
  // The output has been cleared by now, so this and every later failure leave the caller an empty
  // list that can be freed without harm.
  if (installedPackageCount_ == 0) return reported(kResultNameNotFound, __LINE__);
  if (dictionarySetManager_ == nullptr) return reported(kResultMissingObject, __LINE__);
  DictionaryListRecord* exported = nullptr;
  int32_t exportedCount = 0;
  EngineResult result = dictionarySetManager_->exportDictionaryList(&exported, &exportedCount);
  if (result != kResultSuccess) return result;
  // The trailing parentheses blank every record. Records of invalid packages stay that way, and
  // the clean-up after a failure relies on null texts where nothing was copied.
  DictionaryFileList made{installedPackageCount_,
                          new (kEngineAlloc) DictionaryFileRecord[installedPackageCount_]()};
  if (made.records == nullptr) result = reported(kResultOutOfMemory, __LINE__);
  for (uint64_t i = 0; i < made.count && result == kResultSuccess; ++i) {
    const PackageHeaderInfo& package = installedPackages_[i];
    // Records keep the index of their package, so of three packages with an invalid second one the
    // caller gets three records, the middle one with flags of 0.
    if (package.valid == 0) continue;
    result = describeInstalledPackage(package, exported, exportedCount, &made.records[i]);
  }
  // The exported list is only needed for the comparison and is released here on success and
  // failure alike, before the result is examined.
  freeStringPairArray(exported, static_cast<uint64_t>(exportedCount), sizeof(DictionaryListRecord));
  if (result != kResultSuccess) {
    // Texts copied before the failure hang on the records, so the whole list is released, not just
    // the array.
    if (made.records != nullptr) freeDictionaryFileList(&made);
    return result;
  }
  *list = made;
  return kResultSuccess;
}

EngineResult EngineCore::freeDictionaryFileList(DictionaryFileList* list) {
  if (list == nullptr) return reported(kResultBadArgument, __LINE__);
  // The null check lets an empty list through, and blank records need no special case because
  // freeing a null pointer does nothing.
  for (uint64_t i = 0; list->records != nullptr && i < list->count; ++i) {
    DictionaryFileRecord& record = list->records[i];
    std::free(record.languageCode);
    delete[] record.dictionaryName;
    std::free(record.description);
    std::free(record.displayName);
  }
  // The array goes last, after the texts its records own. The list is then reset, so freeing it
  // twice is harmless.
  delete[] list->records;
  *list = DictionaryFileList{};
  return kResultSuccess;
}
