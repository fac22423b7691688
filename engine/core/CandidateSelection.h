// The order of conversion candidates and the in-place selection of the best k of them, which the
// CJK candidate builders run over their raw WordCandidate vector before they read its front.
//
// Order: a higher score first, then a higher second score. Two records with equal scores are
// duplicates when they join the same dictionary entries (same count, same ids). The order is
// strict: equal records never sort before each other, so every selection keeps the earlier of two
// equal records first.
//
// Selection: positions 0 to k - 1 (k at most the vector's size) end up holding the k best records
// in order; the records behind them follow in no defined order. The merging variant also folds
// each duplicate it meets into the listed record it duplicates: the duplicate's 64-bit value goes
// into the caller's duplicate table under that record's id sequence, and the duplicate leaves the
// vector. A merged record does not count toward the k.
#pragma once

#include <cstdint>

#include "engine/core/PredictionRecords.h"
#include "engine/dictionary/WordCandidate.h"

// True when a sorts before b. *idsDiffer is 1, except for two records of equal scores that join
// the same entries, where it is 0.
bool compareCandidates(const WordCandidate& a, const WordCandidate& b, uint8_t* idsDiffer);

// The same score tests; on equal scores the longer id sequence sorts first, then the larger first
// differing id. Identical records do not sort first; indexes outside the list never sort first.
bool compareCandidateScores(const WordCandidateList& list, uint64_t a, uint64_t b);

// Nothing happens for a null list, one of fewer than 2 records or k below 1 other than as k = 1.
void selectTopCandidates(WordCandidateList* list, int32_t k);
// As selectTopCandidates, merging duplicates into duplicates (a null table merges nothing). With
// k = 1 nothing is merged.
void selectTopCandidatesMerging(WordCandidateList* list, int32_t k, KeySequenceTable* duplicates);

// True when a candidate text of the given length that contains unit is dropped: circled numbers
// always, and symbol sets that differ for texts of at most one unit and longer ones.
bool isExcludedSymbol(char16_t unit, uint64_t length);
