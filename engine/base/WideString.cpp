/*
 * Trims white space from the engine's UTF-16 strings and changes their case. Both case directions
 * share two templates, one for the string's own text and one for assigning a converted text; a
 * functor picks the direction. Each template measures the converted length first, so that the
 * buffer has room before anything is written.
 */
#include "WideString.h"

#include "CharClass.h"
#include "UnicodeCase.h"

namespace {

// Two overloads let one type serve as both Measure and Convert: two arguments give the converted
// length, four write the text.
struct UpperCase {
  size_t operator()(const char16_t* text, size_t length) const {
    return unicodeUpperLength(text, length);
  }
  int64_t operator()(const char16_t* src, size_t length, char16_t* dst, size_t capacity) const {
    return unicodeToUpperBuffer(src, length, dst, capacity);
  }
};

struct LowerCase {
  size_t operator()(const char16_t* text, size_t length) const {
    return unicodeLowerLength(text, length);
  }
  int64_t operator()(const char16_t* src, size_t length, char16_t* dst, size_t capacity) const {
    return unicodeToLowerBuffer(src, length, dst, capacity);
  }
};

}  // namespace

size_t WideString::trimLeadingSpace() { return trimLeadingWhile(unicodeIsSpace); }

size_t WideString::trimTrailingSpace() { return trimTrailingWhile(unicodeIsSpace); }

// Same length: converted where it stands. Longer (two-unit upper cases): converted into a new
// buffer of exactly the converted length, which the string adopts.
template <typename Measure, typename Convert>
bool WideString::convertInPlace(Measure measure, Convert convert) {
  if (length_ == 0) return true;
  const size_t converted = measure(buffer_, length_);
  if (converted == length_) {
    convert(buffer_, length_, buffer_, length_ + 1);
    return true;
  }
  // For "a" followed by U+00DF, upper-casing turns length 2 into 3, so 4 units are allocated, the
  // last for the terminator. On failure the string keeps its old text.
  auto* grown = static_cast<char16_t*>(std::malloc((converted + 1) * sizeof(char16_t)));
  if (grown == nullptr) return false;
  convert(buffer_, length_, grown, converted + 1);
  adoptBuffer(grown, converted);
  return true;
}

template <typename Measure, typename Convert>
bool WideString::assignConverted(const char16_t* text, size_t count, Measure measure,
                                 Convert convert) {
  // Count 0 empties the string here, while the constructor with a count reads up to the NUL.
  if (text == nullptr || count == 0) {
    clear();
    return true;
  }
  // Taken before reserve, which may replace the buffer that text points into.
  const SourceCopy source(*this, text, count);
  const size_t converted = source.ok() ? measure(source.text(), count) : 0;
  if (!source.ok() || reserve(converted) == nullptr) {
    // Unlike in convertInPlace, a failure loses the old text.
    clear();
    return false;
  }
  convert(source.text(), count, buffer_, converted + 1);
  length_ = converted;
  return true;
}

bool WideString::toLower() { return convertInPlace(LowerCase{}, LowerCase{}); }

bool WideString::toUpper() { return convertInPlace(UpperCase{}, UpperCase{}); }

bool WideString::assignLower(const char16_t* text) {
  return assignLower(text, text == nullptr ? 0 : measure(text));
}

bool WideString::assignLower(const WideString& other) {
  return assignLower(other.buffer_, other.length_);
}

bool WideString::assignLower(const char16_t* text, size_t count) {
  return assignConverted(text, count, LowerCase{}, LowerCase{});
}

bool WideString::assignUpper(const char16_t* text) {
  // A null text gets count 0, which empties the string and returns true.
  return assignUpper(text, text == nullptr ? 0 : measure(text));
}

bool WideString::assignUpper(const WideString& other) {
  return assignUpper(other.buffer_, other.length_);
}

bool WideString::assignUpper(const char16_t* text, size_t count) {
  return assignConverted(text, count, UpperCase{}, UpperCase{});
}
