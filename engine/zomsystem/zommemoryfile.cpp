/*
 * Presents a block of memory as a binary stream with a size, a position, byte swapping and growth.
 * The three opens differ in who owns the memory: a heap buffer the file frees and may reallocate,
 * a caller's buffer, or a shared memory region. They meet in setOpen, and the kind stored there
 * decides what reserve and Close may do. Typed reads and writes run through readElements and
 * writeElements; the block functions and CopyTo work on the raw memory, unswapped. Throughout,
 * position <= size <= capacity has to hold, because the room left is found by unsigned
 * subtraction.
 */
#include "zomsystem/zommemoryfile.h"

#include <algorithm>

#include "zomsystem/zombinaryfile.h"
#include "zomsystem/zomfilereplace.h"
#include "zomsystem/zomreport.h"
#include "zomsystem/zomstreamslot.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleMemoryFile, ZOM_SOURCE_FILE("zomsystem/zommemoryfile")};

// These codes are computed at compile time and building one records nothing; recording happens in
// kReport.fail. A helper such as reserve can therefore return a code silently and leave the
// recording to its caller.
constexpr ZOMStatus kNullHandle = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kInvalid = kReport.error(kZOMReasonInvalidArgument);
constexpr ZOMStatus kBadPosition = kReport.error(kZOMReasonBadSize);
constexpr ZOMStatus kNotOpen = kReport.error(kZOMReasonNotOpen);
// Same reason as kNotOpen in a milder severity: reads, seeks, size queries and Close on a closed
// file give the warning, while writes, load, save, CopyTo and the block functions give the error.
constexpr ZOMStatus kNotOpenWarning = kReport.warning(kZOMReasonNotOpen);
constexpr ZOMStatus kNotOwned = kReport.warning(kZOMReasonWrongState);
constexpr ZOMStatus kOutOfMemory = kReport.error(kZOMReasonOutOfMemory);
constexpr ZOMStatus kTooSmall = kReport.error(kZOMReasonBufferTooSmall);
constexpr ZOMStatus kNoAccess = kReport.error(kZOMReasonNotOpenedForAccess);
constexpr ZOMStatus kEndOfData = kReport.error(kZOMReasonEndOfData);

// Binary-file flags of LoadFile: read, must exist, no lock.
constexpr uint32_t kLoadFlags =
    kZOMBinaryFileRead | kZOMBinaryFileMustExist | kZOMBinaryFileLockNone;

// The kind, not the state bits, tells whether the file is open. Close resets it only after the
// memory has been let go.
bool isOpen(const ZOMMemoryFile* file) { return file->kind != kZOMMemoryFileClosed; }

bool hasAccess(uint32_t flags) { return (flags & (kZOMMemoryFileRead | kZOMMemoryFileWrite)) != 0; }

// size rounded up to a multiple of granularity (unless it is 0 or size itself); false when that
// does not fit 64 bits.
bool roundUp(uint64_t size, uint64_t granularity, uint64_t* rounded) {
  *rounded = size;
  // The test for 0 has to come first, since the modulo would otherwise divide by zero. A size of 0
  // also leaves here and stays 0, so it is not raised to one granule.
  if (granularity == 0 || granularity == size || size % granularity == 0) return true;
  // For size 10 and granularity 4 the remainder is 2, the step 2 and the result 12.
  const uint64_t step = granularity - size % granularity;
  // Checked before the addition, which would wrap to a small number and pass for a valid capacity.
  if (size > UINT64_MAX - step) return false;
  *rounded = size + step;
  return true;
}

// The state bits an open with these flags gives.
uint32_t openState(uint32_t flags) {
  // Close takes away only the Open bit, so the other bits set here still show in GetState after
  // the file is closed.
  uint32_t state = kZOMStreamStateAttempted | kZOMStreamStateOpen | kZOMStreamStateOpened;
  if ((flags & kZOMMemoryFileRead) != 0) state |= kZOMStreamStateReadable;
  if ((flags & kZOMMemoryFileWrite) != 0) state |= kZOMStreamStateWritable;
  return state;
}

