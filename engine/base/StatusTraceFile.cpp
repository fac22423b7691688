/*
 * Wraps one system-layer text file whose pointer, file_, doubles as the open state: the writes and
 * close test it for null first. openForAppend closes an earlier file before it opens the next, and
 * drops the status of that close.
 */
#include "StatusTraceFile.h"

#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomtextfile.h"

namespace {

constexpr uint32_t kAppendMode =
    kZOMTextAccessAppend | kZOMTextLineEndCrLf | kZOMTextEncodingDetect;  // 0x2014
constexpr ZOMStatus kNotOpen = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonWrongState);

}  // namespace

StatusTraceFile::~StatusTraceFile() { close(); }

ZOMStatus StatusTraceFile::openForAppend(const char* path) {
  close();
  const ZOMStatus status =
      ZOMTextFile_CreateAndOpen(&file_, ZOMSystem_GetAllocator(), path, kAppendMode);
  // A failed open may leave an object behind; it is destroyed here, since a non-null file_ means
  // open.
  if (ZOM_STATUS_FAILED(status) && file_ != nullptr) ZOMTextFile_Destroy(&file_);
  return status;
}

ZOMStatus StatusTraceFile::write8(const char* text, size_t count) {
  if (file_ == nullptr) return kNotOpen;
  if (count == 0) return ZOM_SUCCESS;
  uint64_t written = 0;
  return ZOMTextFile_Write8(file_, text, count, &written);
}

ZOMStatus StatusTraceFile::writeLine8(const char* text, size_t count) {
  if (file_ == nullptr) return kNotOpen;
  uint64_t written = 0;
  return ZOMTextFile_WriteLine8(file_, text, count, &written);
}

ZOMStatus StatusTraceFile::close() {
  if (file_ == nullptr) return ZOM_SUCCESS;
  const ZOMStatus closed = ZOMTextFile_Close(file_, kZOMTextCloseKeep);
  // After a failed keeping close the changes are given up; the first failure is still the status
  // returned.
  if (ZOM_STATUS_FAILED(closed)) ZOMTextFile_Close(file_, kZOMTextCloseDiscard);
  const ZOMStatus destroyed = ZOMTextFile_Destroy(&file_);
  return ZOM_STATUS_FAILED(closed) ? closed : destroyed;
}
