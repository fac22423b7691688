#include "engine/cjk/KanaLattice.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kNoWay = std::numeric_limits<double>::infinity();

size_t unitsWithin(const char16_t* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

bool inRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

}  // namespace

bool isKanaLatticeMark(char16_t c) {
  // Hiragana, katakana with ・ and ー, half-width katakana, and the digits of both widths.
  return !(inRange(c, 0x3041, 0x309F) || inRange(c, 0x30A0, 0x30FF) || inRange(c, 0xFF66, 0xFF9F) ||
           inRange(c, u'0', u'9') || inRange(c, 0xFF10, 0xFF19));
}

EngineResult KanaLattice::build(const char16_t* reading, size_t length, uint32_t earlier,
                                uint32_t previous, const JapaneseCostTable& joins,
                                KanaLatticeWords& words, const KanaCostModel& model) {
  nodeCount_ = 0;
  length_ = 0;
  backwardDone_ = false;
  if (reading == nullptr || length == 0 || length > kKanaLatticeLongestReading)
    return kResultBadArgument;
  joins_ = &joins;
  model_ = model;
  beginCaches(joins);
  std::copy_n(reading, length, reading_);
  length_ = length;
  earlier_ = earlier;
  previous_ = previous;
  size_t runEnd = 0;
  for (size_t start = 0; start < length_; ++start) {
    startAt_[start] = static_cast<uint16_t>(nodeCount_);
    if (isKanaLatticeMark(reading_[start])) {
      addMark(start);
      continue;
    }
    // No word spans a mark.
    if (runEnd <= start) {
      runEnd = start;
      while (runEnd < length_ && !isKanaLatticeMark(reading_[runEnd])) ++runEnd;
    }
    const size_t longest = std::min(kKanaLatticeLongestWord, runEnd - start);
    for (size_t span = 1; span <= longest; ++span) addSpanWords(start, span, words);
    const bool oneKanaWord =
        std::any_of(nodes_ + startAt_[start], nodes_ + nodeCount_,
                    [](const Node& node) { return node.end - node.start == 1; });
    if (!oneKanaWord) addUnknownKana(start);
  }
  startAt_[length_] = startAt_[length_ + 1] = static_cast<uint16_t>(nodeCount_);
  indexByEnd();
  forward(words);
  for (uint16_t i = endStart_[length_]; i < endStart_[length_ + 1]; ++i) {
    if (keptCount_[byEnd_[i]] != 0) return kResultSuccess;
  }
  return kResultNotFound;
}

void KanaLattice::addSpanWords(size_t start, size_t length, KanaLatticeWords& words) {
  KanaLatticeWord found[kKanaLatticeSpanWords];
  size_t count = std::min(words.wordsOf(reading_ + start, length, found, kKanaLatticeSpanWords),
                          kKanaLatticeSpanWords);
  // Room stays for an unknown kana at this position and at each one after it.
  const size_t reserved = length_ - start;
  const size_t room =
      kKanaLatticeNodes > nodeCount_ + reserved ? kKanaLatticeNodes - nodeCount_ - reserved : 0;
  if (count > room) {
    std::partial_sort(
        found, found + room, found + count,
        [](const KanaLatticeWord& a, const KanaLatticeWord& b) { return a.cost < b.cost; });
    count = room;
  }
  for (size_t i = 0; i < count; ++i) {
    Node& node = nodes_[nodeCount_++];
    node.word = found[i];
    node.word.text[kKanaLatticeWordUnits - 1] = 0;
    node.start = static_cast<uint8_t>(start);
    node.end = static_cast<uint8_t>(start + length);
    node.mark = false;
  }
}

KanaLatticeWord unknownKanaWord(char16_t kana, const KanaCostModel& model) {
  KanaLatticeWord word;
  word.cost = model.unknownWordCost;
  word.text[0] = kana;
  return word;
}

void KanaLattice::addUnknownKana(size_t start) {
  Node& node = nodes_[nodeCount_++];
  node.word = unknownKanaWord(reading_[start], model_);
  node.start = static_cast<uint8_t>(start);
  node.end = static_cast<uint8_t>(start + 1);
  node.mark = false;
}

void KanaLattice::addMark(size_t start) {
  addUnknownKana(start);
  Node& node = nodes_[nodeCount_ - 1];
  node.word.cost = 0;
  node.mark = true;
}

