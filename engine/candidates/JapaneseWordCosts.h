// The costs of Japanese words outside a path: a word read by the whole input, ranked among the
// other words of the same reading by what it costs alone (its cost with the joins from the start
// of the input and to its end), adjusted by the context caches' count of it as a path's words are
// (JapanesePhraseScoring.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "WordId.h"
#include "engine/dictionary/WordCandidate.h"

class DictionaryManager;
class JapaneseCostTable;

// What the caches' count of a word takes off its cost.
double wordCountCost(DictionaryManager* manager, WordId word);

// The context caches' counts as a Japanese conversion asks them in the context of the
// application's category; a count the caches lack reads as 0.
uint64_t cachedWordCount(DictionaryManager* manager, WordId word);
uint64_t cachedPairCount(DictionaryManager* manager, WordId first, WordId next, uint32_t context);
// False when the pair caches hold no pair that begins with the word: cachedPairCount is then 0
// for every word after it.
bool cachedPairsAfter(DictionaryManager* manager, WordId first, uint32_t context);
uint64_t cachedTripleCount(DictionaryManager* manager, WordId first, WordId second, WordId third,
                           uint32_t context);
// Whether the three-word caches hold a word after the two.
bool cachedTriplesAfter(DictionaryManager* manager, WordId first, WordId second, uint32_t context);
// The number of distinct words the pair caches hold after the word.
uint64_t cachedFollowerCount(DictionaryManager* manager, WordId word, uint32_t context);

// Reorders the words of the list that the table costs under the reading, cheapest first, among
// the places they hold; a user's word, a phrase of several words and a word the table lacks keep
// their places. Every place keeps its score, so that the list still reads best first to whoever
// merges another list into it by score. True when the list's first place then holds a word the
// table costs (or the list is empty): the costed paths through the reading may go before it.
bool orderJapaneseWordsByCost(WordCandidateList* list, const JapaneseCostTable& costs,
                              const char16_t* reading, size_t length, DictionaryManager* manager,
                              uint8_t dictionaryId);
