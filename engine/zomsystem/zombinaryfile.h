/*
 * ZOMBinaryFile: a file on disk behind the ZOMBinaryStream interface (module 0x19).
 *
 * Reads and writes go through buffered stdio. While open, the file holds a non-blocking advisory
 * flock lock (exclusive by default), so a second locked open of the same file fails at once
 * instead of waiting. 16-bit and 32-bit arrays are byte-swapped on request: reads swap in the
 * caller's destination, writes swap through a 512-byte stack buffer and never touch the caller's
 * array. A byte range can be processed block by block through a callback that may have each
 * block written back in place, and the rest of the file can be copied into any stream in steps of
 * at most 8192 bytes.
 *
 * Positions are 64-bit throughout (fseeko/ftello).
 *
 * Failures are recorded on the error stack with their line (with errno as the extra value for a
 * failed system call) and returned, except where noted. A null object gives 0xC019001F.
 * A file object has no lock of its own and belongs to one thread at a time.
 */
#ifndef ZOMSYSTEM_ZOMBINARYFILE_H
#define ZOMSYSTEM_ZOMBINARYFILE_H

#include <stdint.h>
#include <stdio.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinarystream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Open flags. Other bits are ignored, so a caller may pass a wider flag word. */
enum {
  kZOMBinaryFileRead = 1,
  kZOMBinaryFileWrite = 2,
  kZOMBinaryFileMustExist = 4, /* fail with 0xC0190002 when no regular file is at the path */
  kZOMBinaryFileUpdate = 8,    /* with write: keep an existing file's contents */
  kZOMBinaryFileSwap = 16,     /* the swap flag starts at 1 */
  kZOMBinaryFileLockMask = 0x60,
  kZOMBinaryFileLockExclusive = 0x00,
  kZOMBinaryFileLockShared = 0x20,
  kZOMBinaryFileLockNone = 0x40 /* 0x60 too */
};

typedef struct ZOMBinaryFile {
  ZOMBinaryStream stream;  /* filled on the first ZOMBinaryFile_AsStream */
  ZOMAllocator* allocator; /* the object and the range buffer come from it (none: system) */
  FILE* file;              /* null while closed: the handle decides whether the file is open */
  uint32_t swap;           /* 1: array transfers swap the bytes of each value */
  uint32_t openFlags;      /* the flags of the last successful open */
  uint32_t state;          /* kZOMStreamState... bits */
} ZOMBinaryFile;

/* Object and lifetime. */
ZOMStatus ZOMBinaryFile_Create(ZOMBinaryFile** file, ZOMAllocator* allocator);
/* Create, then Open. When the open fails the closed object stays in *file for the caller to
   destroy. */
ZOMStatus ZOMBinaryFile_CreateAndOpen(ZOMBinaryFile** file, ZOMAllocator* allocator,
                                      const char* path, uint32_t openFlags);
/* Closes an open file first (a failing close is returned and the object stays), frees the object
   and sets *file to null. */
ZOMStatus ZOMBinaryFile_Destroy(ZOMBinaryFile** file);
/* Checks, in order: null file, flags 0 (0xC0190005), null path (0xC019000F), already open
   (0xC019001C). Then: neither read nor write 0xC0190005; must-exist and no regular file
   0xC0190002; the open failing with ENOENT 0xC0190002, EACCES 0xC019001B, else 0xC0190022; a
   lock held elsewhere 0xC0190022 (EWOULDBLOCK). Write without update empties the file, but only
   once the lock is held, so a refused open never touches the contents. */
ZOMStatus ZOMBinaryFile_Open(ZOMBinaryFile* file, const char* path, uint32_t openFlags);
/* Clears the open bit and the handle; the lock goes with the descriptor. Warning 0x80190023 when
   not open. */
ZOMStatus ZOMBinaryFile_Close(ZOMBinaryFile* file);
/* stdio buffering of an open file. A caller's buffer must hold at least 4 bytes and live while
   the file is open; without one a nonzero granularity rounds the size up to a multiple of it.
   Size 0 means unbuffered. */
ZOMStatus ZOMBinaryFile_SetBuffer(ZOMBinaryFile* file, void* buffer, uint64_t size,
                                  uint64_t granularity);
/* The object seen as its stream header (filled when needed); it lives as long as the object.
   Null for null. */
ZOMBinaryStream* ZOMBinaryFile_AsStream(ZOMBinaryFile* file);
/* Sets *stream to null; the object is untouched. */
void ZOMBinaryFile_ReleaseStream(ZOMBinaryStream** stream);
/* Fills the stream header: the self pointer and the 20 operations below. */
void ZOMBinaryFile_InitSlots(ZOMBinaryFile* file);

/* Stream operations, slots 1 to 20. */
/* 0xC019000F null out; not open: *size = 0 and the error 0xC0190023. */
ZOMStatus ZOMBinaryFile_GetSize(ZOMBinaryFile* file, uint64_t* size);
/* Either out pointer may be null. Warning 0x80190023 when not open. */
ZOMStatus ZOMBinaryFile_GetPosition(ZOMBinaryFile* file, uint64_t* position, uint64_t* remaining);
/* Target within [0, size]; outside it, or another origin, 0xC0190005. A failed seek leaves the
   position where it was. Warning 0x80190023 when not open. */
