// What the Chinese and the Japanese conversion builders both read around them and both hand on:
// the services of the moment (ConversionBuildServices) and the operations of the candidate
// tables, the conversion pages and the builder set that either builder asks of their owners
// (ConversionBuildSteps). Each builder's own steps extend the latter (ChineseBuildSteps,
// KanaBuildSteps); CoreConversionSteps answers them from a prediction core. A builder holds both
// with the state it works over (ConversionBuilderBase).
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/candidates/PhraseSlotSearch.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"

class CjkBridge;
class NaviWords;
class TokenNode;
class WordLookup;
struct CandidateWithText;
struct ConversionContextWords;
struct InputRecord;
struct NextWordFill;
struct PageCollection;
struct RankedSuggestion;

// What a conversion builder reads around it; fixed for the builder's lifetime.
struct ConversionBuildServices {
  CjkBridge* bridge;
  WordLookup& words;
  NaviWords& navigation;
  ScoringServices scoring;
  uint32_t inputType;  // the bridge's input type
  uint8_t searchMode;
  // The first page of a romaji reading of one plain word looks the reading up when the converter
  // finds nothing.
  uint8_t singleReadingOption;
  uint32_t inputTypeOption;  // not 0: a kana page ends after the conversions and letter predictions
};

class ConversionBuildSteps {
 public:
  virtual ~ConversionBuildSteps() = default;

  // Candidate tables and context.
  virtual EngineResult resizeCandidateTables(uint16_t capacity) = 0;
  virtual EngineResult resetCandidates() = 0;
  virtual EngineResult createConversionCandidates() = 0;
  // findConversionContextWords from the walk start; each step back writes *dictionaryId.
  virtual EngineResult findContextWords(TokenNode* walkStart, uint8_t* dictionaryId,
                                        ConversionContextWords* found) = 0;
  virtual void clearContextCaches() = 0;
  // The case requests of the current candidate request applied to a candidate's text.
  virtual EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                          uint8_t attribute, uint8_t sentenceStart) = 0;

  // Conversion pages and input keys.
  virtual EngineResult prepareInputKeys(InputRecord* input, uint8_t* needsConversion,
                                        int32_t inputType) = 0;
  virtual EngineResult convertWithoutLastSegment(InputRecord* input, uint8_t dictionaryId,
                                                 uint8_t* first, uint8_t* second, uint8_t* third,
                                                 uint8_t* length) = 0;
  virtual EngineResult predictFromContextWord(TokenNode* contextNode, InputRecord* input,
                                              WordCandidateList* primary,
                                              WordCandidateList* secondary, WordId nearest,
                                              uint8_t dictionaryId) = 0;
  virtual EngineResult collectConversionCandidates(const PageCollection& page) = 0;
  virtual EngineResult collectConversionCandidatesUnsorted(const PageCollection& page) = 0;
  virtual EngineResult appendSuggestionEntries(RankedSuggestion** candidates, uint16_t count,
                                               int32_t kind, uint8_t inputLength,
                                               SuggestionEntryList* output,
                                               const InputRecord* input) = 0;
  virtual EngineResult emitCachedCandidates(InputRecord* input,
                                            const std::vector<CandidateWithText>* page,
                                            RankedSuggestion** working, uint8_t dictionaryId,
                                            uint16_t* outCount, SuggestionEntryList* output,
                                            uint16_t pageIndex, uint16_t limit) = 0;
  // The set-up of a phrase search over the first n segments: the dictionary's normaliser
  // (kResultFalse without one), the slot set that suits the input made (kResultFalse when the set
  // asked for is not the one made), and *reusable, the leading slots whose segment texts are
  // unchanged; the slots after them are reset.
  virtual EngineResult preparePhraseSearch(PhraseSlotSet set, const SegmentArray& segments,
                                           uint64_t n, uint8_t dictionaryId, double* normaliser,
                                           uint64_t* reusable) = 0;
  // The dictionary's normaliser of the counted chances alone: false without one.
  virtual bool countNormaliser(uint8_t dictionaryId, double* normaliser) = 0;

  // The builder set's next-word top-up and letter predictions.
  virtual EngineResult addNextWordCandidates(const NextWordFill& fill, uint16_t* count) = 0;
  virtual EngineResult addLetterPredictions(InputRecord* input, uint8_t spellToken,
                                            uint8_t dictionaryId, CandidateRequest* request) = 0;
};

// What a conversion builder works over: the builders' shared state, the services of the moment and
// the steps it hands work to (its own step interface, Steps).
template <typename Steps>
class ConversionBuilderBase {
 protected:
  ConversionBuilderBase(BuilderState& state, const ConversionBuildServices& services, Steps& steps)
      : state_(state), services_(services), steps_(steps) {}

  ConversionScoring conversionScoring() const {
    return ConversionScoring(state_.conversion, services_.scoring);
  }

  BuilderState& state_;
  ConversionBuildServices services_;
  Steps& steps_;
};
