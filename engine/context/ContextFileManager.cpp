/*
 * Builds the numbered file paths of named context sets under one folder and copies such files
 * between folders. A successful open fixes the folder and builds the user set, which is held apart
 * from the named sets; findOrAddSet makes those through the same buildSet. Looking up, adding and
 * removing sets needs the list that open creates and close drops, while buildContextFilePath and
 * copyContextFiles use neither the list nor the stored folder. The sets handed out stay owned by
 * the manager.
 */
#include "engine/context/ContextFileManager.h"

#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "engine/context/EntryNames.h"
#include "engine/context/ManagerReports.h"

namespace {

constexpr const char* kContextSubfolder = "Context";
constexpr const char* kUserSetName = "User";
constexpr const char* kContextFileExtension = ".vqc";
// Longest folder text, longest built path, longest path a copy accepts (all in bytes, without
// the terminator).
constexpr size_t kMaxFolderLength = kZOMPalPathCapacity - 1;
constexpr size_t kMaxBuiltPathLength = kZOMPalPathCapacity - 2;
constexpr size_t kMaxCopyPathLength = kZOMPalPathCapacity - 1;

constexpr auto report = ManagerReports<kStatusModuleContextFiles>::report;
constexpr auto reportWithPath = ManagerReports<kStatusModuleContextFiles>::reportWithText;

bool isEmptyText(const char* text) { return text[0] == '\0'; }

// folder + "/" + name + "_" + index + ".vqc"; false when memory runs out.
bool formatContextFilePath(const char* folder, const char* name, uint32_t index,
                           NarrowString* path) {
  // The digits are written from the end backwards, so 120 puts 0, 2 and 1 into the last three
  // bytes; the do loop gives index 0 its one digit.
  char digits[11];
  size_t count = 0;
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + index % 10);
    index /= 10;
  } while (index != 0);
  path->clear();
  // The 7 covers the slash, the underscore, the four characters of the extension and one byte
  // more.
  return path->reserve(std::strlen(folder) + std::strlen(name) + count + 7) != nullptr &&
         path->append(folder) && path->append('/') && path->append(name) && path->append('_') &&
         path->append(digits + sizeof digits - count, count) && path->append(kContextFileExtension);
}

}  // namespace

ContextFileManager::~ContextFileManager() {
  close();
  folder_.release();
}

// Destroys the sets along with the list, so pointers got from userSet, findSet, findOrAddSet or
// setList end here. It also works on a manager that is not open.
EngineResult ContextFileManager::close() {
  list_.reset();
  folder_.clear();
  return kResultSuccess;
}

EngineResult ContextFileManager::open(const char* root, uint8_t createFolder,
                                      uint8_t contextSubfolder) {
  // A second open replaces the first, and one with a bad root still leaves the manager closed.
  close();
  if (root == nullptr) return report(kResultMissingObject, __LINE__);
  if (isEmptyText(root)) return report(kResultBadArgument, __LINE__);
  const size_t rootLength = std::strlen(root);
  const size_t wanted = rootLength + (contextSubfolder ? 1 + std::strlen(kContextSubfolder) : 0);
  if (folder_.reserve(wanted) == nullptr || !folder_.assign(root, rootLength) ||
      (contextSubfolder && !(folder_.append('/') && folder_.append(kContextSubfolder)))) {
    close();
    return report(kResultOutOfMemory, __LINE__);
  }
  if (folder_.length() > kMaxFolderLength) {
    // Reported before close, which clears the text being reported.
    reportWithPath(kResultPathTooLong, __LINE__, folder_.cStr());
    close();
    return kResultPathTooLong;
  }
  if (createFolder && ZOMPal_CreateFolder(context(), folder_.cStr()) != kResultSuccess) {
    reportWithPath(kResultFolderNotCreated, __LINE__, folder_.cStr());
    close();
    return kResultFolderNotCreated;
  }
  list_.reset(new (kEngineAlloc) ContextFileSetList);
  if (list_ == nullptr) {
    close();
    return report(kResultOutOfMemory, __LINE__);
  }
  std::unique_ptr<ContextFileSet> user;
  const EngineResult built = buildSet(kUserSetName, &user);
  if (built != kResultSuccess) return built;
  list_->userSet = std::move(user);
  return kResultSuccess;
}

