// ZOMPalFile: opening, loading, reading and writing the memory image, and the committing close
// with its safe rewrite.
//
// Commit of an image (ZOMPal_CloseFileEx):
//   1. open the handle: on the target itself when it does not exist yet, else on a temporary
//      file "QVR" + six characters that the system layer's replacement (zomsystem/zomfilereplace.h)
//      creates in the target's own folder (so that the renames below stay on one file system and
//      are atomic);
//   2. write the image, flush it and force it to the disk, close the handle;
//   3. with a temporary file: the replacement keeps the old file under its backup name (a second
//      hard link, so the target keeps its name; without hard links a rename), renames the
//      temporary file over the target (one atomic step) and deletes the backup.
// A failure at 1 or 2 removes what the commit created and leaves the target as it was; a failed
// swap is undone by the replacement. So at every step either the old or the new file is whole
// under the target's name (but for one moment where the file system has no hard links).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ZOMPalInternal.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr char kTempPrefix[] = "QVR";
constexpr char kBackupLetter = 'b';

// Open flags of the system layer's binary files.
constexpr uint32_t kOpenRead = kZOMBinaryFileRead;
constexpr uint32_t kOpenUpdate = kZOMBinaryFileRead | kZOMBinaryFileWrite |
                                 kZOMBinaryFileMustExist | kZOMBinaryFileUpdate |
                                 kZOMBinaryFileLockNone;  // 111
constexpr uint32_t kOpenWrite = kZOMBinaryFileWrite;

bool modeIs(const char* mode, const char* a, const char* b) {
  return std::strcmp(mode, a) == 0 || std::strcmp(mode, b) == 0;
}

// The flags a handle opens with for the commit; 0 for a mode that is not a binary mode.
uint32_t rewriteFlags(const char* mode) {
  if (modeIs(mode, "rb", "r")) return kZOMBinaryFileRead;
  if (modeIs(mode, "rb+", "r+")) {
    return kZOMBinaryFileRead | kZOMBinaryFileWrite | kZOMBinaryFileMustExist |
           kZOMBinaryFileUpdate;
  }
  if (modeIs(mode, "wb", "w")) return kZOMBinaryFileWrite;
  if (modeIs(mode, "wb+", "w+")) return kZOMBinaryFileRead | kZOMBinaryFileWrite;
  return 0;
}

bool fileExists(const char* path) {
  uint32_t exists = 0;
  return !ZOM_STATUS_FAILED(ZOMFileManager_FileExists(path, &exists)) && exists != 0;
}

void destroyHandle(ZOMPalFile* file) {
  if (file->binaryFile != nullptr) ZOMBinaryFile_Destroy(&file->binaryFile);
  file->binaryFile = nullptr;
}

void freeImage(ZOMPalFile* file) {
  std::free(file->buffer);
  file->buffer = nullptr;
  file->size = file->position = file->capacity = 0;
}

// Removes the temporary file of an unfinished commit, so that none is ever left behind (after a
// finished one there is nothing left to remove).
void dropTempFile(ZOMPalFile* file) {
  if (file->aside != nullptr) {
    file->aside->~ZOMAsideFile();
    std::free(file->aside);
  }
  file->aside = nullptr;
  file->tempPath[0] = '\0';
  file->rewriteViaTemp = 0;
}

void freeFile(ZOMPalFile* file) {
  destroyHandle(file);
  freeImage(file);
  std::free(file);
}

// The backup name of path: the last '.' of the file name replaced by 'b', or the name's last
// character when it has no '.'. A dot in a folder name is never touched, and a name whose last
// character already is 'b' gets a 'b' appended, so the backup never names the target itself.
bool makeBackupName(const char* path, char* backup, uint32_t capacity) {
  if (ZOM_STATUS_FAILED(ZOMStrings_Copy8(backup, capacity, path))) return false;
  const size_t length = std::strlen(backup);
  if (length == 0) return false;
  const char* slash = std::strrchr(backup, '/');
  char* name = slash != nullptr ? const_cast<char*>(slash) + 1 : backup;
  if (*name == '\0') return false;
  char* dot = std::strrchr(name, '.');
  if (dot != nullptr) {
    *dot = kBackupLetter;
  } else if (backup[length - 1] != kBackupLetter) {
    backup[length - 1] = kBackupLetter;
  } else {
    const char letter[2] = {kBackupLetter, '\0'};
    if (ZOM_STATUS_FAILED(ZOMStrings_Concat8(backup, capacity, letter))) return false;
  }
  return true;
}

