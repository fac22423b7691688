/*
 * Lets the shared WordSplitPrediction base work on one PredictionCore. Its steps apply case, run a
 * full suggestion pass and reset state, all on the core that the split itself is using.
 */
#include "engine/corebuilders/CoreWordSplitPrediction.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSuggestionPass.h"

// WordSplitSteps is built before WordSplitPrediction, so *this can be passed as the steps; core_
// is bound last.
CoreWordSplitPrediction::CoreWordSplitPrediction(PredictionCore& core)
    : WordSplitPrediction(core.builderState(),
                          {core.words(), core.languages(), core.localeRegistry(),
                           core.editDistanceMatrix(), core.autoCorrectList(), core.requestState(),
                           core.candidateSettings().correctionParameters,
                           core.candidateSettings().typedWordParameters.addUnknownWord,
                           core.appCategory(), core.candidateSettings().allContexts},
                          *this),
      core_(core) {}

EngineResult CoreWordSplitPrediction::applyCandidateCase(char16_t* text, uint64_t* length,
                                                         uint64_t capacity, uint8_t attribute,
                                                         uint8_t sentenceStart) {
  return core_.applyCandidateCase(text, length, capacity, attribute, sentenceStart);
}

// The nested pass uses the same builder state as the split in progress, so anything the split
// still needs from the candidates must be saved before this step.
EngineResult CoreWordSplitPrediction::runSuggestionPass(const SuggestionPassArgs& args,
                                                        uint16_t* count) {
  return CoreSuggestionPass(core_).runSuggestionPass(args, count);
}

EngineResult CoreWordSplitPrediction::resetCandidates() { return core_.resetCandidates(); }

void CoreWordSplitPrediction::resetWordPredictionState() { core_.resetWordPredictionState(); }

void CoreWordSplitPrediction::clearSplitSlots() { core_.clearSplitSlots(); }
