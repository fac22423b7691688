// Decode time per trace over the full default English data, for words of 5 to 12 letters drawn
// from SCOWL's most common tiers: one trace per iteration (zero noise, whole-trace mode, three
// candidates), with the median and the 99th percentile of the per-trace times as counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "trace/TraceEvaluation.h"

namespace {

namespace fs = std::filesystem;

// Shared by all word lengths, so the data is copied and the core built once. When the core reports
// a failure the word list stays empty, and the benchmark checks for both before it decodes.
struct Fixture {
  fs::path copy;
  std::unique_ptr<traceevaluation::EvaluationCore> core;
  std::vector<std::u16string> words;

  Fixture() {
    copy = fs::temp_directory_path() / ("trace_decoder_bench." + std::to_string(getpid()));
    std::error_code error;
    fs::create_directories(copy, error);
    fs::copy(IME_DEFAULT_DATA_DIR, copy / "data", fs::copy_options::recursive, error);
    core = std::make_unique<traceevaluation::EvaluationCore>(
        (copy / "data").string(), IME_SOURCE_DIR "/data/keyboard/en-US_QWERTY.txt");
    if (core->failure().empty()) {
      words = traceevaluation::drawWords("/usr/share/dict/scowl/english-words.20", 4000, 7,
                                         core->english());
    }
  }
  ~Fixture() {
    // The core works on the copied folder, so it is released before the folder is removed; left to
    // member destruction it would go only after this body.
    core.reset();
    std::error_code error;
    fs::remove_all(copy, error);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_DecodeTrace(benchmark::State& state) {
  Fixture& f = fixture();
  const size_t length = static_cast<size_t>(state.range(0));
  std::vector<std::u16string> words;
  for (const std::u16string& w : f.words) {
    if (w.size() == length) words.push_back(w);
  }
  // An empty list must not get past this point: the loop indexes the words and takes a remainder
  // by their count.
  if (!f.core->failure().empty() || words.empty()) {
    state.SkipWithError("no core or no words of that length");
    return;
  }
  std::vector<double> times;
  size_t next = 0;
  for (auto _ : state) {
    // Only the decode lies between the two clock reads. The duration is handed over as the
    // iteration's time, which UseManualTime makes the reported figure, so the bookkeeping below is
    // not counted.
    const auto start = std::chrono::steady_clock::now();
    auto candidates = traceevaluation::decodeWord(*f.core, words[next], 0.0, 1, 3);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(candidates);
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1e6);
    // Wraps to the first word when there are more iterations than words, so some words may be
    // decoded more often than others.
    next = (next + 1) % words.size();
  }
  std::sort(times.begin(), times.end());
  state.counters["p50_us"] = times[times.size() / 2];
  // The times are sorted, so a percentile is an index: with 200 samples the median reads index 100
  // and this one index 198, the second slowest.
  state.counters["p99_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_DecodeTrace)->DenseRange(5, 12)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
