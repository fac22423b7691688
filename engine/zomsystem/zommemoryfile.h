/*
 * ZOMMemoryFile: a byte stream held in memory behind the ZOMBinaryStream interface (module 0x1A),
 * so that code written against the stream dispatchers works on it exactly as on a disk file.
 *
 * The memory is one of three kinds: a buffer the memory file owns and grows (through the allocator
 * it was created with), a fixed buffer of the caller's that it never grows or frees, or a named
 * shared-memory region (which this platform never grants). Its contents can be loaded from and
 * saved to a disk file.
 *
 * Invariant while open: position <= size <= capacity. The kind alone decides whether the memory
 * file is open.
 *
 * An owned buffer grows to exactly the bytes needed, rounded up to the granularity: a writer that
 * appends 10,000 bytes to a file opened with capacity and granularity 4096 sees 4096, 8192 and
 * 12288 bytes. A reservation never shrinks the buffer below the data it holds, and a reservation
 * of nothing keeps the buffer there is (it never hands the buffer to a zero-size reallocation,
 * which would free it).
 *
 * Failures are recorded on the error stack with their line and returned, except where noted. A
 * null object gives 0xC01A001F throughout. "Not open" is the warning 0x801A0023 for operations
 * that only look (close, size, position, seek, flush, reads, reservation, set size, capacity) and
 * the error 0xC01A0023 where data would move (writes, block operations, range processing, load,
 * save). A memory file has no lock and belongs to one thread at a time.
 */
#ifndef ZOMSYSTEM_ZOMMEMORYFILE_H
#define ZOMSYSTEM_ZOMMEMORYFILE_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zommemoryshare.h"
#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinarystream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Open flags of a memory file (not the binary file's layout). Other bits are ignored, so a caller
   may pass a wider flag word; note that 8 sets the swap flag. */
enum {
  kZOMMemoryFileRead = 1,   /* state gets the readable bit */
  kZOMMemoryFileWrite = 2,  /* state gets the writable bit */
  kZOMMemoryFileCreate = 4, /* passed on when a shared region is opened */
  kZOMMemoryFileSwap = 8    /* the swap flag starts at 1 */
};

/* What the memory is. */
enum {
  kZOMMemoryFileClosed = 0,
  kZOMMemoryFileCallerBuffer = 1,
  kZOMMemoryFileOwnedBuffer = 2,
  kZOMMemoryFileSharedMemory = 3
};

typedef struct ZOMMemoryFile {
  ZOMBinaryStream stream;  /* filled on the first ZOMMemoryFile_AsStream */
  ZOMAllocator* allocator; /* the object and an owned buffer come from it (none: system) */
  uint8_t* buffer;         /* null when closed, and for an owned buffer not yet reserved */
  uint64_t capacity;       /* bytes available in the buffer */
  uint64_t size;           /* bytes of data: the end of the stream */
  uint64_t position;
  uint32_t swap;         /* 1: 16-bit and 32-bit transfers reverse the bytes of each value */
  uint32_t openFlags;    /* the flags given when opened */
  uint32_t state;        /* kZOMStreamState... bits */
  uint64_t granularity;  /* an owned buffer's capacity is a multiple of it (0: no rounding) */
  ZOMMemoryShare* share; /* the region of a shared-memory file */
  uint32_t kind;         /* kZOMMemoryFile... kind; kZOMMemoryFileClosed while closed */
} ZOMMemoryFile;

/* Object and lifetime. */
/* A zero-filled, closed object. 0xC01A000F null out; 0xC01A000A no memory. */
ZOMStatus ZOMMemoryFile_Create(ZOMMemoryFile** file, ZOMAllocator* allocator);
/* Closes an open memory file first (a failing close is returned and the object stays), frees the
   object and sets *file to null. 0xC01A000F null address. */
ZOMStatus ZOMMemoryFile_Destroy(ZOMMemoryFile** file);
/* Opens on an owned buffer. 0xC01A001C when open; 0xC01A0005 unless capacity or granularity is
   nonzero, capacity >= length and read or write is among the flags. Without a buffer a nonzero
   capacity is rounded up to the granularity and allocated (0xC01A000A when that fails); the
   first length bytes of such a buffer are zeroed. A buffer given here becomes the memory file's
   own and must come from its allocator. Size = length, position 0. */
