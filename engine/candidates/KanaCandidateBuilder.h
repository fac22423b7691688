// The Japanese conversion builder: kana and romaji input (dictionary 67, input type 256 or 512;
// the service's 1024 counts as 512) become pages of the converter's conversions, navigation words,
// readings, width, number and typed forms and next-word predictions (KanaCandidateBuilder.cpp
// converts and ranks, KanaListFilling.cpp fills the page).
//
// A builder works over the builders' shared state (BuilderState) with the services of the moment
// and the steps of the other builders it hands work to (KanaBuildSteps); it reaches nothing else.
// Make one for each request: its services are read when it is made.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "engine/candidates/ConversionScoring.h"
#include "engine/candidates/KanaBuildRequest.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"

class CjkBridge;
class NaviWords;
class TokenNode;
class WordLookup;
struct CandidateWithText;
struct ConversionContextWords;
struct InputRecord;
struct NextWordFill;
struct PageCollection;
struct RankedSuggestion;
struct SuggestionPassArgs;

// What the builder reads around it; fixed for the builder's lifetime.
struct KanaBuildServices {
  CjkBridge* bridge;
  WordLookup& words;
  NaviWords& navigation;
  ScoringServices scoring;
  uint32_t inputType;  // the bridge's input type
  uint8_t searchMode;
  // The first page of a romaji reading of one plain word looks the reading up when the converter
  // finds nothing.
  uint8_t singleReadingOption;
  uint32_t inputTypeOption;  // not 0: the page ends after the conversions and letter predictions
};

// The operations of the candidate tables, the conversion pages and the suggestion sources that the
// builder hands work to, as their owners answer them.
class KanaBuildSteps {
 public:
  virtual ~KanaBuildSteps() = default;

  // Candidate tables and context.
  virtual EngineResult resizeCandidateTables(uint16_t capacity) = 0;
  virtual EngineResult resetCandidates() = 0;
  virtual EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) = 0;
  // findConversionContextWords from the walk start (the dictionary id it writes is dropped).
  virtual EngineResult findContextWords(TokenNode* walkStart, uint8_t dictionaryId,
                                        ConversionContextWords* found) = 0;
  virtual void clearContextCaches() = 0;

  // Conversion pages and input keys.
  virtual EngineResult prepareInputKeys(InputRecord* input, uint8_t* needsConversion,
                                        int32_t inputType) = 0;
  virtual EngineResult convertWithoutLastSegment(InputRecord* input, uint8_t dictionaryId,
                                                 uint8_t* first, uint8_t* second, uint8_t* third,
                                                 uint8_t* length) = 0;
  virtual EngineResult predictFromContextWord(TokenNode* contextNode, InputRecord* input,
                                              WordCandidateList* primary,
                                              WordCandidateList* secondary, WordId nearest,
                                              uint8_t dictionaryId) = 0;
  virtual EngineResult collectConversionCandidates(const PageCollection& page) = 0;
  virtual EngineResult collectConversionCandidatesUnsorted(const PageCollection& page) = 0;
  virtual EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count) = 0;
  virtual EngineResult appendSuggestionEntries(RankedSuggestion** candidates, uint16_t count,
                                               int32_t kind, uint8_t inputLength,
                                               SuggestionEntryList* output,
                                               const InputRecord* input) = 0;
  virtual EngineResult emitCachedCandidates(InputRecord* input,
                                            const std::vector<CandidateWithText>* page,
                                            RankedSuggestion** working, uint8_t dictionaryId,
                                            uint16_t* outCount, SuggestionEntryList* output,
                                            uint16_t pageIndex, uint16_t limit) = 0;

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
  virtual EngineResult addJapaneseSegmentationCandidates(InputRecord* input, uint8_t dictionaryId,
                                                         SuggestionEntryList* output, uint16_t room,
                                                         uint8_t flag) = 0;
  virtual EngineResult prepareTypedVariants(const InputRecord* input) = 0;
  virtual const char16_t* nextTypedVariant(int* index) = 0;
  virtual void markTypedVariantUsed(int index) = 0;
  // The builder set's next-word top-up and kana letter predictions.
  virtual EngineResult addNextWordCandidates(const NextWordFill& fill, uint16_t* count) = 0;
  virtual EngineResult addLetterPredictions(InputRecord* input, uint8_t spellToken,
                                            uint8_t dictionaryId, CandidateRequest* request) = 0;
};

class KanaCandidateBuilder {
 public:
  KanaCandidateBuilder(BuilderState& state, const KanaBuildServices& services,
                       KanaBuildSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  // 18 (reported) without a request or output list; 1 at once without request flag 0x10000; 0 for
  // another input type or no input record; else the running status of the build (3 nothing to
  // convert or a page beyond the cache, 16 an entry could not be made). The context node's next
  // link is as the caller left it on every return.
  EngineResult buildKanaCandidates(TokenNode* olderContext, TokenNode* contextNode,
                                   TokenNode* keyed, InputRecord* input, uint8_t dictionaryId,
                                   CandidateRequest* request, uint8_t autoText);

 private:
  ConversionScoring conversionScoring() const {
    return ConversionScoring(state_.conversion, services_.scoring);
  }

  // Conversion and ranking (KanaCandidateBuilder.cpp).
  EngineResult setUpKanaBuild(KanaBuildRequest& r);
  EngineResult addKanaNaviWords(KanaBuildRequest& r);
  void checkKanaSegments(KanaBuildRequest& r, bool firstConversion);
  EngineResult findKanaContextWords(KanaBuildRequest& r);
  EngineResult addKanaReadingEntry(KanaBuildRequest& r);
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
  EngineResult endKanaSearchPage(KanaBuildRequest& r);
  void addKanaPlainReadings(KanaBuildRequest& r);
  void addKanaTypedVariants(KanaBuildRequest& r);
  EngineResult convertKanaBySegments(KanaBuildRequest& r);
  EngineResult addKanaDigitForm(KanaBuildRequest& r);
  void addKanaLetterPredictions(KanaBuildRequest& r);

  BuilderState& state_;
  KanaBuildServices services_;
  KanaBuildSteps& steps_;
};
