/*
 * Makes, exchanges and frees the candidate arrays and lists that the capacity fields size. The
 * record arrays are made first and the shared tables after them, and the first failure stops the
 * work with the earlier allocations still held. The sizes must therefore stay as they were until
 * release has run, since the arrays are freed by the same capacity that made them.
 */
#include "engine/core/CandidateTables.h"

#include <cstdlib>
#include <utility>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/core/RankedSuggestion.h"

namespace {

void swapLists(RankedList& a, RankedList& b) {
  std::swap(a.head, b.head);
  std::swap(a.tail, b.tail);
  std::swap(a.count, b.count);
  std::swap(a.capacity, b.capacity);
  std::swap(a.frozenCount, b.frozenCount);
}

}  // namespace

// The sizes change hands together with the pointers, so each set can still be released by its own
// capacity.
void CandidateTables::swap(CandidateTables& other) noexcept {
  std::swap(capacity, other.capacity);
  std::swap(halfCapacity, other.halfCapacity);
  std::swap(combinedCount, other.combinedCount);
  std::swap(working, other.working);
  std::swap(secondPass, other.secondPass);
  std::swap(wordPrediction, other.wordPrediction);
  std::swap(bestWords, other.bestWords);
  std::swap(cacheCandidates, other.cacheCandidates);
  std::swap(nextWords, other.nextWords);
  swapLists(correctionList, other.correctionList);
  swapLists(contextList, other.contextList);
}

EngineResult CandidateTables::create() {
  for (RankedSuggestion*** array : {&working, &secondPass, &wordPrediction}) {
    const EngineResult result = createRankedSuggestionArray(array, capacity);
    if (result != kResultSuccess) return result;
  }
  return createShared();
}

EngineResult CandidateTables::createShared() {
  constexpr auto reported = reportedBy<kStatusModulePredictionCore>;
  // By now the three record arrays exist, so a caller that gets this result still has to call
  // release.
  if (combinedCount == 0) return reported(kResultBadArgument, __LINE__);
  if (bestWords.init(combinedCount) != kResultSuccess)
    return reported(kResultOutOfMemory, __LINE__);
  cacheCandidates = engineAllocateZeroed<CacheCandidate>(combinedCount);
  nextWords = engineAllocateZeroed<NextWordPrediction>(kNextWordTableSize);
  if (cacheCandidates == nullptr || nextWords == nullptr)
    return reported(kResultOutOfMemory, __LINE__);
  // The two lists have separate limits, 30 each by default, and the second is not made when the
  // first fails.
  EngineResult result = correctionList.create(halfCapacity[0]);
  if (result == kResultSuccess) result = contextList.create(halfCapacity[1]);
  return result == kResultSuccess ? result : reported(result, __LINE__);
}

void CandidateTables::release() {
  for (RankedSuggestion*** array : {&working, &secondPass, &wordPrediction})
    releaseRankedSuggestionArray(array, capacity);
  std::free(cacheCandidates);
  cacheCandidates = nullptr;
  std::free(nextWords);
  nextWords = nullptr;
  bestWords.release();
  correctionList.destroy();
  contextList.destroy();
}