// Opens the handle on a new temporary file beside the target; 12 on any failure.
EngineResult openTempHandle(ZOMPalFile* file, uint32_t flags) {
  void* memory = std::malloc(sizeof(ZOMAsideFile));
  if (memory == nullptr) return kResultFileOpenFailed;
  file->aside = new (memory) ZOMAsideFile;
  ZOMReplaceOptions options;
  options.prefix = kTempPrefix;
  if (!file->aside->begin(file->path, options).ok() ||
      ZOM_STATUS_FAILED(
          ZOMStrings_Copy8(file->tempPath, sizeof file->tempPath, file->aside->path())) ||
      ZOM_STATUS_FAILED(ZOMBinaryFile_Open(file->binaryFile, file->tempPath, flags))) {
    dropTempFile(file);
    return kResultFileOpenFailed;
  }
  file->rewriteViaTemp = 1;
  return kResultSuccess;
}

// Opens the handle for a commit with the given flags: on the target when it is new, else on a
// temporary file. The handle object is made when it is missing.
EngineResult openCommitHandle(ZOMPalFile* file, uint32_t flags) {
  if (palHandleOpen(file)) return kResultSuccess;
  if (flags == 0) return kResultFileOpenFailed;
  if (file->binaryFile == nullptr &&
      ZOM_STATUS_FAILED(ZOMBinaryFile_Create(&file->binaryFile, ZOMSystem_GetAllocator()))) {
    return kResultFileOpenFailed;
  }
  if (fileExists(file->path)) return openTempHandle(file, flags);
  if (palStepFails(ZOMPalStep::kOpenHandle) ||
      ZOM_STATUS_FAILED(ZOMBinaryFile_Open(file->binaryFile, file->path, flags))) {
    return kResultFileOpenFailed;
  }
  file->createdTarget = 1;
  return kResultSuccess;
}

// Writes the whole image through the open handle from its start; false on any failure.
bool writeImage(ZOMPalFile* file) {
  if (file->size == 0) return true;
  uint64_t written = 0;
  return !palStepFails(ZOMPalStep::kWriteImage) &&
         !ZOM_STATUS_FAILED(ZOMBinaryFile_Seek(file->binaryFile, 0, 0)) &&
         !ZOM_STATUS_FAILED(
             ZOMBinaryFile_Write(file->binaryFile, file->buffer, file->size, &written)) &&
         written == file->size;
}

// Forces what the handle wrote to the disk, so that a power cut after the renames cannot find an
// empty file.
bool syncHandle(ZOMPalFile* file) {
  if ((ZOMBinaryFile_GetState(file->binaryFile) & kZOMStreamStateWritable) == 0) return true;
  return !ZOM_STATUS_FAILED(ZOMBinaryFile_Flush(file->binaryFile)) &&
         fsync(fileno(file->binaryFile->file)) == 0;
}

// Syncs and closes the handle; the handle object is destroyed in every case.
bool closeHandle(ZOMPalFile* file) {
  bool ok = true;
  if (palHandleOpen(file)) {
    ok = syncHandle(file);
    ok = !ZOM_STATUS_FAILED(ZOMBinaryFile_Close(file->binaryFile)) && ok;
  }
  destroyHandle(file);
  return ok && !palStepFails(ZOMPalStep::kCloseHandle);
}

// The adapter's result for a failed replacement.
EngineResult replaceResult(const ZOMReplaceResult& result) {
  switch (result.step) {
    case ZOMReplaceStep::kOpenHandle:
    case ZOMReplaceStep::kCloseHandle:
      return kResultFileOpenFailed;
    case ZOMReplaceStep::kRenameToBackup:
    case ZOMReplaceStep::kRenameIntoPlace:
      return kPalRenameFailed;
    default:
      return kResultBadArgument;
  }
}

// Step 3 of the commit: the written temporary file takes the target's place, its backup beside
// the target that the replacement really replaces (the file a symbolic link names).
EngineResult swapInTempFile(ZOMPalFile* file) {
  char backup[kZOMPalPathCapacity];
  EngineResult result = kResultFileOpenFailed;
  if (makeBackupName(file->aside->target(), backup, sizeof backup)) {
    const ZOMReplaceResult committed = file->aside->commit(backup);
    result = committed.ok() ? kResultSuccess : replaceResult(committed);
  }
  dropTempFile(file);
  return result;
}