// Common last step of the three opens, called once nothing can fail any more, so that a refused
// open leaves the file closed. It does not touch the granularity; each open sets that itself, or a
// value from an earlier use would remain.
void setOpen(ZOMMemoryFile* file, uint32_t flags, uint8_t* buffer, uint64_t length,
             uint64_t capacity, uint32_t kind) {
  file->buffer = buffer;
  file->capacity = capacity;
  file->size = length;
  file->position = 0;
  file->openFlags = flags;
  file->state = openState(flags);
  // Every open sets the swap anew, so a SetSwap or SetByteOrder made before it is lost.
  file->swap = (flags & kZOMMemoryFileSwap) != 0 ? 1 : 0;
  file->kind = kind;
}

// Grows or shrinks an owned buffer to hold size bytes (rounded up to the granularity), never
// fewer than the data. Records nothing: a write that cannot grow simply takes what fits.
ZOMStatus reserve(ZOMMemoryFile* file, uint64_t size) {
  if (!isOpen(file)) return kNotOpenWarning;
  // Caller's and shared memory did not come from the file's allocator and must not be reallocated
  // through it.
  if (file->kind != kZOMMemoryFileOwnedBuffer) return kNotOwned;
  uint64_t wanted = 0;
  // Taking the larger of the request and the data size is what keeps a shrinking request from
  // cutting off data: with 100 bytes of data and granularity 64, a request for 10 gives 128.
  if (!roundUp(std::max(size, file->size), file->granularity, &wanted)) return kOutOfMemory;
  // A reallocation to 0 bytes would free the buffer and leave it dangling; with no data to hold
  // the buffer there is serves as well as none.
  if (wanted == 0 || (file->buffer != nullptr && wanted == file->capacity)) return ZOM_SUCCESS;
  // The buffer may move here, so a pointer obtained earlier from ReadBlock is stale after a
  // successful resize.
  auto* grown = static_cast<uint8_t*>(ZOMMemory_Realloc(file->allocator, file->buffer, wanted));
  // Buffer and capacity are changed only below this test, so after a failure they still describe
  // the former buffer together.
  if (grown == nullptr) return kOutOfMemory;
  file->buffer = grown;
  file->capacity = wanted;
  return ZOM_SUCCESS;
}

// Copies count elements of elementSize bytes, reversing the bytes of each when swap is set.
void copyElements(uint8_t* to, const uint8_t* from, uint64_t count, uint64_t elementSize,
                  bool swap) {
  // Single bytes have no order to reverse, so byte transfers take the plain copy even when the
  // swap is set.
  if (!swap || elementSize == 1) {
    std::copy(from, from + count * elementSize, to);
    return;
  }
  // Each element is reversed on its own and the elements keep their order: the 2-byte elements 01
  // 02, 03 04 become 02 01, 04 03.
  for (uint64_t i = 0; i < count; ++i, to += elementSize, from += elementSize) {
    std::reverse_copy(from, from + elementSize, to);
  }
}

// Shared body of the read functions; elementSize is 1, 2 or 4, and line is the public caller's, so
// that a recorded failure points there. The count is in elements, not bytes. A failed check
// returns before *countRead is written.
ZOMStatus readElements(ZOMMemoryFile* file, void* destination, uint64_t count, uint64_t elementSize,
                       uint64_t* countRead, int line) {
  if (file == nullptr) return kReport.fail(kNullHandle, line);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, line);
  if (destination == nullptr || countRead == nullptr) return kReport.fail(kNullArgument, line);
  if (count == 0) return kReport.fail(kInvalid, line);
  if ((file->state & kZOMStreamStateReadable) == 0) return kReport.fail(kNoAccess, line);
  // Whole elements only: with 10 bytes left, a request for three 4-byte values yields n = 2, and
  // the last 2 bytes stay unread with the position before them.
  const uint64_t n = std::min(count, (file->size - file->position) / elementSize);
  // With n 0 the buffer may be null, as in a file opened with capacity 0, so no pointer arithmetic
  // is done on it.
  if (n != 0) {
    copyElements(static_cast<uint8_t*>(destination), file->buffer + file->position, n, elementSize,
                 file->swap != 0);
  }
  file->position += n * elementSize;
  *countRead = n;
  // Reaching the end is returned but not recorded, unlike a short write, so a loop that reads
  // until the end leaves no failure behind.
  return n < count ? kEndOfData : ZOM_SUCCESS;
}

