/*
 * Reads test items whose Zhuyin, Pinyin and text run in parallel, builds the keys that type them
 * and tallies how closely results match. readSet enforces one token of each reading per UTF-16
 * unit of the text, and the later functions rely on that to index all three together.
 * citationTyping and withoutMarks derive variant items from a copy, and keysFrom turns an item
 * into keystrokes. Score::add files each result under phrases or sentences, and overall sums the
 * two.
 */
#include "cjk/ChineseEvalScore.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cjk/KanjiEvalScore.h"
#include "cjk/TextFields.h"
#include "cjk/Utf16Text.h"

namespace chineseeval {

namespace {

// The first tone has no mark, so a syllable in it ends in a letter and fails this test.
bool isToneMark(char16_t c) { return c == 0x02CA || c == 0x02C7 || c == 0x02CB || c == 0x02D9; }

bool isZhuyinLetter(char16_t c) {
  return (c >= 0x3105 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF);
}

// readSet widens accepted syllables to UTF-16 byte by byte, which works only because nothing
// outside a to z passes here.
bool isPinyinSyllable(const std::string& syllable) {
  if (syllable.empty()) return false;
  for (const char c : syllable) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// A syllable that starts with one of these runs on from the syllable before it.
bool startsWithVowel(const std::u16string& syllable) {
  return !syllable.empty() && (syllable[0] == u'a' || syllable[0] == u'o' || syllable[0] == u'e');
}

// 一 and 不 in their citation tones, and the Zhuyin letters they are read with in any tone.
constexpr char16_t kOne = u'一';
constexpr char16_t kNot = u'不';
constexpr std::u16string_view kOneCitation = u"ㄧ";
constexpr std::u16string_view kNotCitation = u"ㄅㄨˋ";

// Whether `syllable` is `citation`'s letters in some tone.
bool isToneOf(const std::u16string& syllable, std::u16string_view citation) {
  // Dropping the citation's own mark lets the tone vary: for ㄅㄨˋ the letters are ㄅㄨ, so ㄅㄨ and ㄅㄨˊ
  // both match. The citation must not be empty, as back() is called on it.
  const std::u16string_view letters =
      isToneMark(citation.back()) ? citation.substr(0, citation.size() - 1) : citation;
  if (syllable.size() == letters.size()) return syllable == letters;
  return syllable.size() == letters.size() + 1 && isToneMark(syllable.back()) &&
         std::u16string_view(syllable).substr(0, letters.size()) == letters;
}

// An empty tally gives 0 instead of the NaN of 0.0 / 0.0.
double rate(size_t part, size_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

bool readSet(std::istream& in, std::vector<Item>* items, std::string& error) {
  return kanjieval::readSetLines(in, error, [&](const std::string& line) -> const char* {
    const std::vector<std::string> fields = cjktable::splitFields(line, '\t');
    if (fields.size() != 4) return "not four fields \"kind<TAB>zhuyin<TAB>pinyin<TAB>text\"";
    if (fields[0] != "phrase" && fields[0] != "sentence") return "an unknown kind";
    Item item;
    item.sentence = fields[0] == "sentence";
    item.text = fields[3];
    const std::optional<std::u16string> text = cjktable::decodeUtf8(item.text);
    if (!text) return "not UTF-8";
    if (text->empty()) return "an empty text";
    item.text16 = *text;
    for (const std::string& syllable : cjktable::splitFields(fields[1], ' ')) {
      const std::optional<std::u16string> keys = cjktable::decodeUtf8(syllable);
      if (!keys) return "not UTF-8";
      if (keys->empty()) return "an empty syllable";
      item.syllables.push_back(*keys);
    }
    if (item.syllables.size() != item.text16.size())
      return "not one syllable per character of the text";
    for (const std::string& syllable : cjktable::splitFields(fields[2], ' ')) {
      const size_t at = item.pinyin.size();
      // Surplus Pinyin tokens have no syllable to look at; they are checked as plain Pinyin, and
      // the count test after the loop rejects the line.
      const bool itself = at < item.syllables.size() && typedAsItself(item.syllables[at]);
      if (itself) {
        // A token that fails to decode compares unequal too, so bad UTF-8 is refused here.
        if (cjktable::decodeUtf8(syllable) != item.syllables[at])
          return "a token typed as itself that is not the same in both readings";
      } else if (!isPinyinSyllable(syllable)) {
        return "a Pinyin syllable that is not lower-case letters";
      }
      item.pinyin.push_back(itself ? item.syllables[at]
                                   : std::u16string(syllable.begin(), syllable.end()));
    }
    if (item.pinyin.size() != item.text16.size())
      return "not one Pinyin syllable per character of the text";
    for (size_t s = 0; s < item.syllables.size(); ++s) {
      if (!typedAsItself(item.syllables[s])) continue;
      if (item.syllables[s] != std::u16string(1, item.text16[s]))
        return "a token typed as itself that is not its character of the text";
      item.marked = true;
    }
    // Reached only when each check has passed, so a bad line adds nothing, while items from
    // earlier lines stay in the vector.
    items->push_back(std::move(item));
    return nullptr;
  });
}

Item citationTyping(const Item& item) {
  Item typed = item;
  for (size_t s = 0; s < typed.syllables.size(); ++s) {
    std::u16string& syllable = typed.syllables[s];
    // ㄧˊ becomes ㄧ, and below ㄅㄨˊ becomes ㄅㄨˋ; a reading with other letters, such as ㄈㄡˇ for 不,
    // stays as the set gives it.
    if (item.text16[s] == kOne && isToneOf(syllable, kOneCitation)) syllable = kOneCitation;
    if (item.text16[s] == kNot && isToneOf(syllable, kNotCitation)) syllable = kNotCitation;
  }
  return typed;
}

// One Zhuyin letter or tone mark anywhere makes the token a syllable. An empty token counts as
// typed as itself.
bool typedAsItself(const std::u16string& token) {
  return std::none_of(token.begin(), token.end(),
                      [](char16_t c) { return isZhuyinLetter(c) || isToneMark(c); });
}

Item withoutMarks(const Item& item) {
  Item bare = item;
  bare.marked = false;
  bare.syllables.clear();
  bare.pinyin.clear();
  bare.text16.clear();
  for (size_t s = 0; s < item.syllables.size(); ++s) {
    if (typedAsItself(item.syllables[s])) continue;
    bare.syllables.push_back(item.syllables[s]);
    bare.pinyin.push_back(item.pinyin[s]);
    bare.text16.push_back(item.text16[s]);
  }
  bare.text.clear();
  for (size_t i = 0; i < bare.text16.size(); ++i) {
    char32_t code = bare.text16[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < bare.text16.size()) {
      // Joins a surrogate pair and steps past its second unit: D840 DC00 gives 0x10000 + (0x40 <<
      // 10) + 0 = 0x20000.
      code = 0x10000 + ((code - 0xD800) << 10) + (bare.text16[++i] - 0xDC00);
    }
    cjktable::appendUtf8(bare.text, code);
  }
  return bare;
}

std::u16string keysOf(const std::u16string& syllable) {
  // ㄇㄚ falls through to get its space, while ㄇㄚˇ and ， return unchanged.
  if (syllable.empty() || isToneMark(syllable.back()) || typedAsItself(syllable)) return syllable;
  return syllable + u' ';
}

std::u16string keysFrom(const Item& item, Method method, size_t from) {
  std::u16string keys;
  if (method == Method::zhuyin) {
    for (size_t s = from; s < item.syllables.size(); ++s) keys += keysOf(item.syllables[s]);
    return keys;
  }
  for (size_t s = from; s < item.pinyin.size(); ++s) {
    // No apostrophe opens the run or follows a mark: xi and an typed from 0 give xi'an, but from 1
    // just an.
    if (s > from && startsWithVowel(item.pinyin[s]) && !typedAsItself(item.syllables[s - 1]))
      keys += u'\'';
    keys += item.pinyin[s];
  }
  return keys;
}

Tally& Tally::operator+=(const Tally& other) {
  items += other.items;
  whole += other.whole;
  greedy += other.greedy;
  textUnits += other.textUnits;
  matchedUnits += other.matchedUnits;
  refused += other.refused;
  return *this;
}

double Tally::wholeRate() const { return rate(whole, items); }
double Tally::greedyRate() const { return rate(greedy, items); }
double Tally::characterAccuracy() const { return rate(matchedUnits, textUnits); }

bool Score::add(const Item& item, const std::string& first, const std::string& greedy,
                bool refused) {
  Tally& tally = item.sentence ? sentences_ : phrases_;
  ++tally.items;
  if (refused) ++tally.refused;
  if (first == item.text) ++tally.whole;
  const bool exact = greedy == item.text;
  if (exact) ++tally.greedy;
  const size_t n = item.text16.size();
  // A greedy result that is not UTF-8 is measured as empty, so its distance is n and it matches
  // nothing.
  const size_t d = kanjieval::editDistance(cjktable::decodeUtf8(greedy).value_or(u""), item.text16);
  tally.textUnits += n;
  // The guard keeps the unsigned subtraction from wrapping: a 2-unit text against an unrelated
  // 5-unit result has d = 5 and adds 0.
  tally.matchedUnits += n > d ? n - d : 0;
  return exact;
}

// Counts are summed before any division, so the larger kind weighs more: 1 of 2 phrases and 3 of 8
// sentences give 4 / 10 = 0.4, not the mean of the two rates.
Tally Score::overall() const {
  Tally all = phrases_;
  all += sentences_;
  return all;
}

}  // namespace chineseeval
