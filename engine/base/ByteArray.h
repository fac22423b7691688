// ByteArray: a growable array of bytes without terminator {length, capacity, bytes}; the engine
// session keeps one attribute byte per character of its text in it.
//
// Buffers are zero-filled (calloc) and the bytes between length and capacity read as zero:
// growing the array never brings back bytes that an erase left behind. An insert into a full
// array grows the buffer to twice the new length. Operations return false when memory runs out
// and leave the array as it was; nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteArray {
 public:
  ByteArray() = default;
  ByteArray(const ByteArray& other) { assign(other); }
  explicit ByteArray(size_t n) { resize(n); }
  ~ByteArray() { release(); }
  ByteArray& operator=(const ByteArray& other) {
    assign(other);
    return *this;
  }

  void release();
  bool assign(const ByteArray& other);

  // Exactly n bytes of room when the capacity is below n; the buffer, or null without memory.
  uint8_t* reserveBuffer(size_t n);
  bool reserve(size_t n) { return reserveBuffer(n) != nullptr; }
  // n bytes: the first min(n, length) kept, the rest zero; the bytes past n are zeroed too.
  bool resize(size_t n);
  bool clear() { return resize(0); }
  bool assignFilled(size_t n, uint8_t fill);

  // Positions are at most the length; a position past it is refused.
  bool insert(size_t position, const uint8_t* bytes, size_t count);
  bool insert(size_t position, uint8_t byte) { return insert(position, &byte, 1); }
  bool append(uint8_t byte) { return insert(length_, &byte, 1); }
  bool append(const uint8_t* bytes, size_t count) { return insert(length_, bytes, count); }
  bool prepend(uint8_t byte) { return insert(0, &byte, 1); }
  bool prepend(const uint8_t* bytes, size_t count) { return insert(0, bytes, count); }
  // Moves the tail down; capacity and buffer stay.
  bool erase(size_t position, size_t count);

  size_t length() const { return length_; }
  size_t capacity() const { return capacity_; }
  uint8_t* data() { return buffer_; }
  const uint8_t* data() const { return buffer_; }
  uint8_t* at(size_t index) { return buffer_ + index; }
  const uint8_t* at(size_t index) const { return buffer_ + index; }

 private:
  uint64_t length_ = 0;
  uint64_t capacity_ = 0;
  uint8_t* buffer_ = nullptr;
};
