// Unsigned integers of up to 32 bits packed at the width of the largest one.
//
// Value i occupies bits i x width .. i x width + width - 1 of the bit string formed by the
// units (unit k holds bits 64k .. 64k + 63, lowest bit first); a value may straddle two units.
//
// Serialised form: units (vector of u64), u32 value width, u32 mask, u64 value count.
#pragma once

#include <cstdint>

#include "trie/TrieVector.h"

class PackedIntVector {
 public:
  PackedIntVector() = default;
  PackedIntVector(const PackedIntVector&) = delete;
  PackedIntVector& operator=(const PackedIntVector&) = delete;

  // false when memory runs out (the vector is then as it was).
  [[nodiscard]] bool build(const TrieVector<uint32_t>& values);

  uint32_t get(uint64_t i) const {
    const uint64_t pos = i * valueWidth_;
    const uint64_t unit = pos / 64;
    const uint64_t offset = pos % 64;
    if (offset + valueWidth_ <= 64) return static_cast<uint32_t>(units_[unit] >> offset) & mask_;
    return static_cast<uint32_t>((units_[unit] >> offset) | (units_[unit + 1] << (64 - offset))) &
           mask_;
  }
  uint32_t operator[](uint64_t i) const { return get(i); }

  uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint64_t valueWidth() const { return valueWidth_; }
  uint32_t mask() const { return mask_; }
  uint64_t totalSize() const { return units_.totalSize(); }
  uint64_t ioSize() const { return units_.ioSize() + 2 * sizeof(uint32_t) + sizeof(uint64_t); }

  TrieStatus write(TrieFileWriter& writer) const;
  TrieStatus read(TrieFileReader& reader);
  TrieStatus map(TrieFileMapper& mapper);
  TrieStatus load(TrieFileReader& reader) { return read(reader); }
  TrieStatus load(TrieFileMapper& mapper) { return map(mapper); }

  void clear();
  void swap(PackedIntVector& other);

 private:
  void set(uint64_t i, uint32_t value);
  template <typename Source>
  TrieStatus loadFrom(Source& source);
  // Width, mask, count and units agree with each other, so every get() stays in the units.
  bool hasValidShape() const;
  static uint64_t unitsFor(uint64_t width, uint64_t count);

  TrieVector<uint64_t> units_;
  uint64_t valueWidth_ = 0;
  uint32_t mask_ = 0;
  uint64_t size_ = 0;
};
