// What the trace decoder reads and asks of the engine above the keyboard layer: the request, the
// dictionaries, the prediction core and the locale records. The decoder sits below them, so it
// sees them through these interfaces; the engine core implements them over its dictionary
// manager, prediction core and locale registry, and tests implement them from tables.
//
// Results are EngineResult values: 1 found or success, 3 not found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "TraceKeyRecord.h"
#include "WordId.h"

class SuggestionEntry;

// Request flags that choose how a trace is decoded; at least one must be set.
inline constexpr uint32_t kTraceWholeTrace = 0x200000;
inline constexpr uint32_t kTraceFirstThenRest = 0x400000;
inline constexpr uint32_t kTraceFirstTwoThenRest = 0x800000;

// Candidate kinds the decoder emits.
inline constexpr uint8_t kTraceKindRest = 1;
inline constexpr uint8_t kTraceKindPhrase = 14;
inline constexpr uint8_t kTraceKindScoredText = 23;
inline constexpr uint8_t kTraceKindFirst = 24;

// A candidate request as far as the decoder reads it; the prediction core owns it.
struct TraceInput {
  uint64_t wanted = 0;                                  // N
  uint32_t flags = 0;                                   // kTrace* mode bits
  std::vector<SuggestionEntry*>* candidates = nullptr;  // the output list
  uint16_t cjkLimit = 0;  // the output list's limit for Chinese and Japanese dictionaries
  const float* x = nullptr;
  const float* y = nullptr;
  uint64_t pointCount = 0;
};

// One scored candidate word.
struct TraceMatch {
  WordId wordId = 0;  // slot 0xFF: a word of the user dictionary
  float contextValue = 0;
  uint32_t frequency = 0;
  WordId prefixWordId = 0;  // an elided prefix word written before this one; 0 none
  float rawScore = 0;
  float relativeScore = 0;
  int32_t group = 0;  // 1 predicted by the context, 2 frequent, 3 medium, 4 rare
  uint32_t phraseFlag = 0;
  int32_t phraseTrieIndex = -1;
  float pathLength = 0;  // the word's key path from key centre to key centre; 0 on one key
};

// A next-word prediction of the prediction core.
struct TracePrediction {
  WordId wordId;
  double value;
};

struct TraceWordRange {
  uint32_t first;
  uint32_t last;
};

// One entry of a dictionary's word-start index: the words from first to last begin with the
// entry's two or three letters.
struct TraceWordStart {
  char16_t letters[3];
  uint32_t first;
  uint32_t last;
};

// One dictionary as the decoder reads it.
class TraceLexicon {
 public:
  virtual ~TraceLexicon() = default;

  virtual uint8_t dictionaryId() const = 0;
  // Chinese (68, 69, 195) or Japanese (67): candidates are phrases of the CJK converter.
  virtual bool isCjk() const = 0;
  // 1; 2 or 3 for a WordId it does not hold.
  virtual EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) = 0;
  // The WordId of a NUL-terminated word: 1, 3 not a word.
  virtual EngineResult findWord(const char16_t* text, WordId* out) = 0;
  // The character whose key stands in for one without a key (an accented letter's plain letter);
  // the character itself when none.
  virtual char16_t replacementCharacter(char16_t character) = 0;
  virtual bool isElisionCharacter(char16_t character) = 0;
  // The characters after which the language elides, and their count.
  virtual uint64_t elisionCharacters(const char16_t** characters) = 0;
  virtual bool usesTurkicCasing() = 0;
  virtual const char16_t* languageCode() = 0;

  // The word-start index: false when the dictionary has none. Tables of two and three letters.
  virtual bool hasWordStartIndex() = 0;
  virtual uint64_t wordStartCount(uint32_t letters) = 0;
  virtual TraceWordStart wordStart(uint32_t letters, uint64_t index) = 0;
  // Appends the ranges of the words starting with the text: 1, 3 none.
  virtual EngineResult findCompletions(const char16_t* text, uint64_t length,
                                       std::vector<TraceWordRange>* out) = 0;
  // The user dictionary: appends the WordIds of its words starting with the text; 1, 3 none.
  virtual EngineResult findWordsByPrefix(const char16_t* text, uint64_t length,
                                         std::vector<WordId>* out, bool cjk) = 0;

  // The phrases of a Chinese or Japanese dictionary's converter; 18 when it has none.
  virtual EngineResult findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag,
                                    int32_t* trieIndex) = 0;
  virtual EngineResult phraseText(uint32_t id, uint32_t flag, int32_t trieIndex, char16_t text[256],
                                  uint64_t* length) = 0;
  virtual EngineResult predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                              std::vector<TraceKeyRecord>* list,
                                              uint32_t trieSelection) = 0;
};

