/*
 * Converts between UTF-8 bytes and code points or UTF-16 units. decodeUtf8 steps through its text
 * with nextCodePoint, which advances the shared index, and splits code points above U+FFFF into
 * surrogate pairs; appendUtf8 goes the other way, one code point at a time.
 */
#include "cjk/Utf16Text.h"

#include <cstdint>

namespace cjktable {

std::optional<char32_t> nextCodePoint(std::string_view text, size_t& at) {
  // The caller must keep `at` below text.size(); an empty rest is not checked here.
  const auto lead = static_cast<unsigned char>(text[at]);
  char32_t code = 0;
  size_t extra = 0;
  if (lead < 0x80) {
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07;
    extra = 3;
  } else {
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot lead a sequence.
    return std::nullopt;
  }
  for (size_t k = 1; k <= extra; ++k) {
    if (at + k >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Moved only on success, so after nullopt `at` still marks the bad sequence.
  at += extra + 1;
  return code;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+3042 becomes E3 81 82.
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<std::u16string> decodeUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto code = nextCodePoint(text, i);
    if (!code) return std::nullopt;
    if (*code >= 0x10000) {
      // U+1F600 leaves 0xF600, giving D83D DE00.
      const char32_t rest = *code - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (rest >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (rest & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*code));
    }
  }
  return out;
}

}  // namespace cjktable
