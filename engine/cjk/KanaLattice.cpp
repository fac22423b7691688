/*
 * Turns a kana reading into word nodes and ranks the ways of chaining them into whole conversions.
 * build keeps the nodes that end within the prefix shared with the last build and adds the others
 * end by end, each with its cheapest paths from the start. bestPaths and wholeReadingCost read
 * those forward results, while firstWordPaths first runs a backward pass, once per build, and
 * follows it from each node at the start. The passes share the join slots and the stamped memos,
 * so build has to come first, and later calls need the same word source, whose answers may already
 * be stored.
 */
#include "engine/cjk/KanaLattice.h"

#include <algorithm>
#include <limits>

namespace {

// Infinity equals itself exactly, so a plain == finds a node without a way on, and any finite cost
// replaces it.
constexpr double kNoWay = std::numeric_limits<double>::infinity();

// Stops at capacity as well as at a zero, so a text that fills its array is never read past its
// end.
size_t unitsWithin(const char16_t* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return n;
}

bool inRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

}  // namespace

// Judges one UTF-16 unit at a time, so a character outside the basic plane counts as two marks,
// one for each surrogate.
bool isKanaLatticeMark(char16_t c) {
  // Hiragana, katakana with ・ and ー, half-width katakana, and the digits of both widths.
  return !(inRange(c, 0x3041, 0x309F) || inRange(c, 0x30A0, 0x30FF) || inRange(c, 0xFF66, 0xFF9F) ||
           inRange(c, u'0', u'9') || inRange(c, 0xFF10, 0xFF19));
}

EngineResult KanaLattice::build(const char16_t* reading, size_t length, uint32_t earlier,
                                uint32_t previous, const JapaneseCostTable& joins,
                                KanaLatticeWords& words, const KanaCostModel& model) {
  // The backward results hold node indexes of the last build, so they are dropped before any node
  // changes.
  backwardDone_ = false;
  if (reading == nullptr || length == 0 || length > kKanaLatticeLongestReading) {
    // With length_ at 0 the queries return nothing and the next build finds no prefix to keep.
    nodeCount_ = 0;
    length_ = 0;
    return kResultBadArgument;
  }
  const uint64_t revision = words.revision();
  // Runs while the members still describe the last build; once they are overwritten below, the
  // comparison would find the new reading equal to itself.
  const size_t kept = keptKana(reading, length, earlier, previous, joins, revision, model);
  joins_ = &joins;
  model_ = model;
  // Has to come before revision_ is set: it compares the new revision with the last one to decide
  // whether the stored answers still hold.
  beginCaches(joins, revision);
  std::copy_n(reading, length, reading_);
  earlier_ = earlier;
  previous_ = previous;
  revision_ = revision;
  // No node ends at the reading's start.
  endStart_[0] = endStart_[1] = 0;
  // Nodes lie in order of their ends, so cutting the count drops exactly those ending after the
  // kept kana. With kept 2, the nodes ending at 1 or 2 fill [0, endStart_[3]). When the new
  // reading is a prefix of the old one, kept equals length and the loop below adds nothing.
  nodeCount_ = endStart_[kept + 1];
  length_ = length;
  for (size_t end = kept + 1; end <= length_; ++end) {
    addNodesEndingAt(end, words);
    endStart_[end + 1] = static_cast<uint16_t>(nodeCount_);
  }
  for (uint16_t v = endStart_[length_]; v < endStart_[length_ + 1]; ++v) {
    if (keptCount_[v] != 0) return kResultSuccess;
  }
  return kResultNotFound;
}

// Counts the leading units whose nodes can be reused: after かいた, かいて gives 2. A difference in
// anything that costs depend on gives 0, and so does a revision or mapping of 0, since two zeros
// do not prove that the answers are the same.
size_t KanaLattice::keptKana(const char16_t* reading, size_t length, uint32_t earlier,
                             uint32_t previous, const JapaneseCostTable& joins,
                             uint64_t revision, const KanaCostModel& model) const {
  if (length_ == 0 || revision == 0 || revision != revision_ ||
      &joins != joins_ || joins.mapping() == 0 || joins.mapping() != joinsMapping_ ||
      earlier != earlier_ || previous != previous_ || !(model == model_)) {
    return 0;
  }
  size_t same = 0;
  while (same < std::min(length, length_) && reading[same] == reading_[same]) ++same;
  return same;
}

