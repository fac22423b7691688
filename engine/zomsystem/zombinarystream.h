/*
 * ZOMBinaryStream: the byte-stream interface that every stream object of the system layer carries
 * at its very beginning (module 0x1B for the dispatchers).
 *
 * The header is a self pointer followed by 20 operations in a fixed order. Code that needs some
 * stream (text files, the binary store, copying between streams) calls the dispatchers below,
 * which forward to the object behind the header; the binary file (zombinaryfile.h) and the memory
 * file are the two implementations. An implementation fills the header on first use (its AsStream
 * operation) and the header stays valid for the object's life.
 *
 * Every operation takes the object (the self pointer, not the header) as its first argument.
 * Sizes, counts, positions and offsets are unsigned 64-bit unless marked signed; flags and byte
 * orders are 32-bit.
 */
#ifndef ZOMSYSTEM_ZOMBINARYSTREAM_H
#define ZOMSYSTEM_ZOMBINARYSTREAM_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Seek origins. */
enum { kZOMSeekBegin = 0, kZOMSeekCurrent = 1, kZOMSeekEnd = 2 };

/* Byte orders of the data, for SetByteOrder: the swap flag becomes 1 when the data's order
   differs from the host's. */
enum {
  kZOMByteOrderLittleEndian = 0,
  kZOMByteOrderBigEndian = 1,
  kZOMByteOrderHost = 2,
  kZOMByteOrderBigEndianAlt = 3
};

/* State word bits shared by the stream implementations. */
enum {
  kZOMStreamStateAttempted = 1, /* an open was attempted */
  kZOMStreamStateOpen = 2,      /* cleared again by close */
  kZOMStreamStateOpened = 4,    /* an open succeeded once */
  kZOMStreamStateReadable = 8,
  kZOMStreamStateWritable = 16
};

/* One block of a block transfer, filled by the caller of ReadBlock or by ProcessRange. */
typedef struct ZOMStreamBlock {
  uint8_t* buffer;      /* memory a block is read into (a memory file does not use it) */
  uint64_t bufferSize;  /* its size in bytes */
  uint64_t offset;      /* stream offset of the next block */
  uint64_t remaining;   /* bytes still to process from the offset on */
  uint64_t blockSize;   /* largest block to transfer at once */
  uint8_t* blockData;   /* set by ReadBlock: where the block's bytes are */
  uint64_t blockLength; /* set by ReadBlock: bytes in the block; WriteBlock: bytes written */
} ZOMStreamBlock;

/* Called once per block of ProcessRange, in order. moreBlocks is 0 for the last block. Setting
 *writeBack to 1 has the (possibly changed) block written back where it was read. */
typedef ZOMStatus (*ZOMStreamBlockFn)(uint8_t* data, uint64_t length, uint32_t moreBlocks,
                                      void* context, uint32_t* writeBack);

typedef struct ZOMBinaryStream ZOMBinaryStream;

struct ZOMBinaryStream {
  void* self;
  /* 1 */ ZOMStatus (*GetSize)(void* self, uint64_t* size);
  /* 2 */ ZOMStatus (*GetPosition)(void* self, uint64_t* position, uint64_t* remaining);
  /* 3 */ ZOMStatus (*Seek)(void* self, uint32_t origin, int64_t offset);
  /* 4 */ ZOMStatus (*Flush)(void* self);
  /* 5 */ ZOMStatus (*Read)(void* self, void* buffer, uint64_t length, uint64_t* countRead);
  /* 6 */ ZOMStatus (*ReadBytes)(void* self, void* buffer, uint64_t length, uint64_t* countRead);
  /* 7 */ ZOMStatus (*ReadU16Array)(void* self, uint16_t* values, uint64_t count,
                                    uint64_t* countRead);
  /* 8 */ ZOMStatus (*ReadU32Array)(void* self, uint32_t* values, uint64_t count,
                                    uint64_t* countRead);
  /* 9 */ ZOMStatus (*Write)(void* self, const void* data, uint64_t length, uint64_t* written);
  /* 10 */ ZOMStatus (*WriteBytes)(void* self, const void* data, uint64_t length,
                                   uint64_t* written);
  /* 11 */ ZOMStatus (*WriteU16Array)(void* self, const uint16_t* values, uint64_t count,
                                      uint64_t* written);
  /* 12 */ ZOMStatus (*WriteU32Array)(void* self, const uint32_t* values, uint64_t count,
                                      uint64_t* written);
  /* 13 */ ZOMStatus (*GetSwap)(void* self, uint32_t* swap);
  /* 14 */ ZOMStatus (*SetSwap)(void* self, uint32_t swap);
  /* 15 */ ZOMStatus (*SetByteOrder)(void* self, uint32_t byteOrder);
  /* 16 */ uint32_t (*GetState)(void* self);
  /* 17 */ ZOMStatus (*ReadBlock)(void* self, ZOMStreamBlock* block);
  /* 18 */ ZOMStatus (*WriteBlock)(void* self, ZOMStreamBlock* block, uint32_t writeBack);
  /* 19 */ ZOMStatus (*CopyTo)(void* self, ZOMBinaryStream* destination, uint64_t count,
                               uint64_t* copied);
  /* 20 */ ZOMStatus (*ProcessRange)(void* self, uint64_t offset, uint64_t length,
                                     uint64_t blockSize, ZOMStreamBlockFn callback, void* context);
};

