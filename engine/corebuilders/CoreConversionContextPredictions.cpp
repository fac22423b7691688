#include "engine/corebuilders/CoreConversionContextPredictions.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreContextPredictions.h"
#include "engine/corebuilders/CoreConversionPages.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

CoreConversionContextPredictions::CoreConversionContextPredictions(PredictionCore& core)
    : ConversionContextPredictions(
          core.builderState(),
          {core.words(), core.cjkBridge(), core.currentInputType(), core.inputTypeOption(),
           core.sentenceStartWordId(), core.atSentenceStart(), core.oneContextWord()},
          *this),
      core_(core) {}

EngineResult CoreConversionContextPredictions::applyNgramBoosts(
    uint32_t category, WordId first, WordId second, uint16_t maxCount, uint16_t* count,
    const ContextFilter* filter, uint8_t noInput, NextWordPrediction* table, uint8_t extension) {
  return coreNgramScoring(core_).applyNgramBoosts(category, first, second, maxCount, count, filter,
                                                  noInput, table, extension);
}

EngineResult CoreConversionContextPredictions::addCacheCandidates(
    const CacheCandidateRequest& request, RankedSuggestion** candidates, uint16_t capacity,
    uint16_t* count) {
  return CoreContextPredictions(core_).addCacheCandidates(request, candidates, capacity, count);
}

EngineResult CoreConversionContextPredictions::rerankByLength(const LengthRankingSettings& settings,
                                                              uint64_t typedLength, uint16_t count,
                                                              RankedSuggestion** candidates,
                                                              uint16_t firstGroup,
                                                              uint16_t secondGroup) {
  return CoreCandidateReranking(core_).rerankByLength(settings, typedLength, count, candidates,
                                                      firstGroup, secondGroup);
}

EngineResult CoreConversionContextPredictions::avoidRepeatedContinuation(
    TokenNode* context, uint16_t count, RankedSuggestion** candidates) {
  return CoreCandidateReranking(core_).avoidRepeatedContinuation(context, count, candidates);
}

EngineResult CoreConversionContextPredictions::prepareCandidate(
    const SuggestionPassRequest& request, RankedSuggestion* candidate) {
  return core_.prepareCandidate(request, candidate);
}

EngineResult CoreConversionContextPredictions::compactCandidates(
    const SuggestionPassRequest& request, RankedSuggestion** array, uint16_t* count,
    uint16_t limit) {
  return core_.compactCandidates(request, array, count, limit);
}

EngineResult CoreConversionContextPredictions::removeDuplicateSuggestions(
    const SuggestionPassRequest& request, RankedSuggestion** candidates, uint16_t limit,
    uint16_t* count, uint16_t secondLimit) {
  return CoreCandidateReranking(core_).removeDuplicateSuggestions(request, candidates, limit, count,
                                                                  secondLimit);
}

EngineResult CoreConversionContextPredictions::prepareTopCandidates(
    const SuggestionPassRequest& request, RankedSuggestion** candidates, uint16_t count,
    uint16_t limit, uint8_t* userWord) {
  return CoreCandidateReranking(core_).prepareTopCandidates(request, candidates, count, limit,
                                                            userWord);
}

EngineResult CoreConversionContextPredictions::fillTextsFromWordIds(RankedSuggestion** candidates,
                                                                    uint16_t& count) {
  return CoreConversionPages(core_).fillTextsFromWordIds(candidates, count);
}