// Tries the one-kana span first, then longer ones reaching back until a mark, the start of the
// reading or the longest word. The forward search runs after the nodes are made and reads
// endStart_ up to a node's start + 1, which is at most end and was filled by the previous round of
// build.
void KanaLattice::addNodesEndingAt(size_t end, KanaLatticeWords& words) {
  const uint16_t first = static_cast<uint16_t>(nodeCount_);
  const size_t last = end - 1;
  if (isKanaLatticeMark(reading_[last])) {
    addMark(last);
  } else {
    // The fallback node guarantees that some node ends here and starts one kana back, so no
    // position is cut off from the start.
    if (!addSpanWords(last, 1, words)) addUnknownKana(last);
    // No word spans a mark.
    for (size_t start = last; start-- > 0 && end - start <= kKanaLatticeLongestWord &&
                              !isKanaLatticeMark(reading_[start]);) {
      addSpanWords(start, end - start, words);
    }
  }
  for (size_t v = first; v < nodeCount_; ++v) {
    Node& node = nodes_[v];
    // Worked out even for a node in mid-reading: if the next reading is shorter, this node may be
    // kept as an ending one without being visited again.
    node.endCost = joinCost(node.word.right, kJapaneseEdgeClass);
    forward(static_cast<uint16_t>(v), words);
  }
}

bool KanaLattice::addSpanWords(size_t start, size_t length, KanaLatticeWords& words) {
  KanaLatticeWord found[kKanaLatticeSpanWords];
  // The clamp keeps count within found even if the source reports more words than it was given
  // room for.
  size_t count = std::min(words.wordsOf(reading_ + start, length, found, kKanaLatticeSpanWords),
                          kKanaLatticeSpanWords);
  // Room stays for a node at each position after the span, of the longest reading: what the
  // nodes ending within a reading's first kana are does not depend on how long it grows.
  const size_t reserved = kKanaLatticeLongestReading - (start + length);
  // Compares before subtracting, because the sizes are unsigned and a full arena would otherwise
  // wrap to a huge room.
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
    // Forces a terminator in the last unit, whatever the source wrote there.
    node.word.text[kKanaLatticeWordUnits - 1] = 0;
    node.start = static_cast<uint8_t>(start);
    node.end = static_cast<uint8_t>(start + length);
    node.mark = false;
  }
  return count != 0;
}

KanaLatticeWord unknownKanaWord(char16_t kana, const KanaCostModel& model) {
  // The text starts zero-filled, so setting its first unit leaves it terminated; the id and both
  // classes keep their defaults.
  KanaLatticeWord word;
  word.cost = model.unknownWordCost;
  word.text[0] = kana;
  return word;
}

void KanaLattice::addUnknownKana(size_t start) {
  // Needs no room check: addSpanWords holds back one node for each position after its span, and
  // this takes the one for its own position.
  Node& node = nodes_[nodeCount_++];
  node.word = unknownKanaWord(reading_[start], model_);
  node.start = static_cast<uint8_t>(start);
  node.end = static_cast<uint8_t>(start + 1);
  node.mark = false;
}

// Takes over the fallback node's id 0 and edge classes, which make the following word step as if
// nothing stood before it, and clears the cost.
void KanaLattice::addMark(size_t start) {
  addUnknownKana(start);
  Node& node = nodes_[nodeCount_ - 1];
  node.word.cost = 0;
  node.mark = true;
}

// A counting sort by start. Starts 0, 0, 1 in a reading of two kana are first counted one slot up
// as 0, 2, 1, 0, and the running sum turns that into 0, 2, 3, 3: start 0 owns [0, 2) and start 1
// owns [2, 3). Nodes of one start stay in index order.
void KanaLattice::indexByStart() {
  std::fill(startAt_, startAt_ + length_ + 2, 0);
  for (size_t v = 0; v < nodeCount_; ++v) ++startAt_[nodes_[v].start + 1];
  for (size_t p = 1; p <= length_ + 1; ++p) startAt_[p] += startAt_[p - 1];
  uint16_t filled[kKanaLatticeLongestReading + 1] = {};
  for (size_t v = 0; v < nodeCount_; ++v) {
    const uint8_t start = nodes_[v].start;
    byStart_[startAt_[start] + filled[start]++] = static_cast<uint16_t>(v);
  }
}

