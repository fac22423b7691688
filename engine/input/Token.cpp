/*
 * Sets, copies and shortens a token's text, reporting a failed allocation through both the return
 * value and kTokenInvalid.
 */
#include "input/Token.h"

#include <algorithm>

const void* Token::classTag() {
  static const char tag = 0;
  return &tag;
}

void Token::clear() {
  text_.clear();
  kind_ = kTokenCleared;
  wordId_ = 0;
  refreshFlag_ = 0;
}

bool Token::assignFromPrefix(const Token& other, size_t length) {
  kind_ = other.kind_;
  wordId_ = other.wordId_;
  refreshFlag_ = other.refreshFlag_;
  // Copying a token onto itself only shortens it; a length at or beyond the text leaves it whole
  // and still counts as success.
  if (&other == this) {
    truncate(length);
    return true;
  }
  if (text_.assign(other.text_.data(), std::min(length, other.textLength()))) return true;
  kind_ = kTokenInvalid;
  return false;
}

bool Token::truncate(size_t length) {
  if (length >= text_.length()) return false;
  text_.setLength(length);
  return true;
}

bool Token::allocate(size_t n) { return text_.allocate(n); }

bool Token::assign(uint8_t kind, const char16_t* text, size_t length) {
  kind_ = kind;
  text_.clear();
  if (length == 0) return true;
  if (text != nullptr && text_.reserve(length) != nullptr && text_.append(text, length)) {
    return true;
  }
  kind_ = kTokenInvalid;
  return false;
}
