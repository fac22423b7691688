/*
 * Tests for, deletes, renames and copies files and sets their access bits, through C functions
 * that return a status and record the errno of failed system calls. Delete, rename and copy first
 * run the existence test, which also refuses a null path for them. Delete and rename are attempted
 * through the retry helper. Copy fills a new file beside the target through two mappings and puts
 * it in place only at the commit.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zomsystem/android/zomfsutil.h"
#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomfilereplace.h"
#include "zomsystem/zomreport.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleFileManager,
                              ZOM_SOURCE_FILE("zomsystem/android/zomfilemanager_and")};

constexpr ZOMStatus kNotFound = kReport.error(kZOMReasonNotFound);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kExists = kReport.error(kZOMReasonAlreadyExists);
constexpr ZOMStatus kSystemCall = kReport.error(kZOMReasonSystemCall);
constexpr ZOMStatus kReadOnly = kReport.error(kZOMReasonAccessDenied);

// Owner and group get access, others none. ZOMFileManager_DeleteFile compares against
// kReadOnlyMode, so changing that value also changes which files it refuses.
constexpr mode_t kReadWriteMode = 0770;
constexpr mode_t kReadOnlyMode = 0440;
constexpr mode_t kNewFileMode = 0770;

// Owns the source descriptor and the mappings of one copy; whatever is still held when the copy
// ends early is released. The file written aside belongs to its replacement.
class CopyResources {
 public:
  CopyResources() = default;
  CopyResources(const CopyResources&) = delete;
  CopyResources& operator=(const CopyResources&) = delete;
  ~CopyResources() {
    unmap();
    if (source >= 0) close(source);
  }
  // Resetting both pointers makes a second call harmless: copyMapped unmaps on success, and the
  // destructor then calls this again.
  void unmap() {
    if (sourceMap != MAP_FAILED) munmap(sourceMap, mappedSize);
    if (asideMap != MAP_FAILED) munmap(asideMap, mappedSize);
    sourceMap = MAP_FAILED;
    asideMap = MAP_FAILED;
  }

  int source = -1;
  int aside = -1;  // the replacement's descriptor
  void* sourceMap = MAP_FAILED;
  void* asideMap = MAP_FAILED;
  size_t mappedSize = 0;
};

// Copies size bytes between the two mapped descriptors.
ZOMStatus copyMapped(CopyResources& copy, off_t size) {
  // The size must be above zero, since posix_fallocate and mmap both reject a zero length. It is
  // stored before the first mapping because unmap reads it, even when only one mapping was made.
  copy.mappedSize = static_cast<size_t>(size);
  // Reserving the blocks first turns a full disk into an error here instead of a SIGBUS when the
  // mapping is written.
  const int reserved = posix_fallocate(copy.aside, 0, size);
  // posix_fallocate returns its error number instead of setting errno. On success it has also
  // grown the empty new file to size, which the write mapping needs.
  if (reserved != 0) return kReport.failErrno(kSystemCall, reserved, __LINE__);
  copy.sourceMap = mmap(nullptr, copy.mappedSize, PROT_READ, MAP_SHARED, copy.source, 0);
  if (copy.sourceMap == MAP_FAILED) {
    return kReport.failErrno(kReport.error(kZOMReasonMapFailed), errno, __LINE__);
  }
  copy.asideMap = mmap(nullptr, copy.mappedSize, PROT_WRITE, MAP_SHARED, copy.aside, 0);
  if (copy.asideMap == MAP_FAILED) {
    return kReport.failErrno(kReport.error(kZOMReasonMapFailed), errno, __LINE__);
  }
  memcpy(copy.asideMap, copy.sourceMap, copy.mappedSize);
  copy.unmap();
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

ZOMStatus ZOMFileManager_FileExists(const char* path, uint32_t* exists) {
  if (path == nullptr || exists == nullptr) return kReport.fail(kNullArgument, __LINE__);
  const int failure = zomfs::existsAs(path, S_IFREG, exists);
  if (failure != 0) return kReport.failErrno(kSystemCall, failure, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFileManager_DeleteFile(const char* path, uint32_t force) {
  uint32_t exists = 0;
  const ZOMStatus status = ZOMFileManager_FileExists(path, &exists);
  if (status != ZOM_SUCCESS) return status;
  if (exists == 0) return kReport.fail(kNotFound, __LINE__);
  struct stat info {};
  // Only the owner and group bits count: 0444 masks to 0440 and is refused, while 0400 stays 0400
  // and goes on to the removal. A failing stat skips the check.
  if (force == 0 && stat(path, &info) == 0 && (info.st_mode & 0770) == kReadOnlyMode) {
    return kReport.fail(kReadOnly, __LINE__);
  }
  bool mayChangeMode = force != 0;
  int lastError = 0;
  const bool removed = zomfs::retry(
      [&] {
        // A forced delete opens up the mode first; after one failed chmod, later attempts go
        // straight to remove, whose result alone decides.
        if (mayChangeMode && chmod(path, kReadWriteMode) != 0) mayChangeMode = false;
        return remove(path) == 0;
      },
      &lastError);
  if (removed) return ZOM_SUCCESS;
  return kReport.failErrno(kReadOnly, lastError, __LINE__);
}

ZOMStatus ZOMFileManager_RenameFile(const char* from, const char* to, uint32_t overwrite) {
  if (from == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint32_t exists = 0;
  const ZOMStatus status = ZOMFileManager_FileExists(to, &exists);
  if (status != ZOM_SUCCESS) return status;
  if (exists != 0 && overwrite == 0) return kReport.fail(kExists, __LINE__);
  // rename replaces an existing target in one step: deleting it first would lose it whenever the
  // rename then failed.
  int lastError = 0;
  if (zomfs::retry([&] { return rename(from, to) == 0; }, &lastError)) return ZOM_SUCCESS;
  return kReport.failErrno(kReport.error(kZOMReasonRenameFailed), lastError, __LINE__);
}

ZOMStatus ZOMFileManager_MoveFile(const char* from, const char* to, uint32_t overwrite) {
  // Being a plain rename, a move needs both paths on one file system; across two, rename fails
  // with EXDEV.
  return ZOMFileManager_RenameFile(from, to, overwrite);
}

ZOMStatus ZOMFileManager_CopyFile(const char* from, const char* to, uint32_t overwrite) {
  if (from == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint32_t exists = 0;
  const ZOMStatus status = ZOMFileManager_FileExists(to, &exists);
  if (status != ZOM_SUCCESS) return status;
  if (exists != 0 && overwrite == 0) return kReport.fail(kExists, __LINE__);

  CopyResources copy;
  // Non-blocking, so that a pipe given as the source is refused below instead of waiting.
  copy.source = open(from, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (copy.source < 0) {
    return kReport.failErrno(errno == ENOENT ? kNotFound : kSystemCall, errno, __LINE__);
  }
  struct stat sourceInfo {};
  if (fstat(copy.source, &sourceInfo) != 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  // Opening a directory for reading succeeds, so the type is tested on the open descriptor;
  // anything but a regular file counts as not found.
  if (!S_ISREG(sourceInfo.st_mode)) return kReport.fail(kNotFound, __LINE__);

  // The same file (also through a link): writing it would first empty the source.
  struct stat targetInfo {};
  // This follows the overwrite test, so copying a file onto itself with overwrite 0 gives kExists,
  // not success.
  if (stat(to, &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
      targetInfo.st_ino == sourceInfo.st_ino) {
    return ZOM_SUCCESS;
  }

  ZOMReplaceOptions options;
  options.newFileMode = kNewFileMode;
  options.guard = ZOMReplaceGuard::kWritable;
  ZOMAsideFile aside;
  ZOMReplaceResult result = aside.begin(to, options);
  if (!result.ok()) return kReport.failErrno(kSystemCall, result.error, __LINE__);
  copy.aside = aside.descriptor();
  const off_t size = lseek(copy.source, 0, SEEK_END);
  if (size < 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  // An empty source needs no copying: the file made by begin is already empty, and zero bytes
  // cannot be mapped.
  if (size > 0) {
    const ZOMStatus copied = copyMapped(copy, size);
    if (copied != ZOM_SUCCESS) return copied;
  }
  // Until here the target's contents are untouched. The commit syncs the new file and renames it
  // over the target, so it must follow the last write.
  result = aside.commit();
  if (!result.ok()) return kReport.failErrno(kSystemCall, result.error, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFileManager_SetFileAccess(const char* path, uint32_t kind) {
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  mode_t mode = 0;
  if (kind == kZOMFileAccessReadWrite) {
    mode = kReadWriteMode;
  } else if (kind == kZOMFileAccessReadOnly) {
    mode = kReadOnlyMode;
  } else {
    return kReport.fail(kReport.error(kZOMReasonInvalidArgument), __LINE__);
  }
  // chmod ignores the umask and replaces all permission bits: a 0644 file made read-only becomes
  // 0440.
  if (chmod(path, mode) != 0) {
    return kReport.failErrno(errno == ENOENT ? kNotFound : kSystemCall, errno, __LINE__);
  }
  return ZOM_SUCCESS;
}

}  // extern "C"
