// The prediction core's sentence converter: the lattice, phrase matches and conversion state the
// core owns, with the core's bridge, dictionaries, input type and language as they are when it is
// made, and the conversion builders' context ranking for the reading scorer. Make one for each
// use: it reads the core's services once.
#pragma once

#include "engine/cjk/SentenceConverter.h"

class PredictionCore;

class CoreSentenceConverter final : private ReadingRanking, public SentenceConverter {
 public:
  explicit CoreSentenceConverter(PredictionCore& core);
  // The converter's services refer to the object itself.
  CoreSentenceConverter(const CoreSentenceConverter&) = delete;
  CoreSentenceConverter& operator=(const CoreSentenceConverter&) = delete;

 private:
  EngineResult scoreCandidatesWithContext(WordCandidateList* list, uint8_t languageId) override;
  EngineResult rankCandidatesByContextPairs(WordCandidateList* list, uint8_t languageId) override;

  PredictionCore& core_;
};
