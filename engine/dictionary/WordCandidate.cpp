#include "engine/dictionary/WordCandidate.h"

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
