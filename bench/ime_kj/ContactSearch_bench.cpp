// One keystroke of contact search over a phone book of 10,000 synthetic contacts, half of them
// Korean and half Chinese names. The Korean spelling 김민슈 matches no name by prefix or
// substring of its jamo, so every keystroke runs all passes and then the fuzzy pass (eight jamo,
// threshold 2) over every record.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ime_kj/ContactRecord.h"
#include "ime_kj/ContactSearch.h"
#include "ime_kj/ContactText.h"
#include "ime_kj/ZOMWrap.h"

namespace {

constexpr int kContacts = 10000;
constexpr int32_t kKorean = 2;
constexpr char kFuzzySpelling[] = "김민슈";  // no generated syllable has the vowel of 슈 after ㅅ

constexpr std::array<const char*, 10> kKoreanSurnames = {"김", "이", "박", "최", "정",
                                                         "강", "조", "윤", "장", "임"};
constexpr std::array<const char*, 30> kKoreanSyllables = {
    "민", "수", "지", "현", "서", "영", "준", "우", "은", "하", "도", "윤", "예", "진", "성",
    "호", "연", "재", "희", "경", "아", "주", "원", "태", "석", "혜", "나", "래", "빈", "솔"};
constexpr std::array<const char*, 10> kChineseSurnames = {"王", "李", "張", "劉", "陳",
                                                          "楊", "黃", "趙", "吳", "周"};
constexpr std::array<const char*, 30> kChineseCharacters = {
    "小", "明", "華", "偉", "芳", "秀", "英", "傑", "麗", "強", "志", "文", "玉", "國", "平",
    "建", "美", "俊", "雅", "婷", "家", "豪", "怡", "君", "宏", "佳", "欣", "德", "安", "寧"};

// A fixed sequence of picks, the same in every run.
class Picker {
 public:
  template <typename Array>
  const char* from(const Array& choices) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return choices[(state_ >> 33) % choices.size()];
  }

 private:
  uint64_t state_ = 2024;
};

std::vector<PhoneBookEntry> syntheticPhoneBook() {
  Picker pick;
  std::vector<PhoneBookEntry> entries;
  for (int i = 0; i < kContacts; ++i) {
    const bool korean = i % 2 == 0;
    const auto& surnames = korean ? kKoreanSurnames : kChineseSurnames;
    const auto& given = korean ? kKoreanSyllables : kChineseCharacters;
    std::string first = pick.from(given);
    first += pick.from(given);
    entries.push_back({10000 + i, first, pick.from(surnames)});
  }
  return entries;
}

void BM_ContactSearchKeystrokeWithFuzzyPass(benchmark::State& state) {
  ZOMWrap_SetLanguage(kKorean);
  if (ZOMWrap_SetContactList(syntheticPhoneBook(), kKorean) != 0) {
    state.SkipWithError("the contact list was not built");
    return;
  }
  // The spelling must find nothing before the fuzzy pass, or the keystroke would skip it.
  zomwrap::ContactResults before;
  const std::string jamo = zomwrap::decomposeHangulText(kFuzzySpelling);
  zomwrap::contactWordPrefixPass(zomwrap::contactList(), kFuzzySpelling, before);
  zomwrap::contactJamoPrefixPass(zomwrap::contactList(), jamo, before);
  zomwrap::contactJamoSubstringPass(zomwrap::contactList(), jamo, before);
  if (!before.empty()) {
    state.SkipWithError("the spelling matches without the fuzzy pass");
    return;
  }
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<std::string> results = ZOMWrap_SearchContacts(kFuzzySpelling, kKorean, {});
    found = results.size();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["results"] = static_cast<double>(found);
  ZOMWrap_SetContactList({}, kKorean);
}
BENCHMARK(BM_ContactSearchKeystrokeWithFuzzyPass)->Unit(benchmark::kMillisecond);

// Building the contact list of the same phone book, as a phone-book change does.
void BM_SetContactList(benchmark::State& state) {
  ZOMWrap_SetLanguage(kKorean);
  const std::vector<PhoneBookEntry> entries = syntheticPhoneBook();
  for (auto _ : state) benchmark::DoNotOptimize(ZOMWrap_SetContactList(entries, kKorean));
  ZOMWrap_SetContactList({}, kKorean);
}
BENCHMARK(BM_SetContactList)->Unit(benchmark::kMillisecond);

}  // namespace
