// The ".vqc" context cache file: one ContextCache with its header values and word counts.
//
// The file is stored scrambled: it is opened and committed through the cache's
// ScramblingFileAdapter with the caller's scheme, and the layout below is that of the
// unscrambled image. Every number passes through ByteOrderConverter (big-endian on disk); fields
// follow each other without gaps; there is no magic number. The image ends with a check value
// (ContextFileImage.h); one that does not match the bytes before it makes the file damaged (11),
// whatever they hold. Files written before the check value existed have none and are read as
// they are.
//
// Header:
//   0   u32  version, 0 to 4; always written 4
//   4   u32  header word, kept and written back (dataVersion gives its upper 16 bits)
//   8   u8   flags byte
//   9   u8   dictionary id, 255 the user's store
//   10  u16  kind word: the kind in bits 0-7; above 255, bits 8-15 are the maximum follower-list
//            capacity
//   12  u16  user word   } the user's store only
//   14  u8   user flag   }
// Word-count section (kind 1), at offset 12, or 15 in the user's store:
//   u32  1, ignored when read
//   u32  0, ignored when read
//   u32  number of records n; a dictionary store has at least 283
//   n records; record r holds position r (in a dictionary store the word of entry index r + 1):
//     u32  WordId: version 1, or the user's store
//     the count, in a special record (r below 283, in dictionary stores other than 3, 4 and 11):
//          version 4: u8 extra byte, u16 count; versions 0-3: u32 extra byte << 24 | count
//       in any other record: version 4: u16 count; versions 0-3: u32 count
//     u16  use stamp: the user's store, when its user dictionary's data version is above 4 (the
//          writer always writes it, and the data version becomes 6 once the file is committed)
//   A count of 65536 or more reads as 65535.
// The follower-list section of kinds 2 and 3 follows the header at the same offset; its layout is
// in ContextNgramFile.cpp.
//
// Reading trusts nothing: every field is read within the image (11 when the file ends first), the
// number of records is checked against the bytes left before anything is allocated, and a
// count or kind that cannot be right gives 23. The words are read aside and take the cache's
// place only when the whole section was read; a failed load leaves the cache without words. The
// user's records are sorted by WordId when the file has them out of order, a repeated word
// keeping its larger count, so the binary search over them stays right.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/context/ContextCache.h"
#include "engine/context/ContextFileImage.h"
#include "engine/dictionary/DictionaryBase.h"
#include "zomsystem/zomstrings.h"

namespace {

constexpr uint32_t kWordSectionMarker = 1;
constexpr uint32_t kMaxLegacyCount = 65535;
constexpr uint32_t kUserStampsFromDataVersion = 5;
constexpr size_t kMaxPathLength = kContextPathCapacity - 1;

bool validPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return false;
  return strnlen(path, kMaxPathLength + 1) <= kMaxPathLength;
}

bool samePathIgnoringCase(const char* a, const char* b) {
  int32_t difference = 1;
  return ZOMStrings_CompareNoCase8(a, b, &difference) == 0 && difference == 0;
}

bool hasSpecialRecords(uint8_t id) { return id != kUserStoreId && id != 3 && id != 4 && id != 11; }

// How one file's records are laid out.
struct RecordLayout {
  bool wordIds;
  bool stamps;
  bool specialRecords;
  bool legacyCounts;  // u32 counts (versions 0-3)

  uint64_t bytesFor(uint32_t records) const {
    const uint64_t special = specialRecords ? std::min(records, kSpecialRecordCount) : 0;
    const uint64_t perRecord = (wordIds ? 4 : 0) + (legacyCounts ? 4 : 2) + (stamps ? 2 : 0);
    // A version-4 special record has its extra byte beside the count.
    return records * perRecord + (legacyCounts ? 0 : special);
  }
};

}  // namespace

// The words of a section read aside.
struct ContextCache::LoadedWords {
  struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
  };
  template <typename T>
  using MallocArray = std::unique_ptr<T[], FreeDeleter>;

  template <typename T>
  static MallocArray<T> allocateArray(uint32_t count) {
    return MallocArray<T>(static_cast<T*>(std::malloc((count == 0 ? 1 : count) * sizeof(T))));
  }

  uint32_t count = 0;
  // Null when the counts stay in the mapped file, at storedAt.
  MallocArray<uint16_t> counts;
  uint32_t storedAt = 0;
  MallocArray<WordId> ids;  // the user's store
  MallocArray<uint16_t> stamps;
  uint8_t specialBytes[sizeof specialBytes_] = {};
  uint16_t largestStamp = 0;

  // Sorts the records by WordId, merging repeats into the larger count; false without memory.
  bool sortByWordId();
};

