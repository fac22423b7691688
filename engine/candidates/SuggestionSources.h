// The records the prediction core's suggestion sources exchange with their callers: the filter a
// typed text puts on context predictions, the requests of the context-prediction merge and of the
// cache candidates, the cache collection, the candidate word that the n-gram classification
// judges, the typed-text key of the autocorrect search, and the reading entries of the
// whole-sentence conversion with their order.
#pragma once

#include <cstdint>
#include <vector>

#include "WideString.h"
#include "WordId.h"
#include "engine/context/ContextStore.h"
#include "engine/core/RankedSuggestion.h"
#include "engine/dictionary/DictionaryManager.h"

class KeyMapIndex;
class KeyedToken;

// Flags of the candidates these sources add.
inline constexpr uint32_t kCandidateAutoCorrectEntry = 0x20;

// Dictionary ids with a role in the sources.
inline constexpr uint8_t kJapaneseDictionaryId = 67;
inline constexpr uint8_t kAssociationDictionaryId = 161;
inline constexpr uint8_t kAutoTextSlot = 125;

// Counts in the context caches become scores at this rate.
inline constexpr double kCountScoreRate = 0.00001;
// A merged context prediction table never holds more entries than this.
inline constexpr uint16_t kContextPredictionCap = 60;

// What the typed text restricts context predictions to. Any member may be absent; a prediction
// passes when one present restriction accepts it.
struct ContextFilter : FollowerFilter {
  const char16_t* text = nullptr;          // the typed text; null when nothing is typed
  const RangeLists* rangeLists = nullptr;  // completion ranges per dictionary id
  WordIdRangeFilter ranges;                // the same ranges as the caches take them
  const uint32_t* userIds = nullptr;       // user-word completions, ascending
  uint64_t userIdCount = 0;
  const std::vector<uint32_t>* autoTextKeyIds = nullptr;
  // Whether word passes the ranges or the user words.
  bool accepts(WordId word) const override;
};

struct ContextPredictionRequest {
  WordId twoBack = 0;
  WordId previous = 0;
  uint8_t noInput = 0;
  const ContextFilter* filter = nullptr;
  uint8_t previousJoins = 0;
  uint16_t limit = 0;
  std::vector<uint32_t>* autoTextIds = nullptr;  // receives auto-text WordIds once each
};

struct CacheCollection {
  WordId excluded = 0;
  uint8_t bestWords = 0;     // 1: the caches' best words; else ranking of the listed words
  uint8_t forceRanking = 0;  // 1: ranking even with bestWords
  const RangeLists* rangeLists = nullptr;
  const uint32_t* userIds = nullptr;  // user-store WordIds to rank
  uint64_t userIdCount = 0;
  uint16_t capacity = 0;
  uint8_t dictionaryId = 0;
  uint8_t userWordsOnly = 0;
  const CandidatePages* exclusions = nullptr;
  uint8_t filter = 0;
};

struct CacheCandidateRequest {
  WordId excluded = 0;
  uint8_t previousLanguage = 0;
  uint8_t noInput = 0;
  uint8_t userWordsOnly = 0;
  // 1: the user's store alone, not the language dictionaries' caches.
  uint8_t userStoreOnly = 0;
  uint32_t flags = 0;  // set on every candidate added
  const ContextFilter* filter = nullptr;
  uint8_t previousJoins = 0;
  uint16_t limit = 0;
  uint8_t languageId = 0;  // tried first; 0 none
  uint8_t skippedLanguage = 0;
  const CandidatePages* exclusions = nullptr;
  uint8_t useLimit = 0;
  uint8_t filterFlag = 0;
};

// Evidence kinds of classifySegmentByNgrams.
inline constexpr uint32_t kNgramEvidenceTriple = 1;
inline constexpr uint32_t kNgramEvidencePair = 2;
inline constexpr uint32_t kNgramEvidenceNone = 3;

struct NgramCandidateWord {
  WordId wordId = 0;
  float score = 0.0f;
  uint32_t pairCount = 0;
  WordId previous = 0;
  uint32_t evidence = 0;
};

// The typed text as the autocorrect search compares it.
struct AutoCorrectKey {
  const KeyMapIndex* keyMapIndex = nullptr;
  KeyedToken* token = nullptr;
  const char16_t* typed = nullptr;
  uint64_t length = 0;
  uint32_t keyed = 0;
};

// One reading of the whole-sentence conversion.
struct SentenceReading {
  WideString text;
  uint64_t length = 0;
  double value = 0.0;
};

// Whether one of the first count candidates has the WordId.
bool candidatesHoldWord(RankedSuggestion* const* candidates, uint16_t count, WordId word);

// The order of the reading list: longer readings first, then smaller values.
bool compareSentenceCandidates(const SentenceReading& a, const SentenceReading& b);
