// The records the suggestion pass and the correction merge of the prediction core exchange.
#pragma once

#include <cstdint>

#include "WordId.h"
#include "engine/core/CandidateBuilders.h"

// What the suggestion pass hands the correction merge.
struct CorrectionMergeRequest {
  WordId previous = 0;  // the two words before the typed one
  WordId beforePrevious = 0;
  const char16_t* typed = nullptr;   // as entered
  const char16_t* lookup = nullptr;  // the typed lookup text
  uint64_t length = 0;               // units of both
  CacheCollectionArgs collection;    // options, limit, context and output of the cache collections
  uint8_t requestLanguage = 0;
  uint8_t skipCacheWords = 0;  // 1: no cache words for short input
  uint8_t firstLanguage = 0;   // the language whose cache words are tried first; 0 none
};

// What the fill from the correction lists reads of the typed text.
struct CorrectionFill {
  const char16_t* typed = nullptr;
  uint64_t typedLength = 0;
  uint64_t minimumLength = 0;  // shorter candidates of a typed prefix get no tail
  uint16_t limit = 0;          // at most the capacity of the candidate array
  uint64_t tailLength = 0;     // the typed tail's units; 0 none
};

// The sums and extremes of one merge.
struct CorrectionTotals {
  uint64_t countSum = 0;
  uint64_t largestCount = 0;
  uint64_t largestCost = 0;
  uint64_t ceiling = 0;
  double largestScore = 0.0;
  double averageScore = 0.0;
};
