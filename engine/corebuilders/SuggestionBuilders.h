// The builder set of a running engine: the suggestion sources' context-word helpers and services,
// the suggestion generation with its phrase completion, the conversion builders with their
// segmentation, paging and transliteration steps. A program that creates engines installs it once
// (installCandidateBuilders) so that every new prediction core owns one.
#pragma once

#include "engine/corebuilders/SourceCandidateBuilders.h"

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
  // The request's candidates through the core's transliteration table: the first four entries
  // and the target-script forms of their words.
  EngineResult transliterateCandidates(PredictionCore& core, CandidateRequest* request) override;
  // A non-zero hold is answered as it is and keeps the segments; otherwise the input's segments
  // are emptied (1).
  EngineResult resetSegmentation(PredictionCore& core, InputRecord* input, uint32_t hold) override;
  // The conversion's end-of-list marks from its lists (the core's updateLastPageMarker).
  void resetPaging(PredictionCore& core) override;
  // The pages of the input delivered so far.
  int64_t pageCounter(PredictionCore& core) override;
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

// Gives every prediction core created afterwards a SuggestionBuilders set of its own.
void installCandidateBuilders();
