// The user's picked kana conversions as words of the kana lattice (engine/cjk/KanaLattice.h).
//
// A pick is kept in the user dictionary as its kana reading with the words of its conversion
// (EngineCore::addCjkUserWord). Here each kept conversion is read again as a path of the data
// set's words: its reading cut into spans whose words, one after the other, spell the conversion
// (the cheapest such path by the words' costs and joins, as the lattice reads it: 今日 は ごみ の
// 日 です, not 今日 はご みの 日 です). Each word of such a path whose text is not its own reading
// (着い of つい, not the ending た) is a learned word of its span's reading; each two words in a
// row and each three are a learned pair and a learned triple, where one of them at least is such a
// word (a run of endings and particles spelt as typed, し て い, is what every reading holds: as a
// learned triple it took 指定 of していを in other sentences).
//
// Wherever the reading of a learned word stands as a span of a later reading, the lattice
// (KanaLatticeCandidates.cpp) makes the word win that span alone, as the whole reading, by
// KanaCostModel::learnedWordCost, where another word won it (a word that won it already keeps its
// cost: picking what a reading gave anyway teaches nothing); a learned pair's step costs
// KanaCostModel::learnedPairCost less, and the step to the last word of a learned triple after
// the two before it KanaCostModel::learnedTripleCost less. A pick of 着いた for ついた makes
// やっとついた やっと着いた; a pick of several words wins its own reading again by its words,
// pairs and triples, and carries them into the sentences that hold them (また後でかけ直します).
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
// What the cost table adds where a word of right class `right` meets one of left class `left`.
using KanaJoinCost = std::function<int32_t(uint16_t right, uint16_t left)>;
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
             const KanaSpanWords& spanWords, const KanaFirstConversion& first,
             const KanaJoinCost& joins);
  // Learns the words of a conversion weighed before.
  void learn(const std::u16string& reading, const std::u16string& text);
  // Whether a path of the data set's words spells the conversion weighed before: what the lattice
  // can give the reading. One it cannot (a name the user made up, a spelling no word has) is
  // nowhere among the lattice's conversions, and only the user's word of the reading offers it.
  bool spells(const std::u16string& reading, const std::u16string& text) const;

  // Whether `word` was picked for the reading.
  bool isLearned(const char16_t* reading, size_t length, WordId word) const;
  // Whether `next` was picked right after `previous`.
  bool isLearnedPair(WordId previous, WordId next) const;
  // Whether `word` was picked right after `earlier` and `previous`, in that order.
  bool isLearnedTriple(WordId earlier, WordId previous, WordId word) const;
  // Whether any word was picked right after `earlier` and `previous`.
  bool hasLearnedTriplesAfter(WordId earlier, WordId previous) const;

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
                                      const KanaSpanWords& spanWords, const KanaJoinCost& joins);

  bool read_ = false;
  uint64_t revision_ = 0;
  uint64_t dataSet_ = 0;
  std::unordered_map<std::u16string, std::vector<WordId>> words_;
  std::unordered_set<uint64_t> pairs_;
  // The learned triples, and the two words each begins with.
  struct Triple {
    WordId earlier = 0;
    WordId previous = 0;
    WordId word = 0;
    bool operator==(const Triple&) const = default;
  };
  struct TripleHash {
    size_t operator()(const Triple& t) const;
  };
  std::unordered_set<Triple, TripleHash> triples_;
  std::unordered_set<uint64_t> tripleStarts_;
  // The conversions weighed so far, by reading and conversion: a pick reads the others again.
  std::unordered_map<std::u16string, Weighed> weighed_;
};
