/*
 * Runs suggestion generation against one PredictionCore by giving the shared SuggestionGeneration
 * base both its data and its callbacks. The constructor hands over the core's builder state and
 * services, and the base reaches the rest through the SuggestionGenerationSteps overrides. Those
 * either go straight to the core or make a short-lived helper, such as a suggestion pass or a
 * word-split family, over the same core. The helpers share the core's state, so a reset or resize
 * made in one step affects what later steps find.
 */
#include "engine/corebuilders/CoreSuggestionGeneration.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreSuggestionPass.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"

// The steps base is built first, so *this can be passed as the steps while SuggestionGeneration is
// under construction. core_ is bound after both bases: the arguments must use the parameter, and a
// step called from the base constructor would meet an unbound core_.
CoreSuggestionGeneration::CoreSuggestionGeneration(PredictionCore& core)
    : SuggestionGeneration(core.builderState(),
                           {core.words(), core.languages(), core.navigation(),
                            coreNgramServices(core), core.candidateSettings().correctionParameters},
                           *this),
      core_(core) {}

bool CoreSuggestionGeneration::suppressesSuggestions(uint8_t languageId) {
  return core_.suppressesSuggestions(languageId);
}

EngineResult CoreSuggestionGeneration::replaceEmojiToken(TokenNode* node, uint8_t id) {
  return core_.replaceEmojiToken(node, id);
}

EngineResult CoreSuggestionGeneration::resizeCandidateTables(uint16_t capacity) {
  return core_.resizeCandidateTables(capacity);
}

// A new pass is made for each call, so it takes the candidate settings as they stand now. A pass
// kept as a member would go on with the settings from the time it was made.
EngineResult CoreSuggestionGeneration::runSuggestionPass(const SuggestionPassArgs& args,
                                                         uint16_t* count) {
  return CoreSuggestionPass(core_).runSuggestionPass(args, count);
}

// Uses a fresh pass just as runSuggestionPass does. readingKeys travels as a bare pointer without
// a length of its own.
EngineResult CoreSuggestionGeneration::runReadingSuggestionPass(const SuggestionPassArgs& args,
                                                                const int16_t* readingKeys,
                                                                uint16_t* count) {
  return CoreSuggestionPass(core_).runReadingSuggestionPass(args, readingKeys, count);
}

// CoreSuggestionPass takes completionOptionA from these same candidate settings in its
// constructor, so a value meant for a pass must be set before runSuggestionPass makes that pass.
uint8_t CoreSuggestionGeneration::setCompletionOptionA(uint8_t value) {
  return core_.candidateSettings().setCompletionOptionA(value);
}

WordId CoreSuggestionGeneration::sentenceStartWordId() { return core_.sentenceStartWordId(); }

EngineResult CoreSuggestionGeneration::addTransliterations(const char16_t* text, uint64_t length,
                                                           uint64_t* count,
                                                           std::vector<TrnCandidate>* out) {
  return core_.addTransliterations(text, length, count, out);
}

void CoreSuggestionGeneration::releasePhrasePairs() { core_.releasePhrasePairs(); }

EngineResult CoreSuggestionGeneration::rankCandidates(TokenNode* previous, RankedSuggestion** array,
                                                      uint16_t limit, uint16_t* count) {
  return core_.rankCandidates(previous, array, limit, count);
}

EngineResult CoreSuggestionGeneration::applyCandidateCase(char16_t* text, uint64_t* length,
                                                          uint64_t capacity, uint8_t attribute,
                                                          uint8_t sentenceStart) {
  return core_.applyCandidateCase(text, length, capacity, attribute, sentenceStart);
}

EngineResult CoreSuggestionGeneration::resetCandidates() { return core_.resetCandidates(); }

EngineResult CoreSuggestionGeneration::resetSecondPassCandidates() {
  return core_.resetSecondPassCandidates();
}

EngineResult CoreSuggestionGeneration::resetWordPredictionCandidates() {
  return core_.resetWordPredictionCandidates();
}

// The helper is gone when the call returns, so the running totals in count and counter live with
// the caller and not in the helper.
EngineResult CoreSuggestionGeneration::addElisionSplitCandidate(TokenNode* current,
                                                                TokenNode* previous,
                                                                RankedSuggestion** candidates,
                                                                uint16_t* count, int32_t* counter,
                                                                uint8_t secondStrategy) {
  return CoreWordSplitPrediction(core_).addElisionSplitCandidate(current, previous, candidates,
                                                                 count, counter, secondStrategy);
}

// The split family has steps that run a suggestion pass and reset candidates on this same core.
// Don't count on the core's candidate state being unchanged after this call.
EngineResult CoreSuggestionGeneration::predictWordSplit(TokenNode* earlier, TokenNode* previous,
                                                        TokenNode* current, uint8_t languageId,
                                                        int32_t counter, uint8_t allowed,
                                                        uint8_t* anchor, uint64_t costLimit,
                                                        SuggestionEntryList* output) {
  return CoreWordSplitPrediction(core_).predictWordSplit(
      earlier, previous, current, languageId, counter, allowed, anchor, costLimit, output);
}

EngineResult CoreSuggestionGeneration::addCandidate(const char16_t* text, SuggestionEntryList* list,
                                                    const InputRecord* input, int32_t kind,
                                                    uint8_t samePage, uint8_t listUntouched,
                                                    int32_t id) {
  return CoreCandidateAdding(core_).addCandidate(text, list, input, kind, samePage, listUntouched,
                                                 id);
}

// The check is static in PredictionCore, so core_ plays no part and the step can be used whatever
// state the core is in.
bool CoreSuggestionGeneration::isAllDigits(const char16_t* text) {
  return PredictionCore::isAllDigits(text);
}

// The text is changed in its own buffer, so capacity has to leave room for growth: seven digits
// grouped in threes need two more units.
uint8_t CoreSuggestionGeneration::insertThousandsSeparators(char16_t* text, uint64_t capacity) {
  return NumberExpressions::insertThousandsSeparators(text, capacity);
}

std::vector<ZOMDateTime> CoreSuggestionGeneration::addNumberTimeDateCandidates(
    const char16_t* digits, std::vector<LeadingZeroFlags>* flags, int order) {
  return coreNumberExpressions(core_).addNumberTimeDateCandidates(digits, flags, order);
}

// Takes the records and flags that addNumberTimeDateCandidates produces, now read-only, so both
// must come from the same digits and order.
EngineResult CoreSuggestionGeneration::addDigitTimeDateCandidates(
    const std::vector<ZOMDateTime>& records, const std::vector<LeadingZeroFlags>& flags,
    const char16_t* digits, uint64_t count, SuggestionEntryList* list, int order, uint16_t limit,
    uint8_t fullWidth) {
  return CoreDateExpressions(core_).addDigitTimeDateCandidates(records, flags, digits, count, list,
                                                               order, limit, fullWidth);
}
