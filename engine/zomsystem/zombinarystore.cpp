// Reading and writing checksummed binary stores; the layout is described in zombinarystore.h.
#include "zomsystem/zombinarystore.h"

#include <string.h>

#include "zomcode/zomcrc32.h"
#include "zomcode/zomfletcher16.h"
#include "zomsystem/zomreport.h"

namespace {

// The reporter has two uses here: error() builds a status from a reason, and fail() takes a status
// with the line it surfaced on. The helpers in this namespace return bare statuses, and the public
// functions that call them do the recording.
constexpr ZOMReporter kReport{kZOMModuleBinaryStore, ZOM_SOURCE_FILE("zomsystem/zombinarystore")};

constexpr ZOMStatus kNullStream = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
// Serves for lengths as well as positions: a seek target too large, a header or payload that does
// not fit the stream, record data that runs past the end.
constexpr ZOMStatus kBadPosition = kReport.error(kZOMReasonBadSize);
constexpr ZOMStatus kNotFound = kReport.error(kZOMReasonEndOfData);

// Padding after record data: as many of these as the gap to a multiple of 4 needs.
constexpr uint8_t kPadding[3] = {0x00, 0x01, 0x02};

// Byte 0 is the lowest byte whatever the host's byte order, so byteOf(0xAABBCCDD, 2) is 0xBB. The
// index must stay within 0 to 3, since shifting a 32-bit word by 32 or more is undefined.
uint8_t byteOf(uint32_t word, uint32_t index) { return static_cast<uint8_t>(word >> (8 * index)); }

// The size is a single byte of the flags word, so it cannot exceed 255. It is widened to 64 bits
// for the position arithmetic in payloadStart.
uint64_t headerSize(const ZOMBinaryStoreHeader* header) {
  return byteOf(header->words[kZOMFileHeaderWordFlags], kZOMFileHeaderByteSize);
}

ZOMStatus seekTo(ZOMBinaryStream* stream, uint64_t position) {
  // Seek takes a signed offset, so a larger position would turn negative in the cast below.
  if (position > static_cast<uint64_t>(INT64_MAX)) return kBadPosition;
  return ZOMBinaryStream_Seek(stream, kZOMSeekBegin, static_cast<int64_t>(position));
}

ZOMStatus currentPosition(ZOMBinaryStream* stream, uint64_t* position) {
  return ZOMBinaryStream_GetPosition(stream, position, nullptr);
}

// The running state handed through ProcessRange to feedChecksum. Both contexts are initialised,
// but only the one that kind selects is fed and read out.
struct Checksum {
  uint32_t kind;
  ZOMCrc32Context crc;
  ZOMFletcher16Context fletcher;
};

// Called by ProcessRange with one block after another; the state carries over in the context, so a
// long range needs no more memory than a block. The data is only read, and the write-back argument
// is left alone.
ZOMStatus feedChecksum(uint8_t* data, uint64_t length, uint32_t /*moreBlocks*/, void* context,
                       uint32_t* /*writeBack*/) {
  auto* checksum = static_cast<Checksum*>(context);
  // Two branches are enough because ComputeChecksum lets only CRC-32 and Fletcher-16 get this far.
  if (checksum->kind == kZOMChecksumCrc32) {
    ZOMCrc32_Update(&checksum->crc, data, length);
  } else {
    ZOMFletcher16_Update(&checksum->fletcher, data, length);
  }
  return ZOM_SUCCESS;
}

// Where the payload of the header at position begins; 0xC01C0004 when that is not a place in the
// stream after the whole header.
ZOMStatus payloadStart(ZOMBinaryStream* stream, const ZOMBinaryStoreHeader* header,
                       uint64_t position, uint64_t* start, uint64_t* size) {
  const ZOMStatus status = ZOMBinaryStream_GetSize(stream, size);
  if (status != ZOM_SUCCESS) return status;
  // The position is compared with the size first, so that the subtraction cannot wrap. With a size
  // of 100 and a header size of 32, position 68 gives start 100, an empty payload, which is
  // accepted; position 69 leaves only 31 bytes and is refused.
  if (headerSize(header) < kZOMFileHeaderSize || position > *size ||
      headerSize(header) > *size - position) {
    return kBadPosition;
  }
  *start = position + headerSize(header);
  return ZOM_SUCCESS;
}

// The steps of Finish before the stream goes back to where it was.
ZOMStatus finishAt(ZOMBinaryStream* stream, uint64_t position, uint32_t headerKind,
                   int64_t payloadLength, uint32_t payloadKind) {
  ZOMBinaryStoreHeader header{};
  ZOMStatus status = seekTo(stream, position);
  // The payload check is off because the payload checksum is only about to be computed. Reading
  // the header also sets the stream's swap flag from the mark, so the rewrite below keeps the byte
  // order the header already has.
  if (status == ZOM_SUCCESS) status = ZOMBinaryStore_ReadHeader(stream, &header, 0);
  uint64_t start = 0;
  uint64_t size = 0;
  if (status == ZOM_SUCCESS) status = payloadStart(stream, &header, position, &start, &size);
  if (status != ZOM_SUCCESS) return status;
  // payloadStart has made sure that start does not exceed size. With the header at 0, a header
  // size of 32 and a stream of 132 bytes, 100 are available: a length of -1 takes all 100, and 101
  // is refused.
  const uint64_t available = size - start;
  const uint64_t length = payloadLength < 0 ? available : static_cast<uint64_t>(payloadLength);
  if (length > available) return kBadPosition;
  // The kind is stored in one byte, and without this test 0x101 would be cut down to 1.
  // payloadKind needs no such test, because ComputeChecksum refuses every kind it does not know
  // before the cast below is reached.
  if (headerKind > 0xFF) return ZOM_STATUS_ERROR(kZOMModuleFileHeader, kZOMReasonNotSupported);
  uint32_t value = 0;
  status = ZOMBinaryStore_ComputeChecksum(stream, start, length, kZOMStoreChecksumBlock,
                                          payloadKind, kZOMPayloadChecksumNone, &value);
  if (status != ZOM_SUCCESS) return status;
  header.words[kZOMFileHeaderWordPayloadChecksum] = value;
  ZOMFileHeader_SetByte(&header, kZOMFileHeaderBytePayloadKind, static_cast<uint8_t>(payloadKind));
  ZOMFileHeader_SetByte(&header, kZOMFileHeaderByteHeaderKind, static_cast<uint8_t>(headerKind));
  // Comes after the payload checksum and both kind bytes are in place, so that the header checksum
  // is taken from the final words. WriteHeader verifies the header once more and would refuse a
  // stale one.
  status = ZOMFileHeader_UpdateChecksum(&header);
  // The stream stands after the header at this point, since ComputeChecksum puts it back where
  // ReadHeader left it.
  if (status == ZOM_SUCCESS) status = seekTo(stream, position);
  if (status == ZOM_SUCCESS) status = ZOMBinaryStore_WriteHeader(stream, &header);
  return status;
}

// A record read or written has its four header words in this order.
void recordWords(const ZOMBinaryStoreRecord* record, uint32_t* words) {
  // ReadRecordHeader unpacks the words by the same indices, so the two must change together.
  // dataPosition and state exist only in memory and are not written.
  words[0] = record->id;
  words[1] = record->info;
  words[2] = record->dataChecksum;
  words[3] = record->dataLength;
}

}  // namespace

