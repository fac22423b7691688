/*
 * Stores bits in 64-bit units and answers rank and select queries through an index over blocks of
 * 512 bits. Bits are appended with pushBack(), then build() computes the index; rank1(), select1()
 * and select0() rely on it, so appending afterwards calls for another build(). The index holds the
 * count of ones before each block, the counts within it, and the position of every 512th one or
 * zero, if wanted. buildIndex() also serves checkIndex(), which recomputes a loaded index and
 * compares it with the stored one.
 */
#include "trie/TrieBitVector.h"

#include <cstring>

namespace {

// The sizes are compared first so that memcmp never runs past the shorter vector, and empty
// vectors skip it because their data pointers may be null.
template <typename T>
bool sameElements(const TrieVector<T>& a, const TrieVector<T>& b) {
  return a.size() == b.size() &&
         (a.size() == 0 || std::memcmp(a.data(), b.data(), a.totalSize()) == 0);
}

// A count of 64 needs its own case, since shifting a 64-bit value by 64 is undefined.
uint64_t lowBits(uint64_t x, uint64_t count) {
  return count >= 64 ? x : x & ((uint64_t{1} << count) - 1);
}

// Appends the position of the sampled bit when this unit holds the next ordinal that is a
// multiple of 512. bits is the unit with the counted kind of bit set.
bool sampleUnit(TrieVector<uint32_t>& samples, uint64_t before, uint64_t bits, uint64_t base) {
  const uint64_t inUnit = triePopCount(bits);
  // With 500 bits before this unit and 20 in it, next is 512, which is below 520, so the bit with
  // ordinal 12 in the unit is sampled. A unit has at most 64 counted bits, so it can hold no more
  // than one multiple of 512.
  const uint64_t next = (before + 511) / 512 * 512;
  if (next >= before + inUnit) return true;
  return samples.pushBack(static_cast<uint32_t>(trieSelectInUnit(next - before, base, bits)));
}

}  // namespace

// Packs the counts of ones in the first k units of a block. The fields are 7, 8, 8 and 9 bits wide
// in relativeLow and 9 bits each in relativeHigh, just enough for the largest counts, 64 k: 64
// needs 7 bits, 448 needs 9. The value is not masked, so a larger one would spill into the next
// field. There is no field for k = 0, where the count is 0.
void TrieRankEntry::setRel(uint32_t k, uint32_t value) {
  switch (k) {
    case 1:
      relativeLow = (relativeLow & ~0x7Fu) | value;
      break;
    case 2:
      relativeLow = (relativeLow & ~(0xFFu << 7)) | (value << 7);
      break;
    case 3:
      relativeLow = (relativeLow & ~(0xFFu << 15)) | (value << 15);
      break;
    case 4:
      relativeLow = (relativeLow & ~(0x1FFu << 23)) | (value << 23);
      break;
    case 5:
      relativeHigh = (relativeHigh & ~0x1FFu) | value;
      break;
    case 6:
      relativeHigh = (relativeHigh & ~(0x1FFu << 9)) | (value << 9);
      break;
    case 7:
      relativeHigh = (relativeHigh & ~(0x1FFu << 18)) | (value << 18);
      break;
    default:
      break;
  }
}

bool TrieBitVector::pushBack(bool bit) {
  if (size_ >= kMaxBits) return false;
  // A new unit starts as zero, so the bits behind size_ stay clear, as hasValidShape() demands. If
  // this allocation fails, nothing has changed yet.
  if (size_ % 64 == 0 && !units_.pushBack(0)) return false;
  if (bit) {
    units_[size_ / 64] |= uint64_t{1} << (size_ % 64);
    ++numOnes_;
  }
  ++size_;
  return true;
}

