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
