// The Japanese conversion builder: kana and romaji input (dictionary 67, input type 256 or 512;
// the service's 1024 counts as 512) become pages of the converter's conversions, navigation words,
// readings, width, number and typed forms and next-word predictions (KanaCandidateBuilder.cpp
// converts and ranks, KanaListFilling.cpp fills the page).
//
// A builder works over the builders' shared state (BuilderState) with the services of the moment
// (ConversionBuildServices) and the steps of the other builders it hands work to (KanaBuildSteps);
// it reaches nothing else.
// Make one for each request: its services are read when it is made.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "engine/candidates/ConversionBuildSteps.h"
#include "engine/candidates/JapanesePhraseSegmentation.h"
#include "engine/candidates/KanaBuildRequest.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"

class TokenNode;
struct SuggestionPassArgs;

// The operations of the candidate tables, the conversion pages and the suggestion sources that
// only the kana builder hands work to, as their owners answer them.
class KanaBuildSteps : public ConversionBuildSteps {
 public:
  virtual EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) = 0;
  virtual EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) = 0;

  // Suggestion sources.
  virtual EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) = 0;
  virtual EngineResult addCandidate(const char16_t* text, SuggestionEntryList* list,
                                    const InputRecord* input, int32_t kind, uint8_t samePage,
                                    uint8_t listUntouched, int32_t id) = 0;
  virtual EngineResult addUserWordCompletions(SuggestionEntryList* list, const InputRecord* input,
                                              uint64_t* added, uint64_t limit,
                                              uint8_t samePage) = 0;
  virtual EngineResult addAutoTextSuggestions(const char16_t* typed, uint64_t length,
                                              uint16_t requested, SuggestionEntryList* output) = 0;
  virtual EngineResult addNumberFormCandidates(SuggestionEntryList* output, InputRecord* input,
                                               uint64_t limit, uint8_t* samePage, int32_t kind) = 0;
  virtual EngineResult addNumberReadingCandidates(const char16_t* reading,
                                                  SuggestionEntryList* output, int32_t kind,
                                                  uint64_t limit, uint8_t samePage) = 0;
  virtual EngineResult addRelativeDateCandidates(const InputRecord* input,
                                                 SuggestionEntryList* list, uint8_t samePage) = 0;
  virtual EngineResult prepareTypedVariants(const InputRecord* input) = 0;
  virtual const char16_t* nextTypedVariant(int* index) = 0;
  virtual void markTypedVariantUsed(int index) = 0;
};

class KanaCandidateBuilder : private ConversionBuilderBase<KanaBuildSteps> {
 public:
  KanaCandidateBuilder(BuilderState& state, const ConversionBuildServices& services,
                       KanaBuildSteps& steps)
      : ConversionBuilderBase(state, services, steps) {}

  // 18 (reported) without a request or output list; 1 at once without request flag 0x10000; 0 for
  // another input type or no input record; else the running status of the build (3 nothing to
  // convert or a page beyond the cache, 16 an entry could not be made). The context node's next
  // link is as the caller left it on every return.
  EngineResult buildKanaCandidates(TokenNode* olderContext, TokenNode* contextNode,
                                   TokenNode* keyed, InputRecord* input, uint8_t dictionaryId,
                                   CandidateRequest* request, uint8_t autoText);

  // The phrase-by-phrase segmentation of the reading over the same state, services and steps.
  JapanesePhraseSegmentation phraseSegmentation() {
    return JapanesePhraseSegmentation(state_, services_, steps_);
  }

 private:
  // Conversion and ranking (KanaCandidateBuilder.cpp).
  EngineResult setUpKanaBuild(KanaBuildRequest& r);
  EngineResult addKanaNaviWords(KanaBuildRequest& r);
  void checkKanaSegments(KanaBuildRequest& r, bool firstConversion);
  EngineResult findKanaContextWords(KanaBuildRequest& r);
  EngineResult addKanaReadingEntry(KanaBuildRequest& r);
  // In navigation mode, the conversions that begin with a destination word of the navigation list
  // go before the others, each group in its order, behind the navigation words.
  void preferNavigationPlaces(KanaBuildRequest& r);
  EngineResult convertKanaInput(KanaBuildRequest& r, bool* fill);
  EngineResult orderKanaLists(KanaBuildRequest& r);
  void noteTopKanaCandidate(KanaBuildRequest& r);
  EngineResult deliverStoredKanaPage(KanaBuildRequest& r, bool* fill);
  EngineResult addKanaNextWords(KanaBuildRequest& r, uint16_t wanted, uint16_t capacity,
                                uint8_t continuation, bool withInput);
  void endKanaRequest(KanaBuildRequest& r);

  // The page (KanaListFilling.cpp).
  void fillKanaPage(KanaBuildRequest& r);
  EngineResult deliverKanaLists(KanaBuildRequest& r);
  EngineResult collectKanaPage(KanaBuildRequest& r, int selector, uint16_t wanted,
                               const char16_t* keys, uint8_t append, uint16_t* count);
  void addKanaWidthForms(KanaBuildRequest& r);
  void addKanaAutoText(KanaBuildRequest& r);
  void addKanaSegmentation(KanaBuildRequest& r);
  // The lattice of the reading (KanaLatticeCandidates.cpp): it keeps its cheapest conversions for
  // the page and places the entries of both lists as one by what it costs them, all in the primary
  // list (state_.kanaListsCosted). True unless a user's word leads the primary list.
  bool costKanaReading(KanaBuildRequest& r);
  // Reads the user's picked conversions again where a pick has changed the user dictionary, on
  // the page that follows the pick, so that the next reading's first key need not (a build of
  // the lattice for each new conversion). Nothing before the lattice's first build.
  void learnPickedKanaWords(KanaBuildRequest& r);
  // The lattice's conversions of the reading, at most room of them.
  void addKanaLatticeCandidates(KanaBuildRequest& r, uint16_t room);
  EngineResult endKanaSearchPage(KanaBuildRequest& r);
  void addKanaPlainReadings(KanaBuildRequest& r);
  void addKanaTypedVariants(KanaBuildRequest& r);
  EngineResult convertKanaBySegments(KanaBuildRequest& r);
  EngineResult addKanaDigitForm(KanaBuildRequest& r);
  void addKanaLetterPredictions(KanaBuildRequest& r);
};
