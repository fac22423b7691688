// LinkDataReader: one ".vql" link file in memory, pairing words of the English SMS dictionary
// (dictionary id 3, the keys) with words or phrases of the general English dictionaries (ids 2
// and 9) and their phrase dictionaries (ids 11 and 4, the values). LinkDataReaderList holds the
// link files of one conversion, in the order their paths were given. The engine only reads link
// files; tools/link_tool writes them.
//
// File layout; every number passes through ByteOrderConverter (big-endian on disk):
//   0  u32  version, 1
//   4  u8   kind, kept and not interpreted
//   5  u32  header value 1    9  u32  header value 2    13  u32  header value 3
//   17 u32  pair count n
//   21 n x {u32 key WordId, u32 value WordId}, ascending by key (unsigned)
// Bytes after the last pair are not read.
//
// A reader trusts nothing in the file: the pair count is checked against the bytes that are
// there before anything is sized, and pairs that are out of key order are sorted (stably) when
// they are read, so the forward search by halving stays right. A failed load leaves the reader
// without pairs and not loaded.
//
// Results: 1; 3 no such key or value; 11 the file ends before its header or pairs; 12 the file
// cannot be opened; 13 a null path, or a WordId of the wrong dictionary; 15 not loaded, or an
// empty list; 16 out of memory; 25 a version other than 1. The readers report nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ByteOrderConverter.h"
#include "EngineResult.h"
#include "WordId.h"
#include "ZOMPal.h"
#include "input/EngineObject.h"

inline constexpr uint32_t kLinkFileVersion = 1;
inline constexpr uint32_t kLinkFileHeaderSize = 21;
inline constexpr uint32_t kLinkPairSize = 8;
inline constexpr uint8_t kLinkKeyDictionaryId = 3;

// Low 32 bits the key WordId, high 32 bits the value WordId.
constexpr uint64_t makeLinkPair(WordId key, WordId value) {
  return key | (static_cast<uint64_t>(value) << 32);
}
constexpr WordId linkPairKey(uint64_t pair) { return static_cast<WordId>(pair); }
constexpr WordId linkPairValue(uint64_t pair) { return static_cast<WordId>(pair >> 32); }

class LinkDataReader : public EngineObject {
 public:
  LinkDataReader() = default;
  ~LinkDataReader() = default;
  LinkDataReader(const LinkDataReader&) = delete;
  LinkDataReader& operator=(const LinkDataReader&) = delete;

  // Null when memory runs out.
  static LinkDataReader* create();

  EngineResult load(const char* path);
  // The value of the pair with the key; 13 unless the key is of dictionary 3.
  EngineResult lookupForward(WordId key, WordId* value) const;
  // The key of the first pair (in key order) with the value; 13 unless the value is of
  // dictionary 2, 4, 9 or 11.
  EngineResult lookupReverse(WordId value, WordId* key) const;
  EngineResult headerValues(uint32_t* first, uint32_t* second, uint32_t* third) const;
  // Appends every pair.
  EngineResult copyPairs(std::vector<uint64_t>* pairs) const;
  uint32_t version() const { return versionRead_; }
  uint8_t kind() const { return kind_; }
  bool isLoaded() const { return loaded_ != 0; }
  const char* path() const { return path_; }

 private:
  EngineResult readFile(ZOMPalFile* file);
  EngineResult read32(ZOMPalFile* file, uint32_t* value);
  void unload();

  ZOMPalContext context_;
  ByteOrderConverter byteOrder_;
  uint8_t kind_ = 0;
  uint8_t loaded_ = 0;
  uint32_t header_[3] = {};
  uint32_t versionRead_ = 0;
  uint32_t expectedVersion_ = kLinkFileVersion;
  char path_[kZOMPalPathCapacity] = {};
  std::vector<uint64_t> pairs_;
};

class LinkDataReaderList {
 public:
  // Replaces the readers by one per path, loaded in order. 13 for a null array or a count of 0;
  // a failed load is returned at once, the readers loaded before it staying in the list.
  EngineResult addFiles(const char* const* paths, uint16_t count);
  // Empties the list, then appends the value (or key) that each reader finds, in list order; 1
  // when the list is not empty, else 3.
  EngineResult lookupForward(WordId key, std::vector<WordId>* values) const;
  EngineResult lookupReverse(WordId value, std::vector<WordId>* keys) const;
  // The first reader's; 15 when there is none.
  EngineResult headerValues(uint32_t* first, uint32_t* second, uint32_t* third) const;
  void destroy() { readers_.clear(); }
  size_t size() const { return readers_.size(); }
  const LinkDataReader* reader(size_t index) const { return readers_[index].get(); }

 private:
  std::vector<std::unique_ptr<LinkDataReader>> readers_;
};