// Steps 2 and 3 of the commit once the handle is open. Returns 12 for a failed write or close
// (the target keeps its old content; a target the commit created is removed again).
EngineResult finishCommit(ZOMPalFile* file) {
  const bool written = !file->dirty || file->buffer == nullptr || writeImage(file);
  const bool closed = closeHandle(file);
  if (!written || !closed) {
    file->failed = 0;
    if (file->rewriteViaTemp) dropTempFile(file);
    // A half-written new file must not pass for a saved one; a file that was there stays.
    if (file->createdTarget) ZOMFileManager_DeleteFile(file->path, 1);
    file->createdTarget = 0;
    return kResultFileOpenFailed;
  }
  // The image stays dirty until it is in place, so a later close can try again.
  return file->rewriteViaTemp ? swapInTempFile(file) : kResultSuccess;
}

// Opens the handle that a committing close writes through. A created file opens by its mode. A
// changed update file is never written over in place: its handle is closed and the image goes
// through a temporary file like a created one.
EngineResult openForCommit(ZOMPalFile* file) {
  if (file->bufferKind == kZOMPalWriteBuffer) return ZOMPal_PrepareRewrite(nullptr, file);
  if (!file->dirty || file->buffer == nullptr) return kResultSuccess;
  const bool writable = (ZOMBinaryFile_GetState(file->binaryFile) & kZOMStreamStateWritable) != 0;
  if (!writable) return kResultFileOpenFailed;  // loaded for reading only
  closeHandle(file);
  return openCommitHandle(file, kOpenWrite);
}

bool loadImage(ZOMPalFile* file) {
  uint64_t size = 0;
  if (ZOM_STATUS_FAILED(ZOMBinaryFile_Seek(file->binaryFile, 0, 0)) ||
      ZOM_STATUS_FAILED(ZOMBinaryFile_GetPosition(file->binaryFile, nullptr, &size)) ||
      size > UINT32_MAX) {
    return false;
  }
  file->bufferKind = kZOMPalReadBuffer;
  if (size == 0) return true;
  file->buffer = static_cast<uint8_t*>(std::malloc(size));
  if (file->buffer == nullptr) return false;
  uint64_t count = 0;
  if (ZOM_STATUS_FAILED(ZOMBinaryFile_Read(file->binaryFile, file->buffer, size, &count)) ||
      count != size) {
    return false;
  }
  file->size = file->capacity = static_cast<uint32_t>(size);
  file->position = 0;
  file->dirty = 0;
  return true;
}

}  // namespace

EngineResult palFlushImage(ZOMPalFile* file) {
  if (file->bufferKind == kZOMPalWriteBuffer) {
    // Into the temporary file (or the new target) that the close puts in place.
    const EngineResult opened = ZOMPal_OpenForRewrite(nullptr, file);
    if (opened != kResultSuccess) return opened;
    if (!writeImage(file) || !syncHandle(file)) {
      file->failed = 1;
      // The close commits nothing now: neither a temporary file nor a half-written new target
      // may stay behind.
      closeHandle(file);
      if (file->rewriteViaTemp) dropTempFile(file);
      if (file->createdTarget) ZOMFileManager_DeleteFile(file->path, 1);
      file->createdTarget = 0;
      return kResultWriteFailed;
    }
    file->dirty = 0;
    return kResultSuccess;
  }
  if (!file->dirty) return kResultSuccess;  // the file on disk holds the image
  EngineResult result = openForCommit(file);
  if (result == kResultSuccess) result = finishCommit(file);
  if (result != kResultSuccess) {
    file->failed = 1;
    return result;
  }
  file->dirty = 0;
  file->createdTarget = 0;
  if (ZOM_STATUS_FAILED(ZOMBinaryFile_Create(&file->binaryFile, ZOMSystem_GetAllocator())) ||
      ZOM_STATUS_FAILED(ZOMBinaryFile_Open(file->binaryFile, file->path, kOpenUpdate))) {
    file->failed = 1;
    return kResultFileOpenFailed;
  }
  return kResultSuccess;
}

void ZOMPal_SetFaultHook(ZOMPalFaultHook hook, void* user) { ZOMReplace_SetFaultHook(hook, user); }

bool palStepFails(ZOMPalStep step) { return ZOMReplace_StepFails(step); }

bool palHandleOpen(const ZOMPalFile* file) {
  return file->binaryFile != nullptr &&
         (ZOMBinaryFile_GetState(file->binaryFile) & kZOMStreamStateOpen) != 0;
}

