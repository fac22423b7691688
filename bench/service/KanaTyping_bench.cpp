// Japanese kana typed into the service as the HMI types it, on a fresh service over the default
// data set: everyday readings key by key (marks, digits and a space among them), each key sent with
// the page it asks for (addSymbol, buildCandidates, getCandidates 10), each reading ended by
// taking its first candidate, which the engine learns, and the next words that follow the pick
// (selectCandidate 0, buildCandidates, getCandidates 10), then cleared as a finished text is
// (clear, where the engine saves what it learned; getSpelling after it, so that the save is over
// before the next key).
//
// Counters: key_p50_ms and key_p99_ms = one key's round trip, its page included; pick_p99_ms = a
// pick's round trip with the next words' page; clear_p99_ms = a clear's; key_cpu_p50_ms,
// key_cpu_p99_ms and clear_cpu_p99_ms = the CPU time the service ran for them, which a busy
// machine inflates less than the round trip; typed_rss_MB, typed_anon_MB (VmRSS, RssAnon) after
// the last reading and peak_MB (VmHWM), averaged over the iterations.
//
//   build/bench/bench/service/kana_typing_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "ConsoleDrivenService.h"
#include "support/Percentile.h"

namespace {

constexpr int kJapanese = 1;
constexpr int kPageSize = 10;

const char* const kReadings[] = {
    "きょうはいいてんきですね。",
    "もうすぐつきます",
    "ありがとうございます！",
    "あした10じにえきでまちあわせ",
    "ちょっとおくれます、すみません",
    "でんわしてください",
    "こんばんはなにたべる？",
    "しゅっぱつは8じはん",
    "らーめん 2こ",
    "おつかれさまでした",
    "「ただいま」といった",
    "ゆうびんきょくはどこですか",
    "くるまでむかえにいきます",
    "けいたいをわすれた",
    "よろしくおねがいします",
    "かいさつのまえでまってる",
    "にもつがとどいた",
    "きをつけてかえってね",
    "あめがふってきた",
    "ちゅうしゃじょうはどこ？",
};

// The console's addSymbol argument of each character of a UTF-8 reading: the character itself,
// a space by its code point.
std::vector<std::string> keysOf(const std::string& reading) {
  std::vector<std::string> keys;
  for (size_t at = 0; at < reading.size();) {
    const auto lead = static_cast<unsigned char>(reading[at]);
    const size_t units = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string key = reading.substr(at, units);
    keys.push_back(key == " " ? "0x20" : key);
    at += units;
  }
  return keys;
}

// A figure averaged over the iterations.
void addSample(benchmark::State& state, const char* name, double value) {
  benchmark::Counter& counter = state.counters[name];
  counter.value += value;
  counter.flags = benchmark::Counter::kAvgIterations;
}

// The milliseconds the service takes to answer the lines, and the CPU milliseconds it runs for
// them; negative when it did not answer.
struct Took {
  double wall = -1.0;
  double cpu = 0.0;
};

Took roundTrip(bench::ConsoleDrivenService& service, const std::vector<std::string>& lines) {
  const double cpu = service.cpuMilliseconds();
  const auto start = std::chrono::steady_clock::now();
  if (!service.requests(lines)) return {};
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          service.cpuMilliseconds() - cpu};
}

void BM_KanaTyping(benchmark::State& state) {
  const std::string page = "getCandidates " + std::to_string(kPageSize);
  std::vector<double> keys;
  std::vector<double> picks;
  std::vector<double> clears;
  std::vector<double> keysCpu;
  std::vector<double> clearsCpu;
  for (auto _ : state) {
    state.PauseTiming();
    bench::ConsoleDrivenService service;
    state.ResumeTiming();
    if (!service.initialize(kJapanese)) {
      state.SkipWithError("initialize failed");
      break;
    }
    for (const char* reading : kReadings) {
      for (const std::string& key : keysOf(reading)) {
        const Took took = roundTrip(service, {"addSymbol " + key, "buildCandidates", page});
        if (took.wall < 0) {
          state.SkipWithError("a key was not answered");
          return;
        }
        keys.push_back(took.wall);
        keysCpu.push_back(took.cpu);
      }
      const Took picked = roundTrip(service, {"selectCandidate 0", "buildCandidates", page});
      const Took cleared = roundTrip(service, {"clear", "getSpelling"});
      if (picked.wall < 0 || cleared.wall < 0) {
        state.SkipWithError("a pick or a clear was not answered");
        return;
      }
      picks.push_back(picked.wall);
      clears.push_back(cleared.wall);
      clearsCpu.push_back(cleared.cpu);
    }
    state.PauseTiming();
    addSample(state, "typed_rss_MB", service.statusMegabytes("VmRSS"));
    addSample(state, "typed_anon_MB", service.statusMegabytes("RssAnon"));
    addSample(state, "peak_MB", service.statusMegabytes("VmHWM"));
    state.ResumeTiming();
  }
  state.counters["key_p50_ms"] = percentile(keys, 0.50);
  state.counters["key_p99_ms"] = percentile(keys, 0.99);
  state.counters["pick_p99_ms"] = percentile(picks, 0.99);
  state.counters["clear_p99_ms"] = percentile(clears, 0.99);
  state.counters["key_cpu_p50_ms"] = percentile(keysCpu, 0.50);
  state.counters["key_cpu_p99_ms"] = percentile(keysCpu, 0.99);
  state.counters["clear_cpu_p99_ms"] = percentile(clearsCpu, 0.99);
  state.counters["keys"] = static_cast<double>(keys.size());
}
BENCHMARK(BM_KanaTyping)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
