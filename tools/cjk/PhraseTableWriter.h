// The writer of a converter's data set: one headerless key trie per phrase length
// (base + n + ".dic") and the phrase table file (".iv"). The layout is described at the top of
// PhraseTableWriter.cpp; the engine only reads these files, and rewrites the usage counts.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cjk/Utf16Text.h"
#include "engine/base/FileOrderBytes.h"
#include "trie/SuccinctTrie.h"

namespace cjktable {

// Widths in bytes of a cell (a code of the code block or a usage index) and of a usage table's
// entry count.
struct TableLayout {
  uint8_t cellBytes;
  uint8_t countFieldBytes;
};
inline constexpr TableLayout kChineseLayout{2, 2};
inline constexpr TableLayout kJapaneseLayout{4, 4};

// One phrase under one reading: the key as UTF-8 (Pinyin: ASCII letters), the length of each
// syllable or word in key units (UTF-16 units of the key), the words of the phrase (one per
// syllable) and its frequency. Counts above 0xFFFE seed usage counts of 0xFFFE.
struct WordsRow {
  std::string key;
  std::vector<uint8_t> syllables;
  std::vector<std::u16string> words;
  uint32_t count = 0;
};

// The cell of a word: its entry index in the language dictionary.
using WordCodeOf = std::function<std::optional<uint32_t>(const std::u16string&)>;

class PhraseTableWriter {
 public:
  // Data version 1 makes the small set (4 tries, 5 phrase sections, 2 usage tables), any other
  // the full set (5, 6, 3).
  PhraseTableWriter(uint16_t dataVersion, TableLayout layout);

  uint16_t trieCount() const { return trieCount_; }
  uint16_t tableCount() const { return trieCount_ + 1; }
  uint16_t countTableCount() const { return trieCount_ - 2; }
  uint16_t sectionCount() const { return tableCount() + countTableCount(); }

  // Refuses an empty key, a syllable count of 0 or above trieCount(), syllable lengths that do
  // not add up to the key, a word count that differs from the syllable count, and any row after
  // finish. A phrase given twice under one reading and split keeps the larger count.
  bool add(const WordsRow& row);
  // Builds the tries and the table image. Candidates stand by descending count, rows of equal
  // count in the order they were added.
  bool finish(const WordCodeOf& codeOf);
  // Writes base + n + ".dic" for every trie and the table file, each replaced safely.
  bool write(const std::string& basePath, const std::string& tablePath) const;

  const std::vector<uint8_t>& table() const { return table_; }
  const SuccinctTrie& trie(size_t i) const { return tries_[i]; }
  // After finish: the end offset of each section, in order.
  const std::vector<uint32_t>& sectionEnds() const { return sectionEnds_; }
  const std::string& error() const { return error_; }

 private:
  struct Candidate {
    std::vector<std::u16string> words;
    uint32_t count;
  };
  struct Split {
    std::vector<uint8_t> syllables;
    std::vector<Candidate> candidates;
    uint32_t best = 0;
  };
  struct Entry {
    const Split* split = nullptr;
    uint32_t trie = 0;
    std::optional<uint16_t> extra;
    const std::string* key = nullptr;
  };

  bool fail(std::string message);
  bool buildTries(std::vector<std::unordered_map<std::string, uint32_t>>* ids);
  // The least count that still gets a usage count of its own per length (all of them when the
  // table has room), and how many phrases of exactly that count still get one.
  struct UsageRoom {
    uint32_t least = 0;
    size_t atLeast = SIZE_MAX;
  };
  void reserveUsageRoom();
  uint32_t usageIndex(uint32_t trie, const std::string& key, const Split& split,
                      const Candidate& candidate);
  void putCell(FileOrderWriter& writer, uint32_t cell) const;

  uint16_t trieCount_;
  TableLayout layout_;
  // Per trie: key -> its splits, best first once finished.
  std::vector<std::map<std::string, std::vector<Split>>> keys_;
  std::unique_ptr<SuccinctTrie[]> tries_;
  std::vector<std::vector<uint16_t>> usageCounts_;
  std::vector<UsageRoom> usageRoom_;
  std::map<std::pair<std::pair<uint32_t, std::string>, std::vector<std::u16string>>, uint32_t>
      usageIndexes_;
  std::vector<uint8_t> table_;
  std::vector<uint32_t> sectionEnds_;
  bool finished_ = false;
  std::string error_;
};

}  // namespace cjktable
