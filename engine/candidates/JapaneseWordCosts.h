// What Japanese conversion asks of the context caches (a word's, a pair's and three words' counts
// in the application's category) and what a word's count takes off its cost; and the whole-reading
// words ordered among themselves by a cost (the kana lattice's, KanaLatticeCandidates.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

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

// What a whole-reading word costs, by its dictionary entry; false when it has no cost.
using JapaneseWordCost = std::function<bool(uint32_t entry, double* cost)>;

// Reorders the words of the list that the table costs under the reading, cheapest first by
// `costOf`, among the places they hold; a costed word `costOf` cannot price goes after those it
// prices. A user's word, a phrase of several words and a word the table lacks keep their places.
// Every place keeps its score, so that the list still reads best first to whoever merges another
// list into it by score. True unless the list's first place holds a user's word: the costed paths
// through the reading then go before the list (a word the table lacks, 田部田 for たべた, is no
// reason to leave out 食べた).
bool orderJapaneseWordsByCost(WordCandidateList* list, const JapaneseCostTable& costs,
                              const char16_t* reading, size_t length,
                              const JapaneseWordCost& costOf);
