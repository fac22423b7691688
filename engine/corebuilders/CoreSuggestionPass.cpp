/*
 * Runs one suggestion pass for a PredictionCore by supplying the shared SuggestionPass base with
 * the core's state, services and settings. The base calls back through the step overrides, which
 * forward to the core, to its corrections or to a helper made for the call. Candidates travel
 * through these steps as an array of pointers plus a count, which some steps may change and others
 * only read.
 */
#include "engine/corebuilders/CoreSuggestionPass.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreContextPredictions.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

// The steps base comes first and receives the core, because it supplies the core_ used below; this
// class declares none of its own. That makes core_ ready before SuggestionPass is handed *this.
// The settings in the braces are read here, once for each pass.
CoreSuggestionPass::CoreSuggestionPass(PredictionCore& core)
    : CoreCandidateArraySteps<SuggestionPassSteps>(core),
      SuggestionPass(
          core.builderState(),
          {core.words(), core.languages(), core.localeRegistry(), core.editDistanceMatrix(),
           core.requestState(), coreAutoCorrectServices(core),
           core.candidateSettings().correctionParameters,
           core.candidateSettings().typedWordParameters.addUnknownWord,
           core.candidateSettings().completionOptionA, core.candidateSettings().completionOptionB,
           core.candidateSettings().useContextCandidates,
           core.candidateSettings().useShortInputCacheWords},
          *this) {}

bool CoreSuggestionPass::suppressesSuggestions(uint8_t languageId) {
  return core_.suppressesSuggestions(languageId);
}

EngineResult CoreSuggestionPass::resizeCandidateTables(uint16_t capacity) {
  return core_.resizeCandidateTables(capacity);
}

EngineResult CoreSuggestionPass::updateSentenceStartContext(TokenNode* previous,
                                                            TokenNode* earlier) {
  return core_.updateSentenceStartContext(previous, earlier);
}

// Worked out from the scoring parameters at each call, unlike the settings given to the
// constructor, so a change to those parameters during the pass is seen here.
LengthRankingSettings CoreSuggestionPass::keyedLengthSettings() {
  return CandidateReranking::keyedLengthSettings(core_.candidateSettings().scoringParameters);
}

EngineResult CoreSuggestionPass::addContextPredictions(const ContextPredictionRequest& request,
                                                       RankedSuggestion** candidates,
                                                       uint16_t capacity, uint16_t* count) {
  return CoreContextPredictions(core_).addContextPredictions(request, candidates, capacity, count);
}

// This class keeps nothing from the merge; fillFromCorrectionLists goes back to
// core_.corrections() for what it needs.
EngineResult CoreSuggestionPass::mergeCorrectionLists(const CorrectionMergeRequest& request,
                                                      uint8_t* exactWord) {
  return core_.corrections().mergeCorrectionLists(request, exactWord);
}

EngineResult CoreSuggestionPass::fillFromCorrectionLists(const CorrectionFill& fill,
                                                         RankedSuggestion** candidates,
                                                         uint16_t* count) {
  return core_.corrections().fillFromCorrectionLists(fill, candidates, count);
}

// count is passed by value, so promotion can rearrange the array but cannot change how many
// candidates the caller has. The same holds for the Korean form.
EngineResult CoreSuggestionPass::promoteBestCorrection(uint16_t count, RankedSuggestion** array) {
  return core_.promoteBestCorrection(count, array);
}

EngineResult CoreSuggestionPass::promoteBestCorrectionKorean(uint16_t count,
                                                             RankedSuggestion** array) {
  return core_.promoteBestCorrectionKorean(count, array);
}

// count is a pointer here and in placeTypedWordFirst, so the caller has to read it again after
// either step before walking the array.
EngineResult CoreSuggestionPass::dropPhraseCandidates(const SuggestionPassRequest& request,
                                                      RankedSuggestion** array, uint16_t* count,
                                                      uint16_t limit) {
  return core_.dropPhraseCandidates(request, array, count, limit);
}

EngineResult CoreSuggestionPass::placeTypedWordFirst(TokenNode* typed, RankedSuggestion** array,
                                                     uint16_t* count, uint8_t addUnknown,
                                                     uint8_t fullList, uint16_t limit) {
  return core_.placeTypedWordFirst(typed, array, count, addUnknown, fullList, limit);
}

// The function is static in PredictionCore and works from its arguments alone, with no core_
// involved. It returns nothing, so the pass gets no failure to handle.
void CoreSuggestionPass::keepTypedSyllablesFirst(const Token& typed, RankedSuggestion** array,
                                                 uint16_t count) {
  PredictionCore::keepTypedSyllablesFirst(typed, array, count);
}

EngineResult CoreSuggestionPass::fillCandidateText(TokenNode* node, RankedSuggestion* candidate) {
  return CoreCandidateAdding(core_).fillCandidateText(node, candidate);
}
