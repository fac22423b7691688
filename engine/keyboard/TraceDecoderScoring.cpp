// TraceDecoder: aligning a word's key path with the trace's anchors.
//
// The local cost of pairing anchor key K with letter key W comes from their relation: 0.0 the
// same key, 0.2 row neighbours, 0.3 neighbours in adjacent rows (both less as the point where the
// trace met K lies nearer W than K's centre does), else 1.0 unless the trace passed W between two
// anchors (then as little as 0) or K lies between W and the previous letter's key (0.4). Weak
// corners (cosine below -0.75) halve the cost, since a shallow turn places its anchor loosely.
// The total is accumulated by dynamic time warping within a band around the diagonal; cells
// outside the band or past the tolerance cost 1.0 without evaluation.
#include <algorithm>
#include <cmath>

#include "TraceDecoder.h"

namespace {

// Cost of pairing keys by relation code 0 to 4.
constexpr float kRelationCost[5] = {0.0f, 0.2f, 0.3f, 1.0f, 1.0f};
constexpr float kWeakCorner = -0.75f;

int32_t relationIndex(int32_t relation) {
  return relation >= 0 && relation <= 4 ? relation : kKeyRelationOther;
}

}  // namespace

// Keeps the first and last entries of scoredPath_ and the inner ones that traceKeepsTurn accepts,
// judged from the step into the key and the step out of it. Each optional entry copied gets a mark
// with a best cost of 1.0, which rescoreWithoutOptional lowers later. A single entry is copied
// once.
void TraceDecoder::reduceScoredPath() {
  reducedPath_.clear();
  marks_.clear();
  const size_t s = scoredPath_.size();
  if (s == 0) {
    reducedLength_ = 0;
    return;
  }
  const auto append = [this](const KeyPathEntry& entry) {
    reducedPath_.push_back(entry);
    if (entry.optional != 0) {
      marks_.push_back({static_cast<int32_t>(reducedPath_.size() - 1), 1.0f});
    }
  };
  append(scoredPath_[0]);
  if (s >= 2) {
    const auto offset = [this](size_t from, size_t to, float* x, float* y) {
      *x = static_cast<float>(scoredPath_[to].key->left) -
           static_cast<float>(scoredPath_[from].key->left);
      *y = static_cast<float>(scoredPath_[to].key->top) -
           static_cast<float>(scoredPath_[from].key->top);
    };
    float dx = 0, dy = 0;
    offset(0, 1, &dx, &dy);
    for (size_t i = 0; i + 1 < s; ++i) {
      const float px = dx, py = dy;
      offset(i, i + 1, &dx, &dy);
      if (i >= 1 && traceKeepsTurn(px, py, dx, dy)) append(scoredPath_[i]);
    }
    append(scoredPath_[s - 1]);
  }
  reducedLength_ = reducedPath_.size();
}

// Plain table cost, without the reductions of cellCost. Indices past either end cost 1.0, so
// cellCost can look at the next anchor and the next two entries without checking bounds.
float TraceDecoder::anchorCost(int64_t anchor, int64_t entry) const {
  if (anchor < 0 || entry < 0 || static_cast<uint64_t>(anchor) >= shape_.anchorCount() ||
      static_cast<uint64_t>(entry) >= reducedLength_) {
    return 1.0f;
  }
  const int32_t relation =
      geometry_->keyRelation(shape_.anchors()[anchor].key, reducedPath_[entry].key);
  return kRelationCost[relationIndex(relation)];
}

// Tries at most the two key runs before the anchor's own run, and only those after the previous
// anchor's run. With the previous anchor on run 3 and this one on run 6, runs 5 and 4 are tried;
// with 4 and 6 only run 5.
bool TraceDecoder::passedJustBefore(int64_t anchor, const KeyRect* key) const {
  if (anchor <= 0 || static_cast<uint64_t>(anchor) >= shape_.anchorCount()) return false;
  const int32_t p = shape_.anchors()[anchor - 1].runIndex;
  const int32_t q = shape_.anchors()[anchor].runIndex;
  if (p >= q - 1) return false;
  if (shape_.keyRuns()[q - 1].key == key) return true;
  if (p >= q - 2) return false;
  return shape_.keyRuns()[q - 2].key == key;
}

float TraceDecoder::betweenAnchorsCost(const KeyRect* key, int64_t from, int64_t to) const {
  float cost = 0.5f;
  const int32_t first = shape_.anchors()[from].runIndex;
  const int32_t last = shape_.anchors()[to].runIndex;
  for (int32_t run = first + 1; run < last; ++run) {
    const int32_t relation = geometry_->keyRelation(shape_.keyRuns()[run].key, key);
    if (relation == kKeyRelationSamePosition) return 0.0f;
    if (relation == kKeyRelationRowNeighbour) cost = std::min(cost, 0.2f);
    if (relation == kKeyRelationAdjacentRow) cost = std::min(cost, 0.3f);
  }
  return cost;
}

