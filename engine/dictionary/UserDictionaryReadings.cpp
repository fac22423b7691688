// UserDictionary: the CJK reading records and their file "User.iv" beside the word file.
//
// A CJK user word's text is the reading as typed; its record holds the conversions typed with
// it, each a row of codeCount entry codes of dictionary dictionaryId and the index of its use
// counter in the shared readingValues. Records are only ever appended (a deleted word leaves its
// record unused), so the record index a word file holds stays valid against any later reading
// file.
//
// Layout, not scrambled. The version, R and each inputType are host values (little-endian);
// every other 16- and 32-bit number is big-endian through the byte-order converter:
//
//   0  1  version: 2 written; any other version is read without the navigation byte
//   1  4  R records
//   R headers: 2 C | C x 2 code length (the byte in the low half) | 1 dictionaryId |
//              4 inputType | 2 N | 1 navigationMode (version 2)
//   R code rows: N x C x 4 codes
//   R value-index rows: N x 4
//   4  V counters: low 16 bits as a u16, then two zero bytes       (only when R > 0)
//   V x 4 counters, each laid out like V
//
// Counters and V have 16 bits in the file: a counter above 0xFFFF is saved as 0xFFFF, and no
// reading is added once 0xFFFF counters exist.
//
// Loading trusts no count: R, C and N are held against the bytes left before anything is sized
// from them. A record that the file does not hold whole (cut short, C above 255, a value index
// with no counter) is dropped: it stays as an empty record, so that later indexes keep their
// place, and the words that named it keep no reading.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ByteArray.h"
#include "EngineAllocation.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

constexpr uint8_t kReadingFileVersion = 2;
constexpr uint32_t kReadingHeaderBytes = 5;

uint32_t minimumHeaderBytes(uint8_t version) {
  return 2 + 1 + 4 + 2 + (version == kReadingFileVersion ? 1 : 0);
}

uint16_t savedCounter(uint32_t value) {
  return static_cast<uint16_t>(std::min<uint32_t>(value, kUserReadingCounterLimit));
}

// A record read from a file, with what is known of its completeness.
struct StagedRecord {
  UserReadingRecord record;
  uint16_t codeCount = 0;     // as the file declares it
  uint16_t readingCount = 0;  // as the file declares it
  bool codesRead = false;
  bool indexesRead = false;
};

