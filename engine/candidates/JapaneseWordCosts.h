// What Japanese conversion asks of the context caches (a word's, a pair's and three words' counts
// in the application's category) and what a word's count takes off its cost; and the conversion
// lists placed by a cost (the kana lattice's, KanaLatticeCandidates.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "WordId.h"
#include "engine/dictionary/WordCandidate.h"

class DictionaryManager;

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

// What an entry of the conversion lists costs on the kana lattice's scale (the word or phrase
// read by the whole reading, or a completion read by a longer one); false where it has no cost.
using JapaneseEntryCost = std::function<bool(const WordCandidate& entry, double* cost)>;

// Both conversion lists as one page order, all in `primary` (the secondary list after it) and
// `secondary` emptied: the entries `costOf` prices, cheapest first, a word of the whole reading
// and a completion on the one scale, among the places they hold; a user's word, and every entry
// `costOf` cannot price (the kana builder's: an entry whose text no path holds), keeps its place,
// which the counted score gave it. Entries of the same cost keep their order.
// False, the lists as they were, when memory ran out.
bool placeJapaneseEntriesByCost(WordCandidateList* primary, WordCandidateList* secondary,
                                const JapaneseEntryCost& costOf);
