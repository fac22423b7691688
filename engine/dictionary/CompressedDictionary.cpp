// Construction, the open with its checks of every table, and the header accessors.
#include "engine/dictionary/CompressedDictionary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "EngineAllocation.h"
#include "FileScrambler.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr uint32_t kHeaderSize = kPackedDictionaryHeaderSize;
constexpr uint32_t kRecordSize = kPackedIndexEntrySize;
constexpr uint32_t kBlockHeaderSize = 4;
// Highest entry index a dictionary may use. The header's count may equal it, and the running
// counter in readTables may end one above it, since that counter names the next free index.
constexpr uint32_t kMaxEntryIndex = 0xFFFFFF;

// Fixed-size header strings go through this before an open succeeds, so that code reading them up
// to their terminator stays inside the field.
bool terminatedWithin(const char16_t* text, size_t units) {
  for (size_t i = 0; i < units; ++i) {
    if (text[i] == 0) return true;
  }
  return false;
}

// True when [offset, offset + length) lies inside an image of size bytes.
bool fits(uint64_t offset, uint64_t length, uint64_t size) {
  // Compares against the space left instead of adding offset and length, so huge values cannot
  // wrap around. Offset 90 with length 20 in 100 bytes fails because 20 > 10; offset 100 with
  // length 0 passes.
  return offset <= size && length <= size - offset;
}

}  // namespace

// Everything an open reads, built aside and taken over only once the whole file checked out.
struct CompressedDictionary::LoadedTables {
  uint8_t rawHeader[kHeaderSize] = {};
  DictionaryHeader header = {};
  // Holds one record more than there are blocks; the extra one closes the last block with its end
  // offset.
  std::unique_ptr<DictionaryIndexEntry[]> blockIndex;
  std::unique_ptr<DictionaryBlockHeader[]> blockHeaders;
  // One table per block; the pointer stays null for a block without sub-blocks.
  std::unique_ptr<std::unique_ptr<DictionaryIndexEntry[]>[]> subBlockTables;
  uint32_t rowCount = 0;
  std::unique_ptr<SpecialCharacterRow[]> rows;
  std::unique_ptr<std::unique_ptr<char16_t[]>[]> alternatives;  // per row, until adopted
  std::unique_ptr<uint32_t[]> activeCounts;
  uint32_t mapCount = 0;
  std::unique_ptr<CharacterMapEntry[]> characterMap;
  uint32_t elisionCount = 0;
  std::unique_ptr<char16_t[]> elisions;
};

CompressedDictionary* CompressedDictionary::create() {
  return createEngineObject<CompressedDictionary>(kMaxCacheSlots);
}

// The address of the static is the tag, and its value plays no part. One static per program gives
// the same pointer on every call.
const void* CompressedDictionary::classTag() {
  static const char tag = 0;
  return &tag;
}

// A size outside 1..kMaxCacheSlots, 0 included, is replaced by the maximum rather than refused.
CompressedDictionary::CompressedDictionary(uint16_t cacheSize)
    : cacheSize_(cacheSize >= 1 && cacheSize <= kMaxCacheSlots ? cacheSize : kMaxCacheSlots) {
  active_ = 0;
  for (CacheSlot& slot : slots_) slot = CacheSlot{};
}

CompressedDictionary::~CompressedDictionary() {
  closeImage();
  releaseTables();
  releaseDecodeBuffer();
}

// Drops what was derived from the current image, cached slots included, because their contents
// belong to the tables being freed. The decode buffer is not touched here; the destructor frees it
// separately.
void CompressedDictionary::releaseTables() {
  subBlockTables_.reset();
  blockHeaders_.reset();
  blockIndex_.reset();
  for (uint16_t i = 0; i < kMaxCacheSlots; ++i) {
    slots_[i].valid = 0;
    slotEntryCounts_[i] = 0;
  }
  releaseRetired();
  recentWords_.reset();
  elisionRanges_.clear();
  elisionRangesBuilt_ = 0;
  consonantRanges_.clear();
  consonantQueryLength_ = 0;
  attributeView_ = nullptr;
  attributeBytes_.release();
}

