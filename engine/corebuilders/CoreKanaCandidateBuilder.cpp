/*
 * Connects the shared Japanese conversion builder to the prediction core and to the core's other
 * suggestion sources. Beyond the steps it has in common with the Chinese builder, it can ask for a
 * suggestion pass, user words, auto text, number forms, relative dates and variants of the typed
 * text. Apart from the sentence-start update, which the core does itself, the steps here are
 * passed to an adapter constructed for that one call. Entries collect in the caller's
 * SuggestionEntryList, which is handed from source to source.
 */
#include "engine/corebuilders/CoreKanaCandidateBuilder.h"

#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreConversionPages.h"
#include "engine/corebuilders/CoreSuggestionGeneration.h"
#include "engine/corebuilders/CoreSuggestionPass.h"

// The steps base must stay ahead of KanaCandidateBuilder in the base list, because the builder is
// given *this as its steps while it is being constructed.
CoreKanaCandidateBuilder::CoreKanaCandidateBuilder(PredictionCore& core)
    : CoreConversionSteps<KanaBuildSteps>(core),
      KanaCandidateBuilder(core.builderState(), coreBuildServices(core), *this) {}

EngineResult CoreKanaCandidateBuilder::updateSentenceStartContext(TokenNode* previous,
                                                                  TokenNode* earlier) {
  return core_.updateSentenceStartContext(previous, earlier);
}

EngineResult CoreKanaCandidateBuilder::fillTextsFromWordIds(RankedSuggestion** candidates,
                                                            uint16_t& count) {
  return CoreConversionPages(core_).fillTextsFromWordIds(candidates, count);
}

// The pass runs on its own adapter with its own steps; what it found comes back through args and
// count.
EngineResult CoreKanaCandidateBuilder::runSuggestionPass(const SuggestionPassArgs& args,
                                                         uint16_t* count) {
  return CoreSuggestionPass(core_).runSuggestionPass(args, count);
}

// Uses the same adding class that CoreNumberForms and CoreDateExpressions derive from, so single
// candidates, numbers and dates enter the list by one route.
EngineResult CoreKanaCandidateBuilder::addCandidate(const char16_t* text, SuggestionEntryList* list,
                                                    const InputRecord* input, int32_t kind,
                                                    uint8_t samePage, uint8_t listUntouched,
                                                    int32_t id) {
  return CoreCandidateAdding(core_).addCandidate(text, list, input, kind, samePage, listUntouched,
                                                 id);
}

EngineResult CoreKanaCandidateBuilder::addUserWordCompletions(SuggestionEntryList* list,
                                                              const InputRecord* input,
                                                              uint64_t* added, uint64_t limit,
                                                              uint8_t samePage) {
  return CoreCandidateAdding(core_).addUserWordCompletions(list, input, added, limit, samePage);
}

EngineResult CoreKanaCandidateBuilder::addAutoTextSuggestions(const char16_t* typed,
                                                              uint64_t length, uint16_t requested,
                                                              SuggestionEntryList* output) {
  return CoreSuggestionGeneration(core_).addAutoTextSuggestions(typed, length, requested, output);
}

// samePage is a pointer here, so the number forms can change the caller's flag;
// addNumberReadingCandidates takes it by value and cannot.
EngineResult CoreKanaCandidateBuilder::addNumberFormCandidates(SuggestionEntryList* output,
                                                               InputRecord* input, uint64_t limit,
                                                               uint8_t* samePage, int32_t kind) {
  return CoreNumberForms(core_).addNumberFormCandidates(output, input, limit, samePage, kind);
}

// The order of kind, limit and samePage differs from addNumberFormCandidates. They are plain
// integers that convert silently, so check the order when changing a call.
EngineResult CoreKanaCandidateBuilder::addNumberReadingCandidates(const char16_t* reading,
                                                                  SuggestionEntryList* output,
                                                                  int32_t kind, uint64_t limit,
                                                                  uint8_t samePage) {
  return CoreNumberForms(core_).addNumberReadingCandidates(reading, output, kind, limit, samePage);
}

EngineResult CoreKanaCandidateBuilder::addRelativeDateCandidates(const InputRecord* input,
                                                                 SuggestionEntryList* list,
                                                                 uint8_t samePage) {
  return CoreDateExpressions(core_).addRelativeDateCandidates(input, list, samePage);
}

// The adding object is gone when this returns, so the prepared variants have to be kept outside it
// for nextTypedVariant and markTypedVariantUsed, which make new ones, to find them.
EngineResult CoreKanaCandidateBuilder::prepareTypedVariants(const InputRecord* input) {
  return CoreCandidateAdding(core_).prepareTypedVariants(input);
}

// The position in the variants is held by the caller in *index, not in the adapter. The returned
// text must likewise not lie inside the temporary adding object, which is destroyed before the
// caller reads it.
const char16_t* CoreKanaCandidateBuilder::nextTypedVariant(int* index) {
  return CoreCandidateAdding(core_).nextTypedVariant(index);
}

// Takes the index by value, so marking a variant does not move the caller's position.
void CoreKanaCandidateBuilder::markTypedVariantUsed(int index) {
  CoreCandidateAdding(core_).markTypedVariantUsed(index);
}