ZOMPalContext* ZOMPal_InitContext(ZOMPalContext* context) { return context; }
ZOMPalContext* ZOMPal_ReleaseContext(ZOMPalContext* context) { return context; }

ZOMPalFile* ZOMPal_AllocFile(ZOMPalContext*, const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || rewriteFlags(mode) == 0) return nullptr;
  auto* file = static_cast<ZOMPalFile*>(std::calloc(1, sizeof(ZOMPalFile)));
  if (file == nullptr) return nullptr;
  if (ZOM_STATUS_FAILED(ZOMStrings_Copy8(file->path, sizeof file->path, path)) ||
      ZOM_STATUS_FAILED(ZOMStrings_Copy8(file->mode, sizeof file->mode, mode)) ||
      ZOM_STATUS_FAILED(ZOMBinaryFile_Create(&file->binaryFile, ZOMSystem_GetAllocator()))) {
    std::free(file);
    return nullptr;
  }
  return file;
}

ZOMPalFile* ZOMPal_OpenBuffered(ZOMPalContext* context, const char* path, const char* mode,
                                uint32_t makeWritable) {
  if (path == nullptr) return nullptr;
  ZOMPalFile* file = ZOMPal_AllocFile(context, path, mode);
  if (file == nullptr) return nullptr;
  const uint32_t flags = std::strcmp(mode, "rb") == 0    ? kOpenRead
                         : std::strcmp(mode, "rb+") == 0 ? kOpenUpdate
                                                         : 0;
  const bool ready =
      flags != 0 &&
      (makeWritable == 0 || !fileExists(path) ||
       !ZOM_STATUS_FAILED(ZOMFileManager_SetFileAccess(path, kZOMFileAccessReadWrite))) &&
      !ZOM_STATUS_FAILED(ZOMBinaryFile_Open(file->binaryFile, path, flags)) && loadImage(file);
  if (!ready) {
    freeFile(file);
    return nullptr;
  }
  return file;
}

ZOMPalFile* ZOMPal_CreateWriteBuffered(ZOMPalContext* context, const char* path, const char* mode) {
  ZOMPalFile* file = ZOMPal_AllocFile(context, path, mode);
  if (file == nullptr) return nullptr;
  file->buffer = static_cast<uint8_t*>(std::malloc(kZOMPalFirstWriteBuffer));
  if (file->buffer == nullptr) {
    freeFile(file);
    return nullptr;
  }
  file->capacity = kZOMPalFirstWriteBuffer;
  file->bufferKind = kZOMPalWriteBuffer;
  return file;
}

ZOMPalFile* ZOMPal_OpenFileForRead(ZOMPalContext* context, const char* path) {
  return ZOMPal_OpenBuffered(context, path, "rb", 0);
}

ZOMPalFile* ZOMPal_OpenFileForUpdate(ZOMPalContext* context, const char* path) {
  return ZOMPal_OpenBuffered(context, path, "rb+", 1);
}

ZOMPalFile* ZOMPal_OpenTextFileForRead(ZOMPalContext* context, const char* path) {
  ZOMPalFile* file = ZOMPal_OpenBuffered(context, path, "rb", 0);
  if (file != nullptr) file->lineMode = 1;
  return file;
}

ZOMPalFile* ZOMPal_OpenTextFileForRead8(ZOMPalContext* context, const char* path) {
  return ZOMPal_OpenTextFileForRead(context, path);
}

ZOMPalFile* ZOMPal_CreateFile(ZOMPalContext* context, const char* path) {
  return ZOMPal_CreateWriteBuffered(context, path, "wb");
}

ZOMPalFile* ZOMPal_CreateTextFile(ZOMPalContext* context, const char* path) {
  return ZOMPal_CreateTextFileWithMode(context, path, "wb");
}

ZOMPalFile* ZOMPal_CreateTextFileWithMode(ZOMPalContext* context, const char* path,
                                          const char* mode) {
  ZOMPalFile* file = ZOMPal_CreateWriteBuffered(context, path, mode);
  if (file != nullptr) file->lineMode = 1;
  return file;
}

