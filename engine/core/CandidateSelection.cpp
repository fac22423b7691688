#include "engine/core/CandidateSelection.h"

#include <algorithm>
#include <utility>
#include <vector>

bool compareCandidates(const WordCandidate& a, const WordCandidate& b, uint8_t* idsDiffer) {
  const CandidateOrder order = orderWordCandidates(a, b);
  if (idsDiffer != nullptr) *idsDiffer = order == CandidateOrder::kDuplicate ? 0 : 1;
  return order == CandidateOrder::kBefore;
}

namespace {

uint64_t unitsOf(const WordCandidate& candidate) {
  return std::min<uint64_t>(candidate.unitCount, kWordCandidateUnits);
}

// The listed indexes (best first) and the indexes of the records merged away.
struct Selection {
  WordCandidateList& list;
  KeySequenceTable* duplicates;  // null: nothing merges
  std::vector<uint32_t> order;
  std::vector<uint32_t> merged;

  const WordCandidate& at(uint32_t index) const { return list[index]; }

  void merge(uint32_t record, uint32_t into) {
    const WordCandidate& target = at(into);
    if (addValueForKeySequence(reinterpret_cast<const int32_t*>(target.unitIds), unitsOf(target),
                               target.wordId, at(record).wordId, duplicates) == kResultSuccess) {
      merged.push_back(record);
    }
  }

  // Places a record that sorts before the worst listed one: before the first listed record it
  // sorts before, unless an exact tie with an earlier listed one takes it first. True when it was
  // inserted (not merged).
  bool placeBeforeWorst(uint32_t record) {
    for (size_t i = 0; i < order.size(); ++i) {
      uint8_t idsDiffer = 1;
      if (compareCandidates(at(record), at(order[i]), &idsDiffer)) {
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(i), record);
        return true;
      }
      if (duplicates != nullptr && idsDiffer == 0) {
        merge(record, order[i]);
        return false;
      }
    }
    order.push_back(record);  // unreachable for a record that sorts before the worst
    return true;
  }

  // Fills the list with the first wanted records that are not merged, then lets each remaining
  // record that sorts before the worst displace it.
  void choose(size_t wanted) {
    const size_t size = list.count();
    order.reserve(wanted + 1);
    order.push_back(0);
    uint32_t next = 1;
    for (; next < size && order.size() < wanted; ++next) {
      uint8_t idsDiffer = 1;
      if (compareCandidates(at(next), at(order.back()), &idsDiffer)) {
        placeBeforeWorst(next);
      } else if (duplicates != nullptr && idsDiffer == 0) {
        merge(next, order.back());
      } else {
        order.push_back(next);
      }
    }
    for (; next < size; ++next) {
      if (!compareCandidates(at(next), at(order.back()), nullptr)) continue;
      if (placeBeforeWorst(next)) order.pop_back();
    }
  }

  // Moves the listed records to the front in order, following every record through the swaps,
  // then removes the merged ones from behind them keeping the rest in place.
  void apply() {
    const size_t size = list.count();
    std::vector<uint32_t> positionOf(size);
    std::vector<uint32_t> recordAt(size);
    for (uint32_t i = 0; i < size; ++i) positionOf[i] = recordAt[i] = i;
    for (uint32_t p = 0; p < order.size(); ++p) {
      const uint32_t record = order[p];
      const uint32_t from = positionOf[record];
      if (from == p) continue;
      std::swap(list[p], list[from]);
      const uint32_t displaced = recordAt[p];
      positionOf[displaced] = from;
      recordAt[from] = displaced;
      positionOf[record] = p;
      recordAt[p] = record;
    }
    if (merged.empty()) return;
    std::vector<uint8_t> removed(size, 0);
    for (uint32_t record : merged) removed[positionOf[record]] = 1;
    size_t kept = order.size();
    for (size_t p = order.size(); p < size; ++p) {
      if (removed[p] != 0) continue;
      if (kept != p) list[kept] = list[p];
      ++kept;
    }
    list.truncate(kept);
  }
};

void selectBest(WordCandidateList& list) {
  size_t best = 0;
  for (size_t i = 1; i < list.count(); ++i) {
    if (compareCandidates(list[i], list[best], nullptr)) best = i;
  }
  if (best != 0) std::swap(list[0], list[best]);
}

void select(WordCandidateList* list, int32_t k, KeySequenceTable* duplicates) {
  if (list == nullptr || list->count() < 2) return;
  if (k <= 1) {
    selectBest(*list);
    return;
  }
  Selection selection{*list, duplicates, {}, {}};
  selection.choose(std::min<size_t>(static_cast<size_t>(k), list->count()));
  selection.apply();
}

}  // namespace

bool compareCandidateScores(const WordCandidateList& list, uint64_t a, uint64_t b) {
  if (a >= list.count() || b >= list.count()) return false;
  const WordCandidate& x = list[a];
  const WordCandidate& y = list[b];
  if (x.score != y.score) return x.score > y.score;
  if (x.secondaryScore != y.secondaryScore) return x.secondaryScore > y.secondaryScore;
  return unitSequenceGreater(x.unitIds, unitsOf(x), y.unitIds, unitsOf(y));
}

void selectTopCandidates(WordCandidateList* list, int32_t k) { select(list, k, nullptr); }

void selectTopCandidatesMerging(WordCandidateList* list, int32_t k, KeySequenceTable* duplicates) {
  select(list, k, duplicates);
}

namespace {

// Symbols that do not stand alone as a candidate of one character.
constexpr char16_t kExcludedAlone[] = {
    0x2010, 0x203B, 0x2117, 0x212B, 0x21D2, 0x21D4, 0x2203, 0x2207, 0x2208, 0x220B, 0x221D,
    0x2220, 0x2227, 0x2228, 0x222A, 0x222C, 0x2234, 0x2235, 0x223D, 0x2252, 0x2266, 0x2267,
    0x226A, 0x226B, 0x2282, 0x2283, 0x2286, 0x2287, 0x22BF, 0xFFE2, 0xFFE3};
// Symbols that do not belong inside a longer candidate.
constexpr char16_t kExcludedInside[] = {0x2010, 0x2207, 0x222A, 0x2266, 0x2267,
                                        0x226A, 0x226B, 0x22BF, 0x25A1, 0xFFE3};

template <size_t N>
bool listed(const char16_t (&table)[N], char16_t unit) {
  return std::find(std::begin(table), std::end(table), unit) != std::end(table);
}

}  // namespace

bool isExcludedSymbol(char16_t unit, uint64_t length) {
  if (unit >= 0x2460 && unit <= 0x2473) return true;
  return length <= 1 ? listed(kExcludedAlone, unit) : listed(kExcludedInside, unit);
}
