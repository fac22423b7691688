// Chinese input per keystroke through the engine's C entry points on a copy of the default data
// set: the key (ZOM_CMD_PROCESS_KEY), then the candidate build and its first page
// (ZOM_CMD_GET_CANDIDATES), typing each reading key by key and clearing the input after it.
// Zhuyin characters (input method 4) type one syllable each; Zhuyin phrases (input method 4, as the
// HMI types: a space after a syllable without mark) a reading of 3 to 7 syllables each, converted
// phrase by phrase; the sentences (Zhuyin sentence 128 on chitw, Pinyin sentence 64 on chicn) have
// 10 to 20 keys.
//
// Counters: p50_us and p99_us = the middle and the 99th percentile of one keystroke; p99_us_N the
// 99th percentile at the N-th key of a reading.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cjk/ChineseEngine.h"
#include "dictionary/KeystrokeTimes.h"
#include "support/TempDir.h"

namespace {

using chinesebench::ChineseEngine;

const std::vector<std::u16string> kZhuyinCharacters = {
    u"ㄋㄧˇ", u"ㄏㄠˇ",   u"ㄓㄨㄥ", u"ㄍㄨㄛˊ", u"ㄊㄧㄢ", u"ㄑㄧˋ", u"ㄒㄧㄝˋ",
    u"ㄉㄚˋ", u"ㄕㄨㄟˇ", u"ㄖㄣˊ",  u"ㄔ",      u"ㄈㄢˋ",  u"ㄌㄜ˙", u"ㄐㄧㄚ"};

// 今天天氣很好, 我們明天見, 你好嗎我很好, 謝謝你的幫忙, 電話號碼.
const std::vector<std::u16string> kZhuyinPhrases = {
    u"ㄊㄚ ㄕˋㄨㄛˇㄉㄜ˙ㄆㄥˊㄧㄡˇ", u"ㄑㄧㄥˇㄅㄤ ㄨㄛˇㄓㄠˇㄊㄧㄥˊㄔㄜ ㄔㄤˇ",
    u"ㄨㄛˇㄇㄣ˙ㄕˋㄒㄩㄝˊㄕㄥ ", u"ㄗㄞˋㄑㄧˊㄕ ㄑㄩˋㄐㄧㄠ ㄉㄧㄢˇ"};

const std::vector<std::u16string> kZhuyinSentences = {
    u"ㄐㄧㄣㄊㄧㄢㄊㄧㄢㄑㄧˋㄏㄣˇㄏㄠˇ", u"ㄨㄛˇㄇㄣˊㄇㄧㄥˊㄊㄧㄢㄐㄧㄢˋ",
    u"ㄋㄧˇㄏㄠˇㄇㄚ˙ㄨㄛˇㄏㄣˇㄏㄠˇ", u"ㄒㄧㄝˋㄒㄧㄝˋㄋㄧˇㄉㄜ˙ㄅㄤㄇㄤˊ",
    u"ㄉㄧㄢˋㄏㄨㄚˋㄏㄠˋㄇㄚˇ"};

// 今天天气很好, 我们明天见, 你好吗我很好, 谢谢你的帮忙, 电话号码.
const std::vector<std::u16string> kPinyinSentences = {u"jintiantianqihenhao", u"womenmingtianjian",
                                                      u"nihaomawohenhao", u"xiexienidebangmang",
                                                      u"dianhuahaoma"};

// Types the readings key by key for as long as the benchmark runs.
void typeReadings(benchmark::State& state, uint32_t dictionary, uint32_t method,
                  const std::vector<std::u16string>& readings) {
  test::TempDir dir;
  const std::filesystem::path data = dir.path() / "data";
  std::filesystem::copy(IME_DEFAULT_DATA_DIR, data, std::filesystem::copy_options::recursive);
  ChineseEngine engine(data.string());
  if (!engine.created() || !ChineseEngine::choose(dictionary, method)) {
    state.SkipWithError("the engine cannot take Chinese input on the default data set");
    return;
  }
  std::map<size_t, std::vector<double>> byKeys;
  size_t reading = 0;
  size_t key = 0;
  ChineseEngine::clear();
  for (auto _ : state) {
    const std::u16string& keys = readings[reading];
    const auto start = std::chrono::steady_clock::now();
    ChineseEngine::key(keys[key]);
    benchmark::DoNotOptimize(ChineseEngine::firstPage());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    byKeys[key + 1].push_back(took.count() * 1e6);
    if (++key == keys.size()) {
      ChineseEngine::clear();
      key = 0;
      reading = (reading + 1) % readings.size();
    }
  }
  reportKeystrokeTimes(state, byKeys);
}

void BM_ZhuyinCharacterKeystroke(benchmark::State& state) {
  typeReadings(state, chinesebench::kChineseTraditional, chinesebench::kMethodZhuyin,
               kZhuyinCharacters);
}
BENCHMARK(BM_ZhuyinCharacterKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ZhuyinPhraseKeystroke(benchmark::State& state) {
  typeReadings(state, chinesebench::kChineseTraditional, chinesebench::kMethodZhuyin,
               kZhuyinPhrases);
}
BENCHMARK(BM_ZhuyinPhraseKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ZhuyinSentenceKeystroke(benchmark::State& state) {
  typeReadings(state, chinesebench::kChineseTraditional, chinesebench::kMethodZhuyinSentence,
               kZhuyinSentences);
}
BENCHMARK(BM_ZhuyinSentenceKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PinyinSentenceKeystroke(benchmark::State& state) {
  typeReadings(state, chinesebench::kChineseSimplified, chinesebench::kMethodPinyinSentence,
               kPinyinSentences);
}
BENCHMARK(BM_PinyinSentenceKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
