// Reading the key tries and the phrase table file, and writing the usage counts back. The
// layout is described at the top of tools/cjk/ChineseTableWriter.cpp.
//
// Everything read is checked before it is used: the section end offsets must rise and stay
// inside the file, an entry count may not exceed the keys of its trie (the extra section: the
// indexes a u16 can name), and a section's code and usage-index totals must fit in the bytes
// left to its end before either block is allocated.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ChineseConverter.h"
#include "EngineAllocation.h"
#include "FileOrderBytes.h"
#include "zomsystem/zomfilereplace.h"

namespace {

constexpr size_t kTableRecordBytes = 50;
constexpr uint32_t kMinEntryHeaderBytes = 7;  // u16 length, one u16 syllable, flag, u16 count
constexpr uint32_t kMaxExtraEntries = 0xFFFF;

struct PalFileCloser {
  ZOMPalContext* context;
  ZOMPalFile* file;
  ~PalFileCloser() {
    if (file != nullptr) ZOMPal_CloseFile(context, file);
  }
};

uint16_t* allocateZeroed(uint64_t units) {
  auto* block = static_cast<uint16_t*>(engineMalloc(static_cast<size_t>(units) * 2));
  if (block != nullptr) std::memset(block, 0, static_cast<size_t>(units) * 2);
  return block;
}

}  // namespace

EngineResult ChineseConverter::loadKeyTries() {
  if (tries_ == nullptr || loadedTableCount_ != tableCount_ || arrayTrieCount_ != trieCount_) {
    freeArrays();
    loadedTableCount_ = tableCount_;
    if (!createTries()) return kResultOutOfMemory;
  }
  for (uint16_t n = 1; n <= trieCount_; ++n) {
    char name[kZOMPalPathCapacity];
    const int written = std::snprintf(name, sizeof name, "%s%u.dic", basePath_, unsigned{n});
    EngineResult result = kResultSuccess;
    struct stat info {};
    if (written < 0 || static_cast<size_t>(written) >= sizeof name || basePath_[0] == 0 ||
        ::stat(name, &info) != 0) {
      result = kResultKeyTrieMissing;
    } else if (FILE* probe = std::fopen(name, "rb"); probe == nullptr) {
      result = kResultFileOpenFailed;
    } else {
      std::fclose(probe);
      result = info.st_size == 0 ? kResultKeyTrieEmpty : tries_[n - 1].load(name, 1);
    }
    if (result != kResultSuccess) {
      freeArrays();
      return result;
    }
  }
  return kResultSuccess;
}

EngineResult ChineseConverter::checkSectionEnds(uint32_t fileSize, size_t headerBytes) const {
  uint32_t previous = static_cast<uint32_t>(headerBytes);
  for (uint16_t i = 0; i < sectionCount_; ++i) {
    if (sectionEnds_[i] < previous || sectionEnds_[i] > fileSize) return kResultBadFileHeader;
    previous = sectionEnds_[i];
  }
  return kResultSuccess;
}

