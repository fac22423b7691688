/*
 * Supplies the context predictions with the core's services at construction and answers their
 * cache-collection step through a CoreCandidateAdding made for the call.
 */
#include "engine/corebuilders/CoreContextPredictions.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

// core_ is bound after the ContextPredictions base, so that base's constructor must not call a
// step; option100 is handed on as a plain yes or no.
CoreContextPredictions::CoreContextPredictions(PredictionCore& core)
    : ContextPredictions(
          core.builderState(),
          {core.words(), core.dictionarySetManager(), coreNgramServices(core),
           core.currentInputType(), core.candidateSettings().scoringParameters.option100 != 0,
           core.sentenceStartWordId(), core.oneContextWord()},
          *this),
      core_(core) {}

EngineResult CoreContextPredictions::collectCacheCandidates(const CacheCollection& collection,
                                                            uint16_t* count) {
  return CoreCandidateAdding(core_).collectCacheCandidates(collection, count);
}
