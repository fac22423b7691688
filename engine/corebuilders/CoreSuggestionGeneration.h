// The prediction core's suggestion generation: the builders' state the core owns, with the core's
// word lookup, language tables, navigation words, context scoring settings and correction setting
// as they are when it is made, and the core for its steps. Make one where it is used.
#pragma once

#include "engine/candidates/SuggestionGeneration.h"

// This header names the core only by reference, so a declaration is enough here; the source file
// includes the full class because it calls its members.
class PredictionCore;

// The order of the bases matters: the steps part has to be constructed before the generation part
// is given a reference to it. Private inheritance keeps the steps away from callers, while the
// constructor can still convert *this to the steps type.
class CoreSuggestionGeneration final : private SuggestionGenerationSteps,
                                       public SuggestionGeneration {
 public:
  // The core must outlive this object, since core_ and the state handed to the base refer to it.
  // The explicit keyword stops a core from silently turning into a generation.
  explicit CoreSuggestionGeneration(PredictionCore& core);
  // The generation's steps refer to the object itself.
  CoreSuggestionGeneration(const CoreSuggestionGeneration&) = delete;
  CoreSuggestionGeneration& operator=(const CoreSuggestionGeneration&) = delete;

 private:
  bool suppressesSuggestions(uint8_t languageId) override;
  EngineResult replaceEmojiToken(TokenNode* node, uint8_t id) override;
  EngineResult resizeCandidateTables(uint16_t capacity) override;
  // The result code reports success or failure, and the number of candidates comes back through
  // count.
  EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) override;
  EngineResult runReadingSuggestionPass(const SuggestionPassArgs& args, const int16_t* readingKeys,
                                        uint16_t* count) override;
  uint8_t setCompletionOptionA(uint8_t value) override;
  WordId sentenceStartWordId() override;
  EngineResult addTransliterations(const char16_t* text, uint64_t length, uint64_t* count,
                                   std::vector<TrnCandidate>* out) override;
  void releasePhrasePairs() override;
  EngineResult rankCandidates(TokenNode* previous, RankedSuggestion** array, uint16_t limit,
                              uint16_t* count) override;
  EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                  uint8_t attribute, uint8_t sentenceStart) override;
  // The three resets are separate steps, each forwarded to its own core function; calling one here
  // does not call the others.
  EngineResult resetCandidates() override;
  EngineResult resetSecondPassCandidates() override;
  EngineResult resetWordPredictionCandidates() override;
  EngineResult addElisionSplitCandidate(TokenNode* current, TokenNode* previous,
                                        RankedSuggestion** candidates, uint16_t* count,
                                        int32_t* counter, uint8_t secondStrategy) override;
  // counter is passed by value here but by pointer in addElisionSplitCandidate, so this call
  // cannot advance the caller's counter.
  EngineResult predictWordSplit(TokenNode* earlier, TokenNode* previous, TokenNode* current,
                                uint8_t languageId, int32_t counter, uint8_t allowed,
                                uint8_t* anchor, uint64_t costLimit,
                                SuggestionEntryList* output) override;
  EngineResult addCandidate(const char16_t* text, SuggestionEntryList* list,
                            const InputRecord* input, int32_t kind, uint8_t samePage,
                            uint8_t listUntouched, int32_t id) override;
  bool isAllDigits(const char16_t* text) override;
  uint8_t insertThousandsSeparators(char16_t* text, uint64_t capacity) override;
  // Gives its result in two parts, the records by value and the flags through the pointer;
  // addDigitTimeDateCandidates needs both.
  std::vector<ZOMDateTime> addNumberTimeDateCandidates(const char16_t* digits,
                                                       std::vector<LeadingZeroFlags>* flags,
                                                       int order) override;
  EngineResult addDigitTimeDateCandidates(const std::vector<ZOMDateTime>& records,
                                          const std::vector<LeadingZeroFlags>& flags,
                                          const char16_t* digits, uint64_t count,
                                          SuggestionEntryList* list, int order, uint16_t limit,
                                          uint8_t fullWidth) override;

  // Bound after both bases are constructed, so it is usable by the steps only once the base
  // constructors have finished.
  PredictionCore& core_;
};