EngineResult ChineseConverter::loadPhraseTables() {
  if (tries_ == nullptr || arrayTrieCount_ != trieCount_) return kResultNotInitialised;
  PalFileCloser file{&palContext_, ZOMPal_OpenFileForRead(&palContext_, tablePath_)};
  if (file.file == nullptr) {
    unload();
    return kResultFileOpenFailed;
  }
  const uint8_t* image = file.file->buffer;
  const size_t size = image != nullptr ? file.file->size : 0;
  FileOrderReader reader(image, size);
  const size_t headerBytes = 4u * sectionCount_ + kTableRecordBytes;
  EngineResult result = kResultSuccess;
  for (uint16_t i = 0; i < sectionCount_ && result == kResultSuccess; ++i) {
    if (!reader.readHost32(&sectionEnds_[i])) result = kResultBadData;
  }
  if (result == kResultSuccess && !reader.skip(kTableRecordBytes)) result = kResultBadData;
  if (result == kResultSuccess) result = checkSectionEnds(static_cast<uint32_t>(size), headerBytes);
  if (result == kResultSuccess && phraseTables_ == nullptr) {
    phraseTables_ = new (kEngineAlloc) std::vector<PhraseTableEntry>[arrayTrieCount_];
    if (phraseTables_ == nullptr) result = kResultOutOfMemory;
  }
  if (result == kResultSuccess && inputMode_ == kInputTypeStroke && strokeIndex_ == nullptr) {
    strokeIndex_ = new (kEngineAlloc) StrokeLists[arrayTrieCount_];
    strokeExtraIndex_ = new (kEngineAlloc) StrokeLists[arrayTrieCount_];
    if (strokeIndex_ == nullptr || strokeExtraIndex_ == nullptr) result = kResultOutOfMemory;
  }
  size_t position = reader.position();
  for (uint16_t j = 0; j < tableCount_ && result == kResultSuccess; ++j) {
    const bool last = j + 1 == tableCount_;
    reader.seek(position);
    uint16_t trieNumber = 0;
    uint32_t entryCount = 0;
    if (!reader.read16(&trieNumber) || !reader.read32(&entryCount)) {
      result = kResultBadData;
      break;
    }
    position = reader.position();
    const bool inRange = trieNumber >= 1 && trieNumber <= trieCount_;
    if (!inRange && !last) {
      result = kResultTrieOutOfRange;
      break;
    }
    const uint64_t entryLimit = last ? kMaxExtraEntries : tries_[trieNumber - 1].numKeys();
    if (entryCount > entryLimit) {
      result = kResultBadFileHeader;
      break;
    }
    std::vector<PhraseTableEntry>* target = last ? &extraTable_ : &phraseTables_[trieNumber - 1];
    target->assign(entryCount, PhraseTableEntry{});
    StrokeLists* strokes = nullptr;
    StrokeLists* strokeExtras = nullptr;
    if (inputMode_ == kInputTypeStroke && !last) {
      strokes = &strokeIndex_[trieNumber - 1];
      strokeExtras = &strokeExtraIndex_[trieNumber - 1];
      if (strokes->empty()) strokes->resize(kStrokeSumLimit);
      if (strokeExtras->empty()) strokeExtras->resize(kStrokeSumLimit);
    }
    SectionBlocks blocks;
    result = readSection(image, size, &position, target, sectionEnds_[j], entryCount, &blocks,
                         strokes, strokeExtras);
  }
  if (result == kResultSuccess && usageCounts_ == nullptr) {
    usageCounts_ = new (kEngineAlloc) std::vector<uint16_t>[countTableCount_];
    if (usageCounts_ == nullptr) result = kResultOutOfMemory;
    arrayCountTables_ = countTableCount_;
  }
  for (uint16_t k = 0; k < countTableCount_ && result == kResultSuccess; ++k) {
    result = readUsageTable(image, &position, &usageCounts_[k], sectionEnds_[tableCount_ + k]);
  }
  if (result != kResultSuccess) {
    unload();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult ChineseConverter::readSection(const uint8_t* image, size_t size, size_t* position,
                                           std::vector<PhraseTableEntry>* target,
                                           uint32_t sectionEnd, uint32_t entryCount,
                                           SectionBlocks* blocks, StrokeLists* strokeIndex,
                                           StrokeLists* strokeExtraIndex) {
  if (entryCount == 0) return kResultSuccess;
  if (*position > sectionEnd || sectionEnd > size) return kResultBadFileHeader;
  // Nothing is read past the section's end: such a read means the section does not end there.
  FileOrderReader reader(image, sectionEnd);
  reader.seek(*position);
  uint64_t codeTotal = 0;
  uint64_t usageTotal = 0;
  uint32_t read = 0;
  for (; read < entryCount && reader.position() != sectionEnd; ++read) {
    PhraseTableEntry& entry = (*target)[read];
    uint16_t length = 0;
    if (!reader.read16(&length) || length == 0 || length > tableCount_) return kResultBadFileHeader;
    entry.length = static_cast<uint8_t>(length);
    for (uint16_t s = 0; s < length; ++s) {
      uint16_t syllable = 0;
      if (!reader.read16(&syllable)) return kResultBadFileHeader;
      entry.attributes[s] = static_cast<uint8_t>(syllable);
    }
    uint8_t flag = 0;
    if (!reader.read8(&flag)) return kResultBadFileHeader;
    entry.hasExtra = flag == 1 ? 1 : 0;
    if (flag == 1 && !reader.read16(&entry.extraIndex)) return kResultBadFileHeader;
    if (!reader.read16(&entry.count)) return kResultBadFileHeader;
    codeTotal += uint64_t{entry.count} * length;
    if (length > 2) usageTotal += entry.count;
  }
  if ((codeTotal + usageTotal) * 2 > reader.left()) return kResultBadFileHeader;
  if (codeTotal > 0 && (blocks->codes = allocateZeroed(codeTotal)) == nullptr) {
    return kResultOutOfMemory;
  }
  if (usageTotal > 0 && (blocks->usageIndexes = allocateZeroed(usageTotal)) == nullptr) {
    std::free(blocks->codes);
    return kResultOutOfMemory;
  }
  sectionBlocks_.push_back(*blocks);
  uint16_t* codes = blocks->codes;
  for (uint32_t i = 0; i < read; ++i) {
    PhraseTableEntry& entry = (*target)[i];
    const uint64_t n = uint64_t{entry.count} * entry.length;
    for (uint64_t c = 0; c < n; ++c) reader.read16(&codes[c]);
    entry.codes = n > 0 ? codes : nullptr;
    codes += n;
    if (strokeIndex == nullptr) continue;
    uint32_t sum = 0;
    for (uint8_t s = 0; s < entry.length; ++s) sum += entry.attributes[s];
    if (sum >= kStrokeSumLimit) return kResultBadFileHeader;
    if (sum > maxStrokeTotal_) maxStrokeTotal_ = sum;
    (*strokeIndex)[sum].push_back(i);
    if (entry.hasExtra == 1) (*strokeExtraIndex)[sum].push_back(entry.extraIndex);
  }
  uint16_t* indexes = blocks->usageIndexes;
  for (uint32_t i = 0; i < read; ++i) {
    PhraseTableEntry& entry = (*target)[i];
    if (entry.length <= 2) continue;
    for (uint16_t c = 0; c < entry.count; ++c) reader.read16(&indexes[c]);
    entry.usageIndexes = entry.count > 0 ? indexes : nullptr;
    indexes += entry.count;
  }
  *position = reader.position();
  return reader.position() == sectionEnd ? kResultSuccess : kResultBadFileHeader;
}

EngineResult ChineseConverter::readUsageTable(const uint8_t* image, size_t* position,
                                              std::vector<uint16_t>* target, uint32_t sectionEnd) {
  if (*position > sectionEnd) return kResultBadFileHeader;
  FileOrderReader reader(image, sectionEnd);
  reader.seek(*position);
  uint16_t n = 0;
  if (!reader.read16(&n)) return kResultBadData;
  target->clear();
  target->reserve(n);
  uint16_t count = 0;
  while (target->size() < n && reader.position() != sectionEnd && reader.read16(&count)) {
    target->push_back(count);
  }
  *position = reader.position();
  return kResultSuccess;
}

// The new counts go into a copy of the whole file, which then replaces the file: the table
// keeps its length, and a failure at any step leaves the old file whole.
EngineResult ChineseConverter::writeBackUsageCounts() {
  if (usageCounts_ == nullptr || tablePath_[0] == 0) return kResultFileOpenFailed;
  FILE* file = std::fopen(tablePath_, "rb");
  if (file == nullptr) return kResultFileOpenFailed;
  std::vector<uint8_t> image;
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    image.insert(image.end(), chunk, chunk + n);
  const bool readFailed = std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) return kResultFileOpenFailed;
  size_t position = 0;
  ByteArray bytes;
  FileOrderWriter writer(&bytes);
  for (uint16_t k = 0; k < countTableCount_ && k < arrayCountTables_; ++k) {
    if (k == 0) position = sectionEnds_[tableCount_ - 1];
    const std::vector<uint16_t>& table = usageCounts_[k];
    writer.put16(static_cast<uint16_t>(table.size()));
    for (uint16_t count : table) writer.put16(count);
  }
  if (!writer.ok()) return kResultOutOfMemory;
  const size_t end = position + bytes.length();
  if (end != sectionEnds_[sectionCount_ - 1] || end > image.size()) return kResultFileOpenFailed;
  std::memcpy(image.data() + position, bytes.data(), bytes.length());
  return ZOMReplaceFileBytes(tablePath_, image.data(), image.size()).ok() ? kResultSuccess
                                                                          : kResultFalse;
}
