/*
 * Creates, removes, renames, copies and deletes directories through POSIX calls and turns errno
 * values into status codes. The tree operations recurse: PathBuffer holds the current path,
 * DirectoryEntries the listing of one level, and classify tells what an entry is. Regular files
 * are handed to ZOMFileManager. Entries that lstat cannot read are skipped; another failure stops
 * the walk without undoing anything, so a failed copy or deletion leaves a partial result.
 * Renaming over a filled directory goes through replaceDirectory, which deletes the old tree with
 * the same walk.
 */
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zomsystem/android/zomfsutil.h"
#include "zomsystem/zomdirmanager.h"
#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomreport.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleDirManager,
                              ZOM_SOURCE_FILE("zomsystem/android/zomdirmanager_linux")};

constexpr ZOMStatus kNotFound = kReport.error(kZOMReasonNotFound);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kExists = kReport.error(kZOMReasonAlreadyExists);
constexpr ZOMStatus kNotEmpty = kReport.error(kZOMReasonDirectoryNotEmpty);
constexpr ZOMStatus kSystemCall = kReport.error(kZOMReasonSystemCall);
constexpr ZOMStatus kRenameFailed = kReport.error(kZOMReasonRenameFailed);

// Includes the terminating null, so the longest path has 4095 bytes.
constexpr uint64_t kPathCapacity = 4096;
// Access for the owner alone; the process umask can take bits away but not add any.
constexpr mode_t kDirectoryMode = 0700;

// A path buffer shared by every level of a tree walk: each level appends "/name" for an entry
// and cuts it off again, so the walk's depth costs no stack per level beyond a few words.
struct PathBuffer {
  // After a successful set, length equals strlen(text) between calls; enter relies on this to
  // restore the text.
  char text[kPathCapacity];
  size_t length = 0;

  ZOMStatus set(const char* path) {
    const ZOMStatus status = ZOMStrings_Copy8(text, kPathCapacity, path);
    length = status == ZOM_SUCCESS ? strlen(text) : 0;
    return status;
  }
  // On failure the buffer is as before the call: the separator may already be there when the name
  // does not fit, so the text is cut at the old length. To undo a success, the caller must have
  // saved the old length for leave.
  ZOMStatus enter(const char* name) {
    ZOMStatus status = ZOMStrings_Concat8(text, kPathCapacity, "/");
    if (status == ZOM_SUCCESS) status = ZOMStrings_Concat8(text, kPathCapacity, name);
    if (status != ZOM_SUCCESS) {
      leave(length);
    } else {
      length = strlen(text);
    }
    return status;
  }
  void leave(size_t previous) {
    length = previous;
    text[length] = '\0';
  }
};

// Plain byte order, so the walks visit entries in the same order whatever the locale.
int byName(const dirent** a, const dirent** b) { return strcmp((*a)->d_name, (*b)->d_name); }

bool isDotEntry(const char* name) { return strcmp(name, ".") == 0 || strcmp(name, "..") == 0; }

// The entries of a directory in name order, "." and ".." left out; released with the object.
class DirectoryEntries {
 public:
  DirectoryEntries() = default;
  DirectoryEntries(const DirectoryEntries&) = delete;
  DirectoryEntries& operator=(const DirectoryEntries&) = delete;
  // scandir allocates the array and its entries separately, so both have to be freed.
  ~DirectoryEntries() {
    for (int i = 0; i < count_; ++i) free(list_[i]);
    free(list_);
  }
  // Meant for one call per object: a second one would overwrite list_ and lose the first listing.
  ZOMStatus read(const char* directory, int line) {
    count_ = scandir(directory, &list_, nullptr, byName);
    if (count_ < 0) {
      // scandir returned -1; a count of 0 keeps the destructor and the callers' loops away from
      // the list.
      count_ = 0;
      return kReport.failErrno(errno == ENOENT ? kNotFound : kSystemCall, errno, line);
    }
    return ZOM_SUCCESS;
  }
  // Includes "." and "..", since scandir gets no filter; loops have to test skipped(i) before
  // using a name.
  int count() const { return count_; }
  const char* name(int i) const { return list_[i]->d_name; }
  bool skipped(int i) const { return isDotEntry(list_[i]->d_name); }

 private:
  dirent** list_ = nullptr;
  int count_ = 0;
};

// lstat of an entry; a failure is recorded and the entry is then skipped by the caller.
bool classify(const char* path, struct stat* info, int line) {
  // lstat does not follow symbolic links, so a link to a directory is not taken for a directory
  // and the walks do not leave the tree through it.
  if (lstat(path, info) == 0) return true;
  kReport.failErrno(errno == ENOENT ? kNotFound : kSystemCall, errno, line);
  return false;
}

