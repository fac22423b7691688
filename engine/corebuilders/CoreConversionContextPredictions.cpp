/*
 * Supplies the conversion builders' context predictions from the core's words, bridge and
 * sentence-start state. While predicting, the base can call back for n-gram boosts, candidate
 * texts and the candidate-array steps; the first two are answered here by short-lived helpers, the
 * rest by CoreCandidateArraySteps. Results travel back through the caller's arrays and counts.
 */
#include "engine/corebuilders/CoreConversionContextPredictions.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreConversionPages.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

CoreConversionContextPredictions::CoreConversionContextPredictions(PredictionCore& core)
    : CoreCandidateArraySteps<ConversionContextSteps>(core),
      ConversionContextPredictions(
          core.builderState(),
          {core.words(), core.cjkBridge(), core.currentInputType(),
           core.candidateSettings().inputTypeOption, core.sentenceStartWordId(),
           core.atSentenceStart(), core.oneContextWord()},
          *this) {}

EngineResult CoreConversionContextPredictions::applyNgramBoosts(
    uint32_t category, WordId first, WordId second, uint16_t maxCount, uint16_t* count,
    const ContextFilter* filter, uint8_t noInput, NextWordPrediction* table, uint8_t extension) {
  return coreNgramScoring(core_).applyNgramBoosts(category, first, second, maxCount, count, filter,
                                                  noInput, table, extension);
}

// count is passed by reference to the pages, so callers must go on with its value after the call.
EngineResult CoreConversionContextPredictions::fillTextsFromWordIds(RankedSuggestion** candidates,
                                                                    uint16_t& count) {
  return CoreConversionPages(core_).fillTextsFromWordIds(candidates, count);
}
