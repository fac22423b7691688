/*
 * Adds white-space trimming and ASCII case conversion to the shared string core. Trimming passes a
 * character test to the core; the assignLower and assignUpper forms all end in assignConverted,
 * which copies the text and then converts the copy in place through convertAscii.
 */
#include "NarrowString.h"

#include "zomsystem/zomstrings.h"

namespace {

bool isCSpace(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

size_t NarrowString::trimLeadingSpace() { return trimLeadingWhile(isCSpace); }

size_t NarrowString::trimTrailingSpace() { return trimTrailingWhile(isCSpace); }

// The system layer's ASCII conversion, which stops at the first NUL.
bool NarrowString::convertAscii(bool upper) {
  // An empty text counts as converted, without a call to the system layer.
  if (length_ == 0) return true;
  const ZOMStatus status = upper ? ZOMStrings_ToUpper8(buffer_, capacity_ + 1, buffer_)
                                 : ZOMStrings_ToLower8(buffer_, capacity_ + 1, buffer_);
  return status == ZOM_SUCCESS;
}

// All or nothing: when the copy or the conversion fails, the string is left empty rather than half
// converted. A null or empty source is no failure; it just clears the string.
bool NarrowString::assignConverted(const char* text, size_t count, bool upper) {
  if (text == nullptr || count == 0) {
    clear();
    return true;
  }
  if (!Core::assign(text, count) || !convertAscii(upper)) {
    clear();
    return false;
  }
  return true;
}

// Unlike assignConverted, a failure here is only reported; the string is not cleared.
bool NarrowString::toLower() { return convertAscii(false); }

bool NarrowString::toUpper() { return convertAscii(true); }

bool NarrowString::assignLower(const char* text) {
  return assignLower(text, text == nullptr ? 0 : measure(text));
}

bool NarrowString::assignLower(const NarrowString& other) {
  return assignLower(other.buffer_, other.length_);
}

bool NarrowString::assignLower(const char* text, size_t count) {
  return assignConverted(text, count, false);
}

bool NarrowString::assignUpper(const char* text) {
  return assignUpper(text, text == nullptr ? 0 : measure(text));
}

bool NarrowString::assignUpper(const NarrowString& other) {
  return assignUpper(other.buffer_, other.length_);
}

bool NarrowString::assignUpper(const char* text, size_t count) {
  return assignConverted(text, count, true);
}
