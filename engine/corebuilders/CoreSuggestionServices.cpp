/*
 * Gathers what each suggestion source needs from a PredictionCore and returns it by value. The
 * functions for whole sources pair the core's builder state with a set of services, which the
 * separate services functions also offer to other builders. The brace lists are positional, so
 * their order must follow the target types.
 */
#include "engine/corebuilders/CoreSuggestionServices.h"

#include "engine/core/PredictionCore.h"

ContextWords coreContextWords(PredictionCore& core) { return {core.words(), core.sourceState()}; }

AutoCorrectServices coreAutoCorrectServices(PredictionCore& core) {
  return {core.replacementPairs(), core.localeRegistry(), core.languages(),
          core.longestLocaleText()};
}

AutoCorrectSources coreAutoCorrectSources(PredictionCore& core) {
  return {core.builderState(), coreAutoCorrectServices(core)};
}

NgramServices coreNgramServices(PredictionCore& core) {
  return {core.dictionaryManager(), core.appCategory(), core.appCategoryWeighting(),
          core.contextWeight(), core.secondContextWeight()};
}

NgramScoring coreNgramScoring(PredictionCore& core) {
  return {core.builderState(), coreNgramServices(core)};
}

LetterPredictions coreLetterPredictions(PredictionCore& core) {
  return {
      core.builderState(),
      {core.dictionaryManager(), core.userDictionary(), core.cjkBridge(), core.editDistanceMatrix(),
       core.autoCorrectList(), core.words(), core.currentInputType()}};
}
