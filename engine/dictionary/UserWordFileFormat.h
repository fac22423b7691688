// The byte level of the user's word file (layout: UserDictionaryFile.cpp): a cursor that reads
// the descrambled image and never past its end, and the image the writer fills before it hands
// it to the data-file adapter in one piece. Numbers pass through the byte-order converter (so
// they stand big-endian in the file); text units stand little-endian as they are in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "ByteOrderConverter.h"

// The u32 whose bytes, most significant first, are "#VQU".
inline constexpr uint32_t kUserWordFileMagic = 0x23565155;
inline constexpr uint32_t kUserWordFileVersion = 7;
inline constexpr uint32_t kUserWordFileNoReading = 0xFFFF;
inline constexpr char kUserWordFileDamagedSuffix[] = ".damaged";

class UserFileCursor {
 public:
  UserFileCursor(const uint8_t* data, uint32_t size, const ByteOrderConverter& order)
      : data_(data), size_(data != nullptr ? size : 0), order_(order) {}

  uint32_t remaining() const { return size_ - position_; }
  bool read8(uint8_t* value) {
    if (remaining() < 1) return false;
    *value = data_[position_++];
    return true;
  }
  bool read16(uint16_t* value) {
    if (remaining() < 2) return false;
    *value = order_.fileToHost16(ByteOrderConverter::readLE16(data_ + position_));
    position_ += 2;
    return true;
  }
  bool read32(uint32_t* value) {
    if (remaining() < 4) return false;
    *value = order_.fileToHost32(ByteOrderConverter::readLE32(data_ + position_));
    position_ += 4;
    return true;
  }
  // count text units as they lie.
  bool readUnits(char16_t* units, uint32_t count) {
    if (remaining() / 2 < count) return false;
    for (uint32_t i = 0; i < count; ++i, position_ += 2) {
      units[i] = static_cast<char16_t>(ByteOrderConverter::readLE16(data_ + position_));
    }
    return true;
  }
  bool skip(uint32_t count) {
    if (remaining() < count) return false;
    position_ += count;
    return true;
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t position_ = 0;
  const ByteOrderConverter& order_;
};

// Collects the image; once an append fails for want of memory, failed() stays true.
class UserFileImage {
 public:
  explicit UserFileImage(const ByteOrderConverter& order) : order_(order) {}

  void put8(uint8_t value) { append(&value, 1); }
  void put16(uint16_t value) {
    const uint16_t stored = order_.hostToFile16(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8)};
    append(bytes, 2);
  }
  void put32(uint32_t value) {
    const uint32_t stored = order_.hostToFile32(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8),
                              static_cast<uint8_t>(stored >> 16),
                              static_cast<uint8_t>(stored >> 24)};
    append(bytes, 4);
  }
  void putUnits(const char16_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t bytes[2] = {static_cast<uint8_t>(units[i]),
                                static_cast<uint8_t>(units[i] >> 8)};
      append(bytes, 2);
    }
  }
  void putBytes(const uint8_t* bytes, size_t count) { append(bytes, count); }
  void reserve(size_t bytes) {
    try {
      bytes_.reserve(bytes);
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
  }

  bool failed() const { return failed_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void append(const uint8_t* bytes, size_t count) {
    if (failed_) return;
    try {
      bytes_.insert(bytes_.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
  }

  std::vector<uint8_t> bytes_;
  bool failed_ = false;
  const ByteOrderConverter& order_;
};
