// The data-file adapter's file and folder operations and its listings: the system layer's file
// manager, directory manager and directory scan, their reasons turned into the adapter's results.
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "NarrowString.h"
#include "ZOMPalInternal.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomdirmanager.h"
#include "zomsystem/zomdirscan.h"
#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomstrings.h"

namespace {

// Every operation follows one path: check the pointers, let palStepFails stop it where a hook
// exists, call the system layer, then turn the reason of a failed status into an adapter result.
// The same reason can mean different things per operation, so a missing target is success for a
// delete but not for a rename. Both listings go through scanFolder, which asks ZOMPal_QueryFolder
// first and hands over a list that its receiver must destroy. The context is passed along but
// never read here.
uint32_t reasonOf(ZOMStatus status) { return ZOM_STATUS_REASON(status); }

bool directoryExists(const char* path) {
  uint32_t exists = 0;
  return !ZOM_STATUS_FAILED(ZOMDirManager_DirectoryExists(path, &exists)) && exists != 0;
}

}  // namespace

// Takes the whole status, not its reason. A reason without a case of its own, such as
// kZOMReasonNotFound, ends as kResultBadArgument.
EngineResult palRenameResult(uint32_t status) {
  switch (reasonOf(status)) {
    case kZOMReasonRenameFailed:
    case kZOMReasonNullArgument:
    case kZOMReasonSystemCall:
      return kPalRenameFailed;
    case kZOMReasonAccessDenied:
      return kPalAccessDenied;
    case kZOMReasonAlreadyExists:
      return kPalTargetExists;
    default:
      return kResultBadArgument;
  }
}

// A failed query also reads as false, so false does not prove that the path is free.
bool ZOMPal_FileExists(ZOMPalContext*, const char* path) {
  uint32_t exists = 0;
  return path != nullptr && !ZOM_STATUS_FAILED(ZOMFileManager_FileExists(path, &exists)) &&
         exists != 0;
}

// Keeps "no" and "could not ask" apart: kPalFolderMissing only when the query worked and found
// nothing, kResultFalse for a null path or a failed query. scanFolder depends on the difference.
EngineResult ZOMPal_QueryFolder(ZOMPalContext*, const char* path) {
  uint32_t exists = 0;
  if (path == nullptr || ZOM_STATUS_FAILED(ZOMDirManager_DirectoryExists(path, &exists))) {
    return kResultFalse;
  }
  return exists != 0 ? kResultSuccess : kPalFolderMissing;
}

// The answer is a result code, not a bool: compare it with kResultSuccess, since a missing folder
// gives kPalFolderMissing.
EngineResult ZOMPal_FolderExists(ZOMPalContext* context, const char* path) {
  return ZOMPal_QueryFolder(context, path);
}

EngineResult ZOMPal_CreateFolder(ZOMPalContext*, const char* path) {
  // A path of exactly kZOMPalPathCapacity characters is refused too, because its terminator would
  // no longer fit a buffer of that size.
  if (path == nullptr || std::strlen(path) >= kZOMPalPathCapacity) return kResultBadArgument;
  if (palStepFails(ZOMPalStep::kCreateFolder)) return kResultWriteFailed;
  const ZOMStatus status = ZOMDirManager_CreateDirectory(path);
  if (!ZOM_STATUS_FAILED(status)) return kResultSuccess;
  switch (reasonOf(status)) {
    case kZOMReasonAlreadyExists:
      // Also given when a component is a file: then there is no folder to work in.
      return directoryExists(path) ? kResultSuccess : kResultWriteFailed;
    case kZOMReasonInvalidArgument:
    case kZOMReasonNullArgument:
      return kResultBadArgument;
    default:
      return kResultWriteFailed;
  }
}