// Shared body of the write functions. It grows an owned buffer when needed, then stores as many
// whole elements as fit, so a failure with kEndOfData may still have written some; *written tells
// how many.
ZOMStatus writeElements(ZOMMemoryFile* file, const void* source, uint64_t count,
                        uint64_t elementSize, uint64_t* written, int line) {
  if (file == nullptr) return kReport.fail(kNullHandle, line);
  if (!isOpen(file)) return kReport.fail(kNotOpen, line);
  if (source == nullptr || written == nullptr) return kReport.fail(kNullArgument, line);
  if (count == 0) return kReport.fail(kInvalid, line);
  if ((file->state & kZOMStreamStateWritable) == 0) return kReport.fail(kNoAccess, line);
  *written = 0;
  // The most bytes that can follow the position without position + bytes wrapping around.
  const uint64_t room = UINT64_MAX - file->position;
  // Dividing the room avoids the product overflowing: 2^62 elements of 4 bytes would multiply to
  // 0. Such a request is cut to the room instead, making the wanted end UINT64_MAX.
  const uint64_t bytes = count <= room / elementSize ? count * elementSize : room;
  // The result is dropped because the next line works from whatever capacity there is now. In a
  // caller's 10-byte buffer at position 4, three 4-byte values want 16 bytes, reserve refuses, and
  // n becomes 6 / 4 = 1.
  if (file->position + bytes > file->capacity) reserve(file, file->position + bytes);
  const uint64_t n = std::min(count, (file->capacity - file->position) / elementSize);
  if (n != 0) {
    copyElements(file->buffer + file->position, static_cast<const uint8_t*>(source), n, elementSize,
                 file->swap != 0);
  }
  file->position += n * elementSize;
  // Overwriting in the middle must not shorten the data, so the size only follows the position
  // past the old end.
  file->size = std::max(file->size, file->position);
  *written = n;
  return n < count ? kReport.fail(kEndOfData, line) : ZOM_SUCCESS;
}

}  // namespace

extern "C" {

ZOMStatus ZOMMemoryFile_Create(ZOMMemoryFile** file, ZOMAllocator* allocator) {
  if (file == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // The zeroed record has to count as closed, because the opens refuse a file of another kind; its
  // null stream.self also makes AsStream fill in the slots on first use.
  auto* created =
      static_cast<ZOMMemoryFile*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMMemoryFile)));
  if (created == nullptr) return kReport.fail(kOutOfMemory, __LINE__);
  // Kept for the object's whole life: buffers, shares, disk files and the record itself all go
  // through this allocator, so it must outlive the file.
  created->allocator = allocator;
  *file = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_Destroy(ZOMMemoryFile** file) {
  if (file == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (*file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (isOpen(*file)) {
    const ZOMStatus status = ZOMMemoryFile_Close(*file);
    // When the close fails, the object and the caller's pointer are both kept, so the destroy can
    // be tried again.
    if (status != ZOM_SUCCESS) return status;
  }
  ZOMMemory_Free((*file)->allocator, *file);
  *file = nullptr;
  return ZOM_SUCCESS;
}

// Opens on an owned buffer. A buffer passed in is taken over: Close frees it through the file's
// allocator and writes may reallocate it, so it must come from that allocator. A refused open
// leaves it with the caller.
ZOMStatus ZOMMemoryFile_Open(ZOMMemoryFile* file, uint32_t flags, void* buffer, uint64_t length,
                             uint64_t capacity, uint64_t granularity) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (isOpen(file)) return kReport.fail(kReport.error(kZOMReasonAlreadyOpen), __LINE__);
  // Capacity 0 is accepted only with a granularity, and then nothing is allocated here when no
  // buffer is given; the first write does it.
  if ((capacity == 0 && granularity == 0) || capacity < length || !hasAccess(flags)) {
    return kReport.fail(kInvalid, __LINE__);
  }
  auto* memory = static_cast<uint8_t*>(buffer);
  if (memory == nullptr && capacity != 0) {
    // The rounded value replaces the parameter, so the whole allocation is recorded as capacity:
    // 100 with granularity 64 gives 128. A buffer passed in keeps the capacity stated.
    if (!roundUp(capacity, granularity, &capacity)) return kReport.fail(kOutOfMemory, __LINE__);
    memory = static_cast<uint8_t*>(ZOMMemory_Malloc(file->allocator, capacity));
    if (memory == nullptr) return kReport.fail(kOutOfMemory, __LINE__);
    // The first length bytes are data from the start; they must not be whatever the heap held.
    std::fill(memory, memory + length, 0);
  }
  setOpen(file, flags, memory, length, capacity, kZOMMemoryFileOwnedBuffer);
  // Later growth is rounded to this. With 0 the buffer still grows, but to exactly the size each
  // write needs.
  file->granularity = granularity;
  return ZOM_SUCCESS;
}

// Opens on memory that stays the caller's: it is not freed by Close and cannot grow, so a write
// past the capacity stores what fits and reports kEndOfData. The memory must stay valid until the
// file is closed.
ZOMStatus ZOMMemoryFile_OpenOnBuffer(ZOMMemoryFile* file, uint32_t flags, void* buffer,
                                     uint64_t length, uint64_t capacity) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (isOpen(file)) return kReport.fail(kReport.error(kZOMReasonAlreadyOpen), __LINE__);
  if (capacity == 0 || !hasAccess(flags) || capacity < length || buffer == nullptr) {
    return kReport.fail(kInvalid, __LINE__);
  }
  setOpen(file, flags, static_cast<uint8_t*>(buffer), length, capacity, kZOMMemoryFileCallerBuffer);
  file->granularity = 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_OpenShared(ZOMMemoryFile* file, uint32_t flags, const char* name,
                                   uint64_t length, uint64_t capacity) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (isOpen(file)) return kReport.fail(kReport.error(kZOMReasonAlreadyOpen), __LINE__);
  if (capacity == 0 || !hasAccess(flags) || capacity < length || name == nullptr) {
    return kReport.fail(kInvalid, __LINE__);
  }
  uint64_t granted = capacity;
  // The region belongs to the share, which is why Close gives it back through ZOMMemoryShare_Close
  // and not with ZOMMemory_Free.
  const ZOMStatus status = ZOMMemoryShare_Open(&file->share, file->allocator, name, &granted,
                                               (flags & kZOMMemoryFileWrite) != 0 ? 1 : 0,
                                               (flags & kZOMMemoryFileCreate) != 0 ? 1 : 0);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  auto* region = static_cast<uint8_t*>(ZOMMemoryShare_GetAddress(file->share));
  setOpen(file, flags, region, length, capacity, kZOMMemoryFileSharedMemory);
  file->granularity = 0;
  return ZOM_SUCCESS;
}

