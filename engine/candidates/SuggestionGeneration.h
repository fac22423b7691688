// Suggestion generation for alphabetic and Hangul input: one suggestion pass into the working
// candidates, then each ranked candidate in order becomes an entry of the request's output list
// (with the prefix of a joining previous word and the candidate's second half), followed by
// phrase continuations, auto-text expansions and the number, time and date forms of typed digits.
// Two further users of the pass (PhrasePredictions.cpp): phrases predicted after a committed word,
// and the candidate list of a word-suggestion request.
//
// The generation works over the builders' shared state (the candidate tables, the stored phrase
// pairs, the suggestion pass's marks and the sources' auto-text list) with the services of the
// moment and the steps it hands back to the prediction core (SuggestionGenerationSteps).
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/NgramScoring.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/SuggestionPassState.h"
#include "zomsysmem/zomtime.h"

class LanguageTables;
class NaviWords;
class TokenNode;
class WordLookup;
struct BuilderState;
struct InputRecord;
struct RankedSuggestion;
struct SuggestionPassArgs;
struct TrnCandidate;

// What the generation reads around it; fixed for the object's lifetime.
struct SuggestionGenerationServices {
  WordLookup& words;            // texts, casing, the transliteration table and the auto-text store
  LanguageTables& languages;    // sentence starts
  NaviWords& navigation;        // the navigation results before the suggestions
  NgramServices ngram;          // the phrase continuation's next word
  int32_t correctionParameter;  // 0: no elided prefix is split off
};

// What the generation hands back to the core: the suggestion pass and its option, the candidate
// tables and their resets, the ranking of stored phrase pairs, the case of candidate texts, the
// word-split family, transliterations, and the number, time and date forms of typed digits.
class SuggestionGenerationSteps {
 public:
  virtual ~SuggestionGenerationSteps() = default;

  virtual bool suppressesSuggestions(uint8_t languageId) = 0;
  virtual EngineResult replaceEmojiToken(TokenNode* node, uint8_t id) = 0;
  virtual EngineResult resizeCandidateTables(uint16_t capacity) = 0;
  virtual EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) = 0;
  virtual EngineResult runReadingSuggestionPass(const SuggestionPassArgs& args,
                                                const int16_t* readingKeys, uint16_t* count) = 0;
  // Answers the previous value.
  virtual uint8_t setCompletionOptionA(uint8_t value) = 0;
  // The marker WordId of the sentence start as the last pass left it.
  virtual WordId sentenceStartWordId() = 0;
  virtual EngineResult addTransliterations(const char16_t* text, uint64_t length, uint64_t* count,
                                           std::vector<TrnCandidate>* out) = 0;
  virtual void releasePhrasePairs() = 0;
  virtual EngineResult rankCandidates(TokenNode* previous, RankedSuggestion** array, uint16_t limit,
                                      uint16_t* count) = 0;
  virtual EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                          uint8_t attribute, uint8_t sentenceStart) = 0;
  virtual EngineResult resetCandidates() = 0;
  virtual EngineResult resetSecondPassCandidates() = 0;
  virtual EngineResult resetWordPredictionCandidates() = 0;

  // The word-split family.
  virtual EngineResult addElisionSplitCandidate(TokenNode* current, TokenNode* previous,
                                                RankedSuggestion** candidates, uint16_t* count,
                                                int32_t* counter, uint8_t secondStrategy) = 0;
  virtual EngineResult predictWordSplit(TokenNode* earlier, TokenNode* previous, TokenNode* current,
                                        uint8_t languageId, int32_t counter, uint8_t allowed,
                                        uint8_t* anchor, uint64_t costLimit,
                                        SuggestionEntryList* output) = 0;

  // Number, time and date forms.
  virtual EngineResult addCandidate(const char16_t* text, SuggestionEntryList* list,
                                    const InputRecord* input, int32_t kind, uint8_t samePage,
                                    uint8_t listUntouched, int32_t id) = 0;
  virtual bool isAllDigits(const char16_t* text) = 0;
  virtual uint8_t insertThousandsSeparators(char16_t* text, uint64_t capacity) = 0;
  virtual std::vector<ZOMDateTime> addNumberTimeDateCandidates(const char16_t* digits,
                                                               std::vector<LeadingZeroFlags>* flags,
                                                               int order) = 0;
  virtual EngineResult addDigitTimeDateCandidates(const std::vector<ZOMDateTime>& records,
                                                  const std::vector<LeadingZeroFlags>& flags,
                                                  const char16_t* digits, uint64_t count,
                                                  SuggestionEntryList* list, int order,
                                                  uint16_t limit, uint8_t fullWidth) = 0;
};

class SuggestionGeneration {
 public:
  SuggestionGeneration(BuilderState& state, const SuggestionGenerationServices& services,
                       SuggestionGenerationSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  EngineResult generateSuggestions(TokenNode* earlier, TokenNode* previous, TokenNode* current,
                                   uint8_t languageId, CandidateRequest* request, uint8_t autoText,
                                   WordId typedWordId);
  EngineResult addAutoTextSuggestions(const char16_t* typed, uint64_t length, uint16_t requested,
                                      SuggestionEntryList* output);
  EngineResult addPhraseContinuation(TokenNode* earlier, TokenNode* candidateNode,
                                     const char16_t* text, uint64_t length, WordId word,
                                     SuggestionEntryList* output, uint16_t* phraseCount,
                                     const CandidateRequest& request);
  EngineResult predictWordListPhrases(TokenNode* earlier, TokenNode* committed, TokenNode* current,
                                      const char16_t* text, WordId word, uint8_t languageId,
                                      SuggestionEntryList* output, const CandidateRequest& request);
  EngineResult buildWordSuggestionList(TokenNode* earlier, TokenNode* previous, TokenNode* current,
                                       uint8_t languageId, KeySuggestionRequest* request);

 private:
  uint16_t candidateCapacity() const;

  BuilderState& state_;
  SuggestionGenerationServices services_;
  SuggestionGenerationSteps& steps_;
};
