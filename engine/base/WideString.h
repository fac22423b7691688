// WideString: the engine's UTF-16 text {length, capacity, buffer of 16-bit code units}, used for
// words, candidates, context and file names. Growth and failure rules: EngineStringCore.h.
// Case conversion follows UnicodeCase.h, so upper-casing may lengthen the text (U+00DF becomes
// S S) and lower-casing ends a text in final sigma where it ends in capital sigma.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineStringCore.h"

class WideString : private engine_string::StringCore<char16_t> {
  using Core = engine_string::StringCore<char16_t>;

 public:
  WideString() = default;
  WideString(const WideString& other) : Core() { appendFrom(other); }
  WideString(const char16_t* text) : Core(text, 0) {}  // NOLINT: a text converts implicitly
  // count 0 copies up to the NUL.
  WideString(const char16_t* text, size_t count) : Core(text, count) {}
  explicit WideString(size_t n) { allocate(n); }
  ~WideString() = default;

  WideString& operator=(const WideString& other) {
    assignFrom(other);
    return *this;
  }
  WideString& operator=(const char16_t* text) {
    Core::assign(text);
    return *this;
  }

  // Units a buffer of the capacity takes in bytes, and the capacity that holds a byte count.
  static size_t bufferBytes(size_t capacity) { return Core::bufferBytes(capacity); }
  static size_t unitsForBytes(size_t bytes) { return (bytes + 1) / 2 + 1; }

  using Core::adoptBuffer;
  void swap(WideString& other) noexcept { swapWith(other); }
  using Core::allocate;
  using Core::clear;
  using Core::detachBuffer;
  using Core::release;
  using Core::reserve;
  using Core::setLength;
  using Core::updateLength;
  char16_t* reserveBytes(size_t bytes) { return reserve(unitsForBytes(bytes)); }

  using Core::assign;
  bool assign(const WideString& other) { return assignFrom(other); }

  using Core::append;
  bool append(const WideString& other) { return appendFrom(other); }

  // insert(position, text, count, extra): extra is the slack a grown buffer gets.
  using Core::insert;
  bool insert(size_t position, char16_t ch, size_t extra) {
    return Core::insert(position, &ch, 1, extra);
  }
  bool insert(size_t position, const WideString& other, size_t extra) {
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
  // White space is unicodeIsSpace (CharClass.h).
  size_t trimLeadingSpace();
  size_t trimTrailingSpace();

  bool toLower();
  bool toUpper();
  bool assignLower(const char16_t* text);
  bool assignLower(const WideString& other);
  bool assignLower(const char16_t* text, size_t count);
  bool assignUpper(const char16_t* text);
  bool assignUpper(const WideString& other);
  bool assignUpper(const char16_t* text, size_t count);

  char16_t* text() { return buffer_; }
  const char16_t* data() const { return buffer_; }
  char16_t* pointerAt(size_t index) { return buffer_ + index; }
  const char16_t* constPointerAt(size_t index) const { return buffer_ + index; }
  using Core::capacity;
  using Core::isEmpty;
  using Core::isNonEmpty;
  using Core::length;

 private:
  template <typename Measure, typename Convert>
  bool assignConverted(const char16_t* text, size_t count, Measure measure, Convert convert);
  template <typename Measure, typename Convert>
  bool convertInPlace(Measure measure, Convert convert);
};
