/*
 * Maps a file of word classes and join costs and answers lookups straight from its bytes, without
 * copying them into other structures. map() lets readHeader() check the sizes and work out where
 * each section starts, and the lookups then read at those offsets. The byte readers check no
 * bounds, so a lookup has to test its index against the header's counts, and the row limits it
 * reads, before going further. While unloaded, a join costs kJapaneseInvalidJoin and a word has no
 * classes.
 */
#include "JapaneseCostTable.h"

#include <atomic>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'J', 'C', 'S', 'T'};
constexpr uint32_t kVersion = 2;
// The magic and eight 32-bit fields: 4 + 8 * 4. A join is two 16-bit values, a word record four.
constexpr size_t kHeaderBytes = 36;
constexpr size_t kJoinBytes = 4;
constexpr size_t kWordBytes = 8;

}  // namespace

uint32_t JapaneseCostTable::read32(size_t offset) const {
  const uint8_t* p = image_.data() + offset;
  // Built from single bytes, so neither the machine's byte order nor the alignment of the offset
  // matters. Widening to uint32_t first keeps a top byte of 0x80 or more from overflowing a signed
  // int.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t JapaneseCostTable::read16(size_t offset) const {
  const uint8_t* p = image_.data() + offset;
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

EngineResult JapaneseCostTable::map(const char* path, uint32_t dictionaryFingerprint,
                                    const char** why) {
  release();
  const char* refusal = "the file cannot be mapped";
  EngineResult result = image_.map(path);
  if (result == kResultSuccess) result = readHeader(dictionaryFingerprint, &refusal);
  if (result == kResultSuccess) {
    static std::atomic<uint64_t> mappings{0};
    // The counter is shared by all tables and raised before use, so the first mapping is 1 and 0
    // stays free for the unloaded state.
    mapping_ = ++mappings;
    return result;
  }
  // readHeader() may have stored sizes before it refused the file; this clears them along with the
  // image.
  release();
  if (why != nullptr) *why = refusal;
  return result;
}

EngineResult JapaneseCostTable::readHeader(uint32_t dictionaryFingerprint, const char** why) {
  const auto refuse = [why](EngineResult result, const char* reason) {
    *why = reason;
    return result;
  };
  const size_t size = image_.size();
  // Eight bytes are enough for magic and version, so a short file of another version is reported
  // as such and not as one of bad size.
  if (size < 8 || std::memcmp(image_.data(), kMagic, sizeof kMagic) != 0)
    return refuse(kResultBadMagic, "not a cost table");
  if (read32(4) != kVersion) return refuse(kResultWrongFileVersion, "another version");
  if (size < kHeaderBytes) return refuse(kResultBadFileHeader, "sizes the file cannot hold");
  if (read32(8) != kJapaneseRecordedCountCost)
    return refuse(kResultBadFileHeader, "costs baked with another count weight");
  if (read32(12) != dictionaryFingerprint)
    return refuse(kResultBadFileHeader, "words indexed by another dictionary");
  rights_ = read32(16);
  lefts_ = read32(20);
  joins_ = read32(24);
  entries_ = read32(28);
  words_ = read32(32);
  // Each size below 2^32, so the sums of their products stay far below 2^64.
  rowDefaults_ = kHeaderBytes;
  // Rounds the defaults up to a multiple of 4: 5 right classes take 10 bytes, and (10 + 3) / 4 * 4
  // gives 12.
  rowStarts_ = rowDefaults_ + (uint64_t{rights_} * 2 + 3) / 4 * 4;
  joinRecords_ = rowStarts_ + (uint64_t{rights_} + 1) * 4;
  wordStarts_ = joinRecords_ + uint64_t{joins_} * kJoinBytes;
  wordRecords_ = wordStarts_ + (uint64_t{entries_} + 2) * 4;
  const uint64_t end = wordRecords_ + uint64_t{words_} * kWordBytes;
  // The sections must fill the file exactly, which keeps an index below its count inside the
  // image. Class 0 is the edge of the input, so neither class count may be 0.
  if (rights_ == 0 || lefts_ == 0 || rights_ > UINT16_MAX || lefts_ > UINT16_MAX || end != size)
    return refuse(kResultBadFileHeader, "sizes the file cannot hold");
  return kResultSuccess;
}

void JapaneseCostTable::release() {
  image_.release();
  // The section offsets keep their old values; lookups test loaded() before using them.
  rights_ = lefts_ = joins_ = entries_ = words_ = 0;
  mapping_ = 0;
}

int32_t JapaneseCostTable::joinCost(uint16_t right, uint16_t left) const {
  if (!loaded() || right >= rights_ || left >= lefts_) return kJapaneseInvalidJoin;
  // The cast restores the sign: 0xFFFF is read as -1.
  const int32_t fallback = static_cast<int16_t>(read16(rowDefaults_ + size_t{right} * 2));
  uint32_t low = read32(rowStarts_ + size_t{right} * 4);
  uint32_t high = read32(rowStarts_ + (size_t{right} + 1) * 4);
  if (low > high || high > joins_) return kJapaneseInvalidJoin;
  // Binary search over the row's ascending left classes. With lefts 2, 5, 9, 12 in joins 10 to 13,
  // a search for 5 tries join 12 (9, too high), then join 11, and finds it.
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const size_t at = joinRecords_ + size_t{middle} * kJoinBytes;
    const uint16_t key = read16(at);
    if (key == left) return static_cast<int16_t>(read16(at + 2));
    if (key < left) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return fallback;
}

size_t JapaneseCostTable::wordClasses(uint32_t entry, const char16_t* reading, size_t length,
                                      JapaneseWordClass* out, size_t capacity) const {
  return entryClasses(entry, true, japaneseReadingKey(reading, length), out, capacity);
}

size_t JapaneseCostTable::wordClassesOfAnyReading(uint32_t entry, JapaneseWordClass* out,
                                                  size_t capacity) const {
  return entryClasses(entry, false, 0, out, capacity);
}

size_t JapaneseCostTable::entryClasses(uint32_t entry, bool byReading, uint16_t key,
                                       JapaneseWordClass* out, size_t capacity) const {
  // Entry entries_ itself is allowed, because wordStart has two elements more than there are
  // entries.
  if (!loaded() || out == nullptr || entry > entries_) return 0;
  const uint32_t first = read32(wordStarts_ + size_t{entry} * 4);
  const uint32_t last = read32(wordStarts_ + (size_t{entry} + 1) * 4);
  if (first > last || last > words_) return 0;
  size_t written = 0;
  for (uint32_t w = first; w < last && written < capacity; ++w) {
    const size_t at = wordRecords_ + size_t{w} * kWordBytes;
    // Records of other readings are passed over without using up capacity; when out is full, the
    // rest are dropped silently.
    if (byReading && read16(at) != key) continue;
    out[written].left = read16(at + 2);
    out[written].right = read16(at + 4);
    out[written].cost = static_cast<int16_t>(read16(at + 6));
    ++written;
  }
  return written;
}