// A key at the place of either end does not count. Ends in one row span a box without height, so k
// must instead be one row off and strictly between them: with lefts 100 and 300, a k at 200 in the
// next row passes and one at 100 does not.
bool TraceDecoder::liesBetween(const KeyRect* k, const KeyRect* w, const KeyRect* v) {
  if ((k->left == w->left && k->top == w->top) || (k->left == v->left && k->top == v->top)) {
    return false;
  }
  if (w->top == v->top) {
    const int64_t rowGap = static_cast<int64_t>(k->row) - static_cast<int64_t>(v->row);
    const int32_t low = std::min(w->left, v->left);
    const int32_t high = std::max(w->left, v->left);
    return (rowGap == 1 || rowGap == -1) && k->left > low && k->left < high;
  }
  return k->left >= std::min(w->left, v->left) && k->left <= std::max(w->left, v->left) &&
         k->top >= std::min(w->top, v->top) && k->top <= std::max(w->top, v->top);
}

// Matrix cells count from 1, anchors and entries from 0, hence a and b. The kind records the rule
// that set the cost: 1 same key, 2 and 3 neighbours, 4 and 5 the same at a weak corner, 6 and 7 a
// key passed just before the anchor, 8 and 9 unrelated keys. The cell's bestNeighbour must be set
// before the call, because adjustCost reads it.
void TraceDecoder::cellCost(uint64_t c, uint64_t r, int mode, double* cost, int32_t* kind) const {
  const int64_t a = static_cast<int64_t>(c) - 1;
  const int64_t b = static_cast<int64_t>(r) - 1;
  const TraceKeyPoint& anchor = shape_.anchors()[a];
  const KeyRect* k = anchor.key;
  const KeyRect* w = reducedPath_[b].key;
  const bool weak = anchor.weight < kWeakCorner;
  const bool lastEntry = static_cast<uint64_t>(b) + 1 == reducedLength_;
  const int32_t relation = relationIndex(geometry_->keyRelation(k, w));
  if (relation == kKeyRelationSamePosition) {
    *cost = 0.0;
    *kind = 1;
  } else if (relation == kKeyRelationRowNeighbour || relation == kKeyRelationAdjacentRow) {
    const bool row = relation == kKeyRelationRowNeighbour;
    *cost = (row ? (weak ? 0.1 : 0.2) : (weak ? 0.15 : 0.3)) * traceReachShare(anchor, w);
    *kind = row ? (weak ? 4 : 2) : (weak ? 5 : 3);
    if ((!lastEntry || mode == 1) && passedJustBefore(a, w)) {
      *cost = 0.1;
      *kind = row ? 6 : 7;
    }
  } else {
    float x = 1.0f, y = 1.0f;
    if (a >= 1 && mode == 1 && lastEntry) x = betweenAnchorsCost(w, a - 1, a);
    // The anchor seems to belong to a later letter: the next entry is at least a neighbour, or the
    // one after it is the same key. Then w may have been crossed without a turn since the previous
    // anchor.
    if (a >= 1 && (anchorCost(a, b + 1) < 1.0f || anchorCost(a, b + 2) <= 0.0f)) {
      x = betweenAnchorsCost(w, a - 1, a);
      const KeyRect* before = shape_.anchors()[a - 1].key;
      if (x == 0.0f && before->top == w->top && w->top == k->top) x = 0.2f;
    }
    // Here the anchor is the surplus one: the next anchor fits w, and k lies on the way there from
    // the previous letter.
    if (b >= 1 && anchorCost(a + 1, b) < 1.0f && liesBetween(k, w, reducedPath_[b - 1].key)) {
      y = 0.4f;
    }
    float chosen = std::min(x, y);
    *kind = x == chosen ? 8 : 9;
    if (weak) chosen /= 2.0f;
    *cost = chosen;
  }
  if (a == 0 && b == 0 && *cost > 0.0 && shape_.keyRunCount() >= 2 && shape_.briefFirstKey() &&
      shape_.keyRuns()[1].key == w) {
    *cost = 0.0;
  }
  *cost = adjustCost(c, r, *kind, *cost);
}