bool readHeaders(FileOrderReader* cursor, uint8_t version, uint32_t count,
                 std::vector<StagedRecord>* staged) {
  if (!reserveRecords(staged,
                      std::min<uint64_t>(count, cursor->left() / minimumHeaderBytes(version)))) {
    return false;
  }
  for (uint32_t r = 0; r < count; ++r) {
    StagedRecord item;
    uint16_t codes = 0;
    if (!cursor->read16(&codes) || cursor->left() / 2 < codes) return false;
    std::unique_ptr<uint8_t[]> lengths(new (kEngineAlloc) uint8_t[size_t{codes} + 1]);
    if (!lengths) return false;
    for (uint16_t c = 0; c < codes; ++c) {
      uint16_t length = 0;
      cursor->read16(&length);
      lengths[c] = static_cast<uint8_t>(length);
    }
    lengths[codes] = 0;
    uint32_t inputType = 0;
    uint8_t navigation = 0;
    if (!cursor->read8(&item.record.dictionaryId) || !cursor->readHost32(&inputType) ||
        !cursor->read16(&item.readingCount) ||
        (version == kReadingFileVersion && !cursor->read8(&navigation))) {
      return false;
    }
    item.codeCount = codes;
    item.record.inputType = static_cast<int32_t>(inputType);
    item.record.navigationMode = navigation;
    // A record with readings has its lengths text, empty for readings of no codes, as the
    // records that addReading makes; one without either stays an unused record.
    if ((codes > 0 || item.readingCount > 0) && codes <= UINT8_MAX) {
      item.record.codeCount = static_cast<uint8_t>(codes);
      item.record.codeLengths = std::move(lengths);
    }
    item.record.readingCount = item.readingCount;
    try {
      staged->push_back(std::move(item));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  return true;
}

bool readCodes(FileOrderReader* cursor, StagedRecord* item) {
  const uint64_t count = uint64_t{item->codeCount} * item->readingCount;
  if (cursor->left() / 4 < count) return false;
  if (item->record.codeCount == 0 || count == 0) return cursor->skip(count * 4);
  item->record.codes.reset(new (kEngineAlloc) int32_t[count]);
  if (!item->record.codes) return false;
  auto* codes = reinterpret_cast<uint32_t*>(item->record.codes.get());
  for (uint64_t i = 0; i < count; ++i) cursor->readHost32(&codes[i]);
  UserDictionary::valuesFromFile(codes, count);
  item->codesRead = true;
  return true;
}

bool readValueIndexes(FileOrderReader* cursor, StagedRecord* item) {
  const uint32_t count = item->readingCount;
  if (cursor->left() / 4 < count) return false;
  if (count > 0) {
    item->record.valueIndexes.reset(new (kEngineAlloc) uint32_t[count]);
    if (!item->record.valueIndexes) return false;
  }
  for (uint32_t i = 0; i < count; ++i) cursor->readHost32(&item->record.valueIndexes[i]);
  UserDictionary::valuesFromFile(item->record.valueIndexes.get(), count);
  item->indexesRead = true;
  return true;
}

// One counter field: the low 16 bits, then two zero bytes.
bool readCounterField(FileOrderReader* cursor, uint16_t* value) {
  return cursor->left() >= 4 && cursor->read16(value) && cursor->skip(2);
}

void putCounterField(FileOrderWriter* image, uint16_t value) {
  image->put16(value);
  image->put16(0);
}

// One 32-bit number of a code or value-index row.
void putValue(FileOrderWriter* image, uint32_t value) {
  UserDictionary::valuesToFile(&value, 1);
  image->putHost32(value);
}

// C of a record in the file: its codes need their lengths text.
uint8_t writtenCodeCount(const UserReadingRecord& record) {
  return record.codeLengths ? record.codeCount : 0;
}

bool recordUsable(const StagedRecord& item, size_t counters) {
  if (item.codeCount > UINT8_MAX || !item.indexesRead) return false;
  if (item.readingCount > 0 && item.codeCount > 0 && !item.codesRead) return false;
  for (uint32_t i = 0; i < item.readingCount; ++i) {
    if (item.record.valueIndexes[i] >= counters) return false;
  }
  return true;
}

}  // namespace

void UserDictionary::valuesToFile(uint32_t* values, size_t count) {
  const ByteOrderConverter order;
  for (size_t i = 0; i < count; ++i) values[i] = order.hostToFile32(values[i]);
}

void UserDictionary::valuesFromFile(uint32_t* values, size_t count) {
  const ByteOrderConverter order;
  for (size_t i = 0; i < count; ++i) values[i] = order.fileToHost32(values[i]);
}

void UserDictionary::unitsFromFile(uint16_t* units, size_t count) {
  const ByteOrderConverter order;
  for (size_t i = 0; i < count; ++i) units[i] = order.fileToHost16(units[i]);
}

EngineResult UserDictionary::readReadingRecords(const uint8_t* data, size_t size) {
  FileOrderReader cursor(data, size);
  uint8_t version = 0;
  uint32_t count = 0;
  cursor.read8(&version);
  cursor.readHost32(&count);
  std::vector<StagedRecord> staged;
  std::vector<uint32_t> values;
  // Each section follows the whole of the one before: a section cut short ends the reading.
  if (readHeaders(&cursor, version, count, &staged) && count > 0) {
    bool whole = true;
    for (StagedRecord& item : staged) {
      if (!(whole = readCodes(&cursor, &item))) break;
    }
    for (size_t r = 0; whole && r < staged.size(); ++r) {
      whole = readValueIndexes(&cursor, &staged[r]);
    }
    uint16_t declared = 0;
    if (whole && readCounterField(&cursor, &declared) &&
        reserveRecords(&values, std::min<size_t>(declared, cursor.left() / 4))) {
      uint16_t value = 0;
      for (uint32_t v = 0; v < declared && readCounterField(&cursor, &value); ++v) {
        values.push_back(value);
      }
    }
  }
  std::vector<UserReadingRecord> records;
  if (!resizeRecords(&records, staged.size())) return kResultOutOfMemory;
  std::vector<uint8_t> dropped(staged.size(), 0);
  for (size_t r = 0; r < staged.size(); ++r) {
    if (recordUsable(staged[r], values.size())) {
      records[r] = std::move(staged[r].record);
    } else {
      dropped[r] = 1;
    }
  }
  readingRecords_.swap(records);
  readingValues_.swap(values);
  revision_ = newRevision();
  for (const UserWordVector* set : {&wordsById_, &secondWordsById_}) {
    for (UserWordEntry* entry : *set) {
      const int16_t row = entry->readingIndex;
      if (row >= 0 && static_cast<size_t>(row) < dropped.size() && dropped[row] != 0) {
        entry->readingIndex = -1;
      }
    }
  }
  return kResultSuccess;
}

EngineResult UserDictionary::loadReadingFile(const char* path) {
  if (readingsLoaded_ != 0) return kResultSuccess;
  if (path == nullptr) return kResultFileOpenFailed;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_OpenFileForRead(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  uint32_t size = 0;
  const uint8_t* data = nullptr;
  ZOMPal_GetFileSize(context, file, &size);
  if (size < kReadingHeaderBytes ||
      ZOMPal_GetDataAt(context, file, 0, size, &data) != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultBadData;
  }
  const EngineResult read = readReadingRecords(data, size);
  ZOMPal_CloseFileNoCommit(context, file);
  if (read != kResultSuccess) return read;
  readingsLoaded_ = 1;
  return kResultSuccess;
}

EngineResult UserDictionary::loadReadingFileFromOwnPath() { return loadReadingFile(secondPath_); }

EngineResult UserDictionary::writeReadingImage(ByteArray* bytes) const {
  FileOrderWriter image(bytes);
  image.put8(kReadingFileVersion);
  image.putHost32(static_cast<uint32_t>(readingRecords_.size()));
  if (readingRecords_.empty()) return image.ok() ? kResultSuccess : kResultOutOfMemory;
  // Every section is written from the same counts C and N that the header gives, so that the
  // reader finds each section where the header says: a record keeps its readings also when they
  // have no codes.
  for (const UserReadingRecord& record : readingRecords_) {
    const uint8_t codes = writtenCodeCount(record);
    image.put16(codes);
    for (uint8_t c = 0; c < codes; ++c) image.put16(record.codeLengths[c]);
    image.put8(record.dictionaryId);
    image.putHost32(static_cast<uint32_t>(record.inputType));
    image.put16(record.readingCount);
    image.put8(record.navigationMode);
  }
  for (const UserReadingRecord& record : readingRecords_) {
    const uint64_t count = uint64_t{writtenCodeCount(record)} * record.readingCount;
    for (uint64_t i = 0; i < count; ++i) {
      putValue(&image, record.codes ? static_cast<uint32_t>(record.codes[i]) : 0);
    }
  }
  for (const UserReadingRecord& record : readingRecords_) {
    for (uint32_t i = 0; i < record.readingCount; ++i) {
      putValue(&image, record.valueIndexes ? record.valueIndexes[i] : 0);
    }
  }
  putCounterField(&image, savedCounter(static_cast<uint32_t>(readingValues_.size())));
  for (const uint32_t value : readingValues_) putCounterField(&image, savedCounter(value));
  return image.ok() ? kResultSuccess : kResultOutOfMemory;
}

EngineResult UserDictionary::saveReadingFile(const char* path) {
  if (path == nullptr || path[0] == 0) return kResultFileOpenFailed;
  ByteArray bytes;
  EngineResult result = writeReadingImage(&bytes);
  if (result != kResultSuccess) return result;
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_CreateFile(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  if (ZOMPal_Write(context, file, static_cast<uint32_t>(bytes.length()), bytes.data()) !=
      kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultWriteFailed;
  }
  return ZOMPal_CloseFile(context, file);
}

EngineResult UserDictionary::saveReadingFileToOwnPath() { return saveReadingFile(secondPath_); }

EngineResult UserDictionary::clearReadings() {
  readingRecords_.clear();
  readingValues_.clear();
  readingsLoaded_ = 0;
  revision_ = newRevision();
  return kResultSuccess;
}

EngineResult UserDictionary::clearAndSaveReadings() {
  clearReadings();
  return saveReadingFile(secondPath_);
}

EngineResult UserDictionary::addCjkWord(const char16_t* reading, uint64_t length,
                                        const int32_t* codes, const uint8_t* codeLengths,
                                        uint8_t dictionaryId, uint8_t codeCount,
                                        uint8_t addToExisting, int32_t recordIndex,
                                        int32_t inputType) {
  if (reading == nullptr || length == 0 || reading[0] == 0 || codes == nullptr ||
      codeLengths == nullptr) {
    return kResultBadArgument;
  }
  if (addToExisting != 0) {
    return addReading(codeLengths, codes, dictionaryId, codeCount, recordIndex, inputType);
  }
  if (length > kUserWordMaxUnits) return kResultBadArgument;
  if (readingRecords_.size() >= kUserReadingRecordLimit) return kUserResultIndexBeyondArray;
  if (readingValues_.size() >= kUserReadingCounterLimit) return kUserResultIndexBeyondArray;
  if (isFull()) return kUserResultFirstSetFull;
  uint32_t id = 0;
  const EngineResult idResult = nextId(kUserWordKindOrdinary, &id);
  if (idResult != kResultSuccess) return idResult;
  const auto row = static_cast<int16_t>(readingRecords_.size());
  EngineResult result = insertEntry(id, reading, length, 0, row, 0, false);
  if (result != kResultSuccess) return result;
  return addReading(codeLengths, codes, dictionaryId, codeCount, row, inputType);
}

EngineResult UserDictionary::addReading(const uint8_t* codeLengths, const int32_t* codes,
                                        uint8_t dictionaryId, uint8_t codeCount,
                                        int32_t recordIndex, int32_t inputType) {
  if (codes == nullptr || codeLengths == nullptr) return kUserResultNullArgument;
  if (recordIndex < 0 || static_cast<size_t>(recordIndex) >= readingRecords_.size()) {
    return kResultNotInitialised;
  }
  if (readingValues_.size() >= kUserReadingCounterLimit) return kUserResultIndexBeyondArray;
  readingsLoaded_ = 1;
  UserReadingRecord& record = readingRecords_[static_cast<size_t>(recordIndex)];
  const bool fresh = record.readingCount == 0 || !record.codeLengths;
  // Every reading of a record has the record's number of codes.
  if (!fresh && codeCount != record.codeCount) return kResultBadArgument;
  const uint8_t count = fresh ? codeCount : record.codeCount;
  const uint64_t have = fresh ? 0 : uint64_t{record.codeCount} * record.readingCount;
  std::unique_ptr<uint8_t[]> lengths;
  if (fresh) {
    lengths.reset(new (kEngineAlloc) uint8_t[size_t{count} + 1]);
    if (!lengths) return kResultOutOfMemory;
    std::memcpy(lengths.get(), codeLengths, count);
    lengths[count] = 0;
  }
  std::unique_ptr<int32_t[]> grownCodes(new (kEngineAlloc) int32_t[have + count + 1]);
  std::unique_ptr<uint32_t[]> grownIndexes(
      new (kEngineAlloc) uint32_t[size_t{fresh ? 0u : record.readingCount} + 1]);
  const bool roomForCounter =
      readingValues_.size() < readingValues_.capacity() ||
      reserveRecords(&readingValues_, std::max<size_t>(16, readingValues_.size() * 2));
  if (!grownCodes || !grownIndexes || !roomForCounter) return kResultOutOfMemory;
  const uint16_t readings = fresh ? 0 : record.readingCount;
  if (have > 0) std::memcpy(grownCodes.get(), record.codes.get(), have * sizeof(int32_t));
  std::memcpy(grownCodes.get() + have, codes, size_t{count} * sizeof(int32_t));
  if (readings > 0) {
    std::memcpy(grownIndexes.get(), record.valueIndexes.get(), readings * sizeof(uint32_t));
  }
  grownIndexes[readings] = static_cast<uint32_t>(readingValues_.size());
  if (fresh) {
    record.codeLengths = std::move(lengths);
    record.dictionaryId = dictionaryId;
    record.codeCount = count;
    record.inputType = inputType;
  }
  record.codes = std::move(grownCodes);
  record.valueIndexes = std::move(grownIndexes);
  record.readingCount = static_cast<uint16_t>(readings + 1);
  record.navigationMode = navigationMode_;
  readingValues_.push_back(1);
  markDirty();
  return kResultSuccess;
}

EngineResult UserDictionary::countReadingUse(uint16_t counterIndex) {
  if (counterIndex >= readingValues_.size()) return kUserResultIndexBeyondArray;
  if (readingValues_[counterIndex] < UINT32_MAX) readingValues_[counterIndex] += 1;
  markDirty();
  return kResultSuccess;
}

EngineResult UserDictionary::getReadingValue(uint32_t counterIndex, uint32_t* value) const {
  if (counterIndex >= readingValues_.size()) return kUserResultIndexBeyondArray;
  if (value != nullptr) *value = readingValues_[counterIndex];
  return kResultSuccess;
}
