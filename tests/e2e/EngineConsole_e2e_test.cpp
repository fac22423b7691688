// Chinese input the service does not offer, through the engine's C entry points driven by
// tools/engine_console over a copy of the default data set: Simplified Chinese Pinyin words and
// whole sentences in Pinyin and Zhuyin sentence input, typed key by key as an HMI asks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct SentenceCase {
  const char* name;
  const char* language;
  int method;
  const char* keys;
  const char* expected;
  bool first;  // the expected text leads the list
};

// The console's whole output for a script, and its exit code.
std::string runConsole(const fs::path& script, int* exitCode = nullptr) {
  const std::string command = std::string(ENGINE_CONSOLE_BINARY) + " " + script.string() + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, read);
  const int status = pclose(pipe);
  if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// The texts of the "  <index> <text>" lines, in order.
std::vector<std::string> listedCandidates(const std::string& output) {
  std::vector<std::string> texts;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("  ", 0) != 0) continue;
    const size_t space = line.find(' ', 2);
    if (space != std::string::npos) texts.push_back(line.substr(space + 1));
  }
  return texts;
}

class EngineConsoleData : public testing::Test {
 protected:
  void SetUp() override { fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive); }

  std::string run(const std::string& commands) {
    const fs::path script = dir_.path() / "script.txt";
    std::ofstream(script) << commands;
    return runConsole(script);
  }

  test::TempDir dir_;
  fs::path data_ = dir_.path() / "data";
};

// Every key of a long Pinyin sentence builds candidates, the whole input converted first (one
// character per syllable) and written back by its syllables.
TEST_F(EngineConsoleData, EveryKeyOfAPinyinSentenceBuilds) {
  const std::string output = run("create " + data_.string() +
                                 "\nlanguage zh-CN\nmethod 64\ntype jintiantianqihenhao\n"
                                 "candidates 1\nspelling\n");
  EXPECT_NE(output.find("type: status=0x00000000 keys=19"), std::string::npos) << output;
  const std::vector<std::string> texts = listedCandidates(output);
  ASSERT_EQ(texts.size(), 1u) << output;
  EXPECT_EQ(texts[0].size(), 6 * std::string("很").size()) << output;
  EXPECT_EQ(texts[0].substr(texts[0].size() - std::string("很好").size()), "很好") << output;
  EXPECT_NE(output.find("keys=\"JinTianTianQiHenHao\""), std::string::npos) << output;
}

// Zhuyin sentence input offers no candidate that joins phrases: a sentence is converted phrase by
// phrase, the lattice's sentence first giving its longest phrase (今天天氣), each selection leaving
// the rest of the reading to convert, until choosing the first candidate each time has committed
// the whole sentence. The rest ㄏㄣˇㄏㄠˇ is read by its own
// syllables (很好), never as a phrase that begins inside one (皇恩 from ㄏ, ㄣ).
TEST_F(EngineConsoleData, ZhuyinSentenceConvertsPhraseByPhrase) {
  std::string script = "create " + data_.string() +
                       "\nlanguage zh-TW\nmethod 128\ntype ㄐㄧㄣㄊㄧㄢㄊㄧㄢㄑㄧˋㄏㄣˇㄏㄠˇ\n";
  for (int i = 0; i < 6; ++i) script += "build\nselect 0\nspelling\n";
  const std::string output = run(script);
  // The texts committed until no key is left.
  std::string committed;
  bool emptied = false;
  std::istringstream lines(output);
  std::string line;
  const std::string selected = "select: status=0x00000000 text=";
  while (!emptied && std::getline(lines, line)) {
    if (line.rfind(selected, 0) == 0) committed += line.substr(selected.size());
    emptied = line == "spelling: status=0x00000000 keys=\"\"";
  }
  EXPECT_TRUE(emptied) << output;
  EXPECT_EQ(committed, "今天天氣很好") << output;
  EXPECT_NE(output.find(selected + "今天天氣\n"), std::string::npos) << output;
  EXPECT_NE(output.find(selected + "很"), std::string::npos) << output;
}

class EngineConsoleTest : public EngineConsoleData,
                          public testing::WithParamInterface<SentenceCase> {};

TEST_F(EngineConsoleData, ClearDropsTheTypedKeys) {
  const std::string output = run("create " + data_.string() +
                                 "\nlanguage zh-CN\nmethod 2\ntype nihao\nclear\nspelling\n"
                                 "type women\ncandidates 1\n");
  EXPECT_NE(output.find("clear: status=0x00000000"), std::string::npos) << output;
  EXPECT_NE(output.find("spelling: status=0x00000000 keys=\"\""), std::string::npos) << output;
  EXPECT_EQ(listedCandidates(output), std::vector<std::string>{"我们"}) << output;
}

TEST_P(EngineConsoleTest, KeysTypedOneByOneGiveTheirText) {
  const SentenceCase& c = GetParam();
  const std::string output =
      run("create " + data_.string() + "\nlanguage " + c.language + "\nmethod " +
          std::to_string(c.method) + "\ntype " + c.keys + "\ncandidates 10\n");
  EXPECT_NE(output.find("create: status=0x00000000"), std::string::npos) << output;
  EXPECT_NE(output.find("method: status=0x00000000"), std::string::npos) << output;
  EXPECT_NE(output.find("type: status=0x00000000"), std::string::npos) << output;
  const std::vector<std::string> texts = listedCandidates(output);
  ASSERT_FALSE(texts.empty()) << output;
  if (c.first) {
    EXPECT_EQ(texts[0], c.expected) << output;
  } else {
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.expected), texts.end()) << output;
  }
}

const auto caseName = [](const testing::TestParamInfo<SentenceCase>& info) {
  return std::string(info.param.name);
};

INSTANTIATE_TEST_SUITE_P(
    Words, EngineConsoleTest,
    testing::Values(SentenceCase{"SimplifiedPinyinNihao", "zh-CN", 2, "nihao", "你好", false},
                    SentenceCase{"SimplifiedPinyinWomen", "zh-CN", 2, "women", "我们", false}),
    caseName);

INSTANTIATE_TEST_SUITE_P(Sentences, EngineConsoleTest,
                         testing::Values(SentenceCase{"PinyinSentence", "zh-CN", 64,
                                                      "jintiantianqihenhao", "今天天气很好", true}),
                         caseName);

TEST(EngineConsole, ACommandItCannotRunFailsTheScript) {
  test::TempDir dir;
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "build\nselect 3\nmethod x\nunknown\n";
  int exitCode = 0;
  const std::string output = runConsole(script, &exitCode);
  EXPECT_EQ(exitCode, 1);
  EXPECT_NE(output.find("build: status=0xC1010007"), std::string::npos) << output;
  EXPECT_NE(output.find("select: the index of a candidate"), std::string::npos) << output;
  EXPECT_NE(output.find("method: a number is needed"), std::string::npos) << output;
  EXPECT_NE(output.find("unknown: unknown command"), std::string::npos) << output;
}

}  // namespace
