// The searchable forms of phone-book names: byte classes of UTF-8 text, ASCII lower case, Hangul
// syllables decomposed into compatibility jamo, the initial jamo of each character, and the
// splits of a name into its ASCII words and its non-ASCII pieces.
//
// The Hangul forms go through UTF-16: a name of at most 1024 units, a result of at most 3071
// units and 3071 UTF-8 bytes. A name outside these bounds, or one that is not valid UTF-8, keeps
// its own text in place of the form, so a contact is never lost over its spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zomwrap {

inline constexpr size_t kContactNameUnits = 1024;  // UTF-16 units of a name the forms take
inline constexpr size_t kContactFormUnits = 3071;  // UTF-16 units of a Hangul form
inline constexpr size_t kContactFormBytes = 3071;  // UTF-8 bytes of a Hangul form

// Classes of single bytes; every byte of a multi-byte UTF-8 character is in none of them.
inline bool isPrintableAscii(unsigned char byte) { return byte >= 32 && byte <= 126; }
inline bool isAsciiLetter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}
inline bool isAsciiDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
inline bool isAsciiAlnum(unsigned char byte) { return isAsciiLetter(byte) || isAsciiDigit(byte); }
inline unsigned char lowerAsciiByte(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 32) : byte;
}

// Strict conversions through the base library, bounded by the result's size: false (out
// unspecified) for invalid input or a result beyond the bound. An empty text converts to empty.
bool toUtf16Units(std::string_view text, size_t maxUnits, std::u16string* out);
bool toUtf8Bytes(std::u16string_view units, size_t maxBytes, std::string* out);

// A copy with every byte A to Z raised by 32.
std::string toLowerAscii(std::string_view text);

// The text with each Hangul syllable written as its initial, vowel and final jamo (compound
// vowels and finals as their two parts); every other character and every space stays.
std::string decomposeHangulText(const std::string& text);

// The first jamo of each character (the initial consonant of a syllable, the character itself
// otherwise, the first part of a compound jamo), spaces dropped.
std::string hangulInitials(const std::string& text);

// The maximal runs of ASCII letters and digits, in order.
std::vector<std::string> splitAlnumWords(std::string_view text);

// The maximal runs of bytes that are not printable ASCII, in order. For zh-TW and ja-JP
// (`language` 0 and 1) a name that holds an ASCII letter or digit keeps its spaces inside a piece
// (they neither end nor join it), so "王 小明 Lee" gives the one piece "王小明".
std::vector<std::string> splitNonAsciiPieces(std::string_view text, int32_t language);

}  // namespace zomwrap
