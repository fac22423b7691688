// Context-count scoring of the CJK builders' conversion lists (ConversionScoring.cpp holds the
// counts and formulas). Each scoring operation writes both scores of every candidate of the list
// from the counts of the language's context caches: 1; 18 a null list or a missing or unloaded
// cache (list untouched); 23 a candidate of more than six components or a whole word of more than
// 20 reading keys (the candidates before it keep their new scores, no ordering follows).
//
// A scoring is a view: it reads the conversion state's scoring settings and the services it is
// handed, and changes nothing but the lists.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/ConversionCandidates.h"

class CjkBridge;
class DictionaryBase;
class DictionaryManager;

// What the scoring reads besides the conversion state.
struct ScoringServices {
  DictionaryManager* dictionaries;  // the context caches and the application pair counts
  DictionaryBase* userDictionary;   // the readings of whole words
  CjkBridge* bridge;                // the converter's phrase counts
  int32_t appCategory;
  double secondContextWeight;  // of a second context word, outside Japanese
};

class ConversionScoring {
 public:
  ConversionScoring(const ConversionCandidateState& state, const ScoringServices& services)
      : state_(state), services_(services) {}

  EngineResult scoreCandidates(WordCandidateList* list, uint8_t dictionaryId);
  EngineResult scoreCandidatesWithoutContext(uint16_t contextCount, const WordId* context,
                                             WordCandidateList* list, uint8_t dictionaryId);
  EngineResult scoreCandidatesWithContext(uint16_t contextCount, const WordId* context,
                                          WordCandidateList* list, uint8_t dictionaryId);
  EngineResult rankCandidatesByContextPairs(uint16_t contextCount, const WordId* context,
                                            WordCandidateList* list, uint8_t dictionaryId);
  // 110 for no context, more than 18 context words or a null context or list.
  EngineResult rankCandidatesBySequence(uint16_t contextCount, const WordId* context,
                                        WordCandidateList* list, uint8_t dictionaryId);
  EngineResult pickBestCandidate(WordCandidateList* list, uint8_t dictionaryId);
  EngineResult pickBestCandidateByPairs(WordCandidateList* list, uint8_t dictionaryId);

 private:
  const ConversionCandidateState& state_;
  ScoringServices services_;
};

// Removes each candidate equal in components to its kept neighbour, recording it under the kept
// one's components in the table when one is given; 1.
EngineResult removeDuplicateCandidates(WordCandidateList* list, KeySequenceTable* table);
// Removes from b every candidate whose components a candidate of a has (both sorted by their
// components); 110 for a null list, else 1.
EngineResult removeCandidatesFoundIn(WordCandidateList* a, WordCandidateList* b,
                                     KeySequenceTable* table);
// The best n by first, then second score (the greater first) to the front, ties in list order.
void selectTopScoredCandidates(WordCandidateList* list, uint64_t n);