EngineResult ZOMPal_RemoveEmptyFolder(ZOMPalContext*, const char* path) {
  // Null is an error here, whereas ZOMPal_DeleteFolder accepts it as nothing to do.
  if (path == nullptr) return kResultMissingObject;
  const ZOMStatus status = ZOMDirManager_RemoveDirectory(path);
  if (!ZOM_STATUS_FAILED(status)) return kResultSuccess;
  return reasonOf(status) == kZOMReasonNullArgument ? kResultMissingObject : kPalFolderNotRemoved;
}

// Removes the folder with its contents. The goal is that the folder is gone, so a null path or a
// folder that is already missing counts as success, and repeating the call does no harm.
EngineResult ZOMPal_DeleteFolder(ZOMPalContext*, const char* path) {
  if (path == nullptr) return kResultSuccess;
  if (palStepFails(ZOMPalStep::kDeleteFolder)) return kPalFolderNotRemoved;
  const ZOMStatus status = ZOMDirManager_DeleteDirectoryTree(path);
  if (!ZOM_STATUS_FAILED(status)) return kResultSuccess;
  switch (reasonOf(status)) {
    case kZOMReasonNotFound:
    case kZOMReasonNullArgument:
      return kResultSuccess;
    // Denied access and failed system calls give kResultFalse, so a caller that tests only for
    // kPalFolderNotRemoved misses them.
    case kZOMReasonAccessDenied:
    case kZOMReasonSystemCall:
      return kResultFalse;
    default:
      return kPalFolderNotRemoved;
  }
}

EngineResult ZOMPal_DeleteFile(ZOMPalContext*, const char* path, uint32_t force) {
  if (path == nullptr) return kResultBadArgument;
  if (palStepFails(ZOMPalStep::kDeleteFile)) return kResultBadArgument;
  // Only the exact value 1 forces; 2, for instance, is passed on as 0.
  const ZOMStatus status = ZOMFileManager_DeleteFile(path, force == 1 ? 1 : 0);
  // A file that is already gone is what the caller wanted, so it is not reported as a failure.
  if (!ZOM_STATUS_FAILED(status) || reasonOf(status) == kZOMReasonNotFound) return kResultSuccess;
  return reasonOf(status) == kZOMReasonAccessDenied ? kPalAccessDenied : kResultBadArgument;
}

EngineResult ZOMPal_RenameFile(ZOMPalContext*, const char* from, const char* to,
                               uint32_t overwrite) {
  if (from == nullptr || to == nullptr) return kResultBadArgument;
  if (palStepFails(ZOMPalStep::kRenameFile)) return kPalRenameFailed;
  // As with force in ZOMPal_DeleteFile, only an overwrite of exactly 1 replaces the target.
  const ZOMStatus status = ZOMFileManager_RenameFile(from, to, overwrite == 1 ? 1 : 0);
  return ZOM_STATUS_FAILED(status) ? palRenameResult(status) : kResultSuccess;
}

EngineResult ZOMPal_CopyFile(ZOMPalContext* context, const char* from, const char* to,
                             uint32_t failIfExists) {
  if (from == nullptr || to == nullptr) return kResultBadArgument;
  if (palStepFails(ZOMPalStep::kCopyFile)) return kResultFileOpenFailed;
  // The flag is inverted for the file manager: 0 becomes overwrite 1, and any other value becomes
  // 0.
  const uint32_t overwrite = failIfExists == 0 ? 1 : 0;
  // An existing target is made writable before it is overwritten. With failIfExists set this step
  // is skipped, so the access of an existing target is left alone.
  if (overwrite && ZOMPal_FileExists(context, to) &&
      ZOM_STATUS_FAILED(ZOMFileManager_SetFileAccess(to, kZOMFileAccessReadWrite))) {
    return kResultFileOpenFailed;
  }
  const ZOMStatus status = ZOMFileManager_CopyFile(from, to, overwrite);
  if (ZOM_STATUS_FAILED(status)) {
    const uint32_t reason = reasonOf(status);
    return reason == kZOMReasonAlreadyExists || reason == kZOMReasonMapFailed
               ? kResultFileOpenFailed
               : kResultBadArgument;
  }
  // Runs after the copy has succeeded, so kResultFileOpenFailed from here means that the target
  // exists but its access could not be set.
  return ZOM_STATUS_FAILED(ZOMFileManager_SetFileAccess(to, kZOMFileAccessReadWrite))
             ? kResultFileOpenFailed
             : kResultSuccess;
}