bool TrieBitVector::buildIndex(TrieVector<TrieRankEntry>& ranks,
                               TrieVector<uint32_t>& select0Samples,
                               TrieVector<uint32_t>& select1Samples, bool withSelect0,
                               bool withSelect1) const {
  const uint64_t blocks = size_ / 512 + (size_ % 512 != 0 ? 1 : 0);
  // The extra entry holds the total and closes the last block: 600 bits take 2 blocks and 3
  // entries.
  if (!ranks.resize(blocks + 1)) return false;
  uint64_t ones = 0;
  uint64_t zeros = 0;
  const uint64_t unitCount = (size_ + 63) / 64;
  for (uint64_t u = 0; u < unitCount; ++u) {
    TrieRankEntry& entry = ranks[u / 8];
    if (u % 8 == 0) {
      entry.absolute = static_cast<uint32_t>(ones);
    } else {
      entry.setRel(u % 8, static_cast<uint32_t>(ones - entry.absolute));
    }
    // The last unit may be partly used: of 600 bits, unit 9 holds 24. Without this limit the
    // unused bits would be counted as zeros.
    const uint64_t bitsHere = size_ - u * 64 < 64 ? size_ - u * 64 : 64;
    const uint64_t x = lowBits(units_[u], bitsHere);
    if (withSelect1 && !sampleUnit(select1Samples, ones, x, u * 64)) return false;
    if (withSelect0 && !sampleUnit(select0Samples, zeros, lowBits(~x, bitsHere), u * 64)) {
      return false;
    }
    const uint64_t inUnit = triePopCount(x);
    ones += inUnit;
    zeros += bitsHere - inUnit;
  }
  if (size_ % 512 != 0) {
    TrieRankEntry& last = ranks[blocks - 1];
    // Units missing from the last block get the block's full count. With 600 bits the last unit is
    // number 1 of its block, so k runs from 2 to 7. A select for an existing bit then never counts
    // these units as passed.
    for (uint64_t k = ((size_ - 1) / 64) % 8 + 1; k < 8; ++k) {
      last.setRel(k, static_cast<uint32_t>(ones - last.absolute));
    }
  }
  // This total bounds the forward scan in select1() and select0(), which look at the entry behind
  // the current block.
  ranks[blocks].absolute = static_cast<uint32_t>(ones);
  // The size is added as a closing sample, so that select can read sample + 1 even for the last
  // group of ordinals.
  if (withSelect0 &&
      (!select0Samples.pushBack(static_cast<uint32_t>(size_)) || !select0Samples.shrink())) {
    return false;
  }
  if (withSelect1 &&
      (!select1Samples.pushBack(static_cast<uint32_t>(size_)) || !select1Samples.shrink())) {
    return false;
  }
  return true;
}

bool TrieBitVector::build(bool withSelect0, bool withSelect1) {
  TrieBitVector fresh;
  // Everything that can fail happens here, while the vector still has its units and its old index.
  // The steps after it only move and copy members.
  if (!buildIndex(fresh.ranks_, fresh.select0Samples_, fresh.select1Samples_, withSelect0,
                  withSelect1) ||
      !units_.shrink()) {
    return false;
  }
  fresh.units_.swap(units_);
  fresh.size_ = size_;
  fresh.numOnes_ = numOnes_;
  swap(fresh);
  return true;
}

// Counts the ones before bit i, not including it. For i = 700 that is the absolute count of block
// 1, rel(2) for the two units before unit 10, and the ones among the low 60 bits of that unit.
// When i is a multiple of 64 the mask is 0 and the unit adds nothing.
uint64_t TrieBitVector::rank1(uint64_t i) const {
  const TrieRankEntry& entry = ranks_[i / 512];
  return entry.absolute + entry.rel((i / 64) % 8) +
         triePopCount(units_[i / 64] & ((uint64_t{1} << (i % 64)) - 1));
}

