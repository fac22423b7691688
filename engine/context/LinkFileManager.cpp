/*
 * Keeps the list of link files of one folder, each entry holding a base name and the full path
 * built from it, and checks or copies such files on disk. open() settles the folder path, scans
 * the folder for entries and stores the dictionary set and engine core last, so a failed open ends
 * in the closed state. The searches by name share findIndex, which reports nothing, so that its
 * callers decide whether a missing name is a failure. Names are looked up before they are added,
 * which keeps them unique when the case of ASCII letters is ignored.
 */
#include "engine/context/LinkFileManager.h"

#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "engine/context/EntryNames.h"
#include "engine/context/ManagerReports.h"

namespace {

constexpr const char* kLinksSubfolder = "Links";
constexpr const char* kLinkFileExtension = ".vql";
constexpr const char* kLinkFilePattern = "*.vql";
// The longest path that fits a path buffer together with its terminator.
constexpr size_t kMaxPathLength = kZOMPalPathCapacity - 1;

constexpr auto report = ManagerReports<kStatusModuleLinkFiles>::report;
constexpr auto reportWithText = ManagerReports<kStatusModuleLinkFiles>::reportWithText;

// folder + "/" + the first nameLength bytes of name + ".vql"; false when memory runs out.
bool joinLinkPath(const char* folder, const char* name, size_t nameLength, NarrowString* path) {
  // The 5 covers the slash and the four characters of the extension: "Links" and "en" reserve 5 +
  // 2 + 5 = 12, the length of "Links/en.vql". The name is given with a length because the scan
  // passes file names whose extension must be left out.
  path->clear();
  return path->reserve(std::strlen(folder) + nameLength + 5) != nullptr && path->append(folder) &&
         path->append('/') && path->append(name, nameLength) && path->append(kLinkFileExtension);
}

}  // namespace

LinkFileManager::~LinkFileManager() {
  close();
  folder_.release();
  readers_.destroy();
}

// Destroys the entries, so pointers handed out by findFile, findOrAddFile or listFiles are invalid
// afterwards. readers_ is left alone here; the destructor empties it.
EngineResult LinkFileManager::close() {
  folder_.clear();
  dictionarySet_ = nullptr;
  engineCore_ = nullptr;
  predictionCore_ = nullptr;
  entries_.clear();
  return kResultSuccess;
}

EngineResult LinkFileManager::open(EngineCore* engineCore, LinkDictionarySet* dictionarySet,
                                   const char* folder, uint8_t createFolder,
                                   uint8_t addLinksFolder) {
  if (dictionarySet == nullptr || folder == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  // Drops the previous folder and its entries before the new arguments are tried, so a failure
  // below does not restore them. It also clears the prediction core, so setPredictionCore has to
  // be called after open. The null checks above come first and leave an open manager as it was.
  close();
  EngineResult result = kResultSuccess;
  if (folder[0] == '\0') {
    result = report(kResultBadArgument, __LINE__);
  } else if (!folder_.assign(folder) ||
             (addLinksFolder && !(folder_.append('/') && folder_.append(kLinksSubfolder)))) {
    result = report(kResultOutOfMemory, __LINE__);
  } else if (folder_.length() > kMaxPathLength) {
    // Measured after the subfolder is appended, and before the path is used to create or list a
    // folder.
    result = reportWithText(kResultPathTooLong, __LINE__, folder_.cStr());
  } else if (createFolder && ZOMPal_CreateFolder(&context_, folder_.cStr()) != kResultSuccess) {
    result = reportWithText(kResultFolderNotCreated, __LINE__, folder_.cStr());
  } else {
    result = scanFolder();
  }
  // scanFolder may have added some entries before it failed; close() removes them together with
  // the folder path.
  if (result != kResultSuccess) {
    close();
    return result;
  }
  dictionarySet_ = dictionarySet;
  engineCore_ = engineCore;
  return kResultSuccess;
}

EngineResult LinkFileManager::scanFolder() {
  ZOMList* names = nullptr;
  uint32_t count = 0;
  const EngineResult listed =
      ZOMPal_ListFiles(&context_, folderPath(), kLinkFilePattern, &names, &count);
  // A folder without link files is a valid, empty list, not a failure, and needs no report.
  if (listed == kResultNothingFound || listed == kResultFalse) return kResultSuccess;
  if (listed != kResultSuccess) return report(listed, __LINE__);
  EngineResult result = kResultSuccess;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(names, &it);
  ZOMList_End(names, &end);
  // Failures inside the loop end it through result or break instead of returning, so that the name
  // list is destroyed below in either case.
  for (; result == kResultSuccess && !it.ops->equals(&it, &end); it.ops->next(&it)) {
    // The iterator yields the address of the list's element, which is itself a string pointer,
    // hence the extra dereference.
    const char* name = *static_cast<char**>(it.ops->value(&it));
    if (name == nullptr) {
      result = report(kResultMissingObject, __LINE__);
      break;
    }
    // The last dot is the one that counts: "a.b.vql" gives the name "a.b". A name that starts with
    // its only dot would give an empty base name and is skipped, because an entry without a name
    // makes findEntryByName stop with 18 when it reaches it.
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr || dot == name) continue;
    const size_t baseLength = static_cast<size_t>(dot - name);
    NarrowString base;
    if (!base.assign(name, baseLength)) {
      result = report(kResultOutOfMemory, __LINE__);
      break;
    }
    size_t index = 0;
    // Of names that differ only in ASCII case, such as "Sms.vql" and "SMS.vql", the first one
    // listed gets the entry.
    if (findIndex(base.cStr(), &index) == kResultSuccess) continue;
    LinkFileEntry* entry = nullptr;
    result = addEntry(name, baseLength, &entry);
  }
  ZOMList_Destroy(&names);
  return result;
}