void KanaLattice::indexByEnd() {
  std::fill(endStart_, endStart_ + length_ + 2, 0);
  for (size_t v = 0; v < nodeCount_; ++v) ++endStart_[nodes_[v].end + 1];
  for (size_t p = 1; p <= length_ + 1; ++p) endStart_[p] += endStart_[p - 1];
  uint16_t filled[kKanaLatticeLongestReading + 1] = {};
  for (size_t v = 0; v < nodeCount_; ++v) {
    const uint8_t end = nodes_[v].end;
    byEnd_[endStart_[end] + filled[end]++] = static_cast<uint16_t>(v);
  }
}

uint32_t KanaLattice::wordBefore(uint16_t node, uint8_t rank) const {
  const Back& back = kept_[node][rank];
  return back.node == kNone ? previous_ : nodes_[back.node].word.id;
}

int32_t KanaLattice::joinCost(uint16_t right, uint16_t left) {
  const uint32_t classes = uint32_t{right} << 16 | left;
  JoinSlot& slot = joinSlots_[(classes * 2654435761U) >> kJoinHashShift];
  if (!slot.filled || slot.classes != classes) {
    slot.classes = classes;
    slot.cost = joins_->joinCost(right, left);
    slot.filled = true;
  }
  return slot.cost;
}

uint64_t KanaLattice::slotHash(uint64_t key) { return key * 0x9E3779B97F4A7C15ULL; }

uint64_t KanaLattice::slotHash(const Context& key) {
  return slotHash(slotHash(uint64_t{key.earlier} << 32 | key.previous) ^ key.word);
}

template <typename Key, typename Value, int kBits>
template <typename Answer>
Value KanaLattice::BuildMemo<Key, Value, kBits>::get(const Key& key, uint32_t stamp,
                                                     Answer answer) {
  const size_t home = slotHash(key) >> (64 - kBits);
  for (size_t at = home; slots_[at].stamp == stamp; at = (at + 1) & (kSlots - 1)) {
    if (slots_[at].key == key) return slots_[at].value;
  }
  const Value value = answer();
  if (full()) return value;
  // The answer may have filled slots of its own: the key goes in the first one free now.
  size_t at = home;
  while (slots_[at].stamp == stamp) at = (at + 1) & (kSlots - 1);
  slots_[at] = {key, stamp, value};
  ++kept_;
  return value;
}

template <typename Key, typename Value, int kBits>
void KanaLattice::BuildMemo<Key, Value, kBits>::begin(uint32_t stamp) {
  kept_ = 0;
  if (stamp == 0) std::fill_n(slots_, kSlots, Slot{});
}

void KanaLattice::beginCaches(const JapaneseCostTable& joins) {
  if (joins.mapping() != joinsMapping_ || joins.mapping() == 0) {
    std::fill_n(joinSlots_, kJoinSlots, JoinSlot{});
    joinsMapping_ = joins.mapping();
  }
  steps_.begin(++stamp_);
  contexts_.begin(stamp_);
  rests_.begin(stamp_);
  if (stamp_ == 0) ++stamp_;
}

double KanaLattice::wordStepCost(uint32_t previous, uint32_t word, KanaLatticeWords& words) {
  return steps_.get(uint64_t{previous} << 32 | word, stamp_,
                    [&] { return words.stepCost(previous, word); });
}

double KanaLattice::cachedContextCost(uint32_t earlier, uint32_t previous, uint32_t word,
                                      KanaLatticeWords& words) {
  return contexts_.get({earlier, previous, word}, stamp_,
                       [&] { return words.contextCost(earlier, previous, word); });
}

double KanaLattice::startCost(uint16_t to, KanaLatticeWords& words) {
  const KanaLatticeWord& next = nodes_[to].word;
  if (nodes_[to].mark)
    return static_cast<double>(joinCost(kJapaneseEdgeClass, next.left)) + next.cost;
  return static_cast<double>(joinCost(kJapaneseEdgeClass, next.left)) + next.cost +
         wordStepCost(previous_, next.id, words) + words.contextCost(earlier_, previous_, next.id);
}

double KanaLattice::stepCost(uint16_t from, uint16_t to, KanaLatticeWords& words) {
  const KanaLatticeWord& before = nodes_[from].word;
  const KanaLatticeWord& next = nodes_[to].word;
  const double join = static_cast<double>(joinCost(before.right, next.left)) + next.cost;
  // A mark costs every path the same; the word after it steps as from the start of a reading.
  if (nodes_[to].mark) return join;
  return join + wordStepCost(before.id, next.id, words);
}

void KanaLattice::keep(uint16_t node, const Back& back) {
  Back* kept = kept_[node];
  uint8_t& count = keptCount_[node];
  size_t at = count;
  while (at > 0 && kept[at - 1].cost > back.cost) --at;
  if (at == kKanaLatticeKeptPaths) return;
  const size_t last = std::min<size_t>(count, kKanaLatticeKeptPaths - 1);
  for (size_t k = last; k > at; --k) kept[k] = kept[k - 1];
  kept[at] = back;
  if (count < kKanaLatticeKeptPaths) ++count;
}

