// The dictionary manager's completion queries per keystroke, over the default English dictionary
// made ready for correction, a user dictionary of 10,000 words of wamerican with its key index,
// and the word caches of the default data set (engUS_0.vqc and korKR_0.vqc, each with its
// dictionary). Words of one to eight letters of the list are typed key by key (each second one
// with a neighbouring key in the middle); collectCompletions carries its candidate lists and
// search state from key to key of a word as the prediction core does. Counters: p50_us and p99_us
// over all keystrokes, p99_us_N over the inputs of N keys. Goal: p99 under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditDistanceMatrix.h"
#include "RankedList.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "support/DictionaryWordLists.h"
#include "support/EnglishCorrection.h"

namespace {

constexpr uint8_t kEnglish = 2;
constexpr size_t kUserWords = 10000;
constexpr size_t kTypedWords = 300;
constexpr size_t kMaxKeys = 8;

struct Setup : englishcorrection::DefaultEnglish {
  CompressedDictionary korean;
  std::unique_ptr<UserDictionary> user;
  DictionaryManager manager{nullptr, kDefaultCacheCapacity};
  EditDistanceMatrix* matrix = nullptr;
  std::vector<std::u16string> typed;
  std::string error;

  Setup() {
    if (!ready) {
      error = "the default English dictionary or key map is missing";
      return;
    }
    ready = false;
    const std::vector<std::u16string> distinct =
        distinctLowerCaseWords(kEnglishWordListPath, kUserWordMaxUnits);
    if (distinct.empty()) {
      error = "no word list";
      return;
    }
    user = std::make_unique<UserDictionary>();
    user->openUserFiles((dir / "User.vqu").c_str(), (dir / "User.iv").c_str(),
                        (dir / "User.imv").c_str());
    const size_t stride = std::max<size_t>(1, distinct.size() / kUserWords);
    for (size_t i = 0; i < distinct.size() && user->wordCount() < kUserWords; i += stride) {
      WordId id = 0;
      user->addWordText(distinct[i].c_str(), &id, 1);
    }
    user->attachKeyMap(&setup.keyMap());
    if (korean.open(IME_KOREAN_DICTIONARY_FILE) != kResultSuccess ||
        !openCache(IME_ENGLISH_CONTEXT_FILE, "engUS_0.vqc", &setup.dictionary()) ||
        !openCache(IME_KOREAN_CONTEXT_FILE, "korKR_0.vqc", &korean)) {
      return;
    }
    for (uint16_t kind = kContextKindWords; kind <= 3; ++kind) {
      const std::string path = dir / ("User_" + std::to_string(kind - 1) + ".vqc");
      manager.addUserContextCache(kind, path.c_str(), user.get());
    }
    EditDistanceMatrix::create(&matrix);
    matrix->setKeyMap(&setup.keyMap());
    std::vector<std::u16string> short_;
    for (const std::u16string& word : distinct) {
      if (word.size() <= kMaxKeys) short_.push_back(word);
    }
    const size_t step = std::max<size_t>(1, short_.size() / kTypedWords);
    for (size_t i = 0; i < short_.size() && typed.size() < kTypedWords; i += step) {
      std::u16string word = short_[i];
      if (typed.size() % 2 == 1 && word.size() > 2 && word[2] >= u'a' && word[2] < u'z') ++word[2];
      typed.push_back(word);
    }
    ready = true;
  }
  ~Setup() { EditDistanceMatrix::destroy(&matrix); }

  // A copy of a default context file, so that nothing the benchmark does reaches the build's.
  bool openCache(const char* source, const char* name, DictionaryBase* dictionary) {
    const std::string path = dir / name;
    std::error_code copied;
    std::filesystem::copy_file(source, path, copied);
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    if (copied || manager.openContextFile(path.c_str(), dictionary, &first, &second, &third,
                                          &status) != kResultSuccess) {
      error = std::string("cannot open the word cache ") + source;
      return false;
    }
    return true;
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

// Times each keystroke of every typed word; begin runs before the first key of a word.
template <typename Begin, typename Search>
void perKeystroke(benchmark::State& state, Begin begin, Search search) {
  Setup& s = setup();
  if (!s.ready) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  std::map<size_t, std::vector<double>> byKeys;
  for (auto _ : state) {
    for (const std::u16string& word : s.typed) {
      begin();
      for (size_t keys = 1; keys <= word.size(); ++keys) {
        const auto start = std::chrono::steady_clock::now();
        search(s, word, keys);
        const auto end = std::chrono::steady_clock::now();
        byKeys[keys].push_back(std::chrono::duration<double, std::micro>(end - start).count());
      }
    }
  }
  std::vector<double> all;
  for (auto& [keys, times] : byKeys) {
    std::sort(times.begin(), times.end());
    state.counters["p99_us_" + std::to_string(keys)] = times[times.size() * 99 / 100];
    all.insert(all.end(), times.begin(), times.end());
  }
  std::sort(all.begin(), all.end());
  if (all.empty()) return;
  state.counters["p50_us"] = all[all.size() / 2];
  state.counters["p99_us"] = all[all.size() * 99 / 100];
}

void BM_CollectCompletions(benchmark::State& state) {
  static PhraseKeyLists lists;
  static PhraseKeyLists secondLists;
  RankedList whole;
  RankedList completions;
  whole.create(64);
  completions.create(64);
  uint8_t searchState = 0;
  perKeystroke(
      state,
      [&] {
        for (auto& list : lists) list.clear();
        for (auto& list : secondLists) list.clear();
        searchState = 0;
      },
      [&](Setup& s, const std::u16string& word, size_t keys) {
        ResultIdRecord out;
        s.manager.collectCompletions(word.c_str(), keys, 0, s.matrix, 0, kEnglish, &lists,
                                     &secondLists, &out, &whole, &completions, &searchState, 1, 0);
        benchmark::DoNotOptimize(out.count);
      });
  whole.destroy();
  completions.destroy();
}

void BM_CollectCompletionsForLanguage(benchmark::State& state) {
  static RangeLists ranges;
  perKeystroke(
      state, [] {},
      [&](Setup& s, const std::u16string& word, size_t keys) {
        for (auto& list : ranges) list.clear();
        ResultIdRecord out;
        s.manager.collectCompletionsForLanguage(word.c_str(), keys, 0, 0, 0, &ranges, &out,
                                                kEnglish, nullptr, nullptr);
        benchmark::DoNotOptimize(out.count);
      });
}

}  // namespace

BENCHMARK(BM_CollectCompletions)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CollectCompletionsForLanguage)->Unit(benchmark::kMillisecond)->Iterations(1);
