// The user dictionary's searches per keystroke at 10,000 words of wamerican (every distinct
// lower-cased word, evenly spaced through the list), over a QWERTY key map: the prefix search,
// the key-sequence search and the correction search, each run for the 1 to 8 keys of every
// keystroke of words taken from the list (each second word typed with one key next to the right
// one). Counters: p50_us and p99_us over all keystrokes, p99_us_N over the inputs of N keys.
// Goal: p99 under 2 ms for each search.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ByteArray.h"
#include "EditDistanceMatrix.h"
#include "RankedList.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"
#include "input/KeyedToken.h"
#include "support/DictionaryWordLists.h"
#include "support/KeyMapFiles.h"
#include "support/ZOMTempDir.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

// The loop that fills the dictionary stops at this count, so a shorter word list gives a smaller
// dictionary.
constexpr size_t kWords = 10000;
constexpr size_t kTypedWords = 200;
// Typed words are cut to this many units, which bounds N in the p99_us_N counters to 1 to 8.
constexpr size_t kMaxKeys = 8;

// Answers 1 for every word id and never fails, so the counts handed to the correction search
// cannot tell one word from another.
class UnitCounts : public WordCountSource {
 public:
  EngineResult getWordCount(WordId, uint32_t* count) override {
    *count = 1;
    return kResultSuccess;
  }
};

// Holds everything the three searches share. The temporary folder, the key map and the dictionary
// stay alive together until the program ends.
struct Setup {
  ZOMSystemContext context{};
  zomtest::TempDir dir;
  KeyMapIndex keyMap;
  std::unique_ptr<UserDictionary> dictionary;
  EditDistanceMatrix* matrix = nullptr;
  std::vector<std::u16string> typed;

