// ByteString: a second 8-bit string with NarrowString's layout and growth rules and a reduced
// set of operations, used by the conversion tables and the CJK converters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineStringCore.h"

class ByteString : private engine_string::StringCore<char> {
  using Core = engine_string::StringCore<char>;

 public:
  ByteString() = default;
  ByteString(const ByteString& other) : Core() { appendFrom(other); }
  ByteString(const char* text) : Core(text, 0) {}  // NOLINT: a text converts implicitly
  // count 0 copies up to the NUL.
  ByteString(const char* text, size_t count) : Core(text, count) {}
  explicit ByteString(size_t n) { allocate(n); }
  ~ByteString() = default;

  ByteString& operator=(const ByteString& other) {
    assignFrom(other);
    return *this;
  }
  ByteString& operator=(const char* text) {
    Core::assign(text);
    return *this;
  }

  static size_t bufferBytes(size_t capacity) { return Core::bufferBytes(capacity); }
  static size_t capacityForBytes(size_t bytes) { return bytes + 1; }

  using Core::allocate;
  using Core::clear;
  using Core::release;
  using Core::reserve;
  using Core::setLength;

  using Core::assign;
  bool assign(const ByteString& other) { return assignFrom(other); }

  using Core::append;
  bool append(const ByteString& other) { return appendFrom(other); }

  using Core::insert;
  bool insert(size_t position, char ch, size_t extra) {
    return Core::insert(position, &ch, 1, extra);
  }
  bool insert(size_t position, const ByteString& other, size_t extra) {
    return insertFrom(position, other, extra);
  }

  char* text() { return buffer_; }
  const char* buffer() const { return buffer_; }
  using Core::capacity;
  using Core::length;
};
