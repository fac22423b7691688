// Chinese candidate building per keystroke over the default data set's chitw_ZY tables: readings
// of one to five syllables (keys of the five tries) typed key by key, each prefix split into
// syllables beforehand as the session does, then converted.
//
// Counters: p50_us and p99_us = the middle and the 99th percentile of one conversion;
// allocations_per_request = heap allocations of a conversion after a first pass over the same
// prefixes (0 expected: the converter reuses its work buffers, trie cursor and key batch, and the
// caller its two vectors); prefixes = conversions per pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/cjk/ChineseConverter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "support/AllocationCounter.h"
#include "support/ZOMTestContext.h"

namespace {

const std::string kFolder = IME_CHINESE_DATA_DIR;
constexpr size_t kKeysPerTrie = 400;

struct TypedPrefix {
  std::u16string reading;
  std::vector<std::pair<std::u16string, uint8_t>> segments;
};

// Every kKeysPerTrie-th share of each trie's keys, typed key by key.
std::vector<TypedPrefix> typedPrefixes(ChineseConverter& converter) {
  std::vector<TypedPrefix> out;
  auto segments = std::make_unique<SegmentArray>();
  for (uint16_t t = 0; t < converter.trieCount(); ++t) {
    const SuccinctTrie* trie = converter.trie(t);
    const uint64_t size = trie->size();
    const uint64_t step = std::max<uint64_t>(1, size / kKeysPerTrie);
    for (uint64_t id = 0; id < size; id += step) {
      char16_t key[kPhraseTextCapacity];
      uint64_t length = 0;
      if (converter.keyText(static_cast<int64_t>(id), 0, key, kPhraseTextCapacity, &length, t) !=
          kResultSuccess) {
        continue;
      }
      for (uint64_t n = 1; n <= length; ++n) {
        TypedPrefix prefix{std::u16string(key, n), {}};
        segments->reset();
        converter.splitSyllables(key, n, segments.get());
        for (uint64_t j = 0; j < segments->segmentCount; ++j) {
          const WideString& text = segments->segment[j].text;
          prefix.segments.emplace_back(std::u16string(text.constPointerAt(0), text.length()),
                                       segments->segment[j].flag);
        }
        out.push_back(std::move(prefix));
      }
    }
  }
  return out;
}

void fill(InputRecord* record, const TypedPrefix& prefix) {
  record->keyText.assign(prefix.reading.c_str(), prefix.reading.size());
  record->segments.reset();
  for (const auto& [text, flag] : prefix.segments) {
    Segment& segment = record->segments.segment[record->segments.segmentCount];
    segment.text.assign(text.c_str(), text.size());
    segment.flag = flag;
    record->segments.index[record->segments.segmentCount++] = text.size();
  }
}

void BM_BuildChineseCandidatesPerKeystroke(benchmark::State& state) {
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  ChineseConverter converter;
  if (dictionary.open((kFolder + "/Dictionaries/chitw.vqd").c_str()) != kResultSuccess ||
      converter.setUp(kInputTypeZhuyin, NarrowString(kFolder.c_str()),
                      kLanguageTraditionalChinese) != kResultSuccess ||
      converter.setDictionary(&dictionary) != kResultSuccess ||
      converter.loadData() != kResultSuccess) {
    state.SkipWithError("chitw_ZY does not load");
    return;
  }
  const std::vector<TypedPrefix> prefixes = typedPrefixes(converter);
  auto record = std::make_unique<InputRecord>();
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t phraseFlag = 0, segmentedFlag = 0, extraFlag = 0;
  int32_t moreFlag = 0;
  const auto convert = [&]() {
    return converter.buildChineseCandidates(record.get(), &completions, &exact, &phraseFlag, 0,
                                            &segmentedFlag, kLanguageTraditionalChinese, 0,
                                            &extraFlag, &moreFlag, 0);
  };
  for (const TypedPrefix& prefix : prefixes) {
    fill(record.get(), prefix);
    convert();
  }
  std::vector<double> micros;
  micros.reserve(prefixes.size());
  benchalloc::Counting counting;
  uint64_t requests = 0;
  size_t next = 0;
  for (auto _ : state) {
    benchalloc::Counting::pause();
    fill(record.get(), prefixes[next]);
    next = next + 1 == prefixes.size() ? 0 : next + 1;
    benchalloc::Counting::resume();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(convert());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    benchalloc::Counting::pause();
    if (micros.size() < prefixes.size()) micros.push_back(took.count() * 1e6);
    benchalloc::Counting::resume();
    ++requests;
  }
  const uint64_t allocations = counting.stop();
  std::sort(micros.begin(), micros.end());
  const auto percentile = [&](double p) {
    return micros.empty() ? 0.0 : micros[static_cast<size_t>(p * (micros.size() - 1))];
  };
  state.counters["p50_us"] = percentile(0.5);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["allocations_per_request"] =
      requests > 0 ? static_cast<double>(allocations) / static_cast<double>(requests) : 0.0;
  state.counters["prefixes"] = static_cast<double>(prefixes.size());
}
BENCHMARK(BM_BuildChineseCandidatesPerKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
