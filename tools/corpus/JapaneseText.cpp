/*
 * Turns UTF-8 into code points and back, and sorts single code points into classes of Japanese
 * characters by fixed ranges. The tests and toHiragana work on what decodeUtf8 gives, and
 * encodeUtf8 writes it out again through appendUtf8. Malformed input does not stop the decoding,
 * but the bytes replaced by U+FFFD cannot be had back by encoding. The functions share no state.
 */
#include "corpus/JapaneseText.h"

#include <algorithm>

namespace jacorpus {

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
      c = lead & 0x07;
    }
    // The length check comes before a following byte is read. Length 0 marks a byte that cannot
    // lead a sequence, and the false it gives here also keeps kSmallest[0] from being asked.
    bool valid = length != 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (c < kSmallest[length] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)) {
      valid = false;
    }
    // Only one byte is passed over, so a good character right after a broken one is still read. A
    // cut-off E3 81 at the end gives two U+FFFD.
    if (!valid) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Three bytes hold 4, 6 and 6 bits: あ U+3042 becomes E3 81 82.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x3096; }
bool isKatakana(char32_t c) { return c >= 0x30A1 && c <= 0x30FA; }

bool isKanji(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F) || c == 0x3005;
}

bool isKana(char32_t c) {
  return isHiragana(c) || isKatakana(c) || c == 0x30FC || c == 0x309D || c == 0x309E ||
         c == 0x30FD || c == 0x30FE;
}

bool isLatinOrDigit(char32_t c) {
  const auto letterOrDigit = [](char32_t a) {
    return (a >= '0' && a <= '9') || (a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z');
  };
  // The fullwidth forms FF10..FF5A mirror ASCII 0x30..0x7A at a fixed distance.
  return letterOrDigit(c) || (c >= 0xFF10 && c <= 0xFF5A && letterOrDigit(c - 0xFEE0));
}

std::u32string toHiragana(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) {
    // The range stops at U+30F6, as no hiragana lies 0x60 below ヷ..ヺ. ア U+30A2 becomes あ U+3042.
    if (c >= 0x30A1 && c <= 0x30F6) c -= 0x60;
  }
  return out;
}

// all_of is true of an empty range, hence the test for an empty reading.
bool isHiraganaReading(std::u32string_view reading) {
  return !reading.empty() && std::all_of(reading.begin(), reading.end(),
                                         [](char32_t c) { return isHiragana(c) || c == 0x30FC; });
}

}  // namespace jacorpus
