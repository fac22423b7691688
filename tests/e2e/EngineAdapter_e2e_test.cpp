// The service with the scripted fake engine in place of the engine, driven by name from the HMI
// console: each language is initialised, symbols are typed, candidates are built, fetched and
// one of them selected, and the fake's call log shows what the engine adapter sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ConsoleServiceTest.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kScript[] = R"(# the four languages' dictionaries, keyboard layouts and candidates
dictionary zh-TW-x-dict-general 1
dictionary ja-JP-x-dict-general 2
dictionary ko-KR-x-dict-general 3
dictionary en-US-x-dict-general 4
layout en-US 3
layout ko-KR 3
layout ja-JP 4
layout zh-TW 7
candidates zh-TW-x-dict-general 你|妳
candidates ja-JP-x-dict-general 愛|あい
candidates ko-KR-x-dict-general 한|한국
candidates en-US-x-dict-general he|hello
)";

struct LanguageRun {
  int language;
  Lines symbols;           // console arguments of addSymbol
  std::string spelling;    // what was typed
  std::string candidates;  // the getCandidates reply's fields
  Lines setUp;             // lines of the fake's log that initialisation must have written
  int appendSpace;
};

void PrintTo(const LanguageRun& run, std::ostream* out) { *out << "language " << run.language; }

class EngineAdapterTest : public test::ConsoleServiceTest {
 protected:
  EngineAdapterTest() { serviceBinary_ = IME_FAKE_ENGINE_SERVICE_BINARY; }

  // The start-up creation forgets the language; it runs a second after start, so the steps wait
  // for it rather than race it.
  void SetUp() override {
    ConsoleServiceTest::SetUp();
    ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0"));
  }

  Lines engineLog() const {
    std::ifstream in(log_);
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  bool logged(const std::string& line) const {
    const Lines lines = engineLog();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::string script_ = root_.write("fake_engine.txt", kScript).string();
  std::string log_ = (root_.path() / "fake_engine.log").string();
  test::ScopedEnv scriptEnv_{"IME_FAKE_ENGINE_SCRIPT", script_};
  test::ScopedEnv logEnv_{"IME_FAKE_ENGINE_LOG", log_};
};

class EachLanguageTest : public EngineAdapterTest,
                         public ::testing::WithParamInterface<LanguageRun> {};

TEST_P(EachLanguageTest, TypeBuildGetAndSelect) {
  const LanguageRun& run = GetParam();
  const std::string language = std::to_string(run.language);
  EXPECT_EQ(repliesTo("initialize " + language), (Lines{"initialized (2000): result=0"}));
  for (const std::string& line : run.setUp) EXPECT_TRUE(logged(line)) << line;

  for (const std::string& symbol : run.symbols) {
    EXPECT_EQ(repliesTo("addSymbol " + symbol), Lines{}) << symbol;
  }
  EXPECT_EQ(repliesTo("getSpelling"),
            (Lines{"getSpelling (2003): spelling=\"" + run.spelling + "\""}));
  EXPECT_EQ(repliesTo("buildCandidates"), (Lines{"builtCandidates (2002): count=2"}));
  EXPECT_EQ(repliesTo("getCandidates 10"), (Lines{"getCandidates (2004): " + run.candidates}));
  EXPECT_EQ(repliesTo("selectCandidate 1"), (Lines{"selectedCandidate (2014): index=1 result=0"}));
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"\""}));

  const Lines log = engineLog();
  const auto selection = std::find_if(log.rbegin(), log.rend(), [](const std::string& line) {
    return line.rfind("SELECT_CANDIDATE", 0) == 0;
  });
  ASSERT_NE(selection, log.rend());
  EXPECT_NE(selection->find(" candidate=0x1000001 appendSpace=" + std::to_string(run.appendSpace) +
                            " flags=0 result"),
            std::string::npos)
      << *selection;
  EXPECT_TRUE(service_->running());
}

std::string languageName(const ::testing::TestParamInfo<LanguageRun>& info) {
  static const char* const kNames[] = {"ZhTw", "JaJp", "KoKr", "EnUs"};
  return kNames[info.param.language];
}

INSTANTIATE_TEST_SUITE_P(
    EngineAdapter, EachLanguageTest,
    ::testing::Values(
        LanguageRun{0,
                    {"ㄋ", "ㄧ"},
                    "ㄋㄧ",
                    "candidates=2 [\"你\", \"妳\"]",
                    {"SET_DICTIONARY_STATES count=4 {3,1,1,0} {11,2,0,1} {11,3,0,2} {11,4,0,3}",
                     "SET_SUGGESTION_CONFIG mask=0x4ca1 max=60 pageSize=60",
                     "SET_INPUT_MODE mask=0x14 errorCorrection=0 method=4",
                     "ACTIVATE_KEYMAPS zh-TW/7", "SET_SEARCH_MODE value=1"},
                    0},
        LanguageRun{
            1,
            {"あ", "い"},
            "あい",
            "candidates=2 [\"愛\", \"あい\"]",
            {"SET_DICTIONARY_STATES count=4 {11,1,0,0} {3,2,1,0} {11,3,0,2} {11,4,0,3}",
             "SET_SUGGESTION_CONFIG mask=0x4ca1 max=60 pageSize=60",
             "SET_INPUT_MODE mask=0x14 errorCorrection=0 method=256", "ACTIVATE_KEYMAPS ja-JP/4"},
            0},
        LanguageRun{
            2,
            {"ㅎ", "ㅏ", "ㄴ"},
            "ㅎㅏㄴ",
            "candidates=2 [\"한\", \"한국\"]",
            {"SET_DICTIONARY_STATES count=4 {11,1,0,0} {11,2,0,1} {3,3,1,0} {11,4,0,3}",
             "SET_SUGGESTION_CONFIG mask=0xca1 max=30 pageSize=0", "ACTIVATE_KEYMAPS ko-KR/3"},
            1},
        LanguageRun{
            3,
            {"h", "e"},
            "he",
            "candidates=2 [\"he\", \"hello\"]",
            {"SET_DICTIONARY_STATES count=4 {11,1,0,0} {11,2,0,1} {11,3,0,2} {3,4,1,0}",
             "SET_SUGGESTION_CONFIG mask=0xca1 max=30 pageSize=0", "ACTIVATE_KEYMAPS en-US/3"},
            1}),
    languageName);

// The input mode the HMI sets comes back as the engine reports it: Japanese by its own input
// method, Korean as the method the engine reports for Korean input.
TEST_F(EngineAdapterTest, InputModesRoundTrip) {
  const std::pair<const char*, Lines> steps[] = {
      {"initialize 1", {"initialized (2000): result=0"}},
      {"getIntParameter 1", {"getIntParameter (2007): parameter=1 value=9"}},
      {"setIntParameter 1 8", {"setIntParameterResult (2010): parameter=1 value=8 result=0"}},
      {"getIntParameter 1", {"getIntParameter (2007): parameter=1 value=8"}},
      {"initialize 2", {"initialized (2000): result=0"}},
      {"setIntParameter 1 10", {"setIntParameterResult (2010): parameter=1 value=10 result=0"}},
      {"getIntParameter 1", {"getIntParameter (2007): parameter=1 value=10"}},
  };
  for (const auto& [line, expected] : steps) {
    EXPECT_EQ(repliesTo(line), expected) << line;
  }
  EXPECT_TRUE(logged("SET_INPUT_MODE mask=0x10 errorCorrection=0 method=1024"));
  EXPECT_TRUE(logged("SET_INPUT_MODE mask=0x10 errorCorrection=0 method=1"));
}

}  // namespace
