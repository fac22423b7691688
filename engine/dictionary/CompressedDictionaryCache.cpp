// The block cache: decoding a sub-block into one of up to eight slots, and the searches over
// blocks, sub-blocks and the decoded entries that every lookup shares.
//
// Slot choice once the cache is full: a sub-block of up to 1024 units of text replaces one of
// slots 4 to 7, a larger one one of slots 0 to 2, so that many small sub-blocks do not push out
// the few large ones; the victim is the least recently used candidate. A cache of fewer slots
// picks among the slots it has, so that a decoded sub-block is always found again.
//
// The first letter of a word ranks and reads words of several large sub-blocks, more than the
// slots hold across a few words, and decoding a large sub-block costs far more than the rest of a
// lookup. So a valid slot that is reused does not drop its words: they move to a retired list of
// at most kRetiredUnits units of text (the least recently retired leave first), and loading a
// retired sub-block moves them back into the chosen slot. Which slot a sub-block takes, and every
// slot's counters, are the same as if it had been decoded again.
#include <algorithm>
#include <cstring>

#include "EngineAllocation.h"
#include "engine/dictionary/BlockEncoder.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryText.h"

namespace {

constexpr uint64_t kSmallSubBlockUnits = 1024;
constexpr uint64_t kSlotGranule = 512;       // bytes
constexpr uint64_t kSlotShrinkSlack = 8192;  // bytes a slot keeps beyond its need
constexpr uint64_t kDecodeGranule = 4096;    // bytes
// Text units the retired sub-blocks may hold together (512 KiB, and 16 bytes of entry for every
// word), enough for the large sub-blocks of the commonest first letters of a language.
constexpr uint64_t kRetiredUnits = 256 * 1024;

// Shared by every compressed dictionary; the engine's command lock serialises its users. It is
// built in static storage and never destroyed: a dictionary that outlives main (one held in a
// static) releases it from its destructor at exit, possibly after a function-local static would
// already be gone.
CodecArray<uint8_t>& decodeBuffer() {
  alignas(CodecArray<uint8_t>) static unsigned char storage[sizeof(CodecArray<uint8_t>)];
  static CodecArray<uint8_t>* const buffer = ::new (storage) CodecArray<uint8_t>;
  return *buffer;
}

// The bytes of the sub-block being decoded, read out of the file image; shared as the decode
// buffer is.
CodecArray<uint8_t>& subBlockBuffer() {
  alignas(CodecArray<uint8_t>) static unsigned char storage[sizeof(CodecArray<uint8_t>)];
  static CodecArray<uint8_t>* const buffer = ::new (storage) CodecArray<uint8_t>;
  return *buffer;
}

uint64_t roundUp(uint64_t value, uint64_t granule) {
  return (value + granule - 1) / granule * granule;
}

// Where a sub-block's suffix units come from, and how to take the next one.
class SuffixStream {
 public:
  SuffixStream(const uint8_t* bytes, uint64_t length, bool compact)
      : bytes_(bytes), length_(length), compact_(compact) {}

  // False at the end of the stream, for a cut escape and for a NUL unit, which no word holds.
  bool next(char16_t* unit) {
    if (position_ >= length_) return false;
    if (!compact_) {
      if (length_ - position_ < 2) return false;
      *unit = static_cast<char16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
      position_ += 2;
    } else if (bytes_[position_] != 0) {
      *unit = bytes_[position_++];
    } else {
      if (length_ - position_ < 3) return false;
      *unit = static_cast<char16_t>((bytes_[position_ + 1] << 8) | bytes_[position_ + 2]);
      position_ += 3;
    }
    return *unit != 0;
  }
  bool atEnd() const { return position_ == length_; }

 private:
  const uint8_t* bytes_;
  uint64_t length_;
  bool compact_;
  uint64_t position_ = 0;
};

}  // namespace

void CompressedDictionary::releaseDecodeBuffer() {
  decodeBuffer().release();
  subBlockBuffer().release();
}

uint16_t CompressedDictionary::subBlockCount(uint32_t block) const {
  return loaded_ != 0 && block < header_.blockCount ? blockHeaders_[block].subBlockCount : 0;
}

uint32_t CompressedDictionary::subBlockLength(uint32_t block, uint32_t subBlock) const {
  if (subBlock >= subBlockCount(block)) return 0;
  const DictionaryIndexEntry* table = subBlocks(block);
  const uint32_t end = subBlock + 1 < blockHeaders_[block].subBlockCount
                           ? table[subBlock + 1].first
                           : blockIndex_[block + 1].second;
  return end - table[subBlock].first;
}