// Refuses with 9 when a dictionary is already loaded, and with 7 for a null path. Otherwise the
// image is opened, its tables are read into a local LoadedTables, and members take them over only
// on success. After a failure the image is closed and the local tables free themselves, so the
// object stays unloaded.
EngineResult CompressedDictionary::open(const char* path) {
  EngineResult result = kResultSuccess;
  if (loaded_ != 0) {
    result = 9;
  } else if (path == nullptr) {
    result = 7;
  } else if (ZOMSystem_GetContext() == nullptr) {
    // The file's big-endian numbers are converted through the system context's byte order;
    // without one every number would be misread and a sound file refused for the wrong reason.
    result = kResultNotInitialised;
  } else {
    result = openImage(path);
    LoadedTables tables;
    if (result == kResultSuccess) {
      // The size test has to come first: readTables copies the whole header at once, and readImage
      // does no bounds check of its own.
      result = imageSize_ < kHeaderSize ? kResultBadData : readTables(&tables);
    }
    if (result == kResultSuccess) {
      // Reading the tables brought in pages all through the file; lookups need only a few again.
      mapping_.dropResidentPages();
      adoptTables(&tables);
      // The path is shorter than the adapter's limit, which is the field's size.
      ZOMStrings_CopyN8(filePath_, sizeof filePath_, path, sizeof filePath_ - 1);
    } else {
      closeImage();
    }
  }
  // Runs on every outcome, including a refused open.
  initLanguageFlags();
  return result;
}

// Tries a memory mapping first and falls back to loading through the file adapter. imageMapped_
// records which one supplied image_, and readImage depends on it: mapped bytes are still
// scrambled, the adapter's are not.
EngineResult CompressedDictionary::openImage(const char* path) {
  // A path the adapter refuses is refused as it does; so is an empty file, which maps nothing.
  if (std::strlen(path) < kZOMPalPathCapacity && mapping_.map(path) == kResultSuccess &&
      mapping_.data() != nullptr && mapping_.size() <= UINT32_MAX) {
    image_ = mapping_.data();
    imageSize_ = static_cast<uint32_t>(mapping_.size());
    imageMapped_ = true;
    return kResultSuccess;
  }
  // The mapping may have succeeded and still been rejected, for having no data or for a size that
  // imageSize_ cannot hold, so it is dropped before the fallback.
  mapping_.release();
  ZOMPalFile* file = nullptr;
  const uint8_t* image = nullptr;
  uint32_t size = 0;
  const EngineResult result = loadFileImage(path, &file, &image, &size);
  if (result == kResultSuccess) {
    file_ = file;
    image_ = image;
    imageSize_ = size;
    imageMapped_ = false;
  }
  return result;
}

// Opened for reading: its folder may be read-only. Only a flush of a modified image writes.
EngineResult CompressedDictionary::loadFileImage(const char* path, ZOMPalFile** file,
                                                 const uint8_t** image, uint32_t* size) {
  *file = fileAdapter_.openForReading(path, static_cast<int32_t>(scramblingScheme_));
  if (*file == nullptr) return kResultFileOpenFailed;
  EngineResult result = ZOMPal_GetFileSize(fileAdapter_.context(), *file, size);
  // An empty file leaves here as a success with size 0; open then turns it into kResultBadData
  // through its header size check.
  if (result == kResultSuccess && *size > 0) {
    result = ZOMPal_GetDataAt(fileAdapter_.context(), *file, 0, *size, image);
  }
  if (result != kResultSuccess) {
    // On failure the handle is closed here and cleared, so a caller has a file to close only after
    // kResultSuccess.
    ZOMPal_CloseFileNoCommit(fileAdapter_.context(), *file);
    *file = nullptr;
  }
  return result;
}

// Handles both kinds of image and may be called when neither is open. loaded_ and the tables are
// left alone.
void CompressedDictionary::closeImage() {
  if (file_ != nullptr) ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file_);
  file_ = nullptr;
  mapping_.release();
  image_ = nullptr;
  imageSize_ = 0;
  imageMapped_ = false;
}

// Swaps a mapped image for the adapter's loaded one, keeping the tables. Returns success at once
// when the image is not mapped. Any failure leaves the mapping and all members as they were.
EngineResult CompressedDictionary::takeFileImage() {
  if (!imageMapped_) return kResultSuccess;
  ZOMPalFile* file = nullptr;
  const uint8_t* image = nullptr;
  uint32_t size = 0;
  const EngineResult result = loadFileImage(filePath_, &file, &image, &size);
  if (result != kResultSuccess) return result;
  // The tables describe the file that was mapped; a file replaced since is another one.
  bool same = size == imageSize_;
  // Compared piecewise through readImage, since the mapping holds scrambled bytes and the loaded
  // image plain ones. A file of 10000 bytes takes pieces of 4096, 4096 and 1808.
  uint8_t chunk[4096];
  for (uint64_t at = 0; same && at < size; at += sizeof chunk) {
    const uint64_t n = std::min<uint64_t>(sizeof chunk, size - at);
    readImage(at, n, chunk);
    same = std::memcmp(chunk, image + at, n) == 0;
  }
  if (!same) {
    ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file);
    return kResultBadData;
  }
  // The comparison needed the mapping and imageMapped_ unchanged, so the switch waits until here.
  // imageSize_ stays, as both sizes were found equal.
  mapping_.release();
  file_ = file;
  image_ = image;
  imageMapped_ = false;
  return kResultSuccess;
}

