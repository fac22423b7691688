// The readings of a compressed dictionary's words, from its reading file (".imv").
//
// Reading file, read from offset 0 as it lies (not scrambled): a succinct trie image with its
// header, whose keys are the words lower-cased and in UTF-8; u32 K; K lists, each a u32 header
// whose high 8 bits give the number V of values (its low 24 bits are not used) and V u32 values,
// Unicode code points of readings. The u32 numbers are in host order. List i belongs to the trie
// key with id i. The counts are checked against the bytes that follow them before anything is
// sized from them, and a file replaces the readings only once it has been read whole.
#include <cstring>

#include "engine/base/RecordList.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "zomsystem/zomstrings_case.h"
#include "zomsystem/zomutf.h"

namespace {

constexpr int32_t kPlainCasing = 1;
constexpr uint32_t kReadingListHeaderBytes = 4;
constexpr uint32_t kReadingValueBytes = 4;
constexpr uint32_t kReadingCountShift = 24;
constexpr size_t kReadingWordUnits = 255;
constexpr uint32_t kReadingKeyBytes = 255;
constexpr uint32_t kMaxReadingUnits = kReadingTextUnits - 1;

uint32_t hostWord(const uint8_t* bytes) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The value lists that follow the trie, read from [data, data + size). The counts are checked
// against the bytes there before anything is sized from them.
EngineResult readValueLists(const uint8_t* data, uint64_t size, std::vector<uint32_t>* offsets,
                            std::vector<uint32_t>* values) {
  if (size < kReadingValueBytes) return kResultBadData;
  const uint64_t lists = hostWord(data);
  uint64_t left = size - kReadingValueBytes;
  if (lists > left / kReadingListHeaderBytes) return kResultBadData;
  uint64_t total = 0;
  for (uint64_t i = 0, position = kReadingValueBytes; i < lists; ++i) {
    if (left < kReadingListHeaderBytes) return kResultBadData;
    const uint64_t count = hostWord(data + position) >> kReadingCountShift;
    left -= kReadingListHeaderBytes;
    if (count > left / kReadingValueBytes) return kResultBadData;
    left -= count * kReadingValueBytes;
    position += kReadingListHeaderBytes + count * kReadingValueBytes;
    total += count;
  }
  if (!resizeRecords(offsets, lists + 1) || !resizeRecords(values, total)) {
    return kResultOutOfMemory;
  }
  uint64_t position = kReadingValueBytes;
  uint32_t filled = 0;
  for (uint64_t i = 0; i < lists; ++i) {
    const uint32_t count = hostWord(data + position) >> kReadingCountShift;
    position += kReadingListHeaderBytes;
    (*offsets)[i] = filled;
    for (uint32_t v = 0; v < count; ++v, position += kReadingValueBytes) {
      (*values)[filled++] = hostWord(data + position);
    }
  }
  (*offsets)[lists] = filled;
  return kResultSuccess;
}

}  // namespace

EngineResult CompressedDictionary::loadImvFile(const char* path) {
  ZOMPalContext* context = fileAdapter_.context();
  ZOMPalFile* file = ZOMPal_OpenFileForRead(context, path);
  if (file == nullptr) return kResultFileOpenFailed;
  // Built aside and taken over only whole: a second file replaces the first one's readings.
  SuccinctTrie trie;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> values;
  EngineResult result = trie.read(file);
  uint32_t size = 0;
  if (result == kResultSuccess) result = ZOMPal_GetFileSize(context, file, &size);
  if (result == kResultSuccess) {
    const uint32_t position = file->position;
    const uint8_t* data = nullptr;
    result = position < size ? ZOMPal_GetDataAt(context, file, position, size - position, &data)
                             : kResultBadData;
    if (result == kResultSuccess) result = readValueLists(data, size - position, &offsets, &values);
  }
  ZOMPal_CloseFileEx(context, file, 0, 1);
  if (result != kResultSuccess) return result;
  readingTrie_.swap(trie);
  readingOffsets_.swap(offsets);
  readingValues_.swap(values);
  return kResultSuccess;
}

EngineResult CompressedDictionary::lookupReading(const char16_t* word,
                                                 char16_t text[kReadingTextUnits],
                                                 uint64_t* count) {
  if (word == nullptr || text == nullptr || count == nullptr) return kResultBadArgument;
  *count = 0;
  char16_t lower[kReadingWordUnits];
  if (ZOMStrings_ToLower16(lower, kReadingWordUnits, word, kPlainCasing) != ZOM_SUCCESS) {
    return kResultFalse;
  }
  char key[kReadingKeyBytes];
  uint32_t keyBytes = 0;
  const uint32_t units = static_cast<uint32_t>(std::char_traits<char16_t>::length(lower));
  if (units > 0 &&
      ZOMPal_Utf16ToUtf8(lower, units, key, kReadingKeyBytes, &keyBytes) != kResultSuccess) {
    return kResultFalse;
  }
  TrieCursor cursor;
  if (!cursor.setQuery(key, keyBytes) || !readingTrie_.lookup(cursor)) return kResultSuccess;
  const uint64_t id = cursor.key().id();
  if (id + 1 >= readingOffsets_.size()) return kResultSuccess;
  const uint32_t begin = readingOffsets_[id];
  *count = readingOffsets_[id + 1] - begin;
  if (*count == 0) return kResultSuccess;
  const char32_t reading = readingValues_[begin];
  // U+0000 would be answered as an empty reading: it is refused like any other value that is no
  // character of a reading.
  if (reading == 0) return kResultBufferTooSmall;
  const char32_t* source = &reading;
  char16_t* target = text;
  if (ZOMUtf_Utf32ToUtf16(&source, source + 1, &target, text + kMaxReadingUnits, 1) !=
      ZOM_SUCCESS) {
    return kResultBufferTooSmall;
  }
  *target = 0;
  return kResultSuccess;
}
