// The in-place top-k selection of the conversion builders: k = 60 out of 1,000 candidate records
// with random scores (time per selection in microseconds). Each iteration restores the unsorted
// vector outside the timing, so that every selection starts from the same disorder; the merging
// variant runs over records of which one in four duplicates another.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/core/CandidateSelection.h"

namespace {

WordCandidateList makeCandidates(bool duplicates) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> score(0, 400);
  WordCandidateList list;
  for (uint32_t i = 0; i < 1000; ++i) {
    WordCandidate candidate;
    candidate.init();
    candidate.score = static_cast<float>(score(random));
    candidate.secondaryScore = static_cast<float>(score(random));
    const uint32_t id = duplicates && i % 4 == 3 ? i - 3 : i;
    if (duplicates && i % 4 == 3) {
      candidate.score = list[i - 3].score;
      candidate.secondaryScore = list[i - 3].secondaryScore;
    }
    candidate.unitIds[0] = id;
    candidate.unitCount = 1;
    candidate.wordId = i;
    list.append(candidate);
  }
  return list;
}

void BM_SelectTopCandidates(benchmark::State& state) {
  const WordCandidateList source = makeCandidates(false);
  for (auto _ : state) {
    state.PauseTiming();
    WordCandidateList list = source;
    state.ResumeTiming();
    selectTopCandidates(&list, 60);
    benchmark::DoNotOptimize(list[0]);
  }
}
BENCHMARK(BM_SelectTopCandidates)->Unit(benchmark::kMicrosecond);

void BM_SelectTopCandidatesMerging(benchmark::State& state) {
  const WordCandidateList source = makeCandidates(true);
  for (auto _ : state) {
    state.PauseTiming();
    WordCandidateList list = source;
    KeySequenceTable duplicates;
    state.ResumeTiming();
    selectTopCandidatesMerging(&list, 60, &duplicates);
    benchmark::DoNotOptimize(list[0]);
  }
}
BENCHMARK(BM_SelectTopCandidatesMerging)->Unit(benchmark::kMicrosecond);

}  // namespace
