// N-gram context scoring: the words the three-word caches recorded after two context words are
// merged into a next-word prediction table, and a candidate word after a known previous word is
// classified by how well the pair and three-word counts support it.
//
// A follower's score is its count x the category weight x 1e-5: counts found under the user's own
// application category weigh contextWeight (2.0), those of another category secondContextWeight
// (0.5), both only while weighting is on.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class DictionaryManager;
struct BestNList;
struct BuilderState;
struct ContextFilter;
struct NextWordPrediction;
struct NgramCandidateWord;

// The counts and their weighting; fixed for the scoring's lifetime.
struct NgramServices {
  DictionaryManager* dictionaries;  // the context caches' pair and three-word counts
  int32_t appCategory;
  uint8_t appCategoryWeighting;  // 0: every category weighs 1
  double contextWeight;
  double secondContextWeight;
};

class NgramScoring {
 public:
  NgramScoring(BuilderState& state, const NgramServices& services)
      : state_(state), services_(services) {}

  EngineResult applyNgramBoosts(uint32_t category, WordId first, WordId second, uint16_t maxCount,
                                uint16_t* count, const ContextFilter* filter, uint8_t noInput,
                                NextWordPrediction* table, uint8_t extension);
  EngineResult boostFromFollowers(uint32_t category, WordId first, WordId second, uint16_t maxCount,
                                  uint16_t* count, NextWordPrediction* table, uint8_t extension);
  EngineResult boostFromFilteredFollowers(uint32_t category, WordId first, WordId second,
                                          uint16_t maxCount, uint16_t* count,
                                          const ContextFilter* filter, NextWordPrediction* table,
                                          uint8_t extension);
  EngineResult mergeFollowerScores(BestNList* followers, uint16_t maxCount, uint16_t* count,
                                   uint8_t extension, NextWordPrediction* table, double weight);
  EngineResult classifySegmentByNgrams(const NextWordPrediction* list, uint16_t listCount,
                                       WordId beforePrevious, NgramCandidateWord* record);
  // The weight of counts found under the application category.
  double categoryWeight(uint32_t category) const;

 private:
  // Collects the followers of the pair (those the filter accepts, when one is given) into a list
  // of the candidate tables' capacity and merges them into the table; nothing found is success.
  EngineResult boostWithFollowers(uint32_t category, WordId first, WordId second, uint16_t maxCount,
                                  uint16_t* count, NextWordPrediction* table, uint8_t extension,
                                  const ContextFilter* filter);

  BuilderState& state_;
  NgramServices services_;
};
