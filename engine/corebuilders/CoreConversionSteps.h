// The prediction core's answers to the operations both conversion builders hand on
// (ConversionBuildSteps): its tables, conversion pages, phrase slots and builder set. Steps is
// the builder's own step interface (ChineseBuildSteps, KanaBuildSteps); the core's adapter for a
// builder derives from CoreConversionSteps<Steps> and answers the builder's own steps.
#pragma once

#include "engine/candidates/ConversionBuildSteps.h"

class PredictionCore;

// The core's bridge, word lookup, navigation words, scoring services and options as they are now.
ConversionBuildServices coreBuildServices(PredictionCore& core);

template <typename Steps>
class CoreConversionSteps : public Steps {
 public:
  explicit CoreConversionSteps(PredictionCore& core) : core_(core) {}

  EngineResult resizeCandidateTables(uint16_t capacity) override;
  EngineResult resetCandidates() override;
  EngineResult createConversionCandidates() override;
  EngineResult findContextWords(TokenNode* walkStart, uint8_t* dictionaryId,
                                ConversionContextWords* found) override;
  void clearContextCaches() override;
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart) override;
  EngineResult prepareInputKeys(InputRecord* input, uint8_t* needsConversion,
                                int32_t inputType) override;
  EngineResult convertWithoutLastSegment(InputRecord* input, uint8_t dictionaryId, uint8_t* first,
                                         uint8_t* second, uint8_t* third, uint8_t* length) override;
  EngineResult predictFromContextWord(TokenNode* contextNode, InputRecord* input,
                                      WordCandidateList* primary, WordCandidateList* secondary,
                                      WordId nearest, uint8_t dictionaryId) override;
  EngineResult collectConversionCandidates(const PageCollection& page) override;
  EngineResult collectConversionCandidatesUnsorted(const PageCollection& page) override;
  EngineResult appendSuggestionEntries(RankedSuggestion** candidates, uint16_t count, int32_t kind,
                                       uint8_t inputLength, SuggestionEntryList* output,
                                       const InputRecord* input) override;
  EngineResult emitCachedCandidates(InputRecord* input, const std::vector<CandidateWithText>* page,
                                    RankedSuggestion** working, uint8_t dictionaryId,
                                    uint16_t* outCount, SuggestionEntryList* output,
                                    uint16_t pageIndex, uint16_t limit) override;
  EngineResult preparePhraseSearch(PhraseSlotSet set, const SegmentArray& segments, uint64_t n,
                                   uint8_t dictionaryId, double* normaliser,
                                   uint64_t* reusable) override;
  bool countNormaliser(uint8_t dictionaryId, double* normaliser) override;
  EngineResult addNextWordCandidates(const NextWordFill& fill, uint16_t* count) override;
  EngineResult addLetterPredictions(InputRecord* input, uint8_t spellToken, uint8_t dictionaryId,
                                    CandidateRequest* request) override;

 protected:
  PredictionCore& core_;
};
