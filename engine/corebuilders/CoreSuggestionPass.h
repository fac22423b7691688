// The prediction core's suggestion pass: the builders' state the core owns, with the core's word
// lookup, language tables, locale registry, request state and correction and completion settings
// as they are when it is made, and the core for its steps. Make one where it is used.
#pragma once

#include "engine/candidates/SuggestionPass.h"
#include "engine/corebuilders/CoreCandidateArraySteps.h"

class PredictionCore;

class CoreSuggestionPass final : private CoreCandidateArraySteps<SuggestionPassSteps>,
                                 public SuggestionPass {
 public:
  explicit CoreSuggestionPass(PredictionCore& core);
  // The pass's steps refer to the object itself.
  CoreSuggestionPass(const CoreSuggestionPass&) = delete;
  CoreSuggestionPass& operator=(const CoreSuggestionPass&) = delete;

 private:
  bool suppressesSuggestions(uint8_t languageId) override;
  EngineResult resizeCandidateTables(uint16_t capacity) override;
  EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) override;
  LengthRankingSettings keyedLengthSettings() override;
  EngineResult addContextPredictions(const ContextPredictionRequest& request,
                                     RankedSuggestion** candidates, uint16_t capacity,
                                     uint16_t* count) override;
  EngineResult mergeCorrectionLists(const CorrectionMergeRequest& request,
                                    uint8_t* exactWord) override;
  EngineResult fillFromCorrectionLists(const CorrectionFill& fill, RankedSuggestion** candidates,
                                       uint16_t* count) override;
  EngineResult promoteBestCorrection(uint16_t count, RankedSuggestion** array) override;
  EngineResult promoteBestCorrectionKorean(uint16_t count, RankedSuggestion** array) override;
  EngineResult dropPhraseCandidates(const SuggestionPassRequest& request, RankedSuggestion** array,
                                    uint16_t* count, uint16_t limit) override;
  EngineResult placeTypedWordFirst(TokenNode* typed, RankedSuggestion** array, uint16_t* count,
                                   uint8_t addUnknown, uint8_t fullList, uint16_t limit) override;
  void keepTypedSyllablesFirst(const Token& typed, RankedSuggestion** array,
                               uint16_t count) override;
  EngineResult fillCandidateText(TokenNode* node, RankedSuggestion* candidate) override;
};
