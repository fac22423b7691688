// What the prediction core's set-up and ranking ask of the candidate builders: filling a word's
// text from its WordId, collecting cache and next-word candidates into the core's cache-candidate
// table, the search of a phrase candidate's following word and the stored case of a word. The
// core works through this interface; pendingBuilderServices() is the built-in set, which finds
// nothing (every operation answers 3 and fills nothing) until the builders stand.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class PredictionCore;
class TokenNode;
struct RankedSuggestion;
struct SuggestionWord;

// The fields of the suggestion pass's request that the core's array operations read.
struct SuggestionPassRequest {
  TokenNode* contextNode = nullptr;
  uint8_t firstOption = 0;
  uint8_t secondOption = 0;
  uint8_t phraseCompletion = 0;  // 1: phrase candidates look for their following word
  TokenNode* typedToken = nullptr;
};

// One record of the cache-candidate table.
struct CacheCandidate {
  uint32_t wordId;
  uint32_t count;
};

// One record of the next-word table.
struct NextWordPrediction {
  uint32_t wordId;
  int32_t orderKey;  // a cache result's order key, carried as the candidate's length key
  double score;
  double secondValue;
  double nearScore;  // the score for the nearest context word
  double extra;
};
static_assert(sizeof(NextWordPrediction) == 40, "next-word tables step by 40 bytes");

// The arguments of a cache collection that the suggestion pass hands through the core.
struct CacheCollectionArgs {
  const char16_t* text = nullptr;
  uint64_t length = 0;
  uint8_t firstOption = 0;
  uint8_t secondOption = 0;
  uint16_t limit = 0;
  const void* context = nullptr;
  void* output = nullptr;
};

// Collection modes of collectCacheCandidates.
inline constexpr uint32_t kCollectCacheWords = 0;
inline constexpr uint32_t kCollectBestWords = 1;

class CandidateBuilderServices {
 public:
  virtual ~CandidateBuilderServices() = default;
  // Text, text length and attribute byte of the word from its WordId.
  virtual EngineResult fillCandidateText(PredictionCore& core, SuggestionWord* word) = 0;
  // Fills at most capacity records of the table for the language; *count the number filled.
  virtual EngineResult collectCacheCandidates(PredictionCore& core, const CacheCollectionArgs& args,
                                              uint8_t languageId, uint32_t mode,
                                              CacheCandidate* table, uint64_t capacity,
                                              uint64_t* count) = 0;
  // The words predicted after the two previous words, best first.
  virtual EngineResult collectNextWordsIntoCacheTable(PredictionCore& core, WordId previous,
                                                      WordId beforePrevious, CacheCandidate* table,
                                                      uint64_t capacity, uint64_t* count) = 0;
  virtual EngineResult searchFollowingWord(PredictionCore& core,
                                           const SuggestionPassRequest& request,
                                           RankedSuggestion* candidate) = 0;
  // The word's text in its stored mixed case, into out (255 units).
  virtual EngineResult applyStoredCase(PredictionCore& core, WordId word, const char16_t* text,
                                       uint64_t length, char16_t* out) = 0;
};

CandidateBuilderServices& pendingBuilderServices();
