// The evaluation set and the figures of zhuyin_eval, apart from the engine that is measured.
//
// Set file (written by zh_corpus_tool evalset): UTF-8, one item a line,
// "kind<TAB>zhuyin<TAB>pinyin<TAB>text": kind "phrase" or "sentence"; the Zhuyin syllables
// separated by single spaces, each with its tone mark (none for the first tone); the Pinyin
// letters likewise; the Traditional text, one character per syllable. Blank lines are skipped; a
// line ending in CR is taken without it.
//
// Figures per kind: exact whole-input top-1 (the first candidate of the whole reading is the
// text), exact greedy commit (taking the first candidate and going on with the syllables after
// it until the reading is used up gives the text) and the character accuracy of the greedy
// result, the sum over the items of max(0, n - d) over the sum of n, where n is the text's length
// and d the Levenshtein distance between the greedy result and the text, in UTF-16 units.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace zhuyineval {

struct Item {
  bool sentence = false;
  std::vector<std::u16string> syllables;  // Zhuyin, as typed
  std::string text;                       // UTF-8, as the candidates are compared
  std::u16string text16;
};

// Reads every item of `in`; false with `error` naming the line of the first bad one (not four
// fields, an unknown kind, an empty syllable or text, bytes that are not UTF-8, a syllable count
// that is not the text's length).
bool readSet(std::istream& in, std::vector<Item>* items, std::string& error);

// The keys that type a syllable: its letters and tone mark, and a space after a syllable without
// one (the first tone).
std::u16string keysOf(const std::u16string& syllable);

struct Tally {
  size_t items = 0;
  size_t whole = 0;
  size_t greedy = 0;
  size_t textUnits = 0;     // sum of n
  size_t matchedUnits = 0;  // sum of max(0, n - d)

  double wholeRate() const;
  double greedyRate() const;
  double characterAccuracy() const;
};

class Score {
 public:
  // `first`: the first candidate of the whole reading; `greedy`: the joined first candidates.
  // True when the greedy result is the text.
  bool add(const Item& item, const std::string& first, const std::string& greedy);

  const Tally& phrases() const { return phrases_; }
  const Tally& sentences() const { return sentences_; }

 private:
  Tally phrases_;
  Tally sentences_;
};

}  // namespace zhuyineval
