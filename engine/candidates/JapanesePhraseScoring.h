// The scoring of a join in the Japanese phrase segmentation: a phrase after the path that ends at
// the position before it. Counts are the context caches' word counts of the path's last word and
// the phrase's first word, their pair count (0 when never seen) and the number of distinct words
// the caches hold after the path's last word.
#pragma once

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

// Where the data set gives its words classes and costs (JapaneseCostTable), a path is scored by
// its cost instead: the sum of its words' costs and of the joins between their classes, from the
// start of the input and to its end. The context caches adjust it: a word the caches count n
// times costs kJapaneseCountCost x ln(1 + n) less (the data set's costs carry the same for the
// counts it ships, so only what the user adds moves a word), a pair of words they count p times
// kPairCountCost x ln(1 + p) less. A path's score is exp(-cost / kPathCostScale), so that scores
// multiply as costs add and a higher score is still the better path; the scale only keeps the
// longest readings' scores far above the smallest double.
inline constexpr double kPathCostScale = 2000.0;
// The cost of a kana that no word reads: a path can always pass, but through any word sooner.
inline constexpr int32_t kUnknownWordCost = 10000;
// The pairs the project counts and the user commits. Everyday development set, first candidate
// exact: 78.9 % without them, 78.5 % at 60, 79.6 % at 100, 78.9 % at 150, 77.4 % at 300.
inline constexpr double kPairCountCost = 100.0;
// A step whose word the three-word caches count after the path's last two words (a noun and its
// particle: 写真 を 撮っ, 雨 が 降り) costs kTripleCountCost less, however often counted: the word
// that decides a homophone after a particle stands before it, where the pair does not reach, and
// the data set ships only the spelling each noun and particle choose. First candidate exact,
// everyday / help-page / Debian Reference development sets: 81.9 / 92.1 / 84.9 % without it, 84.5 /
// 92.5 / 84.9 % from 700 to 1300, 84.9 / 92.4 / 84.8 % at 2000 (docs/data-tuning.md, "Three-word
// cache"); a cost of k x ln(1 + n) instead gained less at every k tried. With the paths of a
// counted context kept apart (JapanesePhraseSegmentation.cpp), everyday / help-page development
// sets 83.8 / 92.7 % at 600, 85.3 / 92.9 % at 1000, 84.9 / 93.0 % at 1500 and 84.9 / 92.9 % at
// 2000.
inline constexpr double kTripleCountCost = 1000.0;
// The counted search's chance of each step (joinFactor: the pair's share after the path's last
// word, the word's own share of the counts; at the start of the input the word's share alone) joins
// a costed path as a cost of its own, kCountChanceCost x -ln(chance): the word costs know the
// classes and general usage, the counts the help text's words and the pairs it and the user join.
// First candidate exact, everyday / help-page / Debian Reference development sets (the costed
// paths first at any length): 80.0 / 91.3 / 84.7 % without it, 81.1 / 92.1 / 84.9 % at 35, 80.8 /
// 92.4 / 85.0 % at 45, 81.5 / 95.1 / 85.6 % at 300; from 45 on the help text's spellings win rows
// of the kana quality table back from the costs (あとで, 切り, 風邪 read where 後で, 霧, 風 are
// meant).
inline constexpr double kCountChanceCost = 35.0;
// The least counted chance a step is given: a word the caches never counted (most of the open
// dictionary's rarer words) passes only where nothing counted reads its kana (at half a count
// over the normaliser instead, the everyday development set gives 80.8 % rather than 81.5 % with
// kCountChanceCost at 300).
inline constexpr double kLeastCountChance = 1e-9;
// The cost of a step whose counted chance is `chance` (0 without a normaliser).
double countChanceCost(double chance, double normaliser);
// The most classes one word is tried in within a window.
inline constexpr size_t kMostWordClasses = 8;

// The factor a path's score takes for a step of the given cost.
double pathCostFactor(double cost);