bool ContextCache::LoadedWords::sortByWordId() {
  const auto key = [](WordId id) { return id & ~kUserWordVariantBit; };
  bool sorted = true;
  for (uint32_t i = 1; i < count && sorted; ++i) sorted = key(ids[i - 1]) < key(ids[i]);
  if (sorted) return true;
  MallocArray<uint32_t> order = allocateArray<uint32_t>(count);
  MallocArray<uint16_t> newCounts = allocateArray<uint16_t>(count);
  MallocArray<WordId> newIds = allocateArray<WordId>(count);
  MallocArray<uint16_t> newStamps = allocateArray<uint16_t>(count);
  if (!order || !newCounts || !newIds || !newStamps) return false;
  for (uint32_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.get(), order.get() + count,
                   [&](uint32_t a, uint32_t b) { return key(ids[a]) < key(ids[b]); });
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t from = order[i];
    if (kept > 0 && key(newIds[kept - 1]) == key(ids[from])) {
      if (counts[from] > newCounts[kept - 1]) {
        newCounts[kept - 1] = counts[from];
        newIds[kept - 1] = ids[from];
        newStamps[kept - 1] = stamps[from];
      }
      continue;
    }
    newCounts[kept] = counts[from];
    newIds[kept] = ids[from];
    newStamps[kept] = stamps[from];
    ++kept;
  }
  counts = std::move(newCounts);
  ids = std::move(newIds);
  stamps = std::move(newStamps);
  count = kept;
  return true;
}

