// The prediction core's candidate adding and re-ranking: the builders' state the core owns, with
// the core's word lookup, dictionaries, stored case and input type as they are when one is made,
// and the core's candidate case, candidate arrays and suggestion pass for their steps. Make one
// where it is used.
#pragma once

#include "engine/candidates/CandidateAdding.h"
#include "engine/candidates/CandidateReranking.h"

class PredictionCore;

class CoreCandidateAdding : private CandidateCaseSteps, public CandidateAdding {
 public:
  explicit CoreCandidateAdding(PredictionCore& core);
  // The operations' steps refer to the object itself.
  CoreCandidateAdding(const CoreCandidateAdding&) = delete;
  CoreCandidateAdding& operator=(const CoreCandidateAdding&) = delete;

 private:
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart) override;

  PredictionCore& core_;
};

class CoreCandidateReranking final : private CandidateRerankingSteps, public CandidateReranking {
 public:
  explicit CoreCandidateReranking(PredictionCore& core);
  // The operations' steps refer to the object itself.
  CoreCandidateReranking(const CoreCandidateReranking&) = delete;
  CoreCandidateReranking& operator=(const CoreCandidateReranking&) = delete;

 private:
  EngineResult fillCandidateText(TokenNode* node, RankedSuggestion* candidate) override;
  EngineResult prepareCandidate(const SuggestionPassRequest& request,
                                RankedSuggestion* candidate) override;
  EngineResult fillKoreanCandidateText(RankedSuggestion* candidate) override;
  EngineResult growPhrasePairs(uint64_t count) override;
  EngineResult resetPhraseCompletionCandidates() override;
  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) override;

  PredictionCore& core_;
};