ZOMStatus ZOMMemoryFile_Open(ZOMMemoryFile* file, uint32_t flags, void* buffer, uint64_t length,
                             uint64_t capacity, uint64_t granularity);
/* Opens on the caller's buffer, which must outlive the open memory file. 0xC01A001C when open;
   0xC01A0005 unless capacity is nonzero, read or write is among the flags, capacity >= length and
   the buffer is not null. */
ZOMStatus ZOMMemoryFile_OpenOnBuffer(ZOMMemoryFile* file, uint32_t flags, void* buffer,
                                     uint64_t length, uint64_t capacity);
/* Opens on a named shared-memory region; the same checks with a name. This platform refuses
   every region (0xC01D0006) and the memory file stays closed. */
ZOMStatus ZOMMemoryFile_OpenShared(ZOMMemoryFile* file, uint32_t flags, const char* name,
                                   uint64_t length, uint64_t capacity);
/* Frees an owned buffer or closes the region (whose failure is returned, the file staying open);
   clears buffer, capacity, size, position, granularity, kind and the open state bit. */
ZOMStatus ZOMMemoryFile_Close(ZOMMemoryFile* file);
/* 0xC01A000F null out. */
ZOMStatus ZOMMemoryFile_GetCapacity(ZOMMemoryFile* file, uint64_t* capacity);
/* Makes an owned buffer hold size bytes, rounded up to the granularity and never fewer than the
   data it holds; the data and position stay. Warning 0x801A0007 (nothing changes) for memory the
   file does not own; 0xC01A000A when the allocator refuses (the old buffer stays). */
ZOMStatus ZOMMemoryFile_Reserve(ZOMMemoryFile* file, uint64_t size);
/* Shrinks or extends the data to size, clamping the position. A missing owned buffer is first
   reserved at the current capacity. 0xC01A0011 above the capacity. Bytes added by extending are
   zeroed. */
ZOMStatus ZOMMemoryFile_SetSize(ZOMMemoryFile* file, uint64_t size);
/* The object seen as its stream header (filled when needed); null for null. */
ZOMBinaryStream* ZOMMemoryFile_AsStream(ZOMMemoryFile* file);
/* Sets *stream to null; the object is untouched. */
void ZOMMemoryFile_ReleaseStream(ZOMBinaryStream** stream);
/* Fills the stream header: the self pointer and the 20 operations below. */
void ZOMMemoryFile_InitSlots(ZOMMemoryFile* file);
/* Replaces the contents with the file at path (read without a lock; it must exist) and seeks to
   0, also after a failure. Needs the writable bit (0xC01A001B) and an owned buffer (the
   reservation's warning 0x801A0007 otherwise). An empty file gives an empty memory file. The
   binary file's failures come back with its own codes. */
ZOMStatus ZOMMemoryFile_LoadFile(ZOMMemoryFile* file, const char* path);
/* Writes the data to path: into a new file beside it that is renamed over the old one once
   complete, so a failure leaves an existing file as it was. Needs the writable bit (0xC01A001B).
   An empty memory file gives an empty file. */
ZOMStatus ZOMMemoryFile_SaveFile(ZOMMemoryFile* file, const char* path);

/* Stream operations, slots 1 to 20. */
/* 0xC01A000F null out. */
ZOMStatus ZOMMemoryFile_GetSize(ZOMMemoryFile* file, uint64_t* size);
/* Either out pointer may be null. */
ZOMStatus ZOMMemoryFile_GetPosition(ZOMMemoryFile* file, uint64_t* position, uint64_t* remaining);
/* The target must lie in [0, size], else 0xC01A0004 and the position stays; another origin
   0xC01A0005. */