EngineResult ContextCache::readWordSection(const uint8_t* image, uint32_t size, uint32_t offset) {
  ImageCursor cursor(image, size, byteOrder_);
  uint32_t records = 0;
  EngineResult result = cursor.skip(offset + 8);
  if (result == kResultSuccess) result = cursor.u32(&records);
  if (result != kResultSuccess) return result;
  if (!isUserStore() && records < kSpecialRecordCount) return kResultBadFileHeader;
  const RecordLayout layout{
      .wordIds = version_ == 1 || isUserStore(),
      .stamps = isUserStore() && userDataVersion() >= kUserStampsFromDataVersion,
      .specialRecords = hasSpecialRecords(dictionaryId_),
      .legacyCounts = version_ < kContextFileVersion,
  };
  // Nothing is sized before the file is known to hold every record.
  if (layout.bytesFor(records) > cursor.remaining()) return kResultBadData;

  LoadedWords words;
  words.count = records;
  // The counts of the current layout stay in the mapped file until one changes.
  const bool stored = storedFile_.data() != nullptr;
  if (stored) {
    words.storedAt = cursor.offset();
  } else {
    words.counts = LoadedWords::allocateArray<uint16_t>(records);
  }
  if (isUserStore()) {
    words.ids = LoadedWords::allocateArray<WordId>(records);
    words.stamps = LoadedWords::allocateArray<uint16_t>(records);
  }
  const size_t kept = topCountsKept(records);
  if ((!stored && !words.counts) || (isUserStore() && (!words.ids || !words.stamps))) {
    return kResultOutOfMemory;
  }
  try {
    topCounts_.clear();
    topCounts_.reserve(kept);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  std::fill(std::begin(histogram_), std::end(histogram_), 0);
  for (uint32_t r = 0; r < records; ++r) {
    uint32_t id = 0;
    uint32_t count = 0;
    uint8_t extra = 0;
    if (layout.wordIds) cursor.u32(&id);
    const bool special = layout.specialRecords && r < kSpecialRecordCount;
    if (layout.legacyCounts) {
      cursor.u32(&count);
      if (special) extra = static_cast<uint8_t>(count >> 24);
      count = special ? count & 0xFFFFFF : count;
    } else {
      uint16_t count16 = 0;
      if (special) cursor.u8(&extra);
      cursor.u16(&count16);
      count = count16;
    }
    count = std::min(count, kMaxLegacyCount);
    if (special) words.specialBytes[r < kSpecialFirstGroup ? r : r + 4] = extra;
    if (!stored) words.counts[r] = static_cast<uint16_t>(count);
    if (isUserStore()) {
      uint16_t stamp = 0;
      if (layout.stamps) cursor.u16(&stamp);
      words.ids[r] = id;
      words.stamps[r] = stamp;
      words.largestStamp = std::max(words.largestStamp, stamp);
    }
    noteCount(count, kept);
  }
  // The size check above guarantees every read succeeded.
  if (isUserStore() && !words.sortByWordId()) return kResultOutOfMemory;
  if (isUserStore() && hasUserDictionary()) setUseCounter(words.largestStamp);
  publishThresholds();
  adoptWords(&words);
  if (stored) {
    storedCounts_ = words.storedAt;
    storedSpecialRecords_ = layout.specialRecords ? std::min(records, kSpecialRecordCount) : 0;
  }
  return kResultSuccess;
}

bool ContextCache::hasFullWordIds() const {
  return version_ == 1 || dictionaryId_ == 3 || dictionaryId_ == 4 || dictionaryId_ == 11;
}

bool ContextCache::hasExplicitCapacities() const { return hasFullWordIds() || isUserStore(); }

EngineResult ContextCache::readFollowerSection(ZOMPalFile* file, uint32_t offset, const char* path,
                                               int32_t scheme) {
  const uint8_t* image = file->size != 0 ? file->buffer : nullptr;
  ImageCursor cursor(image, file->size, byteOrder_);
  releaseFollowers();
  // The lists of the current layout stay in the file until they are asked for.
  if (version_ == kContextFileVersion) mapStoredFile(path, scheme, image, file->size);
  uint32_t groupCount = 0;
  EngineResult result = cursor.seek(offset) ? cursor.u32(&groupCount) : kResultBadData;
  if (result != kResultSuccess) return result;
  const bool fullWordIds = hasFullWordIds();
  const bool explicitCapacities = hasExplicitCapacities();
  if (!explicitCapacities) {
    uint32_t values[4] = {};
    for (uint32_t& value : values) {
      result = cursor.u32(&value);
      if (result != kResultSuccess) return result;
    }
    if (values[0] > kMaxFollowerCapacity || values[1] > kMaxFollowerCapacity) {
      return kResultBadFileHeader;
    }
    capacityRule_ = {values[0], values[1], values[2], values[3]};
  }
  result = kind_ == kContextKindTriples
               ? loadTriples(cursor, fullWordIds, explicitCapacities, groupCount)
               : loadPairs(cursor, fullWordIds, explicitCapacities, groupCount);
  if (result == kResultSuccess && kind_ == kContextKindTriples && !isUserStore() && version_ >= 3) {
    result = loadTripleKeyTrie(file, cursor);
  }
  return result;
}

void ContextCache::adoptWords(LoadedWords* words) {
  releaseWordArrays();
  wordCount_ = words->count;
  counts_ = words->counts.release();
  countCapacity_ = counts_ != nullptr ? words->count : 0;
  if (words->ids) {
    wordIds_ = words->ids.release();
    stamps_ = words->stamps.release();
    idCapacity_ = stampCapacity_ = words->count;
  }
  std::memcpy(specialBytes_, words->specialBytes, sizeof specialBytes_);
  invalidateBestList();
}

EngineResult ContextCache::initDictionaryStore(DictionaryBase* dictionary, uint32_t entryCount,
                                               uint32_t headerWord) {
  if (isUserStore() || !isWordCache()) return kResultNotInitialised;
  if (dictionary == nullptr) return kResultBadArgument;
  if (entryCount < kSpecialRecordCount) return kResultBadFileHeader;
  LoadedWords words;
  words.count = entryCount;
  words.counts = LoadedWords::allocateArray<uint16_t>(entryCount);
  if (!words.counts) return kResultOutOfMemory;
  std::fill(words.counts.get(), words.counts.get() + entryCount, 0);
  adoptWords(&words);
  dictionary_ = dictionary;
  headerWord_ = headerWord;
  version_ = kContextFileVersion;
  loaded_ = 1;
  changed_ = 1;
  return kResultSuccess;
}

EngineResult ContextCache::initFollowerStore(DictionaryBase* dictionary, uint32_t headerWord) {
  if (isUserStore() || isWordCache()) return kResultNotInitialised;
  if (dictionary == nullptr) return kResultBadArgument;
  releaseFollowers();
  dictionary_ = dictionary;
  headerWord_ = headerWord;
  version_ = kContextFileVersion;
  flags_ = 3;
  if (kind_ == kContextKindTriples) threeWordModel_ = 1;
  loaded_ = 1;
  changed_ = 1;
  return kResultSuccess;
}

EngineResult ContextCache::loadFile(const char* sourcePath, const char* savePath,
                                    DictionaryBase* dictionary, uint16_t* kind, int32_t scheme) {
  if (!validPath(sourcePath) || !validPath(savePath)) return kResultBadArgument;
  ZOMPalFile* file = fileAdapter_.openForReading(sourcePath, scheme);
  if (file == nullptr) return kResultFileOpenFailed;
  setFilePath(savePath);
  const uint8_t* image = file->size != 0 ? file->buffer : nullptr;
  uint32_t dataSize = 0;
  const EngineResult checked = checkedImageSize(image, file->size, byteOrder_, &dataSize);
  // No section reads into the check value; the file is closed without writing.
  file->size = dataSize;
  ImageCursor header(image, file->size, byteOrder_);
  uint16_t kindWord = 0;
  EngineResult result = header.u32(&version_);
  if (result == kResultSuccess && version_ > kContextFileVersion) result = kResultFileTooNew;
  if (result == kResultSuccess) result = header.u32(&headerWord_);
  if (result == kResultSuccess) result = header.u8(&flags_);
  if (result == kResultSuccess) result = header.u8(&dictionaryId_);
  if (result == kResultSuccess) result = header.u16(&kindWord);
  if (result == kResultSuccess) {
    if (kindWord > 0xFF) capacityRule_.maximum = kindWord >> 8;
    kind_ = static_cast<uint16_t>(kindWord & 0xFF);
    if (kind != nullptr) *kind = kind_;
    if (isUserStore()) result = header.u16(&userWord_);
    if (result == kResultSuccess && isUserStore()) result = header.u8(&userFlag_);
  }
  if (result == kResultSuccess && dictionary == nullptr) result = kResultBadArgument;
  if (result == kResultSuccess) {
    dictionary_ = dictionary;
    if (kind_ != kContextKindWords && kind_ != kContextKindPairs && kind_ != kContextKindTriples) {
      result = kResultBadFileHeader;
    } else if (checked != kResultSuccess) {
      // Damaged: what the sections hold is not what was written.
      result = checked;
    } else if (kind_ == kContextKindWords) {
      releaseWordArrays();
      if (!isUserStore() && version_ == kContextFileVersion) {
        mapStoredFile(sourcePath, scheme, image, file->size);
      }
      result = readWordSection(image, file->size, isUserStore() ? 15 : 12);
    } else {
      result = readFollowerSection(file, isUserStore() ? 15 : 12, sourcePath, scheme);
    }
  }
  ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file);
  if (result != kResultSuccess) {
    releaseWordArrays();
    releaseFollowers();
    invalidateBestList();
    return result;
  }
  loaded_ = 1;
  version_ = kContextFileVersion;
  if (!samePathIgnoringCase(sourcePath, savePath)) changed_ = 1;
  return kResultSuccess;
}

