// The small Zhuyin set the ".iv" fuzz target loads its inputs beside: its key tries stay, the
// table file is each input. The corpus writer writes the same set's table file as the seeds.
#pragma once

#include <string>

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
