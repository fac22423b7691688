// Suggestion generation per keystroke at the full default English dictionary: ten-letter words
// typed key by key through the core's build request with the engine's builders.
//
// Incremental: the prefixes of each word in typing order, so that the correction search continues
// from the previous keystroke. Cold: the same prefixes with the search state forgotten before each
// one. Counters: p50_us and p99_us = the middle and the 99th percentile of one keystroke;
// keystrokes = requests per pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "DefaultDataCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/TokenNode.h"

namespace {

constexpr const char16_t* kWords[] = {u"understand", u"government", u"everything", u"experience",
                                      u"management", u"technology", u"themselves", u"throughout",
                                      u"university", u"department", u"particular", u"individual",
                                      u"population", u"additional", u"especially", u"conference",
                                      u"difference", u"discussion", u"generation", u"commercial"};

void measure(benchmark::State& state, bool cold) {
  SuggestionBuilders builders;
  candidatebench::DefaultDataCore core;
  if (!core.ready()) {
    state.SkipWithError("the default data set does not open");
    return;
  }
  PredictionCore* prediction = core.prediction();
  prediction->setCandidateBuilders(&builders);
  std::vector<double> micros;
  SuggestionEntryList output;
  for (auto _ : state) {
    micros.clear();
    for (const char16_t* word : kWords) {
      for (size_t n = 1; n <= 10; ++n) {
        if (cold) {
          prediction->passState().lastLength = 0;
          prediction->passState().stateWord = 0;
        }
        Token* token = new Token();
        token->assign(kTokenWord, word, n);
        TokenNode typed(token);
        TokenNode* node = &typed;
        CandidateRequest request;
        request.wantedCount = 5;
        request.candidates = &output;
        const auto start = std::chrono::steady_clock::now();
        prediction->buildCandidates(nullptr, &node, static_cast<int32_t>(n), &request);
        const auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        for (SuggestionEntry* entry : output) delete entry;
        output.clear();
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["keystrokes"] = static_cast<double>(micros.size());
  }
}

void BM_SuggestionsPerKeystrokeIncremental(benchmark::State& state) { measure(state, false); }
void BM_SuggestionsPerKeystrokeCold(benchmark::State& state) { measure(state, true); }

}  // namespace

BENCHMARK(BM_SuggestionsPerKeystrokeIncremental)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuggestionsPerKeystrokeCold)->Unit(benchmark::kMillisecond);
