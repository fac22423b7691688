/*
 * Connects the builders' candidate adding and re-ranking to the prediction core. Each constructor
 * hands the base operations the core's state and the object itself as their steps, so a step the
 * base calls lands in an override here and goes on to the core. Filling a text or running a pass
 * builds a further short-lived object over the same core.
 */
#include "engine/corebuilders/CoreCandidateAdding.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSuggestionPass.h"

// The steps base is constructed before CandidateAdding, so *this can be bound here, but core_ is
// set only afterwards: the CandidateAdding constructor must not call a step.
CoreCandidateAdding::CoreCandidateAdding(PredictionCore& core)
    : CandidateAdding(core.builderState(),
                      {core.words(), core.dictionaryManager(), core.userDictionary(),
                       core.storedCase(), core.currentInputType()},
                      *this),
      core_(core) {}

EngineResult CoreCandidateAdding::applyCandidateCase(char16_t* text, uint64_t* length,
                                                     uint64_t capacity, uint8_t attribute,
                                                     uint8_t sentenceStart) {
  return core_.applyCandidateCase(text, length, capacity, attribute, sentenceStart);
}

CoreCandidateReranking::CoreCandidateReranking(PredictionCore& core)
    : CandidateReranking(core.builderState(), core.words(), *this), core_(core) {}

// The temporary adder takes the core's stored case and input type at this call, not those from
// when the re-ranking was made.
EngineResult CoreCandidateReranking::fillCandidateText(TokenNode* node,
                                                       RankedSuggestion* candidate) {
  return CoreCandidateAdding(core_).fillCandidateText(node, candidate);
}

EngineResult CoreCandidateReranking::prepareCandidate(const SuggestionPassRequest& request,
                                                      RankedSuggestion* candidate) {
  return core_.prepareCandidate(request, candidate);
}

EngineResult CoreCandidateReranking::fillKoreanCandidateText(RankedSuggestion* candidate) {
  return core_.fillKoreanCandidateText(candidate);
}

EngineResult CoreCandidateReranking::growPhrasePairs(uint64_t count) {
  return core_.growPhrasePairs(count);
}

EngineResult CoreCandidateReranking::resetPhraseCompletionCandidates() {
  return core_.resetPhraseCompletionCandidates();
}

EngineResult CoreCandidateReranking::runSuggestionPass(const SuggestionPassArgs& args,
                                                       uint16_t* count) {
  return CoreSuggestionPass(core_).runSuggestionPass(args, count);
}
