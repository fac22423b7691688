#include "input/Token.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "CharClass.h"
#include "TraceOutput.h"
#include "UtfConversion.h"

namespace {

// Room a token's text gains beyond the unit inserted when its buffer is full, so that typing into
// a word does not reallocate at every key.
constexpr size_t kInsertSlack = 8;

constexpr char16_t kCr = 0x0D;
constexpr char16_t kLf = 0x0A;

// The escape of a unit in a dump, or null for a unit written as it is.
const char16_t* dumpEscape(char16_t unit) {
  switch (unit) {
    case 0x09:
      return u"{T}";
    case kLf:
      return u"{N}";
    case kCr:
      return u"{R}";
    case kLineSeparator:
      return u"{LS}";
    default:
      return nullptr;
  }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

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

bool Token::appendString(const WideString& text) {
  wordId_ = 0;
  return text_.append(text);
}

bool Token::appendCharacter(char16_t character) {
  wordId_ = 0;
  return text_.append(character);
}

bool Token::appendText(const char16_t* text, size_t count) {
  wordId_ = 0;
  return text_.append(text, count);
}

bool Token::insertCharacter(char16_t character, size_t index) {
  wordId_ = 0;
  return text_.insert(index, character, kInsertSlack);
}

bool Token::erase(size_t start, size_t count) {
  wordId_ = 0;
  return text_.erase(start, count);
}

bool Token::replaceCharacter(size_t index, char16_t character) {
  if (index >= text_.length()) return false;
  wordId_ = 0;
  *text_.pointerAt(index) = character;
  return true;
}

bool Token::isLineBreak() const {
  if (text_.length() == 0) return false;
  const char16_t first = text_.data()[0];
  return first == kLf || first == kCr || first == kLineSeparator;
}

bool Token::isAllDigits() const {
  const size_t n = text_.length();
  if (n == 0) return false;
  return std::all_of(text_.data(), text_.data() + n,
                     [](char16_t unit) { return unicodeIsDigit(unit); });
}

size_t Token::lineSeparatorCount() const {
  const size_t n = text_.length();
  return n == 0 ? 0
                : static_cast<size_t>(std::count(text_.data(), text_.data() + n, kLineSeparator));
}

size_t Token::expandedLength() const { return text_.length() + lineSeparatorCount(); }

size_t Token::copyTextWithCrLf(char16_t* buffer, size_t capacity) const {
  return copyTextFromWithCrLf(buffer, capacity, 0);
}

size_t Token::copyTextFromWithCrLf(char16_t* buffer, size_t capacity, size_t start) const {
  if (buffer == nullptr || capacity == 0) return 0;
  size_t written = 0;
  size_t exported = 0;  // exported units passed so far
  for (size_t i = 0; i < text_.length(); ++i) {
    const char16_t unit = text_.data()[i];
    const char16_t pair[2] = {kCr, kLf};
    const char16_t* units = unit == kLineSeparator ? pair : &unit;
    const size_t count = unit == kLineSeparator ? 2 : 1;
    // Only the part of the unit's export at or after start is written.
    const size_t skip = start > exported ? std::min(start - exported, count) : 0;
    exported += count;
    if (skip == count) continue;
    if (count - skip > capacity - 1 - written) break;
    for (size_t k = skip; k < count; ++k) buffer[written++] = units[k];
  }
  buffer[written] = 0;
  return written;
}

size_t Token::textWithCrLf(WideString* out) const {
  if (out == nullptr || appendTextTo(out, false, true) != kResultSuccess) return 0;
  return out->length();
}

EngineResult Token::appendTextTo(WideString* out, bool append, bool expand) const {
  if (out == nullptr) return kResultMissingObject;
  if (!append) out->clear();
  const size_t n = text_.length();
  if (n == 0) return kResultSuccess;
  if (!expand) return out->append(text_.data(), n) ? kResultSuccess : kResultOutOfMemory;
  if (out->reserve(out->length() + n + lineSeparatorCount()) == nullptr) return kResultOutOfMemory;
  size_t runStart = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i < n && text_.data()[i] != kLineSeparator) continue;
    bool ok = out->append(text_.data() + runStart, i - runStart);
    if (i < n) ok = ok && out->append(u"\r\n", 2);
    if (!ok) return kResultOutOfMemory;
    runStart = i + 1;
  }
  return kResultSuccess;
}

size_t Token::escapeForDump(char16_t* buffer, size_t capacity) const {
  if (buffer == nullptr || capacity == 0) return 0;
  size_t written = 0;
  size_t read = 0;
  const size_t n = text_.length();
  while (read < n) {
    const char16_t unit = text_.data()[read];
    const char16_t* escape = dumpEscape(unit);
    size_t count = 1;
    const char16_t* units = &text_.data()[read];
    if (escape != nullptr) {
      units = escape;
      count = std::char_traits<char16_t>::length(escape);
    } else if (isHighSurrogate(unit) && read + 1 < n && isLowSurrogate(text_.data()[read + 1])) {
      count = 2;
    }
    if (count > capacity - 1 - written) break;
    for (size_t k = 0; k < count; ++k) buffer[written++] = units[k];
    read += escape != nullptr ? 1 : count;
  }
  buffer[written] = 0;
  return read;
}

void Token::debugPrint() const {
  const size_t n = text_.length();
  // Up to three UTF-8 bytes per unit (a pair takes four for two units), and the NUL.
  auto* utf8 = static_cast<uint8_t*>(std::calloc(3 * n + 1, 1));
  if (utf8 == nullptr) return;
  const char16_t* source = text_.data();
  uint8_t* target = utf8;
  if (n != 0) utf16ToUtf8(&source, source + n, &target, utf8 + 3 * n, false);
  *target = 0;
  debugPrintToConsole("{ %d, *%s*, %d, %d}\n", kind_, reinterpret_cast<const char*>(utf8),
                      static_cast<int>(n), static_cast<int>(text_.capacity()));
  std::free(utf8);
}
