#include "corpus/KoreanText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/HelpCorpus.h"
#include "corpus/KoreanWordList.h"
#include "dictionary/GlossFrequencies.h"

namespace kocorpus {
namespace {

// Cut at line ends and after . ! ? that a space or the line end follows; kept with three Hangul
// syllables or more.
TEST(KoreanSentences, CutsAfterSentenceEndsAndKeepsHangulSentences) {
  const std::string text =
      "값은 3.5 또는 file.odt입니다. 다음을 누르십니까? 네!\n"
      "짧음\n"
      "Open the file.\n"
      "  앞뒤에 빈칸이 있는 줄  \n";
  const std::vector<std::string> expected = {"값은 3.5 또는 file.odt입니다.", "다음을 누르십니까?",
                                             "앞뒤에 빈칸이 있는 줄"};
  EXPECT_EQ(koreanSentences(text), expected);
}

// Leading punctuation is passed over; a unit that begins with other letters or digits stands for
// no word; only units with nothing but spaces between them follow each other directly.
TEST(KoreanSentences, SplitsASentenceIntoEojeol) {
  const std::vector<Eojeol> eojeol = sentenceEojeol("파일 선택 (한국어) Calc에서 한국, 3개 상자");
  std::vector<std::u32string> hangul;
  std::vector<bool> direct;
  for (const Eojeol& e : eojeol) {
    hangul.push_back(e.hangul);
    direct.push_back(e.followsDirectly);
  }
  EXPECT_EQ(hangul,
            (std::vector<std::u32string>{U"파일", U"선택", U"한국어", U"", U"한국", U"", U"상자"}));
  EXPECT_EQ(direct, (std::vector<bool>{false, true, false, false, false, false, false}));
}

class KoreanWordCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table;
    std::string html;
    ASSERT_TRUE(jacorpus::readTextFile(CORPUS_FIXTURE_DIR "/korean_counts.tsv", table));
    ASSERT_TRUE(jacorpus::readTextFile(CORPUS_FIXTURE_DIR "/korean_page.html", html));
    std::string error;
    ASSERT_TRUE(contextfile::parseCountTable(table, &rows_, error)) << error;
    counter_ = std::make_unique<KoreanWordCounter>(rows_);
    for (const std::string& sentence : helpPageKoreanSentences(html)) {
      counter_->addSentence(sentence);
    }
  }

  std::vector<contextfile::CountRow> rows_;
  std::unique_ptr<KoreanWordCounter> counter_;
};

// Each eojeol counts for the longest dictionary word it begins with in whole syllables and the
// shorter ones of two syllables: 한국어의 for 한국어 and 한국 but not 한, 선택합니다 for 선택 (the
// inline tag splits no word), 엽니다 not for 열기. The page's header and program code count for
// nothing.
TEST_F(KoreanWordCounterTest, CountsEachWordAnEojeolBeginsWith) {
  EXPECT_EQ(counter_->eojeol(), 19u);
  EXPECT_EQ(counter_->creditedEojeol(), 12u);
  const std::vector<std::pair<uint32_t, uint32_t>> uses = {{1, 0}, {2, 0}, {3, 4}, {4, 2},
                                                           {5, 1}, {6, 3}, {7, 0}, {8, 4}};
  for (const auto& [index, expected] : uses) {
    EXPECT_EQ(counter_->uses(index), expected) << rows_[index - 1].spelling;
  }
  // round(10 x (1 + ln(1 + uses))); an unused word keeps its count.
  EXPECT_EQ(weightedCountTable(rows_, *counter_),
            "1\t한\t10\n2\t한가득\t10\n3\t한국\t26\n4\t한국어\t21\n5\t사용\t17\n6\t선택\t24\n"
            "7\t열기\t10\n8\t파일\t26\n");
}

