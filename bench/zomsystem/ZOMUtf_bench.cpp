// UTF-8 <-> UTF-16 conversion speed on text that mixes ASCII with CJK, the engine's usual input.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zomsystem/zomutf.h"

namespace {

// About 64 KiB of UTF-16 text: ASCII words between Chinese, Japanese and Korean ones.
std::u16string mixedText() {
  const std::u16string sentence =
      u"The IME \u8F38\u5165\u6CD5 turns \u6CE8\u97F3 and \u3072\u3089\u304C\u306A into "
      u"\u6F22\u5B57 candidates; \uD55C\uAE00 syllables too. ";
  std::u16string text;
  while (text.size() < 32 * 1024) text += sentence;
  return text;
}

std::vector<uint8_t> toUtf8(const std::u16string& text) {
  std::vector<uint8_t> bytes(text.size() * 3);
  const char16_t* s = text.data();
  uint8_t* t = bytes.data();
  ZOMUtf_Utf16ToUtf8(&s, s + text.size(), &t, t + bytes.size(), 1);
  bytes.resize(t - bytes.data());
  return bytes;
}

void BM_Utf8ToUtf16(benchmark::State& state) {
  const std::vector<uint8_t> source = toUtf8(mixedText());
  std::vector<char16_t> target(source.size());
  for (auto _ : state) {
    const uint8_t* s = source.data();
    char16_t* t = target.data();
    const ZOMStatus status = ZOMUtf_Utf8ToUtf16(&s, s + source.size(), &t, t + target.size(), 1);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_Utf8ToUtf16);

void BM_Utf16ToUtf8(benchmark::State& state) {
  const std::u16string source = mixedText();
  std::vector<uint8_t> target(source.size() * 3);
  for (auto _ : state) {
    const char16_t* s = source.data();
    uint8_t* t = target.data();
    const ZOMStatus status = ZOMUtf_Utf16ToUtf8(&s, s + source.size(), &t, t + target.size(), 1);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(t);
  }
  // Counted in UTF-8 bytes, so that both directions measure the same text the same way.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * toUtf8(source).size()));
}
BENCHMARK(BM_Utf16ToUtf8);

}  // namespace
