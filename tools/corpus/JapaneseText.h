// Code points of UTF-8 text and the classes of Japanese characters the corpus tool sorts them by.
#pragma once

#include <string>
#include <string_view>

namespace jacorpus {

// The code points of UTF-8 text; a byte that does not start a well-formed sequence becomes
// U+FFFD.
std::u32string decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t c);
std::string encodeUtf8(std::u32string_view text);

bool isHiragana(char32_t c);  // ぁ..ゖ
bool isKatakana(char32_t c);  // ァ..ヺ
bool isKanji(char32_t c);     // the CJK ideographs and 々
// Hiragana, katakana, the prolonged sound mark ー and the kana iteration marks.
bool isKana(char32_t c);
// ASCII and fullwidth Latin letters and digits.
bool isLatinOrDigit(char32_t c);

// Katakana ァ..ヶ become their hiragana; everything else (ー among it) stays.
std::u32string toHiragana(std::u32string_view text);
// Hiragana and ー only, and not empty: the readings a user types in kana.
bool isHiraganaReading(std::u32string_view reading);

}  // namespace jacorpus
