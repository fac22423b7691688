/*
 * Decodes packed file records in two steps: the unpack methods pick each field out of the byte
 * stream as little-endian, and the FromFile methods then pass the multi-byte numbers through the
 * system layer's conversion in place. Callers run both steps in that order, each once per record,
 * because a swapping conversion applied twice restores the unconverted value. Table records are
 * the exception, as their unpack method already includes the conversion. No state is kept between
 * calls.
 */
#include "ByteOrderConverter.h"

#include <cstring>

#include "zomsystem/zombyteorder.h"

namespace {

constexpr size_t kMaxAsciiLength = 254;

// Field offsets of the packed records.
constexpr size_t kHeaderDataVersion = 4;
// The single byte here puts the following fields at odd offsets, and an in-memory struct would
// normally be padded, so the record cannot be copied as a whole. The offsets follow from the
// sizes: 9 + 17 x 2 = 43 for the language code, then 43 + 6 x 2 = 55 for the entry count.
constexpr size_t kHeaderDictionaryId = 8;
constexpr size_t kHeaderDisplayName = 9;
constexpr size_t kHeaderLanguageCode = 43;
constexpr size_t kHeaderEntryCount = 55;
constexpr size_t kHeaderBlockCount = 59;
constexpr size_t kHeaderSpecialFlag = 61;
constexpr size_t kHeaderReserved = 62;
constexpr size_t kHeaderSpecialOffset = 66;
constexpr size_t kTableB = 1;
constexpr size_t kTableC = 3;
constexpr size_t kTableD = 4;
constexpr size_t kTableE = 38;

EngineResult unpackEntries(const uint8_t* packed, DictionaryIndexEntry* entries, size_t count) {
  if (packed == nullptr || entries == nullptr) return kResultBadArgument;
  // packed advances by the 10 bytes of the file record, not by sizeof(DictionaryIndexEntry), which
  // alignment can make larger.
  for (size_t i = 0; i < count; ++i, packed += kPackedIndexEntrySize) {
    entries[i].unit = ByteOrderConverter::readLE16(packed);
    entries[i].first = ByteOrderConverter::readLE32(packed + 2);
    entries[i].second = ByteOrderConverter::readLE32(packed + 6);
  }
  return kResultSuccess;
}

EngineResult entriesFromFile(DictionaryIndexEntry* entries, uint16_t count) {
  if (entries == nullptr) return kResultBadArgument;
  // unit is left as it was read; only the two 32-bit values are converted. The 16-bit count limits
  // one call to 65535 entries.
  for (uint16_t i = 0; i < count; ++i) {
    entries[i].first = ZOMByteOrder_FileToHost32(entries[i].first);
    entries[i].second = ZOMByteOrder_FileToHost32(entries[i].second);
  }
  return kResultSuccess;
}

}  // namespace

uint32_t ByteOrderConverter::fileToHost32(uint32_t value) const {
  return ZOMByteOrder_FileToHost32(value);
}
uint32_t ByteOrderConverter::hostToFile32(uint32_t value) const {
  return ZOMByteOrder_HostToFile32(value);
}
uint16_t ByteOrderConverter::fileToHost16(uint16_t value) const {
  return ZOMByteOrder_FileToHost16(value);
}
uint16_t ByteOrderConverter::hostToFile16(uint16_t value) const {
  return ZOMByteOrder_HostToFile16(value);
}

