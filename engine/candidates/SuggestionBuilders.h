// The builder set of a running engine: the suggestion sources' context-word helpers and services
// and the suggestion generation with its phrase completion. A program
// that creates engines installs it once (installCandidateBuilders) so that every new prediction
// core starts with it; the families not built yet keep their built-in answers.
#pragma once

#include "engine/candidates/SourceCandidateBuilders.h"

class SuggestionBuilders : public SourceCandidateBuilders {
 public:
  SuggestionBuilders() = default;

  EngineResult generateSuggestions(PredictionCore& core, const BuildContext& context) override;
  // The navigation words for the typed word, or after the previous words, at the end of the
  // request's list; they count as produced so that a full page ends the request.
  EngineResult buildNaviWordCandidates(PredictionCore& core, const BuildContext& context) override;
  EngineResult buildCjkConversion(PredictionCore& core, const BuildContext& context) override;
  EngineResult buildJapaneseConversion(PredictionCore& core, const BuildContext& context) override;
  EngineResult prepareInputKeys(PredictionCore& core, InputRecord* input,
                                uint32_t inputType) override;
  EngineResult convertSentenceLattice(PredictionCore& core, InputRecord* input,
                                      SentenceCandidateList* sentences) override;
  EngineResult reconvertSentence(PredictionCore& core, InputRecord* input) override;
  EngineResult convertReadingToSentence(PredictionCore& core, InputRecord* input,
                                        const char16_t* reading, char16_t* sentence,
                                        uint8_t apply) override;
  EngineResult buildWordContextSuggestions(PredictionCore& core, const BuildContext& context,
                                           const char16_t* text) override;
  EngineResult buildWordSuggestionList(PredictionCore& core, const BuildContext& context,
                                       KeySuggestionRequest* request) override;

  EngineResult searchFollowingWord(PredictionCore& core, const SuggestionPassRequest& request,
                                   RankedSuggestion* candidate) override;
  // The Chinese builder's next-word top-up: the core's next-word candidates into its working
  // candidates.
  EngineResult addNextWordCandidates(PredictionCore& core, const NextWordFill& fill,
                                     uint16_t* count) override;
  EngineResult addLetterPredictions(PredictionCore& core, InputRecord* input, uint8_t spellToken,
                                    uint8_t dictionaryId, CandidateRequest* request) override;
};

// The one builder set of the engine.
CandidateBuilders& engineCandidateBuilders();
// Makes engineCandidateBuilders() the set of every prediction core created afterwards.
void installCandidateBuilders();
