// ".vqc" word-count files of every version (0 to 4) for tests, written field by field as the
// layout in engine/context/ContextCacheFile.cpp gives it. The engine writes version 4 only, with
// a check value at the end (withCheckValue); this writer makes the older layouts, files without
// a check value as they were written before, and damaged files, that the reader must take or
// refuse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScramblingFileAdapter.h"
#include "ZOMPal.h"
#include "zomcode/zomcrc32.h"

namespace contexttest {

struct WordRecord {
  uint32_t wordId = 0;  // written for version 1 and the user's store
  uint32_t count = 0;   // a u32 in versions 0-3, a u16 in version 4
  uint8_t extra = 0;    // the extra byte of a special record
  uint16_t stamp = 0;   // the user's store, when stamps are written
};

struct WordFile {
  uint32_t version = 4;
  uint32_t headerWord = 0;
  uint8_t flags = 0;
  uint8_t dictionaryId = 255;
  uint16_t kindWord = 1;
  uint16_t userWord = 0;
  uint8_t userFlag = 0;
  bool stamps = true;
  std::optional<uint32_t> recordCount;  // the written n, when it is not the number of records
  std::vector<WordRecord> records;
};

// A user word file with its flags byte and records.
inline WordFile userWords(uint8_t flags, std::vector<WordRecord> records) {
  WordFile file;
  file.flags = flags;
  file.records = std::move(records);
  return file;
}

inline void put8(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
}
inline void put16(std::vector<uint8_t>& out, uint32_t value) {
  put8(out, value >> 8);
  put8(out, value);
}
inline void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value >> 16);
  put16(out, value);
}
// An entry index as a follower list's first word: 3 bytes, low byte first, in either byte order.
inline void put24(std::vector<uint8_t>& out, uint32_t value) {
  put8(out, value);
  put8(out, value >> 8);
  put8(out, value >> 16);
}

inline bool hasSpecialRecords(uint8_t id) { return id != 255 && id != 3 && id != 4 && id != 11; }

// The unscrambled image, numbers big-endian.
inline std::vector<uint8_t> wordFileImage(const WordFile& file) {
  const bool user = file.dictionaryId == 255;
  std::vector<uint8_t> out;
  put32(out, file.version);
  put32(out, file.headerWord);
  put8(out, file.flags);
  put8(out, file.dictionaryId);
  put16(out, file.kindWord);
  if (user) {
    put16(out, file.userWord);
    put8(out, file.userFlag);
  }
  put32(out, 1);
  put32(out, 0);
  put32(out, file.recordCount.value_or(static_cast<uint32_t>(file.records.size())));
  for (size_t r = 0; r < file.records.size(); ++r) {
    const WordRecord& record = file.records[r];
    if (file.version == 1 || user) put32(out, record.wordId);
    const bool special = hasSpecialRecords(file.dictionaryId) && r < 283;
    if (file.version < 4) {
      put32(out,
            special ? (static_cast<uint32_t>(record.extra) << 24) | record.count : record.count);
    } else {
      if (special) put8(out, record.extra);
      put16(out, record.count);
    }
    if (user && file.stamps) put16(out, record.stamp);
  }
  return out;
}

// The header of a pair (kind 2) or three-word (kind 3) file; the follower-list section follows.
inline std::vector<uint8_t> followerFileHeader(uint32_t version, uint8_t dictionaryId,
                                               uint16_t kindWord, uint8_t flags = 3) {
  std::vector<uint8_t> out;
  put32(out, version);
  put32(out, 0);
  put8(out, flags);
  put8(out, dictionaryId);
  put16(out, kindWord);
  if (dictionaryId == 255) {
    put16(out, 0);
    put8(out, 0);
  }
  return out;
}

// One follower as a version-4 file holds it: its words, a stamp byte and a u16 count.
inline void putFollower(std::vector<uint8_t>& out, std::vector<uint32_t> words, uint8_t stamp,
                        uint16_t count) {
  for (const uint32_t word : words) put32(out, word);
  put8(out, stamp);
  put16(out, count);
}

// The image followed by the check value that ends every image the engine writes.
inline std::vector<uint8_t> withCheckValue(std::vector<uint8_t> image) {
  put32(image, ZOMCrc32_ComputeDefault(image.data(), image.size()));
  for (const char c : {'#', 'V', 'Q', 'C'}) put8(image, static_cast<uint8_t>(c));
  return image;
}

// Writes the image scrambled as the engine stores it; false when the file cannot be written.
inline bool writeScrambled(const std::string& path, const std::vector<uint8_t>& image,
                           int32_t scheme = 0) {
  ScramblingFileAdapter adapter;
  ZOMPalFile* file = ZOMPal_CreateFile(adapter.context(), path.c_str());
  if (file == nullptr) return false;
  if (!image.empty() && ZOMPal_Write(adapter.context(), file, static_cast<uint32_t>(image.size()),
                                     image.data()) != 1) {
    ZOMPal_CloseFileNoCommit(adapter.context(), file);
    return false;
  }
  return adapter.closeFileWithScheme(file, scheme) == 1;
}

// The unscrambled image of a file the engine wrote; empty when it cannot be read.
inline std::vector<uint8_t> readUnscrambled(const std::string& path, int32_t scheme = 0) {
  ScramblingFileAdapter adapter;
  ZOMPalFile* file = adapter.openForReading(path.c_str(), scheme);
  if (file == nullptr) return {};
  std::vector<uint8_t> image(file->buffer, file->buffer + file->size);
  ZOMPal_CloseFileNoCommit(adapter.context(), file);
  return image;
}

}  // namespace contexttest
