// Search of the next-word predictions, which are kept sorted by WordId.
#pragma once

#include <cstdint>

#include "WordId.h"

struct NextWordPrediction;

// -1, 0 or 1 as a's WordId is below, equal to or above b's.
int compareNextWordsByWordId(const NextWordPrediction& a, const NextWordPrediction& b);
// Binary search for the WordId between the indexes first and last (inclusive) of entries sorted
// by WordId: 1 with *index, 0 when it is not there. An empty range (last below first) finds
// nothing and reads no entry.
int findNextWordPrediction(const NextWordPrediction* entries, int64_t first, int64_t last,
                           WordId word, uint64_t* index);
