// The edit-distance matrix offered every word of the default English dictionary, in dictionary
// order, against typed input of 3, 6 and 10 keys with one wrong key: scoreCandidate (the position
// test first, then the prefix match for the words that pass it), as the corrected search asks
// it per word, and matchPrefix alone (the recurrence on every word, rows shared with the previous
// word reused). Counter: candidates per second (items_per_second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/EnglishCorrection.h"

namespace {

struct Corpus : englishcorrection::DefaultEnglish {
  std::vector<std::u16string> words;  // in entry order

  Corpus() {
    if (!ready) return;
    const uint32_t count = setup.dictionary().entryCount();
    for (uint32_t index = 1; index <= count; ++index) {
      words.push_back(setup.word(makeWordId(index, 2)));
    }
  }
};

Corpus& corpus() {
  static Corpus instance;
  return instance;
}

const std::u16string& typedInput(int64_t keys) {
  static const std::u16string kTyped[] = {u"thw", u"wotkin", u"dictionsry"};
  return kTyped[keys == 3 ? 0 : keys == 6 ? 1 : 2];
}

template <typename Offer>
void offerAllWords(benchmark::State& state, Offer offer) {
  Corpus& c = corpus();
  if (!c.ready) {
    state.SkipWithError("the default English dictionary or key map is missing");
    return;
  }
  const std::u16string& typed = typedInput(state.range(0));
  EditDistanceMatrix* matrix = nullptr;
  EditDistanceMatrix::create(&matrix);
  matrix->setKeyMap(&c.setup.keyMap());
  matrix->setInput(typed.data(), static_cast<uint32_t>(typed.size()), &c.setup.dictionary());
  int64_t accepted = 0;
  for (auto _ : state) {
    for (const std::u16string& word : c.words) {
      accepted += offer(*matrix, word, c.setup.dictionary());
    }
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.words.size()));
  EditDistanceMatrix::destroy(&matrix);
}

void scoreCandidate(benchmark::State& state) {
  offerAllWords(state, [](EditDistanceMatrix& matrix, const std::u16string& word,
                          CompressedDictionary& dictionary) {
    int32_t cost = 0;
    int32_t within = 0;
    int32_t valid = 0;
    matrix.scoreCandidate(word.data(), static_cast<uint32_t>(word.size()), &cost, &within, &valid,
                          &dictionary);
    return valid;
  });
}
BENCHMARK(scoreCandidate)->Arg(3)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

void matchPrefix(benchmark::State& state) {
  offerAllWords(state, [](EditDistanceMatrix& matrix, const std::u16string& word,
                          CompressedDictionary& dictionary) {
    int32_t within = 0;
    matrix.matchPrefix(word.data(), static_cast<uint32_t>(word.size()), &within, &dictionary);
    return within;
  });
}
BENCHMARK(matchPrefix)->Arg(3)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
