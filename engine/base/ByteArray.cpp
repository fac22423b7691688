/*
 * Manages a byte buffer in which insert does the work of all additions and resize the work of
 * setting a length, clearing included. Growth allocates a zeroed block, copies into it and only
 * then frees the old one, so a failed allocation leaves the old buffer in place. An insert that
 * must grow doubles the new length, while reserveBuffer allocates just what is asked.
 */
#include "ByteArray.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Bounds a new length so that doubling it in insert still fits in size_t.
constexpr size_t kMaxLength = SIZE_MAX / 4;

}  // namespace

void ByteArray::release() {
  std::free(buffer_);
  buffer_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

bool ByteArray::assign(const ByteArray& other) {
  if (this == &other) return true;
  clear();
  return other.length_ == 0 || insert(0, other.buffer_, other.length_);
}

uint8_t* ByteArray::reserveBuffer(size_t n) {
  if (buffer_ != nullptr && capacity_ >= n) return buffer_;
  if (n > kMaxLength) return nullptr;
  // At least one byte is requested, so even a reserve of 0 yields a non-null buffer; the recorded
  // capacity is then 0.
  auto* grown = static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 1));
  if (grown == nullptr) return nullptr;
  if (length_ != 0) std::memcpy(grown, buffer_, length_);
  std::free(buffer_);
  buffer_ = grown;
  capacity_ = n;
  return buffer_;
}

bool ByteArray::resize(size_t n) {
  if (buffer_ != nullptr && capacity_ >= n) {
    // From the old length on, not just from n: bytes an erase left there must not reappear.
    const size_t from = n < length_ ? n : length_;
    std::memset(buffer_ + from, 0, capacity_ - from);
  } else if (reserveBuffer(n) == nullptr) {
    return false;
  }
  length_ = n;
  return true;
}

bool ByteArray::assignFilled(size_t n, uint8_t fill) {
  if (!resize(n)) return false;
  if (n != 0) std::memset(buffer_, fill, n);
  return true;
}

bool ByteArray::insert(size_t position, const uint8_t* bytes, size_t count) {
  if (position > length_) return false;
  if (count == 0) return true;
  if (bytes == nullptr || count > kMaxLength - length_) return false;
  const size_t n = length_ + count;
  if (buffer_ != nullptr && capacity_ >= n) {
    // The bytes may lie in this array's tail, which moves: take them aside first.
    const std::less_equal<const uint8_t*> notAfter;
    const bool inside = notAfter(buffer_, bytes) && notAfter(bytes, buffer_ + capacity_);
    uint8_t* copy = nullptr;
    if (inside) {
      copy = static_cast<uint8_t*>(std::malloc(count));
      if (copy == nullptr) return false;
      std::memcpy(copy, bytes, count);
    }
    std::memmove(buffer_ + position + count, buffer_ + position, length_ - position);
    std::memcpy(buffer_ + position, inside ? copy : bytes, count);
    std::free(copy);
  } else {
    // Inserting 2 bytes at position 1 of a full array of 3 gives n = 5 and a capacity of 10; the 2
    // tail bytes land at index 3.
    auto* grown = static_cast<uint8_t*>(std::calloc(2 * n, 1));
    if (grown == nullptr) return false;
    if (position != 0) std::memcpy(grown, buffer_, position);
    std::memcpy(grown + position, bytes, count);
    if (length_ > position)
      std::memcpy(grown + position + count, buffer_ + position, length_ - position);
    // Freed only after the copies, because bytes may point into the old buffer.
    std::free(buffer_);
    buffer_ = grown;
    capacity_ = 2 * n;
  }
  length_ = n;
  return true;
}

bool ByteArray::erase(size_t position, size_t count) {
  // position must name an existing byte, so erasing at the length is refused even for count 0. The
  // subtraction avoids a sum that could wrap.
  if (position >= length_ || count > length_ - position) return false;
  std::memmove(buffer_ + position, buffer_ + position + count, length_ - position - count);
  length_ -= count;
  return true;
}