/* Dispatchers: each calls its slot with the header's self pointer and returns the result
   unchanged. A null stream records and returns 0xC01B001F (GetState returns 0). Nothing else is
   checked or added. */
ZOMStatus ZOMBinaryStream_GetSize(ZOMBinaryStream* stream, uint64_t* size);
ZOMStatus ZOMBinaryStream_GetPosition(ZOMBinaryStream* stream, uint64_t* position,
                                      uint64_t* remaining);
ZOMStatus ZOMBinaryStream_Seek(ZOMBinaryStream* stream, uint32_t origin, int64_t offset);
ZOMStatus ZOMBinaryStream_Flush(ZOMBinaryStream* stream);
ZOMStatus ZOMBinaryStream_Read(ZOMBinaryStream* stream, void* buffer, uint64_t length,
                               uint64_t* countRead);
ZOMStatus ZOMBinaryStream_ReadBytes(ZOMBinaryStream* stream, void* buffer, uint64_t length,
                                    uint64_t* countRead);
ZOMStatus ZOMBinaryStream_ReadU16Array(ZOMBinaryStream* stream, uint16_t* values, uint64_t count,
                                       uint64_t* countRead);
ZOMStatus ZOMBinaryStream_ReadU32Array(ZOMBinaryStream* stream, uint32_t* values, uint64_t count,
                                       uint64_t* countRead);
ZOMStatus ZOMBinaryStream_Write(ZOMBinaryStream* stream, const void* data, uint64_t length,
                                uint64_t* written);
ZOMStatus ZOMBinaryStream_WriteBytes(ZOMBinaryStream* stream, const void* data, uint64_t length,
                                     uint64_t* written);
ZOMStatus ZOMBinaryStream_WriteU16Array(ZOMBinaryStream* stream, const uint16_t* values,
                                        uint64_t count, uint64_t* written);
ZOMStatus ZOMBinaryStream_WriteU32Array(ZOMBinaryStream* stream, const uint32_t* values,
                                        uint64_t count, uint64_t* written);
ZOMStatus ZOMBinaryStream_GetSwap(ZOMBinaryStream* stream, uint32_t* swap);
ZOMStatus ZOMBinaryStream_SetSwap(ZOMBinaryStream* stream, uint32_t swap);
ZOMStatus ZOMBinaryStream_SetByteOrder(ZOMBinaryStream* stream, uint32_t byteOrder);
uint32_t ZOMBinaryStream_GetState(ZOMBinaryStream* stream);
ZOMStatus ZOMBinaryStream_ReadBlock(ZOMBinaryStream* stream, ZOMStreamBlock* block);
ZOMStatus ZOMBinaryStream_WriteBlock(ZOMBinaryStream* stream, ZOMStreamBlock* block,
                                     uint32_t writeBack);
ZOMStatus ZOMBinaryStream_CopyTo(ZOMBinaryStream* stream, ZOMBinaryStream* destination,
                                 uint64_t count, uint64_t* copied);
ZOMStatus ZOMBinaryStream_ProcessRange(ZOMBinaryStream* stream, uint64_t offset, uint64_t length,
                                       uint64_t blockSize, ZOMStreamBlockFn callback,
                                       void* context);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMBINARYSTREAM_H */
