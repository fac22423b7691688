// What the service holds in each language, one fresh service per language: resident memory
// (VmRSS) and its anonymous part (RssAnon) once the engine is created at start-up, after the
// first `initialize` of the language, and after three phrases typed, converted and the first
// candidate taken; the peak (VmHWM); and how long that `initialize` took.
//
//   build/bench/bench/service/language_memory_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ConsoleDrivenService.h"

namespace {

using Phrase = std::vector<std::string>;  // the keys of one phrase

struct Language {
  int id;
  const char* name;
  std::vector<Phrase> phrases;
};

const Language kLanguages[] = {
    {0,
     "zh-TW",
     {{"ㄊ", "ㄚ", "0x20", "ㄕ", "ˋ", "ㄨ", "ㄛ", "ˇ", "ㄉ", "ㄜ", "˙", "ㄆ", "ㄥ", "ˊ", "ㄧ", "ㄡ",
       "ˇ"},
      {"ㄨ", "ㄛ", "ˇ", "ㄇ", "ㄣ", "˙", "ㄕ", "ˋ", "ㄒ", "ㄩ", "ㄝ", "ˊ", "ㄕ", "ㄥ", "0x20"},
      {"ㄑ", "ㄧ", "ㄥ", "ˇ", "ㄅ", "ㄤ", "0x20", "ㄨ", "ㄛ", "ˇ", "ㄓ", "ㄠ", "ˇ", "ㄊ", "ㄧ", "ㄥ",
       "ˊ", "ㄔ", "ㄜ", "0x20", "ㄔ", "ㄤ", "ˇ"}}},
    {1,
     "ja-JP",
     {{"わ", "た", "し", "の", "な", "ま", "え"},
      {"と", "う", "き", "ょ", "う", "え", "き"},
      {"に", "ほ", "ん", "ご", "を", "は", "な", "す"}}},
    {2,
     "ko-KR",
     {{"ㅎ", "ㅏ", "ㄴ", "ㄱ", "ㅜ", "ㄱ"},
      {"ㅅ", "ㅏ", "ㅇ", "ㅛ", "ㅇ"},
      {"ㄷ", "ㅐ", "ㅎ", "ㅘ"}}},
    {3,
     "en-US",
     {{"w", "e", "a", "t", "h", "e", "r"},
      {"t", "o", "d", "a", "y"},
      {"t", "h", "a", "n", "k", "s"}}},
};

// Types a phrase, builds its candidates and takes the first one.
bool typePhrase(bench::ConsoleDrivenService& service, const Phrase& keys) {
  for (const std::string& key : keys) {
    if (!service.request("addSymbol " + key)) return false;
  }
  return service.request("buildCandidates") && service.request("getCandidates 10") &&
         service.request("selectCandidate 0") && service.request("clear");
}

// A figure averaged over the iterations.
void addSample(benchmark::State& state, const char* name, double value) {
  benchmark::Counter& counter = state.counters[name];
  counter.value += value;
  counter.flags = benchmark::Counter::kAvgIterations;
}

void BM_LanguageMemory(benchmark::State& state) {
  const Language& language = kLanguages[state.range(0)];
  state.SetLabel(language.name);
  for (auto _ : state) {
    bench::ConsoleDrivenService service;
    addSample(state, "start_rss_MB", service.statusMegabytes("VmRSS"));
    addSample(state, "start_anon_MB", service.statusMegabytes("RssAnon"));

    const auto started = std::chrono::steady_clock::now();
    if (!service.initialize(language.id)) {
      state.SkipWithError("initialize failed");
      break;
    }
    const std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - started;
    addSample(state, "init_ms", took.count());
    addSample(state, "init_rss_MB", service.statusMegabytes("VmRSS"));
    addSample(state, "init_anon_MB", service.statusMegabytes("RssAnon"));

    for (const Phrase& phrase : language.phrases) {
      if (!typePhrase(service, phrase)) {
        state.SkipWithError("typing failed");
        break;
      }
    }
    addSample(state, "typed_rss_MB", service.statusMegabytes("VmRSS"));
    addSample(state, "typed_anon_MB", service.statusMegabytes("RssAnon"));
    addSample(state, "peak_MB", service.statusMegabytes("VmHWM"));
  }
}
BENCHMARK(BM_LanguageMemory)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
