/*
 * Connects the shared Chinese conversion builder to the prediction core. The builder calls back
 * through its steps interface: the operations common to both conversion builders are answered by
 * CoreConversionSteps, and the ones here go to the core or to a CoreSentenceConverter made for the
 * call. Whatever must last between two steps cannot stay in that converter, which is gone when the
 * call returns.
 */
#include "engine/corebuilders/CoreChineseCandidateBuilder.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSentenceConverter.h"

// The steps base is constructed before ChineseCandidateBuilder, so core_ is bound by the time
// *this is handed over as the steps.
CoreChineseCandidateBuilder::CoreChineseCandidateBuilder(PredictionCore& core)
    : CoreConversionSteps<ChineseBuildSteps>(core),
      ChineseCandidateBuilder(core.builderState(), coreBuildServices(core), *this) {}

void CoreChineseCandidateBuilder::setAssociationSwitch(uint8_t on) {
  core_.requestState().associationSwitch = on;
}

bool CoreChineseCandidateBuilder::suppressesSuggestions(uint8_t dictionaryId) {
  return core_.suppressesSuggestions(dictionaryId);
}

EngineResult CoreChineseCandidateBuilder::findContextLanguage(TokenNode* node, uint8_t* id) {
  return core_.candidateBuilders().findContextLanguage(core_, node, id);
}

EngineResult CoreChineseCandidateBuilder::convertReadingToSentence(InputRecord* input,
                                                                   const char16_t* reading,
                                                                   char16_t* sentence,
                                                                   uint8_t apply) {
  return CoreSentenceConverter(core_).convertReadingToSentence(input, reading, sentence, apply);
}

EngineResult CoreChineseCandidateBuilder::convertSegmentPrefix(
    WordCandidateList* exact, WordCandidateList* completions, InputRecord* input,
    uint8_t dictionaryId, uint8_t* phraseFlag, uint8_t* segmentedFlag, uint8_t* extraFlag,
    uint8_t* length) {
  return CoreSentenceConverter(core_).convertSegmentPrefix(
      exact, completions, input, dictionaryId, phraseFlag, segmentedFlag, extraFlag, length);
}
