/*
 * Answers the shared memory calls on a platform without shared memory: opening and closing record
 * an error with its source line, and the address lookup gives null.
 */
#include "zomsysmem/zommemoryshare.h"

#include "zomsysmem/zomerror.h"

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsysmem/android/zommemoryshare");
constexpr ZOMStatus kNullHandle = ZOM_STATUS_ERROR(kZOMModuleMemoryShare, kZOMReasonNullArgument);
constexpr ZOMStatus kUnavailable = ZOM_STATUS_ERROR(kZOMModuleMemoryShare, kZOMReasonNotSupported);

}  // namespace

extern "C" {

ZOMStatus ZOMMemoryShare_Open(ZOMMemoryShare** handle, ZOMAllocator*, const char*, uint64_t*,
                              int32_t, int32_t) {
  // The null check comes first so that a bad argument gets its own code. The caller's pointer is
  // not written in either case.
  if (handle == nullptr) return ZOMError_SetAt(kNullHandle, __LINE__, kSourceFile);
  return ZOMError_SetAt(kUnavailable, __LINE__, kSourceFile);
}

void* ZOMMemoryShare_GetAddress(ZOMMemoryShare*) { return nullptr; }

ZOMStatus ZOMMemoryShare_Close(ZOMMemoryShare* handle, ZOMAllocator*) {
  if (handle == nullptr) return ZOMError_SetAt(kNullHandle, __LINE__, kSourceFile);
  return ZOMError_SetAt(kUnavailable, __LINE__, kSourceFile);
}

}  // extern "C"
