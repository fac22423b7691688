/*
 * Turns written readings and shape codes of Chinese characters into the symbols that stand for
 * them. Pinyin goes in two steps: either parser reduces it to plain letters, with ü as v, plus a
 * tone number, and zhuyinKey makes Zhuyin of that through zhuyinLetters and the tables.
 * yiBuReading works on the syllables between those steps, setting the tones of 一 and 不. The
 * Cangjie and stroke functions stand apart and map letter by letter. Where a function returns an
 * optional, one unrecognised part voids the whole result.
 */
#include "cjk/ChineseReadings.h"

#include <array>
#include <map>
#include <utility>

#include "cjk/Utf16Text.h"

namespace cjkdata {

namespace {

// A marked vowel: the letter and the tone its mark gives.
struct MarkedVowel {
  char16_t marked;
  char letter;
  uint8_t tone;
};

// Plain ü has tone 0, so it neither sets the tone nor counts as the one mark a syllable may carry:
// lüè becomes "lve" with tone 4.
constexpr MarkedVowel kMarkedVowels[] = {
    {u'ā', 'a', 1}, {u'á', 'a', 2}, {u'ǎ', 'a', 3}, {u'à', 'a', 4}, {u'ē', 'e', 1},
    {u'é', 'e', 2}, {u'ě', 'e', 3}, {u'è', 'e', 4}, {u'ī', 'i', 1}, {u'í', 'i', 2},
    {u'ǐ', 'i', 3}, {u'ì', 'i', 4}, {u'ō', 'o', 1}, {u'ó', 'o', 2}, {u'ǒ', 'o', 3},
    {u'ò', 'o', 4}, {u'ū', 'u', 1}, {u'ú', 'u', 2}, {u'ǔ', 'u', 3}, {u'ù', 'u', 4},
    {u'ǖ', 'v', 1}, {u'ǘ', 'v', 2}, {u'ǚ', 'v', 3}, {u'ǜ', 'v', 4}, {u'ü', 'v', 0},
};

// Syllables spelled with y or w stand for a final without initial.
const std::map<std::string, std::u16string>& spelledFinals() {
  // zhi, chi, shi, ri, zi, ci and si are listed whole as well, because splitting them would add
  // the final ㄧ: "zh" and "i" would give ㄓㄧ instead of ㄓ.
  static const std::map<std::string, std::u16string> table = {
      {"yi", u"ㄧ"},     {"ya", u"ㄧㄚ"},   {"yo", u"ㄧㄛ"},  {"ye", u"ㄧㄝ"},   {"yai", u"ㄧㄞ"},
      {"yao", u"ㄧㄠ"},  {"you", u"ㄧㄡ"},  {"yan", u"ㄧㄢ"}, {"yin", u"ㄧㄣ"},  {"yang", u"ㄧㄤ"},
      {"ying", u"ㄧㄥ"}, {"yong", u"ㄩㄥ"}, {"yu", u"ㄩ"},    {"yue", u"ㄩㄝ"},  {"yuan", u"ㄩㄢ"},
      {"yun", u"ㄩㄣ"},  {"wu", u"ㄨ"},     {"wa", u"ㄨㄚ"},  {"wo", u"ㄨㄛ"},   {"wai", u"ㄨㄞ"},
      {"wei", u"ㄨㄟ"},  {"wan", u"ㄨㄢ"},  {"wen", u"ㄨㄣ"}, {"wang", u"ㄨㄤ"}, {"weng", u"ㄨㄥ"},
      {"zhi", u"ㄓ"},    {"chi", u"ㄔ"},    {"shi", u"ㄕ"},   {"ri", u"ㄖ"},     {"zi", u"ㄗ"},
      {"ci", u"ㄘ"},     {"si", u"ㄙ"},
  };
  return table;
}

// Initials, the two-letter ones first so that "zh" is not taken for "z".
constexpr std::pair<const char*, const char16_t*> kInitials[] = {
    {"zh", u"ㄓ"}, {"ch", u"ㄔ"}, {"sh", u"ㄕ"}, {"b", u"ㄅ"}, {"p", u"ㄆ"}, {"m", u"ㄇ"},
    {"f", u"ㄈ"},  {"d", u"ㄉ"},  {"t", u"ㄊ"},  {"n", u"ㄋ"}, {"l", u"ㄌ"}, {"g", u"ㄍ"},
    {"k", u"ㄎ"},  {"h", u"ㄏ"},  {"j", u"ㄐ"},  {"q", u"ㄑ"}, {"x", u"ㄒ"}, {"r", u"ㄖ"},
    {"z", u"ㄗ"},  {"c", u"ㄘ"},  {"s", u"ㄙ"},
};

// "ue" and "ve" share ㄩㄝ, so nue and nve both give ㄋㄩㄝ, but "u" and "v" must stay apart to tell
// lu, ㄌㄨ, from lv, ㄌㄩ.
const std::map<std::string, std::u16string>& finals() {
  static const std::map<std::string, std::u16string> table = {
      {"a", u"ㄚ"},     {"o", u"ㄛ"},      {"e", u"ㄜ"},     {"ai", u"ㄞ"},     {"ei", u"ㄟ"},
      {"ao", u"ㄠ"},    {"ou", u"ㄡ"},     {"an", u"ㄢ"},    {"en", u"ㄣ"},     {"ang", u"ㄤ"},
      {"eng", u"ㄥ"},   {"er", u"ㄦ"},     {"ong", u"ㄨㄥ"}, {"i", u"ㄧ"},      {"ia", u"ㄧㄚ"},
      {"io", u"ㄧㄛ"},  {"ie", u"ㄧㄝ"},   {"iao", u"ㄧㄠ"}, {"iu", u"ㄧㄡ"},   {"ian", u"ㄧㄢ"},
      {"in", u"ㄧㄣ"},  {"iang", u"ㄧㄤ"}, {"ing", u"ㄧㄥ"}, {"iong", u"ㄩㄥ"}, {"u", u"ㄨ"},
      {"ua", u"ㄨㄚ"},  {"uo", u"ㄨㄛ"},   {"uai", u"ㄨㄞ"}, {"ui", u"ㄨㄟ"},   {"uan", u"ㄨㄢ"},
      {"un", u"ㄨㄣ"},  {"uang", u"ㄨㄤ"}, {"v", u"ㄩ"},     {"ve", u"ㄩㄝ"},   {"ue", u"ㄩㄝ"},
      {"van", u"ㄩㄢ"}, {"vn", u"ㄩㄣ"},
  };
  return table;
}

bool isLowerLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

}  // namespace

// Accepts lower-case letters and the vowels of kMarkedVowels, each a single UTF-16 unit, so an
// accent written as a separate combining character is refused. Without a tone mark the tone keeps
// the default of Syllable.
std::optional<Syllable> parseMarkedPinyin(std::string_view text) {
  const auto units = cjktable::decodeUtf8(std::string(text));
  if (!units || units->empty()) return std::nullopt;
  Syllable syllable;
  bool marked = false;
  for (char16_t unit : *units) {
    if (isLowerLetter(unit)) {
      syllable.letters.push_back(static_cast<char>(unit));
      continue;
    }
    const MarkedVowel* vowel = nullptr;
    for (const MarkedVowel& v : kMarkedVowels) {
      if (v.marked == unit) vowel = &v;
    }
    // A second tone mark makes the syllable invalid, while an ü beside a marked vowel is fine.
    if (vowel == nullptr || (vowel->tone != 0 && marked)) return std::nullopt;
    syllable.letters.push_back(vowel->letter);
    if (vowel->tone != 0) {
      syllable.tone = vowel->tone;
      marked = true;
    }
  }
  return syllable;
}

std::optional<Syllable> parseNumberedPinyin(std::string_view text) {
  Syllable syllable;
  // The digit comes off before the letters are checked: "lü4" leaves "lü" and tone 4, and a lone
  // "4" leaves nothing and is refused. Digits outside 1 to 5 stay in the text and fail as
  // non-letters.
  if (!text.empty() && text.back() >= '1' && text.back() <= '5') {
    syllable.tone = static_cast<uint8_t>(text.back() - '0');
    text.remove_suffix(1);
  }
  const auto units = cjktable::decodeUtf8(std::string(text));
  if (!units || units->empty()) return std::nullopt;
  for (char16_t unit : *units) {
    if (unit == u'ü') {
      syllable.letters.push_back('v');
    } else if (isLowerLetter(unit)) {
      syllable.letters.push_back(static_cast<char>(unit));
    } else {
      return std::nullopt;
    }
  }
  return syllable;
}

// Looks for the whole syllable first, then splits off an initial and looks up the rest as a final.
// A syllable without initial, such as "an", goes to the finals entire; a bare initial such as "m"
// leaves an empty rest and gives nullopt.
std::optional<std::u16string> zhuyinLetters(const std::string& letters) {
  const auto spelled = spelledFinals().find(letters);
  if (spelled != spelledFinals().end()) return spelled->second;
  std::u16string zhuyin;
  std::string rest = letters;
  for (const auto& [initial, letter] : kInitials) {
    if (rest.starts_with(initial)) {
      zhuyin = letter;
      rest.erase(0, std::string_view(initial).size());
      break;
    }
  }
  // After j, q and x a written u is ü.
  if (!zhuyin.empty() && (zhuyin == u"ㄐ" || zhuyin == u"ㄑ" || zhuyin == u"ㄒ") &&
      rest.starts_with('u')) {
    // "juan" becomes ㄐ and "van", hence ㄐㄩㄢ; left as "uan" it would be found as ㄐㄨㄢ.
    rest[0] = 'v';
  }
  const auto final = finals().find(rest);
  if (final == finals().end()) return std::nullopt;
  return zhuyin + final->second;
}

std::optional<std::u16string> zhuyinKey(const Syllable& syllable) {
  // Indexed by tone. Slot 0 is a filler that the range check below keeps out of use, and the first
  // tone adds no mark, so ma gives ㄇㄚ in tone 1 and ㄇㄚˇ in tone 3.
  static constexpr std::array<const char16_t*, 6> kToneMarks = {u"", u"", u"ˊ", u"ˇ", u"ˋ", u"˙"};
  if (syllable.tone < 1 || syllable.tone > 5) return std::nullopt;
  auto letters = zhuyinLetters(syllable.letters);
  if (!letters) return std::nullopt;
  return *letters + kToneMarks[syllable.tone];
}

// Resets 一 to tone 1 and 不 to tone 4, then, unless citation tones are asked for, changes them by
// the tone that follows: 不 before 對 (4) gets 2, 一 before 起 (3) gets 4. The last syllable keeps its
// citation tone.
std::vector<Syllable> yiBuReading(std::u16string_view word, std::vector<Syllable> reading,
                                  const std::vector<Syllable>& fullTones, YiBuTones tones) {
  for (size_t k = 0; k < reading.size() && k < word.size(); ++k) {
    Syllable& syllable = reading[k];
    // Other letters or tones, such as 不 read fou or a neutral yi, are left untouched.
    const bool yi = word[k] == u'一' && syllable.letters == "yi" &&
                    (syllable.tone == 1 || syllable.tone == 2 || syllable.tone == 4);
    const bool bu = word[k] == u'不' && syllable.letters == "bu" &&
                    (syllable.tone == 2 || syllable.tone == 4);
    if (!yi && !bu) continue;
    syllable.tone = yi ? 1 : 4;
    const bool last = k + 1 == reading.size() || k + 1 == word.size();
    if (tones == YiBuTones::kCitation || last) continue;
    // fullTones takes precedence where it reaches that far. The fallback index is in range because
    // the last syllable has already been skipped.
    const uint8_t next = k + 1 < fullTones.size() ? fullTones[k + 1].tone : reading[k + 1].tone;
    if (next == 4) {
      syllable.tone = 2;
    } else if (yi && next >= 1 && next <= 3) {
      syllable.tone = 4;
    }
  }
  return reading;
}

std::optional<std::u16string> cangjieRadicals(std::string_view letters) {
  // A 日 to Y 卜 in letter order; Unihan spells 難 X.
  static constexpr char16_t kRadicals[] = u"日月金木水火土竹戈十大中一弓人心手口尸廿山女田難卜";
  if (letters.empty()) return std::nullopt;
  std::u16string radicals;
  for (char letter : letters) {
    // The 25 radicals cover A to Y, so this check also keeps the index below inside the array; Z
    // and lower-case letters void the code.
    if (letter < 'A' || letter > 'Y') return std::nullopt;
    radicals.push_back(kRadicals[letter - 'A']);
  }
  return radicals;
}

// Keeps the first and last radical: 日月金 becomes 日金. A single radical is returned once, not
// doubled, and an empty string stays empty.
std::u16string quickCangjieKey(const std::u16string& radicals) {
  if (radicals.size() <= 1) return radicals;
  return {radicals.front(), radicals.back()};
}

// Each letter gives one stroke in the same order, so "hs" becomes 一丨; any letter outside the five
// cases discards the strokes gathered so far.
std::optional<std::u16string> strokeKey(std::string_view letters) {
  if (letters.empty()) return std::nullopt;
  std::u16string strokes;
  for (char letter : letters) {
    switch (letter) {
      case 'h':
        strokes.push_back(u'一');
        break;
      case 's':
        strokes.push_back(u'丨');
        break;
      case 'p':
        strokes.push_back(u'丿');
        break;
      case 'n':
        strokes.push_back(u'丶');
        break;
      case 'z':
        strokes.push_back(u'乛');
        break;
      default:
        return std::nullopt;
    }
  }
  return strokes;
}

}  // namespace cjkdata
