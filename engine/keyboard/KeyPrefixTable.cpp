// Loading the key-sequence prefix file and the lookups by keys; the collections are in
// KeyPrefixTableCollect.cpp.
#include "KeyPrefixTable.h"

#include <algorithm>
#include <cstring>

#include "EngineAllocation.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/base/RecordList.h"

namespace {

// Turns the image of a prefix file into sorted rows in memory and answers exact lookups by key
// sequence. load fetches the image and passes it to read, which walks it twice: once to check and
// count, once to fill an entry pool and three row arrays held in locals. The members change after
// both passes have succeeded. Rows point into the pool, so the two are replaced and released
// together. The lookups pack their keys the way the rows were packed, and findRow searches the
// table of that key count.
size_t entryBytes(uint32_t keyCount) { return 2 * keyCount + 1 + 4 + 4; }

// The k key bytes of a row, first key highest.
bool readPackedKey(FileOrderReader& in, uint32_t keyCount, uint32_t* packed) {
  *packed = 0;
  // Keys 0x12, 0x34, 0x56 become 0x123456. With the first key highest, numeric order within one
  // table equals key-by-key order, which the sorted rows and findRow depend on.
  for (uint32_t i = 0; i < keyCount; ++i) {
    uint8_t key = 0;
    if (!in.read8(&key)) return false;
    *packed = (*packed << 8) | key;
  }
  return true;
}

}  // namespace

// The header fields keep their old values, which is why headerValues tests loaded_ first.
// minimumCounts_ also survives, so a record set before a load stays in force when read calls this.
EngineResult KeyPrefixTable::release() {
  for (Table& table : tables_) {
    table.rows.reset();
    table.rowCount = 0;
  }
  entryPool_.reset();
  poolUsed_ = 0;
  poolSize_ = 0;
  loaded_ = 0;
  return kResultSuccess;
}

EngineResult KeyPrefixTable::load(ZOMPalContext* context, ZOMPalFile* file) {
  if (file == nullptr) return kResultBadArgument;
  // Stands when a table is already loaded: the new file is closed unread, and a reload needs
  // release first.
  EngineResult result = kResultNotInitialised;
  if (loaded_ == 0) {
    uint32_t size = 0;
    const uint8_t* data = nullptr;
    if (ZOMPal_GetFileSize(context, file, &size) != kResultSuccess || size == 0 ||
        ZOMPal_GetDataAt(context, file, 0, size, &data) != kResultSuccess) {
      result = kResultBadData;
    } else {
      // read copies what it keeps into its own arrays, so no row or entry points into the image
      // once the file is closed below.
      result = read(data, size);
    }
  }
  ZOMPal_CloseFileNoCommit(context, file);
  return result;
}

