// UserDictionary: the word file "User.vqu", loaded whole at the open and written whole by save.
//
// The file passes through the scrambling adapter with scheme 0: descrambled as a whole when
// read, scrambled as a whole when written. Layout of the plain content (numbers big-endian
// through the byte-order converter; text units little-endian, no terminator):
//
//   0   4  magic: "#VQU"
//   4   4  version, 1 to 7 (written: 7)
//   8   4  word limit
//   12  2  word limit enabled
//   14  4  last first-set id
//   18  4  N1 first-set records
//   22  4  N2 second-set records                  (version 4 and later)
//   26  4  last second-set id                     (version 4 and later)
//   30  4  M bitmap records                       (version 3 and later; at 22 in version 3)
//   N1 + N2 word records, the first set first, each in id order:
//       4 id | 1 flags | 2 learned from text: 1 set, else clear (version 7) |
//       1 L, 1 to 254 | 2L text | 2 reading index, 0xFFFF none (version 7 always; older
//       versions carry it exactly when a reading file existed beside them)
//   M bitmap records (version 3 and later): 4 entry id | 1 B | B bytes
//   special characters (version 2 and later): 4 R | R x {2 base | 4 K | 2K alternatives}
//   anything after the last section is ignored.
//
// Loading never loses a word. A file whose header cannot be read (too short, another magic, an
// unknown version), or one that fails after its header, is moved aside to "User.vqu.damaged"
// (replacing an older one) and reported; the words read before the failure stay, and the paths are
// kept so that the next save writes them with the new ones. A save writes the new file aside and
// renames it over the old one (the data-file adapter's commit), so a failed save leaves the old
// file whole and the dictionary dirty.
#include <algorithm>
#include <cstring>
#include <string>

#include "ByteArray.h"
#include "EngineStatus.h"
#include "ScramblingFileAdapter.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/dictionary/UserWordLanguage.h"

struct UserDictionary::FileHeader {
  uint32_t version;
  uint32_t wordLimit;
  uint16_t wordLimitEnabled;
  uint32_t lastWordId;
  uint32_t firstCount;
  uint32_t secondCount;
  uint32_t lastSecondWordId;
  uint32_t bitmapCount;
};

namespace {

// The u32 whose bytes, most significant first, are "#VQU".
constexpr uint32_t kUserWordFileMagic = 0x23565155;
constexpr uint32_t kUserWordFileVersion = 7;
constexpr uint16_t kUserWordFileNoReading = 0xFFFF;
constexpr char kUserWordFileDamagedSuffix[] = ".damaged";

// The shortest word record: id, flags, L and one unit (and the learned field of version 7).
uint32_t minimumRecordBytes(uint32_t version, bool readingIndexes) {
  return 4 + 1 + (version >= 7 ? 2 : 0) + 1 + 2 + (readingIndexes ? 2 : 0);
}

bool pathUsable(const char* path) { return path != nullptr && path[0] != 0; }

bool pathFits(const char* path) {
  return ::strnlen(path, kDictionaryPathCapacity) < kDictionaryPathCapacity;
}

void copyPath(char (&target)[kDictionaryPathCapacity], const char* path) {
  const size_t length = ::strnlen(path, kDictionaryPathCapacity - 1);
  std::memcpy(target, path, length);
  target[length] = 0;
}

}  // namespace

EngineResult UserDictionary::readHeader(FileOrderReader* cursor, FileHeader* header) {
  uint32_t magic = 0;
  if (!cursor->read32(&magic)) return kResultBadData;
  if (magic != kUserWordFileMagic) return kResultBadMagic;
  if (!cursor->read32(&header->version)) return kResultBadData;
  if (header->version == 0 || header->version > kUserWordFileVersion) return kResultBadFileHeader;
  header->secondCount = 0;
  header->lastSecondWordId = kUserWordSecondSet;
  header->bitmapCount = 0;
  if (!cursor->read32(&header->wordLimit) || !cursor->read16(&header->wordLimitEnabled) ||
      !cursor->read32(&header->lastWordId) || !cursor->read32(&header->firstCount)) {
    return kResultBadData;
  }
  if (header->version >= 4 &&
      (!cursor->read32(&header->secondCount) || !cursor->read32(&header->lastSecondWordId))) {
    return kResultBadData;
  }
  if (header->version >= 3 && !cursor->read32(&header->bitmapCount)) return kResultBadData;
  return kResultSuccess;
}

