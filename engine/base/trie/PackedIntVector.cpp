/*
 * Packs 32-bit values into 64-bit units in two passes: build() finds the width from the largest
 * value, then set() places each value where get() expects it. Building and loading both work on a
 * fresh vector and swap it in at the end, so a failure leaves the current contents alone.
 */
#include "trie/PackedIntVector.h"

// Width 0 means that every value is 0, yet one unit is kept when there are values, because get()
// reads units_[0] even then.
uint64_t PackedIntVector::unitsFor(uint64_t width, uint64_t count) {
  if (width == 0) return count > 0 ? 1 : 0;
  return (width * count + 63) / 64;
}

bool PackedIntVector::build(const TrieVector<uint32_t>& values) {
  uint32_t largest = 0;
  for (uint64_t i = 0; i < values.size(); ++i) {
    if (values[i] > largest) largest = values[i];
  }
  // The width is the bit length of the largest value: 5 gives 3, and a vector of zeros or an empty
  // one gives 0.
  uint64_t width = 0;
  while (width < 32 && (largest >> width) != 0) ++width;

  PackedIntVector fresh;
  if (!fresh.units_.resize(unitsFor(width, values.size()), 0)) return false;
  fresh.valueWidth_ = width;
  // Width 0 is handled apart because shifting a 32-bit value by 32 is undefined.
  fresh.mask_ = width > 0 ? 0xFFFFFFFFu >> (32 - width) : 0;
  fresh.size_ = values.size();
  for (uint64_t i = 0; i < values.size(); ++i) fresh.set(i, values[i]);
  swap(fresh);
  return true;
}

void PackedIntVector::set(uint64_t i, uint32_t value) {
  if (valueWidth_ == 0) return;
  // With width 20, value 3 starts at bit 60: its low 4 bits go to the top of unit 0 and the other
  // 16 to the bottom of unit 1.
  const uint64_t pos = i * valueWidth_;
  const uint64_t unit = pos / 64;
  const uint64_t offset = pos % 64;
  const uint64_t masked = value & mask_;
  units_[unit] = (units_[unit] & ~(uint64_t{mask_} << offset)) | (masked << offset);
  // A value that ends exactly at bit 64 must not enter this branch, since the next unit may not
  // exist.
  if (offset + valueWidth_ > 64) {
    units_[unit + 1] =
        (units_[unit + 1] & ~(uint64_t{mask_} >> (64 - offset))) | (masked >> (64 - offset));
  }
}

bool PackedIntVector::hasValidShape() const {
  if (valueWidth_ > 32) return false;
  const uint32_t mask = valueWidth_ > 0 ? 0xFFFFFFFFu >> (32 - valueWidth_) : 0;
  if (mask_ != mask) return false;
  // With a width, the unit count bounds the value count, so the product below cannot overflow.
  if (valueWidth_ > 0 && size_ > units_.size() * 64) return false;
  return units_.size() == unitsFor(valueWidth_, size_);
}

TrieStatus PackedIntVector::write(TrieFileWriter& writer) const {
  const uint32_t fields[2] = {static_cast<uint32_t>(valueWidth_), mask_};
  TrieStatus status = units_.write(writer);
  if (status == kTrieSuccess) status = writer.write(fields, sizeof fields);
  if (status == kTrieSuccess) status = writer.write(&size_, sizeof size_);
  return status;
}

template <typename Source>
TrieStatus PackedIntVector::loadFrom(Source& source) {
  PackedIntVector fresh;
  uint32_t fields[2];
  TrieStatus status = fresh.units_.load(source);
  if (status == kTrieSuccess) status = trieLoadFields(source, fields, sizeof fields);
  if (status == kTrieSuccess) status = trieLoadFields(source, &fresh.size_, sizeof fresh.size_);
  if (status != kTrieSuccess) return status;
  fresh.valueWidth_ = fields[0];
  fresh.mask_ = fields[1];
  // The shape is checked before the swap because get() does no bounds checks of its own.
  if (!fresh.hasValidShape()) return kTrieBadImage;
  swap(fresh);
  return kTrieSuccess;
}

TrieStatus PackedIntVector::read(TrieFileReader& reader) { return loadFrom(reader); }

TrieStatus PackedIntVector::map(TrieFileMapper& mapper) { return loadFrom(mapper); }

void PackedIntVector::clear() {
  PackedIntVector empty;
  swap(empty);
}

void PackedIntVector::swap(PackedIntVector& other) {
  units_.swap(other.units_);
  std::swap(valueWidth_, other.valueWidth_);
  std::swap(mask_, other.mask_);
  std::swap(size_, other.size_);
}