EngineResult KeyPrefixTable::read(const uint8_t* data, size_t size) {
  FileOrderReader in(data, size);
  uint8_t first = 0;
  uint32_t formatVersion = 1;
  uint8_t dictionaryId = 0;
  uint32_t dataVersion = 0;
  uint16_t keyboardType = 0;
  if (!in.read8(&first)) return kResultBadData;
  // A nonzero first byte is itself the dictionary id and the version stays 1; only after a 0 do
  // version and id follow.
  if (first != 0) {
    dictionaryId = first;
  } else if (!in.readHost32(&formatVersion) || !in.read8(&dictionaryId)) {
    return kResultBadData;
  }
  if (!in.read32(&dataVersion) || !in.read16(&keyboardType)) return kResultBadData;

  // Counting pass: the layout and every count are checked before anything is allocated.
  const size_t sections = in.position();
  uint64_t total = 0;
  for (uint32_t k = 1; k <= kMaxKeys; ++k) {
    uint8_t length = 0;
    uint16_t rowCount = 0;
    if (!in.read8(&length) || length != k || !in.read16(&rowCount)) return kResultBadData;
    // k + 2 bytes is the least a row can take, its keys and its entry count: 1000 three-key rows
    // need at least 5000 bytes. The entries are checked row by row below.
    if (uint64_t{rowCount} * (k + 2) > in.left()) return kResultBadData;
    uint64_t previous = 0;
    for (uint32_t r = 0; r < rowCount; ++r) {
      uint32_t packed = 0;
      uint16_t entries = 0;
      if (!readPackedKey(in, k, &packed) || !in.read16(&entries)) return kResultBadData;
      // Strictly ascending, so a duplicate key is refused as well; the binary search in findRow
      // needs this. The first row is exempt because its key may pack to 0.
      if (r != 0 && packed <= previous) return kResultBadData;
      previous = packed;
      // A two-key entry takes 13 bytes: 4 of characters, 1 of flags and 8 of ids. Three of them
      // skip 39.
      if (!in.skip(uint64_t{entries} * entryBytes(k))) return kResultBadData;
      total += entries;
    }
  }

  std::unique_ptr<KeyPrefixEntry[]> pool;
  // A file without entries is valid: the pool stays null, no row is kept, and lookups answer not
  // found.
  if (total != 0) {
    // The parentheses zero the pool, which keeps the characters beyond the key length at 0.
    pool.reset(new (kEngineAlloc) KeyPrefixEntry[total]());
    if (pool == nullptr) return kResultOutOfMemory;
  }
  Table tables[kMaxKeys];
  uint64_t used = 0;
  // Back to the first section; the saved position is needed because the header takes 7 bytes in
  // the short form and 12 in the versioned one.
  in.seek(sections);
  for (uint32_t k = 1; k <= kMaxKeys; ++k) {
    Table& table = tables[k - 1];
    uint8_t length = 0;
    uint16_t rowCount = 0;
    in.read8(&length);
    in.read16(&rowCount);
    if (rowCount != 0) {
      table.rows.reset(new (kEngineAlloc) KeyPrefixRow[rowCount]());
      if (table.rows == nullptr) return kResultOutOfMemory;
    }
    for (uint32_t r = 0; r < rowCount; ++r) {
      // The counting pass checked every count and length: these reads stay inside the image.
      uint32_t packed = 0;
      uint16_t entryCount = 0;
      readPackedKey(in, k, &packed);
      in.read16(&entryCount);
      KeyPrefixEntry* entries = pool.get() + used;
      for (uint32_t e = 0; e < entryCount; ++e) {
        KeyPrefixEntry& entry = entries[e];
        for (uint32_t i = 0; i < k; ++i) {
          uint16_t unit = 0;
          in.read16(&unit);
          entry.characters[i] = unit;
        }
        uint8_t flags = 0;
        in.read8(&flags);
        // Flags 0xC5 give isWord 1, prefixIsWord 1 and a budget of 5.
        entry.isWord = (flags >> 7) & 1;
        entry.prefixIsWord = (flags >> 6) & 1;
        entry.budget = flags & 0x3F;
        in.read32(&entry.firstWordId);
        in.read32(&entry.lastWordId);
      }
      used += entryCount;
      // Rows without entries are dropped; the others keep their order.
      if (entryCount != 0) table.rows[table.rowCount++] = {entries, packed, entryCount};
    }
  }

  // Nothing can fail from here on. An earlier return frees the local arrays and leaves the members
  // untouched.
  release();
  for (uint32_t k = 0; k < kMaxKeys; ++k) tables_[k] = std::move(tables[k]);
  // Moving the pointer leaves the array where it is, so the entry pointers in the rows stay valid.
  entryPool_ = std::move(pool);
  // The narrowing loses nothing: load passes a 32-bit size, and an entry takes at least 11 bytes.
  poolSize_ = static_cast<uint32_t>(total);
  poolUsed_ = static_cast<uint32_t>(used);
  formatVersion_ = formatVersion;
  dictionaryId_ = dictionaryId;
  dataVersion_ = dataVersion;
  keyboardType_ = keyboardType;
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult KeyPrefixTable::loadAndVerify(ZOMPalContext* context, ZOMPalFile* file,
                                           uint16_t keyboardType, uint8_t dictionaryId,
                                           uint32_t dataVersion) {
  const EngineResult result = load(context, file);
  if (result != kResultSuccess) return result;
  // After a mismatch loaded_ stays set, so another load is refused until release is called.
  if (keyboardType != keyboardType_ || dictionaryId != dictionaryId_ ||
      dataVersion != dataVersion_) {
    return kResultBadFileHeader;
  }
  return kResultSuccess;
}

EngineResult KeyPrefixTable::headerValues(uint16_t* keyboardType, uint8_t* dictionaryId,
                                          uint32_t* dataVersion) const {
  if (loaded_ == 0) return kResultNotInitialised;
  if (keyboardType != nullptr) *keyboardType = keyboardType_;
  if (dictionaryId != nullptr) *dictionaryId = dictionaryId_;
  if (dataVersion != nullptr) *dataVersion = dataVersion_;
  return kResultSuccess;
}

void KeyPrefixTable::wordIdSpan(uint32_t* first, uint32_t* last, uint32_t* span) const {
  uint32_t smallest = 0;
  uint32_t largest = 0;
  uint32_t width = 0;
  const Table& table = tables_[0];
  for (uint32_t r = 0; r < table.rowCount; ++r) {
    for (uint32_t e = 0; e < table.rows[r].entryCount; ++e) {
      const KeyPrefixEntry& entry = table.rows[r].entries[e];
      // The first entry seeds both extremes; otherwise the initial 0 would remain the smallest.
      // Ranges 100-149 and 150-299 give 100, 299 and a span of 200.
      if ((r == 0 && e == 0) || entry.firstWordId < smallest) smallest = entry.firstWordId;
      if ((r == 0 && e == 0) || entry.lastWordId > largest) largest = entry.lastWordId;
    }
  }
  if (table.rowCount != 0) width = largest - smallest + 1;
  if (first != nullptr) *first = smallest;
  if (last != nullptr) *last = largest;
  if (span != nullptr) *span = width;
}

EngineResult KeyPrefixTable::checkWordRanges(uint32_t firstWordId, uint32_t count) const {
  // Exclusive end, in 64 bits so that the sum cannot wrap: first 100 and count 50 give 150, so a
  // last id of 149 passes and 150 fails.
  const uint64_t end = uint64_t{firstWordId} + count;
  for (const Table& table : tables_) {
    for (uint32_t r = 0; r < table.rowCount; ++r) {
      for (uint32_t e = 0; e < table.rows[r].entryCount; ++e) {
        const KeyPrefixEntry& entry = table.rows[r].entries[e];
        if (entry.firstWordId > entry.lastWordId || entry.firstWordId < firstWordId ||
            entry.lastWordId >= end) {
          return kResultBadFileHeader;
        }
      }
    }
  }
  return kResultSuccess;
}

// The table number counts from 1 and is not checked here; both callers check it first.
const KeyPrefixRow* KeyPrefixTable::findRow(uint32_t table, uint32_t packedKey) const {
  const Table& rows = tables_[table - 1];
  int32_t low = 0;
  // Signed, so an empty table starts with high at -1 and the loop does not run.
  int32_t high = static_cast<int32_t>(rows.rowCount) - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const uint32_t probe = rows.rows[middle].packedKey;
    if (packedKey < probe) {
      high = middle - 1;
    } else if (packedKey > probe) {
      low = middle + 1;
    } else {
      return &rows.rows[middle];
    }
  }
  return nullptr;
}

