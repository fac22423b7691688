// Character classes of UTF-16 code units (Basic Multilingual Plane; surrogates count as emoji
// units) and the measuring of emoji sequences, so that an emoji is treated as one character.
//
// Each class is a sorted boundary list b0 < b1 < ... standing for the half-open ranges
// [b0, b1), [b2, b3), ...; a test is one binary search. Letters are first looked up in the case
// tables (UnicodeCase.h), which also give their case flags.
#pragma once

#include <cstddef>
#include <cstdint>

using CharClassMask = uint32_t;

inline constexpr CharClassMask kCharClassKanaContractionHead = 0x2;
inline constexpr CharClassMask kCharClassSmallKana = 0x4;
inline constexpr CharClassMask kCharClassCjkNumeral = 0x8;
inline constexpr CharClassMask kCharClassCjkFormalNumeral = 0x10;
inline constexpr CharClassMask kCharClassCaseExpands = 0x20;
inline constexpr CharClassMask kCharClassLowercase = 0x40;
inline constexpr CharClassMask kCharClassUppercase = 0x80;
inline constexpr CharClassMask kCharClassLetter = 0x100;
inline constexpr CharClassMask kCharClassDigit = 0x200;
inline constexpr CharClassMask kCharClassPunctuation = 0x400;
inline constexpr CharClassMask kCharClassControl = 0x800;
inline constexpr CharClassMask kCharClassSpace = 0x1000;
inline constexpr CharClassMask kCharClassOther = 0x2000;
inline constexpr CharClassMask kCharClassLineBreak = 0x4000;
inline constexpr CharClassMask kCharClassCombiningMark = 0x8000;
inline constexpr CharClassMask kCharClassFormat = 0x10000;
inline constexpr CharClassMask kCharClassCjkIdeographic = 0x20000;
inline constexpr CharClassMask kCharClassBopomofo = 0x40000;
inline constexpr CharClassMask kCharClassCangjieRadical = 0x80000;
inline constexpr CharClassMask kCharClassStroke = 0x100000;
inline constexpr CharClassMask kCharClassHiragana = 0x200000;
inline constexpr CharClassMask kCharClassKatakana = 0x400000;
inline constexpr CharClassMask kCharClassHan = 0x800000;
inline constexpr CharClassMask kCharClassWideSymbol = 0x1000000;
inline constexpr CharClassMask kCharClassSymbol = 0x20000000;
inline constexpr CharClassMask kCharClassEmoji = 0x80000000;

// Whether ch lies inside the boundary list; index (optional) receives the index of the first
// boundary above ch that the search reached (0 when ch is below b0 or at or above the last).
bool unicodeInRangeTable(char16_t ch, size_t count, const uint16_t* boundaries,
                         size_t* index = nullptr);

CharClassMask unicodeCharClass(char16_t ch);

// Letter or not; caseFlags (optional) receives kCharClassLowercase / kCharClassUppercase /
// kCharClassCaseExpands from the case tables, 0 for a letter found only by the letter table.
bool unicodeLetterInfo(char16_t ch, uint32_t* caseFlags);
bool unicodeIsLetter(char16_t ch);
bool unicodeIsDigit(char16_t ch, size_t* index = nullptr);
bool unicodeIsLetterOrDigit(char16_t ch);

bool unicodeIsSpace(char16_t ch);
bool unicodeIsControl(char16_t ch);
bool unicodeIsPunctuation(char16_t ch);
bool unicodeIsCombiningMark(char16_t ch);
bool unicodeIsFormatChar(char16_t ch);
bool unicodeIsCjkIdeographic(char16_t ch);
bool unicodeIsBopomofo(char16_t ch);
bool unicodeIsCangjieRadical(char16_t ch);
bool unicodeIsStroke(char16_t ch);
bool unicodeIsKanaContractionHead(char16_t ch);
bool unicodeIsSmallKana(char16_t ch);
bool unicodeIsHiragana(char16_t ch);
bool unicodeIsKatakana(char16_t ch);
bool unicodeIsHan(char16_t ch);
bool unicodeIsWideSymbol(char16_t ch);
bool unicodeIsSymbol(char16_t ch);
bool unicodeIsCjkNumeral(char16_t ch);
bool unicodeIsCjkFormalNumeral(char16_t ch);

// A surrogate unit, an emoji table entry, a presentation mark or the zero-width joiner.
bool unicodeIsEmoji(char16_t ch);
// U+FE0F (variation selector 16) or U+20E3 (combining enclosing keycap).
bool unicodeIsEmojiPresentationMark(char16_t ch);
bool unicodeIsZeroWidthJoiner(char16_t ch);
// The pair D83C DFFB..DFFF (U+1F3FB..U+1F3FF).
bool unicodeIsSkinToneModifier(char16_t high, char16_t low);

// Length of the emoji at the start of text (length 0: up to the NUL). False when there is none.
// units never exceeds the length of the text.
bool unicodeEmojiLength(const char16_t* text, size_t length, size_t* units);

// Whether text (length 0: up to the NUL; at most 50 units are looked at) starts with an emoji
// sequence: an emoji with its skin tone and presentation mark, and zero-width-joined parts.
// units receives the length of the sequence.
bool unicodeScanEmojiSequence(const char16_t* text, size_t length, size_t* units);
