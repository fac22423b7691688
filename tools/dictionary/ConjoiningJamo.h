// Conjoining jamo (U+1100 leading consonants, U+1161 vowels, U+11A8 trailing consonants), as
// hunspell-ko writes its words, composed into precomposed Hangul syllables.
#pragma once

#include <cstdint>
#include <string>

namespace dictionaryfile {

// Each leading consonant and vowel (and a trailing consonant after them) becomes one syllable;
// every other unit stays as it is.
template <typename Char>
std::basic_string<Char> composeConjoiningJamo(const std::basic_string<Char>& text) {
  constexpr char32_t kFirstLeading = 0x1100, kLastLeading = 0x1112;
  constexpr char32_t kFirstVowel = 0x1161, kLastVowel = 0x1175;
  constexpr char32_t kFirstTrailing = 0x11A8, kLastTrailing = 0x11C2;
  constexpr char32_t kFirstSyllable = 0xAC00;
  constexpr uint32_t kSyllablesPerLeading = 588, kSyllablesPerVowel = 28;
  std::basic_string<Char> out;
  for (size_t i = 0; i < text.size();) {
    const char32_t leading = text[i];
    if (leading < kFirstLeading || leading > kLastLeading || i + 1 >= text.size() ||
        char32_t(text[i + 1]) < kFirstVowel || char32_t(text[i + 1]) > kLastVowel) {
      out.push_back(text[i++]);
      continue;
    }
    uint32_t syllable = kFirstSyllable + (leading - kFirstLeading) * kSyllablesPerLeading +
                        (char32_t(text[i + 1]) - kFirstVowel) * kSyllablesPerVowel;
    i += 2;
    if (i < text.size() && char32_t(text[i]) >= kFirstTrailing &&
        char32_t(text[i]) <= kLastTrailing) {
      syllable += char32_t(text[i++]) - kFirstTrailing + 1;
    }
    out.push_back(static_cast<Char>(syllable));
  }
  return out;
}

}  // namespace dictionaryfile
