// The scoring of a join in the Japanese phrase segmentation: a phrase after the path that ends at
// the position before it. Counts are the context caches' word counts of the path's last word and
// the phrase's first word, their pair count (0 when never seen) and the number of distinct words
// the caches hold after the path's last word.
#pragma once

#include <cstddef>
#include <cstdint>

struct JoinCounts {
  uint64_t pathCount = 0;
  uint64_t matchCount = 0;
  uint64_t pairCount = 0;
  uint64_t pathFollowers = 0;
};

// The share of the pair's chance in a join; the rest is the phrase's own share of the counts.
inline constexpr double kSeenPairWeight = 0.8;

// The factor by which a path's score is multiplied when the phrase follows it: the chance of the
// phrase's first word after the path's last word, mixed from the pair count over the path word's
// count and the first word's count over the normaliser (the dictionary's entry count), times the
// phrase's score over its first word's count when the phrase holds more words. A path's score is
// so its first phrase's score times the chances of the phrases after it: a path of more and
// shorter phrases wins only where its joins are likely. A pair never seen takes its share by the
// path word's distinct followers f, times (f + 1) / (f + 2): after a word the counts saw before few
// different words (a rare noun), a frequent function word is no cheap guess.
double joinFactor(double matchScore, bool matchSingle, JoinCounts counts, double normaliser);

// The most classes one word is tried in for one reading.
inline constexpr size_t kMostWordClasses = 8;