// The unit of a block that holds the bit with ordinal i counted from the block's start: the
// number of units whose cumulative count (rel(k), or 64 k - rel(k) for zeros) is at most i.
// Counting instead of comparing down a ladder keeps the branches out.
namespace {

uint64_t unitInBlock1(const TrieRankEntry& entry, uint64_t i) {
  uint64_t k = 0;
  // The counts never fall as j grows, so the number of matches is the unit's index. With
  // cumulative counts 10, 30, 40 and so on, i = 15 gives 1, and i = 10 gives 1 too, because
  // ordinals start at 0.
  for (uint64_t j = 1; j < 8; ++j) k += entry.rel(j) <= i;
  return k;
}

uint64_t unitInBlock0(const TrieRankEntry& entry, uint64_t i) {
  uint64_t k = 0;
  for (uint64_t j = 1; j < 8; ++j) k += 64 * j - entry.rel(j) <= i;
  return k;
}

}  // namespace

// Finds the position of the one with ordinal i, counted from 0; i must be below the number of
// ones. The samples narrow the search to a range of blocks, the rank entries pick the block and
// the unit, and trieSelectInUnit() finds the bit.
uint64_t TrieBitVector::select1(uint64_t i) const {
  const uint64_t sample = i / 512;
  if (i % 512 == 0) return select1Samples_[sample];
  uint64_t begin = select1Samples_[sample] / 512;
  // Rounded up so that the ones before block end exceed i. Samples at 700 and 9000 give begin 1
  // and end 18.
  uint64_t end = (select1Samples_[sample + 1] + 511) / 512;
  if (begin + 10 < end) {
    // Throughout the loop the ones before block begin are at most i and those before block end are
    // more than i, so the block is found when the two are neighbours. Short ranges are scanned one
    // by one instead.
    while (begin + 1 < end) {
      const uint64_t middle = (begin + end) / 2;
      if (i < ranks_[middle].absolute) {
        end = middle;
      } else {
        begin = middle;
      }
    }
  } else {
    while (i >= ranks_[begin + 1].absolute) ++begin;
  }
  const TrieRankEntry& entry = ranks_[begin];
  // From here on i counts from the start of the block.
  i -= entry.absolute;
  const uint64_t k = unitInBlock1(entry, i);
  const uint64_t unit = begin * 8 + k;
  return trieSelectInUnit(i - entry.rel(k), unit * 64, units_[unit]);
}

uint64_t TrieBitVector::select0(uint64_t i) const {
  const uint64_t sample = i / 512;
  if (i % 512 == 0) return select0Samples_[sample];
  // Zeros before block m: 512 m - absolute; in the first k units of a block: 64 k - rel(k).
  auto zerosBefore = [this](uint64_t block) { return block * 512 - ranks_[block].absolute; };
  uint64_t begin = select0Samples_[sample] / 512;
  uint64_t end = (select0Samples_[sample + 1] + 511) / 512;
  if (begin + 10 < end) {
    while (begin + 1 < end) {
      const uint64_t middle = (begin + end) / 2;
      if (i < zerosBefore(middle)) {
        end = middle;
      } else {
        begin = middle;
      }
    }
  } else {
    while (i >= zerosBefore(begin + 1)) ++begin;
  }
  const TrieRankEntry& entry = ranks_[begin];
  i -= zerosBefore(begin);
  const uint64_t k = unitInBlock0(entry, i);
  const uint64_t unit = begin * 8 + k;
  // The unit is inverted so that zeros are found as ones. In a partly used last unit the unused
  // bits turn into ones too, but they lie above the real zeros, and an i below the number of zeros
  // never reaches them.
  return trieSelectInUnit(i - (64 * k - entry.rel(k)), unit * 64, ~units_[unit]);
}

uint64_t TrieBitVector::totalSize() const {
  return units_.totalSize() + ranks_.totalSize() + select0Samples_.totalSize() +
         select1Samples_.totalSize();
}

uint64_t TrieBitVector::ioSize() const {
  return units_.ioSize() + ranks_.ioSize() + select0Samples_.ioSize() + select1Samples_.ioSize() +
         2 * sizeof(uint32_t);
}

