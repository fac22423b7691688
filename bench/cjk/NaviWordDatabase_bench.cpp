// The navigation word database over a Korean file of 100,000 names written by the project's
// writer (tools/navi) from a fixed seed: names of one to four words drawn from 20,000 words of one
// to four syllables.
//
// BM_LoadNaviKorean: time of one load; counters file_bytes and table_bytes (heap bytes the loaded
// tables hold, from the allocator's statistics).
// BM_NaviSearchPerKeystroke: words typed jamo by jamo, one search per prefix, half of them after a
// previous word; counters p50_us and p99_us of one search, prefixes per pass.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/cjk/NaviWordDatabase.h"
#include "input/SuggestionEntry.h"
#include "navi/NaviDataWriter.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t kSeed = 56;
constexpr size_t kNames = 100000;
constexpr size_t kWords = 20000;
constexpr size_t kTypedWords = 300;

struct NaviFile {
  test::TempDir dir;
  std::string path;
  size_t bytes = 0;
  std::vector<std::u16string> words;
  std::vector<navifile::KoreanName> names;

  NaviFile() {
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> syllable(0, 11171);
    std::uniform_int_distribution<int> syllables(1, 4);
    for (size_t i = 0; i < kWords; ++i) {
      std::u16string word;
      for (int s = syllables(random); s > 0; --s)
        word.push_back(static_cast<char16_t>(0xAC00 + syllable(random)));
      words.push_back(word);
    }
    std::uniform_int_distribution<size_t> pick(0, kWords - 1);
    for (size_t i = 0; i < kNames; ++i) {
      navifile::KoreanName name;
      for (int w = syllables(random); w > 0; --w) name.push_back(words[pick(random)]);
      names.push_back(std::move(name));
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!navifile::writeKorean(navifile::Head{}, names, &image, &error)) std::abort();
    bytes = image.size();
    path = dir.write("NaviKoreanData.bin", std::string(image.begin(), image.end())).string();
  }
};

const NaviFile& naviFile() {
  static const NaviFile file;
  return file;
}

size_t heapInUse() { return mallinfo2().uordblks; }

void BM_LoadNaviKorean(benchmark::State& state) {
  const NaviFile& file = naviFile();
  size_t tableBytes = 0;
  for (auto _ : state) {
    NaviWordDatabase db;
    const size_t before = heapInUse();
    if (db.loadKorean(file.path.c_str()) != kResultSuccess) state.SkipWithError("load failed");
    tableBytes = heapInUse() - before;
  }
  state.counters["file_bytes"] = static_cast<double>(file.bytes);
  state.counters["table_bytes"] = static_cast<double>(tableBytes);
}
BENCHMARK(BM_LoadNaviKorean)->Unit(benchmark::kMillisecond);

void BM_NaviSearchPerKeystroke(benchmark::State& state) {
  const NaviFile& file = naviFile();
  NaviWordDatabase db;
  if (db.loadKorean(file.path.c_str()) != kResultSuccess) {
    state.SkipWithError("load failed");
    return;
  }
  struct Prefix {
    std::u16string jamo;
    int32_t previous;
  };
  std::vector<Prefix> prefixes;
  for (size_t i = 0; i < kTypedWords; ++i) {
    const navifile::KoreanName& name = file.names[i * (kNames / kTypedWords)];
    int32_t previous = -1;
    if (name.size() > 1) db.koreanWordId(navifile::jamoOf(name[0]).c_str(), &previous);
    const std::u16string jamo = navifile::jamoOf(name.back());
    for (size_t n = 1; n <= jamo.size(); ++n) prefixes.push_back({jamo.substr(0, n), previous});
  }
  std::vector<double> micros;
  size_t next = 0;
  for (auto _ : state) {
    const Prefix& prefix = prefixes[next];
    next = next + 1 == prefixes.size() ? 0 : next + 1;
    std::vector<SuggestionEntry*> list;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(db.findKorean(-1, prefix.previous, prefix.jamo.c_str(), &list));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    if (micros.size() < prefixes.size()) micros.push_back(took.count() * 1e6);
    for (SuggestionEntry* entry : list) delete entry;
  }
  std::sort(micros.begin(), micros.end());
  const auto percentile = [&](double p) {
    return micros.empty() ? 0.0 : micros[static_cast<size_t>(p * (micros.size() - 1))];
  };
  state.counters["p50_us"] = percentile(0.5);
  state.counters["p99_us"] = percentile(0.99);
  state.counters["prefixes"] = static_cast<double>(prefixes.size());
}
BENCHMARK(BM_NaviSearchPerKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
