#include "StatusTraceFile.h"

#include <cstdio>

namespace {

constexpr ZOMStatus kOpenFailed = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonOpenFailed);
constexpr ZOMStatus kWriteFailed = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonWriteFailed);
constexpr ZOMStatus kNotOpen = ZOM_STATUS_ERROR(kZOMModuleTextFile, kZOMReasonNotOpen);

}  // namespace

StatusTraceFile::~StatusTraceFile() { close(); }

ZOMStatus StatusTraceFile::openForAppend(const char* path) {
  if (file_ != nullptr) close();
  if (path == nullptr) return kOpenFailed;
  file_ = std::fopen(path, "ab");
  return file_ != nullptr ? ZOM_SUCCESS : kOpenFailed;
}

ZOMStatus StatusTraceFile::write8(const char* text, size_t count) {
  if (file_ == nullptr) return kNotOpen;
  if (count == 0) return ZOM_SUCCESS;
  if (text == nullptr) return kWriteFailed;
  return std::fwrite(text, 1, count, static_cast<FILE*>(file_)) == count ? ZOM_SUCCESS
                                                                         : kWriteFailed;
}

ZOMStatus StatusTraceFile::writeLine8(const char* text, size_t count) {
  const ZOMStatus status = write8(text, count);
  return status != ZOM_SUCCESS ? status : write8("\r\n", 2);
}

ZOMStatus StatusTraceFile::close() {
  if (file_ == nullptr) return ZOM_SUCCESS;
  const int closed = std::fclose(static_cast<FILE*>(file_));
  file_ = nullptr;
  return closed == 0 ? ZOM_SUCCESS : kWriteFailed;
}
