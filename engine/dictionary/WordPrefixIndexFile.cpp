// The companion file of a word prefix index (".itn"), written and read through the scrambling
// file adapter with scheme 0. Every 16- and 32-bit number, characters included, passes through
// the byte-order converter and is stored big-endian:
//
//   offset  size  field
//   0       1     dictionary id byte
//   1       4     data version
//   5       4     R: special-character row count
//   9       ...   R rows: {u16 base character, u32 n, n x u16 alternatives}
//   ...     ...   prefix records of the one-unit, then the two-unit, then the three-unit table
//   ...     1     0: end of the records
//
// Prefix record: u8 length k (1 to 3), k x u16 units, u32 first, u32 last, u8 exact-word bit,
// u8 child-word count (0 to 63), u8 first-child-after-word bit.
//
// The reader trusts no count: the rows and their alternatives are allocated only after the bytes
// they announce are known to be there, and a record must lie whole inside the file, have a length
// of 1 to 3 and a first not above its last. A file that breaks any rule is refused as a whole.
#include <cstring>

#include "EngineAllocation.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/WordPrefixIndex.h"

namespace {

constexpr size_t kRowFixedBytes = 2 + 4;
// After its length byte: first, last and the three flag bytes, besides k units.
constexpr size_t kRecordFixedBytes = 4 + 4 + 3;

bool readUnit(FileOrderReader* reader, char16_t* unit) {
  uint16_t value = 0;
  if (!reader->read16(&value)) return false;
  *unit = static_cast<char16_t>(value);
  return true;
}

}  // namespace

EngineResult WordPrefixIndex::readSpecialRows(FileOrderReader* reader) {
  uint32_t count = 0;
  if (!reader->read32(&count)) return kResultFalse;
  if (count > reader->left() / kRowFixedBytes) return kResultFalse;
  if (count == 0) return kResultSuccess;
  rows_.reset(new (kEngineAlloc) PrefixIndexRow[count]);
  if (!rows_) return kResultOutOfMemory;
  rowCount_ = count;
  for (uint32_t r = 0; r < count; ++r) {
    PrefixIndexRow& row = rows_[r];
    uint32_t alternatives = 0;
    if (!readUnit(reader, &row.base) || !reader->read32(&alternatives) ||
        alternatives > reader->left() / 2) {
      return kResultFalse;
    }
    if (alternatives == 0) continue;
    row.alternatives.reset(new (kEngineAlloc) char16_t[alternatives]);
    if (!row.alternatives) return kResultOutOfMemory;
    row.alternativeCount = alternatives;
    for (uint32_t a = 0; a < alternatives; ++a) {
      readUnit(reader, &row.alternatives[a]);
    }
  }
  return kResultSuccess;
}

EngineResult WordPrefixIndex::readContent(const uint8_t* data, size_t size) {
  FileOrderReader reader(data, size);
  uint8_t id = 0;
  uint32_t version = 0;
  if (!reader.read8(&id) || !reader.read32(&version)) return kResultFalse;
  dictionaryId_ = id;
  dataVersion_ = version;
  EngineResult result = readSpecialRows(&reader);
  if (result != kResultSuccess) return result;
  for (;;) {
    uint8_t length = 0;
    if (!reader.read8(&length)) return kResultFalse;
    if (length == 0) return kResultSuccess;
    if (length > kPrefixMaxLength || reader.left() < 2 * size_t{length} + kRecordFixedBytes) {
      return kResultFalse;
    }
    PrefixEntry entry{};
    for (uint32_t i = 0; i < length; ++i) readUnit(&reader, &entry.units[i]);
    uint8_t exact = 0;
    uint8_t children = 0;
    uint8_t firstChild = 0;
    reader.read32(&entry.first);
    reader.read32(&entry.last);
    reader.read8(&exact);
    reader.read8(&children);
    reader.read8(&firstChild);
    if (entry.first > entry.last) return kResultFalse;
    entry.flags =
        static_cast<uint8_t>((exact & 1) | ((firstChild & 1) << 1) |
                             ((children % kPrefixChildWordLimit) << kPrefixChildWordShift));
    if (!appendRecord(&tables_[length - 1], entry)) return kResultOutOfMemory;
  }
}

EngineResult WordPrefixIndex::loadFile(const char* path) {
  if (path == nullptr) return kResultBadArgument;
  clear();
  reserveTables(kOneUnitReserve, kTwoUnitReserve, kThreeUnitReserve);
  ZOMPalFile* file = fileAdapter_.openForReading(path);
  if (file == nullptr) return 9;
  uint32_t size = 0;
  const uint8_t* data = nullptr;
  EngineResult result = ZOMPal_GetFileSize(fileAdapter_.context(), file, &size);
  if (result == kResultSuccess) {
    // An empty file has no image to read from.
    result =
        size == 0 ? kResultFalse : ZOMPal_GetDataAt(fileAdapter_.context(), file, 0, size, &data);
  }
  if (result == kResultSuccess) result = readContent(data, size);
  ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file);
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult WordPrefixIndex::saveFile(const char* path) {
  if (path == nullptr) return kResultBadArgument;
  ByteArray content;
  FileOrderWriter out(&content);
  out.put8(dictionaryId_);
  out.put32(dataVersion_);
  out.put32(rowCount_);
  for (uint32_t r = 0; r < rowCount_; ++r) {
    const PrefixIndexRow& row = rows_[r];
    out.put16(row.base);
    out.put32(row.alternativeCount);
    for (uint32_t a = 0; a < row.alternativeCount; ++a) out.put16(row.alternatives[a]);
  }
  for (uint32_t k = 1; k <= kPrefixMaxLength; ++k) {
    for (const PrefixEntry& entry : tables_[k - 1]) {
      out.put8(static_cast<uint8_t>(k));
      for (uint32_t i = 0; i < k; ++i) out.put16(entry.units[i]);
      out.put32(entry.first);
      out.put32(entry.last);
      out.put8(entry.exactWord() ? 1 : 0);
      out.put8(entry.childWords());
      out.put8(entry.firstChildAfterWord() ? 1 : 0);
    }
  }
  out.put8(0);
  if (!out.ok()) return kResultOutOfMemory;

  ZOMPalFile* file = ZOMPal_CreateFile(fileAdapter_.context(), path);
  if (file == nullptr) return kResultFileOpenFailed;
  const EngineResult result = ZOMPal_Write(fileAdapter_.context(), file,
                                           static_cast<uint32_t>(content.length()), content.data());
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file);
    return result;
  }
  return fileAdapter_.closeFile(file);
}
