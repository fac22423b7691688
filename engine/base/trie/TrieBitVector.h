// Succinct bit vector with rank and select, the ground on which the trie's shape and flags rest.
//
// Bits are appended one by one while a layer is built; build() then freezes the vector with an
// index of one 12-byte rank entry per 512 bits (the count before the block and the counts
// inside it after each 64-bit unit) and, when asked for, one 32-bit position sample per 512
// zeros or ones for select. rank1 is constant time; select finds its block from the samples
// (binary search when they are far apart) and its unit from the entry's counts.
//
// Serialised form: units (vector of u64), u32 size, u32 numOnes, ranks (vector of 12-byte
// entries), select0 samples (vector of u32), select1 samples (vector of u32). A bit vector
// therefore holds at most 2^32 - 1 bits.
#pragma once

#include <cstdint>

#include "trie/TrieVector.h"

// Counts of one 512-bit block: absolute is the number of 1-bits before the block; rel(k), k =
// 1..7, the number in its first k units, packed in widths 7, 8, 8, 9 (low word) and 9, 9, 9
// (high word), just wide enough for 64, 128, ..., 448.
struct TrieRankEntry {
  uint32_t absolute = 0;
  uint32_t relativeLow = 0;
  uint32_t relativeHigh = 0;

  uint32_t rel1() const { return relativeLow & 0x7F; }
  uint32_t rel2() const { return (relativeLow >> 7) & 0xFF; }
  uint32_t rel3() const { return (relativeLow >> 15) & 0xFF; }
  uint32_t rel4() const { return relativeLow >> 23; }
  uint32_t rel5() const { return relativeHigh & 0x1FF; }
  uint32_t rel6() const { return (relativeHigh >> 9) & 0x1FF; }
  uint32_t rel7() const { return (relativeHigh >> 18) & 0x1FF; }
  // rel(0) is 0.
  uint32_t rel(uint64_t k) const {
    // Offsets and masks of rel(0) .. rel(7) in the two words seen as one 64-bit value.
    static constexpr uint8_t kShift[8] = {0, 0, 7, 15, 23, 32, 41, 50};
    static constexpr uint16_t kMask[8] = {0, 0x7F, 0xFF, 0xFF, 0x1FF, 0x1FF, 0x1FF, 0x1FF};
    const uint64_t both = relativeLow | uint64_t{relativeHigh} << 32;
    return static_cast<uint32_t>(both >> kShift[k]) & kMask[k];
  }
  void setRel(uint32_t k, uint32_t value);
};
static_assert(sizeof(TrieRankEntry) == 12);

namespace trie_bits_detail {

struct SelectInByteTable {
  uint8_t positions[8][256];
};

constexpr SelectInByteTable makeSelectInByte() {
  SelectInByteTable table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) table.positions[i][b] = 7;
    int found = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if ((b >> bit) & 1) table.positions[found++][b] = static_cast<uint8_t>(bit);
    }
  }
  return table;
}

inline constexpr SelectInByteTable kSelectInByteTable = makeSelectInByte();

}  // namespace trie_bits_detail

// Entry [i][b]: the position of the (i + 1)-th 1-bit of byte b, 7 when b has fewer.
inline constexpr auto& kSelectInByte = trie_bits_detail::kSelectInByteTable.positions;

// Byte k of the result is the number of 1-bits in bytes 0 to k of x; byte 7 is the population
// count.
inline uint64_t trieCumulativeByteCount(uint64_t x) {
  const uint64_t x1 = (x & 0x5555555555555555) + ((x >> 1) & 0x5555555555555555);
  const uint64_t x2 = (x1 & 0x3333333333333333) + ((x1 & 0xCCCCCCCCCCCCCCCC) >> 2);
  const uint64_t x3 = ((x2 >> 4) + x2) & 0x0F0F0F0F0F0F0F0F;
  return x3 * 0x0101010101010101;
}

inline uint64_t triePopCount(uint64_t x) { return trieCumulativeByteCount(x) >> 56; }

