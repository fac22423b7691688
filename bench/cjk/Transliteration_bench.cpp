// Rule conversion of typed words over the Devanagari-style test table (tests/engine/cjk), which
// runs on every keystroke of a transliterated language: words of 5 to 30 units built from the
// table's consonant-and-a keys, so that every step has candidates to extend.
//
// Counters: candidates = candidates of the last conversion.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cjk/TrnWriter.h"
#include "engine/cjk/TransliterationTable.h"
#include "support/TempDir.h"
#include "support/ZOMTestContext.h"

namespace {

struct Fixture {
  zomtest::ScopedSystemContext context;
  test::TempDir dir;
  TransliterationTable table;
  bool loaded = false;

  Fixture() {
    std::ifstream in(IME_SOURCE_DIR "/tests/engine/cjk/DevanagariTable.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    trnfile::TrnDescription description;
    std::vector<uint8_t> image;
    std::string error;
    if (!trnfile::parseTrnDescription(text.str(), &description, &error) ||
        !trnfile::writeTrnImage(description, &image, &error))
      return;
    dir.write("Dictionaries/hinIN.trn", std::string(image.begin(), image.end()));
    loaded = table.load(dir.path().c_str(), "hinIN") == kResultSuccess;
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Consonant-and-a syllables ("kamalanasa...") cut to the length: every prefix converts.
std::u16string typedWord(size_t units) {
  const std::u16string syllables = u"kamalanasabharatasaradamanakhaga";
  std::u16string word;
  while (word.size() < units) word += syllables;
  return word.substr(0, units);
}

void BM_Convert(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.loaded) {
    state.SkipWithError("the test table did not load");
    return;
  }
  const std::u16string word = typedWord(static_cast<size_t>(state.range(0)));
  std::vector<TrnCandidate> candidates;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.table.convert(word, &candidates));
  }
  state.counters["candidates"] = static_cast<double>(candidates.size());
}
BENCHMARK(BM_Convert)->DenseRange(5, 30, 5);

}  // namespace
