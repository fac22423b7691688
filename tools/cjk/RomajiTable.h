// The romaji table of the default Japanese RJ set: each typed segment (Hepburn and wapuro
// spellings, small kana with x or l, "nn", a doubled consonant for a small tsu) with its hiragana;
// the katakana is derived from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cjktable {

struct RomajiSegment {
  std::string romaji;
  std::u16string hiragana;
  std::u16string katakana;
};

const std::vector<RomajiSegment>& romajiTable();

// Hiragana letters (U+3041 .. U+3096) become their katakana; every other unit stays.
std::u16string toKatakana(const std::u16string& hiragana);
// Katakana letters (U+30A1 .. U+30F6) become their hiragana; every other unit stays.
std::u16string toHiragana(const std::u16string& katakana);

}  // namespace cjktable
