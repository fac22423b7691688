// Write time of the default dictionaries' images from their word lists, read once beforehand:
// per codec rule (argument: -1 the smallest of all codecs per block, else the one forced type),
// with the image size as a counter. Argument 2: 0 English, 1 Korean.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dictionary/DictionaryDescription.h"
#include "dictionary/DictionarySources.h"

namespace {

using namespace dictionaryfile;

struct Source {
  DictionaryDescription description;
  SourceWords words;
  std::string error;
};

// Loads a language's word list on the first call and keeps it in a static slot, so the runs for
// the other codec rules reuse it. A recorded error is kept as well and stops another attempt. The
// language indexes a two-element array, so it must be 0 or 1.
const Source& source(int language) {
  static Source sources[2];
  Source& s = sources[language];
  if (s.words.words.empty() && s.error.empty()) {
    const std::string path = std::string(IME_DICTIONARY_DESCRIPTIONS_DIR) +
                             (language == 0 ? "/engUS.txt" : "/korKR.txt");
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (parseDictionaryDescription(text, s.description, s.error)) {
      const bool read = language == 0 ? readScowlWords(s.description, &s.words, s.error)
                                      : readHunspellKoreanWords(s.description, &s.words, s.error);
      // A successful read of nothing counts as an error, since the caller divides by the word
      // count.
      if (read && s.words.words.empty()) s.error = "no words";
    }
  }
  return s;
}

void BM_WriteDictionary(benchmark::State& state) {
  const Source& s = source(static_cast<int>(state.range(1)));
  if (!s.error.empty()) {
    state.SkipWithError(("run scripts/install-deps.sh: " + s.error).c_str());
    return;
  }
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  const CodecRule rule =
      state.range(0) < 0 ? CodecRule{} : CodecRule::forced(static_cast<uint32_t>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) {
    // Writer and image are new in each iteration, so the time covers adding every word as well as
    // finishing.
    DictionaryWriter writer(s.description.header, rule);
    for (const SourceWord& word : s.words.words) writer.addWord(word.stored, word.attribute);
    std::vector<uint8_t> image;
    if (!writer.finish(&image)) {
      state.SkipWithError(writer.error().c_str());
      return;
    }
    size = image.size();
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.counters["bytes_per_word"] = static_cast<double>(size) / s.words.words.size();
}

// Eight rules times two languages give 16 runs; the first list feeds range(0), the second
// range(1).
BENCHMARK(BM_WriteDictionary)
    ->ArgsProduct({{-1, 0, 1, 2, 4, 6, 8, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
