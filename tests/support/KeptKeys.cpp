#include "support/KeptKeys.h"

#include <algorithm>
#include <cstdint>

namespace keptkeys {

namespace {

// A converted character (a kanji, a symbol, an emoji, a Latin word for a reading) stands for at
// most this many kana of the reading: the longest readings of one kanji (うけたまわ, こころざし)
// have five, an emoji or a symbol word a few more.
constexpr size_t kKanaPerConvertedCharacter = 8;

std::u32string decode(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = lead < 0x80   ? lead
                 : lead < 0xE0 ? lead & 0x1F
                 : lead < 0xF0 ? lead & 0x0F
                               : lead & 0x07;
    if (i + length > text.size()) length = text.size() - i;
    for (size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

std::string inQuotes(const std::u32string& text) { return "\"" + encode(text) + "\""; }

// A mark or a full-width form as the ASCII key it is typed with.
char32_t normalized(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  switch (c) {
    case 0x3000:
      return U' ';
    case U'、':
    case U'､':
      return U',';
    case U'。':
    case U'｡':
      return U'.';
    case U'「':
    case U'｢':
      return U'[';
    case U'」':
    case U'｣':
      return U']';
    case U'〜':
      return U'~';
    case U'・':
    case U'･':
      return U'/';
    case U'¥':
    case U'￥':
      return U'\\';
    case U'‘':
    case U'’':
      return U'\'';
    case U'“':
    case U'”':
      return U'"';
    case U'‐':
    case U'‑':
    case U'−':
    // The long vowel of kana is a hyphen typed in the reading, which a converter may write either
    // way.
    case U'ー':
    case U'ｰ':
      return U'-';
    default:
      return c;
  }
}

bool isAsciiLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
char32_t folded(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

bool isKana(char32_t c) {
  return (c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) ||
         (c >= 0xFF66 && c <= 0xFF9F && c != 0xFF70);
}
// Hiragana for katakana, so that a pick in either script spells the same kana.
char32_t hiragana(char32_t c) { return c >= 0x30A1 && c <= 0x30F6 ? c - 0x60 : c; }
bool isZhuyin(char32_t c) {
  return (c >= 0x3105 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF) || c == U'ˊ' || c == U'ˇ' ||
         c == U'ˋ' || c == U'˙';
}
bool isHangul(char32_t c) {
  return (c >= 0x3131 && c <= 0x318E) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0x1100 && c <= 0x11FF);
}

// A character that is neither a letter of some script nor a space: ASCII punctuation and symbols,
// the CJK and general punctuation, arrows, shapes and the like.
bool isMark(char32_t c) {
  if (c < 0x80) return c > U' ' && c != 0x7F && !isAsciiLetter(c) && !isDigit(c);
  return (c >= 0x00A1 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 ||
         (c >= 0x02B0 && c <= 0x02FF) || (c >= 0x2010 && c <= 0x2BFF) ||
         (c >= 0x3001 && c <= 0x3004) || (c >= 0x3008 && c <= 0x303F) || c == U'・' ||
         (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF5F && c <= 0xFF65);
}

// The part of the reading a code point (already normalized) belongs to.
bool isReading(char32_t c, Reading reading) {
  switch (reading) {
    case Reading::kZhuyin:
      return isZhuyin(c) || c == U' ';
    case Reading::kKana:
      return isKana(c) || c == U'-';
    case Reading::kRomaji:
      return isKana(c) || isAsciiLetter(c) || c == U'-' || c == U'\'';
    case Reading::kHangul:
      return isHangul(c);
    case Reading::kLatin:
      // A digit typed inside an English word is part of the word a correction replaces.
      return isAsciiLetter(c) || isDigit(c) || c == U'\'';
  }
  return false;
}

// Followed by count and order: digits, marks and Latin letters that are not the reading. A space
// is not followed: it is a tone in Zhuyin, and a Japanese space may convert rather than stay.
bool isTracked(char32_t c, Reading reading) {
  if (isReading(c, reading)) return false;
  return isDigit(c) || isAsciiLetter(c) || isMark(c);
}

std::u32string tracked(const std::u32string& text, Reading reading) {
  std::u32string out;
  for (const char32_t c : text) {
    const char32_t n = normalized(c);
    if (isTracked(n, reading)) out.push_back(folded(n));
  }
  return out;
}

std::u32string readingPart(const std::u32string& text, Reading reading) {
  std::u32string out;
  for (const char32_t c : text) {
    const char32_t n = normalized(c);
    if (isReading(n, reading)) out.push_back(reading == Reading::kHangul ? n : folded(n));
  }
  return out;
}

// The jamo a 2-set keyboard types for Hangul text: syllables taken apart, compound vowels and
// final clusters split into the keys that make them.
std::u32string typedJamo(const std::u32string& text) {
  static const char32_t kLeads[] = U"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";
  static const char32_t kVowels[] = U"ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ";
  static const char32_t kTails[] = U"ㄱㄲㄳㄴㄵㄶㄷㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅄㅅㅆㅇㅈㅊㅋㅌㅍㅎ";
  static const std::u32string kCompounds[][2] = {
      {U"ㅘ", U"ㅗㅏ"}, {U"ㅙ", U"ㅗㅐ"}, {U"ㅚ", U"ㅗㅣ"}, {U"ㅝ", U"ㅜㅓ"}, {U"ㅞ", U"ㅜㅔ"},
      {U"ㅟ", U"ㅜㅣ"}, {U"ㅢ", U"ㅡㅣ"}, {U"ㄳ", U"ㄱㅅ"}, {U"ㄵ", U"ㄴㅈ"}, {U"ㄶ", U"ㄴㅎ"},
      {U"ㄺ", U"ㄹㄱ"}, {U"ㄻ", U"ㄹㅁ"}, {U"ㄼ", U"ㄹㅂ"}, {U"ㄽ", U"ㄹㅅ"}, {U"ㄾ", U"ㄹㅌ"},
      {U"ㄿ", U"ㄹㅍ"}, {U"ㅀ", U"ㄹㅎ"}, {U"ㅄ", U"ㅂㅅ"}};
  std::u32string parts;
  for (const char32_t c : text) {
    if (c >= 0xAC00 && c <= 0xD7A3) {
      const char32_t index = c - 0xAC00;
      parts.push_back(kLeads[index / (21 * 28)]);
      parts.push_back(kVowels[(index / 28) % 21]);
      if (index % 28 != 0) parts.push_back(kTails[index % 28 - 1]);
    } else {
      parts.push_back(c);
    }
  }
  std::u32string out;
  for (const char32_t c : parts) {
    const auto* compound =
        std::find_if(std::begin(kCompounds), std::end(kCompounds),
                     [c](const std::u32string* pair) { return pair[0][0] == c; });
    out += compound != std::end(kCompounds) ? (*compound)[1] : std::u32string(1, c);
  }
  return out;
}

// The reading as the keys that typed it: jamo for Hangul, the reading characters otherwise.
std::u32string readingKeys(const std::u32string& text, Reading reading) {
  const std::u32string part = readingPart(text, reading);
  return reading == Reading::kHangul ? typedJamo(part) : part;
}

// The kana a romaji spelling has settled, without the letters still waiting for their kana.
std::u32string settledKana(const std::u32string& reading) {
  size_t end = reading.size();
  while (end > 0 && !isKana(reading[end - 1])) --end;
  return reading.substr(0, end);
}

bool startsWith(const std::u32string& text, const std::u32string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool isSubsequence(const std::u32string& part, const std::u32string& whole) {
  size_t at = 0;
  for (const char32_t c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

// The marks, digits and letters of a picked text, with the numerals a converter writes for digits
// read as those digits.
std::u32string trackedOfPick(const std::u32string& text, Reading reading) {
  static const std::u32string kNumerals = U"〇一二三四五六七八九";
  std::u32string out;
  for (const char32_t c : text) {
    const size_t numeral = kNumerals.find(c);
    if (numeral != std::u32string::npos) {
      out.push_back(U'0' + static_cast<char32_t>(numeral));
      continue;
    }
    const char32_t n = normalized(c);
    if (isTracked(n, reading) || isAsciiLetter(n)) out.push_back(folded(n));
  }
  return out;
}

// A number as typed (digits and what joins them), which a pick may write as a date or in words.
bool isNumber(const std::u32string& text) {
  bool digit = false;
  for (const char32_t c : text) {
    const char32_t n = normalized(c);
    if (isDigit(n)) {
      digit = true;
    } else if (n != U'.' && n != U',' && n != U':' && n != U'/' && n != U'-' && n != U' ') {
      return false;
    }
  }
  return digit;
}

bool isMarksOnly(const std::u32string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
    const char32_t n = normalized(c);
    return isMark(n) || n == U' ';
  });
}

size_t countIf(const std::u32string& text, bool (*test)(char32_t)) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), test));
}

}  // namespace

std::string encode(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Reading readingOf(int language, int mode) {
  switch (language) {
    case 0:
      return Reading::kZhuyin;
    case 1:
      return mode == 8 ? Reading::kRomaji : Reading::kKana;
    case 2:
      return Reading::kHangul;
    default:
      return Reading::kLatin;
  }
}

std::string Checker::key(char32_t key, int result, const std::string& before,
                         const std::string& after) {
  if (after.empty()) reopened_ = false;
  const std::u32string from = decode(before);
  const std::u32string to = decode(after);
  if (result == kEndedWord && (reading_ == Reading::kLatin || reading_ == Reading::kHangul)) {
    return to.empty() ? ""
                      : "the key " + inQuotes({key}) + " ended the word " + inQuotes(from) +
                            " but left " + inQuotes(to) + " in the spelling";
  }
  if (result != 0) {
    return from == to ? ""
                      : "the refused key " + inQuotes({key}) + " changed the spelling " +
                            inQuotes(from) + " to " + inQuotes(to);
  }
  const char32_t n = normalized(key);
  std::u32string expected = tracked(from, reading_);
  if (isTracked(n, reading_)) expected.push_back(folded(n));
  if (tracked(to, reading_) != expected) {
    return "the key " + inQuotes({key}) + " took the spelling " + inQuotes(from) + " to " +
           inQuotes(to) + " without a notice";
  }
  return readingAfterKey(key, from, to);
}

std::string Checker::readingAfterKey(char32_t key, const std::u32string& from,
                                     const std::u32string& to) const {
  const char32_t n = normalized(key);
  const std::u32string was = readingKeys(from, reading_);
  const std::u32string is = readingKeys(to, reading_);
  bool kept = false;
  if (reading_ == Reading::kRomaji) {
    kept = startsWith(is, settledKana(was)) && (was.empty() || !is.empty());
  } else {
    std::u32string expected = was;
    if (isReading(n, reading_)) expected.push_back(reading_ == Reading::kHangul ? n : folded(n));
    kept = is == expected;
  }
  if (kept) return "";
  return "the key " + inQuotes({key}) + " took the reading " + inQuotes(from) + " to " +
         inQuotes(to) + " without a notice";
}

std::string Checker::pick(const std::string& text, int result, const std::string& before,
                          const std::string& after) {
  if (after.empty()) reopened_ = false;
  const std::u32string from = decode(before);
  const std::u32string to = decode(after);
  const std::u32string picked = decode(text);
  const std::string what = "the pick " + inQuotes(picked) + " of " + inQuotes(from);
  if (result != 0) {
    return from == to ? "" : "the refused " + what + " changed the spelling to " + inQuotes(to);
  }
  if (to.size() > from.size() || from.compare(from.size() - to.size(), to.size(), to) != 0) {
    return what + " left " + inQuotes(to) + ", not the end of the spelling";
  }
  const std::u32string taken = from.substr(0, from.size() - to.size());
  if (taken.empty()) return "";
  if (picked.empty()) return what + " took " + inQuotes(taken) + " for no text";
  if (!isNumber(taken) && !isMarksOnly(taken) &&
      !isSubsequence(tracked(taken, reading_), trackedOfPick(picked, reading_))) {
    return what + " took " + inQuotes(taken) + " and lost marks, digits or letters of it";
  }
  const std::string reading = readingOfPick(taken, picked);
  return reading.empty() ? "" : what + " took " + inQuotes(taken) + ": " + reading;
}

std::string Checker::readingOfPick(const std::u32string& taken, const std::u32string& text) const {
  const std::u32string read = readingKeys(taken, reading_);
  if (reading_ == Reading::kKana || reading_ == Reading::kRomaji) {
    // What of the text is neither kana nor the marks, digits and letters it kept from the spelling.
    size_t converted = 0;
    std::u32string kana;
    for (const char32_t c : text) {
      const char32_t n = normalized(c);
      if (isKana(n)) {
        kana.push_back(hiragana(n));
      } else if (!isMark(n) && !isDigit(n) && n != U' ') {
        ++converted;
      }
    }
    const size_t keptLetters = countIf(tracked(taken, reading_), isAsciiLetter);
    converted -= std::min(converted, keptLetters);
    std::u32string takenKana;
    for (const char32_t c : read) {
      if (isKana(c)) takenKana.push_back(hiragana(c));
    }
    if (converted == 0) {
      // A completion in kana writes the rest of a word the reading begins (うな → うなぎ), as one
      // in romaji writes the kana of the letters still waiting.
      const bool spelled = startsWith(kana, takenKana);
      return spelled ? "" : "its kana " + inQuotes(kana) + " are not the kana it took";
    }
    if (takenKana.size() > kana.size() + kKanaPerConvertedCharacter * converted) {
      return "it stands for far less reading than it took";
    }
    return "";
  }
  return "";
}

std::string Checker::removal(int result, const std::string& before,
                             const std::string& after) {
  const std::u32string from = decode(before);
  const std::u32string to = decode(after);
  if (result == 0 && from.empty() && !to.empty()) reopened_ = true;
  if (result != 0 || from.empty()) {
    return result == 0 || from == to ? ""
                                     : "the refused deletion changed the spelling " +
                                           inQuotes(from) + " to " + inQuotes(to);
  }
  bool oneKey = false;
  if (reading_ == Reading::kHangul) {
    const std::u32string was = typedJamo(from);
    oneKey = typedJamo(to) == was.substr(0, was.size() - 1) ||
             (reopened_ && to == from.substr(0, from.size() - 1));
  } else {
    const size_t most = reading_ == Reading::kRomaji ? 2 : 1;
    oneKey = startsWith(from, to) && to.size() < from.size() && from.size() - to.size() <= most;
  }
  return oneKey ? ""
                : "the deletion took the spelling " + inQuotes(from) + " to " + inQuotes(to) +
                      ", not one key less";
}

std::string Checker::unchanged(const std::string& before, const std::string& after) const {
  return before == after ? "" : "the spelling \"" + before + "\" became \"" + after + "\"";
}

}  // namespace keptkeys
