// What a kana reading may hold to be learned as one word: the user dictionary keeps a reading with
// the words of its conversion, and a mark, a Latin letter or a space in it would become part of a
// word that no typing of the reading's words should bring back whole.
#pragma once

#include <cstddef>

#include "CharClass.h"

// True when every unit of text is kana (hiragana, katakana, the prolonged sound mark) or a digit;
// the middle dot between katakana words is a mark. An empty text is no reading.
inline bool isPlainKanaReading(const char16_t* text, size_t length) {
  if (text == nullptr || length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (c == u'\u30FB') return false;
    if (!unicodeIsHiragana(c) && !unicodeIsKatakana(c) && c != u'\u30FC' && !unicodeIsDigit(c)) {
      return false;
    }
  }
  return true;
}

// True when `reading` can stand for `text` as its conversion: the text is no longer than the
// reading, and every kana of the text (katakana read as hiragana) comes from the reading in the
// same order, as a conversion keeps the kana it does not write in kanji. A text from another
// reading (a composition's pieces run together, a prediction that goes on past the reading) fails
// and would lead the reading with a word no typing of it means.
inline bool readingStandsForText(const char16_t* reading, size_t readingLength,
                                 const char16_t* text, size_t textLength) {
  if (reading == nullptr || text == nullptr) return false;
  size_t letters = 0;
  for (size_t i = 0; i < readingLength; ++i) letters += reading[i] != u'\'' ? 1 : 0;
  if (textLength > letters) return false;
  constexpr char16_t kKatakanaToHiragana = 0x60;
  size_t from = 0;
  for (size_t i = 0; i < textLength; ++i) {
    char16_t c = text[i];
    if (c >= u'\u30A1' && c <= u'\u30F6') c = static_cast<char16_t>(c - kKatakanaToHiragana);
    if (c < u'\u3041' || c > u'\u3096') continue;
    bool found = false;
    while (!found && from < readingLength) {
      char16_t r = reading[from++];
      if (r >= u'\u30A1' && r <= u'\u30F6') r = static_cast<char16_t>(r - kKatakanaToHiragana);
      found = r == c;
    }
    if (!found) return false;
  }
  return true;
}
