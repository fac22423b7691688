/*
 * The binary store (module 0x1C): checksummed binary files on any ZOMBinaryStream (a binary file
 * or a memory file). It reads and writes the common file header (zomfilehdr.h), computes and
 * verifies the payload checksum, and offers tagged records inside the payload. The same code
 * reads the engine's data files and writes them in the project's data tools.
 *
 * A store:
 *
 *   header position P   32-byte common file header
 *   P + header size     payload, to the end of the stream (or the length given when finishing)
 *
 * The payload checksum (kind in header flags byte 1) covers the payload bytes as they lie; kind 0
 * stores 0x7A7A7A7A. The stream's swap flag decides the byte order of everything written through
 * the typed writes: the header, record headers, and whatever u16/u32 data the writer puts there.
 *
 * A record: a 16-byte header of four u32 words in the file's byte order, then its data.
 *
 *   offset  field
 *    0      record id
 *    4      info word: bytes 0 and 1 free for the writer, byte 2 data checksum kind, byte 3 check
 *           byte
 *    8      data checksum over the data bytes (kind 0: 0x9C9C9C9C)
 *   12      data length in bytes
 *   16      data (which may hold further records)
 *           padding 00 01 02 (as many as needed) up to a multiple of 4 from the stream start
 *
 * The check byte is 255 minus the low byte of the modulo-255 byte sum of the other fifteen header
 * bytes (id, info bytes 0 to 2, checksum, length; each word taken little-endian whatever the
 * file's byte order).
 *
 * Writing a store: ZOMFileHeader_Init, ZOMBinaryStore_WriteHeader at P; then the payload, with
 * records as ZOMBinaryStore_WriteRecordHeader, the data, ZOMBinaryStore_EndRecord (records may
 * open inside another's data); finally ZOMBinaryStore_Finish, which reads the header and payload
 * back, so the stream must be readable and writable.
 *
 * Every failure is recorded on the error stack with its line, also one the called operation has
 * recorded already; the codes of the streams and of the file header are passed on unchanged.
 * The store keeps no state between calls; a stream is used by one thread at a time.
 */
#ifndef ZOMSYSTEM_ZOMBINARYSTORE_H
#define ZOMSYSTEM_ZOMBINARYSTORE_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinarystream.h"
#include "zomsystem/zomfilehdr.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kZOMRecordHeaderSize = 16 };

/* Bytes of a record's info word. */
enum { kZOMRecordByteDataKind = 2, kZOMRecordByteCheck = 3 };

/* State flags of a record descriptor. */
enum {
  kZOMRecordUnfinished = 1,  /* WriteRecordHeader wrote the header; the record must be finished */
  kZOMRecordFinishWanted = 2 /* also asks EndRecord to finish the record */
};

/* Checksums are computed in blocks of this size, so a store is never held whole in memory. */
enum { kZOMStoreChecksumBlock = 8192 };

/* A record's header words in host order, where its data begins, and its state. */
typedef struct ZOMBinaryStoreRecord {
  uint32_t id;
  uint32_t info;
  uint32_t dataChecksum;
  uint32_t dataLength;
  uint64_t dataPosition; /* stream offset of the first data byte */
  uint32_t state;        /* kZOMRecord... flags */
} ZOMBinaryStoreRecord;

/* Reads the header at the current position P. A header in the other byte order is turned to host
   order and the stream's swap flag set to match, so that the typed reads after it deliver host
   values. The header must verify (the file header's codes). With verifyPayload the payload
   checksum is checked too and the stream left at the payload start, else after the 32 bytes. */
ZOMStatus ZOMBinaryStore_ReadHeader(ZOMBinaryStream* stream, ZOMBinaryStoreHeader* header,
                                    uint32_t verifyPayload);
/* Writes a header that verifies (else the file header's code, nothing written) through the typed
   writes, in the stream's byte order. */
