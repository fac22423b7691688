// Predictions from context for the conversion builders: the next-word predictions after the
// nearest context word (or the sentence start) from the context caches and the converter's
// conversions that follow the words before the cursor (ConversionContextPredictions.cpp), and the
// next-word candidates that fill a conversion page when the reading is empty or the lists run
// short (ConversionNextWords.cpp).
//
// The predictions work over the builders' shared state (the candidate tables, the conversion
// state, the suggestion sources' page cache and the suggestion pass's ranking settings) with the
// services of the moment and the steps of the suggestion sources, the re-ranking and the
// conversion pages they hand work to (ConversionContextSteps).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/CandidateArraySteps.h"
#include "engine/core/BuilderState.h"

class CjkBridge;
class TokenNode;
class WordCandidateList;
class WordLookup;
struct CacheCandidateRequest;
struct ContextFilter;
struct InputRecord;
struct LengthRankingSettings;
struct NextWordCollection;
struct NextWordPrediction;
struct RankedSuggestion;
struct SuggestionPassRequest;

// What the predictions read around them; fixed for the object's lifetime.
struct ConversionContextServices {
  WordLookup& words;   // the WordIds of context texts, the current language, the dictionary manager
  CjkBridge* bridge;   // the converter of the words before the cursor; null: none
  uint32_t inputType;  // the bridge's input type
  uint32_t inputTypeOption;  // not 0: a page's next words come from the predictions alone
  // The sentence start of the current context: its WordId, and whether the context is the
  // sentence start alone or one word after it.
  WordId sentenceStartWordId;
  uint8_t atSentenceStart;
  uint8_t oneContextWord;
};

// What the predictions hand on beside the steps on their candidate array: the n-gram boosts of the
// predictions and the texts of the conversion pages.
class ConversionContextSteps : public CandidateArraySteps {
 public:
  // NgramScoring::applyNgramBoosts.
  virtual EngineResult applyNgramBoosts(uint32_t category, WordId first, WordId second,
                                        uint16_t maxCount, uint16_t* count,
                                        const ContextFilter* filter, uint8_t noInput,
                                        NextWordPrediction* table, uint8_t extension) = 0;
  // ConversionPages::fillTextsFromWordIds.
  virtual EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) = 0;
};

class ConversionContextPredictions {
 public:
  ConversionContextPredictions(BuilderState& state, const ConversionContextServices& services,
                               ConversionContextSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  // The next-word predictions after the nearest context word (or the sentence start) as
  // probabilities, higher first and equal ones by smaller WordId, at most 60 reported; table has
  // room for capacity entries. With the typed lookup (or without predict) only the followers the
  // typed filter admits are collected.
  EngineResult collectContextPredictions(const WordId* context, uint16_t count, uint8_t predict,
                                         uint16_t capacity, uint16_t* outCount,
                                         NextWordPrediction* table,
                                         const ContextFilter* typed = nullptr,
                                         uint8_t typedLookup = 0);
  // The predictions into the first halves of the candidates from *position up to end.
  EngineResult fillContextPredictions(const WordId* context, uint16_t count, uint8_t predict,
                                      RankedSuggestion** candidates, uint16_t end,
                                      uint16_t* position, const ContextFilter* typed = nullptr,
                                      uint8_t typedLookup = 0);
  // Next-word candidates of a page when the reading is empty or the lists run short: context
  // predictions, then cache candidates, ranked, their texts filled and recorded as a page (or
  // into the page of the index); the pending predictions drop by what was delivered.
  EngineResult addNextWordCandidates(const NextWordCollection& collection);
  // The converter's conversions that follow the words before the cursor (at most 255 of them):
  // 110 no record or selected segment; 19 Zhuyin sentence input; 15 the prefix does not fit; 18 a
  // word without text; else a lookup's failure or the converter's answer.
  EngineResult predictFromContextWord(TokenNode* contextNode, InputRecord* input,
                                      WordCandidateList* primary, WordCandidateList* secondary,
                                      WordId nearest, uint8_t dictionaryId);

 private:
  uint16_t candidateCapacity() const { return state_.tables.capacity; }

  BuilderState& state_;
  ConversionContextServices services_;
  ConversionContextSteps& steps_;
};