EngineResult palWriteToImage(ZOMPalFile* file, const void* data, uint32_t length) {
  if (file->failed) return kResultWriteFailed;
  const uint64_t end = uint64_t{file->position} + length;
  if (end > file->capacity) {
    const uint64_t wanted = std::min<uint64_t>(
        std::max<uint64_t>(end + kZOMPalGrowthMargin, file->capacity + file->capacity / 2ull),
        UINT32_MAX);
    void* grown = end > UINT32_MAX || palStepFails(ZOMPalStep::kGrowBuffer)
                      ? nullptr
                      : std::realloc(file->buffer, wanted);
    if (grown == nullptr) {
      // The image is incomplete from here on: it is dropped, and the close commits nothing.
      freeImage(file);
      file->failed = 1;
      return kResultWriteFailed;
    }
    file->buffer = static_cast<uint8_t*>(grown);
    file->capacity = static_cast<uint32_t>(wanted);
  }
  // A write past the end leaves no stale bytes in the gap.
  if (file->position > file->size) {
    std::memset(file->buffer + file->size, 0, file->position - file->size);
  }
  if (length > 0) std::memcpy(file->buffer + file->position, data, length);
  file->position = static_cast<uint32_t>(end);
  file->size = std::max(file->size, file->position);
  file->dirty = 1;
  return kResultSuccess;
}

namespace {

// The direct transfers of a file without an image (an empty file opened for reading or update).
EngineResult readDirect(ZOMPalFile* file, uint32_t length, void* dst) {
  if (!palHandleOpen(file)) return kResultBadArgument;
  if (length == 0) return kResultSuccess;
  uint64_t count = 0;
  const ZOMStatus status = ZOMBinaryFile_Read(file->binaryFile, dst, length, &count);
  return ZOM_STATUS_FAILED(status) || count != length ? kResultBadData : kResultSuccess;
}

EngineResult seekDirect(ZOMPalFile* file, uint64_t offset) {
  return ZOM_STATUS_FAILED(ZOMBinaryFile_Seek(file->binaryFile, 0, static_cast<int64_t>(offset)))
             ? kResultFileOpenFailed
             : kResultSuccess;
}

uint64_t positionDirect(ZOMPalFile* file) {
  uint64_t position = 0;
  ZOMBinaryFile_GetPosition(file->binaryFile, &position, nullptr);
  return position;
}

bool rangeInImage(const ZOMPalFile* file, uint64_t offset, uint64_t length) {
  return offset <= file->size && offset + length <= file->size;
}

}  // namespace

EngineResult ZOMPal_Read(ZOMPalContext*, ZOMPalFile* file, uint32_t length, void* dst) {
  if (file == nullptr || dst == nullptr) return kResultBadArgument;
  if (file->buffer == nullptr) return readDirect(file, length, dst);
  if (!rangeInImage(file, file->position, length)) return kResultBadData;
  if (length > 0) std::memcpy(dst, file->buffer + file->position, length);
  file->position += length;
  return kResultSuccess;
}

EngineResult ZOMPal_Peek(ZOMPalContext* context, ZOMPalFile* file, uint32_t length, void* dst) {
  if (file == nullptr || dst == nullptr) return kResultBadArgument;
  if (file->buffer != nullptr) {
    const uint32_t position = file->position;
    const EngineResult result = ZOMPal_Read(context, file, length, dst);
    file->position = position;
    return result;
  }
  if (!palHandleOpen(file)) return kResultBadArgument;
  const uint64_t position = positionDirect(file);
  const EngineResult result = readDirect(file, length, dst);
  if (result != kResultSuccess) return result;
  return seekDirect(file, position);
}

EngineResult ZOMPal_ReadAt(ZOMPalContext*, ZOMPalFile* file, uint32_t offset, uint32_t length,
                           void* dst) {
  if (file == nullptr || dst == nullptr) return kResultBadArgument;
  if (file->buffer == nullptr) {
    if (!palHandleOpen(file)) return kResultBadArgument;
    const EngineResult sought = seekDirect(file, offset);
    return sought != kResultSuccess ? sought : readDirect(file, length, dst);
  }
  if (!rangeInImage(file, offset, length)) return kResultBadData;
  if (length > 0) std::memcpy(dst, file->buffer + offset, length);
  file->position = offset + length;
  return kResultSuccess;
}

EngineResult ZOMPal_PeekAt(ZOMPalContext* context, ZOMPalFile* file, uint32_t offset,
                           uint32_t length, void* dst) {
  const EngineResult result = ZOMPal_ReadAt(context, file, offset, length, dst);
  if (result != kResultSuccess) return result;
  if (file->buffer != nullptr) {
    file->position = offset;
    return kResultSuccess;
  }
  return seekDirect(file, offset);
}

