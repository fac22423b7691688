// The prediction core's further word-prediction operations: the builders' state the core owns,
// with the core's word lookup, dictionaries, locale registry and context settings as they are when
// it is made, the core's word-split family for the word-split steps and the core's suggestion pass
// for the others. Make one where it is used.
#pragma once

#include "engine/candidates/WordPredictionOperations.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"

class PredictionCore;

class CoreWordPredictionOperations final : private WordPredictionSteps,
                                           public WordPredictionOperations {
 public:
  explicit CoreWordPredictionOperations(PredictionCore& core);
  // The operations' steps refer to the object itself.
  CoreWordPredictionOperations(const CoreWordPredictionOperations&) = delete;
  CoreWordPredictionOperations& operator=(const CoreWordPredictionOperations&) = delete;

 private:
  EngineResult splitWordCount(WordId word, uint32_t* count) override;
  EngineResult splitPairCount(WordId first, WordId second, uint16_t* count) override;
  EngineResult lookupSplitWord(const char16_t* text, WordId* word, uint8_t languageId,
                               uint16_t* pairCount, WordId previous) override;
  EngineResult lookupCharacterWord(char16_t unit, WordId* word, uint8_t languageId,
                                   uint16_t* pairCount, WordId previous) override;
  EngineResult addElisionSplitCandidate(TokenNode* current, TokenNode* previous,
                                        RankedSuggestion** candidates, uint16_t* count,
                                        int32_t* counter, uint8_t secondStrategy) override;
  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) override;
  EngineResult resetWordPredictionCandidates() override;

  PredictionCore& core_;
  CoreWordSplitPrediction split_;
};
