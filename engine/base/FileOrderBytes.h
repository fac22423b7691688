// Byte images of the data files whose numbers pass through the byte-order converter (stored
// big-endian): a writer that collects them in a ByteArray, and a reader that takes them from a
// memory image and refuses to read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ByteArray.h"
#include "ByteOrderConverter.h"

// Appends numbers as the converter stores them. Once an append fails (no memory) every later
// one is skipped and ok() stays false.
class FileOrderWriter {
 public:
  explicit FileOrderWriter(ByteArray* bytes) : bytes_(bytes) {}

  void put8(uint8_t value) { append(&value, 1); }
  void put16(uint16_t value) {
    const uint16_t stored = byteOrder_.hostToFile16(value);
    uint8_t raw[2];
    std::memcpy(raw, &stored, sizeof raw);
    append(raw, sizeof raw);
  }
  void put32(uint32_t value) {
    const uint32_t stored = byteOrder_.hostToFile32(value);
    uint8_t raw[4];
    std::memcpy(raw, &stored, sizeof raw);
    append(raw, sizeof raw);
  }
  // Text units as they lie in memory (little-endian), and bytes as they are.
  void putUnits(const char16_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t raw[2] = {static_cast<uint8_t>(units[i]), static_cast<uint8_t>(units[i] >> 8)};
      append(raw, sizeof raw);
    }
  }
  void putBytes(const uint8_t* bytes, size_t count) { append(bytes, count); }
  // A number stored as it lies in memory, in host order.
  void putHost32(uint32_t value) {
    uint8_t raw[4];
    std::memcpy(raw, &value, sizeof raw);
    append(raw, sizeof raw);
  }
  bool ok() const { return ok_; }

 private:
  void append(const uint8_t* data, size_t count) {
    if (ok_) ok_ = bytes_->append(data, count);
  }

  ByteArray* bytes_;
  ByteOrderConverter byteOrder_;
  bool ok_ = true;
};

// Reads numbers stored by the converter from [data, data + size). Every read checks the bytes
// left first and answers false, reading nothing, when too few are there.
class FileOrderReader {
 public:
  FileOrderReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t left() const { return size_ - position_; }
  size_t position() const { return position_; }
  // Back to a position already read past.
  void seek(size_t position) {
    if (position <= size_) position_ = position;
  }
  bool skip(uint64_t bytes) {
    if (bytes > left()) return false;
    position_ += static_cast<size_t>(bytes);
    return true;
  }
  bool read8(uint8_t* value) {
    if (left() < 1) return false;
    *value = data_[position_++];
    return true;
  }
  bool read16(uint16_t* value) {
    if (left() < 2) return false;
    *value = byteOrder_.fileToHost16(ByteOrderConverter::readLE16(data_ + position_));
    position_ += 2;
    return true;
  }
  bool read32(uint32_t* value) {
    if (!readHost32(value)) return false;
    *value = byteOrder_.fileToHost32(*value);
    return true;
  }
  // A number stored as it lies in memory, little-endian.
  bool readHost32(uint32_t* value) {
    if (left() < 4) return false;
    *value = ByteOrderConverter::readLE32(data_ + position_);
    position_ += 4;
    return true;
  }
  // count text units as they lie (little-endian).
  bool readUnits(char16_t* units, size_t count) {
    if (left() / 2 < count) return false;
    for (size_t i = 0; i < count; ++i, position_ += 2) {
      units[i] = static_cast<char16_t>(ByteOrderConverter::readLE16(data_ + position_));
    }
    return true;
  }
  bool readBytes(uint8_t* bytes, size_t count) {
    if (left() < count) return false;
    if (count > 0) std::memcpy(bytes, data_ + position_, count);
    position_ += count;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  ByteOrderConverter byteOrder_;
};
