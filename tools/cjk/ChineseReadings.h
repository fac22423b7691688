// The keys of the Chinese input methods, made from a character's reading or code: Pinyin
// syllables (toneless letters, ü written v), Zhuyin syllables with their tone mark, Cangjie
// radicals, quick Cangjie (first and last radical) and strokes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cjkdata {

// One Mandarin syllable: lower-case letters with ü as "v", and its tone (1 to 4, 5 neutral).
struct Syllable {
  std::string letters;
  uint8_t tone = 5;

  bool operator==(const Syllable&) const = default;
};

// "zhōng" -> {zhong, 1}, "lǜ" -> {lv, 4}, "ma" -> {ma, 5}; nullopt for anything but lower-case
// Latin letters with at most one tone mark.
std::optional<Syllable> parseMarkedPinyin(std::string_view text);
// "zhong1" -> {zhong, 1}, "lv4" or "lü4" -> {lv, 4}; the digit may be left out (neutral tone).
std::optional<Syllable> parseNumberedPinyin(std::string_view text);

// The syllable in Zhuyin letters, without its tone; nullopt when the letters are not an initial
// followed by a final ("m", "hng" and other interjections have no Zhuyin).
std::optional<std::u16string> zhuyinLetters(const std::string& letters);
// The Zhuyin key of the syllable: its letters, then its tone mark (ˊ ˇ ˋ ˙; none for tone 1).
std::optional<std::u16string> zhuyinKey(const Syllable& syllable);

// How 一 and 不 are written in a reading: in their citation tones (yi1, bu4), or in the tones
// Mandarin speaks them in before the next syllable (不 bu2 before a fourth tone; 一 yi2 before a
// fourth tone, yi4 before a first, second or third), as Taiwan's dictionaries write them.
enum class YiBuTones { kCitation, kSpoken };

// `reading` of `word` (one syllable a character) with each 一 read yi1, yi2 or yi4 and each 不
// read bu2 or bu4 in `tones`; a light-tone 一 or 不 stays. `fullTones` is the reading with each
// light-tone syllable in its character's full tone (個 ge5 as ge4), which the tone of the next
// syllable is taken from. A 一 or 不 that ends the word is spoken in its citation tone.
std::vector<Syllable> yiBuReading(std::u16string_view word, std::vector<Syllable> reading,
                                  const std::vector<Syllable>& fullTones, YiBuTones tones);

// Unihan's kCangjie letters ("WIRM") as radicals ("田戈口一"); nullopt for any other letter.
std::optional<std::u16string> cangjieRadicals(std::string_view letters);
// The quick Cangjie key: the first and last radical of a Cangjie key (the one radical of a key
// of one).
std::u16string quickCangjieKey(const std::u16string& radicals);
// Stroke letters h s p n z as the strokes 一 丨 丿 丶 乛; nullopt for any other letter.
std::optional<std::u16string> strokeKey(std::string_view letters);

}  // namespace cjkdata
