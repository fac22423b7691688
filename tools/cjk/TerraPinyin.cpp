/*
 * Turns the text of a rime table into readings per word and reading shares per character.
 * parseTerraPinyin hands forEachRimeLine a callback that checks a row's text with hanText and its
 * code with parseNumberedPinyin before it stores anything, so a rejected row leaves no trace.
 * isRareReading and mostSharedReading each work on one character's list of shares.
 */
#include "cjk/TerraPinyin.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cjk/Utf16Text.h"

namespace cjkdata {

using cjktable::splitFields;

bool isHan(char16_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

std::optional<std::u16string> hanText(const std::string& field) {
  const auto text = cjktable::decodeUtf8(field);
  if (!text || text->empty()) return std::nullopt;
  // A character beyond U+FFFF comes as two surrogates, which isHan rejects, so in accepted text
  // one unit is one character.
  for (char16_t c : *text) {
    if (!isHan(c)) return std::nullopt;
  }
  return text;
}

void forEachRimeLine(const std::string& text,
                     const std::function<void(const std::vector<std::string>&)>& line) {
  std::istringstream in(text);
  std::string row;
  bool body = false;
  while (std::getline(in, row)) {
    // Must come before the comparison with "...", or a table with CRLF line ends would never reach
    // its body.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (!body) {
      body = row == "...";
      continue;
    }
    if (row.empty() || row[0] == '#') continue;
    line(splitFields(row, '\t'));
  }
}

bool isRareReading(const std::vector<std::pair<Syllable, uint32_t>>& shares,
                   const Syllable& reading) {
  // A reading that is not listed at all does not count as rare.
  return std::any_of(shares.begin(), shares.end(), [&](const auto& share) {
    return share.first == reading && share.second < kMinSharePercent;
  });
}

std::optional<Syllable> mostSharedReading(
    const std::vector<std::pair<Syllable, uint32_t>>& shares) {
  if (shares.empty()) return std::nullopt;
  // max_element keeps the first of equal shares, which gives table order its say.
  return std::max_element(shares.begin(), shares.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

TerraPinyinReadings parseTerraPinyin(const std::string& text, size_t maxWordLength) {
  TerraPinyinReadings readings;
  forEachRimeLine(text, [&](const std::vector<std::string>& fields) {
    if (fields.size() < 2) return;
    const auto word = hanText(fields[0]);
    if (!word || word->size() > maxWordLength) return;
    std::vector<Syllable> syllables;
    for (const std::string& part : splitFields(fields[1], ' ')) {
      const auto syllable = parseNumberedPinyin(part);
      if (!syllable) return;
      syllables.push_back(*syllable);
    }
    if (syllables.size() != word->size()) return;
    uint32_t percent = 100;
    if (fields.size() > 2 && fields[2].ends_with('%')) {
      // strtoul stops at the percent sign, so "92%" gives 92; a weight without the sign leaves
      // 100.
      percent = static_cast<uint32_t>(std::strtoul(fields[2].c_str(), nullptr, 10));
    }
    if (word->size() > 1) {
      // A word is not read by a reading rime gives it rarely (那些 na3 xie1, 0 %).
      if (percent < kMinSharePercent) return;
      // emplace keeps the reading already there. A differing one goes to laterWordReadings, once
      // however often the table repeats it.
      const auto [first, added] = readings.words.emplace(*word, syllables);
      if (!added && first->second != syllables) {
        auto& later = readings.laterWordReadings[*word];
        if (std::find(later.begin(), later.end(), syllables) == later.end()) {
          later.push_back(std::move(syllables));
        }
      }
      return;
    }
    // Rare readings stay in the list here, with their percent, so that isRareReading can find
    // them.
    readings.shares[(*word)[0]].emplace_back(syllables.front(), percent);
  });
  return readings;
}

}  // namespace cjkdata
