// The lookup requests of the prediction core and the sizes of the word texts it looks up and hands out.
#pragma once

#include <cstdint>

// The request of the lookup for a language: the current language only, or the user dictionary
// as well.
inline constexpr uint32_t kLookupCurrentLanguage = 1;
inline constexpr uint32_t kLookupWithUserWords = 2;

// Words of at most this many units are looked up; longer ones are not words.
inline constexpr uint64_t kLookupMaxUnits = 254;
// Units of a word text buffer, its NUL included.
inline constexpr uint64_t kWordTextUnits = 255;
