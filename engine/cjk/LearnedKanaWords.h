// The user's picked kana conversions as words of the kana lattice (engine/cjk/KanaLattice.h).
//
// A pick is kept in the user dictionary as its kana reading with the words of its conversion
// (EngineCore::addCjkUserWord). Here each kept conversion is read again as a path of the data
// set's words: its reading cut into spans whose words, one after the other, spell the conversion
// (the fewest words that do). Each word of such a path whose text is not its own reading (着い of
// つい, not the ending た) is a learned word of its span's reading, and each two words in a row are
// a learned pair. Wherever the reading of a learned word stands as a span of a later reading, the
// lattice (KanaLatticeCandidates.cpp) makes the word win that span alone, as the whole reading,
// by KanaCostModel::learnedWordCost, where another word won it (a word that won it already keeps
// its cost: picking what a reading gave anyway teaches nothing); and a learned pair's step costs
// KanaCostModel::learnedPairCost less. A pick of 着いた for ついた makes やっとついた やっと着いた.
// A kana word is never learned alone, so that a pick cannot make an ending a word of its own
// elsewhere.
//
// What is learned follows the user dictionary: its owner reads the conversions again whenever
// the dictionary's revision changes (a pick, a reset: `stale`, `begin`, `learn`), so nothing
// survives a factory reset and a restart finds them in the user dictionary's files as every other
// user word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "WordId.h"
#include "engine/cjk/KanaLattice.h"

// The data set's words of reading[0, length), as the lattice takes them.
using KanaSpanWords =
    std::function<const std::vector<KanaLatticeWord>&(const char16_t* reading, size_t length)>;
// The lattice's first conversion of a reading with nothing learned and no words before it.
using KanaFirstConversion = std::function<std::u16string(const std::u16string& reading)>;

class LearnedKanaWords {
 public:
  // Whether the words were learned from another state of the user dictionary (`revision`) or
  // another data set (`dataSet`, any number that changes with it) than these.
  bool stale(uint64_t revision, uint64_t dataSet) const;
  // Forgets what was learned, to learn the conversions of that state and data set.
  void begin(uint64_t revision, uint64_t dataSet);
  // Reads the user's conversion `text` of the kana reading as a path of the data set's words, and
  // whether it teaches anything: a conversion that no path spells, or that the lattice gives the
  // reading anyway (`first`: a default accepted as it stood), teaches nothing. Remembered until
  // the data set changes; call it for every conversion before `learn`, while nothing is learned.
  void weigh(const std::u16string& reading, const std::u16string& text,
             const KanaSpanWords& spanWords, const KanaFirstConversion& first);
  // Learns the words of a conversion weighed before.
  void learn(const std::u16string& reading, const std::u16string& text);

  // Whether `word` was picked for the reading.
  bool isLearned(const char16_t* reading, size_t length, WordId word) const;
  // Whether `next` was picked right after `previous`.
  bool isLearnedPair(WordId previous, WordId next) const;

 private:
  // One word of a conversion's path: its id, the span of the reading it reads and the units of
  // the conversion it spells.
  struct PathWord {
    WordId id = 0;
    size_t start = 0;
    size_t length = 0;
    size_t units = 0;
  };
  struct Weighed {
    std::vector<PathWord> path;  // empty: no path spells the conversion
    bool teaches = false;
  };
  static std::vector<PathWord> pathOf(const std::u16string& reading, const std::u16string& text,
                                      const KanaSpanWords& spanWords);

  bool read_ = false;
  uint64_t revision_ = 0;
  uint64_t dataSet_ = 0;
  std::unordered_map<std::u16string, std::vector<WordId>> words_;
  std::unordered_set<uint64_t> pairs_;
  // The conversions weighed so far, by reading and conversion: a pick reads the others again.
  std::unordered_map<std::u16string, Weighed> weighed_;
};
