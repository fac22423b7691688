// Zhuyin messages with marks typed from the HMI console into the service on the real engine over
// a copy of the default data set: the syllables on either side of a mark convert, the mark stays
// as typed, and a pick takes exactly the keys of the candidate picked, leaving the rest, marks
// included, in the spelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace {

using Lines = std::vector<std::string>;

struct MarkedRow {
  const char* name;
  std::string keys;                // one key a character, a space the Space key
  std::vector<std::string> picks;  // the candidate picked in turn; "" the first one
  std::string picked;              // the text of the picks, joined
  std::string spelling;            // what is left
  int backspaces = 0;              // removeSymbol after the picks
};

void PrintTo(const MarkedRow& row, std::ostream* out) { *out << row.name; }

class ZhuyinMarksTest : public test::EngineServiceTest,
                        public testing::WithParamInterface<MarkedRow> {};

TEST_P(ZhuyinMarksTest, APickTakesItsKeysAndLeavesTheRest) {
  const MarkedRow& row = GetParam();
  initialize(0);
  for (const std::string& key : test::characters(row.keys)) type({key == " " ? "0x20" : key});
  ASSERT_EQ(spelling(), row.keys) << "every key is in the spelling";
  std::string picked;
  for (const std::string& pick : row.picks) {
    const std::vector<std::string> words = candidates();
    const auto at = pick.empty() ? words.begin() : std::find(words.begin(), words.end(), pick);
    ASSERT_NE(at, words.end()) << "'" << pick << "' among " << testing::PrintToString(words);
    const std::string index = std::to_string(at - words.begin());
    ASSERT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
    picked += *at;
  }
  for (int n = 0; n < row.backspaces; ++n) repliesTo("removeSymbol");
  EXPECT_EQ(picked, row.picked);
  EXPECT_EQ(spelling(), row.spelling);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ZhuyinMarksTest,
    testing::Values(
        MarkedRow{"WholeMessageFirst", "ㄋㄧˇㄏㄠˇ，ㄇㄚ˙", {""}, "你好，嗎", ""},
        MarkedRow{"FirstRunLeavesTheMark", "ㄋㄧˇㄏㄠˇ，ㄇㄚ˙", {"你好"}, "你好", "，ㄇㄚ˙"},
        MarkedRow{"TheRestConvertsAfterThePick", "ㄋㄧˇㄏㄠˇ，ㄇㄚ˙", {"你好", ""}, "你好，嗎", ""},
        MarkedRow{"ALeadingMarkAloneTakesOnlyItself", "，ㄇㄚ˙", {"，"}, "，", "ㄇㄚ˙"},
        MarkedRow{"AFirstToneSpaceGoesWithItsSyllable",
                  "ㄐㄧㄣ ㄊㄧㄢ ，ㄏㄠˇ",
                  {"今天"},
                  "今天",
                  "，ㄏㄠˇ"},
        MarkedRow{"ASentenceEndStays", "ㄒㄧㄝˋㄒㄧㄝ˙！", {""}, "謝謝！", ""},
        MarkedRow{"ACharacterOfTheFirstRunLeavesTheRest",
                  "ㄋㄧˇㄏㄠˇ，ㄇㄚ˙",
                  {"你"},
                  "你",
                  "ㄏㄠˇ，ㄇㄚ˙"},
        MarkedRow{"ABackspaceAfterThePickTakesBackTheLastKeyLeft",
                  "ㄋㄧˇㄏㄠˇ，ㄇㄚ˙",
                  {"你好"},
                  "你好",
                  "，ㄇㄚ",
                  1},
        MarkedRow{"TheMarkLeftCanBeTakenBack", "ㄋㄧˇㄏㄠˇ，", {"你好"}, "你好", "", 1},
        MarkedRow{"AnAsciiCommaStaysAsTyped", "ㄋㄧˇㄏㄠˇ,ㄇㄚ˙", {"你好"}, "你好", ",ㄇㄚ˙"},
        MarkedRow{"AsciiMarksStayAsTyped", "ㄏㄠˇ!ㄒㄧㄝˋㄒㄧㄝ˙.", {""}, "好!謝謝.", ""},
        MarkedRow{"AnAsciiQuestionMarkStaysAsTyped", "ㄉㄠˋㄌㄜ˙ㄇㄚ˙?", {""}, "到了嗎?", ""},
        MarkedRow{"DigitsStayAsTyped", "ㄉㄚˋㄍㄞˋ10ㄈㄣ ㄓㄨㄥ ", {""}, "大概10分鐘", ""},
        MarkedRow{"ALeadingLatinWordAloneTakesItsLetters", "OK，ㄏㄠˇ", {"OK，"}, "OK，", "ㄏㄠˇ"},
        MarkedRow{"MarksBetweenThreeRuns",
                  "ㄏㄠˇ，ㄒㄧㄝˋㄒㄧㄝ˙！ㄗㄞˋㄐㄧㄢˋ",
                  {"好", ""},
                  "好，謝謝！再見",
                  ""}),
    [](const testing::TestParamInfo<MarkedRow>& info) { return std::string(info.param.name); });

}  // namespace
