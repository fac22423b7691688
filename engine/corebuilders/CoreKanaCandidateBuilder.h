// The prediction core's Japanese conversion builder: the builders' state the core owns, with the
// core's bridge, word lookup, navigation words, scoring services and options as they are when it
// is made, and the core's tables, conversion pages, suggestion sources and builder set for its
// steps. Make one for each request.
#pragma once

#include "engine/candidates/KanaCandidateBuilder.h"
#include "engine/corebuilders/CoreConversionSteps.h"

class PredictionCore;

class CoreKanaCandidateBuilder final : private CoreConversionSteps<KanaBuildSteps>,
                                       public KanaCandidateBuilder {
 public:
  explicit CoreKanaCandidateBuilder(PredictionCore& core);
  // The builder's steps refer to the object itself.
  CoreKanaCandidateBuilder(const CoreKanaCandidateBuilder&) = delete;
  CoreKanaCandidateBuilder& operator=(const CoreKanaCandidateBuilder&) = delete;

 private:
  EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) override;
  EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) override;
  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) override;
  EngineResult addCandidate(const char16_t* text, SuggestionEntryList* list,
                            const InputRecord* input, int32_t kind, uint8_t samePage,
                            uint8_t listUntouched, int32_t id) override;
  EngineResult addUserWordCompletions(SuggestionEntryList* list, const InputRecord* input,
                                      uint64_t* added, uint64_t limit, uint8_t samePage) override;
  EngineResult addAutoTextSuggestions(const char16_t* typed, uint64_t length, uint16_t requested,
                                      SuggestionEntryList* output) override;
  EngineResult addNumberFormCandidates(SuggestionEntryList* output, InputRecord* input,
                                       uint64_t limit, uint8_t* samePage, int32_t kind) override;
  EngineResult addNumberReadingCandidates(const char16_t* reading, SuggestionEntryList* output,
                                          int32_t kind, uint64_t limit, uint8_t samePage) override;
  EngineResult addRelativeDateCandidates(const InputRecord* input, SuggestionEntryList* list,
                                         uint8_t samePage) override;
  EngineResult prepareTypedVariants(const InputRecord* input) override;
  const char16_t* nextTypedVariant(int* index) override;
  void markTypedVariantUsed(int index) override;
};
