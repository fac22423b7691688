// The compressed dictionary on the default English dictionary (engUS.vqd), beside marisa-trie
// holding the same words: opening, word lookups in entry order and shuffled, and completions of
// three-letter prefixes, both the range of every completion and its first 60 words.
//
// The dictionary is measured as the build made it (argument 0) and rewritten with every block of
// one codec (arguments 1 to 7: types 0, 1, 2, 4, 6, 8, 10), so that size and decoding time can be
// compared per codec. Completions are "warm" when the prefixes come in sorted order, so that
// neighbours find their sub-block in the cache, and "cold" when they come shuffled, so that nearly
// every query decodes a sub-block.
//
// Counters: bytes_per_word = file (or marisa image) bytes / words; file_bytes.
#include <benchmark/benchmark.h>
#include <marisa.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UtfConversion.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// Argument n from 1 up opens the file written for kForcedCodecs[n - 1], so argument 5 means type
// 6. A change in length needs the upper bound in codecArguments changed too.
constexpr uint32_t kForcedCodecs[] = {0, 1, 2, 4, 6, 8, 10};
constexpr size_t kFirstWords = 60;

// The marisa keys: the same words in UTF-8.
std::string toUtf8(const std::u16string& text) {
  // Three bytes per unit is enough: a single unit needs at most three, and a surrogate pair needs
  // four for its two units.
  std::string bytes(3 * text.size(), '\0');
  const char16_t* source = text.data();
  auto* target = reinterpret_cast<uint8_t*>(bytes.data());
  utf16ToUtf8(&source, text.data() + text.size(), &target, target + bytes.size(), false);
  // The conversion moves target past the last byte written, so the distance from the start is the
  // real length.
  bytes.resize(static_cast<size_t>(target - reinterpret_cast<uint8_t*>(bytes.data())));
  return bytes;
}

// The input that all benchmarks here share, built once by corpus(). words and utf8 run in
// parallel, and shuffledEntries holds positions that are valid in both. If the default dictionary
// does not open, everything stays empty, which pathOf and haveWords turn into a skipped benchmark.
struct Corpus {
  ZOMSystemContext context{};
  std::vector<dictionaryfile::DictionaryWord> words;  // in entry order
  std::vector<std::string> utf8;
  std::vector<std::u16string> prefixes;  // every distinct first three units, sorted
  std::vector<std::u16string> shuffledPrefixes;
  std::vector<uint32_t> shuffledEntries;
  std::vector<std::string> paths;  // by argument
  std::filesystem::path folder;

