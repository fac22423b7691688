// rime's tables (rime-data-terra-pinyin, rime-data-stroke): the lines of a table's body and the
// readings terra_pinyin.dict.yaml gives words and characters.
//
// A table's body is the part after its "..." line; each line "text\tcode[\tweight]", lines
// starting with '#' are comments. terra_pinyin's codes are numbered Pinyin syllables separated by
// spaces ("zhong1 wen2"); a character's weight is the share of its reading in percent ("92%").
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cjk/ChineseReadings.h"
#include "cjk/TextFields.h"

namespace cjkdata {

// The CJK ideographs of the Basic Multilingual Plane (extension A, unified, compatibility).
bool isHan(char16_t c);

// The Han text of a table's first field; nullopt when it is empty or holds anything else.
std::optional<std::u16string> hanText(const std::string& field);

// Calls `line` with the tab-separated fields of each line of a rime table's body.
void forEachRimeLine(const std::string& text,
                     const std::function<void(const std::vector<std::string>&)>& line);

struct TerraPinyinReadings {
  // Words of 2 to the longest length asked for, each with its first listed reading (the common
  // one); a reading listed with a share below kMinSharePercent is passed over.
  std::unordered_map<std::u16string, std::vector<Syllable>> words;
  // The readings listed after the first, in table order (Taiwan's shen2 me5 of 什麼 after
  // she2 me5).
  std::unordered_map<std::u16string, std::vector<std::vector<Syllable>>> laterWordReadings;
  // The readings of each character in table order, with their share in percent (100 when the
  // table gives none).
  std::map<char16_t, std::vector<std::pair<Syllable, uint32_t>>> shares;
};

// A reading share below this many percent is a rare reading: a character is not offered under it,
// and a word is not read with it by default.
inline constexpr uint32_t kMinSharePercent = 5;

// Whether the shares list the reading with a share below kMinSharePercent.
bool isRareReading(const std::vector<std::pair<Syllable, uint32_t>>& shares,
                   const Syllable& reading);

// A character's common reading: the first of its largest shares, in table order; nullopt when
// it has none.
std::optional<Syllable> mostSharedReading(const std::vector<std::pair<Syllable, uint32_t>>& shares);

// The readings of terra_pinyin.dict.yaml's text; lines whose code does not parse, or does not
// give one syllable per character, are passed over.
TerraPinyinReadings parseTerraPinyin(const std::string& text, size_t maxWordLength);

}  // namespace cjkdata