EngineResult ZOMPal_GetDataAt(ZOMPalContext*, ZOMPalFile* file, uint32_t offset, uint32_t length,
                              const uint8_t** pointer) {
  if (file == nullptr || pointer == nullptr) return kResultBadArgument;
  if (file->buffer == nullptr) return kResultNotInitialised;
  if (!rangeInImage(file, offset, length)) return kResultBadArgument;
  *pointer = file->buffer + offset;
  return kResultSuccess;
}

EngineResult ZOMPal_Write(ZOMPalContext*, ZOMPalFile* file, uint32_t length, const void* src) {
  if (file == nullptr || src == nullptr) return kResultBadArgument;
  if (file->buffer != nullptr || file->failed) return palWriteToImage(file, src, length);
  if (!palHandleOpen(file)) return kResultBadArgument;
  if (length == 0) return kResultSuccess;
  uint64_t written = 0;
  if (ZOM_STATUS_FAILED(ZOMBinaryFile_Write(file->binaryFile, src, length, &written)) ||
      written != length) {
    file->failed = 1;
    return kResultWriteFailed;
  }
  return kResultSuccess;
}

EngineResult ZOMPal_WriteAt(ZOMPalContext* context, ZOMPalFile* file, uint32_t offset,
                            uint32_t length, const void* src) {
  if (file == nullptr || src == nullptr) return kResultBadArgument;
  if (file->buffer != nullptr || file->failed) {
    file->position = offset;
    return palWriteToImage(file, src, length);
  }
  if (!palHandleOpen(file)) return kResultBadArgument;
  const EngineResult sought = seekDirect(file, offset);
  return sought != kResultSuccess ? sought : ZOMPal_Write(context, file, length, src);
}

EngineResult ZOMPal_GetFileSize(ZOMPalContext*, ZOMPalFile* file, uint32_t* size) {
  if (file == nullptr || size == nullptr) return kResultBadArgument;
  *size = file->size;
  uint64_t handleSize = 0;
  if (file->buffer == nullptr && palHandleOpen(file) &&
      !ZOM_STATUS_FAILED(ZOMBinaryFile_GetSize(file->binaryFile, &handleSize))) {
    *size = static_cast<uint32_t>(std::min<uint64_t>(handleSize, UINT32_MAX));
  }
  return kResultSuccess;
}

bool ZOMPal_IsFileOpen(ZOMPalContext*, ZOMPalFile* file) {
  return file != nullptr && palHandleOpen(file);
}

EngineResult ZOMPal_OpenForRewrite(ZOMPalContext*, ZOMPalFile* file) {
  if (file == nullptr) return kResultBadArgument;
  return openCommitHandle(file, rewriteFlags(file->mode));
}

EngineResult ZOMPal_PrepareRewrite(ZOMPalContext* context, ZOMPalFile* file) {
  if (file == nullptr) return kResultBadArgument;
  if (!palHandleOpen(file) && fileExists(file->path) &&
      ZOM_STATUS_FAILED(ZOMFileManager_SetFileAccess(file->path, kZOMFileAccessReadWrite))) {
    return kResultFileOpenFailed;
  }
  return ZOMPal_OpenForRewrite(context, file);
}

EngineResult ZOMPal_FreeFile(ZOMPalContext*, ZOMPalFile** file) {
  if (file == nullptr || *file == nullptr) return kResultBadArgument;
  destroyHandle(*file);
  dropTempFile(*file);
  freeFile(*file);
  *file = nullptr;
  return kResultSuccess;
}

EngineResult ZOMPal_CloseFileEx(ZOMPalContext* context, ZOMPalFile* file, uint32_t commit,
                                uint32_t release) {
  if (file == nullptr) return kResultBadArgument;
  EngineResult result = kResultSuccess;
  if (file->bufferKind == kZOMPalReadBuffer && !palHandleOpen(file)) {
    result = kResultBadArgument;
    commit = 0;
  }
  if (commit == 0) {
    // Nothing to write.
  } else if (file->failed) {
    result = kResultFalse;
  } else {
    result = openForCommit(file);
    if (result == kResultSuccess) result = finishCommit(file);
    if (result == kResultSuccess) {
      freeFile(file);
      return kResultSuccess;
    }
    file->failed = 0;
  }
  if (release != 0) ZOMPal_FreeFile(context, &file);
  return result;
}

EngineResult ZOMPal_CloseFile(ZOMPalContext* context, ZOMPalFile* file) {
  return ZOMPal_CloseFileEx(context, file, 1, 1);
}

EngineResult ZOMPal_CloseFileNoCommit(ZOMPalContext* context, ZOMPalFile* file) {
  return ZOMPal_CloseFileEx(context, file, 0, 1);
}
