// Corrected completions of typed Pinyin per keystroke over the default data set's chitw_PY tables:
// the key-prefix table is built from the converter's reading keys for the default key map, as the
// dictionary set does, and keys of eight letters or more are typed. The measured keystroke is the
// n-th (n = 4 to 8): the fourth builds the three-key list, later ones only rescore it.
//
// Counters: words = typed keys measured per pass; items_per_second = keystrokes per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "RankedList.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/KeyMapIndex.h"
#include "support/CorrectionFakes.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

const std::string kFolder = IME_CHINESE_DATA_DIR;
constexpr size_t kWords = 200;

struct PinyinCorrection {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  CompressedDictionary dictionary;
  CjkBridge bridge;
  KeyMapIndex keyMap;
  EditDistanceMatrix* matrix = nullptr;
  correctiontest::WordCountTable counts;
  std::vector<std::u16string> words;
  bool ok = false;

  PinyinCorrection() {
    ok = dictionary.open((kFolder + "/Dictionaries/chitw.vqd").c_str()) == kResultSuccess &&
         bridge.selectConverter(kInputTypePinyin) == kResultSuccess &&
         bridge.setUp(kInputTypePinyin, NarrowString(kFolder.c_str()),
                      kLanguageTraditionalChinese) == kResultSuccess &&
         bridge.setDictionary(&dictionary) == kResultSuccess &&
         bridge.reloadData() == kResultSuccess &&
         keyMap.load((kFolder + "/keymap_01.vqm").c_str(), KeyMap::kLoadFull) &&
         keyMap.buildIndexes(nullptr) == kResultSuccess &&
         EditDistanceMatrix::create(&matrix) == kResultSuccess;
    if (!ok) return;
    dictionary.setCjkBridge(&bridge);
    matrix->setKeyMap(&keyMap);
    ok = attachRules() && collectWords();
  }
  ~PinyinCorrection() { EditDistanceMatrix::destroy(&matrix); }

  bool attachRules() {
    WordPrefixIndex* index = createEngineObject<WordPrefixIndex>();
    if (index == nullptr) return false;
    dictionary.setPrefixIndex(index);
    const std::string path = dir / "chitw.vqn";
    ZOMPalFile* file = nullptr;
    ZOMPalContext pal{};
    if (index->build(&dictionary) != kResultSuccess ||
        index->writeKeySequenceFile(&file, path.c_str(), &keyMap, keyMap.keyboardType()) !=
            kResultSuccess ||
        ZOMPal_CloseFile(&pal, file) != kResultSuccess) {
      return false;
    }
    return dictionary.loadCorrectionRules(ZOMPal_OpenFileForRead(&pal, path.c_str()), &keyMap,
                                          path.c_str()) == kResultSuccess;
  }

  // Keys of eight letters or more from the phrase tries, evenly spread.
  bool collectWords() {
    ChineseConverter* converter = bridge.chineseConverter();
    for (uint16_t t = 1; t < converter->trieCount() && words.size() < kWords; ++t) {
      const uint64_t size = converter->trie(t)->size();
      for (uint64_t id = 0; id < size && words.size() < kWords; id += size / 50 + 1) {
        char16_t key[kPhraseTextCapacity];
        uint64_t length = 0;
        if (converter->keyText(static_cast<int64_t>(id), 0, key, kPhraseTextCapacity, &length, t) ==
                kResultSuccess &&
            length >= 8) {
          words.emplace_back(key, length);
        }
      }
    }
    return !words.empty();
  }
};

void BM_CorrectedCompletionsPerKeystroke(benchmark::State& state) {
  static PinyinCorrection set;
  if (!set.ok) {
    state.SkipWithError("chitw_PY with its key-prefix table does not load");
    return;
  }
  const auto keys = static_cast<uint64_t>(state.range(0));
  RankedList whole;
  RankedList longer;
  whole.create(50);
  longer.create(50);
  std::vector<PhraseKeyRecord> threeKeys;
  std::vector<PhraseKeyRecord> results;
  const auto find = [&](const std::u16string& word, uint64_t n, uint8_t* ready) {
    whole.clear();
    longer.clear();
    set.bridge.collectCorrectedCompletions(word.c_str(), n, 0, set.matrix, 0, &threeKeys, &results,
                                           &whole, &longer, &set.counts, ready);
  };
  for (auto _ : state) {
    double seconds = 0;
    for (const std::u16string& word : set.words) {
      uint8_t ready = 0;
      // The keystrokes before the measured one, as the typing made them.
      if (keys > 4) find(word, 4, &ready);
      const auto start = std::chrono::steady_clock::now();
      find(word, keys, &ready);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetIterationTime(seconds);
  }
  state.counters["words"] = static_cast<double>(set.words.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.words.size()));
}
BENCHMARK(BM_CorrectedCompletionsPerKeystroke)
    ->DenseRange(4, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
