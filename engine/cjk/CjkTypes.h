// Input types, language ids and results shared by the CJK converters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

inline constexpr uint32_t kInputTypePinyin = 2;
inline constexpr uint32_t kInputTypeZhuyin = 4;
inline constexpr uint32_t kInputTypeCangjie = 8;
inline constexpr uint32_t kInputTypeStroke = 16;
inline constexpr uint32_t kInputTypeQuickCangjie = 32;
inline constexpr uint32_t kInputTypePinyinSentence = 64;
inline constexpr uint32_t kInputTypeZhuyinSentence = 128;
inline constexpr uint32_t kInputTypeJapaneseKana = 256;
inline constexpr uint32_t kInputTypeJapanese = 512;
// The service's Japanese mode: reported back as set, converted as 512.
inline constexpr uint32_t kInputTypeJapaneseService = 1024;

inline constexpr uint8_t kLanguageSimplifiedChinese = 68;
inline constexpr uint8_t kLanguageTraditionalChinese = 69;
inline constexpr uint8_t kLanguageHongKongChinese = 195;
inline constexpr uint8_t kLanguageJapanese = 67;

// Results of the converter beyond the engine-wide ones.
inline constexpr EngineResult kResultKeyTrieMissing = 2;
inline constexpr EngineResult kResultTrieOutOfRange = 5;
inline constexpr EngineResult kResultKeyTrieEmpty = 25;
inline constexpr EngineResult kResultNotServed = 110;  // null argument, or a type not served
inline constexpr EngineResult kResultCountOutOfRange = 117;
inline constexpr EngineResult kResultNoFuzzyReading = 118;  // continue with the ordinary passes
inline constexpr EngineResult kResultNoForm = 89;  // no numeral, no keys: the form cannot be made

inline constexpr uint32_t kStrokeSumLimit = 255;
// Queries turned into trie bytes share one bound.
inline constexpr size_t kQueryByteCapacity = 1024;
inline constexpr size_t kPhraseTextCapacity = 255;

class DictionaryManager;
// The syllable lengths (NUL-terminated) of a user word, from the reading file of the manager's
// user dictionary; null without a manager, a user dictionary or a reading of that word. Both
// converters answer a user word's attribute bytes with it (ChineseConverterLookups.cpp).
const uint8_t* userWordSyllables(DictionaryManager* manager, int64_t wordId);
