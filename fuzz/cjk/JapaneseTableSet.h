// The small Japanese set the Japanese table fuzz target loads its inputs beside: the RJ set and
// the KN tries stay, the KN table file is each input. The corpus writer writes the same set's KN
// table file as the seeds.
#pragma once

#include <string>
#include <vector>

#include "cjk/PhraseTableWriter.h"

// Writes <folder>/Dictionaries/jpnjp_RJ* and jpnjp_KN* for the data version; a word's cell is
// its first unit. False on failure.
inline bool writeFuzzJapaneseSet(const std::string& folder, uint16_t version,
                                 std::vector<uint8_t>* kanaTable) {
  struct Row {
    const char* key;
    std::vector<uint8_t> lengths;
    std::vector<std::u16string> words;
    uint32_t count;
  };
  const Row romaji[] = {{"to", {2}, {u"と"}, 2}, {"to", {2}, {u"ト"}, 1}, {"u", {1}, {u"う"}, 2}};
  const Row kana[] = {
      {"とう", {2}, {u"島"}, 9},
      {"とうきょう", {5}, {u"東京"}, 9},
      {"とうきょう", {5}, {u"当協"}, 2},
      {"とうきょうと", {5, 1}, {u"東京", u"都"}, 7},
      {"とうきょうとち", {5, 1, 1}, {u"東京", u"都", u"地"}, 70000},
      {"とうきょう", {4, 1}, {u"東", u"京"}, 1},
  };
  const auto codeOf = [](const std::u16string& word) -> std::optional<uint32_t> {
    return word.empty() ? std::nullopt : std::optional<uint32_t>(word[0]);
  };
  for (const bool isKana : {false, true}) {
    cjktable::PhraseTableWriter writer(version, cjktable::kJapaneseLayout);
    for (const Row& row : isKana ? std::vector<Row>(std::begin(kana), std::end(kana))
                                 : std::vector<Row>(std::begin(romaji), std::end(romaji))) {
      if (!writer.add({row.key, row.lengths, row.words, row.count})) return false;
    }
    if (!writer.finish(codeOf)) return false;
    const std::string base = folder + "/Dictionaries/jpnjp" + (isKana ? "_KN" : "_RJ");
    if (!writer.write(base, base + ".iv")) return false;
    if (isKana) *kanaTable = writer.table();
  }
  return true;
}