// Lets go of the memory according to its kind and resets the record for another open. The swap and
// the open flags keep their values.
ZOMStatus ZOMMemoryFile_Close(ZOMMemoryFile* file) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  if (file->kind == kZOMMemoryFileOwnedBuffer) {
    ZOMMemory_Free(file->allocator, file->buffer);
  } else if (file->kind == kZOMMemoryFileSharedMemory) {
    const ZOMStatus status = ZOMMemoryShare_Close(file->share, file->allocator);
    // Returning here leaves kind and buffer untouched: the file still counts as open and Close can
    // be called again.
    if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
    file->share = nullptr;
  }
  file->buffer = nullptr;
  file->capacity = 0;
  file->size = 0;
  file->position = 0;
  file->granularity = 0;
  file->kind = kZOMMemoryFileClosed;
  file->state &= ~static_cast<uint32_t>(kZOMStreamStateOpen);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_GetCapacity(ZOMMemoryFile* file, uint64_t* capacity) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  if (capacity == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *capacity = file->capacity;
  return ZOM_SUCCESS;
}

// Public form of reserve that also records its failure. It can shrink as well as grow an owned
// buffer, but not below the data.
ZOMStatus ZOMMemoryFile_Reserve(ZOMMemoryFile* file, uint64_t size) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  const ZOMStatus status = reserve(file, size);
  return status != ZOM_SUCCESS ? kReport.fail(status, __LINE__) : status;
}

ZOMStatus ZOMMemoryFile_SetSize(ZOMMemoryFile* file, uint64_t size) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  if (file->buffer == nullptr && file->kind == kZOMMemoryFileOwnedBuffer) {
    const ZOMStatus status = reserve(file, file->capacity);
    if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  }
  // Unlike a write, this does not enlarge the buffer to fit; a caller who wants more than the
  // capacity calls Reserve first.
  if (size > file->capacity) return kReport.fail(kTooSmall, __LINE__);
  // Memory past the old end may hold heap leftovers or data cut off by an earlier, smaller
  // SetSize, so it is cleared before it counts as data.
  if (size > file->size) std::fill(file->buffer + file->size, file->buffer + size, 0);
  file->size = size;
  // Without this a shrink could leave the position past the end, and size - position would wrap to
  // a huge count in the next read.
  file->position = std::min(file->position, size);
  return ZOM_SUCCESS;
}

