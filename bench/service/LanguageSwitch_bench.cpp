// The service on the engine over a copy of the default data set, driven by the HMI console as
// the HMI drives it: the time of an `initialize` round trip once its language was initialised
// before, the service's resident memory with all four languages initialised once, and how much it
// grows over many switches.
//
//   build/bench/bench/service/language_switch_bench
#include <benchmark/benchmark.h>

#include "ConsoleDrivenService.h"

namespace {

constexpr int kLanguages = 4;  // zh-TW, ja-JP, ko-KR, en-US

// Each language in turn, first time of each, then resident memory.
void BM_ResidentAfterAllFour(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench::ConsoleDrivenService service;
    state.ResumeTiming();
    for (int language = 0; language < kLanguages; ++language) {
      if (!service.initialize(language)) state.SkipWithError("initialize failed");
    }
    state.PauseTiming();
    state.counters["resident_MB"] = service.statusMegabytes("VmRSS");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResidentAfterAllFour)->Unit(benchmark::kMillisecond)->Iterations(3);

// initialize of language range(0) after every language was initialised once, each time coming
// from another language: the switch a user makes.
void BM_InitializeAgain(benchmark::State& state) {
  const int language = static_cast<int>(state.range(0));
  bench::ConsoleDrivenService service;
  for (int other = 0; other < kLanguages; ++other) service.initialize(other);
  int from = 0;
  for (auto _ : state) {
    state.PauseTiming();
    from = (from + 1) % kLanguages;
    if (from == language) from = (from + 1) % kLanguages;
    if (!service.initialize(from)) state.SkipWithError("initialize failed");
    state.ResumeTiming();
    if (!service.initialize(language)) state.SkipWithError("initialize failed");
  }
  state.counters["resident_MB"] = service.statusMegabytes("VmRSS");
}
BENCHMARK(BM_InitializeAgain)->DenseRange(0, kLanguages - 1)->Unit(benchmark::kMillisecond);

// range(0) switches, initialize 0, 1, 2, 3 in turn, after one round that loaded every language:
// the resident memory before and after, what the service holds more at the end (growth_MB) and
// per switch (growth_KB_per_switch).
void BM_ResidentGrowthOverSwitches(benchmark::State& state) {
  const int switches = static_cast<int>(state.range(0));
  for (auto _ : state) {
    bench::ConsoleDrivenService service;
    for (int language = 0; language < kLanguages; ++language) service.initialize(language);
    const double before = service.statusMegabytes("VmRSS");
    for (int i = 0; i < switches; ++i) {
      if (!service.initialize(i % kLanguages)) {
        state.SkipWithError("initialize failed");
        break;
      }
    }
    const double after = service.statusMegabytes("VmRSS");
    const double growth = after - before;
    state.counters["resident_before_MB"] = before;
    state.counters["resident_after_MB"] = after;
    state.counters["growth_MB"] = growth;
    state.counters["growth_KB_per_switch"] = growth * 1024.0 / switches;
  }
}
BENCHMARK(BM_ResidentGrowthOverSwitches)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