// The word standing before the node on its kept path of this rank. A path that begins with the
// node has the word before the reading there.
uint32_t KanaLattice::wordBefore(uint16_t node, uint8_t rank) const {
  const Back& back = kept_[node][rank];
  return back.node == kNone ? previous_ : nodes_[back.node].word.id;
}

int32_t KanaLattice::joinCost(uint16_t right, uint16_t left) {
  const uint32_t classes = uint32_t{right} << 16 | left;
  // The shift leaves the top 12 bits of the 32-bit product, one of 4096 slots. The filled flag is
  // needed because the class pair 0, 0 has the same key as an empty slot.
  JoinSlot& slot = joinSlots_[(classes * 2654435761U) >> kJoinHashShift];
  if (!slot.filled || slot.classes != classes) {
    slot.classes = classes;
    slot.cost = joins_->joinCost(right, left);
    slot.filled = true;
  }
  return slot.cost;
}

uint64_t KanaLattice::slotHash(uint64_t key) { return key * 0x9E3779B97F4A7C15ULL; }

// The two earlier words are spread by one multiplication before the third is mixed in, and a
// second one carries the third word's bits up to the top bits that choose the slot.
uint64_t KanaLattice::slotHash(const Context& key) {
  return slotHash(slotHash(uint64_t{key.earlier} << 32 | key.previous) ^ key.word);
}

// Probes from the key's home slot to the first slot with another stamp, wrapping at the end. The
// probe ends because full() stops new keys at three quarters, which leaves free slots.
template <typename Key, typename Value, int kBits>
template <typename Answer>
Value KanaLattice::BuildMemo<Key, Value, kBits>::get(const Key& key, uint32_t stamp,
                                                     Answer answer) {
  const size_t home = slotHash(key) >> (64 - kBits);
  for (size_t at = home; slots_[at].stamp == stamp; at = (at + 1) & (kSlots - 1)) {
    if (slots_[at].key == key) return slots_[at].value;
  }
  const Value value = answer();
  // Checked after the answer, since a recursive answer may itself have used up the last places.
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
  // After the counter wraps, old slots could carry a number that is about to be used again, so
  // they are wiped; callers then move on to 1, as 0 marks an unused slot.
  if (stamp == 0) std::fill_n(slots_, kSlots, Slot{});
}

void KanaLattice::beginCaches(const JapaneseCostTable& joins, uint64_t revision) {
  if (joins.mapping() != joinsMapping_ || joins.mapping() == 0) {
    std::fill_n(joinSlots_, kJoinSlots, JoinSlot{});
    joinsMapping_ = joins.mapping();
  }
  // revision_ starts at 0, so the first build always enters here and the stamp leaves 0 before a
  // memo is read. The three memos share one stamp and therefore restart together, even if only one
  // is half full.
  if (revision == 0 || revision != revision_ || steps_.halfFull() || contexts_.halfFull() ||
      contextsAfter_.halfFull()) {
    steps_.begin(++answersStamp_);
    contexts_.begin(answersStamp_);
    contextsAfter_.begin(answersStamp_);
    if (answersStamp_ == 0) ++answersStamp_;
  }
  // Renewed at each build, unlike the others: its keys hold node indexes and its values are ways
  // to the end, and both change with the reading.
  rests_.begin(++stamp_);
  if (stamp_ == 0) ++stamp_;
}

double KanaLattice::wordStepCost(uint32_t previous, uint32_t word, KanaLatticeWords& words) {
  return steps_.get(uint64_t{previous} << 32 | word, answersStamp_,
                    [&] { return words.stepCost(previous, word); });
}

double KanaLattice::cachedContextCost(uint32_t earlier, uint32_t previous, uint32_t word,
                                      KanaLatticeWords& words) {
  return contexts_.get({earlier, previous, word}, answersStamp_,
                       [&] { return words.contextCost(earlier, previous, word); });
}

