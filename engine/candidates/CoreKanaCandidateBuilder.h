// The prediction core's Japanese conversion builder: the builders' state the core owns, with the
// core's bridge, word lookup, navigation words, scoring services and options as they are when it
// is made, and the core's tables, conversion pages, suggestion sources and builder set for its
// steps. Make one for each request.
#pragma once

#include "engine/candidates/KanaCandidateBuilder.h"

class PredictionCore;

// The base order matters. Bases are constructed in the order written and destroyed in reverse, so
// the KanaBuildSteps part exists before KanaCandidateBuilder is constructed and outlives it. The
// step base is private, so outside code sees only the builder interface, and the overrides below
// are private too. Because each is marked override, a changed signature here fails to compile
// until the base declaration changes with it.
class CoreKanaCandidateBuilder final : private KanaBuildSteps, public KanaCandidateBuilder {
 public:
  explicit CoreKanaCandidateBuilder(PredictionCore& core);
  // The builder's steps refer to the object itself.
  CoreKanaCandidateBuilder(const CoreKanaCandidateBuilder&) = delete;
  // Declaring the copy operations, even as deleted, also keeps the compiler from adding moves, so
  // a builder stays at the address where it was made.
  CoreKanaCandidateBuilder& operator=(const CoreKanaCandidateBuilder&) = delete;

 private:
  EngineResult resizeCandidateTables(uint16_t capacity) override;
  EngineResult resetCandidates() override;
  EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) override;
  EngineResult findContextWords(TokenNode* walkStart, uint8_t dictionaryId,
                                ConversionContextWords* found) override;
  void clearContextCaches() override;
  EngineResult prepareInputKeys(InputRecord* input, uint8_t* needsConversion,
                                int32_t inputType) override;
  EngineResult convertWithoutLastSegment(InputRecord* input, uint8_t dictionaryId, uint8_t* first,
                                         uint8_t* second, uint8_t* third, uint8_t* length) override;
  EngineResult predictFromContextWord(TokenNode* contextNode, InputRecord* input,
                                      WordCandidateList* primary, WordCandidateList* secondary,
                                      WordId nearest, uint8_t dictionaryId) override;
  EngineResult collectConversionCandidates(const PageCollection& page) override;
  EngineResult collectConversionCandidatesUnsorted(const PageCollection& page) override;
  // The count is taken by reference here but by value in appendSuggestionEntries, so a caller that
  // runs both must pass on the variable this step may have changed, not an earlier copy.
  EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) override;
  EngineResult appendSuggestionEntries(RankedSuggestion** candidates, uint16_t count, int32_t kind,
                                       uint8_t inputLength, SuggestionEntryList* output,
                                       const InputRecord* input) override;
  EngineResult emitCachedCandidates(InputRecord* input, const std::vector<CandidateWithText>* page,
                                    RankedSuggestion** working, uint8_t dictionaryId,
                                    uint16_t* outCount, SuggestionEntryList* output,
                                    uint16_t pageIndex, uint16_t limit) override;
  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) override;
  // samePage and listUntouched are both uint8_t and stand side by side, so swapping them compiles
  // without an error.
  EngineResult addCandidate(const char16_t* text, SuggestionEntryList* list,
                            const InputRecord* input, int32_t kind, uint8_t samePage,
                            uint8_t listUntouched, int32_t id) override;
  EngineResult addUserWordCompletions(SuggestionEntryList* list, const InputRecord* input,
                                      uint64_t* added, uint64_t limit, uint8_t samePage) override;
  EngineResult addAutoTextSuggestions(const char16_t* typed, uint64_t length, uint16_t requested,
                                      SuggestionEntryList* output) override;
  // samePage is a pointer here, so the step can change the caller's value; the neighbouring steps
  // take it by value. The order of limit, samePage and kind also differs from
  // addNumberReadingCandidates, and integers in the wrong place convert silently.
  EngineResult addNumberFormCandidates(SuggestionEntryList* output, InputRecord* input,
                                       uint64_t limit, uint8_t* samePage, int32_t kind) override;
  EngineResult addNumberReadingCandidates(const char16_t* reading, SuggestionEntryList* output,
                                          int32_t kind, uint64_t limit, uint8_t samePage) override;
  EngineResult addRelativeDateCandidates(const InputRecord* input, SuggestionEntryList* list,
                                         uint8_t samePage) override;
  EngineResult addJapaneseSegmentationCandidates(InputRecord* input, uint8_t dictionaryId,
                                                 SuggestionEntryList* output, uint16_t room,
                                                 uint8_t flag) override;
  EngineResult prepareTypedVariants(const InputRecord* input) override;
  const char16_t* nextTypedVariant(int* index) override;
  void markTypedVariantUsed(int index) override;
  EngineResult addNextWordCandidates(const NextWordFill& fill, uint16_t* count) override;
  EngineResult addLetterPredictions(InputRecord* input, uint8_t spellToken, uint8_t dictionaryId,
                                    CandidateRequest* request) override;

  // Held by reference and not owned, so the core must outlive the builder. It is bound after both
  // bases are constructed, so no step may run from a base constructor.
  PredictionCore& core_;
};