EngineResult ContextFileManager::userSet(ContextFileSet** set) {
  if (set == nullptr || list_ == nullptr || list_->userSet == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  *set = list_->userSet.get();
  return kResultSuccess;
}

// Reports nothing itself, because findOrAddSet takes kResultNameNotFound as its cue to add a set;
// the callers report what is an error to them.
EngineResult ContextFileManager::findIndex(const char* name, size_t* index) {
  if (list_ == nullptr) return kResultMissingObject;
  return findEntryByName(list_->sets, name, kResultNameNotFound, index);
}

EngineResult ContextFileManager::findSet(const char* name, ContextFileSet** set) {
  if (set == nullptr) return report(kResultMissingObject, __LINE__);
  size_t index = 0;
  const EngineResult found = findIndex(name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  *set = list_->sets[index].get();
  return kResultSuccess;
}

EngineResult ContextFileManager::findOrAddSet(const char* name, ContextFileSet** set) {
  if (set == nullptr) return report(kResultMissingObject, __LINE__);
  size_t index = 0;
  const EngineResult found = findIndex(name, &index);
  if (found == kResultSuccess) {
    *set = list_->sets[index].get();
    return kResultSuccess;
  }
  // Any other failure, such as a manager that is not open, must not lead to a new set.
  if (found != kResultNameNotFound) return report(found, __LINE__);
  std::unique_ptr<ContextFileSet> added;
  const EngineResult built = buildSet(name, &added);
  if (built != kResultSuccess) return built;
  try {
    // The list holds owning pointers, so the sets keep their addresses when it grows and pointers
    // handed out earlier stay valid.
    list_->sets.push_back(std::move(added));
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  *set = list_->sets.back().get();
  return kResultSuccess;
}

// Destroys the set, so pointers to it end here; the sets behind it move down one index but keep
// their addresses.
EngineResult ContextFileManager::removeSet(const char* name) {
  size_t index = 0;
  const EngineResult found = findIndex(name, &index);
  if (found != kResultSuccess) return report(found, __LINE__);
  list_->sets.erase(list_->sets.begin() + static_cast<std::ptrdiff_t>(index));
  return kResultSuccess;
}

EngineResult ContextFileManager::setList(ContextFileSetList** list) {
  if (list == nullptr || list_ == nullptr) return report(kResultMissingObject, __LINE__);
  *list = list_.get();
  return kResultSuccess;
}

// Builds the set aside and hands it over only when all its paths are made, so a failure leaves the
// caller's pointer as it was.
EngineResult ContextFileManager::buildSet(const char* name, std::unique_ptr<ContextFileSet>* set) {
  std::unique_ptr<ContextFileSet> built(new (kEngineAlloc) ContextFileSet);
  if (built == nullptr || !built->name.assign(name)) return report(kResultOutOfMemory, __LINE__);
  for (uint32_t i = 0; i < kContextFileCount; ++i) {
    const EngineResult result = buildContextFilePath(name, folder_.cStr(), i, &built->paths[i]);
    if (result != kResultSuccess) return result;
  }
  *set = std::move(built);
  return kResultSuccess;
}

// The folder "/data/Context", the name "User" and index 3 give "/data/Context/User_3.vqc". Once
// the arguments are accepted, a failure releases the path, so that no partial or overlong text is
// left in it.
EngineResult ContextFileManager::buildContextFilePath(const char* name, const char* folder,
                                                      uint32_t index, NarrowString* path) {
  if (name == nullptr || folder == nullptr || path == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  if (isEmptyText(name) || isEmptyText(folder)) return report(kResultBadArgument, __LINE__);
  if (!formatContextFilePath(folder, name, index, path)) {
    path->release();
    return report(kResultOutOfMemory, __LINE__);
  }
  if (path->length() > kMaxBuiltPathLength) {
    reportWithPath(kResultPathTooLong, __LINE__, path->cStr());
    path->release();
    return kResultPathTooLong;
  }
  return kResultSuccess;
}

// Copies in index order and stops at the first failure; files copied by then stay in the target
// folder. With mustExist 0 an absent source file is skipped, so success can also mean that nothing
// was copied.
EngineResult ContextFileManager::copyContextFiles(const char* name, const char* sourceFolder,
                                                  const char* targetFolder, uint8_t mustExist) {
  if (name == nullptr || sourceFolder == nullptr || targetFolder == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  if (isEmptyText(sourceFolder) || isEmptyText(targetFolder)) {
    return report(kResultBadArgument, __LINE__);
  }
  NarrowString source;
  NarrowString target;
  for (uint32_t i = 0; i < kContextFileCount; ++i) {
    if (!formatContextFilePath(sourceFolder, name, i, &source) ||
        !formatContextFilePath(targetFolder, name, i, &target)) {
      return report(kResultOutOfMemory, __LINE__);
    }
    for (const NarrowString* path : {&source, &target}) {
      if (path->length() > kMaxCopyPathLength) {
        return reportWithPath(kResultPathTooLong, __LINE__, path->cStr());
      }
    }
    if (!ZOMPal_FileExists(context(), source.cStr())) {
      if (mustExist) return reportWithPath(kResultNothingFound, __LINE__, source.cStr());
      continue;
    }
    const EngineResult copied = ZOMPal_CopyFile(context(), source.cStr(), target.cStr(), 0);
    if (copied != kResultSuccess) return reportWithPath(copied, __LINE__, source.cStr());
  }
  return kResultSuccess;
}
