// Measuring emoji at the start of a UTF-16 text (CharClass.h).
#include <algorithm>

#include "CharClass.h"
#include "CharClassTables.h"
#include "UnicodeText.h"

namespace {

// Callers pass at most 21 units; a sequence is never looked for beyond this many.
constexpr size_t kScanLimit = 50;

bool isSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

bool isRegionalIndicatorPair(char16_t high, char16_t low) {
  return high == 0xD83C && low >= 0xDDE6 && low <= 0xDDFF;
}

// The units of one joined part of a zero-width-joiner sequence that starts at pos: its emoji
// (the unit and the one after it, unless the unit is a table emoji without a presentation mark),
// a skin tone on it, and presentation marks.
size_t joinedPartEnd(const char16_t* text, size_t pos, size_t n) {
  const bool oneUnitEmoji = charclass::isEmojiTableEntry(text[pos]) &&
                            !(pos + 1 < n && unicodeIsEmojiPresentationMark(text[pos + 1]));
  ++pos;
  if (!oneUnitEmoji && pos < n) ++pos;
  if (pos + 1 < n && unicodeIsSkinToneModifier(text[pos], text[pos + 1])) pos += 2;
  while (pos < n && unicodeIsEmojiPresentationMark(text[pos])) ++pos;
  return pos;
}

}  // namespace

bool unicodeEmojiLength(const char16_t* text, size_t length, size_t* units) {
  if (units != nullptr) *units = 0;
  if (text == nullptr) return false;
  if (length == 0) length = unicodeStringLength(text);
  if (length == 0) return false;
  size_t found = 0;
  if (charclass::isEmojiTableEntry(text[0])) {
    found = length > 1 && unicodeIsEmojiPresentationMark(text[1]) ? 2 : 1;
  } else if (length >= 2 && isRegionalIndicatorPair(text[0], text[1])) {
    found = 4;  // a flag; its second indicator is not checked
  } else if (length >= 2 && isSurrogate(text[0]) && isSurrogate(text[1])) {
    found = length > 2 && unicodeIsEmojiPresentationMark(text[2]) ? 3 : 2;
  } else {
    return false;
  }
  // A flag cut short at the end of the text covers only what is there.
  if (units != nullptr) *units = std::min(found, length);
  return true;
}

bool unicodeScanEmojiSequence(const char16_t* text, size_t length, size_t* units) {
  if (units != nullptr) *units = 0;
  if (text == nullptr) return false;
  if (length == 0) length = unicodeStringLength(text);
  const size_t n = std::min(length, kScanLimit);

  // Emoji units up to the first complete emoji.
  size_t taken = 0;
  size_t first = 0;
  for (;;) {
    if (taken == n) return false;
    ++taken;
    if (unicodeEmojiLength(text, taken, &first)) break;
    if (!unicodeIsEmoji(text[taken - 1])) return false;
  }
  // Units that the first emoji still covers.
  while (first >= taken) {
    if (taken == n) {
      if (units != nullptr) *units = n;
      return true;
    }
    ++taken;
    unicodeEmojiLength(text, taken, &first);
  }
  // What may follow the first emoji: skin tone, presentation mark, joined parts.
  size_t pos = taken - 1;
  if (pos + 1 < n && unicodeIsSkinToneModifier(text[pos], text[pos + 1])) pos += 2;
  if (pos < n && unicodeIsEmojiPresentationMark(text[pos])) ++pos;
  while (pos < n && unicodeIsZeroWidthJoiner(text[pos])) {
    ++pos;
    if (pos < n) pos = joinedPartEnd(text, pos, n);
  }
  if (units != nullptr) *units = pos;
  return true;
}
