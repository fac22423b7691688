/*
 * Connects the kana candidate builder to the prediction core. The constructor hands the base class
 * the core's state and services, plus this object itself, through which the base can reach the
 * core's operations. The methods pass their arguments on and return the result unchanged, adding
 * no checks or state of their own. Most calls go to the core, and some of those, such as
 * addCandidate and prepareInputKeys, go on from there to a helper built around it. The context
 * word search, next words and letter predictions instead use the core's candidateBuilders(), with
 * the core passed along as an argument.
 */
#include "engine/candidates/CoreKanaCandidateBuilder.h"

#include "engine/candidates/ConversionContext.h"
#include "engine/core/PredictionCore.h"

// The braced values are matched by position, so their order must follow the fields they fill. The
// inner braces line up with ScoringServices: dictionaries, user dictionary, bridge, application
// category and second context weight. The last two are stored there by value, so a later change in
// the core does not reach a builder that already exists. The base is constructed before core_ is
// set, so its constructor may keep *this but must not call these methods through it yet.
CoreKanaCandidateBuilder::CoreKanaCandidateBuilder(PredictionCore& core)
    : KanaCandidateBuilder(core.builderState(),
                           {core.cjkBridge(),
                            core.words(),
                            core.navigation(),
                            {core.dictionaryManager(), core.userDictionary(), core.cjkBridge(),
                             core.appCategory(), core.secondContextWeight()},
                            core.currentInputType(),
                            core.searchMode(),
                            core.singleReadingOption(),
                            core.inputTypeOption()},
                           *this),
      core_(core) {}

// The capacity is 16 bits wide: a caller's 65536 would be converted to 0 before it gets here.
EngineResult CoreKanaCandidateBuilder::resizeCandidateTables(uint16_t capacity) {
  return core_.resizeCandidateTables(capacity);
}

EngineResult CoreKanaCandidateBuilder::resetCandidates() { return core_.resetCandidates(); }

EngineResult CoreKanaCandidateBuilder::updateSentenceStartContext(TokenNode* previous,
                                                                  TokenNode* earlier) {
  return core_.updateSentenceStartContext(previous, earlier);
}

// The search receives the address of this method's own copy of dictionaryId. If it writes another
// id there, the caller does not see it: a caller that passed 3 still holds 3. The words come back
// through found.
EngineResult CoreKanaCandidateBuilder::findContextWords(TokenNode* walkStart, uint8_t dictionaryId,
                                                        ConversionContextWords* found) {
  return findConversionContextWords(core_.candidateBuilders(), core_, walkStart, &dictionaryId,
                                    found);
}

void CoreKanaCandidateBuilder::clearContextCaches() { core_.clearContextCaches(); }

EngineResult CoreKanaCandidateBuilder::prepareInputKeys(InputRecord* input,
                                                        uint8_t* needsConversion,
                                                        int32_t inputType) {
  return core_.prepareInputKeys(input, needsConversion, inputType);
}

// The four uint8_t pointers are told apart by position alone, so first, second, third and length
// must keep this order through to the core.
EngineResult CoreKanaCandidateBuilder::convertWithoutLastSegment(InputRecord* input,
                                                                 uint8_t dictionaryId,
                                                                 uint8_t* first, uint8_t* second,
                                                                 uint8_t* third, uint8_t* length) {
  return core_.convertWithoutLastSegment(input, dictionaryId, first, second, third, length);
}

// primary and secondary have the same type, so swapping them would compile and send results to the
// wrong list.
EngineResult CoreKanaCandidateBuilder::predictFromContextWord(
    TokenNode* contextNode, InputRecord* input, WordCandidateList* primary,
    WordCandidateList* secondary, WordId nearest, uint8_t dictionaryId) {
  return core_.predictFromContextWord(contextNode, input, primary, secondary, nearest,
                                      dictionaryId);
}

EngineResult CoreKanaCandidateBuilder::collectConversionCandidates(const PageCollection& page) {
  return core_.collectConversionCandidates(page);
}

EngineResult CoreKanaCandidateBuilder::collectConversionCandidatesUnsorted(
    const PageCollection& page) {
  return core_.collectConversionCandidatesUnsorted(page);
}

// count is a reference and is passed on as one, so a change made by the core reaches the caller's
// variable. appendSuggestionEntries takes its count by value; call it with the updated count, not
// one saved earlier.
EngineResult CoreKanaCandidateBuilder::fillTextsFromWordIds(RankedSuggestion** candidates,
                                                            uint16_t& count) {
  return core_.fillTextsFromWordIds(candidates, count);
}

// inputLength is only 8 bits wide, so a length of 300 would arrive as 44.
EngineResult CoreKanaCandidateBuilder::appendSuggestionEntries(RankedSuggestion** candidates,
                                                               uint16_t count, int32_t kind,
                                                               uint8_t inputLength,
                                                               SuggestionEntryList* output,
                                                               const InputRecord* input) {
  return core_.appendSuggestionEntries(candidates, count, kind, inputLength, output, input);
}