EngineResult ContextCache::load(const char* sourcePath, const char* savePath,
                                DictionaryBase* dictionary, uint16_t* kind) {
  loaded_ = 0;
  if (!isWordCache()) {
    releaseFollowers();
    changed_ = 0;
  }
  return loadFile(sourcePath, savePath, dictionary, kind, 0);
}

EngineResult ContextCache::loadWithInfo(const char* path, DictionaryBase* dictionary,
                                        uint16_t* kind, const uint8_t** firstReference,
                                        uint16_t* zero, const uint8_t** secondReference,
                                        uint8_t* userFlag, int32_t scheme) {
  uint16_t loadedKind = 0;
  const EngineResult result = loadFile(path, path, dictionary, &loadedKind, scheme);
  if (kind != nullptr) *kind = loadedKind;
  if (result == kResultSuccess && loadedKind == kContextKindWords) {
    if (zero != nullptr) *zero = zeroWord_;
    if (isUserStore()) {
      if (userFlag != nullptr) *userFlag = userFlag_;
      return kResultSuccess;
    }
    if (userFlag != nullptr) *userFlag = 0;
    if (firstReference == nullptr || secondReference == nullptr) return kResultBadArgument;
    *firstReference = specialBytes_ + kSpecialFirstGroup;
    *secondReference = specialBytes_ + kSpecialFirstGroup + 4;
    return kResultSuccess;
  }
  if (userFlag != nullptr) *userFlag = 0;
  if (loadedKind != kContextKindWords) {
    if (firstReference != nullptr) *firstReference = nullptr;
    if (secondReference != nullptr) *secondReference = nullptr;
    if (zero != nullptr) *zero = 0;
  }
  return result;
}

