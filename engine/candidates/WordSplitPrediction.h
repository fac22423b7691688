// The word-split family: the word-split pass (WordSplitPass.cpp) that offers a typed run as two
// words seen together, the readings it extends by each typed unit (WordSplitReadings.cpp), and the
// split of a run after an elided prefix (ElisionSplit.cpp).
//
// The family works over the builders' shared state (the word-split state, the suggestion pass's
// marks, the working candidates and the correction and context lists) with the services of the
// moment and the steps it hands back to the prediction core (WordSplitSteps).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/WordLookupLimits.h"
#include "input/SuggestionEntry.h"

class AutoCorrectList;
class DictionaryManager;
class EditDistanceMatrix;
class LanguageTables;
class LocaleRegistry;
class TokenNode;
class WordLookup;
struct RankedSuggestion;
struct SuggestionPassArgs;

// What the family reads around it; fixed for the object's lifetime.
struct WordSplitServices {
  WordLookup& words;          // the current language, WordIds, texts and the dictionary manager
  LanguageTables& languages;  // sentence starts
  LocaleRegistry* localeRegistry;  // null: no elided prefixes and no corrected completions
  EditDistanceMatrix* editDistance;
  AutoCorrectList& autoCorrectList;  // the edit scoring of corrected completions
  const CandidateRequestState& requests;
  int32_t correctionParameter;  // 0: no split and no correction
  int32_t addUnknownWord;       // non-zero: a split may be the preferred correction
  int32_t appCategory;
  uint8_t allContexts;  // the pair counts of every category
};

// What the family hands back to the core: the case of candidate texts, the suggestion pass, and
// the resets of the working candidates and the split state.
class WordSplitSteps {
 public:
  virtual ~WordSplitSteps() = default;

  virtual EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                          uint8_t attribute, uint8_t sentenceStart) = 0;
  virtual EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) = 0;
  virtual EngineResult resetCandidates() = 0;
  // No state: typed length 0, both texts empty, slots and history cleared.
  virtual void resetWordPredictionState() = 0;
  virtual void clearSplitSlots() = 0;
};

class WordSplitPrediction {
 public:
  WordSplitPrediction(BuilderState& state, const WordSplitServices& services, WordSplitSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  // Word-split readings: one typed unit more extends the split slots into records, which are
  // scored into the slots and the history entry of the new length. Lookups, counts and
  // corrections fail with their own results.
  EngineResult extendSplitSlots(const char16_t* typed, uint64_t length, uint8_t languageId,
                                SplitRecord* records, uint32_t* count);
  EngineResult scoreSplitRecords(TokenNode* previous, const char16_t* typed, uint64_t length,
                                 uint8_t languageId, int32_t* best, SplitRecord* records,
                                 uint32_t count);
  EngineResult storeWholeWordSlot(TokenNode* previous, const char16_t* typed, uint64_t length,
                                  uint64_t slotIndex, uint8_t languageId,
                                  const SplitRecord* records, int32_t best);
  // The first completion of the typed text in the current language that one substitution of a
  // near or mapped key explains (edit kinds 9 to 12); outputs untouched when there is none. 37
  // without the language's dictionary or the locale registry; 16 when lowering fails.
  EngineResult findCorrectedCompletion(const char16_t* typed, uint64_t length, uint8_t languageId,
                                       char16_t text[kSplitTextUnits + 1], uint64_t* textLength,
                                       WordId* word, uint64_t* count, uint64_t* cost);
  // The text's WordId (preferring the language) and, with a previous word, the pair's count.
  EngineResult lookupSplitWord(const char16_t* text, WordId* word, uint8_t languageId,
                               uint16_t* pairCount, WordId previous);
  EngineResult lookupCharacterWord(char16_t unit, WordId* word, uint8_t languageId,
                                   uint16_t* pairCount, WordId previous);
  static void packSplitSlot(SplitHistoryEntry* history, const SplitSlot& slot, uint64_t entry,
                            uint64_t slotIndex);
  // The pair's count in the pair caches of the application category (all categories while the
  // core counts them all); 0 when never seen. 1 or 3; another result is a failure.
  EngineResult splitPairCount(WordId first, WordId second, uint16_t* count);
  // The word count of the word caches; 0 when no cache counts it. 1 or 3, else a failure.
  EngineResult splitWordCount(WordId word, uint32_t* count);

  // The word-split pass: offers the typed run as two words seen together, keeping its readings
  // across requests. 0 when a text does not fit its field.
  EngineResult predictWordSplit(TokenNode* earlier, TokenNode* previous, TokenNode* current,
                                uint8_t languageId, int32_t counter, uint8_t allowed,
                                uint8_t* anchor, uint64_t costLimit, SuggestionEntryList* output);
  // The slots back at the kept length from its history entry; the entries from keptLength to
  // end - 1 cleared. 108 for a kept length above 14 or an end above 15.
  EngineResult restoreSplitState(TokenNode* previous, uint64_t keptLength, uint64_t end);
  EngineResult unpackSplitSlots(TokenNode* previous, SplitSlot* slots,
                                const SplitHistoryEntry& entry, const char16_t* typed,
                                uint64_t keptLength);
  EngineResult splitRecordText(TokenNode* previous, SplitRecord* record,
                               char16_t text[kWordTextUnits], uint8_t languageId);
  EngineResult packedSplitText(uint8_t languageId, TokenNode* previous, const PackedSplitSlot& slot,
                               char16_t text[kWordTextUnits]);

  // Elided prefixes: a typed run that reads as a prefix of the locale record with its apostrophe
  // or hyphen and a following word becomes one two-word candidate of the array.
  EngineResult addElisionSplitCandidate(TokenNode* current, TokenNode* previous,
                                        RankedSuggestion** candidates, uint16_t* count,
                                        int32_t* counter, uint8_t secondStrategy);
  EngineResult predictAfterElisionPrefix(TokenNode* previous, const int32_t* prefixLengths,
                                         RankedSuggestion** candidates, uint16_t* count,
                                         const char16_t* typed, uint64_t length, uint8_t newWord);
  // Two word nodes (the prefix with its WordId, the remainder without) that the caller deletes;
  // nothing for WordId 0. 1; 16.
  static EngineResult makeSplitTokens(WordId word, const char16_t* prefix, uint64_t prefixLength,
                                      TokenNode** prefixNode, const char16_t* remainder,
                                      TokenNode** remainderNode);

 private:
  DictionaryManager* dictionaries() const;
  RankedList& correctionList() { return state_.tables.correctionList; }
  RankedList& contextList() { return state_.tables.contextList; }
  uint16_t candidateCapacity() const { return state_.tables.capacity; }

  BuilderState& state_;
  WordSplitServices services_;
  WordSplitSteps& steps_;
};