uint16_t ByteOrderConverter::readLE16(const uint8_t* bytes) {
  // File bytes 12 34 (hex) read as 0x3412 here; a swapping fileToHost16 then yields 0x1234.
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t ByteOrderConverter::readLE32(const uint8_t* bytes) {
  // Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more shifted by
  // 24 would not fit a signed int.
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint32_t ByteOrderConverter::readSplit32(const uint16_t* halves) {
  // Halves 0x5678 and 0x1234 give 0x12345678.
  return static_cast<uint32_t>(halves[0]) | (static_cast<uint32_t>(halves[1]) << 16);
}

EngineResult ByteOrderConverter::unpackDictionaryHeader(const uint8_t* packed,
                                                        DictionaryHeader* header) const {
  if (packed == nullptr || header == nullptr) return kResultBadArgument;
  header->formatVersion = readLE32(packed);
  header->dataVersion = readLE32(packed + kHeaderDataVersion);
  header->dictionaryId = packed[kHeaderDictionaryId];
  // The text units are copied byte for byte, and dictionaryHeaderFromFile does not convert them
  // either. The copy lengths come from the struct's arrays, so changing an array size also changes
  // how much of the packed record is read.
  std::memcpy(header->displayName, packed + kHeaderDisplayName, sizeof header->displayName);
  std::memcpy(header->languageCode, packed + kHeaderLanguageCode, sizeof header->languageCode);
  header->entryCount = readLE32(packed + kHeaderEntryCount);
  header->blockCount = readLE16(packed + kHeaderBlockCount);
  header->specialSectionFlag = packed[kHeaderSpecialFlag];
  header->reserved = readLE32(packed + kHeaderReserved);
  header->specialSectionOffset = readLE32(packed + kHeaderSpecialOffset);
  return kResultSuccess;
}

EngineResult ByteOrderConverter::dictionaryHeaderFromFile(DictionaryHeader* header) const {
  if (header == nullptr) return kResultBadArgument;
  header->formatVersion = fileToHost32(header->formatVersion);
  header->dataVersion = fileToHost32(header->dataVersion);
  header->entryCount = fileToHost32(header->entryCount);
  header->blockCount = fileToHost16(header->blockCount);
  header->reserved = fileToHost32(header->reserved);
  header->specialSectionOffset = fileToHost32(header->specialSectionOffset);
  // The fields are already converted when this test runs, so a header with a zero count is
  // reported as kResultFalse but still holds host-order values.
  return header->entryCount != 0 && header->blockCount != 0 ? kResultSuccess : kResultFalse;
}

EngineResult ByteOrderConverter::unpackIndexEntries(const uint8_t* packed,
                                                    DictionaryIndexEntry* entries,
                                                    size_t count) const {
  // Index entries and entry pairs share one 10-byte layout, so both unpack methods use the same
  // helper.
  return unpackEntries(packed, entries, count);
}

EngineResult ByteOrderConverter::indexEntriesFromFile(DictionaryIndexEntry* entries,
                                                      uint16_t count) const {
  return entriesFromFile(entries, count);
}

EngineResult ByteOrderConverter::unpackEntryPairs(const uint8_t* packed,
                                                  DictionaryIndexEntry* entries,
                                                  size_t count) const {
  return unpackEntries(packed, entries, count);
}

EngineResult ByteOrderConverter::entryPairsFromFile(DictionaryIndexEntry* entries,
                                                    uint16_t count) const {
  return entriesFromFile(entries, count);
}

EngineResult ByteOrderConverter::record16FromFile(DictionaryBlockHeader* header) const {
  if (header == nullptr) return kResultBadArgument;
  // The other two fields are single bytes and have no byte order. A second call on the same header
  // would undo a swap.
  header->subBlockCount = fileToHost16(header->subBlockCount);
  return kResultSuccess;
}

EngineResult ByteOrderConverter::unpackTableRecord(const uint8_t* packed,
                                                   TableRecord* record) const {
  if (packed == nullptr || record == nullptr) return kResultBadArgument;
  record->a = packed[0];
  record->c = packed[kTableC];
  record->b = readLE16(packed + kTableB);
  // Fields are placed by name because the struct holds e before d, while the file has the 34 bytes
  // of d at offset 4 and the 12 bytes of e at 38.
  std::memcpy(record->e, packed + kTableE, sizeof record->e);
  std::memcpy(record->d, packed + kTableD, sizeof record->d);
  // Conversion happens here, so the caller must not run tableRecordFromFile on the result again.
  return tableRecordFromFile(record);
}

EngineResult ByteOrderConverter::tableRecordFromFile(TableRecord* record) const {
  if (record == nullptr) return kResultBadArgument;
  record->b = fileToHost16(record->b);
  return kResultSuccess;
}

EngineResult ByteOrderConverter::asciiToWide(char16_t* dst, const char* text) const {
  if (dst == nullptr || text == nullptr) return kResultBadArgument;
  // The scan looks at no more than 255 bytes: a NUL at index 254 still passes, whereas a non-zero
  // byte there brings length to 255 and the text is refused before dst is touched.
  size_t length = 0;
  while (length <= kMaxAsciiLength && text[length] != 0) ++length;
  if (length > kMaxAsciiLength) return kResultBadArgument;
  // The inclusive bound copies the NUL as well. The cast to unsigned char keeps a byte such as
  // 0xE9 at 0x00E9 where a signed char would widen to 0xFFE9.
  for (size_t i = 0; i <= length; ++i) dst[i] = static_cast<unsigned char>(text[i]);
  return kResultSuccess;
}