TrieStatus TrieBitVector::write(TrieFileWriter& writer) const {
  const uint32_t counts[2] = {static_cast<uint32_t>(size_), static_cast<uint32_t>(numOnes_)};
  TrieStatus status = units_.write(writer);
  if (status == kTrieSuccess) status = writer.write(counts, sizeof counts);
  if (status == kTrieSuccess) status = ranks_.write(writer);
  if (status == kTrieSuccess) status = select0Samples_.write(writer);
  if (status == kTrieSuccess) status = select1Samples_.write(writer);
  return status;
}

template <typename Source>
TrieStatus TrieBitVector::loadFrom(Source& source) {
  TrieBitVector fresh;
  uint32_t counts[2];
  // The parts must be loaded in the order in which write() puts them out. Only the bits and their
  // counts are checked here; the index is left to checkIndex().
  TrieStatus status = fresh.units_.load(source);
  if (status == kTrieSuccess) status = trieLoadFields(source, counts, sizeof counts);
  if (status == kTrieSuccess) status = fresh.ranks_.load(source);
  if (status == kTrieSuccess) status = fresh.select0Samples_.load(source);
  if (status == kTrieSuccess) status = fresh.select1Samples_.load(source);
  if (status != kTrieSuccess) return status;
  fresh.size_ = counts[0];
  fresh.numOnes_ = counts[1];
  if (!fresh.hasValidShape()) return kTrieBadImage;
  swap(fresh);
  return kTrieSuccess;
}

TrieStatus TrieBitVector::read(TrieFileReader& reader) { return loadFrom(reader); }

TrieStatus TrieBitVector::map(TrieFileMapper& mapper) { return loadFrom(mapper); }

bool TrieBitVector::hasValidShape() const {
  if (units_.size() != (size_ + 63) / 64 || numOnes_ > size_) return false;
  uint64_t ones = 0;
  for (uint64_t u = 0; u < units_.size(); ++u) ones += triePopCount(units_[u]);
  // Bits behind the end must be clear: with 70 bits, unit 1 may only use its low 6. The size test
  // above has already made sure that this unit exists.
  if (size_ % 64 != 0 && (units_[size_ / 64] >> (size_ % 64)) != 0) return false;
  return ones == numOnes_;
}

TrieStatus TrieBitVector::checkIndex(bool indexed, bool needSelect0, bool needSelect1) const {
  // A vector that is not meant to have an index must not bring any part of one.
  if (!indexed) {
    return ranks_.empty() && select0Samples_.empty() && select1Samples_.empty() ? kTrieSuccess
                                                                                : kTrieBadImage;
  }
  if ((needSelect0 && !hasSelect0()) || (needSelect1 && !hasSelect1())) return kTrieBadImage;
  TrieVector<TrieRankEntry> ranks;
  TrieVector<uint32_t> select0Samples;
  TrieVector<uint32_t> select1Samples;
  // Rebuilds whichever select samples are present, not just the needed ones, so that surplus
  // samples are compared as well.
  if (!buildIndex(ranks, select0Samples, select1Samples, hasSelect0(), hasSelect1())) {
    return kTrieOutOfMemory;
  }
  const bool same = sameElements(ranks, ranks_) && sameElements(select0Samples, select0Samples_) &&
                    sameElements(select1Samples, select1Samples_);
  return same ? kTrieSuccess : kTrieBadImage;
}

void TrieBitVector::clear() {
  TrieBitVector empty;
  swap(empty);
}

void TrieBitVector::swap(TrieBitVector& other) {
  units_.swap(other.units_);
  std::swap(size_, other.size_);
  std::swap(numOnes_, other.numOnes_);
  ranks_.swap(other.ranks_);
  select0Samples_.swap(other.select0Samples_);
  select1Samples_.swap(other.select1Samples_);
}
