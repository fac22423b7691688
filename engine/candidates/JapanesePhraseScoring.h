// The two scorings of a join in the Japanese phrase segmentation: a phrase after the path that
// ends at the position before it. Counts are the context caches' word counts of the path's last
// word and the phrase's first word and their pair count (0 when never seen).
#pragma once

#include <cstdint>

struct JoinCounts {
  uint64_t pathCount = 0;
  uint64_t matchCount = 0;
  uint64_t pairCount = 0;
};

// The score of a path through the last position after the phrase joins it: the phrase's score
// (scaled by its length when its word count is its score), half the two word counts by its
// length, the pair count and the scores of the phrases, phrases in all. Averaged over the
// phrases, or taken whole when the pair was seen or the phrase is longer than one unit; a whole
// score of more than five phrases is 0.
double joinedPathScore(double matchScore, uint64_t length, bool countedAsScored,
                       const JoinCounts& counts, double pathSum, uint64_t phrases);

// The factor by which an earlier slot's path score is multiplied for the phrase: false when the
// phrase is not to follow the path at all (an unseen pair while another pair of the window was
// seen and the output list is still empty). An unseen pair joins by the phrase's score over the
// normaliser (the dictionary's entry count), 0 when the output list already holds entries.
bool fillerJoinFactor(double matchScore, bool pathSingle, bool matchSingle, JoinCounts counts,
                      double normaliser, bool outputHasEntries, bool anyPair, double* factor);
