/*
 * Answers the operations that the Chinese and Japanese conversion builders share. Table and casing
 * work goes straight to the core, while pages, key preparation and context predictions are reached
 * through adapters made for the call and dropped at its end, so nothing can be remembered in them
 * between steps. Those adapters pick up the core's services afresh, whereas the builder is given
 * its set from coreBuildServices when it is made. The phrase search is the one step with logic of
 * its own: it readies the phrase slots and reports how much of the earlier work can be kept.
 */
#include "engine/corebuilders/CoreConversionSteps.h"

#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/candidates/ConversionContext.h"
#include "engine/candidates/KanaCandidateBuilder.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreConversionContextPredictions.h"
#include "engine/corebuilders/CoreConversionPages.h"

// Values are matched by position, so their order must follow ConversionBuildServices. The nested
// group holds the scoring services, in the same order as in conversionScoring. The two options at
// the end sit side by side, and the compiler may not notice if they are swapped.
ConversionBuildServices coreBuildServices(PredictionCore& core) {
  return {core.cjkBridge(),
          core.words(),
          core.navigation(),
          {core.dictionaryManager(), core.userDictionary(), core.cjkBridge(), core.appCategory(),
           core.secondContextWeight()},
          core.currentInputType(),
          core.searchMode(),
          core.candidateSettings().singleReadingOption,
          core.candidateSettings().inputTypeOption};
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::resizeCandidateTables(uint16_t capacity) {
  return core_.resizeCandidateTables(capacity);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::resetCandidates() {
  return core_.resetCandidates();
}

// Goes through the conversion working state, the same object whose phrase slots
// preparePhraseSearch readies.
template <typename Steps>
EngineResult CoreConversionSteps<Steps>::createConversionCandidates() {
  return core_.conversionWorkingState().createConversionCandidates();
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::findContextWords(TokenNode* walkStart,
                                                          uint8_t* dictionaryId,
                                                          ConversionContextWords* found) {
  return findConversionContextWords(core_.candidateBuilders(), core_, walkStart, dictionaryId,
                                    found);
}

// The pages object is a temporary, so this can only affect caches kept outside it, reached through
// the shared builder state.
template <typename Steps>
void CoreConversionSteps<Steps>::clearContextCaches() {
  CoreConversionPages(core_).clearContextCaches();
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::applyCandidateCase(char16_t* text, uint64_t* length,
                                                            uint64_t capacity, uint8_t attribute,
                                                            uint8_t sentenceStart) {
  return core_.applyCandidateCase(text, length, capacity, attribute, sentenceStart);
}

// The helper is built with the core's input type of this moment; the inputType argument is passed
// to the call separately and does not change what the helper was built with.
template <typename Steps>
EngineResult CoreConversionSteps<Steps>::prepareInputKeys(InputRecord* input,
                                                          uint8_t* needsConversion,
                                                          int32_t inputType) {
  return coreInputKeyPreparation(core_).prepareInputKeys(input, needsConversion, inputType);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::convertWithoutLastSegment(InputRecord* input,
                                                                   uint8_t dictionaryId,
                                                                   uint8_t* first, uint8_t* second,
                                                                   uint8_t* third,
                                                                   uint8_t* length) {
  return coreInputKeyPreparation(core_).convertWithoutLastSegment(input, dictionaryId, first,
                                                                  second, third, length);
}

// The predictions have steps of their own, answered by the CoreConversionContextPredictions made
// here and not by this object.
template <typename Steps>
EngineResult CoreConversionSteps<Steps>::predictFromContextWord(
    TokenNode* contextNode, InputRecord* input, WordCandidateList* primary,
    WordCandidateList* secondary, WordId nearest, uint8_t dictionaryId) {
  return CoreConversionContextPredictions(core_).predictFromContextWord(
      contextNode, input, primary, secondary, nearest, dictionaryId);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::collectConversionCandidates(const PageCollection& page) {
  return CoreConversionPages(core_).collectConversionCandidates(page);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::collectConversionCandidatesUnsorted(
    const PageCollection& page) {
  return CoreConversionPages(core_).collectConversionCandidatesUnsorted(page);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::appendSuggestionEntries(RankedSuggestion** candidates,
                                                                 uint16_t count, int32_t kind,
                                                                 uint8_t inputLength,
                                                                 SuggestionEntryList* output,
                                                                 const InputRecord* input) {
  return CoreConversionPages(core_).appendSuggestionEntries(candidates, count, kind, inputLength,
                                                            output, input);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::emitCachedCandidates(
    InputRecord* input, const std::vector<CandidateWithText>* page, RankedSuggestion** working,
    uint8_t dictionaryId, uint16_t* outCount, SuggestionEntryList* output, uint16_t pageIndex,
    uint16_t limit) {
  return CoreConversionPages(core_).emitCachedCandidates(input, page, working, dictionaryId,
                                                         outCount, output, pageIndex, limit);
}

// Looks up the dictionary's normaliser, brings the slots in line with the input, then counts how
// many of the n segment texts match the chosen set. The count goes back in *reusable, which starts
// at 0 so that the exits before counting report nothing to reuse. With n = 5 and 3 matches,
// *reusable is 3 and resetPhraseSlots(3) runs; with 5 matches the slots stay as they are. A
// missing normaliser or slot set gives kResultFalse; a failure from the slot calls is returned
// unchanged.
template <typename Steps>
EngineResult CoreConversionSteps<Steps>::preparePhraseSearch(PhraseSlotSet set,
                                                             const SegmentArray& segments,
                                                             uint64_t n, uint8_t dictionaryId,
                                                             double* normaliser,
                                                             uint64_t* reusable) {
  *reusable = 0;
  // Runs before the slots are touched, so a dictionary without a normaliser leaves them as they
  // were.
  if (!phraseNormaliser(core_.dictionarySetManager(), dictionaryId, normaliser)) {
    return kResultFalse;
  }
  ConversionWorkingState& conversion = core_.conversionWorkingState();
  // Has to come before the null check and the count, which both look at the slots as this call
  // leaves them.
  const EngineResult slotsMade = conversion.matchPhraseSlotsToInput();
  if (slotsMade != kResultSuccess) return slotsMade;
  const bool japanese = set == PhraseSlotSet::kJapanese;
  // Tests just the set asked for: a missing Chinese set does not stop a Japanese search, nor the
  // reverse.
  if ((japanese ? conversion.japanesePhraseSlots() : conversion.chinesePhraseSlots()) == nullptr) {
    return kResultFalse;
  }
  const EngineResult counted =
      japanese ? conversion.countMatchingJapaneseSlotTexts(segments, n, reusable)
               : conversion.countMatchingSlotTexts(segments, n, reusable);
  if (counted != kResultSuccess) return counted;
  // Skipped on a full match, so that the slots can be reused whole. The call is told the matching
  // count but not which set was searched.
  if (*reusable != n) conversion.resetPhraseSlots(*reusable);
  return kResultSuccess;
}

// The same lookup that preparePhraseSearch begins with, for callers that need the normaliser
// without touching the phrase slots. Check the returned flag before using *normaliser.
template <typename Steps>
bool CoreConversionSteps<Steps>::countNormaliser(uint8_t dictionaryId, double* normaliser) {
  return phraseNormaliser(core_.dictionarySetManager(), dictionaryId, normaliser);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::addNextWordCandidates(const NextWordFill& fill,
                                                               uint16_t* count) {
  return core_.candidateBuilders().addNextWordCandidates(core_, fill, count);
}

template <typename Steps>
EngineResult CoreConversionSteps<Steps>::addLetterPredictions(InputRecord* input,
                                                              uint8_t spellToken,
                                                              uint8_t dictionaryId,
                                                              CandidateRequest* request) {
  return core_.candidateBuilders().addLetterPredictions(core_, input, spellToken, dictionaryId,
                                                        request);
}

// The member definitions sit in this file, so other files can link only against the Steps types
// instantiated here. A builder with a new steps type needs its own line, with the header of its
// interface included above; otherwise the link fails on undefined members.
template class CoreConversionSteps<ChineseBuildSteps>;
template class CoreConversionSteps<KanaBuildSteps>;