ZOMStatus ZOMBinaryStore_WriteHeader(ZOMBinaryStream* stream, const ZOMBinaryStoreHeader* header);
/* The payload checksum (kind in flags byte 1) over the bytes from P plus the header size to the
   end of the stream: 0xC01C0025 when it is not word 6; 0xC01C0004 when the header size is below 32
   or the payload would start past the end. The stream is left at the payload start. */
ZOMStatus ZOMBinaryStore_VerifyPayload(ZOMBinaryStream* stream, const ZOMBinaryStoreHeader* header,
                                       uint64_t position);
/* The last step of writing: reads back the header at P (it must verify), computes the payload
   checksum over payloadLength bytes after it (a negative length: to the end of the stream; more
   than the stream holds 0xC01C0004), stores both kinds and checksums and rewrites the header. The
   stream returns to where it was, also after a failure. */
ZOMStatus ZOMBinaryStore_Finish(ZOMBinaryStream* stream, uint64_t position, uint32_t headerKind,
                                int64_t payloadLength, uint32_t payloadKind);
/* A checksum of kind 0 (*value = valueForKindNone), 1 or 2 over length bytes from offset, in
   blocks of blockSize; another kind 0xC01C0005. The stream position is restored. */
ZOMStatus ZOMBinaryStore_ComputeChecksum(ZOMBinaryStream* stream, uint64_t offset, uint64_t length,
                                         uint64_t blockSize, uint32_t kind,
                                         uint32_t valueForKindNone, uint32_t* value);
/* Writes the record's header at the current position, which makes the data position the
   position after it, and marks the record unfinished. */
ZOMStatus ZOMBinaryStore_WriteRecordHeader(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record);
/* Reads a record header at the current position; the data position is the position after it. */
ZOMStatus ZOMBinaryStore_ReadRecordHeader(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record);
/* With the stream after the record's last data byte: pads to a multiple of 4, computes length,
   data checksum and check byte, and rewrites the header when any of them changed. The stream is
   left after the padding. 0xC01C0004 when the stream stands before the data position. */
ZOMStatus ZOMBinaryStore_FinishRecord(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record);
/* Finishes a record that asks for it, then seeks to the end of its data rounded up to 4. */
ZOMStatus ZOMBinaryStore_EndRecord(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record);
/* 0xC01C0026 when the check byte differs; with verifyData, 0xC01C0004 when the data runs past the
   end of the stream and 0xC01C0025 when its checksum differs. */
ZOMStatus ZOMBinaryStore_VerifyRecord(ZOMBinaryStream* stream, const ZOMBinaryStoreRecord* record,
                                      uint32_t verifyData);
/* From the current position, reads record after record (each at the previous one's data end
   rounded up to 4) until one has record->id, within the enclosing record's data when one is
   given, else to the end of the stream. Found: *record is filled and the stream stands at its
   data. Not found (0xC01C0020) or a failed read: the stream returns to where the search began. */
ZOMStatus ZOMBinaryStore_FindRecord(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record,
                                    const ZOMBinaryStoreRecord* enclosing);
/* Byte index 0 to 3 of the info word, with the file header's codes (0xC00D0005, 0xC00D000F); the
   setter records nothing, the getter records its failures. */
ZOMStatus ZOMBinaryStore_SetRecordByte(ZOMBinaryStoreRecord* record, uint32_t index, uint8_t value);
ZOMStatus ZOMBinaryStore_GetRecordByte(const ZOMBinaryStoreRecord* record, uint32_t index,
                                       uint8_t* value);
/* The check byte of the record's current id, info bytes 0 to 2, checksum and length. */
uint8_t ZOMBinaryStore_RecordCheckByte(const ZOMBinaryStoreRecord* record);
/* offset + length rounded up to a multiple of 4. */
uint64_t ZOMBinaryStore_AlignEnd(uint64_t offset, uint64_t length);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMBINARYSTORE_H */
