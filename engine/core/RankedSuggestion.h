// The prediction core's working candidates. While one request's suggestions are built, every
// candidate is a RankedSuggestion: a word, an optional following word (a two-word phrase), a score
// and the builder's record of where it came from. The core keeps arrays of pointers to
// preallocated records, so reordering moves pointers only; records are never copied.
// PhraseCompletionPair keeps one more following word found for a phrase candidate, to fill free
// places of the list.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"
#include "engine/dictionary/WordCandidate.h"
#include "input/EngineObject.h"

// Attribute bits of a candidate word.
inline constexpr uint8_t kAttributeWantsFollowingWord = 0x10;
inline constexpr uint8_t kAttributeAllCapitals = 0x80;
inline constexpr uint8_t kAttributeCapitalised = 0x04;
inline constexpr uint8_t kAttributeMixedCase = 0x02;
inline constexpr uint8_t kAttributeFirstCapital = 0x01;
inline constexpr uint8_t kAttributeJamoWord = 0x20;

// Candidate flags, or-ed into the entry made from the candidate.
inline constexpr uint32_t kCandidateFromContext = 0x01;
inline constexpr uint32_t kCandidateTailNotAppended = 0x08;
inline constexpr uint32_t kCandidateCorrection = 0x10;
inline constexpr uint32_t kCandidatePhraseDuplicate = 0x20;
inline constexpr uint32_t kCandidateBestCorrectionShown = 0x40;

struct SuggestionWord : EngineObject {
  SuggestionWord() = default;
  SuggestionWord(const SuggestionWord&) = delete;
  SuggestionWord& operator=(const SuggestionWord&) = delete;

  // Empties both texts, every number 0, companion id -1.
  void reset();
  // Copies every field, both texts by value; false when a text cannot be copied.
  bool assign(const SuggestionWord& other);
  // Exchanges every field; allocates nothing.
  void swap(SuggestionWord& other) noexcept;

  WordId wordId = 0;  // 0: the text alone stands
  uint8_t byteA = 0;
  uint8_t byteB = 0;
  uint64_t valueA = 0;
  WideString text;
  uint8_t attribute = 0;
  uint32_t valueB = 0;
  uint32_t flags = 0;
  uint32_t reserved = 0;
  double score = 0.0;
  uint64_t textLength = 0;
  uint64_t valueC = 0;
  uint64_t correctionCost = 0;
  WideString companionText;
  int32_t companionId = -1;
};

struct RankedSuggestion : EngineObject {
  RankedSuggestion();
  RankedSuggestion(const RankedSuggestion&) = delete;
  RankedSuggestion& operator=(const RankedSuggestion&) = delete;

  void reset();
  // Word and following-word texts equal, ignoring case / exactly.
  bool sameTexts(const RankedSuggestion& other) const;
  bool sameTextsExact(const RankedSuggestion& other) const;
  // The dictionary slots of the word's WordId and, when asked, of the following word's.
  void dictionaryIds(uint8_t* wordSlot, uint8_t* followingSlot) const;
  // 1 when the candidate's slots agree with the given ones (see the definition); 0 when not.
  int matchesDictionaryIds(uint8_t* wordSlot, uint8_t* followingSlot, uint8_t withFollowing) const;

  SuggestionWord word;
  SuggestionWord followingWord;
  int32_t position = 0;  // insertion order, the last tie-break of the sorts
  WordCandidate source;
  uint8_t followingWordTried = 0;
  uint8_t freeFollowingWord = 1;
};

// A phrase candidate's word with one more following word.
struct PhraseCompletionPair {
  PhraseCompletionPair() { word.companionId = followingWord.companionId = 0; }
  SuggestionWord word;
  SuggestionWord followingWord;
};

// count records behind a new pointer array: 13 (reported) for a null address or count 0; 16
// (reported, nothing left allocated).
EngineResult createRankedSuggestionArray(RankedSuggestion*** array, uint64_t count);
// Deletes the records and the array and nulls *array; nothing for a null array.
void releaseRankedSuggestionArray(RankedSuggestion*** array, uint64_t count);
// Resets each record from the last to the first; 1.
EngineResult resetRankedSuggestions(RankedSuggestion** array, uint64_t count);
void resetRankedSuggestionRange(RankedSuggestion** array, uint64_t from, uint64_t to);

bool textsEqual(const WideString& a, const WideString& b);
bool textsEqualIgnoringCase(const WideString& a, const WideString& b);

// Comparators for qsort over arrays of RankedSuggestion pointers (the pairs: of records).
int compareByScoreThenLength(const void* a, const void* b);
int compareByLengthThenScore(const void* a, const void* b);
int comparePairsByFollowingScore(const void* a, const void* b);
int compareByWordId(const void* a, const void* b);
int compareByPosition(const void* a, const void* b);

void sortByScore(RankedSuggestion** array, uint64_t count);
void sortByLength(RankedSuggestion** array, uint64_t count);
void sortPhrasePairs(PhraseCompletionPair* pairs, uint64_t count);
// Plain in-place sorts: lowest flags first, highest score first, shortest text first.
void sortByFlags(RankedSuggestion** array, uint64_t count);
void sortByScoreDescending(RankedSuggestion** array, uint64_t count);
void sortByLengthAscending(RankedSuggestion** array, uint64_t count);

// Candidate flags of an entry kind: 1 for kinds 1 to 3, 16 for kind 5, else 6.
uint32_t flagsForEntryKind(uint32_t kind);

// An entry of a plain candidate list.
struct SuggestionListEntry {
  WideString text;
  WordId wordId = 0;
  uint32_t kind = 0;
};

// Fills candidates from the entries, at most capacity of them; *filled the number filled. 1; 13
// for null arguments; 16 when a text cannot be copied.
EngineResult fillFromEntryList(const SuggestionListEntry* entries, uint64_t entryCount,
                               RankedSuggestion** array, uint64_t capacity, uint64_t* filled);
// Removes each entry whose text equals another's exactly (the first of equal ones stays);
// *count becomes the number kept.
void removeDuplicateTexts(SuggestionListEntry* entries, uint64_t* count);

// Prints the candidates to the debug output, one line each.
void dumpRankedSuggestions(RankedSuggestion* const* array, uint64_t count, const char* title);
