// The steps on an array of ranked candidates that the suggestion pass and the conversion's
// predictions from context both hand back: the context caches' own candidates into the array, its
// re-ranking by length and by what the context continues, and the preparation, compaction and
// de-duplication of its candidates.
#pragma once

#include <cstdint>

#include "EngineResult.h"

class TokenNode;
struct CacheCandidateRequest;
struct LengthRankingSettings;
struct RankedSuggestion;
struct SuggestionPassRequest;

class CandidateArraySteps {
 public:
  virtual ~CandidateArraySteps() = default;

  virtual EngineResult addCacheCandidates(const CacheCandidateRequest& request,
                                          RankedSuggestion** candidates, uint16_t capacity,
                                          uint16_t* count) = 0;
  virtual EngineResult rerankByLength(const LengthRankingSettings& settings, uint64_t typedLength,
                                      uint16_t count, RankedSuggestion** candidates,
                                      uint16_t firstGroup, uint16_t secondGroup) = 0;
  virtual EngineResult avoidRepeatedContinuation(TokenNode* context, uint16_t count,
                                                 RankedSuggestion** candidates) = 0;
  virtual EngineResult prepareCandidate(const SuggestionPassRequest& request,
                                        RankedSuggestion* candidate) = 0;
  virtual EngineResult compactCandidates(const SuggestionPassRequest& request,
                                         RankedSuggestion** array, uint16_t* count,
                                         uint16_t limit) = 0;
  virtual EngineResult removeDuplicateSuggestions(const SuggestionPassRequest& request,
                                                  RankedSuggestion** candidates, uint16_t limit,
                                                  uint16_t* count, uint16_t secondLimit) = 0;
  virtual EngineResult prepareTopCandidates(const SuggestionPassRequest& request,
                                            RankedSuggestion** candidates, uint16_t count,
                                            uint16_t limit, uint8_t* userWord) = 0;
};
