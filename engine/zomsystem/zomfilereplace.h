// Replacing a file safely, the one way every writer of this system replaces a file: the new
// contents go into a new file beside the old one, which is synced and renamed over the old file
// only once complete, so that a failure at any step (or a crash) leaves the old file whole under
// its name and no stray file behind.
//
// The new file has a name of its own in the target's folder, made and created in one exclusive
// step, so that two replacements of one file never write into each other's file and the final
// rename stays on one file system (and so is atomic). A symbolic link stays a link: the file it
// names is replaced. A replaced file keeps its permission bits; a new one gets the mode of the
// options (before the umask). A directory is never replaced.
//
// Commit, in order (a failure before the rename into place changes nothing on disk):
//   1. give the new file the old one's permission bits, sync it to the disk and close it;
//   2. with a backup name, while an old file is there: keep the old file under the backup name,
//      as a second hard link, so that the target keeps its name throughout (a stale backup is
//      replaced). Where the file system has no hard links, the old file is renamed to the backup
//      name instead, and for the moment until step 3 it is whole only under that name;
//   3. rename the new file over the target, one atomic step. Failing, the backup link is removed,
//      or the old file renamed back from the backup name;
//   4. sync the folder, so that the rename itself survives a power cut (its failure loses
//      nothing and is not reported);
//   5. remove the backup. Failing, the new file is in place and the old one stays as the backup.
//
// Every step but the folder's sync asks the process-wide fault hook first, so that tests can make
// any step of any writer fail as the system would have failed it.
#ifndef ZOMSYSTEM_ZOMFILEREPLACE_H
#define ZOMSYSTEM_ZOMFILEREPLACE_H

#include <limits.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zomreport.h"

// The steps of a replacement, in their order. Writers that collect the new contents in memory or
// write them through a handle of their own ask for their steps too (ZOMReplace_StepFails), so
// that one hook reaches every step of every writer.
enum class ZOMReplaceStep {
  kGrowBuffer,       // enlarging the memory the new contents are collected in (a writer's step)
  kLockTarget,       // proving the old file could be written in place, and taking its lock
  kOpenHandle,       // creating the new file, or a writer opening its handle on the target
  kWriteImage,       // writing the new contents
  kCloseHandle,      // forcing the new file to the disk and closing it
  kRenameToBackup,   // keeping the old file under its backup name, by either way below
  kLinkBackup,       // the backup as a hard link; failing, the old file is renamed to the backup
  kRenameIntoPlace,  // new file -> target
  kRestoreBackup,    // backup name -> renamed old file, after the new file could not take its
                     // place
  kDeleteBackup,
  // The data-file adapter's own file and folder operations (engine/base/ZOMPal.h), each asked
  // once before it runs, so that a test can fail the n-th operation of a longer run (an
  // installation moving files between folders) and see what it leaves.
  kCreateFolder,
  kDeleteFolder,
  kDeleteFile,
  kRenameFile,
  kCopyFile,
};

// Returns true to make the step fail. Only tests install a hook. It is process-wide and
// unguarded: install and remove it while no replacement runs on another thread.
using ZOMReplaceFaultHook = bool (*)(ZOMReplaceStep step, void* user);

// Null removes the hook.
void ZOMReplace_SetFaultHook(ZOMReplaceFaultHook hook, void* user);
// True when the installed hook makes this step fail.
bool ZOMReplace_StepFails(ZOMReplaceStep step);

// What a replacement demands of the old file before it starts.
enum class ZOMReplaceGuard {
  kNone,
  // The old file could be written in place (a file that could not be is not replaced either).
  kWritable,
  // As kWritable, and the old file's exclusive advisory lock is held until the commit or the
  // abandon, as a binary file opened for writing would hold it: a holder of that lock keeps the
  // file from being replaced under it, and is kept out while the replacement is under way.
  kLocked,
};

struct ZOMReplaceOptions {
  mode_t newFileMode = 0666;  // for a file that did not exist, before the umask
  ZOMReplaceGuard guard = ZOMReplaceGuard::kNone;
  // The new file's name: the prefix and six characters; null: "." + the target's name + ".copy"
  // and sixteen hexadecimal digits.
  const char* prefix = nullptr;
};

struct ZOMReplaceResult {
  int error = 0;  // errno of the failed step (EIO where the fault hook failed it); 0: success
  ZOMReplaceStep step = ZOMReplaceStep::kOpenHandle;  // the failed step

  bool ok() const { return error == 0; }
};

// One replacement: the new file beside the target, from begin until commit or abandon. The
// writer fills the new file through descriptor() or through a handle of its own on path(), whose
// buffers it flushes before the commit; the commit syncs the file whichever way it was written.
// Not thread-safe: one replacement belongs to one thread at a time.
class ZOMAsideFile {
 public:
  ZOMAsideFile() = default;
  ~ZOMAsideFile() { abandon(); }
  ZOMAsideFile(const ZOMAsideFile&) = delete;
  ZOMAsideFile& operator=(const ZOMAsideFile&) = delete;