ZOMStatus ZOMBinaryFile_Seek(ZOMBinaryFile* file, uint32_t origin, int64_t offset);
/* fflush, then a zero seek so that a read may follow a write. */
ZOMStatus ZOMBinaryFile_Flush(ZOMBinaryFile* file);
/* Checks: not open 0xC0190023; null buffer or count 0xC019000F; length 0 0xC0190005 (not
   recorded); not readable 0xC019001B. A short read stores what was read and returns 0xC0190020 at
   the end of the file (not recorded), else 0xC0190019. */
ZOMStatus ZOMBinaryFile_Read(ZOMBinaryFile* file, void* buffer, uint64_t length,
                             uint64_t* countRead);
ZOMStatus ZOMBinaryFile_ReadBytes(ZOMBinaryFile* file, void* buffer, uint64_t length,
                                  uint64_t* countRead);
/* As Read; the count is in whole values, which are swapped in place when the swap flag is set. */
ZOMStatus ZOMBinaryFile_ReadU16Array(ZOMBinaryFile* file, uint16_t* values, uint64_t count,
                                     uint64_t* countRead);
ZOMStatus ZOMBinaryFile_ReadU32Array(ZOMBinaryFile* file, uint32_t* values, uint64_t count,
                                     uint64_t* countRead);
/* Checks as Read with the writable bit; a short write returns 0xC019001A. */
ZOMStatus ZOMBinaryFile_Write(ZOMBinaryFile* file, const void* data, uint64_t length,
                              uint64_t* written);
ZOMStatus ZOMBinaryFile_WriteBytes(ZOMBinaryFile* file, const void* data, uint64_t length,
                                   uint64_t* written);
/* Without the swap flag as Write (count 0: 0xC0190005, not recorded). With it, chunks of 512
   bytes are swapped on the stack and written one by one; count 0 succeeds. */
ZOMStatus ZOMBinaryFile_WriteU16Array(ZOMBinaryFile* file, const uint16_t* values, uint64_t count,
                                      uint64_t* written);
ZOMStatus ZOMBinaryFile_WriteU32Array(ZOMBinaryFile* file, const uint32_t* values, uint64_t count,
                                      uint64_t* written);
ZOMStatus ZOMBinaryFile_GetSwap(ZOMBinaryFile* file, uint32_t* swap);
ZOMStatus ZOMBinaryFile_SetSwap(ZOMBinaryFile* file, uint32_t swap);
/* kZOMByteOrder...; another value returns 0xC0190005 (not recorded). */
ZOMStatus ZOMBinaryFile_SetByteOrder(ZOMBinaryFile* file, uint32_t byteOrder);
/* The state word; 0 for null. */
uint32_t ZOMBinaryFile_GetState(ZOMBinaryFile* file);
/* Reads min(remaining, buffer size, block size) bytes at the record's offset into its buffer.
   Not open 0xC0190023; null record 0xC019000F; nothing remaining 0xC0190005; no buffer, buffer
   size or block size 0xC0190011; not readable 0xC019001B. A short read returns 0xC0190020 at the
   end of the file (not recorded). */
ZOMStatus ZOMBinaryFile_ReadBlock(ZOMBinaryFile* file, ZOMStreamBlock* block);
/* With writeBack set, writes the block back at the record's offset; else does nothing. A block
   longer than the record's buffer is refused with 0xC0190011. */
ZOMStatus ZOMBinaryFile_WriteBlock(ZOMBinaryFile* file, ZOMStreamBlock* block, uint32_t writeBack);
/* Copies count bytes from the current position into destination in blocks of at most 8192
   bytes; running into the end of the file copies what there is and succeeds. *copied (may be
   null) gets the total, also after a failure. */
ZOMStatus ZOMBinaryFile_CopyTo(ZOMBinaryFile* file, ZOMBinaryStream* destination, uint64_t count,
                               uint64_t* copied);
/* Hands length bytes from offset to callback in blocks of at most blockSize bytes, writing back
   each block the callback asks for before the next one is read. One buffer of the block size
   (at most the length) comes from the object's allocator. Length 0 returns 0 at once. */
ZOMStatus ZOMBinaryFile_ProcessRange(ZOMBinaryFile* file, uint64_t offset, uint64_t length,
                                     uint64_t blockSize, ZOMStreamBlockFn callback, void* context);

/* Platform routines. */
/* Opens path per the flags and takes the lock. On failure returns null with *status and *error
   (errno) set. */
FILE* ZOMBinaryFile_PlatformOpen(uint32_t openFlags, const char* path, ZOMStatus* status,
                                 int* error);
/* Size of an open handle; the position is kept. 0xC0190022 with *error on failure. */
ZOMStatus ZOMBinaryFile_PlatformSize(FILE* handle, uint64_t* size, int* error);
/* Copy count values reversing the bytes of each; destination and source may be the same. */
void ZOMBinaryFile_SwapCopy16(uint16_t* destination, const uint16_t* source, uint64_t count);
void ZOMBinaryFile_SwapCopy32(uint32_t* destination, const uint32_t* source, uint64_t count);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMBINARYFILE_H */
