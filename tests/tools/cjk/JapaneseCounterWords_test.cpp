#include "cjk/JapaneseCounterWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cjktable {
namespace {

constexpr uint16_t kNumeral = 10;
constexpr uint16_t kFloors = 20;
constexpr uint16_t kMinutes = 30;

// Numerals read alone, and the open dictionary's compounds of two counters under one regular
// reading each: 階 (the cheapest 二階) and 分 (the cheapest 三分); 時 has none.
std::vector<JapaneseToken> dictionary() {
  return {
      {u"いち", u"一", kNumeral, kNumeral, 3500},
      {u"さん", u"三", kNumeral, kNumeral, 2800},
      {u"ご", u"五", kNumeral, kNumeral, 3600},
      {u"さんかい", u"三階", kNumeral, kFloors, 4100},
      {u"にかい", u"二階", kNumeral, kFloors, 2700},
      {u"にかい", u"二階", 1847, 1847, 5100},
      {u"ごぷん", u"五分", kNumeral, kMinutes, 4800},
      {u"さんぷん", u"三分", kNumeral, kMinutes, 3800},
      {u"いちぷん", u"一分", kNumeral, kMinutes, 5600},
      {u"こふん", u"古墳", 1847, 1847, 4000},
  };
}

std::optional<JapaneseToken> find(const std::vector<JapaneseToken>& words,
                                  const std::u16string& reading, const std::u16string& surface) {
  const auto found = std::find_if(words.begin(), words.end(), [&](const JapaneseToken& t) {
    return t.reading == reading && t.surface == surface;
  });
  if (found == words.end()) return std::nullopt;
  return *found;
}

// The spoken readings the dictionary lacks join it with the classes of the counter's compounds and
// their least cost; the sound change follows the number's last digit, tens and all.
TEST(JapaneseCounterWords, SpokenReadingsTakeTheCountersClassesAndLeastCost) {
  const std::vector<JapaneseToken> words = counterWords(dictionary());
  const struct {
    std::u16string reading, surface;
    uint16_t right;
    int32_t cost;
  } expected[] = {
      {u"さんがい", u"三階", kFloors, 2700},
      {u"はっかい", u"八階", kFloors, 2700},
      {u"はちかい", u"八階", kFloors, 2700},
      {u"じゅっかい", u"十階", kFloors, 2700},
      {u"ごふん", u"五分", kMinutes, 3800},
      {u"いっぷん", u"一分", kMinutes, 3800},
      {u"じっぷん", u"十分", kMinutes, 3800},
      {u"にじゅっぷん", u"二十分", kMinutes, 3800},
      {u"じゅうごふん", u"十五分", kMinutes, 3800},
      {u"にじゅういっぷん", u"二十一分", kMinutes, 3800},
      {u"ごじゅうきゅうふん", u"五十九分", kMinutes, 3800},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto word = find(words, expected[i].reading, expected[i].surface);
    ASSERT_TRUE(word.has_value()) << "row " << i;
    EXPECT_EQ(word->left, kNumeral) << "row " << i;
    EXPECT_EQ(word->right, expected[i].right) << "row " << i;
    EXPECT_EQ(word->cost, expected[i].cost) << "row " << i;
  }
}

TEST(JapaneseCounterWords, AddsNothingListedPastTheCountersRangeOrOfACounterWithoutCompounds) {
  const std::vector<JapaneseToken> words = counterWords(dictionary());
  const std::pair<std::u16string, std::u16string> absent[] = {
      {u"さんかい", u"三階"},          // listed
      {u"さんぷん", u"三分"},          // listed
      {u"ろくじゅっぷん", u"六十分"},  // past 59
      {u"じゅういっかい", u"十一階"},  // past 10
      {u"さんじ", u"三時"},            // no compound of 時
  };
  for (size_t i = 0; i < std::size(absent); ++i) {
    EXPECT_FALSE(find(words, absent[i].first, absent[i].second).has_value()) << "row " << i;
  }
  EXPECT_TRUE(counterWords({{u"ふん", u"分", 5, 5, 3000}}).empty());
}

// The kanji numerals, and the compounds that begin or end with their class, take the Arabic
// numerals' class on either side; every other word keeps its classes, and the compounds made
// after it start from the new class.
TEST(JapaneseCounterWords, KanjiNumeralsJoinAsTheArabicOnes) {
  constexpr uint16_t kArabic = 7;
  const std::vector<JapaneseToken> arabic = {{u"いち", u"1", kArabic, kArabic, 2100},
                                             {u"さん", u"3", kArabic, kArabic, 1400},
                                             {u"さん", u"33", 99, 99, 5000}};
  const std::vector<JapaneseToken> original = dictionary();
  std::vector<JapaneseToken> words = original;
  joinNumeralsAsArabic(arabic, &words);
  ASSERT_EQ(words.size(), original.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const JapaneseToken& before = original[i];
    EXPECT_EQ(words[i].left, before.left == kNumeral ? kArabic : before.left) << "row " << i;
    EXPECT_EQ(words[i].right, before.right == kNumeral ? kArabic : before.right) << "row " << i;
    EXPECT_EQ(words[i].cost, before.cost) << "row " << i;
  }
  const auto added = find(counterWords(words), u"さんがい", u"三階");
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(added->left, kArabic);
  EXPECT_EQ(added->right, kFloors);
}

TEST(JapaneseCounterWords, NumeralsKeepTheirClassWithoutArabicDigits) {
  const std::vector<JapaneseToken> original = dictionary();
  std::vector<JapaneseToken> words = original;
  joinNumeralsAsArabic({{u"さんじゅうさん", u"33", 7, 7, 5000}}, &words);
  ASSERT_EQ(words.size(), original.size());
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].left, original[i].left) << "row " << i;
    EXPECT_EQ(words[i].right, original[i].right) << "row " << i;
  }
}

// A number and its counter cost no more than the Arabic number, its join to the counter and the
// counter: 三時 as 3 + 時. A dearer path, a number written otherwise and a class outside the
// matrix change nothing.
TEST(JapaneseCounterWords, CountedNumbersCostNoMoreThanTheirArabicPath) {
  constexpr uint16_t kArabic = 7;
  constexpr uint16_t kSuffix = 8;
  ConnectionMatrix joins{40, 40, std::vector<int16_t>(40 * 40, 5000)};
  joins.costs[kArabic * 40 + kSuffix] = 2200;
  const std::vector<JapaneseToken> arabic = {{u"さん", u"3", kArabic, kArabic, 1400},
                                             {u"ご", u"5", kArabic, kArabic, 1300},
                                             {u"に", u"2", 99, 99, 1300}};
  std::vector<JapaneseToken> words = {
      {u"じ", u"時", kSuffix, kSuffix, 20},   {u"さんじ", u"三時", kNumeral, 30, 4300},
      {u"ごじ", u"五時", kNumeral, 30, 3000}, {u"ごじ", u"三時", kNumeral, 30, 4300},
      {u"にじ", u"二時", kNumeral, 30, 4300}, {u"さんかい", u"三階", kNumeral, kFloors, 4100},
  };
  priceCountedNumbersAsArabic(arabic, joins, &words);
  const int32_t expected[] = {20, 1400 + 2200 + 20, 3000, 4300, 4300, 4100};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(words[i].cost, expected[i]) << "row " << i;
    EXPECT_EQ(words[i].left, i == 0 ? kSuffix : kNumeral) << "row " << i;
  }
}

}  // namespace
}  // namespace cjktable