// Corrects a cost by how the best path reached the cell. The exact float comparisons work because
// bestNeighbour is a copy of one of the neighbouring totals.
double TraceDecoder::adjustCost(uint64_t c, uint64_t r, int32_t kind, double cost) const {
  const DtwMatrix& m = matrix_;
  const float best = m.at(c, r).bestNeighbour;
  if (kind == 1) {
    // The best path stayed on this anchor for the two entries before, so a third entry pays 0.2
    // more. The next test does the same for a third anchor on one entry.
    if (c >= 2 && r >= 3 && (m.at(c, r - 1).kind == 1 || m.at(c, r - 2).kind == 1) &&
        best == m.at(c, r - 1).total && m.at(c, r - 1).bestNeighbour == m.at(c, r - 2).total) {
      return cost + 0.2;
    }
    if (c >= 3 && r >= 2 && (m.at(c - 1, r).kind == 1 || m.at(c - 2, r).kind == 1) &&
        best == m.at(c - 1, r).total && m.at(c - 1, r).bestNeighbour == m.at(c - 2, r).total) {
      return cost + 0.2;
    }
    return cost;
  }
  // The path comes only from the left, where the previous anchor was costed by rule 8, so a fixed
  // 0.5 replaces this cell's own cost.
  if (m.at(c - 1, r).kind == 8 && best == m.at(c - 1, r).total && best != m.at(c, r - 1).total &&
      best != m.at(c - 1, r - 1).total) {
    return 0.5;
  }
  return cost;
}

// Fills the rows from startRow on and returns the last one filled; earlier rows are taken as still
// valid. Mode 0 reads the score at the last column, so the whole trace is used. Mode 1 takes the
// cheapest column of the last row, so the path may end before the trace does.
uint64_t TraceDecoder::fill(uint64_t startRow, int mode, float* result, int32_t* bestColumn) {
  const uint64_t nc = shape_.anchorCount() + 1;
  const uint64_t nr = reducedLength_ + 1;
  uint64_t lastRow = startRow > 0 ? startRow - 1 : 0;
  for (uint64_t r = startRow; r < nr; ++r) {
    for (uint64_t c = 1; c < nc; ++c) {
      DtwCell& cell = matrix_.at(c, r);
      const float left = matrix_.at(c - 1, r).total;
      const float up = matrix_.at(c, r - 1).total;
      const float diagonal = matrix_.at(c - 1, r - 1).total;
      const float f = std::min(left, std::min(up, diagonal));
      cell.bestNeighbour = f;
      const int64_t distance = static_cast<int64_t>(c) - static_cast<int64_t>(r);
      double cost = 1.0;
      int32_t kind = 0;
      int32_t step = 0;
      if (f <= tolerance_ && (distance <= band_ && -distance <= band_)) {
        cellCost(c, r, mode, &cost, &kind);
        // Step 1 comes from the left, 0 from the diagonal and 2 from above; on a tie left wins,
        // then the diagonal. Cells that are not evaluated keep 0.
        step = f == left ? 1 : (f == diagonal ? 0 : 2);
      }
      cell.localCost = static_cast<float>(cost);
      cell.kind = kind;
      cell.step = step;
      cell.total = static_cast<float>(static_cast<double>(f) + cost);
      cell.rowMinimum = std::min(cell.total, matrix_.at(c - 1, r).rowMinimum);
    }
    lastRow = r;
    // rowMinimum runs along the row, so its last column covers the whole row. The score of
    // tolerance + 1 marks the rejection, and the returned row tells align how much it may reuse.
    if (mode == 0 && matrix_.at(nc - 1, r).rowMinimum > tolerance_) {
      *result = tolerance_ + 1.0f;
      return lastRow;
    }
  }
  if (mode == 0) {
    *result = matrix_.at(nc - 1, nr - 1).total;
  } else {
    double best = matrix_.at(0, nr - 1).total;
    int64_t column = 0;
    for (uint64_t c = 1; c < nc; ++c) {
      if (static_cast<double>(matrix_.at(c, nr - 1).total) < best) {
        best = matrix_.at(c, nr - 1).total;
        column = static_cast<int64_t>(c);
      }
    }
    *result = static_cast<float>(best);
    if (bestColumn != nullptr) *bestColumn = static_cast<int32_t>(column - 1);
  }
  return lastRow;
}

