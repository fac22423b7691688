// Replacing a file safely: the new contents go into a new file beside the old one, which is synced
// and renamed over the old file only once complete, so that a failure at any step (or a crash)
// leaves the old file whole and no stray file behind. Used by the memory file's save and by the
// text files that create, empty or write back a file.
//
// While a replacement is under way it holds the exclusive advisory lock of the file it replaces,
// as a binary file opened for writing would, so a holder of that lock keeps the file from being
// replaced under it. A file that could not be written in place is not replaced either. A symbolic
// link stays a link: the file it names is replaced.
#ifndef ZOMSYSTEM_ANDROID_ZOMFILEREPLACE_H
#define ZOMSYSTEM_ANDROID_ZOMFILEREPLACE_H

#include <limits.h>
#include <sys/types.h>

#include <cstdint>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zomreport.h"

struct ZOMFileReplacement {
  ZOMFileReplacement() = default;
  ~ZOMFileReplacement() { abandon(); }
  ZOMFileReplacement(const ZOMFileReplacement&) = delete;
  ZOMFileReplacement& operator=(const ZOMFileReplacement&) = delete;

  // Takes the lock of the file at path when there is one and opens a new, empty file beside it
  // as a binary file with openFlags (write, or read and write). Failures: the binary file's codes,
  // or the reporter's module with reason 0x1B (the old file cannot be written) or 0x22 (a system
  // call, errno recorded; a lock held elsewhere gives EWOULDBLOCK). The failures of its own system
  // calls are recorded through the reporter, or only returned when it has no source file.
  ZOMStatus begin(const char* path, uint32_t openFlags, ZOMAllocator* allocator,
                  ZOMReporter reporter);
  // The new file while the replacement is under way; null otherwise.
  ZOMBinaryFile* file() const { return file_; }
  // Flushes and syncs the new file, gives it the permission bits of the file it replaces and
  // renames it over that file; then closes it and lets the lock go. A failure before the rename
  // (reason 0x0C when the rename itself fails) changes nothing: commit may be tried again, or the
  // replacement abandoned.
  ZOMStatus commit();
  // Closes and removes the new file; the old one stays as it was. Does nothing when no
  // replacement is under way.
  void abandon();

 private:
  ZOMStatus fail(uint32_t reason, int error, int line) const;
  void releaseLock();

  ZOMReporter reporter_{};
  ZOMBinaryFile* file_ = nullptr;
  int lockDescriptor_ = -1;
  bool replacing_ = false;
  mode_t mode_ = 0;
  char target_[PATH_MAX] = {};
  char aside_[PATH_MAX] = {};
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

#endif  // ZOMSYSTEM_ANDROID_ZOMFILEREPLACE_H
