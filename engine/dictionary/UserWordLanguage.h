// The language a user word can belong to, told by its script. One user dictionary and one set of
// user context caches serve every language and store no language with a word, so the script is
// what keeps a word learned in one language out of another's next words: a Korean next word is
// all Hangul; Japanese takes no Hangul and no Zhuyin; Chinese no Hangul and no kana; the other
// (Latin-script) languages none of these and no Han.
//
// A reading is the keys typed for a conversion, not a word: Zhuyin letters and tone marks, or
// Hangul jamo that were never composed into syllables. No reading is a word in any language.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the text (length units) may be a word of the language (a dictionary id byte; 0 or an
// id without a script rule accepts every text).
bool userWordFitsLanguage(const char16_t* text, size_t length, uint8_t languageId);

// Whether a word of dictionary `slot` (not the user dictionary) may be offered in the language:
// both of the same script family (Korean, Japanese, Chinese, or the Latin-script rest).
bool dictionaryFitsLanguage(uint8_t slot, uint8_t languageId);

// Whether the text holds a Zhuyin letter or tone mark, or a jamo outside a syllable: the keys of
// a reading rather than a word.
bool isTypedReading(const char16_t* text, size_t length);
