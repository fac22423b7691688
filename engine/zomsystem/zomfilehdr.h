/*
 * The common file header (module 0x0D): 32 bytes that mark a checksummed binary file of the
 * system layer, record the byte order it was written in, and protect themselves and the rest of
 * the file (the payload) with checksums. The binary store (zombinarystore.h) reads and writes it.
 *
 * Eight u32 words in the byte order of the file:
 *
 *   offset  word  field
 *    0      0     byte-order mark 0x12345678 (a reader seeing 0x78563412 swaps every word)
 *    4      1     tag "ZOMF", the value 0x5A4F4D46
 *    8      2     version 1 (written, not checked)
 *   12      3     flags: byte 0 header size (32), byte 1 payload checksum kind, byte 2 header
 *                 checksum kind, byte 3 reserved 0 (bytes counted from the least significant)
 *   16      4     reserved 0
 *   20      5     reserved 0
 *   24      6     payload checksum
 *   28      7     header checksum
 *
 * Checksum kinds: 0 none, 1 CRC-32, 2 Fletcher-16 (in the low 16 bits). The header checksum covers
 * words 0 to 6 taken as little-endian u32 values, whatever the file's byte order, so a header has
 * the same checksum in both orders; kind 0 stores the constant 0x8B8B8B8B.
 *
 * In memory the words are in host byte order.
 */
#ifndef ZOMSYSTEM_ZOMFILEHDR_H
#define ZOMSYSTEM_ZOMFILEHDR_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kZOMFileHeaderMark = 0x12345678u,
  kZOMFileHeaderSwappedMark = 0x78563412u,
  kZOMFileHeaderTag = 0x5A4F4D46u, /* "ZOMF" */
  kZOMFileHeaderVersion = 1,
  kZOMFileHeaderSize = 32
};

/* Word indexes. */
enum {
  kZOMFileHeaderWordMark = 0,
  kZOMFileHeaderWordTag = 1,
  kZOMFileHeaderWordVersion = 2,
  kZOMFileHeaderWordFlags = 3,
  kZOMFileHeaderWordPayloadChecksum = 6,
  kZOMFileHeaderWordHeaderChecksum = 7,
  kZOMFileHeaderWords = 8
};

/* Bytes of the flags word. */
enum {
  kZOMFileHeaderByteSize = 0,
  kZOMFileHeaderBytePayloadKind = 1,
  kZOMFileHeaderByteHeaderKind = 2
};

/* Checksum kinds, and what a kind-0 checksum holds. */
enum { kZOMChecksumNone = 0, kZOMChecksumCrc32 = 1, kZOMChecksumFletcher16 = 2 };
enum {
  kZOMPayloadChecksumNone = 0x7A7A7A7Au,
  kZOMHeaderChecksumNone = 0x8B8B8B8Bu,
  kZOMRecordChecksumNone = 0x9C9C9C9Cu
};

typedef struct ZOMBinaryStoreHeader {
  uint32_t words[kZOMFileHeaderWords];
} ZOMBinaryStoreHeader;

/* A header that verifies as it is: mark, tag, version 1, header size 32, both checksum kinds 0.
   0xC00D000F for null (recorded). */
ZOMStatus ZOMFileHeader_Init(ZOMBinaryStoreHeader* header);
/* Mark 0x12345678: *swapped 0. Mark 0x78563412: *swapped 1 and all eight words byte-reversed.
   Another mark 0xC00D0008 (recorded); a null argument 0xC00D000F (not recorded). */
ZOMStatus ZOMFileHeader_FixByteOrder(ZOMBinaryStoreHeader* header, uint32_t* swapped);
/* The header checksum by the kind in flags byte 2; another kind 0xC00D0006 (recorded). */
ZOMStatus ZOMFileHeader_ComputeChecksum(const ZOMBinaryStoreHeader* header, uint32_t* value);
/* Stores the computed header checksum in word 7. */
ZOMStatus ZOMFileHeader_UpdateChecksum(ZOMBinaryStoreHeader* header);
/* 0 when mark and tag are right and word 7 is the computed checksum; else 0xC00D000F null,
   0xC00D0008 mark or tag, 0xC00D0006 unknown kind, 0xC00D0026 checksum differs (recorded). */
ZOMStatus ZOMFileHeader_Verify(const ZOMBinaryStoreHeader* header);
/* Byte index 0 to 3 of the flags word: 0xC00D0005 above 3, 0xC00D000F null. The setter records
   nothing, the getter records its failures. */
ZOMStatus ZOMFileHeader_SetByte(ZOMBinaryStoreHeader* header, uint32_t index, uint8_t value);
ZOMStatus ZOMFileHeader_GetByte(const ZOMBinaryStoreHeader* header, uint32_t index, uint8_t* value);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMFILEHDR_H */