void ZOMMemoryFile_InitSlots(ZOMMemoryFile* file) { ZOM_STREAM_INIT_SLOTS(file, ZOMMemoryFile); }

ZOMBinaryStream* ZOMMemoryFile_AsStream(ZOMMemoryFile* file) {
  if (file == nullptr) return nullptr;
  // The slots are filled in on first use. Comparing self with the file, rather than with null,
  // also refills them when the record's bytes were copied to another address.
  if (file->stream.self != file) ZOMMemoryFile_InitSlots(file);
  return &file->stream;
}

// The stream is a member of the file, so there is nothing to free; only the caller's pointer is
// cleared.
void ZOMMemoryFile_ReleaseStream(ZOMBinaryStream** stream) {
  if (stream != nullptr) *stream = nullptr;
}

// Replaces the contents by those of a disk file. If that file cannot be opened or measured, the
// old data stays; if it fails later, the memory file is left empty.
ZOMStatus ZOMMemoryFile_LoadFile(ZOMMemoryFile* file, const char* path) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if ((file->state & kZOMStreamStateWritable) == 0) return kReport.fail(kNoAccess, __LINE__);
  ZOMBinaryFile* disk = nullptr;
  ZOMStatus status = ZOMBinaryFile_CreateAndOpen(&disk, file->allocator, path, kLoadFlags);
  uint64_t size = 0;
  if (status == ZOM_SUCCESS) status = ZOMBinaryFile_GetSize(disk, &size);
  if (status == ZOM_SUCCESS) {
    // The former contents go in any case, so that a failure below never leaves a size the
    // buffer does not hold.
    file->size = 0;
    file->position = 0;
    // With the size already 0, the buffer is fitted to the new contents alone and may shrink: a
    // 4096-byte buffer without granularity becomes 100 bytes for a 100-byte file.
    status = reserve(file, size);
    if (status != ZOM_SUCCESS) status = kReport.fail(status, __LINE__);
  }
  // An empty disk file needs no read, and the buffer may still be null.
  if (status == ZOM_SUCCESS && size != 0) {
    uint64_t read = 0;
    status = ZOMBinaryFile_Read(disk, file->buffer, size, &read);
    // Set only after the read succeeded, so partly read bytes do not count as data.
    if (status == ZOM_SUCCESS) file->size = size;
  }
  if (disk != nullptr) ZOMDestroyBinaryFile(&disk);
  // The position returns to the start on failure too, even where the old data was kept.
  file->position = 0;
  return status;
}

// Saves the whole data from its first byte, whatever the position, which does not move. When the
// write fails, the replacement is abandoned as it goes out of scope and the old file stays.
ZOMStatus ZOMMemoryFile_SaveFile(ZOMMemoryFile* file, const char* path) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if ((file->state & kZOMStreamStateWritable) == 0) return kReport.fail(kNoAccess, __LINE__);
  if (path == nullptr) return kReport.fail(kNullArgument, __LINE__);
  return ZOMReplaceFile(path, file->allocator, kReport, [file](ZOMBinaryStream* disk) {
    // Success without writing still lets the replacement commit, so saving an empty file leaves an
    // empty file at the path.
    if (file->size == 0) return ZOM_SUCCESS;
    uint64_t written = 0;
    return ZOMBinaryStream_Write(disk, file->buffer, file->size, &written);
  });
}

ZOMStatus ZOMMemoryFile_GetSize(ZOMMemoryFile* file, uint64_t* size) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  if (size == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *size = file->size;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_GetPosition(ZOMMemoryFile* file, uint64_t* position, uint64_t* remaining) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  // Either out argument may be null when the caller wants just the other value.
  if (position != nullptr) *position = file->position;
  if (remaining != nullptr) *remaining = file->size - file->position;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_Seek(ZOMMemoryFile* file, uint32_t origin, int64_t offset) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  // seekTarget writes straight into the file's position, and nothing here restores it. It must
  // therefore store no position beyond the size, since reads and writes subtract from the size and
  // capacity without a check.
  const zomstream::SeekCheck check =
      zomstream::seekTarget(origin, offset, file->position, file->size, &file->position);
  if (check == zomstream::SeekCheck::kBadOrigin) return kReport.fail(kInvalid, __LINE__);
  if (check == zomstream::SeekCheck::kOutOfRange) return kReport.fail(kBadPosition, __LINE__);
  return ZOM_SUCCESS;
}

