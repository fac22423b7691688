// The navigation data file readers. Layout (all integers little-endian and unaligned, no
// checksum, no padding; a 3-byte id is a u16 low part followed by a high byte):
//
//   head      u16 header word (kept, not interpreted)
//             u16 V, V bytes version text (no terminator; V <= 259)
//             u16 L, L bytes language name "Korean" or "Japanese" (L <= 259)
//   Korean    trie image of the words as jamo in UTF-8 (with its 16-byte header)
//             u32 N, N names: u8 c (<= 20), c word ids of 3 bytes
//             u32 W, W postings in key id order: u16 k, k name numbers of 3 bytes (1-based)
//   Japanese  reading trie image, then written-form trie image (UTF-8, with headers)
//             u32 N, N names: u8 c (<= 20), c pairs {reading id 3 bytes, written id 3 bytes}
//             u32 R, R reading postings: u16 k, k name numbers of 3 bytes
//             one u16 weight per key of the written trie (the count is not stored)
//
// Bytes after the last table are ignored. A file outside this format is refused with 23: a
// text over 259 bytes, a name of more than 20 words, a name number past the names or an id past
// its table. Counts are checked against the bytes left before anything is sized by them.
// Tools/navi_tool writes these files.
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/cjk/NaviWordDatabase.h"
#include "engine/cjk/PalFileCloser.h"

namespace {

constexpr char kKorean[] = "Korean";
constexpr char kJapanese[] = "Japanese";

class NaviReader {
 public:
  NaviReader(ZOMPalContext* context, ZOMPalFile* file) : context_(context), file_(file) {
    uint32_t size = 0;
    if (ZOMPal_GetFileSize(context, file, &size) == kResultSuccess) size_ = size;
  }
  uint64_t left() const { return file_->position < size_ ? size_ - file_->position : 0; }
  bool bytes(void* out, uint32_t length) {
    return length == 0 || ZOMPal_Read(context_, file_, length, out) == kResultSuccess;
  }
  bool u8(uint8_t* value) { return bytes(value, 1); }
  bool u16(uint16_t* value) {
    uint8_t b[2];
    if (!bytes(b, 2)) return false;
    *value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool u24(uint32_t* value) {
    uint8_t b[3];
    if (!bytes(b, 3)) return false;
    *value = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16);
    return true;
  }
  bool u32(uint32_t* value) {
    uint8_t b[4];
    if (!bytes(b, 4)) return false;
    *value =
        uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return true;
  }
  // A count of records of at least minimum bytes each that the rest of the file can hold.
  EngineResult count(uint32_t* value, uint32_t minimum) {
    if (!u32(value)) return kResultBadData;
    return uint64_t{*value} * minimum <= left() ? kResultSuccess : kResultBadData;
  }
  ZOMPalFile* file() { return file_; }

