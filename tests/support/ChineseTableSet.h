// The small Zhuyin set the ".iv" fuzz target loads its inputs beside: its key tries stay, the
// table file is each input. The corpus writer writes the same set's table file as the seeds, and
// the fuzzy Pinyin benchmark builds candidates over its Pinyin set.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cjk/ChineseTableWriter.h"

// Writes the set as <folder>/Dictionaries/chitw_ZY* for the data version; false on failure.
inline bool writeFuzzTableSet(const std::string& folder, uint16_t version,
                              std::vector<uint8_t>* table) {
  struct Row {
    const char* key;
    std::vector<uint8_t> syllables;
    std::u16string phrase;
    uint32_t count;
  };
  const Row rows[] = {
      {"ㄓㄨㄥ", {3}, u"中", 100},
      {"ㄓㄨㄥ", {3}, u"鐘", 50},
      {"ㄍㄨㄛˊ", {4}, u"國", 80},
      {"ㄓㄨㄥㄍㄨㄛˊ", {3, 4}, u"中國", 90},
      {"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊ", {3, 4, 3}, u"中國人", 40},
      {"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊㄇㄣˊ", {3, 4, 3, 3}, u"中國人們", 7},
      {"ㄓㄨㄥ", {1, 2}, u"中國", 1},
  };
  cjktable::ChineseTableWriter writer(version);
  for (const Row& row : rows) {
    if (!writer.add({row.key, row.syllables, row.phrase, row.count})) return false;
  }
  if (!writer.finish([](char16_t c) -> std::optional<uint16_t> { return c; })) return false;
  const std::string base = folder + "/Dictionaries/chitw_ZY";
  *table = writer.table();
  return writer.write(base, base + ".iv");
}

// The Pinyin and stroke sets of the reading fuzz target, as <folder>/Dictionaries/chitw_PY* and
// chitw_BH*: syllables every fuzzy bit can swap, and characters of one to three strokes with a
// phrase behind them. False on failure.
inline bool writeFuzzReadingSets(const std::string& folder) {
  struct Row {
    const char* key;
    std::vector<uint8_t> syllables;
    std::u16string phrase;
    uint32_t count;
  };
  const std::vector<Row> pinyin = {
      {"shi", {3}, u"是", 100},         {"si", {2}, u"四", 50},   {"shang", {5}, u"上", 40},
      {"lan", {3}, u"藍", 30},          {"nian", {4}, u"年", 30}, {"huang", {5}, u"黃", 20},
      {"feng", {4}, u"風", 20},         {"kan", {3}, u"看", 10},  {"shangnian", {5, 4}, u"上年", 5},
      {"zhongguo", {5, 3}, u"中國", 5},
  };
  const std::vector<Row> strokes = {
      {"一", {1}, u"一", 10},     {"丿丶", {2}, u"人", 10},   {"一丨", {2}, u"十", 10},
      {"一丨一", {3}, u"土", 10}, {"一丶丿", {3}, u"义", 10}, {"一丨一丿丶", {3, 2}, u"土人", 5},
  };
  for (const auto& [rows, stem] :
       {std::pair{&pinyin, "chitw_PY"}, std::pair{&strokes, "chitw_BH"}}) {
    cjktable::ChineseTableWriter writer(2);
    for (const Row& row : *rows) {
      if (!writer.add({row.key, row.syllables, row.phrase, row.count})) return false;
    }
    if (!writer.finish([](char16_t c) -> std::optional<uint16_t> { return c; })) return false;
    const std::string base = folder + "/Dictionaries/" + stem;
    if (!writer.write(base, base + ".iv")) return false;
  }
  return true;
}