namespace {

// Must pack exactly as readPackedKey does, or findRow would miss existing rows.
uint32_t packKeys(uint32_t keyCount, const uint8_t* keys) {
  uint32_t packed = 0;
  for (uint32_t i = 0; i < keyCount; ++i) packed = (packed << 8) | keys[i];
  return packed;
}

}  // namespace

EngineResult KeyPrefixTable::findEntries(uint32_t keyCount, const uint8_t* keys,
                                         std::vector<const KeyPrefixEntry*>* out) const {
  if (keyCount < 1 || keyCount > kMaxKeys || keys == nullptr || out == nullptr) {
    return kResultBadArgument;
  }
  if (loaded_ == 0) return kResultNotInitialised;
  const KeyPrefixRow* row = findRow(keyCount, packKeys(keyCount, keys));
  if (row == nullptr) return kResultNotFound;
  for (uint32_t e = 0; e < row->entryCount; ++e) {
    // The list receives pointers into the pool, valid until release or destruction. It is not
    // cleared first, and entries appended before a failure stay in it.
    if (!appendRecord(out, &row->entries[e])) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult KeyPrefixTable::findWordRanges(uint32_t table, const uint8_t* keys, uint8_t append,
                                            std::vector<PhraseKeyRecord>* out,
                                            CorrectionDictionary* dictionary) const {
  if (keys == nullptr || table < 1 || table > kMaxKeys) return kResultBadArgument;
  if (loaded_ == 0) return kResultNotInitialised;
  const KeyPrefixRow* row = findRow(table, packKeys(table, keys));
  if (row == nullptr) return kResultNotFound;
  uint8_t id = 0;
  // The row exists, so the answer is success even when nothing is to be appended; without append
  // the call is a plain existence test.
  if (append == 0 || out == nullptr || dictionary == nullptr ||
      dictionary->getDictionaryId(&id) != kResultSuccess || isChineseOrJapanese(id)) {
    return kResultSuccess;
  }
  for (uint32_t e = 0; e < row->entryCount; ++e) {
    PhraseKeyRecord record{};
    record.firstId = row->entries[e].firstWordId;
    record.lastId = row->entries[e].lastWordId;
    if (!appendRecord(out, record)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}
