/*
 * Builds, byte-swaps, checksums and checks the eight-word header in memory. A reader fixes the
 * byte order first and verifies second, because verifying accepts only the host-order mark. A
 * writer starts from the initial header, sets the checksum kinds in the flags word, fills in the
 * other words and updates the header checksum last, since a later change to words 0 to 6 makes it
 * stale.
 */
#include "zomsystem/zomfilehdr.h"

#include "zomcode/zomcrc32.h"
#include "zomcode/zomfletcher16.h"
#include "zomsystem/zomreport.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleFileHeader, ZOM_SOURCE_FILE("zomsystem/zomfilehdr")};

constexpr ZOMStatus kNullArgument = kReport.error(kZOMReasonNullArgument);
constexpr ZOMStatus kBadIndex = kReport.error(kZOMReasonInvalidArgument);
constexpr ZOMStatus kBadMark = kReport.error(kZOMReasonBadHeader);

// The words the header checksum covers: all but the checksum itself.
constexpr int kCheckedWords = kZOMFileHeaderWordHeaderChecksum;

// Shifts instead of reading memory, so the result does not depend on the host: byte 0 of
// 0x12345678 is 0x78. The index must be at most 3.
uint8_t byteOf(uint32_t word, uint32_t index) { return static_cast<uint8_t>(word >> (8 * index)); }

}  // namespace

extern "C" {

ZOMStatus ZOMFileHeader_Init(ZOMBinaryStoreHeader* header) {
  if (header == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *header = ZOMBinaryStoreHeader{};
  header->words[kZOMFileHeaderWordMark] = kZOMFileHeaderMark;
  header->words[kZOMFileHeaderWordTag] = kZOMFileHeaderTag;
  header->words[kZOMFileHeaderWordVersion] = kZOMFileHeaderVersion;
  // Storing 32 in the whole word sets byte 0 to the size and the other three bytes to 0, which
  // selects no checksum for header and payload.
  header->words[kZOMFileHeaderWordFlags] = kZOMFileHeaderSize;
  header->words[kZOMFileHeaderWordPayloadChecksum] = kZOMPayloadChecksumNone;
  header->words[kZOMFileHeaderWordHeaderChecksum] = kZOMHeaderChecksumNone;
  return ZOM_SUCCESS;
}

// The mark alone decides. A second call finds the mark already in host order and reports 0, so
// keep the first answer if the payload needs swapping too.
ZOMStatus ZOMFileHeader_FixByteOrder(ZOMBinaryStoreHeader* header, uint32_t* swapped) {
  if (header == nullptr || swapped == nullptr) return kNullArgument;
  const uint32_t mark = header->words[kZOMFileHeaderWordMark];
  if (mark == kZOMFileHeaderMark) {
    *swapped = 0;
    return ZOM_SUCCESS;
  }
  if (mark != kZOMFileHeaderSwappedMark) return kReport.fail(kBadMark, __LINE__);
  for (uint32_t& word : header->words) word = __builtin_bswap32(word);
  *swapped = 1;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFileHeader_ComputeChecksum(const ZOMBinaryStoreHeader* header, uint32_t* value) {
  if (header == nullptr || value == nullptr) return kReport.fail(kNullArgument, __LINE__);
  // Little-endian bytes whatever the host, so that both byte orders of a file agree.
  uint8_t bytes[kCheckedWords * 4];
  for (int i = 0; i < kCheckedWords; ++i) {
    for (uint32_t b = 0; b < 4; ++b) bytes[i * 4 + b] = byteOf(header->words[i], b);
  }
  // Flags of 0x00010020 hold 1 in byte 2 and so select CRC-32 over the 28 bytes gathered above.
  switch (byteOf(header->words[kZOMFileHeaderWordFlags], kZOMFileHeaderByteHeaderKind)) {
    case kZOMChecksumNone:
      *value = kZOMHeaderChecksumNone;
      return ZOM_SUCCESS;
    case kZOMChecksumCrc32:
      *value = ZOMCrc32_ComputeDefault(bytes, sizeof bytes);
      return ZOM_SUCCESS;
    case kZOMChecksumFletcher16:
      *value = ZOMFletcher16_Compute(bytes, sizeof bytes);
      return ZOM_SUCCESS;
    // An unknown kind, such as 3, leaves the caller's value unwritten.
    default:
      return kReport.fail(kReport.error(kZOMReasonNotSupported), __LINE__);
  }
}

// The header kind must be set before this call, because it chooses the algorithm and is itself
// covered by the checksum.
ZOMStatus ZOMFileHeader_UpdateChecksum(ZOMBinaryStoreHeader* header) {
  uint32_t value = 0;
  const ZOMStatus status = ZOMFileHeader_ComputeChecksum(header, &value);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  header->words[kZOMFileHeaderWordHeaderChecksum] = value;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFileHeader_Verify(const ZOMBinaryStoreHeader* header) {
  if (header == nullptr) return kReport.fail(kNullArgument, __LINE__);
  if (header->words[kZOMFileHeaderWordMark] != kZOMFileHeaderMark ||
      header->words[kZOMFileHeaderWordTag] != kZOMFileHeaderTag) {
    return kReport.fail(kBadMark, __LINE__);
  }
  uint32_t value = 0;
  const ZOMStatus status = ZOMFileHeader_ComputeChecksum(header, &value);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  // Compares all 32 bits, so a stored Fletcher-16 value must have its upper half zero.
  if (value != header->words[kZOMFileHeaderWordHeaderChecksum]) {
    return kReport.fail(kReport.error(kZOMReasonCheckMismatch), __LINE__);
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFileHeader_SetByte(ZOMBinaryStoreHeader* header, uint32_t index, uint8_t value) {
  if (index > 3) return kBadIndex;
  if (header == nullptr) return kNullArgument;
  uint32_t& flags = header->words[kZOMFileHeaderWordFlags];
  // Clears the byte, then puts the new value in its place: flags 0x00000020 with index 2 and value
  // 1 become 0x00010020. The header checksum is not refreshed here.
  flags = (flags & ~(0xFFu << (8 * index))) | (static_cast<uint32_t>(value) << (8 * index));
  return ZOM_SUCCESS;
}

ZOMStatus ZOMFileHeader_GetByte(const ZOMBinaryStoreHeader* header, uint32_t index,
                                uint8_t* value) {
  if (index > 3) return kReport.fail(kBadIndex, __LINE__);
  if (header == nullptr || value == nullptr) return kReport.fail(kNullArgument, __LINE__);
  *value = byteOf(header->words[kZOMFileHeaderWordFlags], index);
  return ZOM_SUCCESS;
}

}  // extern "C"