bool KanaLattice::cachedHasContexts(uint32_t earlier, uint32_t previous, KanaLatticeWords& words) {
  return contextsAfter_.get(uint64_t{earlier} << 32 | previous, answersStamp_,
                            [&] { return words.hasContexts(earlier, previous); });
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
  // The cast comes first so that the sum is made in double and cannot overflow a 32-bit integer.
  const double join = static_cast<double>(joinCost(before.right, next.left)) + next.cost;
  // A mark costs every path the same; the word after it steps as from the start of a reading.
  if (nodes_[to].mark) return join;
  return join + wordStepCost(before.id, next.id, words);
}

// Inserts into a list sorted by cost. A path that ties goes behind those already kept, and one
// dearer than a full list is dropped. With 3 kept, the shift starts at index 3 and the list grows;
// with 8 it starts at 7 and the dearest falls out.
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

void KanaLattice::forward(uint16_t to, KanaLatticeWords& words) {
  const Node& node = nodes_[to];
  keptCount_[to] = 0;
  if (node.start == 0) {
    keep(to, {startCost(to, words), kNone, 0});
    return;
  }
  for (uint16_t from = endStart_[node.start]; from < endStart_[node.start + 1]; ++from) {
    if (keptCount_[from] == 0) continue;
    const double step = stepCost(from, to, words);
    // The kept paths of `from` come cheapest first: once one cannot beat the dearest kept path
    // of `to` with the most a context takes off, none after it can.
    for (uint8_t r = 0; r < keptCount_[from]; ++r) {
      double cost = kept_[from][r].cost + step;
      const bool full = keptCount_[to] == kKanaLatticeKeptPaths;
      const double dearest = full ? kept_[to][kKanaLatticeKeptPaths - 1].cost : 0.0;
      // With the default model a context takes off at most 1500 + 1500 = 3000. A path at 9000
      // against a dearest of 5800 could at best reach 6000, so the search stops here without
      // asking the source.
      if (full && cost - model_.mostContextCost() >= dearest) break;
      cost += cachedContextCost(wordBefore(from, r), nodes_[from].word.id, node.word.id, words);
      if (full && cost >= dearest) continue;
      keep(to, {cost, from, r});
    }
  }
}

// Fills rest_ and next_ for each node as if the word before it were unknown; restAfter adds what
// that word changes. A node's successors start where it ends, later than its own start, so their
// results are ready.
void KanaLattice::backward(KanaLatticeWords& words) {
  indexByStart();
  // Latest start first: the nodes a node goes on to are done before it.
  for (size_t k = nodeCount_; k-- > 0;) {
    const uint16_t i = byStart_[k];
    const Node& node = nodes_[i];
    rest_[i] = kNoWay;
    next_[i] = kNone;
    if (node.end == length_) {
      rest_[i] = node.endCost;
      continue;
    }
    for (uint16_t s = startAt_[node.end]; s < startAt_[node.end + 1]; ++s) {
      const uint16_t w = byStart_[s];
      if (rest_[w] == kNoWay) continue;
      const double cost = stepCost(i, w, words) + restAfter(node.word.id, w, words).cost;
      if (cost < rest_[i]) {
        rest_[i] = cost;
        next_[i] = w;
      }
    }
  }
  backwardDone_ = true;
}

