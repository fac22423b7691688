// Time per key through the session's key processing: 2,000 characters of English words in the
// alphabetic mode, and 2,000 Korean jamo composed into syllables. Each run reports the median
// and the 99th percentile of the single keys as counters (nanoseconds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "support/RecordingCore.h"

namespace {

constexpr size_t kCharacters = 2000;

std::u16string repeated(const std::u16string& piece) {
  std::u16string text;
  while (text.size() < kCharacters) text += piece;
  text.resize(kCharacters);
  return text;
}

void typeText(benchmark::State& state, const std::u16string& text, uint32_t flags) {
  setSessionEnabledFlag(1);
  std::vector<double> nanoseconds;
  nanoseconds.reserve(text.size());
  for (auto _ : state) {
    state.PauseTiming();
    test::CoreScript script;
    const SessionFactories factories = test::recordingFactories(&script);
    EngineSession session(nullptr, "/data", nullptr, factories);
    nanoseconds.clear();
    state.ResumeTiming();
    for (char16_t c : text) {
      KeyEvent key{flags, c, 0, 0};
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(session.processKey(&key, kClassifyCharacter, nullptr));
      nanoseconds.push_back(
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  std::sort(nanoseconds.begin(), nanoseconds.end());
  state.counters["p50_ns"] = nanoseconds[nanoseconds.size() / 2];
  state.counters["p99_ns"] = nanoseconds[nanoseconds.size() * 99 / 100];
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_EnglishKeys(benchmark::State& state) {
  typeText(state, repeated(u"the quick brown fox jumps over the lazy dog. "), 0);
}
BENCHMARK(BM_EnglishKeys)->Unit(benchmark::kMillisecond);

void BM_KoreanJamo(benchmark::State& state) {
  // 안녕하세요 반갑습니다 typed as 2-set jamo.
  typeText(state,
           repeated(u"\u3147\u314F\u3134\u3134\u3155\u3147\u314E\u314F\u3145\u3154\u3147\u315B "
                    u"\u3142\u314F\u3134\u3131\u314F\u3142\u3145\u3161\u3142\u3134\u3163\u3137"
                    u"\u314F "),
           kKeyFlagHangul);
}
BENCHMARK(BM_KoreanJamo)->Unit(benchmark::kMillisecond);

}  // namespace