// Copies a range out as plain bytes. Unscrambling works on the copy, so the mapping is not
// modified, and it is given the file offset so that a range can be read on its own. The caller
// must have checked that the range lies inside the image.
void CompressedDictionary::readImage(uint64_t offset, uint64_t length, uint8_t* out) const {
  std::memcpy(out, image_ + offset, length);
  if (imageMapped_) {
    FileScrambler::applyAt(static_cast<int32_t>(scramblingScheme_), out, length, offset,
                           imageSize_);
  }
}

// The bytes are first assembled as little-endian, then put right by fileToHost32: 00 00 01 02 is
// read as 0x02010000 and becomes 0x00000102, or 258. Needs four bytes at offset, like readImage.
uint32_t CompressedDictionary::read32(uint64_t offset) const {
  uint8_t bytes[4];
  readImage(offset, sizeof bytes, bytes);
  return byteOrder_.fileToHost32(ByteOrderConverter::readLE32(bytes));
}

// Fills only `t`, so a failure at any point leaves the members untouched. Offsets are checked
// before the bytes behind them are read, and the sums are kept in 64 bits.
EngineResult CompressedDictionary::readTables(LoadedTables* t) {
  const uint64_t size = imageSize_;
  DictionaryHeader& header = t->header;
  readImage(0, kHeaderSize, t->rawHeader);
  byteOrder_.unpackDictionaryHeader(t->rawHeader, &header);
  if (byteOrder_.dictionaryHeaderFromFile(&header) != kResultSuccess) return kResultFalse;
  if (header.formatVersion > kMaxDictionaryFormatVersion) return 26;
  if (header.entryCount > kMaxEntryIndex ||
      !terminatedWithin(header.displayName, std::size(header.displayName)) ||
      !terminatedWithin(header.languageCode, std::size(header.languageCode))) {
    return kResultBadData;
  }

  const uint32_t blocks = header.blockCount;
  const uint64_t tableEnd = kHeaderSize + uint64_t{kRecordSize} * (blocks + 1);
  if (tableEnd > size) return kResultBadData;
  t->blockIndex.reset(new (kEngineAlloc) DictionaryIndexEntry[blocks + 1]);
  t->blockHeaders.reset(new (kEngineAlloc) DictionaryBlockHeader[blocks + 1]());
  t->subBlockTables.reset(new (kEngineAlloc) std::unique_ptr<DictionaryIndexEntry[]>[blocks + 1]);
  if (!t->blockIndex || !t->blockHeaders || !t->subBlockTables) return kResultOutOfMemory;
  readIndexEntries(kHeaderSize, t->blockIndex.get(), blocks + 1);
  for (uint32_t i = 0; i <= blocks; ++i) {
    t->blockIndex[i].first = byteOrder_.fileToHost32(t->blockIndex[i].first);
    t->blockIndex[i].second = byteOrder_.fileToHost32(t->blockIndex[i].second);
  }

  // Each block's header, sub-block table and sub-blocks lie in order behind the index, each
  // sub-block holds its N suffix lengths and attributes, and entry indexes count on without gaps.
  uint64_t position = tableEnd;
  // Entry indexes start at 1. Suppose the first block is itself a word and has one sub-block that
  // is a word with 3 suffixes: the block's record must say 1, the sub-block's 2, and the counter
  // goes on to 2 + 3 + 1 = 6, which the next block must carry.
  uint64_t nextEntry = 1;
  for (uint32_t i = 0; i < blocks; ++i) {
    const DictionaryIndexEntry& record = t->blockIndex[i];
    const uint64_t offset = record.second;
    // The first block may start after the index with a gap, but not inside it. For later blocks
    // position is their own offset, taken from the previous round as blockEnd.
    if (offset < position || !fits(offset, kBlockHeaderSize, size)) return kResultBadData;
    // Units must be non-zero and strictly ascending, which also rules out duplicates.
    if (record.unit == 0 || (i > 0 && record.unit <= t->blockIndex[i - 1].unit)) {
      return kResultBadData;
    }
    DictionaryBlockHeader& blockHeader = t->blockHeaders[i];
    uint8_t packedHeader[kBlockHeaderSize];
    readImage(offset, kBlockHeaderSize, packedHeader);
    blockHeader.attribute = packedHeader[0];
    blockHeader.codecType = packedHeader[1];
    blockHeader.subBlockCount =
        byteOrder_.fileToHost16(ByteOrderConverter::readLE16(packedHeader + 2));
    const uint32_t count = blockHeader.subBlockCount;
    const uint64_t tableStart = offset + kBlockHeaderSize;
    const uint64_t blockEnd = t->blockIndex[i + 1].second;
    if (!fits(tableStart, uint64_t{kRecordSize} * count, size) ||
        blockEnd < tableStart + uint64_t{kRecordSize} * count || blockEnd > size) {
      return kResultBadData;
    }
    // The codec type is checked only where there is something to decode; a block without
    // sub-blocks may carry any value.
    if (count > 0 && !isBlockCodecType(blockHeader.codecType)) return kResultBadData;
    if (record.first != nextEntry) return kResultBadData;
    nextEntry += (blockHeader.attribute & kWordValidWord) != 0 ? 1 : 0;
    if (count > 0) {
      DictionaryIndexEntry* table = new (kEngineAlloc) DictionaryIndexEntry[count];
      if (table == nullptr) return kResultOutOfMemory;
      t->subBlockTables[i].reset(table);
      readIndexEntries(tableStart, table, count);
      for (uint32_t j = 0; j < count; ++j) {
        table[j].first = byteOrder_.fileToHost32(table[j].first);
        table[j].second = byteOrder_.fileToHost32(table[j].second);
      }
      uint64_t dataStart = tableStart + uint64_t{kRecordSize} * count;
      for (uint32_t j = 0; j < count; ++j) {
        // The two fields swap roles between the levels: in a sub-block record `first` is the data
        // offset and `second` the entry index, while in a block record `first` is the entry index
        // and `second` the offset.
        const uint64_t data = table[j].first;
        const uint64_t end = j + 1 < count ? table[j + 1].first : blockEnd;
        // Also guarantees end > data, so the subtraction in the length check below cannot wrap.
        if (data < dataStart || end < data + kSubBlockPrefix || end > blockEnd) {
          return kResultBadData;
        }
        if (table[j].unit == 0 || (j > 0 && table[j].unit <= table[j - 1].unit)) {
          return kResultBadData;
        }
        uint8_t prefix[kSubBlockPrefix];
        readImage(data, kSubBlockPrefix, prefix);
        const uint64_t words = byteOrder_.fileToHost32(ByteOrderConverter::readLE32(prefix + 1));
        // Each suffix needs two bytes behind the prefix, one for its length and one for its
        // attribute, so 3 words need at least 6. The compressed stream itself is not decoded here.
        if (kSubBlockPrefix + 2 * words > end - data) return kResultBadData;
        if (table[j].second != nextEntry) return kResultBadData;
        nextEntry += words + ((prefix[0] & kWordValidWord) != 0 ? 1 : 0);
        if (nextEntry > uint64_t{kMaxEntryIndex} + 1) return kResultBadData;
        dataStart = end;
      }
    }
    position = blockEnd;
  }
  // The counter stands one past the last index used: 5 entries must leave it at 6.
  if (nextEntry != uint64_t{header.entryCount} + 1) return kResultBadData;
  if (header.specialSectionFlag != 0) return readSpecialSection(t);
  return kResultSuccess;
}