  Setup() {
    context.swapFlag = 1;
    ZOMSystem_Attach(&context);
    const std::vector<std::u16string> distinct =
        distinctLowerCaseWords(kEnglishWordListPath, kUserWordMaxUnits);
    const std::string path = keymapfiles::writeKeyMapFile(
        dir, "qwerty.vqm", 1, keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"}));
    keyMap.load(path.c_str(), KeyMap::kLoadFull);
    keyMap.buildIndexes(nullptr);
    dictionary = std::make_unique<UserDictionary>();
    dictionary->openUserFiles((dir / "User.vqu").c_str(), (dir / "User.iv").c_str(),
                              (dir / "User.imv").c_str());
    // With 60,000 distinct words the stride is 6 and the picks span the whole list; with 25,000 it
    // is 2 and the last 5,000 or so are not reached. The minimum of 1 keeps the loop moving when
    // the list has fewer than 10,000 words.
    const size_t stride = std::max<size_t>(1, distinct.size() / kWords);
    for (size_t i = 0; i < distinct.size() && dictionary->wordCount() < kWords; i += stride) {
      WordId id = 0;
      dictionary->addWordText(distinct[i].c_str(), &id, 1);
    }
    dictionary->attachKeyMap(&keyMap);
    EditDistanceMatrix::create(&matrix);
    matrix->setKeyMap(&keyMap);
    // Typed words are picked from the full list, not from the dictionary, so some may not be
    // stored: with 25,000 distinct words the step is 125, and index 125 is skipped by the
    // dictionary's stride of 2.
    const size_t step = std::max<size_t>(1, distinct.size() / kTypedWords);
    for (size_t i = 0; i < distinct.size() && typed.size() < kTypedWords; i += step) {
      std::u16string word = distinct[i].substr(0, kMaxKeys);
      // Each second word with a neighbouring key in the middle.
      if (typed.size() % 2 == 1 && word.size() > 2 && word[2] >= u'a' && word[2] < u'z') ++word[2];
      typed.push_back(word);
    }
  }
  // The dictionary and the matrix were made while the system context was attached, so both are
  // released before it is detached.
  ~Setup() {
    dictionary.reset();
    EditDistanceMatrix::destroy(&matrix);
    ZOMSystem_Detach();
  }
};

// Built on the first call and then shared, so the benchmarks that run later reuse the same
// dictionary.
Setup& setup() {
  static Setup instance;
  return instance;
}

void report(benchmark::State& state, std::map<size_t, std::vector<double>>& byKeys) {
  std::vector<double> all;
  for (auto& [keys, times] : byKeys) {
    std::sort(times.begin(), times.end());
    // An entry exists only once a time was pushed into it, so the list is not empty and the index
    // stays in range: 200 times give index 198, a single time gives index 0.
    state.counters["p99_us_" + std::to_string(keys)] = times[times.size() * 99 / 100];
    all.insert(all.end(), times.begin(), times.end());
  }
  // The lists were appended one key count after another, each sorted only within itself, so the
  // whole needs its own sort.
  std::sort(all.begin(), all.end());
  if (all.empty()) return;
  state.counters["p50_us"] = all[all.size() / 2];
  state.counters["p99_us"] = all[all.size() * 99 / 100];
}

// Calls the search with the shared setup and each prefix of each typed word, as if the keys
// arrived one by one. Whatever the callable does, such as building its lists or token, falls
// inside the measured time.
template <typename Search>
void perKeystroke(benchmark::State& state, Search search) {
  // Fetched before the timed loop, so building the dictionary is not counted in the benchmark's
  // time.
  Setup& s = setup();
  std::map<size_t, std::vector<double>> byKeys;
  for (auto _ : state) {
    for (const std::u16string& word : s.typed) {
      // A five-letter word gives inputs of 1 to 5 keys only, so the higher key counts can rest on
      // fewer samples.
      for (size_t keys = 1; keys <= word.size(); ++keys) {
        const auto start = std::chrono::steady_clock::now();
        search(s, word.substr(0, keys));
        const auto end = std::chrono::steady_clock::now();
        // Stored after the second clock reading, so growing the map or vector does not add to the
        // measured keystroke.
        byKeys[keys].push_back(std::chrono::duration<double, std::micro>(end - start).count());
      }
    }
  }
  report(state, byKeys);
}

void BM_PrefixSearch(benchmark::State& state) {
  perKeystroke(state, [](Setup& s, const std::u16string& input) {
    std::vector<uint32_t> list;
    s.dictionary->findWordsByPrefix(input.c_str(), input.size(), &list, 1, 0, 0, nullptr, 0);
    benchmark::DoNotOptimize(list.data());
  });
}

void BM_KeySequenceSearch(benchmark::State& state) {
  perKeystroke(state, [](Setup& s, const std::u16string& input) {
    KeyedToken token;
    ByteArray attributes;
    // One attribute byte for each key, keeping the array as long as the text and the key record
    // vector passed below.
    for (size_t i = 0; i < input.size(); ++i) attributes.append(0x01);
    token.assignTail(kTokenComposition, WideString(input.c_str()), 0, attributes, 0,
                     KeyRecordPtrVector(input.size(), nullptr), 0);
    std::vector<uint32_t> list;
    s.dictionary->findByKeySequence(&token, &list, 1, 0, 0);
    benchmark::DoNotOptimize(list.data());
  });
}

void BM_CorrectionSearch(benchmark::State& state) {
  UnitCounts counts;
  RankedList whole;
  RankedList completions;
  // Both lists are created once, outside the measured time, and cleared before each search so that
  // results of earlier keystrokes do not pile up.
  whole.create(64);
  completions.create(64);
  perKeystroke(state, [&](Setup& s, const std::u16string& input) {
    whole.clear();
    completions.clear();
    std::vector<uint32_t> list;
    s.dictionary->findCorrections(input.c_str(), input.size(), 0, s.matrix, 0, &list, &whole,
                                  &completions, &counts, 0);
    benchmark::DoNotOptimize(list.data());
  });
}

}  // namespace

// One iteration already types all the words, up to 200 times 8 or 1,600 samples. The reported time
// is for that whole pass in milliseconds, while the counters are microseconds for one keystroke.
BENCHMARK(BM_PrefixSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeySequenceSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CorrectionSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