EngineResult ZOMPal_GetTempFolder(ZOMPalContext*, char* buffer, uint32_t capacity) {
  const char* folder = ZOMSystem_GetTempDirectory();
  // An empty folder name is refused like a missing one, and a buffer too small for the name gives
  // the same result.
  if (buffer == nullptr || folder == nullptr || *folder == '\0' ||
      ZOM_STATUS_FAILED(ZOMStrings_Copy8(buffer, capacity, folder))) {
    return kResultBadArgument;
  }
  return kResultSuccess;
}

namespace {

// The scan of ZOMPal_ListFiles and ZOMPal_ListFilesRecursive: the folder must exist; a found list
// is handed over only when it holds names.
template <typename Scan>
EngineResult scanFolder(ZOMPalContext* context, const char* folder, const char* pattern,
                        ZOMList** list, uint64_t* count, Scan scan) {
  *list = nullptr;
  *count = 0;
  // The outputs are cleared before this check, so each failure leaves the caller a null list and a
  // zero count.
  if (folder == nullptr || pattern == nullptr) return kResultBadArgument;
  // The scan finds nothing in a missing folder; callers tell the two apart by the result.
  const EngineResult query = ZOMPal_QueryFolder(context, folder);
  if (query == kPalFolderMissing) return kResultFalse;
  if (query != kResultSuccess) return kResultFileOpenFailed;
  ZOMList* found = nullptr;
  // The scan is the only part that differs between the two listings. It creates the list with the
  // system allocator.
  const ZOMStatus status = scan(ZOMSystem_GetAllocator(), folder, pattern, &found);
  if (ZOM_STATUS_FAILED(status)) {
    return reasonOf(status) == kZOMReasonNullArgument ? kResultBadArgument : kResultFileOpenFailed;
  }
  // The order matters: the count is asked only of a list that exists, and is read only after the
  // request has succeeded.
  if (found == nullptr || ZOM_STATUS_FAILED(ZOMList_GetCount(found, count)) || *count == 0) {
    // The caller gets a null list on this path and could not release this one, so it is destroyed
    // here.
    if (found != nullptr) ZOMList_Destroy(&found);
    *count = 0;
    return kResultNothingFound;
  }
  *list = found;
  return kResultSuccess;
}

// The iterator yields the address of the list's element, and the element is itself a char pointer,
// hence the extra dereference. Both users finish with the name before they destroy the list.
const char* nameAt(const ZOMListIterator& it) { return *static_cast<char**>(it.ops->value(&it)); }

}  // namespace

EngineResult ZOMPal_ListFiles(ZOMPalContext* context, const char* folder, const char* pattern,
                              ZOMList** list, uint32_t* count) {
  // Must come before scanFolder, which writes through list at once.
  if (list == nullptr || count == nullptr) return kResultBadArgument;
  uint64_t n = 0;
  const EngineResult result =
      scanFolder(context, folder, pattern, list, &n,
                 [](ZOMAllocator* allocator, const char* f, const char* p, ZOMList** found) {
                   return ZOMDirScan_FindFiles(allocator, 0, f, p, found);
                 });
  *count = static_cast<uint32_t>(n);
  return result;
}