ZOMStatus ZOMMemoryFile_Seek(ZOMMemoryFile* file, uint32_t origin, int64_t offset);
/* Nothing to flush: 0 when open. */
ZOMStatus ZOMMemoryFile_Flush(ZOMMemoryFile* file);
/* Reads of whole elements: null destination or count 0xC01A000F; count 0 0xC01A0005; not
   readable 0xC01A001B. Fewer elements than asked deliver what is there and return 0xC01A0020,
   which is not recorded. 16-bit and 32-bit values are byte-reversed when the swap flag is set. */
ZOMStatus ZOMMemoryFile_Read(ZOMMemoryFile* file, void* buffer, uint64_t length,
                             uint64_t* countRead);
ZOMStatus ZOMMemoryFile_ReadBytes(ZOMMemoryFile* file, void* buffer, uint64_t length,
                                  uint64_t* countRead);
ZOMStatus ZOMMemoryFile_ReadU16Array(ZOMMemoryFile* file, uint16_t* values, uint64_t count,
                                     uint64_t* countRead);
ZOMStatus ZOMMemoryFile_ReadU32Array(ZOMMemoryFile* file, uint32_t* values, uint64_t count,
                                     uint64_t* countRead);
/* Writes of whole elements, growing an owned buffer as needed: null source or count 0xC01A000F;
   count 0 0xC01A0005; not writable 0xC01A001B. What does not fit (a caller's buffer, memory
   refused) is left out: the elements that fitted are written and counted and 0xC01A0020 is
   returned. */
ZOMStatus ZOMMemoryFile_Write(ZOMMemoryFile* file, const void* data, uint64_t length,
                              uint64_t* written);
ZOMStatus ZOMMemoryFile_WriteBytes(ZOMMemoryFile* file, const void* data, uint64_t length,
                                   uint64_t* written);
ZOMStatus ZOMMemoryFile_WriteU16Array(ZOMMemoryFile* file, const uint16_t* values, uint64_t count,
                                      uint64_t* written);
ZOMStatus ZOMMemoryFile_WriteU32Array(ZOMMemoryFile* file, const uint32_t* values, uint64_t count,
                                      uint64_t* written);
ZOMStatus ZOMMemoryFile_GetSwap(ZOMMemoryFile* file, uint32_t* swap);
ZOMStatus ZOMMemoryFile_SetSwap(ZOMMemoryFile* file, uint32_t swap);
/* kZOMByteOrder...; another value returns 0xC01A0005 (not recorded). */
ZOMStatus ZOMMemoryFile_SetByteOrder(ZOMMemoryFile* file, uint32_t byteOrder);
/* The state word; 0 for null. */
uint32_t ZOMMemoryFile_GetState(ZOMMemoryFile* file);
/* Points the record's block data at min(remaining, block size) bytes of the memory file's own
   memory at the record's offset (the record's buffer is not used, nothing is copied) and moves the
   position past them. Null record 0xC01A000F; nothing remaining 0xC01A0005; block size 0
   0xC01A0011; not readable 0xC01A001B; an offset past the size 0xC01A0004. A block cut short by
   the end of the data returns 0xC01A0020. */
ZOMStatus ZOMMemoryFile_ReadBlock(ZOMMemoryFile* file, ZOMStreamBlock* block);
/* A block is the file's own memory, so there is nothing to write back: 0 for an open file and a
   record. */
ZOMStatus ZOMMemoryFile_WriteBlock(ZOMMemoryFile* file, ZOMStreamBlock* block, uint32_t writeBack);
/* Writes count bytes from the position into destination in one write and moves the position past
   them; running into the end of the data copies what there is and succeeds. *copied (may be null)
   gets the bytes written. Not readable 0xC01A001B. */
ZOMStatus ZOMMemoryFile_CopyTo(ZOMMemoryFile* file, ZOMBinaryStream* destination, uint64_t count,
                               uint64_t* copied);
/* Hands length bytes from offset to callback in place, in blocks of at most blockSize bytes; a
   change the callback makes is a change to the file. Length 0 returns 0 at once. */
ZOMStatus ZOMMemoryFile_ProcessRange(ZOMMemoryFile* file, uint64_t offset, uint64_t length,
                                     uint64_t blockSize, ZOMStreamBlockFn callback, void* context);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMMEMORYFILE_H */
