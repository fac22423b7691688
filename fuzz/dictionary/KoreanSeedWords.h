// Korean words for the seeds of the dictionary fuzz targets, stored as the dictionaries store
// them: decomposed into jamo.
#pragma once

#include <string>
#include <vector>

#include "Hangul.h"

inline std::vector<std::u16string> koreanSeedWords() {
  std::vector<std::u16string> words;
  for (const char16_t* word : {u"가방", u"가족", u"고비", u"기본", u"한국어", u"보", u"보다"}) {
    char16_t jamo[64];
    hangulDecomposeSyllables(word, jamo);
    words.emplace_back(jamo);
  }
  return words;
}
