// The prediction core's operations that the builders still reaching them through the core call:
// each hands the call to the builder class that owns it.
#include "engine/candidates/CoreCandidateForms.h"
#include "engine/core/PredictionCore.h"

// Builds a CoreCandidateAdding around this core for the one call and drops it afterwards. Anything
// that must last until the next call therefore has to live in the core or in the arguments.
// samePage and listUntouched are neighbours of the same type, so a swap would compile unnoticed.
EngineResult PredictionCore::addCandidate(const char16_t* text, SuggestionEntryList* list,
                                          const InputRecord* input, int32_t kind, uint8_t samePage,
                                          uint8_t listUntouched, int32_t id) {
  return CoreCandidateAdding(*this).addCandidate(text, list, input, kind, samePage, listUntouched,
                                                 id);
}

EngineResult PredictionCore::collectCacheCandidates(const CacheCollection& collection,
                                                    uint16_t* count) {
  return CoreCandidateAdding(*this).collectCacheCandidates(collection, count);
}

EngineResult PredictionCore::fillCandidateText(TokenNode* node, RankedSuggestion* candidate) {
  return CoreCandidateAdding(*this).fillCandidateText(node, candidate);
}

EngineResult PredictionCore::fillWordText(SuggestionWord* word) {
  return CoreCandidateAdding(*this).fillWordText(word);
}

// Needs only the scoring parameters, so it calls the class directly without building a helper
// around the core, and the method can stay const. The settings come back by value for the caller
// to pass on.
LengthRankingSettings PredictionCore::keyedLengthSettings() const {
  return CandidateReranking::keyedLengthSettings(scoringParameters_);
}

// The settings come from the caller; nothing here falls back to keyedLengthSettings. count and the
// two groups are all uint16_t, so arguments given in the wrong order would still compile.
EngineResult PredictionCore::rerankByLength(const LengthRankingSettings& settings,
                                            uint64_t typedLength, uint16_t count,
                                            RankedSuggestion** candidates, uint16_t firstGroup,
                                            uint16_t secondGroup) {
  return CoreCandidateReranking(*this).rerankByLength(settings, typedLength, count, candidates,
                                                      firstGroup, secondGroup);
}

EngineResult PredictionCore::avoidRepeatedContinuation(TokenNode* context, uint16_t count,
                                                       RankedSuggestion** candidates) {
  return CoreCandidateReranking(*this).avoidRepeatedContinuation(context, count, candidates);
}

// count goes in by address, so the helper can change it; a caller has to read it again before
// walking the candidates.
EngineResult PredictionCore::removeDuplicateSuggestions(const SuggestionPassRequest& request,
                                                        RankedSuggestion** candidates,
                                                        uint16_t limit, uint16_t* count,
                                                        uint16_t secondLimit) {
  return CoreCandidateReranking(*this).removeDuplicateSuggestions(request, candidates, limit, count,
                                                                  secondLimit);
}

// count comes before limit here, while removeDuplicateSuggestions takes its limit first. With 5
// candidates and a limit of 3, swapped arguments would compile and announce 3 candidates with a
// limit of 5.
EngineResult PredictionCore::prepareTopCandidates(const SuggestionPassRequest& request,
                                                  RankedSuggestion** candidates, uint16_t count,
                                                  uint16_t limit, uint8_t* userWord) {
  return CoreCandidateReranking(*this).prepareTopCandidates(request, candidates, count, limit,
                                                            userWord);
}

EngineResult PredictionCore::completePhrase(const SuggestionPassRequest& request,
                                            RankedSuggestion* candidate) {
  return CoreCandidateReranking(*this).completePhrase(request, candidate);
}

// Uses no core state. The text is edited in the caller's buffer, which needs room for the
// separators as well: 1234567 has 7 characters, 1,234,567 has 9.
uint8_t PredictionCore::insertThousandsSeparators(char16_t* text, uint64_t capacity) {
  return NumberExpressions::insertThousandsSeparators(text, capacity);
}

// Results come back in two places: the records by value and the flags through the pointer. Both
// have the types that addDigitTimeDateCandidates takes, so a caller can keep the pair and pass it
// on.
std::vector<ZOMDateTime> PredictionCore::addNumberTimeDateCandidates(
    const char16_t* digits, std::vector<LeadingZeroFlags>* flags, int order) {
  return coreNumberExpressions(*this).addNumberTimeDateCandidates(digits, flags, order);
}

// Reads the records and flags by const reference and puts its output in list. order and limit are
// adjacent integers, so their position is all that tells them apart.
EngineResult PredictionCore::addDigitTimeDateCandidates(const std::vector<ZOMDateTime>& records,
                                                        const std::vector<LeadingZeroFlags>& flags,
                                                        const char16_t* digits, uint64_t count,
                                                        SuggestionEntryList* list, int order,
                                                        uint16_t limit, uint8_t fullWidth) {
  return CoreDateExpressions(*this).addDigitTimeDateCandidates(records, flags, digits, count, list,
                                                               order, limit, fullWidth);
}

void PredictionCore::resetSegmentation(SegmentArray* segments, int32_t keep) {
  coreInputKeyPreparation(*this).resetSegmentation(segments, keep);
}

// CoreKanaCandidateBuilder::prepareInputKeys arrives here too, so a change affects the kana path
// as well. Besides the EngineResult, the helper can write to the input record and to
// needsConversion.
EngineResult PredictionCore::prepareInputKeys(InputRecord* input, uint8_t* needsConversion,
                                              int32_t inputType) {
  return coreInputKeyPreparation(*this).prepareInputKeys(input, needsConversion, inputType);
}
