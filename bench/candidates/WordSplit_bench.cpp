// Split-state work per keystroke at the full default English dictionary: 14-letter runs of two
// words typed without the space, key by key through the word-split pass.
//
// Extending: each keystroke extends the readings kept from the one before. Rebuilding: the state
// is forgotten before each keystroke, so every request rebuilds the readings from the first unit.
// Counters: keystrokes = requests per pass.
#include <benchmark/benchmark.h>

#include "DefaultDataCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"
#include "input/TokenNode.h"

namespace {

constexpr const char16_t* kRuns[] = {u"governmentland", u"everythingwent", u"throughoutthis",
                                     u"universitytown", u"particularcase", u"additionalwork",
                                     u"conferenceroom", u"generationgaps"};
constexpr size_t kRunUnits = 14;

void measure(benchmark::State& state, bool rebuild) {
  candidatebench::DefaultDataCore core;
  if (!core.ready()) {
    state.SkipWithError("the default data set does not open");
    return;
  }
  PredictionCore* prediction = core.prediction();
  prediction->candidateSettings().correctionParameters = 1;
  prediction->requestState().notFlag1000 = 1;
  prediction->passState().requestFlag29 = 1;
  CoreWordSplitPrediction split(*prediction);
  SuggestionEntryList output;
  uint64_t keystrokes = 0;
  for (auto _ : state) {
    keystrokes = 0;
    for (const char16_t* run : kRuns) {
      prediction->resetWordPredictionState();
      for (size_t n = 1; n <= kRunUnits; ++n) {
        if (rebuild) prediction->resetWordPredictionState();
        Token* token = new Token();
        token->assign(kTokenWord, run, n);
        TokenNode typed(token);
        uint8_t anchor = 0;
        split.predictWordSplit(nullptr, nullptr, &typed, 0, 0, 1, &anchor, 0, &output);
        for (SuggestionEntry* entry : output) delete entry;
        output.clear();
        ++keystrokes;
      }
    }
  }
  state.counters["keystrokes"] = static_cast<double>(keystrokes);
}

void BM_SplitStateExtending(benchmark::State& state) { measure(state, false); }
void BM_SplitStateRebuilding(benchmark::State& state) { measure(state, true); }

}  // namespace

BENCHMARK(BM_SplitStateExtending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitStateRebuilding)->Unit(benchmark::kMillisecond);
