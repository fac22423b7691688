#include "engine/dictionary/WordCandidate.h"

#include <algorithm>
#include <cstring>

#include "engine/base/RecordList.h"

void WordCandidate::init() {
  std::memset(this, 0, sizeof *this);
  wordId = kWordCandidateNoWord;
}

CandidateOrder orderWordCandidates(const WordCandidate& a, const WordCandidate& b) {
  if (a.score != b.score)
    return a.score > b.score ? CandidateOrder::kBefore : CandidateOrder::kAfter;
  if (a.secondaryScore != b.secondaryScore) {
    return a.secondaryScore > b.secondaryScore ? CandidateOrder::kBefore : CandidateOrder::kAfter;
  }
  const size_t units = a.unitCount < kWordCandidateUnits ? a.unitCount : kWordCandidateUnits;
  const bool same = a.unitCount == b.unitCount &&
                    std::memcmp(a.unitIds, b.unitIds, units * sizeof a.unitIds[0]) == 0;
  return same ? CandidateOrder::kDuplicate : CandidateOrder::kDistinct;
}

bool WordCandidateList::append(const WordCandidate& candidate) {
  return appendRecord(&items_, candidate);
}

bool WordCandidateList::takeAfter(WordCandidateList* other) {
  if (other == this || other->empty()) return true;
  const size_t total = items_.size() + other->items_.size();
  // The array with the room, or else the larger one grows: the smaller stays as small as it was.
  const bool intoOther =
      items_.capacity() < total && (other->items_.capacity() >= total ||
                                    other->items_.capacity() > items_.capacity());
  std::vector<WordCandidate>& into = intoOther ? other->items_ : items_;
  // Growing as appending does (doubling) keeps the reallocations, and what they leave behind, few.
  if (into.capacity() < total && !reserveRecords(&into, std::max(total, 2 * into.capacity())))
    return false;
  // Within the capacity the inserts move records and allocate nothing.
  if (intoOther) {
    into.insert(into.begin(), items_.begin(), items_.end());
    items_.swap(into);
  } else {
    into.insert(into.end(), other->items_.begin(), other->items_.end());
  }
  other->items_.clear();
  return true;
}