// The dictionary manager's side.
class TraceDictionaries {
 public:
  virtual ~TraceDictionaries() = default;
  // Null when there is none; valid until the next call.
  virtual TraceLexicon* dictionary(uint8_t id) = 0;
  virtual TraceLexicon* userDictionary() = 0;
  // The word counts that make a word frequent (high) and rare (at most low) for a dictionary.
  virtual void frequencyThresholds(uint8_t id, uint32_t* high, uint32_t* low) = 0;
};

// The prediction core's side, and the request's output list.
class TracePredictor {
 public:
  virtual ~TracePredictor() = default;

  // Next-word predictions after the two previous words, restricted to the ranges and the user
  // words where the core can; at most maximum of them, sorted by WordId when sort is set.
  virtual EngineResult predictFollowingWords(WordId previous, WordId beforePrevious,
                                             const std::vector<TraceWordRange>& ranges,
                                             const WordId* userWords, uint64_t userWordCount,
                                             uint32_t maximum, uint16_t* count,
                                             TracePrediction* out, bool sort) = 0;
  // General next-word predictions (no restriction).
  virtual EngineResult predictGeneralWords(WordId previous, uint32_t maximum, uint16_t* count,
                                           TracePrediction* out, uint8_t dictionaryId) = 0;
  // Fills the match's context value, frequency and group.
  virtual EngineResult scoreTraceMatch(const TracePrediction* predictions, uint16_t count,
                                       WordId previous, WordId beforePrevious, TraceMatch* match,
                                       const char16_t* text, uint8_t dictionaryId,
                                       const uint32_t thresholds[2]) = 0;
  // 1 when the word has a stored capitalisation, written to out.
  virtual EngineResult applyStoredCase(WordId word, char16_t out[255], const char16_t* text) = 0;
  virtual EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                          uint8_t attribute, uint8_t sentenceStart) = 0;
  virtual uint8_t isSentenceStart(const void* contextToken, WordId word) = 0;
  virtual uint8_t isSentenceStartForLanguage(const void* contextToken, uint8_t dictionaryId) = 0;
  virtual void resetSentenceStartCache() = 0;
  // A Korean word with its jamo composed into syllables; 18 without a Korean dictionary.
  virtual EngineResult koreanComposedWord(WordId word, char16_t text[255], uint8_t* attribute) = 0;

  // Whether the output list holds an entry of that WordId whose text equals text ignoring case.
  virtual bool outputHolds(const std::vector<SuggestionEntry*>& list, WordId id,
                           const char16_t* text, uint64_t length) = 0;
  // Appends a new entry; 16 when it cannot be made.
  virtual EngineResult appendOutput(std::vector<SuggestionEntry*>* list, uint8_t kind,
                                    const char16_t* text, uint64_t length, WordId id) = 0;
};

// The locale records.
class TraceLocales {
 public:
  virtual ~TraceLocales() = default;
  // The elidable prefix strings of the language and its elision marks (the characters of its
  // character table with property bit 4): 1; 3 when the language has no record or no strings.
  virtual EngineResult elisionPrefixes(const char16_t* languageTag,
                                       std::vector<std::u16string>* prefixes,
                                       std::u16string* marks) = 0;
};
