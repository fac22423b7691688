// The suggestion pass: fills an array of ranked candidates for one position of the text from the
// dictionary completions, the context predictions and cache candidates, the autocorrect list and
// the error-correction search, then ranks, de-duplicates, purges and trims it. It writes no
// entries; its callers turn the ranked array into entries. Its diagnostic dumps print the
// next-word predictions of a table and the ranked candidates of an array.
//
// The pass works over the builders' shared state (the suggestion pass's marks and search buffers,
// the suggestion sources' state, the correction and context lists) with the services of the
// moment and the steps it hands back to the prediction core (SuggestionPassSteps): the context
// predictions and cache candidates, the correction lists, the ranking and the candidate texts.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/candidates/AutoCorrectSources.h"
#include "engine/candidates/CandidateArraySteps.h"
#include "engine/core/SuggestionPassState.h"

class EditDistanceMatrix;
class LanguageTables;
class LocaleRegistry;
class Token;
class TokenNode;
class WordLookup;
struct BuilderState;
struct CacheCandidateRequest;
struct CandidateRequestState;
struct ContextPredictionRequest;
struct CorrectionFill;
struct CorrectionMergeRequest;
struct NextWordPrediction;
struct RankedSuggestion;
struct SuggestionPassRequest;

// The arguments of one suggestion pass: the context, the array it fills and how it ranks.
struct SuggestionPassArgs {
  TokenNode* earlier = nullptr;  // two words back
  TokenNode* previous = nullptr;
  TokenNode* current = nullptr;  // the word being typed
  uint16_t resultLimit = 0;      // candidates kept after ranking
  RankedSuggestion** candidates = nullptr;
  uint16_t capacity = 0;  // records the array may receive; also the pass limit
  uint8_t skipCache = 0;  // 1: no cache candidates; the preparation's option byte
  uint8_t allowFollowing = 0;
  uint8_t languageId = 0;  // 0: the current language
  uint8_t cacheOnly = 0;   // 1: only cache candidates after the dictionary lookup
  uint8_t completionOption = 1;
};

// Before a correction search of the lowered input: the buffers it continues from and searches
// into, and its state byte reset when the first three units changed. A nested pass keeps them.
void prepareSearchBuffers(SuggestionPassState& state, const char16_t* lowered, uint64_t length);
// After the search: the buffers rotate and the input is remembered.
void rotateSearchBuffers(SuggestionPassState& state, const char16_t* lowered, uint64_t length);

// The context of a request whose current word joins the following word (kind 4): that word
// becomes the previous one and nothing is being typed. Answers whether a candidate may take a
// following word: always after such a shift, else not for a word typed after a joining word.
bool shiftPastJoiningWord(TokenNode** earlier, TokenNode** previous, TokenNode** current);

// What the pass reads around it; fixed for the object's lifetime.
struct SuggestionPassServices {
  WordLookup& words;               // the current language, its dictionaries and the auto-text store
  LanguageTables& languages;       // the language codes of the locale records
  LocaleRegistry* localeRegistry;  // null: the dictionary keeps its locale record
  EditDistanceMatrix* editDistance;
  const CandidateRequestState& requests;
  AutoCorrectServices autoCorrect;  // the autocorrect-list and locale-string sources
  int32_t correctionParameter;      // 0: no correction search
  int32_t addUnknownWord;           // non-zero: a correction may be preferred
  uint8_t completionOptionA;        // non-zero: flat language scaling of cache candidates
  uint8_t completionOptionB;
  uint8_t useContextCandidates;
  uint8_t useShortInputCacheWords;
};

// What the pass hands back to the core: the candidate tables' size, the sentence-start context,
// the context predictions and cache candidates, the correction lists, the ranking steps and the
// texts of candidates.
class SuggestionPassSteps : public CandidateArraySteps {
 public:
  virtual bool suppressesSuggestions(uint8_t languageId) = 0;
  virtual EngineResult resizeCandidateTables(uint16_t capacity) = 0;
  virtual EngineResult updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) = 0;
  virtual LengthRankingSettings keyedLengthSettings() = 0;
  virtual EngineResult addContextPredictions(const ContextPredictionRequest& request,
                                             RankedSuggestion** candidates, uint16_t capacity,
                                             uint16_t* count) = 0;
  virtual EngineResult mergeCorrectionLists(const CorrectionMergeRequest& request,
                                            uint8_t* exactWord) = 0;
  virtual EngineResult fillFromCorrectionLists(const CorrectionFill& fill,
                                               RankedSuggestion** candidates, uint16_t* count) = 0;
  virtual EngineResult promoteBestCorrection(uint16_t count, RankedSuggestion** array) = 0;
  virtual EngineResult promoteBestCorrectionKorean(uint16_t count, RankedSuggestion** array) = 0;
  virtual EngineResult dropPhraseCandidates(const SuggestionPassRequest& request,
                                            RankedSuggestion** array, uint16_t* count,
                                            uint16_t limit) = 0;
  virtual EngineResult placeTypedWordFirst(TokenNode* typed, RankedSuggestion** array,
                                           uint16_t* count, uint8_t addUnknown, uint8_t fullList,
                                           uint16_t limit) = 0;
  virtual void keepTypedSyllablesFirst(const Token& typed, RankedSuggestion** array,
                                       uint16_t count) = 0;
  virtual EngineResult fillCandidateText(TokenNode* node, RankedSuggestion* candidate) = 0;
};

class SuggestionPass {
 public:
  SuggestionPass(BuilderState& state, const SuggestionPassServices& services,
                 SuggestionPassSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count);
  // The same pass completing the typed text by one of the reading's keys (a zero-ended list);
  // it always searches the dictionaries and takes completion option 1.
  EngineResult runReadingSuggestionPass(const SuggestionPassArgs& args, const int16_t* readingKeys,
                                        uint16_t* count);
  EngineResult limitCorrectionsAtTop(RankedSuggestion** candidates, uint16_t count);
  EngineResult orderCurrentLanguageFirst(RankedSuggestion** candidates, uint16_t count);
  // The best correction the language dictionary completes the typed word to, when the typed word
  // is no dictionary word, becomes the first candidate with 0x40 and 0x10.
  EngineResult markPreferredByDictionary(RankedSuggestion** candidates, uint16_t count,
                                         const Token* typed, uint8_t language);
  // Drops the candidates among the first walked whose text no dictionary gives any more (length
  // key 0) and removes their WordIds from every context cache; *kept the candidates left.
  EngineResult purgeVanishedCandidates(RankedSuggestion** candidates, uint16_t walked,
                                       uint16_t* kept);

  // Diagnostic dumps on the debug output (SuggestionDumps.cpp); each returns count.
  int32_t dumpSamData(const NextWordPrediction* entries, int32_t count, const char* label);
  int32_t dumpSuggestions(RankedSuggestion* const* candidates, int32_t count, const char* label);

 private:
  EngineResult suggestionPass(const SuggestionPassArgs& args, const int16_t* readingKeys,
                              uint16_t* count);

  BuilderState& state_;
  SuggestionPassServices services_;
  SuggestionPassSteps& steps_;
};
