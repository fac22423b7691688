#include "zomsystem/android/zomfilereplace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zomsystem/android/zomfsutil.h"

namespace {

// A new file gets what a binary file opened for writing would give it (before the umask).
constexpr mode_t kNewFileMode = 0666;

// The file a replacement of path really replaces: the target of a symbolic link, so that the link
// stays a link. False when it does not fit.
bool replacedFile(const char* path, char* out, size_t capacity) {
  struct stat linkInfo {};
  char resolved[PATH_MAX];
  const char* target = path;
  if (lstat(path, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
      realpath(path, resolved) != nullptr) {
    target = resolved;
  }
  const int written = snprintf(out, capacity, "%s", target);
  return written >= 0 && static_cast<size_t>(written) < capacity;
}

}  // namespace

ZOMStatus ZOMFileReplacement::fail(uint32_t reason, int error, int line) const {
  const ZOMStatus code = reporter_.error(reason);
  if (reporter_.sourceFile == nullptr) return code;
  return error == 0 ? reporter_.fail(code, line) : reporter_.failErrno(code, error, line);
}

void ZOMFileReplacement::releaseLock() {
  if (lockDescriptor_ >= 0) close(lockDescriptor_);
  lockDescriptor_ = -1;
}

ZOMStatus ZOMFileReplacement::begin(const char* path, uint32_t openFlags, ZOMAllocator* allocator,
                                    ZOMReporter reporter) {
  abandon();
  reporter_ = reporter;
  if (!replacedFile(path, target_, sizeof target_)) {
    return fail(kZOMReasonSystemCall, ENAMETOOLONG, __LINE__);
  }
  struct stat info {};
  replacing_ = stat(target_, &info) == 0;
  mode_ = replacing_ ? (info.st_mode & 07777) : kNewFileMode;
  if (replacing_) {
    // Opening for writing without truncation touches nothing, and proves the file could have been
    // written in place; the lock keeps out, and is kept out by, anyone writing it directly.
    lockDescriptor_ = open(target_, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (lockDescriptor_ < 0) {
      const int error = errno;
      return fail(error == EACCES ? kZOMReasonNotOpenedForAccess : kZOMReasonSystemCall, error,
                  __LINE__);
    }
    if (flock(lockDescriptor_, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      releaseLock();
      return fail(kZOMReasonSystemCall, error, __LINE__);
    }
  }
  const int aside = zomfs::createAsideFile(aside_, sizeof aside_, target_, mode_);
  if (aside < 0) {
    const int error = errno;
    releaseLock();
    return fail(kZOMReasonSystemCall, error, __LINE__);
  }
  // The umask applied at creation must not narrow the bits of the file being replaced.
  const bool modeSet = !replacing_ || fchmod(aside, mode_) == 0;
  const int modeError = errno;
  close(aside);
  ZOMStatus status = modeSet ? ZOMBinaryFile_CreateAndOpen(&file_, allocator, aside_, openFlags)
                             : fail(kZOMReasonSystemCall, modeError, __LINE__);
  if (status != ZOM_SUCCESS) {
    if (file_ != nullptr) ZOMDestroyBinaryFile(&file_);
    unlink(aside_);
    releaseLock();
  }
  return status;
}

ZOMStatus ZOMFileReplacement::commit() {
  if (file_ == nullptr) return fail(kZOMReasonWrongState, 0, __LINE__);
  ZOMStatus status = ZOMBinaryFile_Flush(file_);
  if (status != ZOM_SUCCESS) return status;
  if (fsync(fileno(file_->file)) != 0) return fail(kZOMReasonSystemCall, errno, __LINE__);
  if (rename(aside_, target_) != 0) return fail(kZOMReasonRenameFailed, errno, __LINE__);
  // The contents are in place; what follows only lets go of the handle and the lock.
  status = ZOMDestroyBinaryFile(&file_);
  releaseLock();
  return status;
}

void ZOMFileReplacement::abandon() {
  if (file_ == nullptr) return;
  ZOMDestroyBinaryFile(&file_);
  unlink(aside_);
  releaseLock();
}
