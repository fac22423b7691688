// What the prediction core's set-up and ranking ask of the candidate builders: filling a word's
// text from its WordId, collecting cache and next-word candidates into the core's cache-candidate
// table, the search of a phrase candidate's following word and the stored case of a word. The
// core works through this interface; pendingBuilderServices() is the built-in set, which finds
// nothing (every operation answers 3 and fills nothing) until the builders stand.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

struct BestNList;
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

// One prediction of the next word: its WordId, a value of the collection, its score, a second
// score and its text (not owned).
struct NextWordPrediction {
  uint32_t wordId;
  int32_t value;
  double score;
  double secondScore;
  const char16_t* text;
  uint64_t spare;
};
static_assert(sizeof(NextWordPrediction) == 40);

// What the following-word collection is asked: the two previous words, a third context value,
// the context and output records of the caller, an option and the most entries to fill.
struct NextWordQuery {
  WordId previous = 0;
  WordId beforePrevious = 0;
  uint32_t third = 0;
  const void* context = nullptr;
  void* output = nullptr;
  uint32_t option = 0;
  uint32_t capacity = 0;
};

// A word whose frequency the correction and trace decoding ask for, with the class the answer
// writes: 1 predicted by the context, 2 frequent, 3 ordinary, 4 rare.
struct WordFrequencyRecord {
  uint32_t wordId = 0;
  float score = 0.0f;
  uint32_t count = 0;
  uint32_t ngramKey = 0;
  uint8_t reserved[8] = {};
  uint32_t wordClass = 0;
};

// The text, context and list of a completion in a secondary dictionary.
struct SecondaryCompletion {
  const char16_t* text = nullptr;
  uint64_t length = 0;
  uint8_t languageId = 0;  // the secondary dictionary's id
  uint8_t lineBreak = 0;   // the previous token is a line break
};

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

  // The queries below find nothing (3, nothing filled) until a builder set answers them.
  // The words the context predicts next, at most query.capacity of them, into entries; ordered
  // by score unless unordered is set.
  virtual EngineResult collectNextWords(PredictionCore&, const NextWordQuery&,
                                        uint8_t /*unordered*/, BestNList*, NextWordPrediction*,
                                        uint16_t* count) {
    *count = 0;
    return kResultNotFound;
  }
  // The class of a word that has an n-gram key (its previous word), written into the record;
  // entries are the context's predictions sorted by WordId.
  virtual EngineResult classifyByNgram(PredictionCore&, const NextWordPrediction* /*entries*/,
                                       uint64_t /*count*/, WordFrequencyRecord*) {
    return kResultNotFound;
  }
  // The score of a CJK text as a phrase of the converters.
  virtual EngineResult phraseScoreOfText(PredictionCore&, const char16_t*, double* score) {
    *score = 0.0;
    return kResultNotFound;
  }
  // The word before the node and its node.
  virtual EngineResult findPreviousWord(PredictionCore&, TokenNode*, WordId* word,
                                        TokenNode** node) {
    *word = 0;
    *node = nullptr;
    return kResultNotFound;
  }
  // Prepares the secondary dictionary's completion state when it is not set up and collects the
  // completions of the text into it.
  virtual EngineResult collectLanguageCompletions(PredictionCore&, const SecondaryCompletion&) {
    return kResultNotFound;
  }
  // Fill the working candidates from *filled up to wanted: context predictions after the two
  // previous words, and completions collected for the language.
  virtual EngineResult addContextPredictions(PredictionCore&, WordId, WordId, uint16_t, uint16_t*) {
    return kResultNotFound;
  }
  virtual EngineResult addDictionaryCompletions(PredictionCore&, uint8_t, uint16_t, uint16_t*) {
    return kResultNotFound;
  }
  virtual void releaseCompletions(PredictionCore&) {}
};

CandidateBuilderServices& pendingBuilderServices();
