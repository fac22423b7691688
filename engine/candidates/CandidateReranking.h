// Post-processing of a suggestion pass's array: re-ranking by length against the typed text,
// avoiding a continuation the previous word already had, removing duplicates, preparing the shown
// candidates, and completing a joining candidate into a two-word phrase.
//
// The operations work over the builders' shared state (the candidate tables' capacity, the phrase
// candidates and pairs) with the word lookup and the steps of the suggestion pass and the
// candidate arrays they hand work to (CandidateRerankingSteps).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/core/BuilderState.h"

class TokenNode;
class WordLookup;
struct LengthRankingSettings;
struct RankedSuggestion;
struct ScoringParameters;
struct SuggestionPassArgs;
struct SuggestionPassRequest;

// The candidate texts, the candidate arrays and the suggestion pass the operations hand work to.
class CandidateRerankingSteps {
 public:
  virtual ~CandidateRerankingSteps() = default;

  virtual EngineResult fillCandidateText(TokenNode* node, RankedSuggestion* candidate) = 0;
  virtual EngineResult prepareCandidate(const SuggestionPassRequest& request,
                                        RankedSuggestion* candidate) = 0;
  virtual EngineResult fillKoreanCandidateText(RankedSuggestion* candidate) = 0;
  virtual EngineResult growPhrasePairs(uint64_t count) = 0;
  virtual EngineResult resetPhraseCompletionCandidates() = 0;
  virtual EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) = 0;
};

class CandidateReranking {
 public:
  CandidateReranking(BuilderState& state, WordLookup& words, CandidateRerankingSteps& steps)
      : state_(state), words_(words), steps_(steps) {}

  // The keyed record of options 99 to 110.
  static LengthRankingSettings keyedLengthSettings(const ScoringParameters& parameters);
  EngineResult rerankByLength(const LengthRankingSettings& settings, uint64_t typedLength,
                              uint16_t count, RankedSuggestion** candidates, uint16_t firstGroup,
                              uint16_t secondGroup);
  EngineResult avoidRepeatedContinuation(TokenNode* context, uint16_t count,
                                         RankedSuggestion** candidates);
  EngineResult removeDuplicateSuggestions(const SuggestionPassRequest& request,
                                          RankedSuggestion** candidates, uint16_t limit,
                                          uint16_t* count, uint16_t secondLimit);
  EngineResult prepareTopCandidates(const SuggestionPassRequest& request,
                                    RankedSuggestion** candidates, uint16_t count, uint16_t limit,
                                    uint8_t* userWord);
  EngineResult completePhrase(const SuggestionPassRequest& request, RankedSuggestion* candidate);

 private:
  BuilderState& state_;
  WordLookup& words_;
  CandidateRerankingSteps& steps_;
};
