// The evaluation set and the figures of kanji_eval, apart from the engine that is measured.
//
// Set file: UTF-8, one item a line, "reading<TAB>surface": the reading in hiragana (ー allowed)
// with the marks a user types among the kana (digits, punctuation, spaces, Latin letters), each
// of them standing in the surface as typed, and the written text expected as the first candidate.
// Blank lines are skipped; a line ending in CR is taken without it.
//
// Figures per group of items: exact top-1 (the first candidate is the surface), top-5 (the
// surface is among the first five candidates), top-10 (among the first ten: the page kanji_eval
// takes, where an order beyond the first five shows) and character accuracy, the sum over the items
// of max(0, n - d) over the sum of n, where n is the surface's length and d the Levenshtein
// distance between the first candidate (empty when there is none) and the surface, both in UTF-16
// units; and the items where the service refused a key or the build of the candidates, scored by
// what they gave all the same.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace kanjieval {

struct Item {
  std::string reading;       // UTF-8, as given
  std::string surface;       // UTF-8, as the candidates are compared
  std::u16string kana;       // the reading, one UTF-16 unit a key
  std::u16string surface16;  // for the character accuracy
};

// Hands each line of an evaluation set to take(line), blank lines skipped and a trailing CR
// dropped; take answers nullptr, or what is wrong with the line, which ends the reading false with
// `error` naming the line.
template <typename Take>
bool readSetLines(std::istream& in, std::string& error, Take take) {
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (const char* wrong = take(line)) {
      error = "line " + std::to_string(number) + ": " + wrong;
      return false;
    }
  }
  return true;
}

// Reads every item of `in`; false with `error` naming the line of the first bad one (no tab,
// an empty field, bytes that are not UTF-8, a reading that holds katakana or kanji, a mark of the
// reading the surface lacks).
bool readSet(std::istream& in, std::vector<Item>* items, std::string& error);

// Levenshtein distance in UTF-16 units.
size_t editDistance(const std::u16string& a, const std::u16string& b);

struct Tally {
  size_t items = 0;
  size_t top1 = 0;
  size_t top5 = 0;
  size_t top10 = 0;
  size_t surfaceUnits = 0;  // sum of n
  size_t matchedUnits = 0;  // sum of max(0, n - d)
  size_t refused = 0;

  double top1Rate() const;
  double top5Rate() const;
  double top10Rate() const;
  double characterAccuracy() const;
};

// Reading lengths in kana (UTF-16 units of the reading), each bucket inclusive.
struct Bucket {
  size_t fewest;
  size_t most;
};
inline constexpr std::array<Bucket, 4> kBuckets{{{5, 9}, {10, 14}, {15, 19}, {20, 25}}};

class Score {
 public:
  // `candidates`: the texts of the first page in order (UTF-8); `refused`: whether the service
  // refused a key or the build. True when the first candidate is the surface.
  bool add(const Item& item, const std::vector<std::string>& candidates, bool refused = false);

  const Tally& overall() const { return overall_; }
  const Tally& bucket(size_t index) const { return buckets_[index]; }
  // Items whose reading falls in no bucket; they count only overall.
  size_t outsideBuckets() const { return outside_; }

 private:
  Tally overall_;
  std::array<Tally, kBuckets.size()> buckets_{};
  size_t outside_ = 0;
};

}  // namespace kanjieval
