// The prediction core's predictions from context for the conversion builders: the builders' state
// the core owns, with the core's word lookup, CJK bridge, input type, input-type option and
// sentence-start context as they are when it is made, and the core for its steps. Make one where
// it is used.
#pragma once

#include "engine/candidates/ConversionContextPredictions.h"

class PredictionCore;

class CoreConversionContextPredictions final : private ConversionContextSteps,
                                               public ConversionContextPredictions {
 public:
  explicit CoreConversionContextPredictions(PredictionCore& core);
  // The predictions' steps refer to the object itself.
  CoreConversionContextPredictions(const CoreConversionContextPredictions&) = delete;
  CoreConversionContextPredictions& operator=(const CoreConversionContextPredictions&) = delete;

 private:
  EngineResult applyNgramBoosts(uint32_t category, WordId first, WordId second, uint16_t maxCount,
                                uint16_t* count, const ContextFilter* filter, uint8_t noInput,
                                NextWordPrediction* table, uint8_t extension) override;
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
  EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) override;

  PredictionCore& core_;
};
