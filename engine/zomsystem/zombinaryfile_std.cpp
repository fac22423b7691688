/*
 * Carries out byte, array and block transfers on a locked file through a stdio FILE. Open leaves
 * the work to PlatformOpen, which wraps the descriptor in a FILE only after it is opened, locked
 * and, if asked, emptied. From then on the handle tells whether calls are allowed and the state
 * bits tell in which direction. Array transfers add byte swapping to the plain ones, and CopyTo is
 * ProcessRange with a callback that writes to another stream. They all share the one position of
 * the handle, so the block operations seek before each transfer.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomreport.h"
#include "zomsystem/zomstreamslot.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleBinaryFile, ZOM_SOURCE_FILE("zomsystem/zombinaryfile_std")};

// Plain codes: building one records nothing. Returning the bare code, as for length 0 or the end
// of the file, keeps it off the error stack, while kReport.fail takes the line to record with it.
constexpr ZOMStatus kNullHandle = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kInvalid = kReport.error(kZOMReasonInvalidArgument);
constexpr ZOMStatus kNotOpen = kReport.error(kZOMReasonNotOpen);
constexpr ZOMStatus kNotOpenWarning = kReport.warning(kZOMReasonNotOpen);
constexpr ZOMStatus kSystemCall = kReport.error(kZOMReasonSystemCall);
constexpr ZOMStatus kEndOfFile = kReport.error(kZOMReasonEndOfData);
constexpr ZOMStatus kNoAccess = kReport.error(kZOMReasonNotOpenedForAccess);
constexpr ZOMStatus kBadBlock = kReport.error(kZOMReasonBufferTooSmall);

// Largest block of a copy into another stream.
constexpr uint64_t kCopyStep = 8192;
// Swapped array writes go through a stack buffer of this size, one fwrite per chunk.
constexpr uint64_t kSwapChunkBytes = 512;

bool isOpen(const ZOMBinaryFile* file) { return file->file != nullptr; }

// The checks shared by the plain reads and writes, in their order. length 0 is refused without
// being recorded.
ZOMStatus checkTransfer(ZOMBinaryFile* file, const void* data, uint64_t length,
                        const uint64_t* count, uint32_t stateBit, int line) {
  if (file == nullptr) return kReport.fail(kNullHandle, line);
  if (!isOpen(file)) return kReport.fail(kNotOpen, line);
  if (data == nullptr || count == nullptr) return kReport.fail(kNullArgument, line);
  if (length == 0) return kInvalid;
  if ((file->state & stateBit) == 0) return kReport.fail(kNoAccess, line);
  return ZOM_SUCCESS;
}

// The open(2) flags and stdio mode for an open-flag word, and whether the contents go once the
// lock is held.
struct OpenMode {
  int flags;
  const char* mode;
  bool truncate;
};

// exists is the result of an earlier test and may be out of date by the time of the open. Only the
// combinations with O_CREAT can make a file; a read-only open of a missing one fails with ENOENT.
OpenMode chooseOpenMode(uint32_t openFlags, bool exists) {
  const bool read = (openFlags & kZOMBinaryFileRead) != 0;
  const bool write = (openFlags & kZOMBinaryFileWrite) != 0;
  const bool update = (openFlags & kZOMBinaryFileUpdate) != 0;
  if (!write) return {O_RDONLY, "rb", false};
  // Opened for both directions even when only write was asked for. Reads through the object are
  // still refused then, because Open sets the readable bit from the caller's flags and not from
  // this mode.
  if (update && exists) return {O_RDWR, "r+b", false};
  // Unlike fopen, fdopen does not empty a file for a "w" mode, so the third member has to ask for
  // it. With update it is false, and a file that appeared after the existence test keeps its
  // contents.
  if (read) return {O_RDWR | O_CREAT, "w+b", !update};
  return {O_WRONLY | O_CREAT, "wb", !update};
}

// Takes the lock of the open-flag word on fd: non-blocking, so a conflict fails at once.
int lockDescriptor(int fd, uint32_t openFlags) {
  switch (openFlags & kZOMBinaryFileLockMask) {
    case kZOMBinaryFileLockExclusive:
      return flock(fd, LOCK_EX | LOCK_NB);
    case kZOMBinaryFileLockShared:
      return flock(fd, LOCK_SH | LOCK_NB);
    default:
      return 0;
  }
}

// errno is stored before close, which may overwrite it. Closing the descriptor also gives up a
// lock already taken.
ZOMStatus closeOnFailure(int fd, ZOMStatus status, int* errorOut) {
  *errorOut = errno;
  close(fd);
  return status;
}

// Turns 0x1234 into 0x3412. Each value is read in full before its slot is written, which is what
// lets readArray swap in place. Any size other than 2 takes the 32-bit branch, so Value must be 2
// or 4 bytes wide.
template <typename Value>
void swapCopy(Value* destination, const Value* source, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i) {
    if constexpr (sizeof(Value) == 2) {
      destination[i] = __builtin_bswap16(source[i]);
    } else {
      destination[i] = __builtin_bswap32(source[i]);
    }
  }
}

template <typename Value>
ZOMStatus readArray(ZOMBinaryFile* file, Value* values, uint64_t count, uint64_t* countRead,
                    int line) {
  // Guards the multiplication below: 2^62 + 1 values of 4 bytes would wrap to a length of 4 and
  // pass for a tiny read.
  if (count > UINT64_MAX / sizeof(Value)) return kReport.fail(kInvalid, line);
  uint64_t bytes = 0;
  // A null countRead is handed on as null, so that Read refuses it at its usual place in the order
  // of checks. The local byte count stands in only for a real pointer.
  const ZOMStatus status = ZOMBinaryFile_Read(file, values, count * sizeof(Value),
                                              countRead != nullptr ? &bytes : nullptr);
  if (countRead == nullptr) return status;
  *countRead = bytes / sizeof(Value);
  // Control gets here after a failed read too, even one refused for a null file, hence the test.
  // Only whole values are swapped: 7 bytes read as 16-bit values count as 3, and the seventh byte
  // stays in the array as it was read.
  if (file != nullptr && file->swap != 0) swapCopy(values, values, *countRead);
  return status;
}

template <typename Value>
ZOMStatus writeArray(ZOMBinaryFile* file, const Value* values, uint64_t count, uint64_t* written,
                     int line) {
  if (file == nullptr) return kReport.fail(kNullHandle, line);
  // Without swapping, the caller's array can go to Write directly, which also makes the remaining
  // checks.
  if (file->swap == 0) {
    if (count > UINT64_MAX / sizeof(Value)) return kReport.fail(kInvalid, line);
    uint64_t bytes = 0;
    const ZOMStatus status = ZOMBinaryFile_Write(file, values, count * sizeof(Value),
                                                 written != nullptr ? &bytes : nullptr);
    if (written != nullptr) *written = bytes / sizeof(Value);
    return status;
  }
  // This path calls fwrite itself, so it repeats the checks Write would have made. It has none for
  // a zero count, which falls through the loop and succeeds with *written at 0.
  if (!isOpen(file)) return kReport.fail(kNotOpen, line);
  if (values == nullptr || written == nullptr) return kReport.fail(kNullArgument, line);
  if ((file->state & kZOMStreamStateWritable) == 0) return kReport.fail(kNoAccess, line);
  *written = 0;
  // 256 values of 16 bits or 128 of 32 bits. An array of 600 16-bit values goes out in chunks of
  // 256, 256 and 88.
  constexpr uint64_t kChunkValues = kSwapChunkBytes / sizeof(Value);
  Value chunk[kChunkValues];
  // The caller's array is never swapped in place: it may be constant data or still in use.
  while (*written < count) {
    const uint64_t n = std::min(count - *written, kChunkValues);
    swapCopy(chunk, values + *written, n);
    const size_t bytes = fwrite(chunk, 1, n * sizeof(Value), file->file);
    *written += bytes / sizeof(Value);
    // *written has already been advanced by the whole values of the short chunk: 301 bytes of
    // 32-bit values count as 75, although one more byte was taken by stdio.
    if (bytes < n * sizeof(Value))
      return kReport.failErrno(kReport.error(kZOMReasonWriteFailed), errno, line);
  }
  return ZOM_SUCCESS;
}

// Carries the target and the running total of CopyTo through the untyped context pointer of the
// block callback.
struct CopyContext {
  ZOMBinaryStream* destination;
  uint64_t total;
};

// Leaves the write-back flag at 0, so the source file is not rewritten. The count is added before
// the status is looked at, so a partly written block still shows in the total.
ZOMStatus copyChunk(uint8_t* data, uint64_t length, uint32_t /*moreBlocks*/, void* context,
                    uint32_t* /*writeBack*/) {
  auto* copy = static_cast<CopyContext*>(context);
  uint64_t written = 0;
  const ZOMStatus status = ZOMBinaryStream_Write(copy->destination, data, length, &written);
  copy->total += written;
  return status;
}

}  // namespace

