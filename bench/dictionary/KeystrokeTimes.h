// The counters of the per-keystroke benchmarks: p50_us and p99_us over all keystrokes and
// p99_us_N over the inputs of N keys, from the times (in microseconds) gathered per key count.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

inline void reportKeystrokeTimes(benchmark::State& state,
                                 std::map<size_t, std::vector<double>>& byKeys) {
  std::vector<double> all;
  for (auto& [keys, times] : byKeys) {
    std::sort(times.begin(), times.end());
    state.counters["p99_us_" + std::to_string(keys)] = times[times.size() * 99 / 100];
    all.insert(all.end(), times.begin(), times.end());
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) return;
  state.counters["p50_us"] = all[all.size() / 2];
  state.counters["p99_us"] = all[all.size() * 99 / 100];
}
