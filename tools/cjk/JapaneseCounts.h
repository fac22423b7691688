// The counts of the default Japanese data set: how often each word and each pair of words is met
// in Japanese running text, blended with mecab-ipadic's word costs for the words the text never
// uses.
//
// The running text is counted elsewhere (ja_corpus_tool counts) into two tables:
//   words: surface, reading (hiragana), count          one line each, tab-separated
//   pairs: surface, reading, next surface, next reading, count
// A word's count is its text count times a scale that puts the most frequent word at
// kMostCountedWord (so that learning never overflows a 16-bit count), plus its share of a prior
// mass kPriorWeight times as large as the scaled text: the prior shares follow exp(-(cost -
// kPriorCostBase) / kPriorCostScale) over the word's IPADIC entries (a cost is a negative
// log-probability in units of about a thousandth of a nat). The text is help pages: a heavier prior
// keeps everyday words (私, 交差点) ahead of the help text's homophones. Every word counts at
// least 1. A pair count is its text count on the same scale, so that a pair count over its first
// word's count is the chance of the second word after the first.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "JapaneseDefaultData.h"

namespace cjktable {

inline constexpr uint32_t kMostCountedWord = 30000;
inline constexpr double kPriorCostBase = 3000.0;
inline constexpr double kPriorCostScale = 1200.0;
inline constexpr double kPriorWeight = 5.0;

struct JapaneseTextCounts {
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> words;  // {surface, reading}
  std::map<std::pair<std::u16string, std::u16string>, uint64_t> pairs;  // {surface, next}
};

// Reads the two tables into counts; false with a message naming the file and line of a bad line
// or a file that cannot be read. Readings of the pair table are not kept: pairs are of surfaces.
bool readJapaneseTextCounts(const std::string& wordsPath, const std::string& pairsPath,
                            JapaneseTextCounts* counts, std::string& error);

class JapaneseCountModel {
 public:
  JapaneseCountModel(const std::vector<IpadicEntry>& entries, const JapaneseTextCounts& text);

  // The count of a surface over all its readings.
  uint32_t wordCount(const std::u16string& surface) const;
  // The count of a surface read so (a row of the kana set).
  uint32_t readingCount(const std::u16string& surface, const std::u16string& reading) const;
  // The scaled pairs of the text, at least 1 each.
  std::vector<std::pair<std::pair<std::u16string, std::u16string>, uint32_t>> pairCounts() const;

 private:
  uint32_t blended(uint64_t textCount, double prior) const;

  const JapaneseTextCounts& text_;
  std::map<std::u16string, uint64_t> surfaceText_;
  std::map<std::u16string, double> surfacePrior_;
  std::map<std::pair<std::u16string, std::u16string>, double> readingPrior_;
  double scale_ = 1.0;
  double priorMass_ = 0.0;
};

}  // namespace cjktable
