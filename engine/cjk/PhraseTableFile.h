// The phrase table files (".iv") and key tries (".dic") that both converters read, and the one
// way their usage counts are written back. The layout is described at the top of
// tools/cjk/PhraseTableWriter.cpp, which writes them; the Chinese files carry u16 cells and a u16
// count in each usage table, the Japanese files u32 cells and a u32 count.
//
// Everything read is untrusted: an entry header is refused before it reaches the entry when it
// names more attribute values than an entry holds or more than the table count, and a section's
// cell and usage-index totals must fill the bytes left to its end exactly. Nothing is read past a
// section's end offset.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "ByteArray.h"
#include "CjkTypes.h"
#include "EngineAllocation.h"
#include "EngineResult.h"
#include "MappedImage.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/base/FileOrderBytes.h"
#include "trie/SuccinctTrie.h"

inline constexpr uint32_t kMaxTableCount = 6;
inline constexpr uint32_t kMaxSectionCount = 9;
inline constexpr uint32_t kMaxTrieCount = 5;
inline constexpr size_t kTableRecordBytes = 50;

// Cells of a table file read where they lie, swapped when the file's byte order is not the
// host's: the entries of a mapped table point into it rather than into a copy. A null span holds
// no cells.
template <typename Cell>
class PhraseCells {
 public:
  PhraseCells() = default;
  PhraseCells(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads as a null pointer
  PhraseCells(const uint8_t* bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

  Cell operator[](size_t i) const {
    Cell value;
    std::memcpy(&value, bytes_ + i * sizeof(Cell), sizeof(Cell));
    if (!swapped_) return value;
    if constexpr (sizeof(Cell) == 2) {
      return __builtin_bswap16(value);
    } else {
      return __builtin_bswap32(value);
    }
  }
  PhraseCells operator+(size_t cells) const { return {bytes_ + cells * sizeof(Cell), swapped_}; }
  bool operator==(std::nullptr_t) const { return bytes_ == nullptr; }

 private:
  const uint8_t* bytes_ = nullptr;
  bool swapped_ = false;
};

// One key's phrase entry. codes and usageIndexes lie in the table file's section.
template <typename Cell>
struct PhraseEntry {
  PhraseCells<Cell> codes;         // count x length cells, row by row
  PhraseCells<Cell> usageIndexes;  // count indexes; only when length > 2
  uint16_t count = 0;
  uint16_t extraIndex = 0xFFFF;
  uint8_t length = 0;
  uint8_t hasExtra = 0;
  uint8_t attributes[kMaxTableCount] = {};  // one byte per syllable or word, zero-filled
};

namespace phrasefile {

inline bool readCell(FileOrderReader& reader, uint16_t* cell) { return reader.read16(cell); }
inline bool readCell(FileOrderReader& reader, uint32_t* cell) { return reader.read32(cell); }

// Reads one entry header into the entry's length, attributes, extra link and count; false when
// it is cut short or names no syllable, more than the table count or more than an entry holds.
template <typename Reader, typename Cell>
bool readEntryHeader(Reader& reader, uint16_t tableCount, PhraseEntry<Cell>* entry) {
  uint16_t length = 0;
  if (!reader.read16(&length) || length == 0 || length > tableCount || length > kMaxTableCount) {
    return false;
  }
  entry->length = static_cast<uint8_t>(length);
  for (uint16_t s = 0; s < length; ++s) {
    uint16_t attribute = 0;
    if (!reader.read16(&attribute)) return false;
    entry->attributes[s] = static_cast<uint8_t>(attribute);
  }
  uint8_t flag = 0;
  if (!reader.read8(&flag)) return false;
  entry->hasExtra = flag == 1 ? 1 : 0;
  if (flag == 1 && !reader.read16(&entry->extraIndex)) return false;
  return reader.read16(&entry->count);
}

// Checks that the section end offsets rise from the header's end and stay inside the file.
EngineResult checkSectionEnds(const uint32_t* ends, uint16_t count, size_t headerBytes,
                              size_t fileSize);

// Maps the key tries base + n + ".dic" (n = 1 .. count) as headerless images, which stay mapped
// while the tries live: 2 a file is missing, 12 it cannot be opened, 25 it is empty, else the
// trie's own result.
EngineResult loadKeyTries(const char* basePath, uint16_t count, SuccinctTrie* tries);

// Appends the parts to a cleared path buffer; an overlong result is left empty, never cut.
void joinPath(char (&path)[kZOMPalPathCapacity], std::initializer_list<const char*> parts);

// Copies the folder's text into a cleared buffer; false (the buffer empty) when it does not fit.
bool copyFolder(const NarrowString& folder, char (&out)[kZOMPalPathCapacity]);

// A UTF-16 text of at most kPhraseTextCapacity units as UTF-8 trie bytes (kQueryByteCapacity);
// false when it is empty, too long or does not convert.
bool textToKeyBytes(const char16_t* text, uint64_t length, char* bytes, uint64_t* count);

// Key bytes as UTF-16 within `capacity` units, NUL included; false when they do not fit or do not
// decode.
bool keyBytesToText(const char* bytes, uint64_t count, char16_t* text, uint64_t capacity,
                    uint64_t* units);

// Frees the key copies of a list filled by appendTrieKeys (or a converter's listAllKeys) and
// empties it.
inline void freeKeyList(std::vector<char16_t*>* list) {
  if (list == nullptr) return;
  while (!list->empty()) {
    std::free(list->back());
    list->pop_back();
  }
}

// Appends a heap copy of every key of `trie` that `decode(bytes, count, text, capacity, &units)`
// turns into text (keys it refuses are skipped). On an allocation failure the whole list is
// freed and 3 (out of memory) returned.
template <typename Decode>
EngineResult appendTrieKeys(const SuccinctTrie& trie, Decode decode, std::vector<char16_t*>* list) {
  char16_t text[kQueryByteCapacity + 1];
  TrieCursor cursor;
  if (!cursor.setQuery("", 0)) return kResultFalse;
  while (trie.predictiveSearch(cursor)) {
    uint64_t units = 0;
    if (!decode(cursor.key().bytes(), cursor.key().length(), text, sizeof text / sizeof text[0],
                &units)) {
      continue;
    }
    auto* copy = static_cast<char16_t*>(engineMalloc((units + 1) * sizeof(char16_t)));
    if (copy == nullptr) {
      freeKeyList(list);
      return kResultOutOfMemory;
    }
    std::memcpy(copy, text, (units + 1) * sizeof(char16_t));
    list->push_back(copy);
  }
  return kResultSuccess;
}

// Replaces bytes [offset, offset + size) of the file by `bytes`, writing the whole file aside and
// renaming it into place. 12 when the file cannot be read or the range does not end at
// `expectedEnd` inside it, 0 when the replacement fails (the old file then stays whole).
EngineResult rewriteFileRange(const char* path, size_t offset, const ByteArray& bytes,
                              size_t expectedEnd);

}  // namespace phrasefile

// One phrase section read in place from a table file mapped for the section's life: an entry is
// decoded from the file when asked for. The section keeps, every kCheckpointSpacing entries, the
// entry's header offset and the code cells and usage indexes before it, and for every entry its
// header's distance from that checkpoint's. An entry's first cells are found from the checkpoint
// and the lengths and counts of the entries between. Entries are decoded from bytes checked at
// load; should a header no longer agree with the cells, the entry is empty, so it never points
// past them.
template <typename Cell>
class PhraseSection {
 public:
  // A lookup adds up the lengths and counts of at most 7 entries before it; a checkpoint costs
  // 12 bytes, a distance one.
  static constexpr uint32_t kCheckpointSpacing = 8;
  // A header: u16 length, a u16 for each syllable, u8 flag, u16 extra index, u16 count.
  static_assert((kCheckpointSpacing - 1) * (7 + 2 * kMaxTableCount) <= 0xFF,
                "a header's distance from its checkpoint fits a byte");

  class Iterator {
   public:
    Iterator(const PhraseSection* section, size_t i) : section_(section), i_(i) {}
    PhraseEntry<Cell> operator*() const { return (*section_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

   private:
    const PhraseSection* section_;
    size_t i_;
  };

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }
  void clear() { *this = PhraseSection(); }

  // The entry i; a zeroed entry (no codes, extra index 0xFFFF) past the entries read.
  PhraseEntry<Cell> operator[](size_t i) const {
    PhraseEntry<Cell> entry = header(i);
    if (entry.length == 0) return entry;
    const Checkpoint& mark = checkpoints_[i / kCheckpointSpacing];
    uint64_t cell = mark.cell;
    uint64_t usage = mark.usage;
    for (size_t n = i - i % kCheckpointSpacing; n < i; ++n) {
      // An entry's header starts with its length and ends with its count.
      const uint16_t length = load16(mark.header + size_t{distances_[n]});
      const uint16_t count = load16(mark.header + size_t{distances_[n + 1]} - 2);
      cell += uint64_t{count} * length;
      if (length > 2) usage += count;
    }
    const uint64_t cells = uint64_t{entry.count} * entry.length;
    const uint64_t indexes = entry.length > 2 ? entry.count : 0;
    if (cell + cells > codeCells_ || usage + indexes > usageCells_) return {};
    entry.codes = cells > 0 ? codes_ + cell : nullptr;
    entry.usageIndexes = indexes > 0 ? usageIndexes_ + usage : nullptr;
    return entry;
  }

  // The entry i without its cells (codes and usage indexes null), for the loops that look at
  // syllables alone and run on every keystroke; zeroed as operator[] is past the entries read.
  PhraseEntry<Cell> header(size_t i) const {
    PhraseEntry<Cell> entry;
    if (i >= distances_.size()) return entry;
    const size_t at = checkpoints_[i / kCheckpointSpacing].header + size_t{distances_[i]};
    HeaderReader reader{image_, headersEnd_, at, swapped_};
    if (!phrasefile::readEntryHeader(reader, tableCount_, &entry)) return {};
    return entry;
  }

  // Reads the section's headers from `*position` while fewer than the count are read and
  // `sectionEnd` is not reached; the code cells, then the usage indexes, must follow them and end
  // the section. 23 when a header is damaged or the cells do not end the section exactly; then
  // the section is empty. `image` must outlive the section.
  EngineResult read(const uint8_t* image, size_t size, size_t* position, uint32_t sectionEnd,
                    uint32_t entryCount, uint16_t tableCount);

 private:
  struct Checkpoint {
    uint32_t header;  // the entry's header offset in the image
    uint32_t cell;    // code cells before the entry
    uint32_t usage;   // usage indexes before the entry
  };

  // Reads the headers in the byte order that the load found, without a call for each number:
  // entries are decoded on every keystroke.
  struct HeaderReader {
    const uint8_t* data;
    size_t size;
    size_t position;
    bool swapped;

    bool read8(uint8_t* value) {
      if (size - position < 1) return false;
      *value = data[position++];
      return true;
    }
    bool read16(uint16_t* value) {
      if (size - position < 2) return false;
      *value = PhraseCells<uint16_t>(data + position, swapped)[0];
      position += 2;
      return true;
    }
  };

  uint16_t load16(size_t at) const { return PhraseCells<uint16_t>(image_ + at, swapped_)[0]; }

  const uint8_t* image_ = nullptr;
  bool swapped_ = false;
  uint16_t tableCount_ = 0;
  size_t size_ = 0;                      // the entry count; entries past those read are zeroed
  size_t headersEnd_ = 0;                // where the headers end and the code cells begin
  std::vector<Checkpoint> checkpoints_;  // at every kCheckpointSpacing-th entry
  // Each entry's header offset from its checkpoint's, for the entries read.
  std::vector<uint8_t> distances_;
  PhraseCells<Cell> codes_;
  PhraseCells<Cell> usageIndexes_;
  uint64_t codeCells_ = 0;
  uint64_t usageCells_ = 0;
};

namespace phrasefile {

// Whether the numbers that the byte-order conversion reads must be swapped from the bytes as they
// lie in memory.
inline bool fileOrderSwapped() {
  const uint8_t probe[2] = {1, 2};
  uint16_t asFile = 0;
  uint16_t asHost = 0;
  FileOrderReader reader(probe, sizeof probe);
  reader.read16(&asFile);
  std::memcpy(&asHost, probe, sizeof asHost);
  return asFile != asHost;
}

}  // namespace phrasefile

template <typename Cell>
EngineResult PhraseSection<Cell>::read(const uint8_t* image, size_t size, size_t* position,
                                       uint32_t sectionEnd, uint32_t entryCount,
                                       uint16_t tableCount) {
  clear();
  size_ = entryCount;
  if (entryCount == 0) return kResultSuccess;
  if (*position > sectionEnd || sectionEnd > size) return kResultBadFileHeader;
  FileOrderReader reader(image, sectionEnd);
  reader.seek(*position);
  uint64_t codeTotal = 0;
  uint64_t usageTotal = 0;
  uint32_t n = 0;
  std::vector<Checkpoint> checkpoints;
  std::vector<uint8_t> distances;
  checkpoints.reserve((entryCount + kCheckpointSpacing - 1) / kCheckpointSpacing);
  distances.reserve(entryCount);
  for (; n < entryCount && reader.position() != sectionEnd; ++n) {
    if (n % kCheckpointSpacing == 0) {
      checkpoints.push_back({static_cast<uint32_t>(reader.position()),
                             static_cast<uint32_t>(codeTotal), static_cast<uint32_t>(usageTotal)});
    }
    distances.push_back(static_cast<uint8_t>(reader.position() - checkpoints.back().header));
    PhraseEntry<Cell> entry;
    if (!phrasefile::readEntryHeader(reader, tableCount, &entry)) {
      size_ = 0;
      return kResultBadFileHeader;
    }
    codeTotal += uint64_t{entry.count} * entry.length;
    if (entry.length > 2) usageTotal += entry.count;
  }
  if ((codeTotal + usageTotal) * sizeof(Cell) != reader.left()) {
    size_ = 0;
    return kResultBadFileHeader;
  }
  *position = sectionEnd;
  image_ = image;
  swapped_ = phrasefile::fileOrderSwapped();
  tableCount_ = tableCount;
  headersEnd_ = reader.position();
  checkpoints_ = std::move(checkpoints);
  distances_ = std::move(distances);
  codes_ = PhraseCells<Cell>(image + headersEnd_, swapped_);
  usageIndexes_ = codes_ + codeTotal;
  codeCells_ = codeTotal;
  usageCells_ = usageTotal;
  return kResultSuccess;
}

// Reads one usage-count table: its entry count as a CountField, then 16-bit counts while fewer
// than that are read and the end is not reached.
template <typename CountField, typename Value>
EngineResult readUsageCountTable(const uint8_t* image, size_t* position, uint32_t sectionEnd,
                                 std::vector<Value>* target) {
  if (*position > sectionEnd) return kResultBadFileHeader;
  FileOrderReader reader(image, sectionEnd);
  reader.seek(*position);
  CountField n = 0;
  if (!phrasefile::readCell(reader, &n)) return kResultBadData;
  target->clear();
  // Room for no more entries than the bytes to the end can hold, whatever the count promises.
  target->reserve(static_cast<size_t>(std::min<uint64_t>(n, reader.left() / 2)));
  uint16_t count = 0;
  while (target->size() < n && reader.position() != sectionEnd && reader.read16(&count)) {
    target->push_back(count);
  }
  *position = reader.position();
  return kResultSuccess;
}

// One usage table as the loader reads it: its entry count as a CountField, then every count as
// u16 in file order; a count that does not fit 16 bits is stored as 0xFFFF.
template <typename CountField, typename Value>
void encodeUsageCountTable(const std::vector<Value>& table, FileOrderWriter* writer) {
  if (sizeof(CountField) == 2) {
    writer->put16(static_cast<uint16_t>(table.size()));
  } else {
    writer->put32(static_cast<uint32_t>(table.size()));
  }
  for (Value count : table) writer->put16(count > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count));
}

// The usage tables one after another.
template <typename CountField, typename Value>
bool encodeUsageCountTables(const std::vector<Value>* tables, uint16_t tableCount, ByteArray* out) {
  FileOrderWriter writer(out);
  for (uint16_t k = 0; k < tableCount; ++k) encodeUsageCountTable<CountField>(tables[k], &writer);
  return writer.ok();
}
