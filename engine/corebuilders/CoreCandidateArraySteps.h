// The prediction core's answers to the steps on a ranked-candidate array (CandidateArraySteps):
// the context predictions' cache candidates, the candidate re-ranking and the core's preparation
// and compaction. Steps is the builder's own step interface (SuggestionPassSteps,
// ConversionContextSteps); the core's adapter for a builder derives from
// CoreCandidateArraySteps<Steps> and answers the builder's other steps.
#pragma once

#include "engine/candidates/CandidateArraySteps.h"

class PredictionCore;

template <typename Steps>
class CoreCandidateArraySteps : public Steps {
 public:
  explicit CoreCandidateArraySteps(PredictionCore& core) : core_(core) {}

  EngineResult addCacheCandidates(const CacheCandidateRequest& request,
                                  RankedSuggestion** candidates, uint16_t capacity,
                                  uint16_t* count) override;
  EngineResult rerankByLength(const LengthRankingSettings& settings, uint64_t typedLength,
                              uint16_t count, RankedSuggestion** candidates, uint16_t firstGroup,
                              uint16_t secondGroup) override;
  EngineResult avoidRepeatedContinuation(TokenNode* context, uint16_t count,
                                         RankedSuggestion** candidates) override;
  EngineResult prepareCandidate(const SuggestionPassRequest& request,
                                RankedSuggestion* candidate) override;
  EngineResult compactCandidates(const SuggestionPassRequest& request, RankedSuggestion** array,
                                 uint16_t* count, uint16_t limit) override;
  EngineResult removeDuplicateSuggestions(const SuggestionPassRequest& request,
                                          RankedSuggestion** candidates, uint16_t limit,
                                          uint16_t* count, uint16_t secondLimit) override;
  EngineResult prepareTopCandidates(const SuggestionPassRequest& request,
                                    RankedSuggestion** candidates, uint16_t count, uint16_t limit,
                                    uint8_t* userWord) override;

 protected:
  PredictionCore& core_;
};