// A few records at a time through the stack: a table read whole would pass through the heap.
void CompressedDictionary::readIndexEntries(uint64_t offset, DictionaryIndexEntry* entries,
                                            uint32_t count) const {
  // A count of 600 takes rounds of 256, 256 and 88. `first` and `second` come out in file byte
  // order, and readTables converts them afterwards.
  uint8_t packed[kRecordSize * 256];
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min<uint32_t>(count - done, 256);
    readImage(offset + uint64_t{kRecordSize} * done, uint64_t{kRecordSize} * n, packed);
    byteOrder_.unpackIndexEntries(packed, entries + done, n);
    done += n;
  }
}

// Special-character section, all u32: R, R rows {base, A, A alternatives}, E, E elision
// characters; characters in the low 16 bits. The first pass only checks the lengths, so nothing
// is allocated from a count before the bytes it announces are known to be there.
EngineResult CompressedDictionary::readSpecialSection(LoadedTables* t) {
  const uint64_t size = imageSize_;
  uint64_t position = t->header.specialSectionOffset;
  if (!fits(position, 4, size)) return kResultBadData;
  const uint32_t rows = read32(position);
  position += 4;
  uint64_t total = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    if (!fits(position, 8, size)) return kResultBadData;
    // Held in 64 bits so that the multiplication by 4 cannot wrap: 0x40000000 alternatives would
    // come to 0 bytes in 32 bits and pass the check.
    const uint64_t alternatives = read32(position + 4);
    if (!fits(position + 8, 4 * alternatives, size)) return kResultBadData;
    total += alternatives;
    position += 8 + 4 * alternatives;
  }
  if (!fits(position, 4, size)) return kResultBadData;
  const uint32_t elisions = read32(position);
  if (!fits(position + 4, uint64_t{4} * elisions, size)) return kResultBadData;

  if (rows > 0) {
    t->rows.reset(new (kEngineAlloc) SpecialCharacterRow[rows]());
    t->alternatives.reset(new (kEngineAlloc) std::unique_ptr<char16_t[]>[rows]);
    t->activeCounts.reset(new (kEngineAlloc) uint32_t[rows]());
    if (!t->rows || !t->alternatives || !t->activeCounts) return kResultOutOfMemory;
  }
  if (total > 0) {
    t->characterMap.reset(new (kEngineAlloc) CharacterMapEntry[total]());
    if (!t->characterMap) return kResultOutOfMemory;
  }
  // Second pass, over the same bytes. It needs no bounds checks because the first pass covered
  // every row and the elision list.
  position = t->header.specialSectionOffset + 4;
  uint32_t mapped = 0;
  for (uint32_t r = 0; r < rows; ++r) {
    SpecialCharacterRow& row = t->rows[r];
    row.base = static_cast<char16_t>(read32(position));
    row.alternativeCount = read32(position + 4);
    position += 8;
    if (row.alternativeCount > 0) {
      t->alternatives[r].reset(new (kEngineAlloc) char16_t[row.alternativeCount]);
      if (!t->alternatives[r]) return kResultOutOfMemory;
      // The row only borrows the array; `t` keeps ownership, so an early return still frees it.
      row.alternatives = t->alternatives[r].get();
    }
    for (uint32_t a = 0; a < row.alternativeCount; ++a, position += 4) {
      row.alternatives[a] = static_cast<char16_t>(read32(position));
      // Builds the reverse direction, from alternative to base: a row for e with é and è adds é to
      // e and è to e. `mapped` ends equal to `total`, the size allocated.
      t->characterMap[mapped++] = {row.alternatives[a], row.base, 0};
    }
  }
  t->rowCount = rows;
  t->mapCount = mapped;
  // Each row keeps its own count through the sort: the counts are laid out after it.
  if (rows > 0)
    std::qsort(t->rows.get(), rows, sizeof(SpecialCharacterRow), compareSpecialCharacterRows);
  // The sort moves the rows but not t->alternatives, so from here on t->alternatives[r] need not
  // belong to t->rows[r]. Use the row's own pointer.
  for (uint32_t r = 0; r < rows; ++r) t->activeCounts[r] = t->rows[r].alternativeCount;
  if (mapped > 0) {
    std::qsort(t->characterMap.get(), mapped, sizeof(CharacterMapEntry),
               compareCharacterMapEntries);
  }
  // Steps over the elision count, which the first pass has already read.
  position += 4;
  if (elisions > 0) {
    t->elisions.reset(new (kEngineAlloc) char16_t[elisions]);
    if (!t->elisions) return kResultOutOfMemory;
    for (uint32_t e = 0; e < elisions; ++e) {
      t->elisions[e] = static_cast<char16_t>(read32(position + 4 * e));
    }
  }
  t->elisionCount = elisions;
  return kResultSuccess;
}

// Commits a fully checked load and has no failure path. The old tables go first, because the new
// ones are moved into the same members.
void CompressedDictionary::adoptTables(LoadedTables* t) {
  releaseTables();
  std::memcpy(rawHeader_, t->rawHeader, sizeof rawHeader_);
  header_ = t->header;
  blockIndex_ = std::move(t->blockIndex);
  blockHeaders_ = std::move(t->blockHeaders);
  subBlockTables_ = std::move(t->subBlockTables);
  // The rows own their alternatives from here on.
  for (uint32_t r = 0; r < t->rowCount; ++r) t->alternatives[r].release();
  // The owning pointers had to be released before this call, or destroying `t` would free arrays
  // the rows still point to.
  adoptSpecialCharacters(std::move(t->rows), std::move(t->activeCounts), t->rowCount,
                         std::move(t->characterMap), t->mapCount, std::move(t->elisions),
                         t->elisionCount);
  dictionaryId_ = header_.dictionaryId;
  displayName_ = header_.displayName;
  // From here on open refuses a second file with 9.
  loaded_ = 1;
}
