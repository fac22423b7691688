/*
 * Connects the shared sentence conversion to one PredictionCore. The base works on the core's
 * lattice, match state and conversion state, and calls back through two ranking overrides that
 * hand the list to conversionScoring over the same core.
 */
#include "engine/corebuilders/CoreSentenceConverter.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreConversionScoring.h"

// ReadingRanking is the first base, so it already exists when *this is passed as the ranking.
// core_ is bound only after both bases, which is why the arguments read the parameter.
CoreSentenceConverter::CoreSentenceConverter(PredictionCore& core)
    : SentenceConverter({core.conversionWorkingState().sentenceLattice(), core.sentenceMatchState(),
                         core.conversionState()},
                        {*this, core.cjkBridge(), core.dictionaryManager(), core.currentInputType(),
                         core.words().currentLanguageId()}),
      core_(core) {}

EngineResult CoreSentenceConverter::scoreCandidatesWithContext(WordCandidateList* list,
                                                               uint8_t languageId) {
  return conversionScoring(core_).scoreCandidatesWithContext(0, nullptr, list, languageId);
}

EngineResult CoreSentenceConverter::rankCandidatesByContextPairs(WordCandidateList* list,
                                                                 uint8_t languageId) {
  return conversionScoring(core_).rankCandidatesByContextPairs(0, nullptr, list, languageId);
}
