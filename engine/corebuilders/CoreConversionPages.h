// The prediction core's conversion pages: the builders' state the core owns, with the core's word
// lookup, CJK bridge and input type as they are when it is made, and the core for its steps. Make
// one where it is used.
#pragma once

#include "engine/candidates/ConversionPages.h"

class PredictionCore;

class CoreConversionPages final : private ConversionPageSteps, public ConversionPages {
 public:
  explicit CoreConversionPages(PredictionCore& core);
  // The pages' steps refer to the object itself.
  CoreConversionPages(const CoreConversionPages&) = delete;
  CoreConversionPages& operator=(const CoreConversionPages&) = delete;

 private:
  EngineResult applyStoredCase(WordId word, char16_t out[kWordTextUnits],
                               const char16_t* source) override;
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart) override;
  EngineResult resetCandidates() override;
  EngineResult appendLetterPredictionEntries(const char16_t* typed, uint64_t typedLength,
                                             SuggestionEntryList* output) override;

  PredictionCore& core_;
};