extern "C" {

// Relies on the zeroed memory: a null handle means closed, a state of 0 means no open was tried,
// and a null self pointer makes the first AsStream fill the header. *file is set only on success.
ZOMStatus ZOMBinaryFile_Create(ZOMBinaryFile** file, ZOMAllocator* allocator) {
  if (file == nullptr) return kReport.fail(kNullArgument, __LINE__);
  auto* created =
      static_cast<ZOMBinaryFile*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMBinaryFile)));
  if (created == nullptr) return kReport.fail(kReport.error(kZOMReasonOutOfMemory), __LINE__);
  created->allocator = allocator;
  *file = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_CreateAndOpen(ZOMBinaryFile** file, ZOMAllocator* allocator,
                                      const char* path, uint32_t openFlags) {
  const ZOMStatus status = ZOMBinaryFile_Create(file, allocator);
  if (status != ZOM_SUCCESS) return status;
  return ZOMBinaryFile_Open(*file, path, openFlags);
}

ZOMStatus ZOMBinaryFile_Destroy(ZOMBinaryFile** file) {
  if (file == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (*file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (isOpen(*file)) {
    // After a failed close the handle is already null, so a second Destroy skips this step and
    // frees the object.
    const ZOMStatus status = ZOMBinaryFile_Close(*file);
    if (status != ZOM_SUCCESS) return status;
  }
  ZOMMemory_Free((*file)->allocator, *file);
  *file = nullptr;
  return ZOM_SUCCESS;
}

// Records nothing itself; Open does that with the status and error returned here. *errorOut stays
// 0 for failures that come from no system call of this function, such as missing access flags or a
// file that must exist and doesn't.
FILE* ZOMBinaryFile_PlatformOpen(uint32_t openFlags, const char* path, ZOMStatus* status,
                                 int* errorOut) {
  *errorOut = 0;
  if ((openFlags & (kZOMBinaryFileRead | kZOMBinaryFileWrite)) == 0) {
    *status = kInvalid;
    return nullptr;
  }
  uint32_t exists = 0;
  *status = ZOMFileManager_FileExists(path, &exists);
  if (*status != ZOM_SUCCESS) return nullptr;
  if (exists == 0 && (openFlags & kZOMBinaryFileMustExist) != 0) {
    *status = kReport.error(kZOMReasonNotFound);
    return nullptr;
  }
  const OpenMode mode = chooseOpenMode(openFlags, exists != 0);
  // O_CLOEXEC keeps the descriptor out of programs started with exec. An inherited copy would hold
  // the lock on after this object is closed. The umask reduces the mode 0666 of a new file.
  const int fd = open(path, mode.flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    *errorOut = errno;
    *status = errno == ENOENT   ? kReport.error(kZOMReasonNotFound)
              : errno == EACCES ? kNoAccess
                                : kSystemCall;
    return nullptr;
  }
  // The contents go only once the lock is ours: a refused open must not empty a file that
  // another holder is using.
  if (lockDescriptor(fd, openFlags) != 0 || (mode.truncate && ftruncate(fd, 0) != 0)) {
    *status = closeOnFailure(fd, kSystemCall, errorOut);
    return nullptr;
  }
  // On success the FILE owns the descriptor, and fclose will close it. On failure it is still ours
  // and has to be closed here.
  FILE* handle = fdopen(fd, mode.mode);
  if (handle == nullptr) {
    *status = closeOnFailure(fd, kSystemCall, errorOut);
    return nullptr;
  }
  *status = ZOM_SUCCESS;
  return handle;
}

ZOMStatus ZOMBinaryFile_Open(ZOMBinaryFile* file, const char* path, uint32_t openFlags) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (openFlags == 0) return kReport.fail(kInvalid, __LINE__);
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (isOpen(file)) return kReport.fail(kReport.error(kZOMReasonAlreadyOpen), __LINE__);
  // Also drops the readable and writable bits of an earlier open. After a refused open this is the
  // whole state word.
  file->state = kZOMStreamStateAttempted;
  ZOMStatus status = ZOM_SUCCESS;
  int openError = 0;
  FILE* handle = ZOMBinaryFile_PlatformOpen(openFlags, path, &status, &openError);
  if (handle == nullptr) {
    // A failure of the existence test was recorded by the file manager already.
    if (ZOM_STATUS_MODULE(status) != kZOMModuleBinaryFile) return status;
    return kReport.failErrno(status, openError, __LINE__);
  }
  file->file = handle;
  file->openFlags = openFlags;
  if ((openFlags & kZOMBinaryFileRead) != 0) file->state |= kZOMStreamStateReadable;
  if ((openFlags & kZOMBinaryFileWrite) != 0) file->state |= kZOMStreamStateWritable;
  file->state |= kZOMStreamStateOpen | kZOMStreamStateOpened;
  // Set anew by every successful open, so a swap flag chosen with SetSwap beforehand is lost.
  file->swap = (openFlags & kZOMBinaryFileSwap) != 0 ? 1 : 0;
  return ZOM_SUCCESS;
}

// fclose writes out what stdio still holds, so an error of an earlier buffered write, such as a
// full disk, may show up only here. The readable and writable bits stay set; the null handle is
// what stops later transfers.
ZOMStatus ZOMBinaryFile_Close(ZOMBinaryFile* file) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  // The handle is gone after fclose even when it fails, so it is never closed twice.
  const int result = fclose(file->file);
  file->file = nullptr;
  file->state &= ~static_cast<uint32_t>(kZOMStreamStateOpen);
  if (result != 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_SetBuffer(ZOMBinaryFile* file, void* buffer, uint64_t size,
                                  uint64_t granularity) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  // A caller's buffer with size 0 is refused here as well, so unbuffered mode needs a null buffer.
  if (buffer != nullptr && size < 4) return kReport.fail(kInvalid, __LINE__);
  // Rounds up: size 5000 with granularity 4096 leaves a remainder of 904, so 3192 is added to give
  // 8192. Size 0 has no remainder and stays 0. The test inside keeps the sum from wrapping.
  if (buffer == nullptr && granularity != 0 && size != granularity && size % granularity != 0) {
    if (size > UINT64_MAX - granularity) return kReport.fail(kInvalid, __LINE__);
    size += granularity - size % granularity;
  }
  // The C standard allows setvbuf only before any other operation on the stream, so this belongs
  // right after Open.
  const int result = setvbuf(file->file, static_cast<char*>(buffer), size == 0 ? _IONBF : _IOFBF,
                             static_cast<size_t>(size));
  if (result != 0) return kReport.failErrno(kSystemCall, result, __LINE__);
  return ZOM_SUCCESS;
}

void ZOMBinaryFile_InitSlots(ZOMBinaryFile* file) { ZOM_STREAM_INIT_SLOTS(file, ZOMBinaryFile); }

ZOMBinaryStream* ZOMBinaryFile_AsStream(ZOMBinaryFile* file) {
  if (file == nullptr) return nullptr;
  // The self pointer doubles as the mark that the slots are filled, so later calls return the
  // header unchanged.
  if (file->stream.self != file) ZOMBinaryFile_InitSlots(file);
  return &file->stream;
}

void ZOMBinaryFile_ReleaseStream(ZOMBinaryStream** stream) {
  if (stream != nullptr) *stream = nullptr;
}

// Measures by seeking to the end and back. The seek writes out pending stdio data first, so
// buffered writes count towards the size.
ZOMStatus ZOMBinaryFile_PlatformSize(FILE* handle, uint64_t* size, int* errorOut) {
  const off_t position = ftello(handle);
  if (position < 0 || fseeko(handle, 0, SEEK_END) != 0) {
    *errorOut = errno;
    return kSystemCall;
  }
  const off_t end = ftello(handle);
  // Kept because the seek back may overwrite errno. That seek is made even when ftello failed, so
  // that the position is restored in either case.
  const int endError = errno;
  if (fseeko(handle, position, SEEK_SET) != 0 || end < 0) {
    *errorOut = end < 0 ? endError : errno;
    return kSystemCall;
  }
  *size = static_cast<uint64_t>(end);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_GetSize(ZOMBinaryFile* file, uint64_t* size) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (size == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (!isOpen(file)) {
    *size = 0;
    return kReport.fail(kNotOpen, __LINE__);
  }
  int sizeError = 0;
  if (ZOMBinaryFile_PlatformSize(file->file, size, &sizeError) != ZOM_SUCCESS) {
    return kReport.failErrno(kSystemCall, sizeError, __LINE__);
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_GetPosition(ZOMBinaryFile* file, uint64_t* position, uint64_t* remaining) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  const off_t current = ftello(file->file);
  if (current < 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  // Stored before the size is measured, so it is valid even when that measurement fails.
  if (position != nullptr) *position = static_cast<uint64_t>(current);
  if (remaining != nullptr) {
    uint64_t size = 0;
    int sizeError = 0;
    if (ZOMBinaryFile_PlatformSize(file->file, &size, &sizeError) != ZOM_SUCCESS) {
      return kReport.failErrno(kSystemCall, sizeError, __LINE__);
    }
    // Another descriptor may have shortened the file below this position. The comparison then
    // gives 0 where the unsigned subtraction would wrap: size 100 at position 120 leaves 0 bytes.
    const uint64_t at = static_cast<uint64_t>(current);
    *remaining = size > at ? size - at : 0;
  }
  return ZOM_SUCCESS;
}

// The end has to be known before a target can be judged, so the handle moves there first and then
// to the target. Seeking to the end itself is allowed; seeking past it to extend the file is not.
ZOMStatus ZOMBinaryFile_Seek(ZOMBinaryFile* file, uint32_t origin, int64_t offset) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  FILE* handle = file->file;
  const off_t position = ftello(handle);
  if (position < 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  // Every failure from here on puts the file back where it was.
  auto restore = [&](ZOMStatus code, int error, int line) {
    fseeko(handle, position, SEEK_SET);
    return error != 0 ? kReport.failErrno(code, error, line) : kReport.fail(code, line);
  };
  if (fseeko(handle, 0, SEEK_END) != 0) return restore(kSystemCall, errno, __LINE__);
  const off_t end = ftello(handle);
  if (end < 0) return restore(kSystemCall, errno, __LINE__);
  uint64_t target = 0;
  if (zomstream::seekTarget(origin, offset, static_cast<uint64_t>(position),
                            static_cast<uint64_t>(end),
                            &target) != zomstream::SeekCheck::kInRange) {
    return restore(kInvalid, 0, __LINE__);
  }
  if (fseeko(handle, static_cast<off_t>(target), SEEK_SET) != 0) {
    return restore(kSystemCall, errno, __LINE__);
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_Flush(ZOMBinaryFile* file) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  if (fflush(file->file) != 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  // stdio needs a positioning call between a write and a following read.
  if (fseeko(file->file, 0, SEEK_CUR) != 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_Read(ZOMBinaryFile* file, void* buffer, uint64_t length,
                             uint64_t* countRead) {
  const ZOMStatus checked =
      checkTransfer(file, buffer, length, countRead, kZOMStreamStateReadable, __LINE__);
  if (checked != ZOM_SUCCESS) return checked;
  // With an element size of 1, fread returns a count of bytes, so a short read is reported
  // exactly.
  const size_t count = fread(buffer, 1, static_cast<size_t>(length), file->file);
  *countRead = count;
  if (count < length) {
    if (feof(file->file)) return kEndOfFile;
    return kReport.failErrno(kReport.error(kZOMReasonReadError), errno, __LINE__);
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_ReadBytes(ZOMBinaryFile* file, void* buffer, uint64_t length,
                                  uint64_t* countRead) {
  return ZOMBinaryFile_Read(file, buffer, length, countRead);
}

ZOMStatus ZOMBinaryFile_ReadU16Array(ZOMBinaryFile* file, uint16_t* values, uint64_t count,
                                     uint64_t* countRead) {
  return readArray(file, values, count, countRead, __LINE__);
}

ZOMStatus ZOMBinaryFile_ReadU32Array(ZOMBinaryFile* file, uint32_t* values, uint64_t count,
                                     uint64_t* countRead) {
  return readArray(file, values, count, countRead, __LINE__);
}

// Success means that stdio has taken the bytes. They may reach the file only at a later flush,
// seek or close, and an error may appear only then.
ZOMStatus ZOMBinaryFile_Write(ZOMBinaryFile* file, const void* data, uint64_t length,
                              uint64_t* written) {
  const ZOMStatus checked =
      checkTransfer(file, data, length, written, kZOMStreamStateWritable, __LINE__);
  if (checked != ZOM_SUCCESS) return checked;
  const size_t count = fwrite(data, 1, static_cast<size_t>(length), file->file);
  *written = count;
  if (count < length)
    return kReport.failErrno(kReport.error(kZOMReasonWriteFailed), errno, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_WriteBytes(ZOMBinaryFile* file, const void* data, uint64_t length,
                                   uint64_t* written) {
  return ZOMBinaryFile_Write(file, data, length, written);
}

ZOMStatus ZOMBinaryFile_WriteU16Array(ZOMBinaryFile* file, const uint16_t* values, uint64_t count,
                                      uint64_t* written) {
  return writeArray(file, values, count, written, __LINE__);
}

ZOMStatus ZOMBinaryFile_WriteU32Array(ZOMBinaryFile* file, const uint32_t* values, uint64_t count,
                                      uint64_t* written) {
  return writeArray(file, values, count, written, __LINE__);
}

ZOMStatus ZOMBinaryFile_GetSwap(ZOMBinaryFile* file, uint32_t* swap) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (swap == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *swap = file->swap;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_SetSwap(ZOMBinaryFile* file, uint32_t swap) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  // Stored as given: any nonzero value turns swapping on, and GetSwap returns that same value.
  file->swap = swap;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryFile_SetByteOrder(ZOMBinaryFile* file, uint32_t byteOrder) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  return zomstream::swapFor(byteOrder, &file->swap) ? ZOM_SUCCESS : kInvalid;
}

uint32_t ZOMBinaryFile_GetState(ZOMBinaryFile* file) { return file != nullptr ? file->state : 0; }

ZOMStatus ZOMBinaryFile_ReadBlock(ZOMBinaryFile* file, ZOMStreamBlock* block) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if (block == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (block->remaining == 0) return kReport.fail(kInvalid, __LINE__);
  if (block->buffer == nullptr || block->bufferSize == 0 || block->blockSize == 0) {
    return kReport.fail(kBadBlock, __LINE__);
  }
  if ((file->state & kZOMStreamStateReadable) == 0) return kReport.fail(kNoAccess, __LINE__);
  // Seek takes a signed offset, and a larger value would turn negative in the cast below.
  if (block->offset > static_cast<uint64_t>(INT64_MAX)) return kReport.fail(kInvalid, __LINE__);
  // An offset past the end of the file fails here as an invalid argument. One exactly at the end
  // passes, and the read then returns kEndOfFile with a block length of 0. The successful seek
  // also clears an old end-of-file mark, so feof below speaks of this read alone.
  const ZOMStatus sought =
      ZOMBinaryFile_Seek(file, kZOMSeekBegin, static_cast<int64_t>(block->offset));
  if (sought != ZOM_SUCCESS) return sought;
  const uint64_t length = std::min({block->remaining, block->bufferSize, block->blockSize});
  block->blockData = block->buffer;
  block->blockLength = fread(block->buffer, 1, static_cast<size_t>(length), file->file);
  if (block->blockLength == length) return ZOM_SUCCESS;
  if (feof(file->file)) return kEndOfFile;
  return kReport.failErrno(kReport.error(kZOMReasonReadError), errno, __LINE__);
}

ZOMStatus ZOMBinaryFile_WriteBlock(ZOMBinaryFile* file, ZOMStreamBlock* block, uint32_t writeBack) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if (block == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (block->buffer == nullptr || block->bufferSize == 0) return kReport.fail(kBadBlock, __LINE__);
  // Comes before the checks of the block data, so ProcessRange can call this after every block,
  // including an empty one at the end of the file.
  if (writeBack == 0 || block->blockLength == 0) return ZOM_SUCCESS;
  if (block->blockData == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (block->blockLength > block->bufferSize) return kReport.fail(kBadBlock, __LINE__);
  if (block->offset > static_cast<uint64_t>(INT64_MAX)) return kReport.fail(kInvalid, __LINE__);
  const ZOMStatus sought =
      ZOMBinaryFile_Seek(file, kZOMSeekBegin, static_cast<int64_t>(block->offset));
  if (sought != ZOM_SUCCESS) return sought;
  uint64_t written = 0;
  const ZOMStatus status =
      ZOMBinaryFile_Write(file, block->blockData, block->blockLength, &written);
  // Overwrites the length that was read with the length written. A caller that still needs the
  // former must keep a copy, as ProcessRange does.
  block->blockLength = written;
  return status;
}

// For offset 100, length 20000 and block size 8192 the callback gets 8192, 8192 and 3616 bytes,
// from offsets 100, 8292 and 16484. If the file ends inside the range, the range ends there
// without an error.
ZOMStatus ZOMBinaryFile_ProcessRange(ZOMBinaryFile* file, uint64_t offset, uint64_t length,
                                     uint64_t blockSize, ZOMStreamBlockFn callback, void* context) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if (callback == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if ((file->state & kZOMStreamStateReadable) == 0) return kReport.fail(kNoAccess, __LINE__);
  if (length == 0) return ZOM_SUCCESS;
  if (blockSize == 0) return kReport.fail(kBadBlock, __LINE__);
  // No block is ever longer than the range, so a larger buffer would go unused.
  const uint64_t bufferSize = std::min(blockSize, length);
  auto* buffer = static_cast<uint8_t*>(ZOMMemory_Malloc(file->allocator, bufferSize));
  if (buffer == nullptr) return kReport.fail(kReport.error(kZOMReasonOutOfMemory), __LINE__);
  // The record starts with the whole range as remaining; offset and remaining then move together,
  // so their sum stays at the end of the range.
  ZOMStreamBlock block{buffer, bufferSize, offset, length, blockSize, nullptr, 0};
  uint32_t moreBlocks = 1;
  ZOMStatus result = ZOM_SUCCESS;
  bool recorded = false;  // the block operations record their own failures
  do {
    // Reset for every block, so that a block the callback never saw is never written back.
    uint32_t writeBack = 0;
    const ZOMStatus read = ZOMBinaryFile_ReadBlock(file, &block);
    // Not a failure here: the bytes before the end, if there are any, still go to the callback,
    // marked as the last block.
    if (read == kEndOfFile) {
      moreBlocks = 0;
    } else if (read != ZOM_SUCCESS) {
      result = read;
      recorded = true;
      // Leaves the loop instead of returning, so that the buffer is freed below.
      break;
    }
    const uint64_t blockLength = block.blockLength;
    if (blockLength != 0) {
      // The range is used up, so the callback learns that this is the last block. When the file
      // ends exactly on a block border before the range does, the last callback was still told
      // that more would come, and the next read finds nothing.
      if (blockLength == block.remaining) moreBlocks = 0;
      result = callback(block.blockData, blockLength, moreBlocks, context, &writeBack);
    }
    // Runs even when the callback returned an error, so a block it marked is still written. The
    // callback's error then takes precedence over one from the write.
    const ZOMStatus written = ZOMBinaryFile_WriteBlock(file, &block, writeBack);
    if (result == ZOM_SUCCESS && written != ZOM_SUCCESS) {
      result = written;
      recorded = true;
    }
    if (moreBlocks != 0) {
      block.offset += blockLength;
      block.remaining -= blockLength;
    }
  } while (moreBlocks != 0 && result == ZOM_SUCCESS);
  ZOMMemory_Free(file->allocator, buffer);
  // What is left at this point is an error from the callback, which goes on the error stack here.
  if (result != ZOM_SUCCESS && !recorded) return kReport.fail(result, __LINE__);
  return result;
}

ZOMStatus ZOMBinaryFile_CopyTo(ZOMBinaryFile* file, ZOMBinaryStream* destination, uint64_t count,
                               uint64_t* copied) {
  if (file == nullptr || destination == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  const off_t start = ftello(file->file);
  if (start < 0) return kReport.failErrno(kSystemCall, errno, __LINE__);
  CopyContext copy{destination, 0};
  // A count of 0 makes the block size 0 too, which is harmless because ProcessRange returns for an
  // empty range before it checks the block size. The file must still be open for reading.
  const ZOMStatus status = ZOMBinaryFile_ProcessRange(file, static_cast<uint64_t>(start), count,
                                                      std::min(count, kCopyStep), copyChunk, &copy);
  // Stored whatever the status, so after a failure the caller knows how much the destination took.
  // The source position is not moved back to match; it stays behind the last block read.
  if (copied != nullptr) *copied = copy.total;
  return status;
}

// Templates cannot have C linkage, so each width gets a plain function of its own.
void ZOMBinaryFile_SwapCopy16(uint16_t* destination, const uint16_t* source, uint64_t count) {
  swapCopy(destination, source, count);
}

void ZOMBinaryFile_SwapCopy32(uint32_t* destination, const uint32_t* source, uint64_t count) {
  swapCopy(destination, source, count);
}

}  // extern "C"