// Position of the 1-bit with ordinal i (from 0) in x, plus base; x must hold more than i ones.
// The byte that holds it is the first whose cumulative count exceeds i: adding 0x80 - (i + 1)
// to every byte count (each at most 64) sets a byte's top bit exactly there and beyond, with no
// carry between bytes, so one count of trailing zeros finds it without branches.
inline uint64_t trieSelectInUnit(uint64_t i, uint64_t base, uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  const uint64_t c = trieCumulativeByteCount(x);
  const uint64_t reached = (c + (0x80 - (i + 1)) * kOnes) & (0x80 * kOnes);
  const int shift = __builtin_ctzll(reached) & ~7;
  const uint64_t before = (c << 8) >> shift & 0xFF;
  return base + shift + kSelectInByte[i - before][(x >> shift) & 0xFF];
}

class TrieBitVector {
 public:
  static constexpr uint64_t kMaxBits = UINT32_MAX;

  TrieBitVector() = default;
  TrieBitVector(const TrieBitVector&) = delete;
  TrieBitVector& operator=(const TrieBitVector&) = delete;

  // false when memory runs out or the vector is full.
  [[nodiscard]] bool pushBack(bool bit);

  bool get(uint64_t i) const { return (units_[i / 64] >> (i % 64)) & 1; }
  bool operator[](uint64_t i) const { return get(i); }

  // Builds the rank index and the asked-for select samples; false when memory runs out (the
  // vector is then as it was).
  [[nodiscard]] bool build(bool withSelect0, bool withSelect1);

  // 1-bits in positions 0 .. i - 1; i must be below size().
  uint64_t rank1(uint64_t i) const;
  uint64_t rank0(uint64_t i) const { return i - rank1(i); }
  // Position of the 1-bit (0-bit) with ordinal i, i below numOnes() (numZeros()); needs the
  // matching samples.
  uint64_t select1(uint64_t i) const;
  uint64_t select0(uint64_t i) const;

  uint64_t size() const { return size_; }
  uint64_t numOnes() const { return numOnes_; }
  uint64_t numZeros() const { return size_ - numOnes_; }
  bool empty() const { return size_ == 0; }
  bool hasIndex() const { return !ranks_.empty(); }
  bool hasSelect0() const { return !select0Samples_.empty(); }
  bool hasSelect1() const { return !select1Samples_.empty(); }
  const TrieVector<uint64_t>& units() const { return units_; }

  uint64_t totalSize() const;
  uint64_t ioSize() const;

  TrieStatus write(TrieFileWriter& writer) const;
  TrieStatus read(TrieFileReader& reader);
  TrieStatus map(TrieFileMapper& mapper);
  TrieStatus load(TrieFileReader& reader) { return read(reader); }
  TrieStatus load(TrieFileMapper& mapper) { return map(mapper); }

  // Checks a vector that came from an image: its counts match its bits, and its index is either
  // absent (when indexed is false) or exactly the one build() makes, with the select samples
  // that are asked for present. Only then are rank and select safe on it.
  // kTrieSuccess, kTrieBadImage, or kTrieOutOfMemory when the check cannot be made.
  TrieStatus checkIndex(bool indexed, bool needSelect0, bool needSelect1) const;

  void clear();
  void swap(TrieBitVector& other);

 private:
  // Computes the index of the current bits into the given vectors.
  [[nodiscard]] bool buildIndex(TrieVector<TrieRankEntry>& ranks,
                                TrieVector<uint32_t>& select0Samples,
                                TrieVector<uint32_t>& select1Samples, bool withSelect0,
                                bool withSelect1) const;
  // The bit count, the 1-bit count and the units agree, and no bit beyond the size is set.
  bool hasValidShape() const;
  template <typename Source>
  TrieStatus loadFrom(Source& source);

  TrieVector<uint64_t> units_;
  uint64_t size_ = 0;
  uint64_t numOnes_ = 0;
  TrieVector<TrieRankEntry> ranks_;
  TrieVector<uint32_t> select0Samples_;
  TrieVector<uint32_t> select1Samples_;
};
