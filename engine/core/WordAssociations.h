// WordAssociations: the words the user dictionary associates with a word, learned from word pairs
// and handed to the candidate records of the CJK builders.
//
// A word's associations come ordered by use count, higher first, then by entry index, lower first.
// The record fields they use (SuggestionWord): wordId, text and attribute of the word; byteA the
// inline flag and valueA the use count of a record that is itself an association; companionText
// the texts of the associations attached to the record, joined with a space, and valueB their
// number; flag 0x40 keeps a record without attached associations.
//
// Single-threaded: every call arrives under the engine's command lock.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/StoredCase.h"
#include "engine/core/WordLookupLimits.h"

class WordLookup;
struct CandidateRequestState;
struct RankedSuggestion;
struct SuggestionWord;
struct WordAssociation;

class WordAssociations {
 public:
  // words and requests belong to the core that owns this object and outlive it; storedCase gives
  // the capitals a typed word must have to be a record's word.
  WordAssociations(WordLookup& words, const CandidateRequestState& requests, StoredCase storedCase)
      : words_(words), requests_(requests), storedCase_(storedCase) {}
  WordAssociations(const WordAssociations&) = delete;
  WordAssociations& operator=(const WordAssociations&) = delete;

  // Associates second with the word first once, one use above the word's most used association.
  // 18 (reported) without the user dictionary or the dictionary manager, or for a null text.
  EngineResult learnWordPair(const char16_t* first, const char16_t* second);
  // The most used association of the word that has a text; 1 and WordId 0 while the association
  // switch is off.
  EngineResult firstAssociation(WordId word, WordId* out, char16_t text[kWordTextUnits]);

  // Helpers for candidate records; 13 for a null array or record. The first records become the
  // associations of all *count records, each once, at most 60 and at most limit; *count their
  // number.
  EngineResult expandAssociations(RankedSuggestion** records, uint16_t* count, uint16_t limit);
  // Each of the first two records (unless flagged 0x40) carries its word's associations in its
  // companion text, none starting with the same two units as one the other record carries.
  EngineResult attachAssociations(RankedSuggestion** records, uint16_t count);
  // The record's companion text := all associations of the word, joined; their number in valueB.
  EngineResult joinAssociations(RankedSuggestion* record, WordId word);
  // Of the first two records without associations, one that is the typed text (length units; its
  // lower-cased form folded) moves behind the counted records and *count shrinks.
  EngineResult dropTypedDuplicates(RankedSuggestion** records, const char16_t* typed,
                                   const char16_t* folded, uint64_t length, uint16_t* count);

 private:
  // The word's associations, most used first; as WordLookup::collectAssociations.
  EngineResult sortedAssociations(WordId word, std::vector<WordAssociation>* list);
  // The text of an association, inline or of the association dictionary (*id its WordId, 0 for
  // an inline one).
  EngineResult associationText(const WordAssociation& association, char16_t text[kWordTextUnits],
                               uint8_t* attribute, WordId* id);
  bool equalsTypedText(const SuggestionWord& word, const char16_t* typed, const char16_t* folded,
                       uint64_t length);

  WordLookup& words_;
  const CandidateRequestState& requests_;
  StoredCase storedCase_;
};
