// Japanese romaji typing over the default data through the engine's own core: the time of page 0
// after each keystroke of a sentence reading, from its 4th to its last key. Each keystroke is a new
// input: the kana reading is built from the keys typed so far and the Japanese builder converts
// them into a page of 10. The counters give the median and the 99th percentile of one keystroke in
// milliseconds over every keystroke of every iteration; the _cpu_us counters the same in the
// thread's CPU time, which a busy machine inflates less than the wall clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreKanaCandidateBuilder.h"
#include "input/SuggestionEntry.h"
#include "support/Percentile.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr uint8_t kJapanese = 67;
constexpr uint16_t kPageSize = 10;
constexpr uint64_t kFirstMeasuredKey = 4;
constexpr uint32_t kBuildFlag = 0x10000;

// Readings of 16 to 20 keys, and a sentence of 20 kana (38 keys).
const char16_t* const kReadings[] = {u"watashinonamaeha", u"kyouhaiitenkidesune",
                                     u"toukyouniikimashita",
                                     u"tsuginokousatennwomiginimagattekudasai"};

void release(SuggestionEntryList* list) {
  for (SuggestionEntry* entry : *list) delete entry;
  list->clear();
}

class JapaneseCore {
 public:
  JapaneseCore() {
    session_ =
        std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
    if (session_->open() != kResultSuccess || session_->chooseLanguage(kJapanese) != kResultSuccess)
      return;
    EngineCore* core = session_->session().engineCore();
    if (core->setInputMode(kInputTypeJapanese) != kResultSuccess) return;
    prediction_ = core->predictionCore();
  }

  bool ready(benchmark::State& state) const {
    if (prediction_ == nullptr) state.SkipWithError("the default Japanese data does not open");
    return prediction_ != nullptr;
  }

  // Page 0 of the first n keys as a new input.
  void keystroke(const std::u16string& keys, uint64_t n, SuggestionEntryList* output) {
    InputRecord record;
    std::copy_n(keys.begin(), n, record.keyBuffer);
    record.keyCount = record.keyCursor = n;
    record.compositionText.assign(keys.data(), n);
    record.compositionLength = n;
    prediction_->conversionWorkingState().resetConversionState();
    prediction_->sourceState().candidatePages.clear();
    prediction_->sourceState().candidatePageCount = 0;
    prediction_->sourceState().requestFlags = 0;
    prediction_->buildKanaReading(&record);
    CandidateRequest request;
    request.flags = kBuildFlag;
    request.listLimit = kPageSize;
    request.wantedCount = kPageSize;
    request.candidates = output;
    benchmark::DoNotOptimize(
        CoreKanaCandidateBuilder(*prediction_)
            .buildKanaCandidates(nullptr, nullptr, nullptr, &record, kJapanese, &request, 0));
  }

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> session_;
  PredictionCore* prediction_ = nullptr;
};

double threadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BM_RomajiKeystrokePageZero(benchmark::State& state) {
  JapaneseCore japanese;
  if (!japanese.ready(state)) return;
  const std::u16string keys = kReadings[state.range(0)];
  std::vector<double> milliseconds;
  std::vector<double> cpuMicroseconds;
  SuggestionEntryList output;
  for (auto _ : state) {
    for (uint64_t n = kFirstMeasuredKey; n <= keys.size(); ++n) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = threadCpuMicroseconds();
      japanese.keystroke(keys, n, &output);
      cpuMicroseconds.push_back(threadCpuMicroseconds() - cpuStart);
      const auto end = std::chrono::steady_clock::now();
      milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      state.PauseTiming();
      release(&output);
      state.ResumeTiming();
    }
  }
  state.counters["p50_ms"] = percentile(milliseconds, 0.50);
  state.counters["p99_ms"] = percentile(milliseconds, 0.99);
  state.counters["p50_cpu_us"] = percentile(cpuMicroseconds, 0.50);
  state.counters["p99_cpu_us"] = percentile(cpuMicroseconds, 0.99);
  state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_RomajiKeystrokePageZero)
    ->DenseRange(0, static_cast<int>(std::size(kReadings)) - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