// An inflected form counts one use more when the text uses its stem (한국 for 한국어), never more
// than one; a form whose only shorter word is one syllable (한 for 한가득) has no stem.
TEST_F(KoreanWordCounterTest, FormsOfAUsedStemCountOneUseMore) {
  EXPECT_TRUE(counter_->stemUsed(4));
  EXPECT_FALSE(counter_->stemUsed(2));
  EXPECT_FALSE(counter_->stemUsed(3));
  EXPECT_EQ(weightedCountTable(rows_, *counter_, {"한국어", "한가득", "파일"}),
            "1\t한\t10\n2\t한가득\t10\n3\t한국\t26\n4\t한국어\t24\n5\t사용\t17\n6\t선택\t24\n"
            "7\t열기\t10\n8\t파일\t26\n");
}

// A word people write counts kWrittenWordUses uses more, added to the text's own and a form's
// one for its stem: 한가득 from none, 한국 from 4, 한국어 from 2 + 1.
TEST_F(KoreanWordCounterTest, WrittenWordsCountMoreUses) {
  const auto count = [](uint32_t uses) {
    return std::to_string(dictionaryfile::weightedCount(10, uses));
  };
  EXPECT_EQ(weightedCountTable(rows_, *counter_, {"한국어"}, {"한가득", "한국", "한국어", "없는"}),
            "1\t한\t10\n2\t한가득\t" + count(kWrittenWordUses) + "\n3\t한국\t" +
                count(4 + kWrittenWordUses) + "\n4\t한국어\t" + count(3 + kWrittenWordUses) +
                "\n5\t사용\t17\n6\t선택\t24\n7\t열기\t10\n8\t파일\t26\n");
}

// A pair needs a first eojeol that is a whole dictionary word, nothing but a space before the
// next, and two sightings: 파일 선택 twice; 한국어의 파일을 and 파일을 선택합니다 are no pairs.
TEST_F(KoreanWordCounterTest, KeepsThePairsSeenTwice) {
  EXPECT_EQ(counter_->pairs().size(), 1u);
  EXPECT_EQ(pairTable(*counter_), "8\t6\t2\n");
}

// Eojeol and pairs counted elsewhere credit the words as the text's own do, weighed: 한국어를
// for 한국어 and 한국; a pair needs a whole first word (한국어를 is none) and a next that begins
// with one (없는말 begins with none).
TEST_F(KoreanWordCounterTest, AddsWeighedEojeolAndPairsCountedElsewhere) {
  counter_->addEojeolUses(U"한국어를", 2.5);
  counter_->addEojeolUses(U"없는말", 7);
  EXPECT_EQ(counter_->uses(4), 2u + 3u) << "2 + 2.5, rounded";
  EXPECT_EQ(counter_->uses(3), 4u + 3u);
  counter_->addPair(U"파일", U"열기를", 0.5);
  counter_->addPair(U"한국", U"사용", 1.5);
  counter_->addPair(U"한국어를", U"사용", 9);
  counter_->addPair(U"한국", U"없는말", 9);
  EXPECT_EQ(pairTable(*counter_), "3\t5\t2\n8\t6\t2\n") << "파일 열기 rounds to 1, too few";
}

// A kept pair's count goes into the cache on the log scale a pair the user writes climbs on:
// 100 as 2 ln 100, rounded.
TEST_F(KoreanWordCounterTest, ScalesTheKeptPairCounts) {
  counter_->addPair(U"한국", U"사용", 100);
  EXPECT_EQ(pairTable(*counter_), "3\t5\t9\n8\t6\t2\n");
}

// The pairs that are no next words go into the completion-only table by entry, those the pair
// table keeps only: 한국 사용 is kept, 한국 없는말 and a pair counted once are not.
TEST_F(KoreanWordCounterTest, ListsTheKeptPairsThatAreNoNextWords) {
  counter_->addPair(U"한국", U"사용", 100);
  counter_->addPair(U"파일", U"열기를", 1);
  const std::set<std::pair<uint32_t, uint32_t>> notNextWords = {{3, 5}, {8, 7}, {9, 9}};
  EXPECT_EQ(completionOnlyTable(*counter_, notNextWords), "3\t5\n");
  EXPECT_EQ(completionOnlyTable(*counter_, {}), "");
}

}  // namespace
}  // namespace kocorpus
