/*
 * Carries out the candidate array steps shared by the suggestion pass and the conversion context
 * predictions, written once as a template over the step interface. Context cache candidates come
 * from a temporary CoreContextPredictions, ranking and duplicate removal from a temporary
 * CoreCandidateReranking, and preparing or compacting goes straight to the core. These objects
 * hold no results between steps: what carries over is in the core and in the caller's arrays and
 * counts.
 */
#include "engine/corebuilders/CoreCandidateArraySteps.h"

#include "engine/candidates/ConversionContextPredictions.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreContextPredictions.h"

template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::addCacheCandidates(
    const CacheCandidateRequest& request, RankedSuggestion** candidates, uint16_t capacity,
    uint16_t* count) {
  return CoreContextPredictions(core_).addCacheCandidates(request, candidates, capacity, count);
}

// The count goes in by value, so the caller's number of candidates stays as it was whatever
// happens to the array. firstGroup and secondGroup have the same type, so swapping them would
// still compile.
template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::rerankByLength(const LengthRankingSettings& settings,
                                                            uint64_t typedLength, uint16_t count,
                                                            RankedSuggestion** candidates,
                                                            uint16_t firstGroup,
                                                            uint16_t secondGroup) {
  return CoreCandidateReranking(core_).rerankByLength(settings, typedLength, count, candidates,
                                                      firstGroup, secondGroup);
}

template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::avoidRepeatedContinuation(
    TokenNode* context, uint16_t count, RankedSuggestion** candidates) {
  return CoreCandidateReranking(core_).avoidRepeatedContinuation(context, count, candidates);
}

// CoreCandidateReranking's own prepareCandidate step ends in the same core call, so a candidate is
// prepared alike whether the pass or the re-ranking asks for it.
template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::prepareCandidate(const SuggestionPassRequest& request,
                                                              RankedSuggestion* candidate) {
  return core_.prepareCandidate(request, candidate);
}

// Here count is a pointer, so the core can write back a new length; callers must read it again
// before walking the array.
template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::compactCandidates(const SuggestionPassRequest& request,
                                                               RankedSuggestion** array,
                                                               uint16_t* count, uint16_t limit) {
  return core_.compactCandidates(request, array, count, limit);
}

template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::removeDuplicateSuggestions(
    const SuggestionPassRequest& request, RankedSuggestion** candidates, uint16_t limit,
    uint16_t* count, uint16_t secondLimit) {
  return CoreCandidateReranking(core_).removeDuplicateSuggestions(request, candidates, limit, count,
                                                                  secondLimit);
}

// count comes before limit here, while removeDuplicateSuggestions takes its limit first; both are
// plain uint16_t values, so the compiler won't catch a swap.
template <typename Steps>
EngineResult CoreCandidateArraySteps<Steps>::prepareTopCandidates(
    const SuggestionPassRequest& request, RankedSuggestion** candidates, uint16_t count,
    uint16_t limit, uint8_t* userWord) {
  return CoreCandidateReranking(core_).prepareTopCandidates(request, candidates, count, limit,
                                                            userWord);
}

// The member definitions are in this source file, so other sources link only against the
// instantiations made here; another step interface needs its own line.
template class CoreCandidateArraySteps<SuggestionPassSteps>;
template class CoreCandidateArraySteps<ConversionContextSteps>;
