/*
 * Answers the correction lists' requests by forwarding them to the prediction core. The candidate
 * builders do the work and receive core_ as their first argument, so they act on the core's
 * present state; their results and output arguments go back unchanged. Nothing is stored here
 * besides the reference to the core.
 */
#include "engine/core/CoreCorrectionSources.h"

#include "engine/core/PredictionCore.h"

// The settings are put together anew at each call from what the core returns at that moment, so a
// caller that keeps them across a change of the core's attached objects would hold the earlier
// ones.
CorrectionSettings CoreCorrectionSources::correctionSettings() {
  return {core_.localeRegistry(), core_.dictionarySetManager(), core_.editDistanceMatrix()};
}

EngineResult CoreCorrectionSources::fillCandidateText(SuggestionWord* word) {
  return core_.candidateBuilders().fillCandidateText(core_, word);
}

EngineResult CoreCorrectionSources::applyStoredCase(WordId word, const char16_t* text,
                                                    uint64_t length, char16_t* out) {
  return core_.candidateBuilders().applyStoredCase(core_, word, text, length, out);
}

EngineResult CoreCorrectionSources::collectCacheCandidates(const CacheCollectionArgs& args,
                                                           uint8_t languageId, uint32_t mode,
                                                           CacheCandidate* table, uint64_t capacity,
                                                           uint64_t* count) {
  return core_.candidateBuilders().collectCacheCandidates(core_, args, languageId, mode, table,
                                                          capacity, count);
}

EngineResult CoreCorrectionSources::collectNextWordsIntoCacheTable(WordId previous,
                                                                   WordId beforePrevious,
                                                                   CacheCandidate* table,
                                                                   uint64_t capacity,
                                                                   uint64_t* count) {
  return core_.candidateBuilders().collectNextWordsIntoCacheTable(core_, previous, beforePrevious,
                                                                  table, capacity, count);
}
