#include "engine/cjk/LearnedKanaWords.h"

#include <algorithm>

namespace {

uint64_t pairKey(WordId a, WordId b) { return uint64_t{a} << 32 | b; }

std::u16string conversionKey(const std::u16string& reading, const std::u16string& text) {
  std::u16string key(reading);
  key += u'\x01';
  key += text;
  return key;
}

}  // namespace

size_t LearnedKanaWords::TripleHash::operator()(const Triple& t) const {
  return std::hash<uint64_t>()(pairKey(t.earlier, t.previous) * 0x9E3779B97F4A7C15ULL ^ t.word);
}

bool LearnedKanaWords::stale(uint64_t revision, uint64_t dataSet) const {
  return !read_ || revision != revision_ || dataSet != dataSet_;
}

void LearnedKanaWords::begin(uint64_t revision, uint64_t dataSet) {
  if (dataSet != dataSet_) weighed_.clear();
  read_ = true;
  revision_ = revision;
  dataSet_ = dataSet;
  words_.clear();
  pairs_.clear();
  triples_.clear();
  tripleStarts_.clear();
}

// The cheapest path of data-set words that reads `reading` and spells `text`, by the words' costs
// and the joins between them, as the lattice costs a path (the context counts left out); empty
// when there is none. The states are (kana read, units spelt); each word read moves forward in
// both, so one pass in reading order settles them. A state keeps the cheapest way into it, whose
// last word's class the next join starts from.
std::vector<LearnedKanaWords::PathWord> LearnedKanaWords::pathOf(const std::u16string& reading,
                                                                 const std::u16string& text,
                                                                 const KanaSpanWords& spanWords,
                                                                 const KanaJoinCost& joins) {
  std::vector<PathWord> path;
  const size_t n = reading.size();
  const size_t m = text.size();
  struct Reached {
    bool seen = false;
    int64_t cost = 0;
    uint16_t right = kJapaneseEdgeClass;
    size_t from = 0;  // the state before, as reading position x (m + 1) + text position
    PathWord word;
  };
  std::vector<Reached> reached((n + 1) * (m + 1));
  reached[0].seen = true;
  for (size_t state = 0; state + 1 < reached.size(); ++state) {
    if (!reached[state].seen) continue;
    const size_t i = state / (m + 1);
    const size_t t = state % (m + 1);
    const auto step = [&](const KanaLatticeWord& word, size_t length) {
      const size_t units = std::char_traits<char16_t>::length(word.text);
      if (units == 0 || t + units > m || text.compare(t, units, word.text, units) != 0) return;
      const size_t next = (i + length) * (m + 1) + t + units;
      const bool last = next + 1 == reached.size();
      const int64_t cost = reached[state].cost + joins(reached[state].right, word.left) +
                           word.cost + (last ? joins(word.right, kJapaneseEdgeClass) : 0);
      Reached& to = reached[next];
      if (to.seen && to.cost <= cost) return;
      to = {true, cost, word.right, state, {word.id, i, length, units}};
    };
    for (size_t length = 1; length <= std::min(kKanaLatticeLongestWord, n - i); ++length) {
      const std::vector<KanaLatticeWord>& words = spanWords(reading.data() + i, length);
      for (const KanaLatticeWord& word : words) step(word, length);
      // A kana no word reads alone (a digit, a rare kana) stands for itself, as in the lattice.
      if (length == 1 && words.empty()) step(unknownKanaWord(reading[i]), 1);
    }
  }
  if (!reached.back().seen) return path;
  for (size_t state = reached.size() - 1; state != 0; state = reached[state].from)
    path.push_back(reached[state].word);
  std::reverse(path.begin(), path.end());
  return path;
}

void LearnedKanaWords::weigh(const std::u16string& reading, const std::u16string& text,
                             const KanaSpanWords& spanWords, const KanaFirstConversion& first,
                             const KanaJoinCost& joins) {
  const auto [at, added] = weighed_.try_emplace(conversionKey(reading, text));
  if (!added) return;
  at->second.path = pathOf(reading, text, spanWords, joins);
  at->second.teaches = !at->second.path.empty() && first(reading) != text;
}

void LearnedKanaWords::learn(const std::u16string& reading, const std::u16string& text) {
  const auto found = weighed_.find(conversionKey(reading, text));
  if (found == weighed_.end()) return;
  if (!found->second.teaches) return;
  const std::vector<PathWord>& path = found->second.path;
  // Whether each word is spelt otherwise than its kana are read.
  std::vector<bool> converted(path.size());
  size_t spelt = 0;
  for (size_t k = 0; k < path.size(); ++k) {
    const PathWord& word = path[k];
    converted[k] = text.compare(spelt, word.units, reading, word.start, word.length) != 0;
    spelt += word.units;
  }
  // A kana no word reads (id 0) is no context: the lattice steps from it as from the reading's
  // start, so a pair or triple with it would follow every start.
  const auto known = [&](size_t from, size_t to) {
    return std::all_of(path.begin() + from, path.begin() + to + 1,
                       [](const PathWord& w) { return w.id != 0; });
  };
  for (size_t k = 0; k < path.size(); ++k) {
    const PathWord& word = path[k];
    if (k != 0 && (converted[k - 1] || converted[k]) && known(k - 1, k))
      pairs_.insert(pairKey(path[k - 1].id, word.id));
    if (k >= 2 && (converted[k - 2] || converted[k - 1] || converted[k]) && known(k - 2, k)) {
      triples_.insert({path[k - 2].id, path[k - 1].id, word.id});
      tripleStarts_.insert(pairKey(path[k - 2].id, path[k - 1].id));
    }
    if (!converted[k]) continue;
    std::vector<WordId>& learned = words_[reading.substr(word.start, word.length)];
    if (std::find(learned.begin(), learned.end(), word.id) == learned.end())
      learned.push_back(word.id);
  }
}

bool LearnedKanaWords::spells(const std::u16string& reading, const std::u16string& text) const {
  const auto found = weighed_.find(conversionKey(reading, text));
  return found != weighed_.end() && !found->second.path.empty();
}

bool LearnedKanaWords::isLearned(const char16_t* reading, size_t length, WordId word) const {
  if (words_.empty()) return false;
  const auto found = words_.find(std::u16string(reading, length));
  return found != words_.end() &&
         std::find(found->second.begin(), found->second.end(), word) != found->second.end();
}

bool LearnedKanaWords::isLearnedPair(WordId previous, WordId next) const {
  return pairs_.count(pairKey(previous, next)) != 0;
}

bool LearnedKanaWords::isLearnedTriple(WordId earlier, WordId previous, WordId word) const {
  return !triples_.empty() && triples_.count({earlier, previous, word}) != 0;
}

bool LearnedKanaWords::hasLearnedTriplesAfter(WordId earlier, WordId previous) const {
  return tripleStarts_.count(pairKey(earlier, previous)) != 0;
}
