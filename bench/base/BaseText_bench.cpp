// The base library's text work at the sizes the engine meets: WideString appends and case
// mapping of 250-unit texts (a context window), and Hangul composition of a 1 MB jamo stream.
// Each reports units per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Hangul.h"
#include "WideString.h"

namespace {

constexpr size_t kTextUnits = 250;
constexpr size_t kJamoStreamUnits = 1024 * 1024 / sizeof(char16_t);

// Latin, Greek with capital sigmas, German sharp s, Cyrillic and CJK, cut to 250 units.
std::u16string mixedCaseText() {
  const std::u16string piece =
      u"Stra\u00DFe \u039F\u0394\u039F\u03A3 \u041C\u043E\u0441\u043A\u0432\u0430 Input "
      u"\u4E2D\u6587 Method ";
  std::u16string text;
  while (text.size() < kTextUnits) text += piece;
  text.resize(kTextUnits);
  return text;
}

// Words of 1 to 12 units, appended one by one until the text has 250 units.
void BM_WideStringAppend(benchmark::State& state) {
  const std::u16string source = mixedCaseText();
  for (auto _ : state) {
    WideString text;
    for (size_t at = 0; at < source.size();) {
      const size_t count = std::min<size_t>(1 + at % 12, source.size() - at);
      text.append(source.data() + at, count);
      at += count;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTextUnits));
}
BENCHMARK(BM_WideStringAppend);

void BM_WideStringToUpper(benchmark::State& state) {
  const std::u16string source = mixedCaseText();
  WideString text;
  for (auto _ : state) {
    text.assign(source.data(), source.size());
    text.toUpper();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTextUnits));
}
BENCHMARK(BM_WideStringToUpper);

void BM_WideStringAssignLower(benchmark::State& state) {
  const std::u16string source = mixedCaseText();
  WideString text;
  for (auto _ : state) {
    text.assignLower(source.data(), source.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTextUnits));
}
BENCHMARK(BM_WideStringAssignLower);

// Random syllables decomposed into jamo, as a Korean keyboard types them, up to 1 MB.
std::vector<char16_t> jamoStream() {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> syllables(0xAC00, 0xD7A3);
  std::vector<char16_t> stream;
  stream.reserve(kJamoStreamUnits + 8);
  while (stream.size() < kJamoStreamUnits) {
    const char16_t syllable[2] = {static_cast<char16_t>(syllables(random)), 0};
    char16_t jamo[6];
    hangulDecomposeSyllables(syllable, jamo);
    for (const char16_t* j = jamo; *j != 0; ++j) stream.push_back(*j);
  }
  stream.resize(kJamoStreamUnits);
  stream.push_back(0);
  return stream;
}

void BM_HangulComposeJamo(benchmark::State& state) {
  const std::vector<char16_t> stream = jamoStream();
  std::vector<char16_t> composed(stream.size());
  for (auto _ : state) {
    hangulComposeJamo(stream.data(), composed.data());
    benchmark::DoNotOptimize(composed.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kJamoStreamUnits));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kJamoStreamUnits * 2));
}
BENCHMARK(BM_HangulComposeJamo)->Unit(benchmark::kMillisecond);

void BM_HangulDecomposeSyllables(benchmark::State& state) {
  std::vector<char16_t> stream = jamoStream();
  std::vector<char16_t> syllables(stream.size());
  hangulComposeJamo(stream.data(), syllables.data());
  for (auto _ : state) {
    hangulDecomposeSyllables(syllables.data(), stream.data());
    benchmark::DoNotOptimize(stream.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kJamoStreamUnits));
}
BENCHMARK(BM_HangulDecomposeSyllables)->Unit(benchmark::kMillisecond);

}  // namespace
