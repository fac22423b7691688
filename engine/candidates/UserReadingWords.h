// A conversion the user committed for a whole kana reading is kept as a user word of that reading
// (EngineCore::addCjkUserWord), whichever search built it. The converter hands the user's words
// over for every reading they begin with. A word of the whole typed reading leads the page, before
// the words and paths the costs rank, which keep their order behind it. One whose reading goes on
// beyond the typed one is a prediction, as the dictionary's longer words are: a word the user
// committed once for よって does not lead the list of よ.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/CandidateRequest.h"
#include "engine/dictionary/WordCandidate.h"

class UserDictionary;
class WordLookup;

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
