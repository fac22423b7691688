// The candidate capacity of the prediction core and the tables sized by it.
#pragma once

#include <cstdint>

#include "BestNList.h"
#include "EngineResult.h"
#include "RankedList.h"

struct CacheCandidate;
struct NextWordPrediction;
struct RankedSuggestion;

// The candidate capacity of a new core, and the largest one a resize accepts: the combined count
// (twice the capacity) is a 16-bit number.
inline constexpr uint16_t kDefaultCandidateCapacity = 60;
inline constexpr uint16_t kMaxCandidateCapacity = 1000;
inline constexpr uint64_t kNextWordTableSize = 600;

// The candidate arrays and the tables sized by the capacity. A resize builds a complete new set
// aside and swaps it in, so that a failure leaves the old set whole.
struct CandidateTables {
  CandidateTables() = default;
  CandidateTables(const CandidateTables&) = delete;
  CandidateTables& operator=(const CandidateTables&) = delete;
  void swap(CandidateTables& other) noexcept;
  // The three arrays of capacity records and the tables of the sizes set: 1; 13 (reported) for a
  // combined count of 0; 16 (reported). What a failure leaves made is freed by release.
  EngineResult create();
  // Frees what is made; the sizes stay.
  void release();

  uint16_t capacity = kDefaultCandidateCapacity;
  uint16_t halfCapacity[2] = {kDefaultCandidateCapacity / 2, kDefaultCandidateCapacity / 2};
  uint16_t combinedCount = kDefaultCandidateCapacity * 2;
  RankedSuggestion** working = nullptr;
  RankedSuggestion** secondPass = nullptr;
  RankedSuggestion** wordPrediction = nullptr;
  BestNList bestWords;
  CacheCandidate* cacheCandidates = nullptr;
  NextWordPrediction* nextWords = nullptr;
  RankedList correctionList;
  RankedList contextList;

 private:
  EngineResult createShared();
};