// Works depth first because rmdir takes empty directories only. An entry that is neither a
// directory nor a regular file is kept; the closing ZOMDirManager_RemoveDirectory then fails with
// kNotEmpty, and that status ends the walk in the levels above too.
ZOMStatus deleteTree(PathBuffer& path) {
  const size_t base = path.length;
  ZOMStatus status = ZOM_SUCCESS;
  {
    // The listing is complete before the first deletion, so removing entries cannot disturb the
    // reading. The block frees it before the directory itself is removed.
    DirectoryEntries entries;
    status = entries.read(path.text, __LINE__);
    if (status != ZOM_SUCCESS) return status;
    for (int i = 0; i < entries.count() && status == ZOM_SUCCESS; ++i) {
      if (entries.skipped(i)) continue;
      status = path.enter(entries.name(i));
      if (status != ZOM_SUCCESS) return kReport.passOn(status, __LINE__);
      struct stat info {};
      // A failed lstat leaves status at success: the loop goes on, and the final rmdir shows
      // whether the entry still stands in the way.
      if (classify(path.text, &info, __LINE__)) {
        if (S_ISDIR(info.st_mode)) {
          status = deleteTree(path);
          if (status != ZOM_SUCCESS) kReport.passOn(status, __LINE__);
        } else if (S_ISREG(info.st_mode)) {
          status = ZOMFileManager_DeleteFile(path.text, 1);
          if (status != ZOM_SUCCESS) {
            // Adds a record with the path; the status returned stays the one from
            // ZOMFileManager_DeleteFile.
            ZOMError_SetTextAt(kReport.error(kZOMReasonAccessDenied), path.text, __LINE__,
                               kReport.sourceFile);
          }
        }
        // Anything else, a symbolic link above all, stays where it is.
      }
      path.leave(base);
    }
  }
  if (status != ZOM_SUCCESS) return status;
  return ZOMDirManager_RemoveDirectory(path.text);
}

// Identity of the top destination of a copy, so that a destination inside the source is not
// copied into itself again and again.
struct CopyTarget {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};

ZOMStatus copyTree(PathBuffer& source, PathBuffer& destination, uint32_t overwrite,
                   CopyTarget& target) {
  ZOMStatus status = ZOMDirManager_MakeDirectory(destination.text);
  // With overwrite an existing destination is merged into: entries found only there stay.
  if (status != ZOM_SUCCESS && (status != kExists || overwrite == 0)) return status;
  // Taken at the top level once the directory exists, then passed down by reference. Copying /a to
  // /a/b first creates /a/b, which then turns up in the listing of /a; its device and inode match,
  // so it is skipped. Otherwise the copy would descend into /a/b/b and on until the path no longer
  // fits.
  if (!target.known) {
    struct stat info {};
    if (stat(destination.text, &info) == 0) target = {info.st_dev, info.st_ino, true};
  }
  DirectoryEntries entries;
  status = entries.read(source.text, __LINE__);
  if (status != ZOM_SUCCESS) return status;
  const size_t sourceBase = source.length;
  const size_t destinationBase = destination.length;
  for (int i = 0; i < entries.count() && status == ZOM_SUCCESS; ++i) {
    if (entries.skipped(i)) continue;
    status = source.enter(entries.name(i));
    if (status == ZOM_SUCCESS) status = destination.enter(entries.name(i));
    // enter restores the buffer it could not extend, but source still has to be cut back when
    // destination was the one that failed.
    if (status != ZOM_SUCCESS) {
      source.leave(sourceBase);
      return kReport.passOn(status, __LINE__);
    }
    struct stat info {};
    if (classify(source.text, &info, __LINE__)) {
      const bool isTarget =
          target.known && info.st_dev == target.device && info.st_ino == target.inode;
      // Symbolic links, other special files and the target itself match neither branch and are
      // left out without an error.
      if (S_ISDIR(info.st_mode) && !isTarget) {
        status = copyTree(source, destination, overwrite, target);
      } else if (S_ISREG(info.st_mode)) {
        status = ZOMFileManager_CopyFile(source.text, destination.text, overwrite);
      }
      if (status != ZOM_SUCCESS) kReport.passOn(status, __LINE__);
    }
    source.leave(sourceBase);
    destination.leave(destinationBase);
  }
  return status;
}

bool renameWithRetries(const char* from, const char* to, int* failure) {
  return zomfs::retry([&] { return rename(from, to) == 0; }, failure);
}

