#include "cjk/JapaneseCounterWords.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace cjktable {
namespace {

constexpr std::array<const char16_t*, 10> kDigits = {u"一", u"二", u"三", u"四", u"五",
                                                     u"六", u"七", u"八", u"九", u"十"};
// The readings of the tens' digit before 十 (二十 にじゅう ... 九十 きゅうじゅう).
constexpr std::array<const char16_t*, 9> kTens = {u"",     u"に",   u"さん", u"よん",  u"ご",
                                                  u"ろく", u"なな", u"はち", u"きゅう"};

struct Counter {
  const char16_t* text;
  // The readings of 1 to 10 with the counter, the usual one first and others after a space.
  std::array<const char16_t*, 10> readings;
  int most;  // the largest number given
};

// Numbers above 10 are read as their tens and the reading of their last digit with the counter
// (二十一分 にじゅういっぷん, 二十分 にじゅっぷん); 人 past 10 leaves ひとり and ふたり behind, so
// it stops at 10.
const Counter kCounters[] = {
    {u"分",
     {u"いっぷん", u"にふん", u"さんぷん", u"よんぷん", u"ごふん", u"ろっぷん", u"ななふん",
      u"はっぷん はちふん", u"きゅうふん", u"じゅっぷん じっぷん"},
     59},
    {u"時",
     {u"いちじ", u"にじ", u"さんじ", u"よじ", u"ごじ", u"ろくじ", u"しちじ ななじ", u"はちじ",
      u"くじ", u"じゅうじ"},
     24},
    {u"時間",
     {u"いちじかん", u"にじかん", u"さんじかん", u"よじかん", u"ごじかん", u"ろくじかん",
      u"しちじかん ななじかん", u"はちじかん", u"くじかん", u"じゅうじかん"},
     24},
    {u"階",
     {u"いっかい", u"にかい", u"さんがい さんかい", u"よんかい", u"ごかい", u"ろっかい",
      u"ななかい", u"はっかい はちかい", u"きゅうかい", u"じゅっかい じっかい"},
     10},
    {u"回",
     {u"いっかい", u"にかい", u"さんかい", u"よんかい", u"ごかい", u"ろっかい", u"ななかい",
      u"はっかい はちかい", u"きゅうかい", u"じゅっかい じっかい"},
     10},
    {u"個",
     {u"いっこ", u"にこ", u"さんこ", u"よんこ", u"ごこ", u"ろっこ", u"ななこ", u"はっこ はちこ",
      u"きゅうこ", u"じゅっこ じっこ"},
     10},
    {u"本",
     {u"いっぽん", u"にほん", u"さんぼん", u"よんほん", u"ごほん", u"ろっぽん", u"ななほん",
      u"はっぽん はちほん", u"きゅうほん", u"じゅっぽん じっぽん"},
     10},
    {u"杯",
     {u"いっぱい", u"にはい", u"さんばい", u"よんはい", u"ごはい", u"ろっぱい", u"ななはい",
      u"はっぱい はちはい", u"きゅうはい", u"じゅっぱい じっぱい"},
     10},
    {u"匹",
     {u"いっぴき", u"にひき", u"さんびき", u"よんひき", u"ごひき", u"ろっぴき", u"ななひき",
      u"はっぴき はちひき", u"きゅうひき", u"じゅっぴき じっぴき"},
     10},
    {u"人",
     {u"ひとり", u"ふたり", u"さんにん", u"よにん", u"ごにん", u"ろくにん", u"しちにん ななにん",
      u"はちにん", u"きゅうにん くにん", u"じゅうにん"},
     10},
    {u"歳",
     {u"いっさい", u"にさい", u"さんさい", u"よんさい", u"ごさい", u"ろくさい", u"ななさい",
      u"はっさい", u"きゅうさい", u"じゅっさい じっさい"},
     10},
    {u"台",
     {u"いちだい", u"にだい", u"さんだい", u"よんだい", u"ごだい", u"ろくだい", u"ななだい",
      u"はちだい", u"きゅうだい", u"じゅうだい"},
     10},
    {u"枚",
     {u"いちまい", u"にまい", u"さんまい", u"よんまい", u"ごまい", u"ろくまい", u"ななまい",
      u"はちまい", u"きゅうまい", u"じゅうまい"},
     10},
    {u"円",
     {u"いちえん", u"にえん", u"さんえん", u"よえん", u"ごえん", u"ろくえん", u"ななえん",
      u"はちえん", u"きゅうえん", u"じゅうえん"},
     10},
    {u"年",
     {u"いちねん", u"にねん", u"さんねん", u"よねん", u"ごねん", u"ろくねん", u"ななねん しちねん",
      u"はちねん", u"きゅうねん", u"じゅうねん"},
     10},
    {u"週間",
     {u"いっしゅうかん", u"にしゅうかん", u"さんしゅうかん", u"よんしゅうかん", u"ごしゅうかん",
      u"ろくしゅうかん", u"ななしゅうかん", u"はっしゅうかん", u"きゅうしゅうかん",
      u"じゅっしゅうかん じっしゅうかん"},
     10},
    {u"冊",
     {u"いっさつ", u"にさつ", u"さんさつ", u"よんさつ", u"ごさつ", u"ろくさつ", u"ななさつ",
      u"はっさつ", u"きゅうさつ", u"じゅっさつ じっさつ"},
     10},
    {u"泊",
     {u"いっぱく", u"にはく", u"さんぱく", u"よんはく", u"ごはく", u"ろっぱく", u"ななはく",
      u"はっぱく", u"きゅうはく", u"じゅっぱく じっぱく"},
     10},
};

std::vector<std::u16string> alternatives(const char16_t* readings) {
  std::vector<std::u16string> out;
  std::u16string all = readings;
  size_t start = 0;
  while (start <= all.size()) {
    const size_t space = all.find(u' ', start);
    const size_t end = space == std::u16string::npos ? all.size() : space;
    if (end > start) out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The written number (kanji numerals) of 1 to 99.
std::u16string numberText(int n) {
  if (n <= 10) return kDigits[n - 1];
  std::u16string text = n >= 20 ? std::u16string(kDigits[n / 10 - 1]) : std::u16string();
  text += u"十";
  if (n % 10 != 0) text += kDigits[n % 10 - 1];
  return text;
}

// The spoken readings of the number n with the counter.
std::vector<std::u16string> spokenReadings(const Counter& counter, int n) {
  if (n <= 10) return alternatives(counter.readings[n - 1]);
  const std::u16string tens = kTens[n / 10 - 1];
  std::vector<std::u16string> out;
  if (n % 10 == 0) {
    for (const auto& ten : alternatives(counter.readings[9])) out.push_back(tens + ten);
  } else {
    for (const auto& unit : alternatives(counter.readings[n % 10 - 1]))
      out.push_back(tens + u"じゅう" + unit);
  }
  return out;
}

// The left class the open dictionary gives most of the `digits` (1 to 9) read alone.
std::optional<uint16_t> digitClass(const std::vector<JapaneseToken>& tokens,
                                   const std::set<std::u16string>& digits) {
  std::map<uint16_t, size_t> seen;
  for (const auto& token : tokens) {
    if (digits.count(token.surface) != 0) ++seen[token.left];
  }
  if (seen.empty()) return std::nullopt;
  return std::max_element(seen.begin(), seen.end(),
                          [](const auto& x, const auto& y) { return x.second < y.second; })
      ->first;
}

// The left class of the numerals: the one the open dictionary gives most numerals 一 to 九 read
// alone.
std::optional<uint16_t> numeralClass(const std::vector<JapaneseToken>& tokens) {
  return digitClass(tokens, std::set<std::u16string>(kDigits.begin(), kDigits.end() - 1));
}

}  // namespace

void joinNumeralsAsArabic(const std::vector<JapaneseToken>& arabic,
                          std::vector<JapaneseToken>* tokens) {
  const std::optional<uint16_t> kanji = numeralClass(*tokens);
  const std::optional<uint16_t> digits =
      digitClass(arabic, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
  if (!kanji || !digits || *kanji == *digits) return;
  for (JapaneseToken& token : *tokens) {
    if (token.left == *kanji) token.left = *digits;
    if (token.right == *kanji) token.right = *digits;
  }
}

void priceCountedNumbersAsArabic(const std::vector<JapaneseToken>& arabic,
                                 const ConnectionMatrix& joins,
                                 std::vector<JapaneseToken>* tokens) {
  // The numbers 1 to 99 in Arabic digits by their readings, the cheapest of each reading, with the
  // number in kanji.
  struct Number {
    const JapaneseToken* token;
    std::u16string written;
  };
  std::map<std::u16string, Number> numbers;
  for (const JapaneseToken& number : arabic) {
    int value = 0;
    for (const char16_t digit : number.surface) {
      value = digit >= u'0' && digit <= u'9' && value < 10 ? value * 10 + (digit - u'0') : 100;
    }
    if (value < 1 || value > 99 || number.surface[0] == u'0') continue;
    const Number read{&number, numberText(value)};
    const auto [found, added] = numbers.try_emplace(number.reading, read);
    if (!added && number.cost < found->second.token->cost) found->second = read;
  }
  std::multimap<std::u16string, size_t> bySurface;
  for (size_t i = 0; i < tokens->size(); ++i) bySurface.emplace((*tokens)[i].surface, i);
  std::vector<std::pair<size_t, int32_t>> lowered;  // token, cost
  for (size_t i = 0; i < tokens->size(); ++i) {
    const JapaneseToken& token = (*tokens)[i];
    for (size_t split = 1; split < token.reading.size(); ++split) {
      const auto found = numbers.find(token.reading.substr(0, split));
      if (found == numbers.end()) continue;
      const auto& [number, written] = found->second;
      if (token.surface.size() <= written.size() ||
          token.surface.compare(0, written.size(), written))
        continue;
      const auto [first, last] = bySurface.equal_range(token.surface.substr(written.size()));
      for (auto counter = first; counter != last; ++counter) {
        const JapaneseToken& word = (*tokens)[counter->second];
        if (word.reading != token.reading.substr(split) || number->right >= joins.rights ||
            word.left >= joins.lefts) {
          continue;
        }
        const int32_t cost = number->cost + joins.cost(number->right, word.left) + word.cost;
        if (cost < token.cost) lowered.emplace_back(i, cost);
      }
    }
  }
  for (const auto& [i, cost] : lowered) (*tokens)[i].cost = std::min((*tokens)[i].cost, cost);
}

std::vector<JapaneseToken> counterWords(const std::vector<JapaneseToken>& tokens) {
  const std::optional<uint16_t> numeral = numeralClass(tokens);
  if (!numeral) return {};
  // The words written with a numeral first, as the compounds made here are: their readings, and
  // their classes and costs after a numeral's class.
  std::set<std::pair<std::u16string, std::u16string>> listed;  // {reading, surface}
  std::multimap<std::u16string, std::pair<uint16_t, int32_t>> numbered;
  for (const auto& token : tokens) {
    if (token.surface.empty() ||
        std::find(kDigits.begin(), kDigits.end(), token.surface.substr(0, 1)) == kDigits.end()) {
      continue;
    }
    listed.emplace(token.reading, token.surface);
    if (token.left == *numeral) numbered.emplace(token.surface, std::pair(token.right, token.cost));
  }

  std::vector<JapaneseToken> words;
  for (const Counter& counter : kCounters) {
    // The open dictionary's compounds of a numeral 一 to 十 and this counter: their right classes
    // and the least cost of each.
    std::map<uint16_t, std::pair<size_t, int32_t>> classes;  // right: {compounds, least cost}
    for (int n = 1; n <= 10; ++n) {
      const auto [first, last] = numbered.equal_range(numberText(n) + counter.text);
      for (auto it = first; it != last; ++it) {
        const auto [right, cost] = it->second;
        auto [found, added] = classes.try_emplace(right, 0, cost);
        ++found->second.first;
        found->second.second = std::min(found->second.second, cost);
      }
    }
    if (classes.empty()) continue;
    const auto& [right, shape] = *std::max_element(
        classes.begin(), classes.end(),
        [](const auto& x, const auto& y) { return x.second.first < y.second.first; });
    for (int n = 1; n <= counter.most; ++n) {
      const std::u16string surface = numberText(n) + counter.text;
      for (const auto& reading : spokenReadings(counter, n)) {
        if (!listed.emplace(reading, surface).second) continue;
        words.push_back({reading, surface, *numeral, right, shape.second});
      }
    }
  }
  return words;
}

}  // namespace cjktable
