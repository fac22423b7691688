/*
 * Lets the shared WordPredictionOperations base work on one PredictionCore. Word-split steps go to
 * the split_ member, a suggestion pass is made anew for each call, and the reset goes to the core
 * itself. All three act on the same core, so their effects on its state are shared.
 */
#include "engine/corebuilders/CoreWordPredictionOperations.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreSuggestionPass.h"

// core_ and split_ are constructed after the bases, in the order they are declared, so no step may
// be called while the base constructor runs. split_ takes its settings from the core here and
// keeps serving for the life of this object; settings changed later call for a new object.
CoreWordPredictionOperations::CoreWordPredictionOperations(PredictionCore& core)
    : WordPredictionOperations(core.builderState(),
                               {core.words(), core.dictionaryManager(), core.localeRegistry(),
                                core.appCategory(), core.candidateSettings().allContexts},
                               *this),
      core_(core),
      split_(core) {}

EngineResult CoreWordPredictionOperations::splitWordCount(WordId word, uint32_t* count) {
  return split_.splitWordCount(word, count);
}

EngineResult CoreWordPredictionOperations::splitPairCount(WordId first, WordId second,
                                                          uint16_t* count) {
  return split_.splitPairCount(first, second, count);
}

EngineResult CoreWordPredictionOperations::lookupSplitWord(const char16_t* text, WordId* word,
                                                           uint8_t languageId, uint16_t* pairCount,
                                                           WordId previous) {
  return split_.lookupSplitWord(text, word, languageId, pairCount, previous);
}

// Takes a single UTF-16 unit where lookupSplitWord takes a string, so a character stored as a
// surrogate pair does not fit this step.
EngineResult CoreWordPredictionOperations::lookupCharacterWord(char16_t unit, WordId* word,
                                                               uint8_t languageId,
                                                               uint16_t* pairCount,
                                                               WordId previous) {
  return split_.lookupCharacterWord(unit, word, languageId, pairCount, previous);
}

EngineResult CoreWordPredictionOperations::addElisionSplitCandidate(
    TokenNode* current, TokenNode* previous, RankedSuggestion** candidates, uint16_t* count,
    int32_t* counter, uint8_t secondStrategy) {
  return split_.addElisionSplitCandidate(current, previous, candidates, count, counter,
                                         secondStrategy);
}

// Unlike split_, the pass is not kept, so each run starts from the candidate settings of that
// moment.
EngineResult CoreWordPredictionOperations::runSuggestionPass(const SuggestionPassArgs& args,
                                                             uint16_t* count) {
  return CoreSuggestionPass(core_).runSuggestionPass(args, count);
}

EngineResult CoreWordPredictionOperations::resetWordPredictionCandidates() {
  return core_.resetWordPredictionCandidates();
}
