// The writer of a Chinese converter's data set: the phrase table writer (PhraseTableWriter.h)
// with u16 character codes, fed one phrase of single characters per row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PhraseTableWriter.h"

namespace cjktable {

// One phrase under one reading: the key as UTF-8 (Pinyin: ASCII letters), the length of each
// syllable in key units (UTF-16 units of the key), the phrase (one character per syllable) and
// its frequency. Counts above 0xFFFE seed usage counts of 0xFFFE.
struct PhraseRow {
  std::string key;
  std::vector<uint8_t> syllables;
  std::u16string phrase;
  uint32_t count = 0;
};

// The character code of a phrase character: its entry index in the language dictionary.
using CodeOf = std::function<std::optional<uint16_t>(char16_t)>;

class ChineseTableWriter {
 public:
  explicit ChineseTableWriter(uint16_t dataVersion) : writer_(dataVersion, kChineseLayout) {}

  uint16_t trieCount() const { return writer_.trieCount(); }
  uint16_t tableCount() const { return writer_.tableCount(); }
  uint16_t countTableCount() const { return writer_.countTableCount(); }
  uint16_t sectionCount() const { return writer_.sectionCount(); }

  bool add(const PhraseRow& row);
  bool finish(const CodeOf& codeOf);
  bool write(const std::string& basePath, const std::string& tablePath) const {
    return writer_.write(basePath, tablePath);
  }

  const std::vector<uint8_t>& table() const { return writer_.table(); }
  const SuccinctTrie& trie(size_t i) const { return writer_.trie(i); }
  const std::vector<uint32_t>& sectionEnds() const { return writer_.sectionEnds(); }
  const std::string& error() const { return writer_.error(); }

 private:
  PhraseTableWriter writer_;
};

}  // namespace cjktable
