// NarrowString: the engine's 8-bit text {length, capacity, buffer} for paths, folder and file
// names, keys and status-report texts. Growth and failure rules: EngineStringCore.h. Case
// conversion touches ASCII letters only; white space is the C locale's (space, \t, \n, \v, \f,
// \r).
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineStringCore.h"

class NarrowString : private engine_string::StringCore<char> {
  using Core = engine_string::StringCore<char>;

 public:
  NarrowString() = default;
  NarrowString(const NarrowString& other) : Core() { appendFrom(other); }
  NarrowString(const char* text) : Core(text, 0) {}  // NOLINT: a text converts implicitly
  // count 0 copies up to the NUL.
  NarrowString(const char* text, size_t count) : Core(text, count) {}
  explicit NarrowString(size_t n) { allocate(n); }
  ~NarrowString() = default;

  NarrowString& operator=(const NarrowString& other) {
    assignFrom(other);
    return *this;
  }
  NarrowString& operator=(const char* text) {
    Core::assign(text);
    return *this;
  }

  static size_t bufferBytes(size_t capacity) { return Core::bufferBytes(capacity); }
  static size_t capacityForBytes(size_t bytes) { return bytes + 1; }

  using Core::adoptBuffer;
  using Core::allocate;
  using Core::clear;
  using Core::detachBuffer;
  using Core::release;
  using Core::reserve;
  using Core::setLength;
  using Core::updateLength;
  char* reserveBytes(size_t bytes) { return reserve(capacityForBytes(bytes)); }

  using Core::assign;
  bool assign(const NarrowString& other) { return assignFrom(other); }

  using Core::append;
  bool append(const NarrowString& other) { return appendFrom(other); }

  using Core::insert;
  bool insert(size_t position, char ch, size_t extra) {
    return Core::insert(position, &ch, 1, extra);
  }
  bool insert(size_t position, const NarrowString& other, size_t extra) {
    return insertFrom(position, other, extra);
  }

  using Core::find;
  using Core::findChar;
  using Core::findLastChar;

  using Core::cropToRange;
  using Core::erase;
  using Core::replaceAll;
  using Core::trimTrailing;
  using Core::truncate;
  size_t trimLeadingSpace();
  size_t trimTrailingSpace();

  bool toLower();
  bool toUpper();
  bool assignLower(const char* text);
  bool assignLower(const NarrowString& other);
  bool assignLower(const char* text, size_t count);
  bool assignUpper(const char* text);
  bool assignUpper(const NarrowString& other);
  bool assignUpper(const char* text, size_t count);

  char* buffer() { return buffer_; }
  const char* cStr() const { return buffer_; }
  using Core::capacity;
  using Core::isEmpty;
  using Core::isNonEmpty;
  using Core::length;

 private:
  bool assignConverted(const char* text, size_t count, bool upper);
  bool convertAscii(bool upper);
};