EngineResult CompressedDictionary::readSubBlockAttributes(uint32_t block, uint32_t subBlock,
                                                          uint32_t* count, uint8_t* attribute) {
  if (count == nullptr || attribute == nullptr) return kResultBadArgument;
  if (subBlock >= subBlockCount(block)) return kResultBadArgument;
  if (!readSubBlockPrefix(block, subBlock, attribute, count)) return kResultFalse;
  if (*count != 0) {
    if (!attributeBytes_.ensure(*count)) return kResultOutOfMemory;
    readImage(subBlocks(block)[subBlock].first + kSubBlockPrefix + *count, *count,
              attributeBytes_.data());
    attributeView_ = attributeBytes_.data();
  }
  return kResultSuccess;
}

bool CompressedDictionary::readSubBlockPrefix(uint32_t block, uint32_t subBlock, uint8_t* attribute,
                                              uint32_t* words) const {
  uint8_t prefix[kSubBlockPrefix];
  readImage(subBlocks(block)[subBlock].first, kSubBlockPrefix, prefix);
  *attribute = prefix[0];
  *words = byteOrder_.fileToHost32(ByteOrderConverter::readLE32(prefix + 1));
  // The open checked this of the bytes it read; a mapped file changed since must not lead a read
  // out of the sub-block.
  return kSubBlockPrefix + 2 * uint64_t{*words} <= subBlockLength(block, subBlock);
}

EngineResult CompressedDictionary::writeSubBlockAttribute(uint32_t block, uint32_t subBlock,
                                                          uint32_t, uint8_t value) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (subBlock >= subBlockCount(block)) return kResultBadArgument;
  // The file's own image, taken at the first write, serves every read from then on, so the byte
  // written is read at once.
  EngineResult result = takeFileImage();
  if (result == kResultSuccess) {
    result =
        ZOMPal_WriteAt(fileAdapter_.context(), file_, subBlocks(block)[subBlock].first, 1, &value);
  }
  if (result == kResultSuccess) {
    modified_ = 1;
    recentWords_.reset();
  }
  return result;
}

uint32_t CompressedDictionary::nextUseTick() {
  if (useClock_ == 0xFFFFFFFFu) {
    for (uint16_t i = 0; i < cacheSize_; ++i) slots_[i].lastUse = 0;
  }
  return ++useClock_;
}

uint16_t CompressedDictionary::chooseVictim(uint64_t units) const {
  uint16_t from = units <= kSmallSubBlockUnits ? 4 : 0;
  uint16_t to = units <= kSmallSubBlockUnits ? 7 : 2;
  if (from >= cacheSize_) {
    from = 0;
    to = static_cast<uint16_t>(cacheSize_ - 1);
  } else if (to >= cacheSize_) {
    to = static_cast<uint16_t>(cacheSize_ - 1);
  }
  uint16_t victim = 0;
  bool found = false;
  for (uint16_t i = from; i <= to; ++i) {
    if (slots_[i].lastUse < useClock_ && (!found || slots_[i].lastUse < slots_[victim].lastUse)) {
      victim = i;
      found = true;
    }
  }
  return victim;
}

uint8_t CompressedDictionary::findSlot(uint32_t block, uint32_t subBlock, uint16_t* slot) const {
  for (uint16_t i = 0; i < cacheSize_; ++i) {
    if (slots_[i].valid != 0 && slots_[i].block == block && slots_[i].subBlock == subBlock) {
      if (slot != nullptr) *slot = i;
      return 1;
    }
  }
  return 0;
}

void CompressedDictionary::leastRecentSlot(uint16_t* slot) const {
  if (slot == nullptr) return;
  uint16_t best = 0;
  bool found = false;
  for (uint16_t i = 0; i < cacheSize_; ++i) {
    if (slots_[i].lastUse < useClock_ && (!found || slots_[i].lastUse < slots_[best].lastUse)) {
      best = i;
      found = true;
    }
  }
  *slot = best;
}

EngineResult CompressedDictionary::ensureSlotBuffer(CacheSlot* slot, uint64_t units) {
  const uint64_t needed = roundUp(2 * units, kSlotGranule);
  const uint64_t held = 2 * slot->capacity;
  if (slot->text && held >= needed && held - needed <= kSlotShrinkSlack) return kResultSuccess;
  slot->text.reset(new (kEngineAlloc) char16_t[needed / 2]);
  if (!slot->text) {
    slot->capacity = 0;
    return kResultOutOfMemory;
  }
  slot->capacity = needed / 2;
  return kResultSuccess;
}

