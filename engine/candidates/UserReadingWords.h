// A conversion the user committed for a whole kana reading is kept as a user word of that reading
// (EngineCore::addCjkUserWord), whichever search built it. The converter hands the user's words
// over for every reading they begin with. With word costs, the kana lattice also learns the words
// of each such conversion (LearnedKanaWords.h), so that they win where their readings stand as
// segments of other readings, and so that the conversion wins its own reading again by the same
// costs: the page keeps the lattice's order. Only a word of the whole typed reading that no path
// of the lattice's words spells (or any, without word costs) leads the page. One whose
// reading goes on beyond the typed one is a prediction, as the dictionary's longer words are: a
// word the user committed once for よって does not lead the list of よ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/CandidateRequest.h"
#include "engine/dictionary/WordCandidate.h"

class UserDictionary;
class WordLookup;

// The text of the user's conversion number `counter` (a reading's use counter) of the user word
// `entry`: the texts of its words, entries of the dictionary `dictionaryId`, joined. False when
// the word has no such conversion or a word has no text.
bool userConversionText(const UserDictionary& user, WordLookup& words, uint8_t dictionaryId,
                        uint32_t entry, uint32_t counter, std::u16string* text);

// Calls `learn` with each kana reading of the user dictionary (plain kana, isPlainKanaReading, of
// at most `longest` units) and each of its conversions' texts, words of the dictionary
// `dictionaryId`.
void forEachUserKanaConversion(
    const UserDictionary& user, WordLookup& words, uint8_t dictionaryId, size_t longest,
    const std::function<void(const std::u16string& reading, const std::u16string& text)>& learn);

// The user word `c` as the plain kana reading it was learned under and the words of its
// conversion, entries of the dictionary `dictionaryId`, as the units of *words. False when `c` is
// no user word, its reading is no plain kana reading, or its conversion is of another dictionary
// or of more words than a candidate holds.
bool userConversionWords(const WordCandidate& c, UserDictionary& user, uint8_t dictionaryId,
                         std::u16string* reading, WordCandidate* words);

// Drops from `list` the user's words whose reading is no plain kana reading (isPlainKanaReading),
// keeping the others in their order.
void dropUserWordsOfMarkedReadings(WordCandidateList* list, UserDictionary* user);

// Moves the user's words of `leading` whose reading is longer than `reading` (NUL-terminated) to
// the end of `longer` and keeps the others in their order. The text of the first user word of the
// whole reading goes into *lead (empty when there is none). Without a user dictionary nothing
// moves.
void keepUserWordsOfReading(WordCandidateList* leading, WordCandidateList* longer,
                            UserDictionary* user, WordLookup& words, uint8_t dictionaryId,
                            const char16_t* reading, std::u16string* lead);

// Puts the entry whose text is `lead` first; the others keep their order. Nothing moves when no
// entry has that text.
void putFirst(SuggestionEntryList* list, const std::u16string& lead);
