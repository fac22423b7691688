/*
 * Joins the conversion pages to the core: the pages receive their services once, at construction,
 * and call back through their steps for casing, resetting candidates and letter predictions.
 * Casing and reset go straight to the core, as they do in CoreConversionSteps, so a builder and
 * the pages it uses act on the same candidates.
 */
#include "engine/corebuilders/CoreConversionPages.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

// The ConversionPages base receives *this before core_ is bound, so its constructor may keep the
// reference but must not call a step.
CoreConversionPages::CoreConversionPages(PredictionCore& core)
    : ConversionPages(core.builderState(),
                      {core.words(), core.cjkBridge(), core.currentInputType()}, *this),
      core_(core) {}

EngineResult CoreConversionPages::applyStoredCase(WordId word, char16_t out[kWordTextUnits],
                                                  const char16_t* source) {
  return core_.applyStoredCase(word, out, source);
}

EngineResult CoreConversionPages::applyCandidateCase(char16_t* text, uint64_t* length,
                                                     uint64_t capacity, uint8_t attribute,
                                                     uint8_t sentenceStart) {
  return core_.applyCandidateCase(text, length, capacity, attribute, sentenceStart);
}

EngineResult CoreConversionPages::resetCandidates() { return core_.resetCandidates(); }

EngineResult CoreConversionPages::appendLetterPredictionEntries(const char16_t* typed,
                                                                uint64_t typedLength,
                                                                SuggestionEntryList* output) {
  return coreLetterPredictions(core_).appendLetterPredictionEntries(typed, typedLength, output);
}
