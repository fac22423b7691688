/*
 * Reports the free bytes of the file system that holds a path. The ZOMFilePath form reduces its
 * argument to a directory and hands that to the string form, which does the system call.
 */
#include <errno.h>
#include <sys/statvfs.h>

#include "zomsystem/zomreport.h"
#include "zomsystem/zomstorage.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleStorage,
                              ZOM_SOURCE_FILE("zomsystem/android/zomstorage_and")};

}  // namespace

extern "C" {

ZOMStatus ZOMStorage_GetFreeSpace(const char* path, uint64_t* bytes) {
  if (path == nullptr || bytes == nullptr)
    return kReport.fail(kReport.error(kZOMReasonNullArgument), __LINE__);
  if (*path == '\0') return kReport.fail(kReport.error(kZOMReasonNotFound), __LINE__);
  struct statvfs info {};
  if (statvfs(path, &info) != 0) {
    // Kept first, because the reporting calls may change errno.
    const int failure = errno;
    return kReport.failErrno(
        kReport.error(failure == ENOENT ? kZOMReasonNotFound : kZOMReasonSystemCall), failure,
        __LINE__);
  }
  *bytes = static_cast<uint64_t>(info.f_bfree) * static_cast<uint64_t>(info.f_bsize);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMStorage_GetFreeSpaceForPath(const ZOMFilePath* path, uint64_t* bytes) {
  char directory[kZOMFilePathCapacity];
  // Goes in as the capacity of the directory buffer.
  uint64_t size = sizeof directory;
  const ZOMStatus status = ZOMFilePath_GetDirectory(path, directory, &size);
  // Passed on as it is, and bytes is left untouched.
  if (status != ZOM_SUCCESS) return status;
  return ZOMStorage_GetFreeSpace(directory, bytes);
}

}  // extern "C"