void KanaLattice::forward(KanaLatticeWords& words) {
  for (size_t v = 0; v < nodeCount_; ++v) {
    keptCount_[v] = 0;
    const Node& node = nodes_[v];
    const auto to = static_cast<uint16_t>(v);
    const double end =
        node.end == length_ ? joinCost(node.word.right, kJapaneseEdgeClass) : 0.0;
    if (node.start == 0) {
      keep(to, {startCost(to, words) + end, kNone, 0});
      continue;
    }
    for (uint16_t i = endStart_[node.start]; i < endStart_[node.start + 1]; ++i) {
      const uint16_t from = byEnd_[i];
      if (keptCount_[from] == 0) continue;
      const double step = stepCost(from, to, words) + end;
      // The kept paths of `from` come cheapest first: once one cannot beat the dearest kept path
      // of `to` with the most a context takes off, none after it can.
      for (uint8_t r = 0; r < keptCount_[from]; ++r) {
        double cost = kept_[from][r].cost + step;
        const bool full = keptCount_[v] == kKanaLatticeKeptPaths;
        const double dearest = full ? kept_[v][kKanaLatticeKeptPaths - 1].cost : 0.0;
        if (full && cost - model_.mostContextCost() >= dearest) break;
        cost += cachedContextCost(wordBefore(from, r), nodes_[from].word.id, node.word.id, words);
        if (full && cost >= dearest) continue;
        keep(to, {cost, from, r});
      }
    }
  }
}

void KanaLattice::backward(KanaLatticeWords& words) {
  for (size_t i = nodeCount_; i-- > 0;) {
    const Node& node = nodes_[i];
    rest_[i] = kNoWay;
    next_[i] = kNone;
    if (node.end == length_) {
      rest_[i] = joinCost(node.word.right, kJapaneseEdgeClass);
      continue;
    }
    for (uint16_t w = startAt_[node.end]; w < startAt_[node.end + 1]; ++w) {
      if (rest_[w] == kNoWay) continue;
      const double cost =
          stepCost(static_cast<uint16_t>(i), w, words) + restAfter(node.word.id, w, words).cost;
      if (cost < rest_[i]) {
        rest_[i] = cost;
        next_[i] = w;
      }
    }
  }
  backwardDone_ = true;
}

KanaLattice::Rest KanaLattice::restAfter(uint32_t before, uint16_t to, KanaLatticeWords& words) {
  const Node& node = nodes_[to];
  const Rest plain{rest_[to], next_[to]};
  if (before == 0 || node.word.id == 0 || node.end == length_ || rest_[to] == kNoWay ||
      !words.hasContexts(before, node.word.id)) {
    return plain;
  }
  const uint64_t key = uint64_t{before} << 16 | to;
  if (rests_.full()) return rests_.get(key, stamp_, [&] { return plain; });
  return rests_.get(key, stamp_, [&] {
    Rest best = plain;
    for (uint16_t w = startAt_[node.end]; w < startAt_[node.end + 1]; ++w) {
      if (rest_[w] == kNoWay) continue;
      const double context = cachedContextCost(before, node.word.id, nodes_[w].word.id, words);
      if (context == 0.0) continue;
      const double cost = stepCost(to, w, words) + context + restAfter(node.word.id, w, words).cost;
      if (cost < best.cost) best = {cost, w};
    }
    return best;
  });
}

double KanaLattice::nodesCost(const uint16_t* nodes, size_t count, KanaLatticeWords& words) {
  if (count == 0) return kNoWay;
  double cost = startCost(nodes[0], words);
  for (size_t k = 1; k < count; ++k) {
    const uint32_t earlier = k >= 2 ? nodes_[nodes[k - 2]].word.id : previous_;
    cost +=
        stepCost(nodes[k - 1], nodes[k], words) +
        cachedContextCost(earlier, nodes_[nodes[k - 1]].word.id, nodes_[nodes[k]].word.id, words);
  }
  return cost + joinCost(nodes_[nodes[count - 1]].word.right, kJapaneseEdgeClass);
}

