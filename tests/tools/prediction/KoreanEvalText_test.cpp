/*
 * Checks the text side of measuring Korean prediction. Sentences are split into eojeol and the
 * marks between them, either from plain lines up to a wanted number or from lines of topic, TAB
 * and sentence, where a malformed line is reported with its number. TwoSetTyping then turns one
 * eojeol into the keys of a two-set keyboard and gives the text shown after any number of them.
 * Most tests are tables of cases whose first text is printed when a case fails.
 */
#include "prediction/KoreanEvalText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace predicteval {
namespace {

struct SplitCase {
  const char* shows;
  std::u16string text;
  KoreanSentence units;
};

// Marks stand only between two eojeol, a sentence end before a comma; a unit that is not all
// Hangul syllables is an empty unit, and punctuation alone is no unit.
TEST(KoreanSentenceUnits, SplitsEojeolAndTheMarksBetweenThem) {
  // An empty unit stands for a word that is not measured, and it also swallows the marks beside
  // it: in "Calc에서, 3개 ㅋㅋ 좋아" the comma disappears and three empty units come before 좋아.
  const SplitCase cases[] = {
      {"a comma between, the full stop at the end dropped",
       u"안녕하세요, 처음 뵙겠습니다.",
       {u"안녕하세요", u",", u"처음", u"뵙겠습니다"}},
      {"a question or exclamation mark ends a sentence",
       u"잘 지냈어요? 네! 덕분에",
       {u"잘", u"지냈어요", u".", u"네", u".", u"덕분에"}},
      {"the sentence end wins over a comma after it",
       u"(참고요.), 다음",
       {u"참고요", u".", u"다음"}},
      {"punctuation alone is no unit but can be a mark",
       u"가 - 나 , 다",
       {u"가", u"나", u",", u"다"}},
      {"letters, digits and lone jamo are not measured",
       u"Calc에서, 3개 ㅋㅋ 좋아",
       {u"", u"", u"", u"좋아"}},
      {"no mark after a unit that ends the context", u"파일. Calc, 상자", {u"파일", u"", u"상자"}},
      {"spaces alone", u"   ", {}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(splitKoreanSentence(c.text), c.units) << c.shows;
}

// Lines without a unit (empty, not UTF-8) are passed over; reading stops once the eojeol asked
// for are read.
TEST(KoreanSentenceLines, ReadsLinesUpToTheEojeolAskedFor) {
  // Four eojeol are asked for. The first line gives two, the blank line and the bad bytes give
  // none, and the next line gives three, as its comma does not count. A line is taken whole, so
  // five are read and 바 is never reached.
  std::istringstream in("가 나.\n\n\xff\xfe\n다 라, 마\n바\n");
  const std::vector<KoreanSentence> sentences = readKoreanSentences(in, 4);
  EXPECT_EQ(sentences, (std::vector<KoreanSentence>{{u"가", u"나"}, {u"다", u"라", u",", u"마"}}));
}

TEST(KoreanTopicSentences, ReadsTopicsAndSentencesPassingOverComments) {
  std::istringstream in("# everyday\n\ncar\t창문 좀 닫아 줘.\nfood\t배고파요. 밥 먹으러 가요.\n");
  std::vector<TopicSentence> read;
  std::string error;
  ASSERT_TRUE(readTopicSentences(in, &read, &error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].topic, "car");
  EXPECT_EQ(read[0].units, (KoreanSentence{u"창문", u"좀", u"닫아", u"줘"}));
  EXPECT_EQ(read[1].topic, "food");
  // One line stays one entry even if it holds two sentences; the full stop between them is kept as
  // a mark, the one at the end is not.
  EXPECT_EQ(read[1].units, (KoreanSentence{u"배고파요", u".", u"밥", u"먹으러", u"가요"}));
}

TEST(KoreanTopicSentences, RefusesAMalformedLineWithItsNumber) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"# c\ncar 창문\n", "line 2: no TAB between topic and sentence"},
      {"Car\t창문\n", "line 1: the topic is not ASCII lower-case letters"},
      {"\t창문\n", "line 1: the topic is not ASCII lower-case letters"},
      {"car\t\xff\n", "line 1: the sentence is not UTF-8"},
      {"car\tOK, 3\n", "line 1: the sentence has no Hangul eojeol"},
      {"car\t\n", "line 1: the sentence has no Hangul eojeol"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    std::vector<TopicSentence> read;
    std::string error;
    EXPECT_FALSE(readTopicSentences(in, &read, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The checked-in everyday sets read whole, each with every topic.
TEST(KoreanTopicSentences, ReadsTheEverydaySets) {
  for (const char* name : {"korean_everyday_dev.tsv", "korean_everyday_test.tsv"}) {
    std::ifstream in(std::string(IME_PREDICTION_EVAL_DIR) + "/" + name);
    ASSERT_TRUE(in) << name;
    std::vector<TopicSentence> read;
    std::string error;
    ASSERT_TRUE(readTopicSentences(in, &read, &error)) << name << ": " << error;
    std::set<std::string> topics;
    for (const TopicSentence& sentence : read) topics.insert(sentence.topic);
    // The sets are compared for equality, so a misspelt or additional topic fails just as a
    // missing one does.
    EXPECT_EQ(topics, (std::set<std::string>{"call", "car", "food", "greeting", "place", "schedule",
                                             "weather"}))
        << name;
  }
}

struct TypingCase {
  const char* shows;
  std::u16string eojeol;
  std::u16string keys;
  // The count is in keys, not syllables, and a list need not cover every step of the word.
  std::vector<std::pair<size_t, std::u16string>> shown;  // keys typed, word shown
};

TEST(TwoSetTyping, TypesJamoAsA2SetUserAndComposesThem) {
  // A final consonant moves on when a vowel follows. For 달기, three keys show 달, the fourth makes
  // 닭, and the fifth takes the ㄱ away again to give 달기. Where a consonant cannot join the syllable
  // it stands alone for one step, as in 했ㅇ, until the next vowel completes it.
  const TypingCase cases[] = {
      {"a compound vowel is two keys",
       u"과일",
       u"ㄱㅗㅏㅇㅣㄹ",
       {{0, u""}, {2, u"고"}, {3, u"과"}, {4, u"광"}, {5, u"과이"}, {6, u"과일"}}},
      {"a double final is two keys and splits before a vowel",
       u"달기",
       u"ㄷㅏㄹㄱㅣ",
       {{3, u"달"}, {4, u"닭"}, {5, u"달기"}}},
      {"a tense consonant is one key", u"했어요", u"ㅎㅐㅆㅇㅓㅇㅛ", {{3, u"했"}, {4, u"했ㅇ"}}},
      {"a tense initial and a shifted vowel are one key each",
       u"까얘",
       u"ㄲㅏㅇㅒ",
       {{1, u"ㄲ"}, {4, u"까얘"}}},
      {"the final of ㄵ moves to the next syllable",
       u"앉아",
       u"ㅇㅏㄴㅈㅇㅏ",
       {{4, u"앉"}, {5, u"앉ㅇ"}, {6, u"앉아"}}},
      {"ㅢ and ㅝ are two keys", u"의뭐", u"ㅇㅡㅣㅁㅜㅓ", {{3, u"의"}, {5, u"의무"}}},
  };
  for (const TypingCase& c : cases) {
    const TwoSetTyping typing(c.eojeol);
    EXPECT_EQ(typing.keys(), c.keys) << c.shows;
    for (const auto& [typed, word] : c.shown) EXPECT_EQ(typing.shownAfter(typed), word) << c.shows;
  }
}

}  // namespace
}  // namespace predicteval
