// Switching languages from the HMI console on the real engine over the default data set: every
// switch answers 0 and the keys typed after it give that language's candidates, whichever language
// came before and whatever it left open; the engine starts again on what the switches wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "EngineServiceTest.h"

namespace languageswitchtest {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct Typing {
  std::vector<std::string> keys;
  std::string word;  // among the first page of candidates
};

// Per service language id: zh-TW, ja-JP (kana, the mode initialisation sets), ko-KR, en-US (at
// the start of the text, which begins a sentence).
const Typing kTyping[] = {
    {{"ㄋ", "ㄧ", "ˇ"}, "你"},
    {{"に", "ほ", "ん", "ご"}, "日本語"},
    {{"ㅎ", "ㅏ", "ㄴ", "ㄱ", "ㅜ", "ㄱ"}, "한국"},
    {{"t", "h"}, "The"},
};

class LanguageSwitchTest : public test::EngineServiceTest {
 protected:
  // Initialises the language and types its keys; the composition is left open, so the next
  // switch meets it.
  void switchAndType(int language) {
    SCOPED_TRACE("language " + std::to_string(language));
    initialize(language);
    const Typing& typing = kTyping[language];
    type(typing.keys);
    const std::vector<std::string> words = candidates();
    EXPECT_NE(std::find(words.begin(), words.end(), typing.word), words.end())
        << "first page: " << ::testing::PrintToString(words);
  }
};

class EveryPairTest : public LanguageSwitchTest,
                      public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(EveryPairTest, ThereAndBackAgain) {
  const auto [from, to] = GetParam();
  switchAndType(from);
  switchAndType(to);
  switchAndType(from);
}

std::vector<std::pair<int, int>> everyOrderedPair() {
  std::vector<std::pair<int, int>> pairs;
  for (int from = 0; from < 4; ++from) {
    for (int to = 0; to < 4; ++to) {
      if (from != to) pairs.emplace_back(from, to);
    }
  }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryPairTest, ::testing::ValuesIn(everyOrderedPair()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return "From" + std::to_string(info.param.first) + "To" +
                                  std::to_string(info.param.second);
                         });

// The engine writes key maps and settings while languages switch; a new start reads them.
TEST_F(LanguageSwitchTest, TheEngineStartsAgainAfterAnySwitches) {
  for (const int language : {0, 3, 0, 1, 3, 1, 2, 0}) switchAndType(language);
  restart();
  switchAndType(0);
  for (const int language : {3, 1, 0, 2, 0}) switchAndType(language);
  restart();
  switchAndType(2);
}

TEST_F(LanguageSwitchTest, AnUnknownLanguageIsRefusedAndTheCurrentOneKeepsWorking) {
  switchAndType(3);
  for (const char* language : {"4", "-1", "99"}) {
    EXPECT_EQ(repliesTo(std::string("initialize ") + language),
              (Lines{"initialized (2000): result=1"}));
  }
  switchAndType(0);
}

// An initialize the service refuses, or one it cannot read, changes nothing: the language in force
// still answers getIntParameter 4, and the input typed before it still gives its candidates.
TEST_F(LanguageSwitchTest, ARefusedOrUnreadableInitializeLeavesTheLanguageInForce) {
  const Lines refused{"initialized (2000): result=1"};
  const Lines unreadable{"indicateErrorStatus (3000): errorStatus=0"};
  const struct {
    const char* request;
    const Lines& replies;
  } cases[] = {
      {"initialize 7", refused},         {"initialize -1", refused},
      {"req 1000 08", unreadable},        // the language field cut after its tag
      {"req 1000 08 80", unreadable},     // cut inside its value
      {"req 1000 ff ff ff", unreadable},  // no message at all
  };
  switchAndType(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(repliesTo(c.request), c.replies);
    EXPECT_EQ(repliesTo("getIntParameter 4"),
              (Lines{"getIntParameter (2007): parameter=4 value=2"}));
    const std::vector<std::string> words = candidates();
    EXPECT_NE(std::find(words.begin(), words.end(), "한국"), words.end())
        << "first page: " << ::testing::PrintToString(words);
  }
}

// A Zhuyin sentence of several syllables is open in the lattice when the language changes.
TEST_F(LanguageSwitchTest, ASwitchInTheMiddleOfASentence) {
  initialize(0);
  type({"ㄐ", "ㄧ", "ㄣ", "ㄊ", "ㄧ", "ㄢ", "ㄊ", "ㄧ", "ㄢ", "ㄑ", "ㄧ", "ˋ"});
  EXPECT_FALSE(candidates().empty());
  switchAndType(1);
  switchAndType(0);
}

// Every file the engine writes in the data directory, damaged: the service still creates the
// engine on the next start, and a factory reset brings it back in any case.
TEST_F(LanguageSwitchTest, DamagedEngineFilesNeverStopTheEngine) {
  for (const int language : {3, 1, 0, 2, 0}) switchAndType(language);
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
  const fs::path data = dataDir();
  size_t damaged = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
    if (!entry.is_regular_file()) continue;
    const fs::path source = fs::path(IME_DEFAULT_DATA_DIR) / fs::relative(entry.path(), data);
    if (fs::exists(source)) continue;  // shipped with the data set, not written by the engine
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "damaged";
    ++damaged;
  }
  EXPECT_GT(damaged, 0u);
  startService();
  ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0"));
  switchAndType(0);
  EXPECT_EQ(repliesTo("resetToFactorySettings"),
            (Lines{"resetToFactorySettingsResult (2017): result=0"}));
  for (const int language : {3, 0, 1, 2}) switchAndType(language);
}

}  // namespace
}  // namespace languageswitchtest
