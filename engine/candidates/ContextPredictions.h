// Context predictions and cache candidates: what the user wrote before, rather than the typed
// letters alone. The three-word followers of the last two words come first; the words the pair
// caches predict after the previous word are merged in below them, each a tenth weaker than the
// one before, so that cache order survives the merge. Cache candidates are added language by
// language, each later language scaled to rank below the earlier ones.
//
// The sources work over the builders' shared state (the next-word table, the best-word list, the
// candidate tables' capacity and the suggestion sources' state) with the services of the moment
// and the cache collection they hand back to the prediction core (ContextPredictionSteps).
#pragma once

#include <cstdint>
#include <string>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/candidates/NgramScoring.h"

class DictionaryManager;
class DictionarySetManager;
class WordLookup;
struct BestNList;
struct BuilderState;
struct KoreanBackoffWords;
struct CacheCandidateRequest;
struct CacheCollection;
struct ContextPredictionRequest;
struct NextWordPrediction;
struct RankedSuggestion;

// What the sources read around them; fixed for the object's lifetime.
struct ContextPredictionServices {
  WordLookup& words;                     // the language list and which languages are enabled
  DictionarySetManager* dictionarySets;  // null: a joining word's language has no peers
  NgramServices ngram;                   // the context caches' counts and the category weights
  uint32_t inputType;                    // of the CJK bridge
  bool scaleLanguages;  // each later language's cache candidates rank below the earlier ones'
  WordId sentenceStartWordId;
  uint8_t oneContextWord;
};

// What the sources hand back to the core: the cache collection into the next-word table.
class ContextPredictionSteps {
 public:
  virtual ~ContextPredictionSteps() = default;

  virtual EngineResult collectCacheCandidates(const CacheCollection& collection,
                                              uint16_t* count) = 0;
};

class ContextPredictions {
 public:
  ContextPredictions(BuilderState& state, const ContextPredictionServices& services,
                     ContextPredictionSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  EngineResult addContextPredictions(const ContextPredictionRequest& request,
                                     RankedSuggestion** candidates, uint16_t capacity,
                                     uint16_t* count);
  // The same source, passing over words already among the candidates and adding flags.
  EngineResult addContextPredictionsOnce(const ContextPredictionRequest& request, uint32_t flags,
                                         RankedSuggestion** candidates, uint16_t* count);
  EngineResult predictContextWords(const ContextPredictionRequest& request, uint16_t* count);
  // table has room for request.limit entries; the first *count are in use.
  EngineResult mergeContextPredictions(const ContextPredictionRequest& request, uint16_t capacity,
                                       BestNList* best, NextWordPrediction* table, uint16_t* count,
                                       int mode);
  EngineResult mergeCachePredictions(uint32_t category, const ContextPredictionRequest& request,
                                     uint16_t capacity, BestNList* best, NextWordPrediction* table,
                                     uint16_t* count, int mode);
  EngineResult addCacheCandidates(const CacheCandidateRequest& request,
                                  RankedSuggestion** candidates, uint16_t capacity,
                                  uint16_t* count);

 private:
  // The steps of mergeCachePredictions.
  EngineResult mergeCacheWork(uint32_t category, const ContextPredictionRequest& request,
                              uint16_t capacity, BestNList* best, NextWordPrediction* table,
                              uint16_t* count, int mode);
  uint16_t candidateCapacity() const;
  // Whether the previous word is Korean, or a word the user added while writing Korean.
  bool followsKoreanWord(WordId previous);
  // The steps after a Korean eojeol without pairs of its own (see the .cpp).
  EngineResult backOffKorean(uint32_t category, const ContextPredictionRequest& request,
                             uint16_t capacity, BestNList* best, NextWordPrediction* table,
                             uint16_t* count, int mode);
  // Whether the pair cache holds a follower of the eojeol for completions only.
  bool holdsCompletionOnlyPair(WordId eojeol);
  // The words of backOffKorean for the eojeol, from the state when it holds them already.
  const KoreanBackoffWords& backoffWordsOf(WordId eojeol);
  // The current Korean dictionary's word of the text; 0 when it has none.
  WordId koreanWord(const std::u16string& text);
  // The word of the ending class of an eojeol of two syllables or more (its last syllable's);
  // 0 when there is none.
  WordId endingClassOf(WordId word);
  // The word's text in syllables: the Korean dictionaries hand back their words' jamo.
  std::u16string syllablesOf(WordId word);
  // The longest shorter Korean word of the dictionaries that the word's text begins with, of two
  // syllables or more; 0 when there is none.
  WordId stemOf(WordId word);

  BuilderState& state_;
  ContextPredictionServices services_;
  ContextPredictionSteps& steps_;
  // The Korean eojeol before a list shown before the first key, whose pairs held for completions
  // only stay out of it; 0 for any other list.
  WordId nextWordsAfter_ = 0;
};
