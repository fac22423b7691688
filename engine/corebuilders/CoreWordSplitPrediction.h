// The prediction core's word-split family: the builders' state the core owns, with the core's word
// lookup, language tables, locale registry, correction settings and context settings as they are
// when it is made, and the core for its steps. Make one where it is used.
#pragma once

#include "engine/candidates/WordSplitPrediction.h"

class PredictionCore;

class CoreWordSplitPrediction final : private WordSplitSteps, public WordSplitPrediction {
 public:
  explicit CoreWordSplitPrediction(PredictionCore& core);
  // The family's steps refer to the object itself.
  CoreWordSplitPrediction(const CoreWordSplitPrediction&) = delete;
  CoreWordSplitPrediction& operator=(const CoreWordSplitPrediction&) = delete;

 private:
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart) override;
  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) override;
  EngineResult resetCandidates() override;
  void resetWordPredictionState() override;
  void clearSplitSlots() override;

  PredictionCore& core_;
};