extern "C" {

ZOMStatus ZOMBinaryStore_ReadHeader(ZOMBinaryStream* stream, ZOMBinaryStoreHeader* header,
                                    uint32_t verifyPayload) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  if (header == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // Noted before the read moves the stream, because VerifyPayload counts the payload start from
  // the beginning of the header.
  uint64_t position = 0;
  ZOMStatus status = currentPosition(stream, &position);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  uint8_t bytes[kZOMFileHeaderSize];
  uint64_t read = 0;
  // Read as raw bytes and not through the typed reads: the stream's swap flag cannot be right
  // until the mark has been seen. From the copy below on, the caller's header holds what was read,
  // even if verification then fails.
  status = ZOMBinaryStream_Read(stream, bytes, sizeof bytes, &read);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  memcpy(header->words, bytes, sizeof bytes);
  const uint32_t mark = header->words[kZOMFileHeaderWordMark];
  // The swap flag is changed only when the mark is known in either order and the tag is right
  // after the order is fixed. Other data leaves the flag as it was and goes on to Verify, which
  // decides the status returned.
  if (mark == kZOMFileHeaderMark || mark == kZOMFileHeaderSwappedMark) {
    uint32_t swapped = 0;
    if (ZOMFileHeader_FixByteOrder(header, &swapped) == ZOM_SUCCESS &&
        header->words[kZOMFileHeaderWordTag] == kZOMFileHeaderTag) {
      status = ZOMBinaryStream_SetSwap(stream, swapped);
      if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
    }
  }
  status = ZOMFileHeader_Verify(header);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  if (verifyPayload != 0) {
    status = ZOMBinaryStore_VerifyPayload(stream, header, position);
    if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryStore_WriteHeader(ZOMBinaryStream* stream, const ZOMBinaryStoreHeader* header) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  // Verifying first means that a header with a wrong checksum never reaches the stream.
  ZOMStatus status = ZOMFileHeader_Verify(header);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  uint64_t written = 0;
  status = ZOMBinaryStream_WriteU32Array(stream, header->words, kZOMFileHeaderWords, &written);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryStore_VerifyPayload(ZOMBinaryStream* stream, const ZOMBinaryStoreHeader* header,
                                       uint64_t position) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  if (header == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint64_t start = 0;
  uint64_t size = 0;
  ZOMStatus status = payloadStart(stream, header, position, &start, &size);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  uint32_t value = 0;
  // The range runs to the end of the stream, as it does in Finish for a negative payloadLength. A
  // payload kind of none still compares: word 6 must then hold kZOMPayloadChecksumNone. An unknown
  // kind comes back as a failure of ComputeChecksum, not as a mismatch.
  status = ZOMBinaryStore_ComputeChecksum(
      stream, start, size - start, kZOMStoreChecksumBlock,
      byteOf(header->words[kZOMFileHeaderWordFlags], kZOMFileHeaderBytePayloadKind),
      kZOMPayloadChecksumNone, &value);
  if (status == ZOM_SUCCESS && value != header->words[kZOMFileHeaderWordPayloadChecksum]) {
    status = kReport.error(kZOMReasonPayloadChecksum);
  }
  // Done after a mismatch too, so the stream stands at the payload start either way. The earlier
  // failure takes precedence over one from this seek.
  const ZOMStatus sought = seekTo(stream, start);
  if (status == ZOM_SUCCESS) status = sought;
  return status != ZOM_SUCCESS ? kReport.fail(status, __LINE__) : status;
}

ZOMStatus ZOMBinaryStore_Finish(ZOMBinaryStream* stream, uint64_t position, uint32_t headerKind,
                                int64_t payloadLength, uint32_t payloadKind) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  uint64_t noted = 0;
  ZOMStatus status = currentPosition(stream, &noted);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  // finishAt may stop at any step with the stream somewhere else, so its status is held until the
  // position is restored. A failed seek back is reported only if finishAt succeeded.
  status = finishAt(stream, position, headerKind, payloadLength, payloadKind);
  const ZOMStatus back = seekTo(stream, noted);
  if (status == ZOM_SUCCESS) status = back;
  return status != ZOM_SUCCESS ? kReport.fail(status, __LINE__) : status;
}

ZOMStatus ZOMBinaryStore_ComputeChecksum(ZOMBinaryStream* stream, uint64_t offset, uint64_t length,
                                         uint64_t blockSize, uint32_t kind,
                                         uint32_t valueForKindNone, uint32_t* value) {
  if (value == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  *value = valueForKindNone;
  // *value already holds valueForKindNone, so a refused kind or a failed pass over the range
  // leaves that value in it. Kind none returns without touching the stream.
  if (kind == kZOMChecksumNone) return ZOM_SUCCESS;
  if (kind != kZOMChecksumCrc32 && kind != kZOMChecksumFletcher16) {
    return kReport.fail(kReport.error(kZOMReasonInvalidArgument), __LINE__);
  }
  uint64_t noted = 0;
  ZOMStatus status = currentPosition(stream, &noted);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  Checksum checksum{kind, {}, {}};
  ZOMCrc32_InitDefault(&checksum.crc);
  ZOMFletcher16_Init(&checksum.fletcher);
  status = ZOMBinaryStream_ProcessRange(stream, offset, length, blockSize, feedChecksum, &checksum);
  if (status == ZOM_SUCCESS) {
    *value = kind == kZOMChecksumCrc32 ? ZOMCrc32_GetValue(&checksum.crc)
                                       : ZOMFletcher16_GetValue(&checksum.fletcher);
  }
  // Callers depend on this: FinishRecord expects to stay after the padding, and VerifyRecord
  // leaves the stream where its caller had it.
  const ZOMStatus back = seekTo(stream, noted);
  if (status == ZOM_SUCCESS) status = back;
  return status != ZOM_SUCCESS ? kReport.fail(status, __LINE__) : status;
}

ZOMStatus ZOMBinaryStore_WriteRecordHeader(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  if (record == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint64_t position = 0;
  ZOMStatus status = currentPosition(stream, &position);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  uint32_t words[4];
  // Length, checksum and check byte go out as the caller set them and may be provisional;
  // FinishRecord rewrites them once the data is known.
  recordWords(record, words);
  uint64_t written = 0;
  status = ZOMBinaryStream_WriteU32Array(stream, words, 4, &written);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  // A header written at 32 puts the data at 48. The record is changed only after the write has
  // succeeded, and the flag is added with OR so that kZOMRecordFinishWanted survives.
  record->dataPosition = position + kZOMRecordHeaderSize;
  record->state |= kZOMRecordUnfinished;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryStore_ReadRecordHeader(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  if (record == nullptr) return kReport.fail(kNullArgument, __LINE__);
  uint32_t words[4];
  uint64_t read = 0;
  ZOMStatus status = ZOMBinaryStream_ReadU32Array(stream, words, 4, &read);
  // The position after the four words is the data position. It is stored straight into the record,
  // while the other fields are set only once both calls have succeeded.
  if (status == ZOM_SUCCESS) status = currentPosition(stream, &record->dataPosition);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  record->id = words[0];
  record->info = words[1];
  record->dataChecksum = words[2];
  record->dataLength = words[3];
  // A record that was read has nothing to finish, so EndRecord merely skips past its data. The
  // check byte is not tested here; that is left to VerifyRecord.
  record->state = 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryStore_FinishRecord(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  if (record == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // Work goes on in a copy: the caller's record stays unchanged if a step fails, and its old
  // values are still there to compare with the new ones.
  ZOMBinaryStoreRecord copy = *record;
  uint64_t end = 0;
  ZOMStatus status = currentPosition(stream, &end);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  // Beyond a stream standing before the data, this refuses data too long for the 32-bit length
  // word, and a data position below 16, for which the seek back to the header would wrap below
  // zero.
  if (end < copy.dataPosition || end - copy.dataPosition > UINT32_MAX ||
      copy.dataPosition < kZOMRecordHeaderSize) {
    return kReport.fail(kBadPosition, __LINE__);
  }
  // An end of 53 gives (4 - 1) % 4 = 3 padding bytes and the stream moves on to 56. An end of 52
  // gives 4 % 4 = 0; the outer remainder is what turns that 4 into none.
  const uint64_t padding = (4 - end % 4) % 4;
  if (padding != 0) {
    uint64_t written = 0;
    status = ZOMBinaryStream_Write(stream, kPadding, padding, &written);
    if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  }
  // Measured from the end noted before padding, so neither the length nor the checksum covers the
  // padding bytes.
  copy.dataLength = static_cast<uint32_t>(end - copy.dataPosition);
  status = ZOMBinaryStore_ComputeChecksum(
      stream, copy.dataPosition, copy.dataLength, kZOMStoreChecksumBlock,
      byteOf(copy.info, kZOMRecordByteDataKind), kZOMRecordChecksumNone, &copy.dataChecksum);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  // The check byte covers the length and the data checksum, so it has to be computed after both.
  ZOMBinaryStore_SetRecordByte(&copy, kZOMRecordByteCheck, ZOMBinaryStore_RecordCheckByte(&copy));
  // If nothing changed, the stream already stands after the padding and no write is needed.
  // Otherwise the header is rewritten in place, 16 bytes before the data, and the stream is moved
  // back to end + padding.
  if (copy.dataLength != record->dataLength || copy.dataChecksum != record->dataChecksum ||
      copy.info != record->info) {
    status = seekTo(stream, copy.dataPosition - kZOMRecordHeaderSize);
    if (status == ZOM_SUCCESS) status = ZOMBinaryStore_WriteRecordHeader(stream, &copy);
    if (status == ZOM_SUCCESS) status = seekTo(stream, end + padding);
    if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  }
  // WriteRecordHeader marks the copy unfinished again when the header is rewritten, so the state
  // is cleared only here.
  copy.state = 0;
  *record = copy;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinaryStore_EndRecord(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record) {
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  if (record == nullptr) return kReport.fail(kNullArgument, __LINE__);
  ZOMStatus status = ZOM_SUCCESS;
  // A record just written is finished at the current stream position, so inner records must be
  // ended before the one that encloses them; the outer checksum then covers their final headers. A
  // record that was read has state 0 and is only skipped.
  if ((record->state & (kZOMRecordUnfinished | kZOMRecordFinishWanted)) != 0) {
    status = ZOMBinaryStore_FinishRecord(stream, record);
  }
  if (status == ZOM_SUCCESS) {
    // For data at 48 with a length of 5 this seeks to 56. After FinishRecord the stream is already
    // there; for a record that was read, this is the step to the next one.
    status = seekTo(stream, ZOMBinaryStore_AlignEnd(record->dataPosition, record->dataLength));
  }
  return status != ZOM_SUCCESS ? kReport.fail(status, __LINE__) : status;
}

ZOMStatus ZOMBinaryStore_VerifyRecord(ZOMBinaryStream* stream, const ZOMBinaryStoreRecord* record,
                                      uint32_t verifyData) {
  if (record == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  // The check byte is computed from the descriptor alone, so a damaged header is found before its
  // length is used to read data.
  if (ZOMBinaryStore_RecordCheckByte(record) != byteOf(record->info, kZOMRecordByteCheck)) {
    return kReport.fail(kReport.error(kZOMReasonCheckMismatch), __LINE__);
  }
  if (verifyData == 0) return ZOM_SUCCESS;
  uint64_t size = 0;
  ZOMStatus status = ZOMBinaryStream_GetSize(stream, &size);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  // Compared in two steps so that neither a sum nor the subtraction can wrap.
  if (record->dataPosition > size || record->dataLength > size - record->dataPosition) {
    return kReport.fail(kBadPosition, __LINE__);
  }
  uint32_t value = 0;
  status = ZOMBinaryStore_ComputeChecksum(
      stream, record->dataPosition, record->dataLength, kZOMStoreChecksumBlock,
      byteOf(record->info, kZOMRecordByteDataKind), kZOMRecordChecksumNone, &value);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  if (value != record->dataChecksum)
    return kReport.fail(kReport.error(kZOMReasonPayloadChecksum), __LINE__);
  return ZOM_SUCCESS;
}

// *record is both question and answer: its id is what to look for, and the whole descriptor is
// replaced on a match and left alone otherwise. Only the id is compared, so a caller that wants
// the header checked calls VerifyRecord afterwards. To find the next record with the same id, move
// past the one found first, for example with EndRecord.
ZOMStatus ZOMBinaryStore_FindRecord(ZOMBinaryStream* stream, ZOMBinaryStoreRecord* record,
                                    const ZOMBinaryStoreRecord* enclosing) {
  if (record == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (stream == nullptr) return kReport.fail(kNullStream, __LINE__);
  uint64_t start = 0;
  uint64_t remaining = 0;
  ZOMStatus status = ZOMBinaryStream_GetPosition(stream, &start, &remaining);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  const uint64_t limit =
      enclosing != nullptr ? ZOMBinaryStore_AlignEnd(enclosing->dataPosition, enclosing->dataLength)
                           : start + remaining;
  uint64_t position = start;
  // Each step moves past a whole record header, so the search always ends.
  for (;;) {
    // Fewer than 16 bytes cannot hold another record header. The first comparison protects the
    // subtraction when the search starts past the end of the enclosing record.
    if (position > limit || limit - position < kZOMRecordHeaderSize) {
      status = kNotFound;
      break;
    }
    ZOMBinaryStoreRecord found{};
    status = ZOMBinaryStore_ReadRecordHeader(stream, &found);
    if (status != ZOM_SUCCESS) break;
    if (found.id == record->id) {
      *record = found;
      return ZOM_SUCCESS;
    }
    position = ZOMBinaryStore_AlignEnd(found.dataPosition, found.dataLength);
    // A record whose data reaches or passes the limit ends the search without a seek, so a length
    // that runs past the end counts as not found.
    if (position >= limit) {
      status = kNotFound;
      break;
    }
    status = seekTo(stream, position);
    if (status != ZOM_SUCCESS) break;
  }
  // The status reported is the one that ended the search, whatever this seek returns.
  seekTo(stream, start);
  return kReport.fail(status, __LINE__);
}

ZOMStatus ZOMBinaryStore_SetRecordByte(ZOMBinaryStoreRecord* record, uint32_t index,
                                       uint8_t value) {
  // The info word follows the rules of the header's flags word, codes included.
  ZOMBinaryStoreHeader word{};
  word.words[kZOMFileHeaderWordFlags] = record != nullptr ? record->info : 0;
  // A null record is passed on as a null header, so the file header code chooses the error. The
  // info word is stored back only after success.
  const ZOMStatus status = ZOMFileHeader_SetByte(record != nullptr ? &word : nullptr, index, value);
  if (status == ZOM_SUCCESS) record->info = word.words[kZOMFileHeaderWordFlags];
  return status;
}

ZOMStatus ZOMBinaryStore_GetRecordByte(const ZOMBinaryStoreRecord* record, uint32_t index,
                                       uint8_t* value) {
  ZOMBinaryStoreHeader word{};
  word.words[kZOMFileHeaderWordFlags] = record != nullptr ? record->info : 0;
  // Reads from the same kind of temporary header as the setter, with a null record passed on as
  // null.
  return ZOMFileHeader_GetByte(record != nullptr ? &word : nullptr, index, value);
}

uint8_t ZOMBinaryStore_RecordCheckByte(const ZOMBinaryStoreRecord* record) {
  if (record == nullptr) return 0;
  // Bytes 0 to 3 hold the id, 4 to 6 the info word, 7 to 10 the data checksum and 11 to 14 the
  // length.
  uint8_t bytes[15];
  for (uint32_t b = 0; b < 4; ++b) {
    bytes[b] = byteOf(record->id, b);
    bytes[7 + b] = byteOf(record->dataChecksum, b);
    bytes[11 + b] = byteOf(record->dataLength, b);
  }
  // Byte 3 is left out because it is the check byte itself; the result therefore does not depend
  // on the value stored there and can be compared with it directly.
  for (uint32_t b = 0; b < 3; ++b) bytes[4 + b] = byteOf(record->info, b);
  // For id 1, info 0, checksum 0x9C9C9C9C and length 5 the bytes add up to 1 + 4 * 156 + 5 = 630,
  // which is 120 modulo 255, so the check byte is 255 - 120 = 135.
  return ZOMFletcher16_Complement(ZOMFletcher16_AddBytes(0, bytes, sizeof bytes));
}

uint64_t ZOMBinaryStore_AlignEnd(uint64_t offset, uint64_t length) {
  const uint64_t end = offset + length;
  // 53 becomes 56 and 52 stays 52. For the three highest values adding 3 would wrap to a small
  // number, so the highest multiple of 4 is returned instead, which seekTo then refuses as too
  // large.
  return end > UINT64_MAX - 3 ? UINT64_MAX & ~uint64_t{3} : (end + 3) & ~uint64_t{3};
}

}  // extern "C"
