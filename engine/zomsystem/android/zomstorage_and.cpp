#include <errno.h>
#include <sys/statvfs.h>

#include "zomsysmem/zomerror.h"
#include "zomsystem/zomstorage.h"

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/android/zomstorage_and");

constexpr ZOMStatus error(uint32_t reason) { return ZOM_STATUS_ERROR(kZOMModuleStorage, reason); }

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

}  // namespace

extern "C" {

ZOMStatus ZOMStorage_GetFreeSpace(const char* path, uint64_t* bytes) {
  if (path == nullptr || bytes == nullptr) return fail(error(kZOMReasonNullArgument), __LINE__);
  if (*path == '\0') return fail(error(kZOMReasonNotFound), __LINE__);
  struct statvfs info {};
  if (statvfs(path, &info) != 0) {
    const int failure = errno;
    return ZOMError_SetExtraAt(error(failure == ENOENT ? kZOMReasonNotFound : kZOMReasonSystemCall),
                               static_cast<uint32_t>(failure), __LINE__, kSourceFile);
  }
  *bytes = static_cast<uint64_t>(info.f_bfree) * static_cast<uint64_t>(info.f_bsize);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMStorage_GetFreeSpaceForPath(const ZOMFilePath* path, uint64_t* bytes) {
  char directory[kZOMFilePathCapacity];
  uint64_t size = sizeof directory;
  const ZOMStatus status = ZOMFilePath_GetDirectory(path, directory, &size);
  if (status != ZOM_SUCCESS) return status;
  return ZOMStorage_GetFreeSpace(directory, bytes);
}

}  // extern "C"