EngineResult UserDictionary::readWordRecords(FileOrderReader* cursor, const FileHeader& header,
                                             bool readingIndexes) {
  // Room for no more records than the rest of the file can hold.
  const uint64_t fitting = cursor->left() / minimumRecordBytes(header.version, readingIndexes);
  try {
    wordsById_.reserve(std::min<uint64_t>(header.firstCount, fitting));
    wordsByText_.reserve(wordsById_.capacity());
    if (header.version >= 4) {
      secondWordsById_.reserve(std::min<uint64_t>(header.secondCount, fitting));
      secondWordsByText_.reserve(secondWordsById_.capacity());
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  resetCorrectionCache(kUserFirstSetMask | kUserSecondSetMask);
  const uint64_t records = uint64_t{header.firstCount} + header.secondCount;
  EngineResult result = kResultSuccess;
  char16_t text[kUserWordTextUnits];
  for (uint64_t r = 0; r < records && result == kResultSuccess; ++r) {
    uint32_t id = 0;
    uint8_t flags = 0;
    uint16_t learned = 0;
    uint8_t length = 0;
    if (!cursor->read32(&id) || !cursor->read8(&flags) ||
        (header.version >= 7 && !cursor->read16(&learned)) || !cursor->read8(&length)) {
      result = kResultBadData;
      break;
    }
    if (length == 0) {
      result = kResultBadArgument;
      break;
    }
    if (length > kUserWordMaxUnits) {
      result = kUserResultTextTooLong;
      break;
    }
    uint16_t readingIndex = kUserWordFileNoReading;
    if (!cursor->readUnits(text, length) || (readingIndexes && !cursor->read16(&readingIndex))) {
      result = kResultBadData;
      break;
    }
    // A text is what comes before its first NUL, as the writer measures it.
    const uint64_t units = std::char_traits<char16_t>::find(text, length, 0) != nullptr
                               ? std::char_traits<char16_t>::length(text)
                               : length;
    if (units == 0) {
      result = kResultBadArgument;
      break;
    }
    // The keys of a reading (Zhuyin letters, bare jamo) learned as a word before such texts were
    // refused: no language has it as a word, and it would come back as a next word anywhere.
    if (isTypedReading(text, units)) {
      readingsDropped_ = true;
      continue;
    }
    result = insertEntry(id, text, units, flags, static_cast<int16_t>(readingIndex),
                         learned == 1 ? 1 : 0, true);
  }
  // Whatever the loop's result: the text orders are made once for all the appended entries.
  std::sort(wordsByText_.begin(), wordsByText_.end(), compareEntryText);
  std::sort(secondWordsByText_.begin(), secondWordsByText_.end(), compareEntryText);
  return result;
}

EngineResult UserDictionary::readCapsBitmaps(FileOrderReader* cursor, const FileHeader& header) {
  for (uint32_t m = 0; m < header.bitmapCount; ++m) {
    uint32_t id = 0;
    uint8_t length = 0;
    if (!cursor->read32(&id) || !cursor->read8(&length) || cursor->left() < length) {
      return kResultBadData;
    }
    uint8_t bytes[UINT8_MAX];
    cursor->readBytes(bytes, length);
    try {
      capsBitmaps_.try_emplace(id, bytes, bytes + length);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  return kResultSuccess;
}

EngineResult UserDictionary::storePaths(const char* wordFile, const char* readingFile,
                                        const char* imvFile) {
  copyPath(filePath_, wordFile);
  copyPath(secondPath_, readingFile);
  copyPath(imvPath_, imvFile);
  readingsLoaded_ = 1;
  loaded_ = 1;
  dirty_ = 0;
  return kResultSuccess;
}

void UserDictionary::dropReadingIndexesWithoutRow() {
  for (const UserWordVector* set : {&wordsById_, &secondWordsById_}) {
    for (UserWordEntry* entry : *set) {
      if (entry->readingIndex >= 0 &&
          static_cast<size_t>(entry->readingIndex) >= readingRecords_.size()) {
        entry->readingIndex = -1;
      }
    }
  }
}

const UserReadingRecord* UserDictionary::readingRecordOf(const UserWordEntry& entry) const {
  if (entry.readingIndex < 0 || static_cast<size_t>(entry.readingIndex) >= readingRecords_.size()) {
    return nullptr;
  }
  return &readingRecords_[static_cast<size_t>(entry.readingIndex)];
}

EngineResult UserDictionary::openReadingFiles(const char* readingFile, const char* imvFile,
                                              bool keepExisting) {
  ZOMPalContext* context = fileAdapter_.context();
  if (!keepExisting) {
    // The records that the word file's indexes made room for hold nothing yet.
    clearReadings();
    if (saveReadingFile(readingFile) != kResultSuccess) return kResultFileOpenFailed;
  }
  EngineResult result = loadReadingFile(readingFile);
  if (result == kResultBadData) {
    // A reading file shorter than its header holds nothing: no word keeps a reading.
    clearReadings();
    ZOMPal_DeleteFile(context, readingFile, 1);
    result = kResultSuccess;
  }
  if (result != kResultSuccess) return result;
  dropReadingIndexesWithoutRow();
  if (ZOMPal_FileExists(context, imvFile)) return loadImvFile(imvFile);
  ZOMPalFile* imv = ZOMPal_CreateFile(context, imvFile);
  if (imv == nullptr || ZOMPal_CloseFile(context, imv) != kResultSuccess) {
    return kResultFileOpenFailed;
  }
  return kResultSuccess;
}

bool UserDictionary::moveDamagedFileAside(const char* wordFile, EngineResult failure) {
  char damaged[kDictionaryPathCapacity];
  const size_t length = ::strnlen(wordFile, kDictionaryPathCapacity);
  const bool fits = length + sizeof kUserWordFileDamagedSuffix <= sizeof damaged;
  if (fits) {
    std::memcpy(damaged, wordFile, length);
    std::memcpy(damaged + length, kUserWordFileDamagedSuffix, sizeof kUserWordFileDamagedSuffix);
  }
  const bool moved =
      fits && ZOMPal_RenameFile(fileAdapter_.context(), wordFile, damaged, 1) == kResultSuccess;
  reportDataFolderNotice(failure, kStatusModulePredictionCore, __LINE__,
                         moved ? damaged : wordFile);
  return moved;
}

void UserDictionary::salvage(const char* wordFile, const char* readingFile, const char* imvFile,
                             bool keepReadingFile, EngineResult failure) {
  // Without the damaged file out of the way, no save may replace it: the paths stay empty.
  if (!moveDamagedFileAside(wordFile, failure)) return;
  openReadingFiles(readingFile, imvFile, keepReadingFile);
  storePaths(wordFile, readingFile, imvFile);
  markDirty();
}

EngineResult UserDictionary::openUserFiles(const char* wordFile, const char* readingFile,
                                           const char* imvFile) {
  if (loaded_ != 0) return kResultFalse;
  if (!pathUsable(wordFile) || !pathUsable(readingFile) || !pathUsable(imvFile)) {
    return kUserResultNoPath;
  }
  if (!pathFits(wordFile) || !pathFits(readingFile) || !pathFits(imvFile)) {
    return kResultBadArgument;
  }
  ZOMPalContext* context = fileAdapter_.context();
  if (!ZOMPal_FileExists(context, wordFile)) {
    importSpecialCharsPending_ = 1;
    return storePaths(wordFile, readingFile, imvFile);
  }
  // A word file that is there but cannot be read is never taken for a new dictionary, which
  // the next save would write over it.
  ZOMPalFile* file = fileAdapter_.openForReading(wordFile);
  if (file == nullptr) return kResultFileOpenFailed;
  uint32_t size = 0;
  const uint8_t* data = nullptr;
  ZOMPal_GetFileSize(context, file, &size);
  if (size > 0 && ZOMPal_GetDataAt(context, file, 0, size, &data) != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return kResultFileOpenFailed;
  }
  const bool readingFileExists = ZOMPal_FileExists(context, readingFile);
  FileOrderReader cursor(data, data != nullptr ? size : 0);
  FileHeader header = {};
  EngineResult result = readHeader(&cursor, &header);
  if (result != kResultSuccess) {
    // Shorter than its header, no word file at all, or one of a version this engine does not
    // know: no word can be read from it. It is set aside and the dictionary starts empty, so
    // that the engine still starts; a file that cannot be moved is never written over.
    ZOMPal_CloseFileNoCommit(context, file);
    if (!moveDamagedFileAside(wordFile, result)) return result;
    return storePaths(wordFile, readingFile, imvFile);
  }
  fileVersion_ = header.version;
  wordLimit_ = header.wordLimit;
  wordLimitEnabled_ = header.wordLimitEnabled;
  lastWordId_ = header.lastWordId;
  lastSecondWordId_ = header.lastSecondWordId;
  capsBitmapCount_ = header.bitmapCount;
  // Version 7 always writes the reading index; older versions wrote it beside a reading file.
  result = readWordRecords(&cursor, header, header.version >= 7 || readingFileExists);
  if (result == kResultSuccess && header.version >= 3) result = readCapsBitmaps(&cursor, header);
  const bool keepReadingFile = readingFileExists && header.version > 5;
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    salvage(wordFile, readingFile, imvFile, keepReadingFile, result);
    return result;
  }
  const bool raised = fileVersion_ == 1;
  if (raised) {
    fileVersion_ = 2;
  } else {
    // A damaged special-character section keeps the rows read before the damage.
    readSpecialCharacters(&cursor);
  }
  ZOMPal_CloseFileNoCommit(context, file);
  result = openReadingFiles(readingFile, imvFile, keepReadingFile);
  if (result != kResultSuccess) return result;
  storePaths(wordFile, readingFile, imvFile);
  if (raised || readingsDropped_) markDirty();
  readingsDropped_ = false;
  return kResultSuccess;
}

EngineResult UserDictionary::writeWordFile(const char* path) {
  ByteArray bytes;
  bytes.reserve(34 + (wordsById_.size() + secondWordsById_.size()) * 24);
  FileOrderWriter image(&bytes);
  image.put32(kUserWordFileMagic);
  image.put32(kUserWordFileVersion);
  image.put32(wordLimit_);
  image.put16(wordLimitEnabled_);
  image.put32(lastWordId_);
  image.put32(static_cast<uint32_t>(wordsById_.size()));
  image.put32(static_cast<uint32_t>(secondWordsById_.size()));
  image.put32(lastSecondWordId_);
  image.put32(static_cast<uint32_t>(capsBitmaps_.size()));
  for (const UserWordVector* set : {&wordsById_, &secondWordsById_}) {
    for (const UserWordEntry* entry : *set) {
      if (entry == nullptr) return kUserResultNullEntry;
      const size_t length = std::char_traits<char16_t>::length(entry->text);
      image.put32(static_cast<uint32_t>(entry->id));
      image.put8(entry->flags);
      image.put16(entry->learnedFromText == 1 ? 1 : 0);
      image.put8(static_cast<uint8_t>(length));
      image.putUnits(entry->text, length);
      image.put16(entry->readingIndex >= 0 ? static_cast<uint16_t>(entry->readingIndex)
                                           : kUserWordFileNoReading);
    }
  }
  for (const auto& [id, bitmap] : capsBitmaps_) {
    image.put32(id);
    image.put8(static_cast<uint8_t>(bitmap.size()));
    image.putBytes(bitmap.data(), bitmap.size());
  }
  // Always: a version-7 reader expects the section.
  writeSpecialCharacters(&image);
  if (!image.ok()) return kResultOutOfMemory;

  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_CreateFile(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  EngineResult result =
      ZOMPal_Write(context, file, static_cast<uint32_t>(bytes.length()), bytes.data());
  if (result != kResultSuccess) result = kResultWriteFailed;
  if (result == kResultSuccess) result = saveReadingFile(secondPath_);
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(context, file);
    return result;
  }
  result = fileAdapter_.closeFile(file);
  if (result == kResultSuccess) dirty_ = 0;
  return result;
}

EngineResult UserDictionary::save() {
  if (loaded_ == 0) return kResultSuccess;
  if (filePath_[0] == 0) return kResultFalse;
  return writeWordFile(filePath_);
}

EngineResult UserDictionary::saveAs(const char* path) {
  if (path == nullptr || path[0] == 0 || !pathFits(path)) return kResultFalse;
  if (loaded_ == 0) return kResultSuccess;
  const EngineResult result = writeWordFile(path);
  if (result == kResultSuccess) copyPath(filePath_, path);
  return result;
}