EngineResult CompressedDictionary::loadSubBlock(uint32_t block, uint32_t subBlock) {
  if (loaded_ == 0) return kResultNotInitialised;
  if (subBlock >= subBlockCount(block)) return kResultBadArgument;
  bool haveFree = false;
  uint16_t freeSlot = 0;
  for (uint16_t i = 0; i < cacheSize_; ++i) {
    CacheSlot& slot = slots_[i];
    if (slot.valid == 0) {
      freeSlot = i;
      haveFree = true;
    } else if (slot.block == block && slot.subBlock == subBlock) {
      currentSlot_ = i;
      slot.lastUse = nextUseTick();
      ++slot.hits;
      return kResultSuccess;
    }
  }
  // The suffix lengths size the text, which chooses the slot; the rest of the sub-block is read
  // only when it is decoded.
  uint8_t attribute = 0;
  uint32_t words = 0;
  if (!readSubBlockPrefix(block, subBlock, &attribute, &words)) return kResultFalse;
  const uint32_t data = subBlocks(block)[subBlock].first;
  const uint64_t length = subBlockLength(block, subBlock);
  CodecArray<uint8_t>& buffer = subBlockBuffer();
  if (!buffer.ensure(length)) return kResultOutOfMemory;
  uint8_t* bytes = buffer.data();
  const uint64_t head = kSubBlockPrefix + uint64_t{words};
  readImage(data, head, bytes);
  uint64_t suffixUnits = 0;
  for (uint64_t k = 0; k < words; ++k) suffixUnits += bytes[kSubBlockPrefix + k];
  const bool ownWord = (attribute & kWordValidWord) != 0;
  const uint64_t units = 3 * uint64_t{words} + suffixUnits + 1 + (ownWord ? 3 : 0);
  const uint16_t index = haveFree ? freeSlot : chooseVictim(units);
  if (restoreRetired(block, subBlock, index)) return kResultSuccess;
  retireSlot(index);
  readImage(data + head, length - head, bytes + head);
  const EngineResult result = decodeSubBlock(block, subBlock, index, bytes);
  // A failed load leaves its slot invalid and empty; the other slots keep their words.
  if (result != kResultSuccess) slotEntryCounts_[index] = 0;
  return result;
}

// Steps of a miss: reset the chosen slot, size its buffer, decode the suffix text when the block
// is coded, then write every word (block character, sub-block character, suffix, NUL). The text
// must hold exactly the units that the suffix lengths announce, so no write can pass the slot's
// buffer, which is sized from those lengths.
EngineResult CompressedDictionary::decodeSubBlock(uint32_t block, uint32_t subBlock, uint16_t index,
                                                  const uint8_t* data) {
  const DictionaryIndexEntry& record = subBlocks(block)[subBlock];
  const uint64_t length = subBlockLength(block, subBlock);
  const uint8_t attribute = data[0];
  const uint64_t words = byteOrder_.fileToHost32(ByteOrderConverter::readLE32(data + 1));
  const uint8_t* lengths = data + kSubBlockPrefix;
  const uint8_t* attributes = lengths + words;
  const uint8_t* coded = attributes + words;
  const uint64_t codedLength = length - kSubBlockPrefix - 2 * words;
  uint64_t suffixUnits = 0;
  for (uint64_t k = 0; k < words; ++k) suffixUnits += lengths[k];
  const bool ownWord = (attribute & kWordValidWord) != 0;
  const uint64_t units = 3 * words + suffixUnits + 1 + (ownWord ? 3 : 0);

  CacheSlot& slot = slots_[index];
  slot.valid = 0;
  slotEntryCounts_[index] = 0;
  slot.block = block;
  slot.subBlock = subBlock;
  slot.hits = 0;
  EngineResult result = ensureSlotBuffer(&slot, units);
  if (result != kResultSuccess) return result;
  const char16_t first = blockIndex_[block].unit;
  const char16_t second = record.unit;
  char16_t* write = slot.text.get();
  CodecArray<DecodedEntry>& entries = slotEntries_[index];
  if (ownWord) {
    if (!entries.ensure(words + 1)) return kResultOutOfMemory;
    entries.data()[0] = {write, attribute};
    *write++ = first;
    *write++ = second;
    *write++ = 0;
    slotEntryCounts_[index] = 1;
    currentSlot_ = index;
    // A sub-block of its two-character word alone is served from the slot without keeping it.
    if (words == 0) return kResultSuccess;
  } else {
    if (words == 0) return kResultFalse;
    if (!entries.ensure(words)) return kResultOutOfMemory;
  }

  const uint8_t codec = blockHeaders_[block].codecType;
  const uint8_t* stream = coded;
  uint64_t streamLength = codedLength;
  bool compact = false;
  if (codec == kCodecUncoded) {
    if (codedLength != 2 * suffixUnits) return kResultFalse;
  } else {
    // The writer never codes a block of more text, so neither does the reader decode one.
    if (2 * suffixUnits > kMaxBlockTextBytes) return kResultFalse;
    compact = header_.formatVersion >= 3 && (codec & 0x02) == 0;
    uint64_t bound = 0;
    if (!codec_.outputBound(coded, codedLength, static_cast<uint32_t>(2 * suffixUnits), &bound,
                            codec)) {
      return kResultFalse;
    }
    // Every codec's bound stays within three bytes per unit; a larger one is a forged header.
    if (bound > 3 * suffixUnits + 4) return kResultFalse;
    const uint64_t needed = bound == 0 ? kDecodeGranule : roundUp(bound, kDecodeGranule);
    CodecArray<uint8_t>& buffer = decodeBuffer();
    if (!buffer.ensure(needed)) return kResultOutOfMemory;
    uint64_t decoded = buffer.capacity();
    if (codec_.decodeBlock(coded, codedLength, buffer.data(), &decoded, codec) != 1) {
      return kResultFalse;
    }
    stream = buffer.data();
    streamLength = decoded;
  }

  SuffixStream suffixes(stream, streamLength, compact);
  DecodedEntry* entry = entries.data() + slotEntryCounts_[index];
  for (uint64_t k = 0; k < words; ++k, ++entry) {
    *entry = {write, attributes[k]};
    *write++ = first;
    *write++ = second;
    for (uint32_t u = 0; u < lengths[k]; ++u) {
      if (!suffixes.next(write++)) return kResultFalse;
    }
    *write++ = 0;
  }
  if (!suffixes.atEnd()) return kResultFalse;
  *write = 0;
  slotEntryCounts_[index] += static_cast<uint32_t>(words);
  slot.lastUse = nextUseTick();
  slot.valid = 1;
  currentSlot_ = index;
  return kResultSuccess;
}

