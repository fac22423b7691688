// The one appending operation of the candidate builders and the small producers beside it: cache
// candidates ranked by the context caches, the case and width variants of the typed text, the
// user words that complete the typed text, and the text of a ranked candidate.
//
// Every candidate the builders deliver is also recorded in the page cache of the conversion
// input (one list per delivered page), so that a page asked for again is replayed as it was.
//
// The operations work over the builders' shared state (the suggestion sources' pages, typed
// variants and pending user words, the candidate tables' best words and next-word table) with the
// services of the moment and the one step of the candidate request they hand back, the case it
// asks for (CandidateCaseSteps).
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/StoredCase.h"

struct BestNList;
class DictionaryBase;
class DictionaryManager;
class TokenNode;
class WordLookup;
struct CacheCollection;
struct InputRecord;
struct NextWordPrediction;
struct RankedSuggestion;
struct SuggestionWord;

// What the operations read around them; fixed for the object's lifetime.
struct CandidateAddingServices {
  WordLookup& words;
  DictionaryManager* dictionaries;  // null: no cache candidates
  DictionaryBase* userDictionary;   // null: no user-word completions
  StoredCase storedCase;
  uint32_t inputType;  // the CJK bridge's, alphabetic without one
};

// The case the current candidate request asks for.
class CandidateCaseSteps {
 public:
  virtual ~CandidateCaseSteps() = default;

  // Capitalises text (length units, room for capacity) by the request's case and the attribute
  // byte.
  virtual EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                          uint8_t attribute, uint8_t sentenceStart) = 0;
};

class CandidateAdding {
 public:
  CandidateAdding(BuilderState& state, const CandidateAddingServices& services,
                  CandidateCaseSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  // Appends the text to a request's output list (unless listUntouched, or the list holds it), and
  // records it on the page cache unless id names a companion word (-1 for none): 1; 18 (reported)
  // null text or list; 16 out of memory; 0 when it cannot be recorded (the entry then leaves the
  // list again).
  EngineResult addCandidate(const char16_t* text, SuggestionEntryList* list,
                            const InputRecord* input, int32_t kind, uint8_t samePage,
                            uint8_t listUntouched, int32_t id);
  // The caches' ranked words into the candidate tables' next-word table, at most
  // kNextWordTableSize of them.
  EngineResult collectCacheCandidates(const CacheCollection& collection, uint16_t* count);
  // table has room for collection.capacity entries.
  EngineResult collectCacheCandidatesInto(const CacheCollection& collection, uint16_t* count,
                                          BestNList* list, NextWordPrediction* table);
  EngineResult prepareTypedVariants(const InputRecord* input);
  const char16_t* nextTypedVariant(int* index);
  void markTypedVariantUsed(int index);
  EngineResult addUserWordCompletions(SuggestionEntryList* list, const InputRecord* input,
                                      uint64_t* added, uint64_t limit, uint8_t samePage);
  EngineResult fillCandidateText(TokenNode* node, RankedSuggestion* candidate);
  // The word's text (in its stored case), text length and attribute byte from its WordId.
  EngineResult fillWordText(SuggestionWord* word);

 private:
  BuilderState& state_;
  CandidateAddingServices services_;
  CandidateCaseSteps& steps_;
};