// Replaces the non-empty directory `to` by `from`: the old one is moved aside first and deleted
// only once `from` stands in its place.
ZOMStatus replaceDirectory(const char* from, const char* to) {
  char aside[kPathCapacity];
  if (!zomfs::asideName(aside, sizeof aside, to, "old")) {
    return kReport.failErrno(kRenameFailed, errno, __LINE__);
  }
  // With to = /data, /data is moved to aside, from becomes /data and aside is deleted. Between the
  // two renames nothing stands at /data.
  if (rename(to, aside) != 0) return kReport.failErrno(kRenameFailed, errno, __LINE__);
  int failure = 0;
  if (!renameWithRetries(from, to, &failure)) {
    // Puts the old directory back. The report uses failure, which was filled before this call, so
    // an error of this rename cannot replace it.
    rename(aside, to);
    return kReport.failErrno(kRenameFailed, failure, __LINE__);
  }
  // The move is done; an old entry that cannot go (a symbolic link) stays behind in the hidden
  // sibling and is recorded, but the caller's directory is in place.
  ZOMDirManager_DeleteDirectoryTree(aside);
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

ZOMStatus ZOMDirManager_DirectoryExists(const char* path, uint32_t* exists) {
  if (path == nullptr || exists == nullptr) return kReport.fail(kNullArgument, __LINE__);
  const int failure = zomfs::existsAs(path, S_IFDIR, exists);
  if (failure != 0) return kReport.failErrno(kSystemCall, failure, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMDirManager_MakeDirectory(const char* path) {
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (mkdir(path, kDirectoryMode) == 0) return ZOM_SUCCESS;
  // Saved at once, because later calls may change errno. ENOENT here means that a parent directory
  // is missing.
  const int failure = errno;
  if (failure == ENOENT) return kReport.failErrno(kNotFound, failure, __LINE__);
  if (failure == EEXIST) return kReport.failErrno(kExists, failure, __LINE__);
  return kReport.failErrno(kSystemCall, failure, __LINE__);
}

// Succeeds when at least one directory was created and gives kExists when the whole path was
// already there. For "/data/a/b" it tests, and makes if missing, "/data", "/data/a" and
// "/data/a/b" in turn. A failure midway keeps the directories made so far.
ZOMStatus ZOMDirManager_CreateDirectory(const char* path) {
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (*path == '\0') return kReport.fail(kReport.error(kZOMReasonInvalidArgument), __LINE__);
  if (strlen(path) >= kPathCapacity)
    return kReport.fail(kReport.error(kZOMReasonBufferTooSmall), __LINE__);
  char prefix[kPathCapacity];
  size_t length = 0;
  size_t i = 0;
  // A leading separator belongs to the first component, which then starts at the root.
  if (ZOMStrings_IsSeparator(path[0]) != 0) prefix[length++] = path[i++];
  bool created = false;
  for (;; ++i) {
    const char c = path[i];
    // The end of the string closes the last component as a separator does. The prefix keeps its
    // separators, so a doubled or trailing one just tests the same directory again.
    if (c == '\0' || ZOMStrings_IsSeparator(c) != 0) {
      prefix[length] = '\0';
      uint32_t exists = 0;
      ZOMStatus status = ZOMDirManager_DirectoryExists(prefix, &exists);
      if (status == ZOM_SUCCESS && exists == 0) {
        created = true;
        status = ZOMDirManager_MakeDirectory(prefix);
      }
      if (status != ZOM_SUCCESS) return status;
    }
    if (c == '\0') break;
    prefix[length++] = c;
  }
  return created ? ZOM_SUCCESS : kReport.fail(kExists, __LINE__);
}

ZOMStatus ZOMDirManager_RemoveDirectory(const char* path) {
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (rmdir(path) == 0) return ZOM_SUCCESS;
  const int failure = errno;
  if (failure == ENOENT) return kReport.failErrno(kNotFound, failure, __LINE__);
  // POSIX lets rmdir report a filled directory with either value.
  if (failure == ENOTEMPTY || failure == EEXIST)
    return kReport.failErrno(kNotEmpty, failure, __LINE__);
  return kReport.failErrno(kSystemCall, failure, __LINE__);
}

ZOMStatus ZOMDirManager_DeleteDirectoryTree(const char* path) {
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  PathBuffer buffer;
  const ZOMStatus status = buffer.set(path);
  if (status != ZOM_SUCCESS) return kReport.passOn(status, __LINE__);
  return deleteTree(buffer);
}

ZOMStatus ZOMDirManager_RenameDirectory(const char* from, const char* to, uint32_t overwrite) {
  if (from == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint32_t exists = 0;
  // Also rejects a null to, which is why from alone is tested above.
  const ZOMStatus status = ZOMDirManager_DirectoryExists(to, &exists);
  if (status != ZOM_SUCCESS) return status;
  if (exists != 0) {
    if (overwrite == 0) return kReport.fail(kExists, __LINE__);
    // rename replaces an empty directory in one step; only a full one needs moving aside.
    if (rename(from, to) == 0) return ZOM_SUCCESS;
    // Other errors fall through to the retried rename below, whose outcome is then reported.
    if (errno == ENOTEMPTY || errno == EEXIST) return replaceDirectory(from, to);
  }
  int failure = 0;
  if (renameWithRetries(from, to, &failure)) return ZOM_SUCCESS;
  return kReport.failErrno(kRenameFailed, failure, __LINE__);
}

ZOMStatus ZOMDirManager_MoveDirectory(const char* from, const char* to, uint32_t overwrite) {
  return ZOMDirManager_RenameDirectory(from, to, overwrite);
}

ZOMStatus ZOMDirManager_CopyDirectoryTree(const char* source, const char* destination,
                                          uint32_t overwrite) {
  if (source == nullptr || destination == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint32_t exists = 0;
  ZOMStatus status = ZOMDirManager_DirectoryExists(source, &exists);
  if (status != ZOM_SUCCESS) return status;
  PathBuffer from;
  PathBuffer to;
  status = from.set(source);
  if (status == ZOM_SUCCESS) status = to.set(destination);
  if (status != ZOM_SUCCESS) return kReport.passOn(status, __LINE__);
  CopyTarget target;
  return copyTree(from, to, overwrite, target);
}

}  // extern "C"