void KanaLattice::tracePath(uint16_t node, uint8_t rank, KanaLatticePath* out) const {
  uint16_t reversed[kKanaLatticeLongestReading];
  uint8_t count = 0;
  out->cost = kept_[node][rank].cost;
  while (node != kNone && count < kKanaLatticeLongestReading) {
    reversed[count++] = node;
    const Back& back = kept_[node][rank];
    node = back.node;
    rank = back.rank;
  }
  out->nodeCount = count;
  for (uint8_t k = 0; k < count; ++k) out->nodes[k] = reversed[count - 1 - k];
}

size_t KanaLattice::bestPaths(KanaLatticePath* out, size_t capacity) const {
  if (out == nullptr || length_ == 0) return 0;
  struct End {
    double cost;
    uint16_t node;
    uint8_t rank;
  };
  End best[kKanaLatticeKeptPaths];
  const size_t wanted = std::min(capacity, kKanaLatticeKeptPaths);
  size_t count = 0;
  for (uint16_t i = endStart_[length_]; i < endStart_[length_ + 1]; ++i) {
    const uint16_t node = byEnd_[i];
    for (uint8_t r = 0; r < keptCount_[node]; ++r) {
      const End end{kept_[node][r].cost, node, r};
      size_t at = count;
      while (at > 0 && best[at - 1].cost > end.cost) --at;
      if (at >= wanted) break;
      for (size_t k = std::min(count, wanted - 1); k > at; --k) best[k] = best[k - 1];
      best[at] = end;
      count = std::min(count + 1, wanted);
    }
  }
  for (size_t k = 0; k < count; ++k) tracePath(best[k].node, best[k].rank, &out[k]);
  return count;
}

size_t KanaLattice::firstWordPaths(KanaLatticeWords& words, KanaLatticePath* out, size_t capacity) {
  if (out == nullptr || length_ == 0 || capacity == 0) return 0;
  if (!backwardDone_) backward(words);
  size_t count = 0;
  for (uint16_t a = startAt_[0]; a < startAt_[1]; ++a) {
    if (rest_[a] == kNoWay) continue;
    KanaLatticePath path;
    uint32_t before = previous_;
    for (uint16_t v = a; v != kNone && path.nodeCount < kKanaLatticeLongestReading;) {
      path.nodes[path.nodeCount++] = v;
      const uint16_t next = restAfter(before, v, words).next;
      before = nodes_[v].word.id;
      v = next;
    }
    path.cost = nodesCost(path.nodes, path.nodeCount, words);
    size_t at = count;
    while (at > 0 && out[at - 1].cost > path.cost) --at;
    if (at >= capacity) continue;
    for (size_t k = std::min(count, capacity - 1); k > at; --k) out[k] = out[k - 1];
    out[at] = path;
    count = std::min(count + 1, capacity);
  }
  return count;
}

bool KanaLattice::wholeReadingCost(uint32_t id, double* cost) const {
  bool found = false;
  if (length_ == 0) return false;
  for (uint16_t a = startAt_[0]; a < startAt_[1]; ++a) {
    // A word that starts the reading has one kept path: its step from the start to the end.
    if (nodes_[a].end != length_ || nodes_[a].word.id != id || keptCount_[a] == 0) continue;
    if (!found || kept_[a][0].cost < *cost) *cost = kept_[a][0].cost;
    found = true;
  }
  return found;
}

double KanaLattice::wordsPathCost(const KanaLatticeWord* words, size_t count,
                                  KanaLatticeWords& source) {
  if (words == nullptr || count == 0) return 0.0;
  double cost = static_cast<double>(joinCost(kJapaneseEdgeClass, words[0].left)) + words[0].cost +
                wordStepCost(previous_, words[0].id, source) +
                source.contextCost(earlier_, previous_, words[0].id);
  for (size_t k = 1; k < count; ++k) {
    const uint32_t earlier = k >= 2 ? words[k - 2].id : previous_;
    cost += static_cast<double>(joinCost(words[k - 1].right, words[k].left)) + words[k].cost +
            wordStepCost(words[k - 1].id, words[k].id, source) +
            cachedContextCost(earlier, words[k - 1].id, words[k].id, source);
  }
  return cost + joinCost(words[count - 1].right, kJapaneseEdgeClass);
}

bool KanaLattice::pathText(const KanaLatticePath& path, char16_t* out, size_t capacity) const {
  if (out == nullptr || capacity == 0) return false;
  size_t used = 0;
  for (uint8_t k = 0; k < path.nodeCount; ++k) {
    const KanaLatticeWord& w = nodes_[path.nodes[k]].word;
    const size_t units = unitsWithin(w.text, kKanaLatticeWordUnits);
    if (used + units >= capacity) {
      out[0] = 0;
      return false;
    }
    std::copy_n(w.text, units, out + used);
    used += units;
  }
  out[used] = 0;
  return true;
}
