// NgramCommitTarget: where a learning tree commits its counts. The dictionary manager implements
// it above this library and broadcasts each count to its context caches of the kind.
//
// Each operation answers 1 when a cache took the count, 109 when a cache refused it for a disabled
// dictionary, 3 when no cache took it, or another failure. Updating a pair or a triple creates it
// when it is absent (the caches' addPairCount / addTripleCount).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class NgramCommitTarget {
 public:
  virtual ~NgramCommitTarget() = default;

  virtual EngineResult learnWord(WordId word, uint32_t amount, uint32_t option) = 0;
  virtual EngineResult updatePairCount(WordId first, WordId next, uint32_t context, uint16_t kind,
                                       uint32_t amount, uint8_t force) = 0;
  virtual EngineResult updateTripleCount(WordId first, WordId second, WordId third,
                                         uint32_t context, uint16_t kind, uint32_t amount,
                                         uint8_t force) = 0;
};