EngineResult ContextCache::writeImage(ImageWriter& out) {
  out.dropPagesOfEachPart(&storedFile_);
  out.u32(kContextFileVersion);
  out.u32(headerWord_);
  out.u8(flags_);
  out.u8(dictionaryId_);
  out.u16(static_cast<uint16_t>(kind_));
  if (isUserStore()) {
    out.u16(userWord_);
    out.u8(userFlag_ != 0 ? 1 : 0);
  }
  if (!isWordCache()) {
    const EngineResult saved = kind_ == kContextKindTriples
                                   ? saveTriples(out, hasFullWordIds(), hasExplicitCapacities())
                                   : savePairs(out, hasFullWordIds(), hasExplicitCapacities());
    if (saved != kResultSuccess || kind_ != kContextKindTriples) return saved;
    return saveTripleKeyTrie(out);
  }
  out.u32(kWordSectionMarker);
  out.u32(0);
  out.u32(wordCount_);
  const bool special = hasSpecialRecords(dictionaryId_);
  for (uint32_t r = 0; r < wordCount_; ++r) {
    if (isUserStore()) out.u32(wordIds_[r]);
    if (special && r < kSpecialRecordCount) out.u8(specialByte(r));
    out.u16(countAt(r));
    if (isUserStore()) out.u16(stamps_[r]);
  }
  return kResultSuccess;
}

EngineResult ContextCache::saveAs(const char* path, int32_t scheme) {
  if (!validPath(path)) return kResultBadArgument;
  if (!loaded_) return kResultNotInitialised;
  if (isWordCache() && !isUserStore() && wordCount_ < kSpecialRecordCount) {
    return kResultBadFileHeader;
  }
  if (renormaliseRequested_) {
    renormaliseCounts();
    renormaliseRequested_ = 0;
  }
  ImageWriter out(fileAdapter_.context(), byteOrder_, scheme);
  EngineResult result = out.open(path);
  if (result == kResultSuccess) result = writeImage(out);
  // An image not committed is removed with its writer; the old file stays.
  if (result == kResultSuccess) result = out.commit();
  if (result != kResultSuccess) return result;
  if (path != filePath_) setFilePath(path);
  changed_ = 0;
  // Only now does the file on disk carry the stamps the data version announces.
  if (isUserStore()) markStampsWritten();
  return kResultSuccess;
}

EngineResult ContextCache::save(int32_t scheme) {
  if (filePath_[0] == '\0') return kResultNotInitialised;
  if (!loaded_ || !changed_) return kResultSuccess;
  return saveAs(filePath_, scheme);
}

EngineResult ContextCache::forceSave() {
  changed_ = 1;
  return save(0);
}

EngineResult ContextCache::dataVersion(uint32_t* version) const {
  if (!loaded_) return kResultNotInitialised;
  if (version == nullptr) return kResultBadArgument;
  *version = headerWord_ >> 16;
  return kResultSuccess;
}

EngineResult ContextCache::dictionaryAndPath(DictionaryBase** dictionary, const char** path) const {
  if (dictionary == nullptr || path == nullptr) return kResultBadArgument;
  *path = filePath_;
  if (!isWordCache()) {
    *dictionary = nullptr;
    return kResultSuccess;
  }
  *dictionary = dictionary_;
  return dictionary_ != nullptr ? kResultSuccess : kResultDictionaryMissing;
}
