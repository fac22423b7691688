// The prediction core's context predictions and cache candidates: the builders' state the core
// owns, with the core's word lookup, dictionary set, context scoring settings and sentence-start
// context as they are when it is made, and the core for its cache collection. Make one where it
// is used.
#pragma once

#include "engine/candidates/ContextPredictions.h"

class PredictionCore;

class CoreContextPredictions final : private ContextPredictionSteps, public ContextPredictions {
 public:
  explicit CoreContextPredictions(PredictionCore& core);
  // The sources' steps refer to the object itself.
  CoreContextPredictions(const CoreContextPredictions&) = delete;
  CoreContextPredictions& operator=(const CoreContextPredictions&) = delete;

 private:
  EngineResult collectCacheCandidates(const CacheCollection& collection, uint16_t* count) override;

  PredictionCore& core_;
};