// The data has no other place to go, so flushing only checks the handle and the open state.
ZOMStatus ZOMMemoryFile_Flush(ZOMMemoryFile* file) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpenWarning, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_Read(ZOMMemoryFile* file, void* buffer, uint64_t length,
                             uint64_t* countRead) {
  return readElements(file, buffer, length, 1, countRead, __LINE__);
}

ZOMStatus ZOMMemoryFile_ReadBytes(ZOMMemoryFile* file, void* buffer, uint64_t length,
                                  uint64_t* countRead) {
  return readElements(file, buffer, length, 1, countRead, __LINE__);
}

ZOMStatus ZOMMemoryFile_ReadU16Array(ZOMMemoryFile* file, uint16_t* values, uint64_t count,
                                     uint64_t* countRead) {
  // The count and *countRead are in values, not bytes; the 2 is what selects the width that gets
  // reversed under swap.
  return readElements(file, values, count, 2, countRead, __LINE__);
}

ZOMStatus ZOMMemoryFile_ReadU32Array(ZOMMemoryFile* file, uint32_t* values, uint64_t count,
                                     uint64_t* countRead) {
  return readElements(file, values, count, 4, countRead, __LINE__);
}

ZOMStatus ZOMMemoryFile_Write(ZOMMemoryFile* file, const void* data, uint64_t length,
                              uint64_t* written) {
  return writeElements(file, data, length, 1, written, __LINE__);
}

ZOMStatus ZOMMemoryFile_WriteBytes(ZOMMemoryFile* file, const void* data, uint64_t length,
                                   uint64_t* written) {
  return writeElements(file, data, length, 1, written, __LINE__);
}

ZOMStatus ZOMMemoryFile_WriteU16Array(ZOMMemoryFile* file, const uint16_t* values, uint64_t count,
                                      uint64_t* written) {
  return writeElements(file, values, count, 2, written, __LINE__);
}

ZOMStatus ZOMMemoryFile_WriteU32Array(ZOMMemoryFile* file, const uint32_t* values, uint64_t count,
                                      uint64_t* written) {
  // As with the reads, count and *written are in values: three values move the position by 12.
  return writeElements(file, values, count, 4, written, __LINE__);
}

ZOMStatus ZOMMemoryFile_GetSwap(ZOMMemoryFile* file, uint32_t* swap) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (swap == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *swap = file->swap;
  return ZOM_SUCCESS;
}

// Works on a closed file too, though the next open overwrites it. Any value but 0 turns reversal
// on, for typed reads and writes alike; data already in the buffer is not converted.
ZOMStatus ZOMMemoryFile_SetSwap(ZOMMemoryFile* file, uint32_t swap) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  file->swap = swap;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemoryFile_SetByteOrder(ZOMMemoryFile* file, uint32_t byteOrder) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  // An unknown byte order is returned as kInvalid without being recorded.
  return zomstream::swapFor(byteOrder, &file->swap) ? ZOM_SUCCESS : kInvalid;
}

uint32_t ZOMMemoryFile_GetState(ZOMMemoryFile* file) { return file != nullptr ? file->state : 0; }

// Hands out a pointer into the buffer instead of copying, for the part described by the block's
// offset, remaining and blockSize. The pointer holds until the buffer is resized or the file
// closed. Bytes are not swapped.
ZOMStatus ZOMMemoryFile_ReadBlock(ZOMMemoryFile* file, ZOMStreamBlock* block) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if (block == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (block->remaining == 0) return kReport.fail(kInvalid, __LINE__);
  if (block->blockSize == 0) return kReport.fail(kTooSmall, __LINE__);
  if ((file->state & kZOMStreamStateReadable) == 0) return kReport.fail(kNoAccess, __LINE__);
  // An offset equal to the size passes and gives an empty block with kEndOfData; beyond it the
  // subtraction below would wrap.
  if (block->offset > file->size) return kReport.fail(kBadPosition, __LINE__);
  const uint64_t length = std::min(block->remaining, block->blockSize);
  const uint64_t available = file->size - block->offset;
  block->blockData = file->buffer != nullptr ? file->buffer + block->offset : nullptr;
  // With size 100, offset 96, remaining 10 and blockSize 8, the length asked for is 8, 4 bytes are
  // available, so blockLength is 4 and kEndOfData is returned with the block still usable.
  block->blockLength = std::min(length, available);
  // The block's own offset decides what is read; the file position just follows to the end of the
  // block.
  file->position = block->offset + block->blockLength;
  return block->blockLength < length ? kReport.fail(kEndOfData, __LINE__) : ZOM_SUCCESS;
}