// Starts from the plain way on and looks for a cheaper one among the successors that have a
// context. The recursion ends because each step moves to a node that starts later.
KanaLattice::Rest KanaLattice::restAfter(uint32_t before, uint16_t to, KanaLatticeWords& words) {
  const Node& node = nodes_[to];
  const Rest plain{rest_[to], next_[to]};
  if (before == 0 || node.word.id == 0 || node.end == length_ || rest_[to] == kNoWay ||
      !cachedHasContexts(before, node.word.id, words)) {
    return plain;
  }
  const uint64_t key = uint64_t{before} << 16 | to;
  // The memo keeps the recursion from repeating the same subpaths. Once it is full, a stored key
  // still gets its value, while a new one settles for the plain way instead of recursing without
  // storage.
  if (rests_.full()) return rests_.get(key, stamp_, [&] { return plain; });
  return rests_.get(key, stamp_, [&] {
    Rest best = plain;
    for (uint16_t s = startAt_[node.end]; s < startAt_[node.end + 1]; ++s) {
      const uint16_t w = byStart_[s];
      if (rest_[w] == kNoWay) continue;
      const double context = cachedContextCost(before, node.word.id, nodes_[w].word.id, words);
      // Without a context this successor costs what backward already weighed in rest_[to], so it
      // cannot beat plain.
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
    // For nodes a, b, c, the step to b has the word before the reading as its earlier word, and
    // the step to c has a.
    const uint32_t earlier = k >= 2 ? nodes_[nodes[k - 2]].word.id : previous_;
    cost +=
        stepCost(nodes[k - 1], nodes[k], words) +
        cachedContextCost(earlier, nodes_[nodes[k - 1]].word.id, nodes_[nodes[k]].word.id, words);
  }
  return cost + joinCost(nodes_[nodes[count - 1]].word.right, kJapaneseEdgeClass);
}

// Follows the back links from the last node, so c, b, a is collected and then turned round to a,
// b, c. Node and rank have to be taken from the same link, as the rank counts within the node it
// names. Each node covers at least one unit, so the array holds the longest path.
void KanaLattice::tracePath(uint16_t node, uint8_t rank, KanaLatticePath* out) const {
  uint16_t reversed[kKanaLatticeLongestReading];
  uint8_t count = 0;
  out->cost = kept_[node][rank].cost + nodes_[node].endCost;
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
  for (uint16_t node = endStart_[length_]; node < endStart_[length_ + 1]; ++node) {
    for (uint8_t r = 0; r < keptCount_[node]; ++r) {
      const End end{kept_[node][r].cost + nodes_[node].endCost, node, r};
      size_t at = count;
      while (at > 0 && best[at - 1].cost > end.cost) --at;
      // The node's later ranks cost no less and share its endCost, so they cannot place either. A
      // capacity of 0 also leaves here, before wanted - 1 could wrap.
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
  for (uint16_t s = startAt_[0]; s < startAt_[1]; ++s) {
    const uint16_t a = byStart_[s];
    if (rest_[a] == kNoWay) continue;
    KanaLatticePath path;
    uint32_t before = previous_;
    for (uint16_t v = a; v != kNone && path.nodeCount < kKanaLatticeLongestReading;) {
      path.nodes[path.nodeCount++] = v;
      // Asked while before still names the word ahead of v; moving before on first would look up
      // the wrong pair.
      const uint16_t next = restAfter(before, v, words).next;
      before = nodes_[v].word.id;
      v = next;
    }
    path.cost = nodesCost(path.nodes, path.nodeCount, words);
    size_t at = count;
    while (at > 0 && out[at - 1].cost > path.cost) --at;
    // Goes on instead of stopping, because first words come in no order of cost and a later one
    // may still place.
    if (at >= capacity) continue;
    for (size_t k = std::min(count, capacity - 1); k > at; --k) out[k] = out[k - 1];
    out[at] = path;
    count = std::min(count + 1, capacity);
  }
  return count;
}

// Leaves *cost untouched when nothing matches; found keeps the caller's initial value out of the
// comparison.
bool KanaLattice::wholeReadingCost(uint32_t id, double* cost) const {
  bool found = false;
  if (length_ == 0) return false;
  for (uint16_t a = endStart_[length_]; a < endStart_[length_ + 1]; ++a) {
    // A word that starts the reading has one kept path: its step from the start.
    if (nodes_[a].start != 0 || nodes_[a].word.id != id || keptCount_[a] == 0) continue;
    const double whole = kept_[a][0].cost + nodes_[a].endCost;
    if (!found || whole < *cost) *cost = whole;
    found = true;
  }
  return found;
}

// Adds up the same terms as nodesCost, but from the words themselves, so they need not be nodes of
// the lattice. None is treated as a mark. It relies on an accepted build for the join table and
// the two words before the reading.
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
    // Equality fails too, since the terminator needs a unit: with capacity 5, 3 used and 2 more
    // would leave none. A failed call leaves an empty string, not a cut-off text.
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