// Returns 18 for a null name and kResultNoSuchFile when no entry matches; index is written on
// success alone.
EngineResult LinkFileManager::findIndex(const char* name, size_t* index) {
  return findEntryByName(entries_, name, kResultNoSuchFile, index);
}

// Does not look for duplicates or empty names, so callers must do that first. The entry is
// completed and its path length checked before it joins the list, so a failure leaves the list
// unchanged. The list owns the entry, and the pointer handed out stays valid while the list grows,
// since growth moves the owning pointers and not the entries.
EngineResult LinkFileManager::addEntry(const char* name, size_t nameLength, LinkFileEntry** entry) {
  std::unique_ptr<LinkFileEntry> added(new (kEngineAlloc) LinkFileEntry);
  if (added == nullptr || !added->name.assign(name, nameLength) ||
      !joinLinkPath(folderPath(), name, nameLength, &added->path)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  if (added->path.length() > kMaxPathLength) {
    return reportWithText(kResultPathTooLong, __LINE__, added->path.cStr());
  }
  try {
    entries_.push_back(std::move(added));
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  *entry = entries_.back().get();
  return kResultSuccess;
}

EngineResult LinkFileManager::findFile(const char* name, LinkFileEntry** entry) {
  if (entry == nullptr) return report(kResultMissingObject, __LINE__);
  size_t index = 0;
  const EngineResult found = findIndex(name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  *entry = entries_[index].get();
  return kResultSuccess;
}

// Does not look at the disk: a new entry may name a file that is yet to be written. The open
// folder is required because the entry's path is built from it.
EngineResult LinkFileManager::findOrAddFile(const char* name, LinkFileEntry** entry) {
  if (name == nullptr || entry == nullptr || folder_.isEmpty()) {
    return report(kResultMissingObject, __LINE__);
  }
  size_t index = 0;
  const EngineResult found = findIndex(name, &index);
  if (found == kResultSuccess) {
    *entry = entries_[index].get();
    return kResultSuccess;
  }
  // An absent name is the normal way on to adding; other search failures end here.
  if (found != kResultNoSuchFile) return report(found, __LINE__);
  // An empty name is refused because an entry holding it would cut short later searches.
  if (name[0] == '\0') return report(kResultBadArgument, __LINE__);
  return addEntry(name, std::strlen(name), entry);
}

EngineResult LinkFileManager::removeFile(const char* name) {
  size_t index = 0;
  const EngineResult found = findIndex(name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  // Destroys the entry, so pointers to it become invalid while those to other entries stay good;
  // the file on disk is not touched.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return kResultSuccess;
}

EngineResult LinkFileManager::listFiles(std::vector<LinkFileEntry*>* entries) {
  if (entries == nullptr) return report(kResultMissingObject, __LINE__);
  try {
    // The caller's vector is emptied first. It receives borrowed pointers, in list order, that
    // last until the entry is removed or the manager is closed.
    entries->clear();
    for (const auto& entry : entries_) entries->push_back(entry.get());
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult LinkFileManager::checkFile(const char* name) {
  if (name == nullptr) return report(kResultMissingObject, __LINE__);
  LinkFileEntry* entry = nullptr;
  const EngineResult found = findFile(name, &entry);
  if (found != kResultSuccess) return found;
  if (entry->path.isEmpty()) return report(kResultMissingObject, __LINE__);
  // A full load into a temporary list is the check, so version, size and pairs are all read and
  // then discarded, and readers_ is not disturbed. The load's own result is returned unreported,
  // for example 25 for a wrong version.
  LinkDataReaderList check;
  const char* path = entry->path.cStr();
  return check.addFiles(&path, 1);
}

// Works on the two folders given, not on the open one, and adds no entry for the copy. The name
// comes without its extension, which joinLinkPath appends.
EngineResult LinkFileManager::copyLinkFile(const char* name, const char* fromFolder,
                                           const char* toFolder) {
  if (name == nullptr || fromFolder == nullptr || toFolder == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  if (fromFolder[0] == '\0' || toFolder[0] == '\0') return report(kResultBadArgument, __LINE__);
  NarrowString source;
  NarrowString target;
  if (!joinLinkPath(fromFolder, name, std::strlen(name), &source) ||
      !joinLinkPath(toFolder, name, std::strlen(name), &target)) {
    return report(kResultOutOfMemory, __LINE__);
  }
  // Both paths are measured before the disk is touched, so a target that is too long is refused
  // before copying starts.
  for (const NarrowString* path : {&source, &target}) {
    if (path->length() > kMaxPathLength) {
      return reportWithText(kResultPathTooLong, __LINE__, path->cStr());
    }
  }
  if (!ZOMPal_FileExists(&context_, source.cStr())) {
    return reportWithText(kResultNothingFound, __LINE__, source.cStr());
  }
  const EngineResult copied = ZOMPal_CopyFile(&context_, source.cStr(), target.cStr(), 0);
  if (copied != kResultSuccess) return reportWithText(copied, __LINE__, source.cStr());
  return kResultSuccess;
}

// Null is refused and keeps the core set earlier; close() is what clears it.
EngineResult LinkFileManager::setPredictionCore(PredictionCore* predictionCore) {
  if (predictionCore == nullptr) return report(kResultMissingObject, __LINE__);
  predictionCore_ = predictionCore;
  return kResultSuccess;
}
