// The Japanese converter on the default data set (jpnjp: IPADIC's readings in the KN set, the
// romaji table in the RJ set): loading both sets, and the candidate building of one keystroke.
//
// BM_LoadJapaneseSets: time to load; heap_bytes = heap in use after loading less before (glibc's
// allocator statistics; meaningless under the sanitizers).
// BM_BuildCandidates/N: buildCandidates in the romaji mode for readings of N kana, typed as the
// romaji segments that spell them (KN keys of N kana, spread over the whole trie). Counters:
// p50_us and p99_us per call, readings = distinct readings typed.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cjk/RomajiTable.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/cjk/SegmentTexts.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMTestContext.h"

namespace {

const std::string kFolder = IME_JAPANESE_DATA_DIR;
constexpr size_t kReadingsPerLength = 500;

struct JapaneseSet {
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  JapaneseConverter converter;
  bool ok = false;

  JapaneseSet() {
    ok = dictionary.open((kFolder + "/Dictionaries/jpnjp.vqd").c_str()) == kResultSuccess &&
         converter.setUp(kInputTypeJapanese, NarrowString(kFolder.c_str()), kLanguageJapanese) ==
             kResultSuccess &&
         converter.setDictionary(&dictionary) == kResultSuccess &&
         converter.loadData() == kResultSuccess;
  }
};

// The romaji that spells a reading, piece by piece, longest kana first; empty when some kana has
// no spelling in the table.
class Speller {
 public:
  Speller() {
    for (const cjktable::RomajiSegment& row : cjktable::romajiTable()) {
      auto [it, added] = spelling_.emplace(row.hiragana, row.romaji);
      if (!added && row.romaji.size() < it->second.size()) it->second = row.romaji;
    }
  }

  std::vector<std::u16string> segments(const std::u16string& reading) const {
    std::vector<std::u16string> out;
    for (size_t at = 0; at < reading.size();) {
      size_t n = std::min<size_t>(3, reading.size() - at);
      for (; n > 0; --n) {
        const auto found = spelling_.find(reading.substr(at, n));
        if (found == spelling_.end()) continue;
        out.emplace_back(found->second.begin(), found->second.end());
        break;
      }
      if (n == 0) return {};
      at += n;
    }
    return out;
  }

 private:
  std::map<std::u16string, std::string> spelling_;
};

// Readings of the one-word KN trie with `units` kana, every kth of them.
std::vector<std::u16string> readingsOf(const JapaneseConverter& converter, size_t units) {
  std::vector<std::u16string> all;
  const SuccinctTrie* trie = converter.trie(kKanaSet, 0);
  if (trie == nullptr) return all;
  TrieCursor cursor;
  if (!cursor.setQuery("", 0)) return all;
  while (trie->predictiveSearch(cursor)) {
    char16_t text[kPhraseTextCapacity];
    uint64_t length = 0;
    if (phrasefile::keyBytesToText(cursor.key().bytes(), cursor.key().length(), text,
                                   kPhraseTextCapacity, &length) &&
        length == units) {
      all.emplace_back(text, length);
    }
  }
  std::vector<std::u16string> picked;
  const size_t step = std::max<size_t>(1, all.size() / kReadingsPerLength);
  for (size_t i = 0; i < all.size(); i += step) picked.push_back(all[i]);
  return picked;
}

void BM_LoadJapaneseSets(benchmark::State& state) {
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  if (dictionary.open((kFolder + "/Dictionaries/jpnjp.vqd").c_str()) != kResultSuccess) {
    state.SkipWithError("jpnjp.vqd does not open");
    return;
  }
  size_t heapBytes = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto converter = std::make_unique<JapaneseConverter>();
    converter->setUp(kInputTypeJapanese, NarrowString(kFolder.c_str()), kLanguageJapanese);
    converter->setDictionary(&dictionary);
    if (converter->loadData() != kResultSuccess) {
      state.SkipWithError("the RJ and KN sets do not load");
      return;
    }
    heapBytes = mallinfo2().uordblks - before;
    state.PauseTiming();
    converter.reset();
    state.ResumeTiming();
  }
  state.counters["heap_bytes"] = static_cast<double>(heapBytes);
}
BENCHMARK(BM_LoadJapaneseSets)->Unit(benchmark::kMillisecond);

void BM_BuildCandidates(benchmark::State& state) {
  JapaneseSet set;
  const Speller speller;
  std::vector<std::vector<std::u16string>> typed;
  if (set.ok) {
    for (const std::u16string& reading :
         readingsOf(set.converter, static_cast<size_t>(state.range(0)))) {
      std::vector<std::u16string> segments = speller.segments(reading);
      if (!segments.empty()) typed.push_back(std::move(segments));
    }
  }
  if (typed.empty()) {
    state.SkipWithError("no readings of this length");
    return;
  }
  std::vector<double> micros;
  size_t i = 0;
  InputRecord record;
  WordCandidateList predictions, conversions, user;
  for (auto _ : state) {
    setSegments(&record, typed[i]);
    uint8_t more = 0, longMatch = 0;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(set.converter.buildCandidates(&record, &predictions, &conversions,
                                                           &user, &more, 1, 0, kLanguageJapanese, 0,
                                                           &longMatch, 0, 0, 1, 0, 1, 20));
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    i = (i + 1) % typed.size();
  }
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["readings"] = static_cast<double>(typed.size());
}
BENCHMARK(BM_BuildCandidates)->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

}  // namespace
