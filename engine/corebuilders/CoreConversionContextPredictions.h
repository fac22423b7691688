// The prediction core's predictions from context for the conversion builders: the builders' state
// the core owns, with the core's word lookup, CJK bridge, input type, input-type option and
// sentence-start context as they are when it is made, and the core for its steps. Make one where
// it is used.
#pragma once

#include "engine/candidates/ConversionContextPredictions.h"
#include "engine/corebuilders/CoreCandidateArraySteps.h"

class PredictionCore;

class CoreConversionContextPredictions final
    : private CoreCandidateArraySteps<ConversionContextSteps>,
      public ConversionContextPredictions {
 public:
  explicit CoreConversionContextPredictions(PredictionCore& core);
  // The predictions' steps refer to the object itself.
  CoreConversionContextPredictions(const CoreConversionContextPredictions&) = delete;
  CoreConversionContextPredictions& operator=(const CoreConversionContextPredictions&) = delete;

 private:
  EngineResult applyNgramBoosts(uint32_t category, WordId first, WordId second, uint16_t maxCount,
                                uint16_t* count, const ContextFilter* filter, uint8_t noInput,
                                NextWordPrediction* table, uint8_t extension) override;
  EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) override;
};
