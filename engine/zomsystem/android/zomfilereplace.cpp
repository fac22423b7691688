// The replacement of a file on a POSIX file system: steps and invariants in zomfilereplace.h.
#include "zomsystem/zomfilereplace.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zomsystem/android/zomfsutil.h"

namespace {

ZOMReplaceFaultHook gFaultHook = nullptr;
void* gFaultHookUser = nullptr;

// The errno of a step that the fault hook failed.
constexpr int kInjectedError = EIO;
// The new file of a replacement while it is written: its writer's alone.
constexpr mode_t kWriterOnlyMode = 0600;

// The file a replacement of path really replaces: the target of a symbolic link, so that the link
// stays a link. False (errno set) when it does not fit.
bool replacedFile(const char* path, char* out, size_t capacity) {
  struct stat linkInfo {};
  char resolved[PATH_MAX];
  const char* target = path;
  if (lstat(path, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
      realpath(path, resolved) != nullptr) {
    target = resolved;
  }
  const int written = snprintf(out, capacity, "%s", target);
  if (written < 0 || static_cast<size_t>(written) >= capacity) {
    errno = ENAMETOOLONG;
    return false;
  }
  return true;
}

// Makes a finished rename in path's folder durable. Nothing is lost when this fails: the rename
// is done, only not yet forced to the disk.
void syncFolderOf(const char* path) {
  char folder[PATH_MAX] = ".";
  const char* slash = strrchr(path, '/');
  if (slash != nullptr) {
    const int length = slash == path ? 1 : static_cast<int>(slash - path);  // "/" for "/name"
    const int written = snprintf(folder, sizeof folder, "%.*s", length, path);
    if (written < 0 || static_cast<size_t>(written) >= sizeof folder) return;
  }
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

bool exists(const char* path) {
  struct stat info {};
  return lstat(path, &info) == 0;
}

// A failed step; error 0 stands for a failure the fault hook injected.
ZOMReplaceResult fail(ZOMReplaceStep step, int error) {
  return ZOMReplaceResult{error != 0 ? error : kInjectedError, step};
}

}  // namespace

void ZOMReplace_SetFaultHook(ZOMReplaceFaultHook hook, void* user) {
  gFaultHook = hook;
  gFaultHookUser = user;
}

bool ZOMReplace_StepFails(ZOMReplaceStep step) {
  return gFaultHook != nullptr && gFaultHook(step, gFaultHookUser);
}

ZOMReplaceResult ZOMAsideFile::guard(ZOMReplaceGuard guard) {
  if (guard == ZOMReplaceGuard::kNone) return {};
  if (ZOMReplace_StepFails(ZOMReplaceStep::kLockTarget)) {
    return fail(ZOMReplaceStep::kLockTarget, 0);
  }
  // Opening for writing without truncation touches nothing, and proves the file could have been
  // written in place.
  lockDescriptor_ = open(target_, O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (lockDescriptor_ < 0) return fail(ZOMReplaceStep::kLockTarget, errno);
  if (guard == ZOMReplaceGuard::kWritable) {
    releaseLock();
  } else if (flock(lockDescriptor_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    releaseLock();
    return fail(ZOMReplaceStep::kLockTarget, error);
  }
  return {};
}

ZOMReplaceResult ZOMAsideFile::begin(const char* path, const ZOMReplaceOptions& options) {
  abandon();
  if (path == nullptr || path[0] == '\0') return fail(ZOMReplaceStep::kOpenHandle, EINVAL);
  if (!replacedFile(path, target_, sizeof target_)) {
    return fail(ZOMReplaceStep::kOpenHandle, errno);
  }
  struct stat info {};
  const bool replacing = stat(target_, &info) == 0;
  if (replacing && S_ISDIR(info.st_mode)) return fail(ZOMReplaceStep::kOpenHandle, EISDIR);
  if (replacing) {
    const ZOMReplaceResult guarded = guard(options.guard);
    if (!guarded.ok()) return guarded;
  }
  if (ZOMReplace_StepFails(ZOMReplaceStep::kOpenHandle)) {
    releaseLock();
    return fail(ZOMReplaceStep::kOpenHandle, 0);
  }
  // The bits of a file being replaced are given at the commit, so that the writer can open the
  // new file by its name even when the old one is read-only.
  keepMode_ = replacing;
  mode_ = info.st_mode & 07777;
  descriptor_ =
      zomfs::createAsideFile(aside_, sizeof aside_, target_,
                             replacing ? kWriterOnlyMode : options.newFileMode, options.prefix);
  if (descriptor_ < 0) {
    const int error = errno;
    releaseLock();
    return fail(ZOMReplaceStep::kOpenHandle, error);
  }
  active_ = true;
  return {};
}

// Step 1: whatever wrote the new file, its blocks reach the disk through this descriptor.
ZOMReplaceResult ZOMAsideFile::sync() {
  if (descriptor_ < 0) return {};
  if (ZOMReplace_StepFails(ZOMReplaceStep::kCloseHandle)) {
    return fail(ZOMReplaceStep::kCloseHandle, 0);
  }
  // Unlike the umask at creation, this gives the new file exactly the old file's bits.
  if (keepMode_ && fchmod(descriptor_, mode_) != 0) {
    return fail(ZOMReplaceStep::kCloseHandle, errno);
  }
  if (fsync(descriptor_) != 0) return fail(ZOMReplaceStep::kCloseHandle, errno);
  // The contents are on the disk; a failing close cannot take them back.
  close(descriptor_);
  descriptor_ = -1;
  return {};
}

// Steps 2 and 3; *kept tells whether the old file went under the backup name.
ZOMReplaceResult ZOMAsideFile::rename(const char* backup, bool* kept) {
  bool linked = false;
  bool moved = false;
  *kept = false;
  // The old file may have gone since the begin; then there is nothing to keep.
  if (backup != nullptr && exists(target_)) {
    if (ZOMReplace_StepFails(ZOMReplaceStep::kRenameToBackup)) {
      return fail(ZOMReplaceStep::kRenameToBackup, 0);
    }
    // A backup left behind by an interrupted commit is older than the target.
    if (unlink(backup) != 0 && errno != ENOENT) {
      return fail(ZOMReplaceStep::kRenameToBackup, errno);
    }
    linked = !ZOMReplace_StepFails(ZOMReplaceStep::kLinkBackup) && link(target_, backup) == 0;
    if (!linked) {
      if (::rename(target_, backup) != 0) return fail(ZOMReplaceStep::kRenameToBackup, errno);
      moved = true;
    }
  }
  const bool injected = ZOMReplace_StepFails(ZOMReplaceStep::kRenameIntoPlace);
  if (injected || ::rename(aside_, target_) != 0) {
    const ZOMReplaceResult failure = fail(ZOMReplaceStep::kRenameIntoPlace, injected ? 0 : errno);
    if (linked) {
      unlink(backup);
    } else if (moved && !ZOMReplace_StepFails(ZOMReplaceStep::kRestoreBackup)) {
      ::rename(backup, target_);
    }
    return failure;
  }
  *kept = linked || moved;
  return {};
}

ZOMReplaceResult ZOMAsideFile::commit(const char* backup) {
  if (!active_) return fail(ZOMReplaceStep::kOpenHandle, EINVAL);
  bool kept = false;
  ZOMReplaceResult result = sync();
  if (result.ok()) result = rename(backup, &kept);
  if (!result.ok()) return result;
  // The new file is in place: from here on nothing may remove it.
  finish();
  syncFolderOf(target_);
  if (!kept) return {};
  if (ZOMReplace_StepFails(ZOMReplaceStep::kDeleteBackup)) {
    return fail(ZOMReplaceStep::kDeleteBackup, 0);
  }
  if (unlink(backup) != 0 && errno != ENOENT) return fail(ZOMReplaceStep::kDeleteBackup, errno);
  return {};
}

void ZOMAsideFile::releaseLock() {
  if (lockDescriptor_ >= 0) close(lockDescriptor_);
  lockDescriptor_ = -1;
}

void ZOMAsideFile::finish() {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
  releaseLock();
  active_ = false;
}

void ZOMAsideFile::abandon() {
  const bool created = active_;
  finish();
  if (created) unlink(aside_);
}

ZOMReplaceResult ZOMReplaceFileBytes(const char* path, const void* data, size_t size,
                                     const ZOMReplaceOptions& options) {
  if (data == nullptr && size != 0) return fail(ZOMReplaceStep::kWriteImage, EINVAL);
  ZOMAsideFile aside;
  const ZOMReplaceResult begun = aside.begin(path, options);
  if (!begun.ok()) return begun;
  if (ZOMReplace_StepFails(ZOMReplaceStep::kWriteImage)) {
    return fail(ZOMReplaceStep::kWriteImage, 0);
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = write(aside.descriptor(), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(ZOMReplaceStep::kWriteImage, written < 0 ? errno : EIO);
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return aside.commit();
}
