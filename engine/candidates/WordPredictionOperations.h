// Further word-prediction operations: a second route of word-split prediction that revises one
// split record at a time, and a cache of completion results for four recent typed texts. No
// request path calls them; they use the readings of the word-split pass and its services.
//
// The operations work over the builders' shared state (the split slots, the recent inputs, the
// completion and correction lists and the word-prediction candidates) with the services of the
// moment and the steps of the word-split pass they hand work to (WordPredictionSteps).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/BuilderState.h"

class DictionaryManager;
class LocaleRegistry;
class TokenNode;
class WordLookup;
struct RankedSuggestion;
struct SuggestionPassArgs;

// What the operations read around them; fixed for the object's lifetime.
struct WordPredictionServices {
  WordLookup& words;
  DictionaryManager* dictionaries;
  const LocaleRegistry* localeRegistry;  // null: no character is a locale break
  int32_t appCategory;
  uint8_t allContexts;  // the context predictions of every category
};

// The word-split pass's readings and the suggestion sources the operations hand work to.
class WordPredictionSteps {
 public:
  virtual ~WordPredictionSteps() = default;

  virtual EngineResult splitWordCount(WordId word, uint32_t* count) = 0;
  virtual EngineResult splitPairCount(WordId first, WordId second, uint16_t* count) = 0;
  virtual EngineResult lookupSplitWord(const char16_t* text, WordId* word, uint8_t languageId,
                                       uint16_t* pairCount, WordId previous) = 0;
  virtual EngineResult lookupCharacterWord(char16_t unit, WordId* word, uint8_t languageId,
                                           uint16_t* pairCount, WordId previous) = 0;
  virtual EngineResult addElisionSplitCandidate(TokenNode* current, TokenNode* previous,
                                                RankedSuggestion** candidates, uint16_t* count,
                                                int32_t* counter, uint8_t secondStrategy) = 0;
  virtual EngineResult runSuggestionPass(const SuggestionPassArgs& args, uint16_t* count) = 0;
  virtual EngineResult resetWordPredictionCandidates() = 0;
};

class WordPredictionOperations {
 public:
  WordPredictionOperations(BuilderState& state, const WordPredictionServices& services,
                           WordPredictionSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  // 108 for an index above 3.
  EngineResult clearSplitSlot(uint64_t index);
  // The part from the word (a word of the current language counted by the caches, a user word or
  // a text with a digit): *found 1; *frequent when its count reaches the threshold of the typed
  // length. A context word never seen before the word leaves the part untouched.
  EngineResult fillSplitWordPart(const char16_t* typed, uint64_t length, const char16_t* word,
                                 SplitWordPart* part, WordId pairWord, WordId contextWord,
                                 uint64_t cost, uint8_t* found, uint8_t* frequent);
  // Word nodes (kind 4 for a word that joins the next one) of the record's earlier, previous and
  // current words, linked in that order; null for an empty part. 1; 16.
  EngineResult splitRecordTokens(const SplitRecord& record, TokenNode** earlier,
                                 TokenNode** previous, TokenNode** current);
  static void releaseSplitNodes(TokenNode** earlier, TokenNode** previous, TokenNode** current);
  // *alternativeLower := the one-word alternative scores below the split record.
  EngineResult compareSplitScores(const SplitRecord& record, const SplitWordPart& alternative,
                                  uint64_t typedLength, uint8_t* alternativeLower);
  // Revises the record's current word (*changed 1 when replaced).
  EngineResult predictSplitRecord(TokenNode* context, SplitRecord* record, uint64_t typedLength,
                                  uint8_t* changed);
  // A one-unit word with its count and its pair count after previous; *frequent above 40.
  EngineResult lookupCharacterWithCounts(char16_t unit, WordId previous, SplitWordPart* part,
                                         uint8_t* frequent);
  // The first plain word predicted after previous whose first letter maps to key becomes the
  // part's word; 3 when none.
  EngineResult findPredictionByKey(WordId previous, char16_t key, SplitWordPart* part);
  EngineResult isLocaleBreakCharacter(char16_t character, uint8_t* flag);
  EngineResult findLocaleBreak(const char16_t* text, uint64_t count, uint8_t* flag);
  EngineResult reviseSplitPart(SplitRecord* record);
  // 3 when no prediction matches.
  EngineResult matchPredictionToTyped(SplitRecord* record);
  // The lists cached for the typed text back in the completion and correction lists; 3 none.
  EngineResult restoreCachedCompletions(const char16_t* text, uint64_t length);
  EngineResult boostContextCompletions(WordId previous, WordId earlier);
  // The slot for the text, which then caches the current completion and correction lists; 3 for
  // a text of two units.
  EngineResult claimRecentInputSlot(const char16_t* text, uint64_t length, uint64_t* slot);
  EngineResult releaseRecentInputSlot(const char16_t* text);
  void clearRecentInputSlots();

 private:
  RankedList& correctionList() { return state_.tables.correctionList; }
  RankedList& contextList() { return state_.tables.contextList; }

  BuilderState& state_;
  WordPredictionServices services_;
  WordPredictionSteps& steps_;
};