bool CompressedDictionary::restoreRetired(uint32_t block, uint32_t subBlock, uint16_t index) {
  auto found = std::find_if(retired_.begin(), retired_.end(), [&](const RetiredSubBlock& r) {
    return r.block == block && r.subBlock == subBlock;
  });
  if (found == retired_.end()) return false;
  CacheSlot& slot = slots_[index];
  const uint64_t capacity = found->capacity;
  const uint32_t entryCount = found->entryCount;
  // The slot's own words change places with the retired ones; a slot without valid words only
  // lends its buffers, which go with the retired record.
  std::swap(slot.text, found->text);
  std::swap(slotEntries_[index], found->entries);
  retiredUnits_ -= capacity;
  if (slot.valid != 0 && retiredUnits_ + slot.capacity <= kRetiredUnits) {
    found->block = slot.block;
    found->subBlock = slot.subBlock;
    found->entryCount = slotEntryCounts_[index];
    found->capacity = slot.capacity;
    found->lastUse = ++retiredClock_;
    retiredUnits_ += slot.capacity;
  } else {
    retired_.erase(found);
  }
  slot.capacity = capacity;
  slot.block = block;
  slot.subBlock = subBlock;
  slot.hits = 0;
  slotEntryCounts_[index] = entryCount;
  slot.lastUse = nextUseTick();
  slot.valid = 1;
  currentSlot_ = index;
  return true;
}

void CompressedDictionary::retireSlot(uint16_t index) {
  CacheSlot& slot = slots_[index];
  if (slot.valid == 0 || !slot.text || slot.capacity > kRetiredUnits) return;
  while (retiredUnits_ + slot.capacity > kRetiredUnits && !retired_.empty()) {
    auto oldest = std::min_element(
        retired_.begin(), retired_.end(),
        [](const RetiredSubBlock& a, const RetiredSubBlock& b) { return a.lastUse < b.lastUse; });
    retiredUnits_ -= oldest->capacity;
    retired_.erase(oldest);
  }
  // Room for the record is the only thing that can fail; the slot then keeps its words, which
  // the decode overwrites. With the room reserved, the moves below cannot fail.
  try {
    if (retired_.size() == retired_.capacity()) retired_.reserve(2 * retired_.size() + 8);
  } catch (...) {
    return;
  }
  retired_.push_back(RetiredSubBlock{slot.block, slot.subBlock, slotEntryCounts_[index],
                                     ++retiredClock_, slot.capacity, std::move(slot.text),
                                     std::move(slotEntries_[index])});
  retiredUnits_ += slot.capacity;
  slot.capacity = 0;
  slot.valid = 0;
  slotEntryCounts_[index] = 0;
}

void CompressedDictionary::releaseRetired() {
  retired_.clear();
  retiredUnits_ = 0;
}
