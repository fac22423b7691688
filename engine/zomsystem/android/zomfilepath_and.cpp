/*
 * Fills a path object with a known directory, a resolved absolute path or a fresh temporary name.
 * The text comes from the system context, realpath or mkstemp and goes in through setText, which
 * keeps text and length in step. The directory setters empty the path when there is no directory
 * or its copy fails; the other two functions leave the old text in place when they fail.
 */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomfilepath.h"
#include "zomsystem/zomfilepath_internal.h"
#include "zomsystem/zomreport.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleFilePath,
                              ZOM_SOURCE_FILE("zomsystem/android/zomfilepath_and")};

constexpr ZOMStatus kNullHandle = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kDoesNotFit = kReport.error(kZOMReasonOutOfRange);
constexpr ZOMStatus kSystemCall = kReport.error(kZOMReasonSystemCall);

// The directory setters need room for any directory the context can hold.
constexpr uint64_t kDirectoryCapacity = 4095;
// The slash, the six X and the terminator take 8 of these bytes, so directory and prefix together
// get at most 4088.
constexpr uint64_t kTemplateCapacity = 4096;

// Replaces the text by source, which must be shorter than the capacity; the string copy's status
// when it is not (the text is then left as it was).
ZOMStatus setText(ZOMFilePath* path, const char* source) {
  const ZOMStatus status =
      ZOMStrings_Copy8(path->text(), static_cast<uint64_t>(path->capacity), source);
  if (status != ZOM_SUCCESS) return status;
  path->length = strlen(path->text());
  return ZOM_SUCCESS;
}

ZOMStatus setDirectory(ZOMFilePath* path, const char* directory, int line) {
  // The capacity is judged by the largest possible directory, not the actual one: a path of
  // capacity 1024 is refused even for "/tmp", and keeps its text. The line is the caller's, so the
  // report points there.
  if (path->capacity < kDirectoryCapacity) return kReport.fail(kDoesNotFit, line);
  if (directory == nullptr) {
    path->truncate(0);
    return kReport.fail(kNullArgument, line);
  }
  const ZOMStatus status = setText(path, directory);
  if (status != ZOM_SUCCESS) path->truncate(0);
  return status;
}

// The template directory/prefixXXXXXX in a buffer of kTemplateCapacity bytes.
ZOMStatus buildTemplate(char* buffer, const char* directory, const char* prefix) {
  ZOMStatus status = ZOMStrings_Copy8(buffer, kTemplateCapacity, directory);
  if (status == ZOM_SUCCESS) status = ZOMStrings_Concat8(buffer, kTemplateCapacity, "/");
  if (status == ZOM_SUCCESS) status = ZOMStrings_Concat8(buffer, kTemplateCapacity, prefix);
  if (status == ZOM_SUCCESS) status = ZOMStrings_Concat8(buffer, kTemplateCapacity, "XXXXXX");
  return status;
}

}  // namespace

extern "C" {

ZOMStatus ZOMFilePath_SetTempDirectory(ZOMFilePath* path) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  return setDirectory(path, ZOMSystem_GetTempDirectory(), __LINE__);
}

ZOMStatus ZOMFilePath_SetSystemDirectory(ZOMFilePath* path, uint32_t kind) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  switch (kind) {
    case kZOMSystemDirectoryTemp:
      return setDirectory(path, ZOMSystem_GetTempDirectory(), __LINE__);
    case kZOMSystemDirectoryWorking:
      return setDirectory(path, ZOMSystem_GetWorkingDirectory(), __LINE__);
    default:
      return kReport.fail(kReport.error(kZOMReasonNotSupported), __LINE__);
  }
}

ZOMStatus ZOMFilePath_SetAbsolute(ZOMFilePath* path, const char* text) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (text == nullptr) return kReport.fail(kNullArgument, __LINE__);
  char resolved[PATH_MAX];
  // realpath needs the named file to exist, resolves links and takes a relative text from the
  // process's working directory. It writes to a local buffer, so a failure leaves the path
  // unchanged.
  if (realpath(text, resolved) == nullptr) {
    return kReport.failErrno(kReport.error(kZOMReasonFailed), errno, __LINE__);
  }
  if (strlen(resolved) > path->capacity) return kReport.fail(kDoesNotFit, __LINE__);
  return setText(path, resolved);
}

ZOMStatus ZOMFilePath_MakeTempFileName(ZOMFilePath* path, const char* directory,
                                       const char* prefix) {
  if (path == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (prefix == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (directory != nullptr) {
    struct stat info {};
    if (stat(directory, &info) != 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
    // The stat succeeded and set no errno, so ENOTDIR is supplied by hand.
    if (!S_ISDIR(info.st_mode)) return kReport.failErrno(kSystemCall, ENOTDIR, __LINE__);
  } else {
    directory = ZOMSystem_GetTempDirectory();
    if (directory == nullptr) return kReport.fail(kNullArgument, __LINE__);
  }
  // mkstemp works on the full template alone, so TMPDIR plays no part and the process
  // environment, which other threads may be reading, is left alone.
  char name[kTemplateCapacity];
  // "/tmp" and "zom" give "/tmp/zomXXXXXX"; mkstemp then replaces the six X in place and creates
  // the file, which shows that the name was free.
  const ZOMStatus built = buildTemplate(name, directory, prefix);
  if (built != ZOM_SUCCESS) return built;
  const int fd = mkstemp(name);
  if (fd < 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  close(fd);
  // Only the name is wanted. Removing the file before setText means a name that does not fit the
  // path leaves no file behind; the caller creates its own file under the name.
  unlink(name);
  return setText(path, name);
}

}  // extern "C"