// The page is read-only here; the number of candidates is reported through outCount. pageIndex and
// limit are both uint16_t and adjacent, so their order needs care.
EngineResult CoreKanaCandidateBuilder::emitCachedCandidates(
    InputRecord* input, const std::vector<CandidateWithText>* page, RankedSuggestion** working,
    uint8_t dictionaryId, uint16_t* outCount, SuggestionEntryList* output, uint16_t pageIndex,
    uint16_t limit) {
  return core_.emitCachedCandidates(input, page, working, dictionaryId, outCount, output, pageIndex,
                                    limit);
}

EngineResult CoreKanaCandidateBuilder::runSuggestionPass(const SuggestionPassArgs& args,
                                                         uint16_t* count) {
  return core_.runSuggestionPass(args, count);
}

// Goes through PredictionCore::addCandidate, which builds a CoreCandidateAdding for the call.
EngineResult CoreKanaCandidateBuilder::addCandidate(const char16_t* text, SuggestionEntryList* list,
                                                    const InputRecord* input, int32_t kind,
                                                    uint8_t samePage, uint8_t listUntouched,
                                                    int32_t id) {
  return core_.addCandidate(text, list, input, kind, samePage, listUntouched, id);
}

// added is a pointer and limit a plain value, so progress can be reported back while the limit
// stays as the caller set it.
EngineResult CoreKanaCandidateBuilder::addUserWordCompletions(SuggestionEntryList* list,
                                                              const InputRecord* input,
                                                              uint64_t* added, uint64_t limit,
                                                              uint8_t samePage) {
  return core_.addUserWordCompletions(list, input, added, limit, samePage);
}

EngineResult CoreKanaCandidateBuilder::addAutoTextSuggestions(const char16_t* typed,
                                                              uint64_t length, uint16_t requested,
                                                              SuggestionEntryList* output) {
  return core_.addAutoTextSuggestions(typed, length, requested, output);
}

// samePage is a pointer here but a plain value in addNumberReadingCandidates and
// addRelativeDateCandidates. This call can therefore change the flag, and a caller should pass the
// updated value to the calls that follow.
EngineResult CoreKanaCandidateBuilder::addNumberFormCandidates(SuggestionEntryList* output,
                                                               InputRecord* input, uint64_t limit,
                                                               uint8_t* samePage, int32_t kind) {
  return core_.addNumberFormCandidates(output, input, limit, samePage, kind);
}

EngineResult CoreKanaCandidateBuilder::addNumberReadingCandidates(const char16_t* reading,
                                                                  SuggestionEntryList* output,
                                                                  int32_t kind, uint64_t limit,
                                                                  uint8_t samePage) {
  return core_.addNumberReadingCandidates(reading, output, kind, limit, samePage);
}

// Takes no limit and no count, so a caller that needs to know how many entries were added has to
// compare the list before and after.
EngineResult CoreKanaCandidateBuilder::addRelativeDateCandidates(const InputRecord* input,
                                                                 SuggestionEntryList* list,
                                                                 uint8_t samePage) {
  return core_.addRelativeDateCandidates(input, list, samePage);
}

EngineResult CoreKanaCandidateBuilder::addJapaneseSegmentationCandidates(
    InputRecord* input, uint8_t dictionaryId, SuggestionEntryList* output, uint16_t room,
    uint8_t flag) {
  return core_.addJapaneseSegmentationCandidates(input, dictionaryId, output, room, flag);
}

// The typed variants are kept behind the core, not in this builder, so builders on the same core
// work on the same variants. Prepare them for the current input before asking for the next one.
EngineResult CoreKanaCandidateBuilder::prepareTypedVariants(const InputRecord* input) {
  return core_.prepareTypedVariants(input);
}

// The index is passed by pointer so that the core can move it. The caller keeps it between calls,
// and it is the value to hand to markTypedVariantUsed.
const char16_t* CoreKanaCandidateBuilder::nextTypedVariant(int* index) {
  return core_.nextTypedVariant(index);
}

void CoreKanaCandidateBuilder::markTypedVariantUsed(int index) {
  core_.markTypedVariantUsed(index);
}

// Calls the builders directly instead of a core method, so core_ has to be passed as the first
// argument.
EngineResult CoreKanaCandidateBuilder::addNextWordCandidates(const NextWordFill& fill,
                                                             uint16_t* count) {
  return core_.candidateBuilders().addNextWordCandidates(core_, fill, count);
}

// Takes the same route as addNextWordCandidates. The request is not const, so it can carry results
// back as well as settings in.
EngineResult CoreKanaCandidateBuilder::addLetterPredictions(InputRecord* input, uint8_t spellToken,
                                                            uint8_t dictionaryId,
                                                            CandidateRequest* request) {
  return core_.candidateBuilders().addLetterPredictions(core_, input, spellToken, dictionaryId,
                                                        request);
}