// A block points into the file's own memory, so changes made through it are already in place and
// there is nothing to copy back.
ZOMStatus ZOMMemoryFile_WriteBlock(ZOMMemoryFile* file, ZOMStreamBlock* block,
                                   uint32_t /*writeBack*/) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if (block == nullptr) return kReport.fail(kNullArgument, __LINE__);
  return ZOM_SUCCESS;
}

// Feeds a range to the callback block by block, straight from the buffer. Since the callback gets
// the file's own memory, it must not resize or close the file while it still uses the block. The
// file position ends after the last block read.
ZOMStatus ZOMMemoryFile_ProcessRange(ZOMMemoryFile* file, uint64_t offset, uint64_t length,
                                     uint64_t blockSize, ZOMStreamBlockFn callback, void* context) {
  if (file == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if (callback == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if ((file->state & kZOMStreamStateReadable) == 0) return kReport.fail(kNoAccess, __LINE__);
  if (length == 0) return ZOM_SUCCESS;
  ZOMStreamBlock block{nullptr, 0, offset, length, blockSize, nullptr, 0};
  uint32_t moreBlocks = 1;
  ZOMStatus result = ZOM_SUCCESS;
  do {
    uint32_t writeBack = 0;
    const ZOMStatus read = ZOMMemoryFile_ReadBlock(file, &block);
    // The end of the data is no failure here: a range reaching past it is cut short. For 6 bytes
    // of data, length 10 and blockSize 4, the callback gets 4 bytes, then 2 with moreBlocks 0.
    if (read == kEndOfData) {
      moreBlocks = 0;
    } else if (read != ZOM_SUCCESS) {
      return read;
    }
    const uint64_t blockLength = block.blockLength;
    if (blockLength != 0) {
      // Decided before the call so the callback knows it has the last block: a length of 10 in
      // blocks of 4 gives 4, 4 and 2, and the third matches the remaining 2.
      if (blockLength == block.remaining) moreBlocks = 0;
      // The writeBack answer is not looked at, because edits to the block have already changed the
      // file's memory.
      result = callback(block.blockData, blockLength, moreBlocks, context, &writeBack);
    }
    if (moreBlocks != 0) {
      block.offset += blockLength;
      block.remaining -= blockLength;
    }
  } while (moreBlocks != 0 && result == ZOM_SUCCESS);
  // A callback status other than success stops the loop and is passed on to the caller.
  return result != ZOM_SUCCESS ? kReport.fail(result, __LINE__) : result;
}

// Copies from the current position to another stream, as raw bytes. A count beyond the data is cut
// to what is left without kEndOfData: asking for 100 with 30 left writes 30.
ZOMStatus ZOMMemoryFile_CopyTo(ZOMMemoryFile* file, ZOMBinaryStream* destination, uint64_t count,
                               uint64_t* copied) {
  if (file == nullptr || destination == nullptr) return kReport.fail(kNullHandle, __LINE__);
  if (!isOpen(file)) return kReport.fail(kNotOpen, __LINE__);
  if ((file->state & kZOMStreamStateReadable) == 0) return kReport.fail(kNoAccess, __LINE__);
  // The rest of the range is the file's own memory: the destination gets it in a single write.
  const uint64_t length = std::min(count, file->size - file->position);
  uint64_t written = 0;
  ZOMStatus status = ZOM_SUCCESS;
  // At the end of the data, or for count 0, the destination is not called and the copy succeeds
  // with 0 bytes.
  if (length != 0) {
    status = ZOMBinaryStream_Write(destination, file->buffer + file->position, length, &written);
  }
  file->position += length;
  if (copied != nullptr) *copied = written;
  return status != ZOM_SUCCESS ? kReport.fail(status, __LINE__) : status;
}

}  // extern "C"