 private:
  ZOMPalContext* context_;
  ZOMPalFile* file_;
  uint64_t size_ = 0;
};

EngineResult readText(NaviReader& reader, uint16_t* length, char (&text)[kNaviHeadTextBytes]) {
  if (!reader.u16(length)) return kResultBadData;
  if (*length >= kNaviHeadTextBytes) return kResultBadFileHeader;
  std::memset(text, 0, sizeof text);
  return reader.bytes(text, *length) ? kResultSuccess : kResultBadData;
}

EngineResult readHead(NaviReader& reader, NaviTables& tables) {
  if (!reader.u16(&tables.headerWord)) return kResultBadData;
  const EngineResult version = readText(reader, &tables.versionLength, tables.version);
  if (version != kResultSuccess) return version;
  return readText(reader, &tables.languageLength, tables.language);
}

EngineResult readTrie(NaviReader& reader, SuccinctTrie& trie) {
  return trie.read(reader.file(), 0);
}

// u16 k and k name numbers, each at most names.
EngineResult readPostingList(NaviReader& reader, uint64_t names, std::vector<uint32_t>* list) {
  uint16_t k = 0;
  if (!reader.u16(&k)) return kResultBadData;
  if (uint64_t{k} * 3 > reader.left()) return kResultBadData;
  list->resize(k);
  for (uint32_t& number : *list) {
    if (!reader.u24(&number)) return kResultBadData;
    if (number > names) return kResultBadFileHeader;
  }
  return kResultSuccess;
}

EngineResult readKoreanBody(NaviReader& reader, NaviTables& tables) {
  EngineResult result = readTrie(reader, tables.koreanTrie);
  if (result != kResultSuccess) return result;
  uint32_t n = 0;
  if ((result = reader.count(&n, 1)) != kResultSuccess) return result;
  tables.names.assign(n, NaviNameRecord{});
  for (NaviNameRecord& name : tables.names) {
    if (!reader.u8(&name.wordCount)) return kResultBadData;
    if (name.wordCount > kNaviMaxNameWords) return kResultBadFileHeader;
    for (uint8_t i = 0; i < name.wordCount; ++i) {
      if (!reader.u24(&name.wordIds[i])) return kResultBadData;
    }
  }
  uint32_t w = 0;
  if ((result = reader.count(&w, 2)) != kResultSuccess) return result;
  tables.postings.assign(w, NaviWordPostings{});
  for (NaviWordPostings& posting : tables.postings) {
    result = readPostingList(reader, n, &posting.names);
    if (result != kResultSuccess) return result;
    posting.weight = naviWeightOfCount(static_cast<uint32_t>(posting.names.size()));
  }
  // Names index the postings by word id.
  for (const NaviNameRecord& name : tables.names) {
    for (uint8_t i = 0; i < name.wordCount; ++i) {
      if (name.wordIds[i] >= w) return kResultBadFileHeader;
    }
  }
  return kResultSuccess;
}

EngineResult readJapaneseBody(NaviReader& reader, NaviTables& tables) {
  EngineResult result = readTrie(reader, tables.readingTrie);
  if (result == kResultSuccess) result = readTrie(reader, tables.writtenTrie);
  if (result != kResultSuccess) return result;
  uint32_t n = 0;
  if ((result = reader.count(&n, 1)) != kResultSuccess) return result;
  tables.japaneseNames.assign(n, NaviJapaneseNameRecord{});
  const uint64_t writtenKeys = tables.writtenTrie.numKeys();
  for (NaviJapaneseNameRecord& name : tables.japaneseNames) {
    if (!reader.u8(&name.wordCount)) return kResultBadData;
    if (name.wordCount > kNaviMaxNameWords) return kResultBadFileHeader;
    for (uint8_t i = 0; i < name.wordCount; ++i) {
      if (!reader.u24(&name.readingIds[i]) || !reader.u24(&name.writtenIds[i]))
        return kResultBadData;
      if (name.writtenIds[i] >= writtenKeys) return kResultBadFileHeader;
    }
  }
  uint32_t r = 0;
  if ((result = reader.count(&r, 2)) != kResultSuccess) return result;
  tables.readingPostings.assign(r, {});
  for (std::vector<uint32_t>& list : tables.readingPostings) {
    result = readPostingList(reader, n, &list);
    if (result != kResultSuccess) return result;
  }
  for (const NaviJapaneseNameRecord& name : tables.japaneseNames) {
    for (uint8_t i = 0; i < name.wordCount; ++i) {
      if (name.readingIds[i] >= r) return kResultBadFileHeader;
    }
  }
  if (writtenKeys * 2 > reader.left()) return kResultBadData;
  tables.writtenWeights.assign(writtenKeys, 0);
  for (uint32_t& weight : tables.writtenWeights) {
    uint16_t stored = 0;
    if (!reader.u16(&stored)) return kResultBadData;
    weight = stored;
  }
  return kResultSuccess;
}

}  // namespace

EngineResult NaviWordDatabase::readVersion(const char* path, char** text, uint16_t* length) {
  if (path == nullptr) return kNaviNoText;
  if (text != nullptr) *text = nullptr;
  if (length != nullptr) *length = 0;
  ZOMPalContext context;
  PalFileCloser closer{&context, ZOMPal_OpenFileForRead(&context, path)};
  if (closer.file == nullptr) return kResultFileOpenFailed;
  NaviReader reader(&context, closer.file);
  auto head = std::unique_ptr<NaviTables>(new (std::nothrow) NaviTables);
  if (head == nullptr) return kResultOutOfMemory;
  const EngineResult result = readHead(reader, *head);
  if (result != kResultSuccess) return result;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    tables_->headerWord = head->headerWord;
    tables_->versionLength = head->versionLength;
    std::memcpy(tables_->version, head->version, sizeof head->version);
    tables_->languageLength = head->languageLength;
    std::memcpy(tables_->language, head->language, sizeof head->language);
  }
  if (text != nullptr) {
    *text = static_cast<char*>(std::malloc(head->versionLength + 1u));
    if (*text != nullptr) std::memcpy(*text, head->version, head->versionLength + 1u);
  }
  if (length != nullptr) *length = head->versionLength;
  return kResultSuccess;
}

EngineResult NaviWordDatabase::loadKorean(const char* path, bool applyFrequencies) {
  return loadFile(path, false, applyFrequencies);
}

EngineResult NaviWordDatabase::loadJapanese(const char* path, bool applyFrequencies) {
  return loadFile(path, true, applyFrequencies);
}

EngineResult NaviWordDatabase::loadFile(const char* path, bool japanese, bool applyFrequencies) {
  if (path == nullptr) return kNaviNoText;
  clearSelection();
  ZOMPalContext context;
  PalFileCloser closer{&context, ZOMPal_OpenFileForRead(&context, path)};
  if (closer.file == nullptr) return kResultFileOpenFailed;
  NaviReader reader(&context, closer.file);
  auto tables = std::unique_ptr<NaviTables>(new (std::nothrow) NaviTables);
  if (tables == nullptr) return kResultOutOfMemory;
  EngineResult result = readHead(reader, *tables);
  if (result != kResultSuccess) return result;
  const char* wanted = japanese ? kJapanese : kKorean;
  if (std::strcmp(tables->language, wanted) != 0) return kNaviWrongLanguage;
  result = japanese ? readJapaneseBody(reader, *tables) : readKoreanBody(reader, *tables);
  if (result != kResultSuccess) return result;
  tables->japaneseLoaded = japanese ? 1 : 0;
  tables->koreanLoaded = japanese ? 0 : 1;
  return publish(std::move(tables), applyFrequencies);
}
