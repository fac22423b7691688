// The prediction core's word lookup (WordLookup::lookupWordId) over three compressed
// dictionaries: the default English and Korean dictionaries the build makes, and a third written
// here from the English words spelled backwards (id 5). Every lookup asks all three, as the core
// must to find words that more than one language holds.
//
// Arguments: 0 two English words in turn, whose sub-blocks stay in the dictionaries' caches;
// 1 English words in entry order (neighbours share a cached sub-block);
// 2 the same words shuffled (most lookups decode a sub-block); 3 Korean words, shuffled.
//
// Counters: allocations_per_call counts what the lookups allocate after a first pass over the
// same words, through the engine's allocation hook (strings, record arrays, engine objects) and a
// replaced global operator new (everything else). The word lookup allocates nothing, which
// argument 0 shows; what the others count are the dictionaries' cache slots being resized as
// they decode other sub-blocks.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/core/WordLookup.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "support/AllocationCounter.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint8_t kEnglish = 2;
constexpr uint8_t kKorean = 66;
constexpr uint8_t kBackwards = 5;
constexpr size_t kSampleWords = 4096;
// Few enough words that every sub-block their lookups load stays in the caches.
constexpr size_t kCachedWords = 2;

std::vector<std::u16string> wordsOf(CompressedDictionary& dictionary, uint8_t id, bool composed) {
  std::vector<std::u16string> words;
  for (uint32_t index = 1; index <= dictionary.entryCount(); ++index) {
    char16_t text[kWordBufferUnits];
    uint8_t attribute = 0;
    const EngineResult result =
        composed ? dictionary.getComposedWord(makeWordId(index, id), text, &attribute)
                 : dictionary.getWord(makeWordId(index, id), text, &attribute);
    if (result == kResultSuccess) words.emplace_back(text);
  }
  return words;
}

struct Fixture {
  ZOMSystemContext context{};
  std::filesystem::path folder;
  std::unique_ptr<CompressedDictionary> dictionaries[3];
  std::vector<std::u16string> samples[4];  // by argument
  WordLookup words;
  DictionaryBase* modules[3] = {};
  uint8_t ids[3] = {kEnglish, kKorean, kBackwards};
  bool ready = false;

  Fixture() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    for (auto& dictionary : dictionaries) dictionary = std::make_unique<CompressedDictionary>();
    if (dictionaries[0]->open(IME_ENGLISH_DICTIONARY_FILE) != kResultSuccess ||
        dictionaries[1]->open(IME_KOREAN_DICTIONARY_FILE) != kResultSuccess || !writeBackwards()) {
      return;
    }
    std::vector<std::u16string> english = wordsOf(*dictionaries[0], kEnglish, false);
    std::vector<std::u16string> korean = wordsOf(*dictionaries[1], kKorean, true);
    std::mt19937 random(23);
    const size_t step = std::max<size_t>(1, english.size() / kSampleWords);
    for (size_t i = 0; i < english.size(); i += step) samples[1].push_back(english[i]);
    samples[2] = samples[1];
    std::shuffle(samples[2].begin(), samples[2].end(), random);
    samples[0].assign(samples[2].begin(),
                      samples[2].begin() + std::min(kCachedWords, samples[2].size()));
    std::shuffle(korean.begin(), korean.end(), random);
    korean.resize(std::min(korean.size(), kSampleWords));
    samples[3] = korean;

    for (int i = 0; i < 3; ++i) modules[i] = dictionaries[i].get();
    ready = words.prepare() && words.setLanguageModules(modules, ids, 3) == kResultSuccess;
  }
  ~Fixture() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  bool writeBackwards() {
    std::vector<std::u16string> words = wordsOf(*dictionaries[0], kEnglish, false);
    for (auto& word : words) std::reverse(word.begin(), word.end());
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    dictionaryfile::DictionaryWriter writer({2, 1 << 16, kBackwards, u"Backwards", u"bwdXX"});
    for (const auto& word : words) writer.addWord(word, 0x02);
    std::vector<uint8_t> image;
    std::string error;
    folder = std::filesystem::temp_directory_path() /
             ("prediction_core_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bwdXX.vqd").string();
    return writer.finish(&image) && dictionaryfile::writeDictionaryFile(path, image, 0, &error) &&
           dictionaries[2]->open(path.c_str()) == kResultSuccess;
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_LookupWordIdThreeDictionaries(benchmark::State& state) {
  Fixture& f = fixture();
  const auto& words = f.samples[state.range(0)];
  if (!f.ready || words.empty()) {
    state.SkipWithError("the default dictionaries are not there");
    return;
  }
  WordId word = 0;
  // Warm the sub-block caches the way the timed loop will use them.
  for (const auto& text : words) f.words.lookupWordId(text.data(), text.size(), &word);
  benchalloc::Counting counting;
  size_t next = 0;
  uint64_t found = 0;
  for (auto _ : state) {
    const std::u16string& text = words[next];
    next = next + 1 == words.size() ? 0 : next + 1;
    found += f.words.lookupWordId(text.data(), text.size(), &word) == kResultSuccess ? 1 : 0;
    benchmark::DoNotOptimize(word);
  }
  const uint64_t allocations = counting.stop();
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["found"] =
      benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LookupWordIdThreeDictionaries)->DenseRange(0, 3);

}  // namespace