EngineResult TraceDecoder::align(float* score, int mode, int32_t* bestColumn) {
  reduceScoredPath();
  if (bestColumn != nullptr) *bestColumn = -1;
  if (reducedLength_ == 0 || shape_.anchorCount() == 0) {
    *score = tolerance_ + 1.0f;
    return kResultSuccess;
  }
  uint64_t limit = 0;
  if (!previousReduced_.empty()) {
    limit = std::min<uint64_t>(currentWord_.size(), previousWord_.size());
    limit =
        std::min<uint64_t>(limit, static_cast<uint64_t>(previousReduced_.back().letterIndex) + 1);
  }
  uint64_t i = 0;
  while (i < limit && currentWord_[i] == previousWord_[i]) ++i;
  uint64_t j = 0;
  const uint64_t shared = std::min<uint64_t>(reducedPath_.size(), previousReduced_.size());
  // Equal letters are not enough: rescoreWithoutOptional aligns the same word again with fewer
  // entries, so the entries must agree in letter index too.
  while (j < shared && reducedPath_[j].letterIndex == previousReduced_[j].letterIndex &&
         static_cast<int64_t>(reducedPath_[j].letterIndex) <= static_cast<int64_t>(i) - 1) {
    ++j;
  }
  const uint64_t rows = std::max<uint64_t>(currentWord_.size(), reducedLength_);
  EngineResult result = matrix_.ensureRows(rows);
  if (result != kResultSuccess) return result;
  result = matrix_.ensureColumns(shape_.anchorCount());
  if (result != kResultSuccess) return result;
  // The j shared entries fill rows 1 to j, but a cell's cost also looks at the next two entries,
  // so the last two of those rows are redone. With j = 5, row 3 holds entry 2 and looks at entries
  // 3 and 4, both shared, while row 4 looks at entry 5, which may differ; filling starts at row 4.
  const uint64_t start = std::max<uint64_t>(1, j >= 1 ? j - 1 : 0);
  const uint64_t last = fill(start, mode, score, bestColumn);
  previousWord_ = currentWord_;
  // After an early stop only the entries whose rows were filled are remembered, so that no later
  // word reuses a row that was not computed for this one.
  previousReduced_.assign(reducedPath_.begin(),
                          reducedPath_.begin() + std::min<uint64_t>(last, reducedPath_.size()));
  return kResultSuccess;
}

// Walks the best path back through the step codes, noting the lowest cost each optional entry met,
// then drops entries without a free match and aligns again. The lower score wins, while the
// caller's column stays that of the first alignment.
void TraceDecoder::rescoreWithoutOptional(float* score, int mode, int32_t bestColumn) {
  const int64_t nc = static_cast<int64_t>(shape_.anchorCount()) + 1;
  const int64_t nr = static_cast<int64_t>(reducedLength_) + 1;
  int64_t c = nc - 1;
  if (mode == 1 && bestColumn >= 0 && bestColumn + 1 < nc) c = bestColumn + 1;
  int64_t r = nr - 1;
  int64_t cursor = static_cast<int64_t>(marks_.size()) - 1;
  while (c >= 1 && r >= 1 && cursor >= 0) {
    while (cursor >= 0 && r - 1 < marks_[cursor].reducedIndex) --cursor;
    if (cursor < 0) break;
    const DtwCell& cell = matrix_.at(static_cast<uint64_t>(c), static_cast<uint64_t>(r));
    if (r == marks_[cursor].reducedIndex + 1) {
      marks_[cursor].bestLocalCost = std::min(marks_[cursor].bestLocalCost, cell.localCost);
    }
    if (cell.step == 0) {
      --c;
      --r;
    } else if (cell.step == 1) {
      --c;
    } else {
      --r;
    }
  }
  int64_t removed = 0;
  bool changed = false;
  const std::vector<OptionalLetterMark> marks = marks_;
  for (const OptionalLetterMark& mark : marks) {
    if (!(mark.bestLocalCost > 1e-6f)) continue;
    const int64_t e = mark.reducedIndex - removed;
    const int64_t length = static_cast<int64_t>(scoredPath_.size());
    if (e < 0 || e >= length) continue;
    // Dropping an entry between two visits to one key would leave that key twice in a row, so the
    // second visit goes too: A, B, A becomes A.
    if (e >= 1 && e + 1 < length && scoredPath_[e - 1].key == scoredPath_[e + 1].key) {
      scoredPath_.erase(scoredPath_.begin() + e, scoredPath_.begin() + e + 2);
      removed += 2;
    } else {
      scoredPath_.erase(scoredPath_.begin() + e);
      removed += 1;
    }
    changed = true;
  }
  if (!changed || scoredPath_.empty()) return;
  float second = kDtwBorder;
  if (align(&second, mode, nullptr) != kResultSuccess) return;
  *score = std::min(*score, second);
}

EngineResult TraceDecoder::scoreWord(float* score, TraceLexicon*, int mode, int32_t* bestColumn) {
  if (score == nullptr) return kResultMissingObject;
  int32_t column = -1;
  const EngineResult result = align(score, mode, &column);
  if (result != kResultSuccess) return result;
  if (!marks_.empty()) rescoreWithoutOptional(score, mode, column);
  if (mode == 1 && bestColumn != nullptr) *bestColumn = column;
  return kResultSuccess;
}
