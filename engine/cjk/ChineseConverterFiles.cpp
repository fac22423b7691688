// Reading the key tries and the phrase table file of a Chinese data set, and writing the usage
// counts back, through the readers both converters share (PhraseTableFile.h).
//
// Beyond what the shared readers check, an entry count may not exceed the keys of its trie (the
// extra section: the indexes a u16 can name).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ChineseConverter.h"
#include "EngineAllocation.h"
#include "engine/base/FileOrderBytes.h"

namespace {

constexpr uint32_t kMaxExtraEntries = 0xFFFF;

}  // namespace

EngineResult ChineseConverter::loadKeyTries() {
  keySearches_.clear();
  ++dataLoads_;
  if (tries_ == nullptr || loadedTableCount_ != tableCount_ || arrayTrieCount_ != trieCount_) {
    freeArrays();
    loadedTableCount_ = tableCount_;
    if (!createTries()) return kResultOutOfMemory;
  }
  const EngineResult result = phrasefile::loadKeyTries(basePath_, trieCount_, tries_);
  if (result != kResultSuccess) freeArrays();
  return result;
}

EngineResult ChineseConverter::loadPhraseTables() {
  if (tries_ == nullptr || arrayTrieCount_ != trieCount_) return kResultNotInitialised;
  if (tableImage_.map(tablePath_) != kResultSuccess) {
    unload();
    return kResultFileOpenFailed;
  }
  const uint8_t* image = tableImage_.data();
  const size_t size = tableImage_.size();
  FileOrderReader reader(image, size);
  const size_t headerBytes = 4u * sectionCount_ + kTableRecordBytes;
  EngineResult result = kResultSuccess;
  for (uint16_t i = 0; i < sectionCount_ && result == kResultSuccess; ++i) {
    if (!reader.readHost32(&sectionEnds_[i])) result = kResultBadData;
  }
  if (result == kResultSuccess && !reader.skip(kTableRecordBytes)) result = kResultBadData;
  if (result == kResultSuccess) {
    result = phrasefile::checkSectionEnds(sectionEnds_, sectionCount_, headerBytes, size);
  }
  if (result == kResultSuccess && phraseTables_ == nullptr) {
    phraseTables_ = new (kEngineAlloc) PhraseTableSection[arrayTrieCount_];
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
    PhraseTableSection* target = last ? &extraTable_ : &phraseTables_[trieNumber - 1];
    StrokeLists* strokes = nullptr;
    StrokeLists* strokeExtras = nullptr;
    if (inputMode_ == kInputTypeStroke && !last) {
      strokes = &strokeIndex_[trieNumber - 1];
      strokeExtras = &strokeExtraIndex_[trieNumber - 1];
      if (strokes->empty()) strokes->resize(kStrokeSumLimit);
      if (strokeExtras->empty()) strokeExtras->resize(kStrokeSumLimit);
    }
    result = readSection(image, size, &position, target, sectionEnds_[j], entryCount, strokes,
                         strokeExtras);
  }
  if (result == kResultSuccess && usageCounts_ == nullptr) {
    usageCounts_ = new (kEngineAlloc) std::vector<uint16_t>[countTableCount_];
    if (usageCounts_ == nullptr) result = kResultOutOfMemory;
    arrayCountTables_ = countTableCount_;
  }
  for (uint16_t k = 0; k < countTableCount_ && result == kResultSuccess; ++k) {
    result = readUsageTable(image, &position, sectionEnds_[tableCount_ + k], &usageCounts_[k]);
  }
  usageCountsChanged_ = false;
  if (result != kResultSuccess) {
    unload();
    return result;
  }
  adoptUnsavedCounts();
  // Loading read every header; typing reads a few entries again, and their pages come back from
  // the file.
  tableImage_.dropResidentPages();
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult ChineseConverter::readSection(const uint8_t* image, size_t size, size_t* position,
                                           PhraseTableSection* target, uint32_t sectionEnd,
                                           uint32_t entryCount, StrokeLists* strokeIndex,
                                           StrokeLists* strokeExtraIndex) {
  const EngineResult result =
      target->read(image, size, position, sectionEnd, entryCount, tableCount_);
  if (result != kResultSuccess) return result;
  if (strokeIndex == nullptr) return kResultSuccess;
  for (uint32_t i = 0; i < entryCount; ++i) {
    const PhraseTableEntry entry = (*target)[i];
    if (entry.length == 0) break;  // past the entries read
    uint32_t sum = 0;
    for (uint8_t s = 0; s < entry.length; ++s) sum += entry.attributes[s];
    if (sum >= kStrokeSumLimit) return kResultBadFileHeader;
    if (sum > maxStrokeTotal_) maxStrokeTotal_ = sum;
    (*strokeIndex)[sum].push_back(i);
    if (entry.hasExtra == 1) (*strokeExtraIndex)[sum].push_back(entry.extraIndex);
  }
  return kResultSuccess;
}

EngineResult ChineseConverter::readUsageTable(const uint8_t* image, size_t* position,
                                              uint32_t sectionEnd, std::vector<uint16_t>* target) {
  return readUsageCountTable<uint16_t>(image, position, sectionEnd, target);
}

// The new counts go into a copy of the whole file, which then replaces the file: the table
// keeps its length, and a failure at any step leaves the old file whole.
EngineResult ChineseConverter::writeBackUsageCounts() {
  if (usageCounts_ == nullptr || tablePath_[0] == 0) return kResultFileOpenFailed;
  // The file holds the counts already: rewriting it would copy the whole table for nothing.
  if (!usageCountsChanged_) return kResultSuccess;
  ByteArray bytes;
  if (!encodeUsageCountTables<uint16_t>(usageCounts_, savedTableCount(), &bytes))
    return kResultOutOfMemory;
  const EngineResult result = phrasefile::rewriteFileRange(
      tablePath_, sectionEnds_[tableCount_ - 1], bytes, sectionEnds_[sectionCount_ - 1]);
  // A failed write keeps the counts changed: the next save tries again.
  if (result == kResultSuccess) usageCountsChanged_ = false;
  return result;
}

uint16_t ChineseConverter::savedTableCount() const {
  return countTableCount_ < arrayCountTables_ ? countTableCount_ : arrayCountTables_;
}

void ChineseConverter::keepUnsavedCounts() {
  if (unsaved_ == nullptr || usageCounts_ == nullptr || !usageCountsChanged_ || loaded_ != 1)
    return;
  if (unsaved_->keepTables<uint16_t>(tablePath_, sectionEnds_[tableCount_ - 1],
                                     sectionEnds_[sectionCount_ - 1], usageCounts_,
                                     savedTableCount()))
    usageCountsChanged_ = false;
}

void ChineseConverter::adoptUnsavedCounts() {
  if (unsaved_ != nullptr &&
      unsaved_->takeTables<uint16_t>(tablePath_, sectionEnds_[tableCount_ - 1],
                                     sectionEnds_[sectionCount_ - 1], &sectionEnds_[tableCount_],
                                     usageCounts_, savedTableCount()))
    usageCountsChanged_ = true;
}
