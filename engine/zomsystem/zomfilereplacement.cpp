// The replacement of a file by a binary file of the system layer (zomfilereplace.h).
#include <errno.h>

#include "zomsystem/zomfilereplace.h"

ZOMStatus ZOMFileReplacement::fail(const ZOMReplaceResult& result, int line) const {
  uint32_t reason = kZOMReasonSystemCall;
  // Step and errno are both needed: a lock held elsewhere also fails in kLockTarget, but with
  // EWOULDBLOCK, and keeps the system-call reason.
  if (result.step == ZOMReplaceStep::kLockTarget && result.error == EACCES) {
    reason = kZOMReasonNotOpenedForAccess;
  } else if (result.step == ZOMReplaceStep::kRenameIntoPlace) {
    reason = kZOMReasonRenameFailed;
  }
  const ZOMStatus code = reporter_.error(reason);
  if (reporter_.sourceFile == nullptr) return code;
  return reporter_.failErrno(code, result.error, line);
}

ZOMStatus ZOMFileReplacement::begin(const char* path, uint32_t openFlags, ZOMAllocator* allocator,
                                    ZOMReporter reporter) {
  // An earlier replacement is dropped first, so file_ is null and its lock released before the new
  // target is examined.
  abandon();
  reporter_ = reporter;
  ZOMReplaceOptions options;
  options.guard = ZOMReplaceGuard::kLocked;
  const ZOMReplaceResult begun = aside_.begin(path, options);
  if (!begun.ok()) return fail(begun, __LINE__);
  const ZOMStatus status = ZOMBinaryFile_CreateAndOpen(&file_, allocator, aside_.path(), openFlags);
  // By now the new file exists beside the target and the old file's lock is held; abandon undoes
  // both.
  if (status != ZOM_SUCCESS) abandon();
  return status;
}

ZOMStatus ZOMFileReplacement::commit() {
  if (file_ == nullptr) {
    const ZOMStatus code = reporter_.error(kZOMReasonWrongState);
    return reporter_.sourceFile == nullptr ? code : reporter_.fail(code, __LINE__);
  }
  // aside_ syncs through its own descriptor and cannot see bytes still buffered in file_, so they
  // must go out first.
  ZOMStatus status = ZOMBinaryFile_Flush(file_);
  if (status != ZOM_SUCCESS) return status;
  const ZOMReplaceResult committed = aside_.commit();
  // file_ stays open on this path, which is what lets the caller commit again.
  if (!committed.ok()) return fail(committed, __LINE__);
  // The contents are in place; what is left only lets go of the handle.
  return ZOMDestroyBinaryFile(&file_);
}

void ZOMFileReplacement::abandon() {
  if (file_ != nullptr) ZOMDestroyBinaryFile(&file_);
  aside_.abandon();
}