  // Checks the old file as the guard demands and creates the new, empty file beside it, open
  // for reading and writing. Abandons a replacement that was under way first. Failures: an empty
  // or too long path, or a directory at the target (kOpenHandle); the guard (kLockTarget, EACCES
  // when the old file cannot be written, EWOULDBLOCK when its lock is held elsewhere); creating
  // the new file (kOpenHandle).
  ZOMReplaceResult begin(const char* path, const ZOMReplaceOptions& options = {});
  // The new file while the replacement is under way: its descriptor (the replacement's own,
  // -1 once synced and closed) and its path.
  int descriptor() const { return descriptor_; }
  const char* path() const { return aside_; }
  // The file being replaced: the path given to begin, or the file its symbolic link names.
  const char* target() const { return target_; }
  bool active() const { return active_; }
  // Puts the new file in place (steps above), keeping the old one under backup (when not null)
  // while it does. A failure before the rename leaves the replacement under way, so the commit
  // may be tried again, or the replacement abandoned; once the new file is in place (also when
  // only the backup's removal failed, step kDeleteBackup) the replacement is over.
  ZOMReplaceResult commit(const char* backup = nullptr);
  // Closes and removes the new file and lets the lock go; the old file stays as it was. Does
  // nothing when no replacement is under way.
  void abandon();

 private:
  ZOMReplaceResult guard(ZOMReplaceGuard guard);
  ZOMReplaceResult sync();
  ZOMReplaceResult rename(const char* backup, bool* kept);
  void releaseLock();
  // Forgets the new file without removing it: it is in place, or was never made.
  void finish();

  int descriptor_ = -1;
  int lockDescriptor_ = -1;
  bool active_ = false;
  bool keepMode_ = false;  // a file is replaced, whose permission bits are mode_
  mode_t mode_ = 0;
  char target_[PATH_MAX] = {};
  char aside_[PATH_MAX] = {};
};

// Replaces path by the size bytes at data, in one replacement.
ZOMReplaceResult ZOMReplaceFileBytes(const char* path, const void* data, size_t size,
                                     const ZOMReplaceOptions& options = {});

// The replacement of a file by a binary file of the system layer, used by the memory file's save
// and by the text files that create, empty or write back a file. It holds the old file's lock
// (ZOMReplaceGuard::kLocked) while it is under way.
struct ZOMFileReplacement {
  ZOMFileReplacement() = default;
  ~ZOMFileReplacement() { abandon(); }
  ZOMFileReplacement(const ZOMFileReplacement&) = delete;
  ZOMFileReplacement& operator=(const ZOMFileReplacement&) = delete;

  // Opens the new file as a binary file with openFlags (write, or read and write). Failures: the
  // binary file's codes, or the reporter's module with reason 0x1B (the old file cannot be
  // written) or 0x22 (a system call, errno recorded; a lock held elsewhere gives EWOULDBLOCK).
  // The failures of its own system calls are recorded through the reporter, or only returned
  // when it has no source file.
  ZOMStatus begin(const char* path, uint32_t openFlags, ZOMAllocator* allocator,
                  ZOMReporter reporter);
  // The new file while the replacement is under way; null otherwise.
  ZOMBinaryFile* file() const { return file_; }
  // Flushes the new file and commits the replacement; then closes the file. A failure before the
  // rename (reason 0x0C when the rename itself fails) changes nothing: commit may be tried
  // again, or the replacement abandoned.
  ZOMStatus commit();
  // Closes and removes the new file; the old one stays as it was. Does nothing when no
  // replacement is under way.
  void abandon();

 private:
  ZOMStatus fail(const ZOMReplaceResult& result, int line) const;

  ZOMReporter reporter_{};
  ZOMBinaryFile* file_ = nullptr;
  ZOMAsideFile aside_;
};

// Destroys a binary file, also when its close fails: the handle is gone after a failed close, so
// the second attempt frees the object. Returns the status of the first attempt.
inline ZOMStatus ZOMDestroyBinaryFile(ZOMBinaryFile** file) {
  const ZOMStatus status = ZOMBinaryFile_Destroy(file);
  if (*file != nullptr) ZOMBinaryFile_Destroy(file);
  return status;
}

// Replaces path by what fill (ZOMStatus(ZOMBinaryStream*)) writes into the new file's stream.
template <typename Fill>
ZOMStatus ZOMReplaceFile(const char* path, ZOMAllocator* allocator, ZOMReporter reporter,
                         Fill&& fill) {
  ZOMFileReplacement replacement;
  ZOMStatus status = replacement.begin(path, kZOMBinaryFileWrite, allocator, reporter);
  if (status != ZOM_SUCCESS) return status;
  status = fill(ZOMBinaryFile_AsStream(replacement.file()));
  if (status != ZOM_SUCCESS) return status;
  return replacement.commit();
}

#endif  // ZOMSYSTEM_ZOMFILEREPLACE_H
