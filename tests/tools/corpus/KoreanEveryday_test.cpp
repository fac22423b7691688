#include "corpus/KoreanEveryday.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "corpus/JapaneseText.h"

namespace kocorpus {
namespace {

// The lines kTestLine and kDevLine of every kHeldOutEvery are held out and never counted.
TEST(KoreanEveryday, HoldsOutTheDevelopmentAndTestLines) {
  std::string text;
  for (uint64_t n = 0; n <= kHeldOutEvery; ++n) {
    const uint64_t place = n % kHeldOutEvery;
    text += place == kTestLine  ? "시험 문장입니다"
            : place == kDevLine ? "개발 문장입니다"
                                : "오늘 날씨";
    text += '\n';
  }
  EverydayCounts counts;
  countEverydayText(text, &counts);
  EXPECT_EQ(counts.test, "시험 문장입니다\n시험 문장입니다\n") << "lines 0 and 100";
  EXPECT_EQ(counts.dev, "개발 문장입니다\n");
  EXPECT_FALSE(counts.words.contains("문장입니다"));
  EXPECT_EQ(counts.words.at("오늘"), kHeldOutEvery - 2);
}

// An eojeol counts as its Hangul; a pair needs nothing but spaces between the two; each sentence's
// first eojeol follows the start marker; the tables keep what was counted twice, most first.
TEST(KoreanEveryday, CountsEojeolPairsAndSentenceStarts) {
  EverydayCounts counts;
  // Line 0 is held out.
  countEverydayText(
      "\n"
      "진짜 재밌어요ㅋㅋ 최고\n"
      "진짜 재밌어요. 진짜, 최고\n"
      "영화 진짜 재밌어요\n",
      &counts);
  EXPECT_EQ(everydayWordTable(counts), "진짜\t4\n재밌어요\t3\n최고\t2\n");
  EXPECT_EQ(everydayPairTable(counts), "XXY\t진짜\t3\n진짜\t재밌어요\t3\n") << "ties by text";
  EXPECT_FALSE(counts.pairs.contains("재밌어요\t최고")) << "ㅋㅋ lies between them";
  EXPECT_FALSE(counts.pairs.contains("진짜\t최고")) << "a comma lies between them";
}

// The pairs of eojeol of two syllables or more ending in the same syllable add up in its class,
// which keeps its commonest followers scaled to the class's top count; the start marker and an
// eojeol of one syllable have no class.
TEST(KoreanEveryday, CountsThePairsOfEachEndingClass) {
  EXPECT_EQ(endingClassOf(U"늦어서"), U"XXE서");
  EXPECT_EQ(endingClassOf(U"네"), U"");
  EXPECT_EQ(endingClassOf(U"XXY"), U"");
  std::map<std::pair<std::u32string, std::u32string>, double> pairs = {
      {{U"늦어서", U"죄송합니다"}, 6},
      {{U"만나서", U"반가워요"}, 3},
      {{U"와서", U"죄송합니다"}, 2},
      {{U"네", U"알겠습니다"}, 9},
      {{U"XXY", U"오늘"}, 9}};
  for (size_t i = 0; i < kEndingClassFollowers; ++i)
    pairs[{U"했어요", std::u32string(1, U'가' + char32_t(i))}] = double(i + 1);
  const auto classes = endingClassPairs(pairs);
  EXPECT_EQ(classes.at({U"XXE서", U"죄송합니다"}), kEndingClassTopCount);
  EXPECT_EQ(classes.at({U"XXE서", U"반가워요"}), kEndingClassTopCount * 3 / 8);
  EXPECT_EQ(classes.size(), 2 + kEndingClassFollowers) << "nothing for 네 or the start";
  pairs[{U"했어요", U"네"}] = 0.5;
  EXPECT_FALSE(endingClassPairs(pairs).contains({U"XXE요", U"네"})) << "the rarest is dropped";
}

// A plain word of the dictionary ends in a syllable of its own, not in an ending: its pairs count
// for no class, while the forms beside it still do.
TEST(KoreanEveryday, APlainWordCountsForNoEndingClass) {
  const std::map<std::pair<std::u32string, std::u32string>, double> pairs = {
      {{U"완전", U"귀엽죠"}, 60},
      {{U"필요", U"없어요"}, 330},
      {{U"괜찮아요", U"그럼"}, 60},
      {{U"만나서", U"반가워요"}, 30}};
  const std::set<std::u32string> plain = {U"완전", U"필요", U"운전"};
  using Pairs = std::map<std::pair<std::u32string, std::u32string>, double>;
  EXPECT_EQ(endingClassPairs(pairs, plain),
            (Pairs{{{U"XXE요", U"그럼"}, kEndingClassTopCount},
                   {{U"XXE서", U"반가워요"}, kEndingClassTopCount}}));
  EXPECT_TRUE(endingClassPairs(pairs).contains({U"XXE전", U"귀엽죠"})) << "without the list";
}

// A list is unsure when its commonest kSureListFollowers pairs account for less than
// kMinListConfidence of the eojeol's uses; an eojeol without uses in the text, or without pairs,
// is judged by nothing.
TEST(KoreanEveryday, AListIsUnsureWhenItsCommonestPairsAreARareFollower) {
  const std::map<std::u32string, uint64_t> words = {
      {U"오늘", 159}, {U"운전", 4}, {U"얼마", 18}, {U"내일", 10}};
  const std::map<std::pair<std::u32string, std::u32string>, uint64_t> pairs = {
      {{U"오늘", U"너무"}, 5}, {{U"오늘", U"헤어졌어"}, 5}, {{U"오늘", U"따라"}, 4},
      {{U"오늘", U"못"}, 4},   {{U"운전", U"하세요"}, 2},   {{U"얼마", U"안"}, 2},
      {{U"XXY", U"오늘"}, 9},  {{U"모레", U"봐요"}, 2}};
  // 오늘: (5 + 5 + 4) / 159 = 0.088; 얼마: 2 / 18 = 0.111; 운전: 2 / 4.
  EXPECT_EQ(unsureLists(words, pairs), std::set<std::u32string>{U"오늘"});
}

// An eojeol is film vocabulary by how far its share of the reviews passes its mean share of the
// everyday tables, where an eojeol a table lacks counts half its least count. A review pair
// brings a film word after an everyday word, also through the word offered for its next eojeol;
// after a film word or the sentence start, or with an everyday follower, it stays.
TEST(KoreanEveryday, DropsFilmVocabularyAfterEverydayWordsOnly) {
  const std::map<std::u32string, uint64_t> reviews = {
      {U"영화", 1000}, {U"연기가", 500}, {U"좀", 500}, {U"오늘", 100}};
  const std::map<std::u32string, uint64_t> chat = {{U"좀", 100}, {U"오늘", 100}, {U"영화", 2}};
  const std::map<std::u32string, uint64_t> subtitles = {
      {U"좀", 1000}, {U"오늘", 1000}, {U"영화", 20}};
  const std::set<std::u32string> film = filmVocabulary(reviews, {&chat, &subtitles});
  EXPECT_EQ(film, (std::set<std::u32string>{U"영화", U"연기가"}))
      << "연기가, which neither table holds, by their least counts";
  EXPECT_EQ(filmVocabulary(reviews, {}), std::set<std::u32string>()) << "nothing to weigh it by";

  const OfferedWord offered = [](const std::u32string& next) {
    return next == U"영화를" ? std::u32string(U"영화") : next;
  };
  const struct {
    const char32_t* first;
    const char32_t* next;
    bool dropped;
  } cases[] = {
      {U"좀", U"영화", true},      {U"XXY", U"영화", false},    {U"좀", U"영화를", true},
      {U"연기가", U"영화", false}, {U"영화", U"연기가", false}, {U"영화", U"좀", false},
      {U"XXE의", U"영화", true},   {U"오늘", U"좀", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bringsFilmWord(film, c.first, c.next, offered), c.dropped)
        << jacorpus::encodeUtf8(c.first) << " " << jacorpus::encodeUtf8(c.next);
  }
  EXPECT_FALSE(bringsFilmWord(film, U"좀", U"영화를")) << "offered as itself";
}

TEST(KoreanEveryday, ReadsTheTablesAndTheSubtitleList) {
  std::map<std::u32string, uint64_t> words;
  std::string error;
  ASSERT_TRUE(readEverydayWords("진짜\t4\n재밌어요\t3\n", false, &words, &error)) << error;
  ASSERT_TRUE(readEverydayWords("진짜 10\nok 5\n\n뭐야 2\r\n", true, &words, &error)) << error;
  EXPECT_EQ(words,
            (std::map<std::u32string, uint64_t>{{U"진짜", 14}, {U"재밌어요", 3}, {U"뭐야", 2}}))
      << "counts add up; a word not all Hangul is passed over";
  std::map<std::pair<std::u32string, std::u32string>, uint64_t> pairs;
  ASSERT_TRUE(readEverydayPairs("XXY\t진짜\t3\n진짜\t재밌어요\t2\nXXY\tok\t9\n", &pairs, &error));
  EXPECT_EQ(pairs, (std::map<std::pair<std::u32string, std::u32string>, uint64_t>{
                       {{U"XXY", U"진짜"}, 3}, {{U"진짜", U"재밌어요"}, 2}}));
}

TEST(KoreanEveryday, RefusesALineOfOtherShape) {
  const struct {
    const char* what;
    const char* table;
    bool pairs;
  } cases[] = {
      {"no count", "진짜\n", false},
      {"a count that is no number", "진짜\t많이\n", false},
      {"a zero count", "진짜\t0\n", false},
      {"a count with more after it", "진짜\t3x\n", false},
      {"a count too large", "진짜\t99999999999999999999999\n", false},
      {"a pair without its next word", "진짜\t3\n", true},
      {"a pair with a word too many", "가\t나\t다\t3\n", true},
  };
  for (const auto& c : cases) {
    std::string error;
    std::map<std::u32string, uint64_t> words;
    std::map<std::pair<std::u32string, std::u32string>, uint64_t> pairs;
    const std::string table = std::string("좋아\t1\n") + c.table;
    const bool read =
        c.pairs ? readEverydayPairs("좋아\t요\t1\n" + std::string(c.table), &pairs, &error)
                : readEverydayWords(table, false, &words, &error);
    EXPECT_FALSE(read) << c.what;
    EXPECT_EQ(error, c.pairs ? "line 2 is not 2 word(s) and a count"
                             : "line 2 is not 1 word(s) and a count")
        << c.what;
  }
}

// A damaged table whose counts of one eojeol or pair add up past the ceiling is refused at the
// line that passes it: read on, the sum wraps (the same pair twice with 2^63 gives 0).
TEST(KoreanEveryday, RefusesCountsThatAddUpPastTheCeiling) {
  const std::string most = std::to_string(kMaxEverydayCount);
  const std::string half = std::to_string(kMaxEverydayCount / 2 + 1);
  const struct {
    const char* what;
    std::string table;
    bool pairs;
    size_t refusedLine;  // 0: read
  } cases[] = {
      {"a pair twice with 2^63",
       "진짜\t재밌어요\t9223372036854775808\n"
       "진짜\t재밌어요\t9223372036854775808\n",
       true, 1},
      {"a pair twice, each under the ceiling",
       "진짜\t재밌어요\t" + half + "\n진짜\t재밌어요\t" + half + "\n", true, 2},
      {"two pairs of one first eojeol", "진짜\t재밌어요\t" + half + "\n진짜\t최고\t" + half + "\n",
       true, 0},
      {"a pair at the ceiling", "XXY\t진짜\t" + most + "\n", true, 0},
      {"an eojeol at the ceiling and once more", "진짜\t" + most + "\n진짜\t1\n", false, 2},
      {"an eojeol past it that is passed over", "ok\t" + most + "\nok\t" + most + "\n", false, 0},
  };
  for (const auto& c : cases) {
    std::string error;
    std::map<std::u32string, uint64_t> words;
    std::map<std::pair<std::u32string, std::u32string>, uint64_t> pairs;
    const bool read = c.pairs ? readEverydayPairs(c.table, &pairs, &error)
                              : readEverydayWords(c.table, false, &words, &error);
    EXPECT_EQ(read, c.refusedLine == 0) << c.what;
    if (c.refusedLine != 0) {
      EXPECT_EQ(error, "line " + std::to_string(c.refusedLine) +
                           " takes the count of its word(s) past " + most)
          << c.what;
    }
  }
}

}  // namespace
}  // namespace kocorpus