// Appends to the vector without clearing it. The caller owns the strings, including those already
// appended when the result is kResultOutOfMemory.
EngineResult ZOMPal_ListFilesRecursive(ZOMPalContext* context, const char* folder,
                                       const char* pattern, std::vector<NarrowString*>* list) {
  if (list == nullptr) return kResultBadArgument;
  ZOMList* found = nullptr;
  uint64_t n = 0;
  EngineResult result = scanFolder(
      context, folder, pattern, &found, &n,
      [](ZOMAllocator* allocator, const char* f, const char* p, ZOMList** scanned) {
        return ZOMDirScan_FindFilesRecursive(allocator, kZOMDirScanFullPath, f, p, scanned);
      });
  if (result != kResultSuccess) return result;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(found, &it);
  ZOMList_End(found, &end);
  for (; result == kResultSuccess && !it.ops->equals(&it, &end); it.ops->next(&it)) {
    NarrowString* path = new (kEngineAlloc) NarrowString;
    // Covers a failed allocation and a failed assign together; delete does nothing on a null
    // pointer.
    if (path == nullptr || !path->assign(nameAt(it))) {
      delete path;
      result = kResultOutOfMemory;
      break;
    }
    // When push_back throws, the vector has not taken the pointer, so the string is deleted here.
    // The changed result then ends the loop.
    try {
      list->push_back(path);
    } catch (const std::bad_alloc&) {
      delete path;
      result = kResultOutOfMemory;
    }
  }
  // Reached after success and after running out of memory alike, so the scan's list is released on
  // both paths.
  ZOMList_Destroy(&found);
  return result;
}

// Each entry of names must point to a buffer of at least kZOMPalPathCapacity bytes; a null entry
// ends the filling early. Success does not mean that all names were returned: with capacity 3 and
// five names of which the second is too long, the first, third and fourth are stored and count is
// 3.
EngineResult ZOMPal_ListFilesToArray(ZOMPalContext* context, const char* folder,
                                     const char* pattern, char** names, uint32_t capacity,
                                     uint32_t* count) {
  if (count == nullptr) return kResultBadArgument;
  *count = 0;
  // Null names with capacity 0 are allowed: the call then only tells by its result whether
  // something matches.
  if (names == nullptr && capacity > 0) return kResultBadArgument;
  ZOMList* list = nullptr;
  uint32_t found = 0;
  const EngineResult result = ZOMPal_ListFiles(context, folder, pattern, &list, &found);
  if (result != kResultSuccess) return result;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  uint32_t written = 0;
  for (; !it.ops->equals(&it, &end) && written < capacity; it.ops->next(&it)) {
    if (names[written] == nullptr) break;
    const char* name = nameAt(it);
    // A name that does not fit a buffer is left out rather than cut into another name.
    if (!ZOM_STATUS_FAILED(ZOMStrings_Copy8(names[written], kZOMPalPathCapacity, name))) {
      ++written;
    }
  }
  ZOMList_Destroy(&list);
  *count = written;
  return kResultSuccess;
}

bool ZOMPal_HasSuffix(const char* text, const char* suffix, uint32_t suffixLength) {
  if (text == nullptr || suffix == nullptr) return false;
  const size_t length = std::strlen(text);
  // The text must be longer than the suffix: "a.dat" ends in ".dat" with length 4, but ".dat"
  // alone does not match. The second test keeps the comparison within suffix.
  if (length <= suffixLength || std::strlen(suffix) < suffixLength) return false;
  // Starts non-zero, so only a comparison that reports equality can give true.
  int32_t difference = 1;
  return !ZOM_STATUS_FAILED(ZOMStrings_CompareNoCaseN8(text + length - suffixLength, suffix,
                                                       suffixLength, &difference)) &&
         difference == 0;
}

// Gives the part after the last star, in the form ZOMPal_HasSuffix takes: "*.dat" gives ".dat" and
// length 4. The result points into pattern and lives only as long as it does. Without a star, or
// with nothing after it, the result is null and length stays unwritten.
const char* ZOMPal_GetPatternSuffix(const char* pattern, uint32_t* length) {
  if (pattern == nullptr) return nullptr;
  const char* star = std::strrchr(pattern, '*');
  if (star == nullptr || star[1] == '\0') return nullptr;
  if (length != nullptr) *length = static_cast<uint32_t>(std::strlen(star + 1));
  return star + 1;
}