  Corpus() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    CompressedDictionary dictionary;
    if (dictionary.open(IME_ENGLISH_DICTIONARY_FILE) != kResultSuccess) return;
    // Entry indexes start at 1 while the vectors start at 0, so words[0] is entry 1.
    for (uint32_t index = 1; index <= dictionary.entryCount(); ++index) {
      char16_t text[kWordBufferUnits];
      uint8_t attribute = 0;
      dictionary.getWord(makeWordId(index, 2), text, &attribute);
      words.push_back({text, attribute});
      utf8.push_back(toUtf8(text));
      // Shorter words give no prefix, so each prefix has exactly three units.
      if (words.back().text.size() >= 3) prefixes.push_back(words.back().text.substr(0, 3));
    }
    // unique drops only neighbouring repeats, which is enough because entry order keeps words with
    // the same beginning together: cat, cat, dog becomes cat, dog.
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    // A fixed seed gives the same shuffled order on each run with the same standard library. Both
    // shuffles draw from this one generator, so swapping them would change both orders.
    std::mt19937 random(7);
    shuffledPrefixes = prefixes;
    std::shuffle(shuffledPrefixes.begin(), shuffledPrefixes.end(), random);
    for (uint32_t i = 0; i < words.size(); ++i) shuffledEntries.push_back(i);
    std::shuffle(shuffledEntries.begin(), shuffledEntries.end(), random);
    writeCodecVariants(dictionary);
  }
  ~Corpus() {
    std::error_code ignored;
    // The folder is set only once the dictionary has opened. The error_code overload reports a
    // failed removal without throwing out of the destructor.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }

  // Fills paths so that its index is the benchmark argument: first the build's own file, then one
  // entry for each forced codec. Version, names, words, special characters and elisions are all
  // carried over from the source, so that the sizes differ by codec and not by content.
  void writeCodecVariants(CompressedDictionary& source) {
    paths.push_back(IME_ENGLISH_DICTIONARY_FILE);
    folder =
        std::filesystem::temp_directory_path() / ("dictionary_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    uint32_t version = 0;
    source.formatVersion(&version);
    uint32_t dataVersion = 0;
    source.getDataVersion(&dataVersion);
    for (const uint32_t codec : kForcedCodecs) {
      // The data version is passed in the upper sixteen bits, so 3 becomes 0x00030000.
      dictionaryfile::DictionaryWriter writer(
          {version, dataVersion << 16, 2, source.getDisplayName(), source.getLanguageCode()},
          dictionaryfile::CodecRule::forced(codec));
      for (const auto& word : words) writer.addWord(word.text, word.attribute);
      const SpecialCharacterRow* rows = nullptr;
      const uint32_t rowCount = source.specialCharacterTable(&rows);
      for (uint32_t r = 0; r < rowCount; ++r) {
        // The alternatives are taken by their count, not up to a terminator.
        writer.addSpecialRow(rows[r].base,
                             std::u16string(rows[r].alternatives, rows[r].alternativeCount));
      }
      const char16_t* elisions = nullptr;
      const uint32_t elisionCount = source.elisionCharacters(&elisions);
      for (uint32_t e = 0; e < elisionCount; ++e) writer.addElisionCharacter(elisions[e]);
      std::vector<uint8_t> image;
      std::string error;
      const std::string path = (folder / ("codec" + std::to_string(codec) + ".vqd")).string();
      if (!writer.finish(&image) || !dictionaryfile::writeDictionaryFile(path, image, 0, &error)) {
        // A codec whose file cannot be written still takes its place in the list; without it,
        // later arguments would open the file of another codec.
        paths.push_back("");
        continue;
      }
      paths.push_back(path);
    }
  }
};

// Built on the first call, which the benchmarks make before their timed loops, so the set-up is
// not measured.
Corpus& corpus() {
  static Corpus instance;
  return instance;
}

// Gives the file for the benchmark's argument. On failure it has already marked the state as
// skipped, and callers only need to return when the path is empty.
const std::string& pathOf(benchmark::State& state) {
  const Corpus& c = corpus();
  const size_t argument = static_cast<size_t>(state.range(0));
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  if (c.words.empty() || argument >= c.paths.size() || c.paths[argument].empty()) {
    state.SkipWithError("the default English dictionary is not there");
    return none;
  }
  return c.paths[argument];
}

// Opens the file for the argument and sets the size counters as a side effect. Null means that the
// error is already on the state.
std::unique_ptr<CompressedDictionary> openDictionary(benchmark::State& state) {
  const std::string& path = pathOf(state);
  if (path.empty()) return nullptr;
  auto dictionary = std::make_unique<CompressedDictionary>();
  if (dictionary->open(path.c_str()) != kResultSuccess) {
    state.SkipWithError("cannot open the dictionary");
    return nullptr;
  }
  const double bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["file_bytes"] = bytes;
  state.counters["bytes_per_word"] = bytes / dictionary->entryCount();
  return dictionary;
}

void BM_Open(benchmark::State& state) {
  const std::string& path = pathOf(state);
  if (path.empty()) return;
  for (auto _ : state) {
    // A new object each time, so its construction and destruction are timed along with the
    // opening.
    CompressedDictionary dictionary;
    benchmark::DoNotOptimize(dictionary.open(path.c_str()));
  }
  // Opened once more after the timing, only for the size counters; the dictionary itself is
  // dropped.
  openDictionary(state);
}

void lookups(benchmark::State& state, bool shuffled) {
  auto dictionary = openDictionary(state);
  if (!dictionary) return;
  const Corpus& c = corpus();
  size_t next = 0;
  for (auto _ : state) {
    // In entry order the running number is itself the position; otherwise it picks the next
    // shuffled position.
    const uint32_t position = shuffled ? c.shuffledEntries[next] : static_cast<uint32_t>(next);
    const std::u16string& text = c.words[position].text;
    WordId id = 0;
    benchmark::DoNotOptimize(dictionary->lookupWord(text.data(), text.size(), &id));
    // Starts over at the end of the list. The list is not empty here, because pathOf skips the
    // benchmark when there are no words.
    if (++next == c.words.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LookupSorted(benchmark::State& state) { lookups(state, false); }
void BM_LookupShuffled(benchmark::State& state) { lookups(state, true); }

// Runs one prefix query per iteration. With readWords it also fetches the text of the first
// completions, so the difference between the two kinds is the cost of reading words.
void completions(benchmark::State& state, bool shuffled, bool readWords) {
  auto dictionary = openDictionary(state);
  if (!dictionary) return;
  const Corpus& c = corpus();
  const std::vector<std::u16string>& prefixes = shuffled ? c.shuffledPrefixes : c.prefixes;
  size_t next = 0;
  std::vector<WordIdRange> ranges;
  for (auto _ : state) {
    const std::u16string& prefix = prefixes[next];
    // Clearing keeps the capacity, so the vector stops allocating once it has held the longest
    // result.
    ranges.clear();
    uint8_t exact = 0;
    dictionary->findCompletions(prefix.data(), prefix.size(), &ranges, 0, 1, 1, &exact);
    if (readWords) {
      size_t read = 0;
      char16_t text[kWordBufferUnits];
      uint8_t attribute = 0;
      for (const WordIdRange& range : ranges) {
        // Both ends of a range are included, and read counts across ranges: with ranges of 40 and
        // 50 words, 40 come from the first and 20 from the second. The 64-bit counter can pass a
        // last id at the top of 32 bits, where a 32-bit one would wrap to 0.
        for (uint64_t id = range.first; id <= range.last && read < kFirstWords; ++id, ++read) {
          benchmark::DoNotOptimize(dictionary->getWord(static_cast<WordId>(id), text, &attribute));
        }
      }
    }
    benchmark::DoNotOptimize(ranges.data());
    if (++next == prefixes.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CompletionRangeWarm(benchmark::State& state) { completions(state, false, false); }
void BM_CompletionRangeCold(benchmark::State& state) { completions(state, true, false); }
void BM_CompletionFirst60Warm(benchmark::State& state) { completions(state, false, true); }
void BM_CompletionFirst60Cold(benchmark::State& state) { completions(state, true, true); }

void codecArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("codec_variant");
  // Argument 0 is the build's file and 1 to 7 the forced codecs; pathOf skips an argument beyond
  // the list of paths.
  for (int argument = 0; argument <= 7; ++argument) benchmark->Arg(argument);
}

BENCHMARK(BM_Open)->Apply(codecArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupSorted)->Apply(codecArguments);
BENCHMARK(BM_LookupShuffled)->Apply(codecArguments);
BENCHMARK(BM_CompletionRangeWarm)->Apply(codecArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionRangeCold)->Apply(codecArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionFirst60Warm)->Apply(codecArguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompletionFirst60Cold)->Apply(codecArguments)->Unit(benchmark::kMicrosecond);

// marisa-trie on the same words, as UTF-8 keys.
struct Marisa {
  marisa::Trie trie;
  std::string path;
  std::vector<std::string> prefixes;
  std::vector<std::string> shuffledPrefixes;
  Marisa() {
    // Needs a filled corpus, so callers check haveWords first: without one the folder is empty and
    // the trie would be saved in the current directory. Calling corpus() here also means that the
    // corpus is finished first and destroyed last.
    const Corpus& c = corpus();
    marisa::Keyset keyset;
    for (const std::string& key : c.utf8) keyset.push_back(key.data(), key.size());
    trie.build(keyset);
    // Saved in the corpus folder, which the corpus removes at exit together with the codec files.
    path = (c.folder / "words.marisa").string();
    trie.save(path.c_str());
    // Both orders are converted as they stand, so marisa gets the same sequence of queries as the
    // dictionary.
    for (const std::u16string& prefix : c.prefixes) prefixes.push_back(toUtf8(prefix));
    for (const std::u16string& prefix : c.shuffledPrefixes) {
      shuffledPrefixes.push_back(toUtf8(prefix));
    }
  }
};

Marisa& marisaTrie() {
  static Marisa instance;
  return instance;
}

void setMarisaCounters(benchmark::State& state) {
  const Marisa& m = marisaTrie();
  // io_size is the size of the trie in its saved form, which makes it comparable with the
  // dictionary's file size.
  state.counters["file_bytes"] = static_cast<double>(m.trie.io_size());
  state.counters["bytes_per_word"] =
      static_cast<double>(m.trie.io_size()) / static_cast<double>(m.trie.num_keys());
}

bool haveWords(benchmark::State& state) {
  if (corpus().words.empty()) {
    state.SkipWithError("the default English dictionary is not there");
    return false;
  }
  return true;
}

void BM_MarisaOpen(benchmark::State& state) {
  if (!haveWords(state)) return;
  // Taken before the loop, so that building and saving the trie are not timed.
  const std::string& path = marisaTrie().path;
  for (auto _ : state) {
    marisa::Trie trie;
    trie.load(path.c_str());
    benchmark::DoNotOptimize(trie.num_keys());
  }
  setMarisaCounters(state);
}

void marisaLookups(benchmark::State& state, bool shuffled) {
  if (!haveWords(state)) return;
  const Corpus& c = corpus();
  const marisa::Trie& trie = marisaTrie().trie;
  // One agent serves all iterations, so its search state is not set up anew for each query.
  marisa::Agent agent;
  size_t next = 0;
  for (auto _ : state) {
    const std::string& key = c.utf8[shuffled ? c.shuffledEntries[next] : next];
    // The agent keeps a pointer to the key and does not copy it; the key lives in the corpus and
    // so outlasts the lookup.
    agent.set_query(key.data(), key.size());
    benchmark::DoNotOptimize(trie.lookup(agent));
    if (++next == c.utf8.size()) next = 0;
  }
  state.SetItemsProcessed(state.iterations());
  setMarisaCounters(state);
}

void BM_MarisaLookupSorted(benchmark::State& state) { marisaLookups(state, false); }
void BM_MarisaLookupShuffled(benchmark::State& state) { marisaLookups(state, true); }

// The range: every completion; the first 60: the search stopped after 60.
void marisaCompletions(benchmark::State& state, bool shuffled, size_t limit) {
  if (!haveWords(state)) return;
  const Marisa& m = marisaTrie();
  const std::vector<std::string>& prefixes = shuffled ? m.shuffledPrefixes : m.prefixes;
  marisa::Agent agent;
  size_t next = 0;
  for (auto _ : state) {
    // Setting the query also restarts the search; after that each predictive_search call moves on
    // to the next completion.
    agent.set_query(prefixes[next].data(), prefixes[next].size());
    // The limit is tested before the search, so with 60 no 61st completion is looked for. With
    // SIZE_MAX the search in practice runs until no completion is left.
    size_t found = 0;
    while (found < limit && m.trie.predictive_search(agent)) ++found;
    benchmark::DoNotOptimize(found);
    if (++next == prefixes.size()) next = 0;
  }
  // An item is one prefix query, however many completions it found.
  state.SetItemsProcessed(state.iterations());
}

void BM_MarisaCompletionAllWarm(benchmark::State& state) {
  marisaCompletions(state, false, SIZE_MAX);
}
void BM_MarisaCompletionAllCold(benchmark::State& state) {
  marisaCompletions(state, true, SIZE_MAX);
}
void BM_MarisaCompletionFirst60Warm(benchmark::State& state) {
  marisaCompletions(state, false, kFirstWords);
}
void BM_MarisaCompletionFirst60Cold(benchmark::State& state) {
  marisaCompletions(state, true, kFirstWords);
}

// These take no argument, as there is one trie and no codec to choose.
BENCHMARK(BM_MarisaOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarisaLookupSorted);
BENCHMARK(BM_MarisaLookupShuffled);
BENCHMARK(BM_MarisaCompletionAllWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarisaCompletionAllCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarisaCompletionFirst60Warm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarisaCompletionFirst60Cold)->Unit(benchmark::kMicrosecond);

}  // namespace
