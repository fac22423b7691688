// A keystroke's candidate request through the engine session over the default English data:
// ten-letter words typed key by key, each key followed by the request the service makes (the
// typed word offered, the list cased like the typed letters). The time of a request covers the
// session's context refresh, the core's build and the session's list edits; typing the key is
// not timed.
//
// Counters: p50_us and p99_us = the middle and the 99th percentile of one request; p99_us_N the
// 99th percentile of the requests after N keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "dictionary/KeystrokeTimes.h"
#include "engine/core/CandidateRequest.h"
#include "engine/input/session/DefaultDataSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr const char16_t* kWords[] = {u"understand", u"government", u"everything", u"experience",
                                      u"management", u"technology", u"themselves", u"throughout",
                                      u"university", u"department", u"particular", u"individual",
                                      u"population", u"additional", u"especially", u"conference",
                                      u"difference", u"discussion", u"generation", u"commercial"};
constexpr uint32_t kOfferTypedWord = 0x4000;
constexpr uint32_t kFollowTypedCase = 0x20;

void BM_CandidateRequestPerKeystroke(benchmark::State& state) {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  sessiontest::DefaultDataSession engine(IME_DEFAULT_DATA_DIR, dir / "data");
  if (engine.open() != kResultSuccess ||
      engine.chooseLanguage(sessiontest::kEnglishDictionary) != kResultSuccess) {
    state.SkipWithError("the default data set does not open");
    return;
  }
  EngineSession& session = engine.session();
  std::map<size_t, std::vector<double>> byKeys;
  SuggestionEntryList list;
  for (auto _ : state) {
    for (const char16_t* word : kWords) {
      for (size_t n = 0; n < 10; ++n) {
        session.typeCharacter(word[n]);
        CandidateRequest request;
        request.wantedCount = 8;
        request.listLimit = 8;
        request.flags = kOfferTypedWord | kFollowTypedCase;
        request.candidates = &list;
        const auto start = std::chrono::steady_clock::now();
        const EngineResult result = session.buildCandidates(&request);
        const auto stop = std::chrono::steady_clock::now();
        byKeys[n + 1].push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        benchmark::DoNotOptimize(result);
        for (SuggestionEntry* entry : list) delete entry;
        list.clear();
      }
      session.resetTextState();
    }
  }
  reportKeystrokeTimes(state, byKeys);
}

}  // namespace

BENCHMARK(BM_CandidateRequestPerKeystroke)->Unit(benchmark::kMillisecond);
