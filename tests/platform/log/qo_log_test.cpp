/*
 * Checks what one logging call delivers to the capturing sink, to standard error and to a rotating
 * log file. Sink tests compare fields and texts, standard error tests redirect the descriptor
 * around a call and match the line layout, and the rotation test reads the files back. The minimum
 * level and the open log file outlast the call that sets them, so a test that changes either one
 * resets it before it ends.
 */
#include <gtest/gtest.h>
#include <qo_log.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(QoLogTest, TheSinkReceivesEveryFieldAndTheFormattedText) {
  test::LogCapture log;
  // The result is the length of the formatted text, newline included: 4 for "[X] ", 5 for "start",
  // then a space, the 7 and the newline make 12.
  EXPECT_EQ(qo_log_print("IMEMain", "main", 42, 128, 3584, 1792, "[X] %s %d\n", "start", 7), 12);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].file, "IMEMain");
  EXPECT_EQ(lines[0].function, "main");
  EXPECT_EQ(lines[0].line, 42);
  EXPECT_EQ(lines[0].level, 128);
  EXPECT_EQ(lines[0].mask, 3584);
  EXPECT_EQ(lines[0].flags, 1792);
  EXPECT_EQ(lines[0].text, "[X] start 7\n");
}

TEST(QoLogTest, LongMessagesAreKeptWhole) {
  test::LogCapture log;
  const std::string longText(5000, 'a');
  // 5000 letters plus the two angle brackets.
  EXPECT_EQ(qo_log_print("f", "g", 1, 128, 1536, 0, "<%s>", longText.c_str()), 5002);
  EXPECT_EQ(log.texts().at(0), "<" + longText + ">");
}

TEST(QoLogTest, ANullFormatIsRefused) {
  test::LogCapture log;
  EXPECT_LT(qo_log_print("f", "g", 1, 128, 1536, 0, nullptr), 0);
  EXPECT_TRUE(log.lines().empty());
}

// Runs `body` with standard error sent to a file and returns what was written.
template <typename Body>
std::string captureStderr(Body body) {
  test::TempDir tmp;
  const auto path = tmp.path() / "stderr";
  // Pushes out anything still buffered, so that it reaches the real standard error and not the
  // file.
  std::fflush(stderr);
  // Keeps the original standard error open, because the dup2 below closes what the descriptor
  // refers to.
  const int saved = dup(STDERR_FILENO);
  FILE* file = std::fopen(path.c_str(), "w");
  dup2(fileno(file), STDERR_FILENO);
  body();
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::fclose(file);
  return test::readFile(path);
}

TEST(QoLogTest, EachCallIsOneLineOnStandardError) {
  // The three calls cover the layout rules: a trailing newline is not doubled, an inner one
  // becomes a space so that a call stays one line, and null names print as question marks. Mask
  // and flags appear in hex, so 3584 reads 0xe00 and 1792 reads 0x700.
  const std::string written = captureStderr([] {
    qo_log_print("IMEMain", "main", 12, 128, 3584, 1792, "[IME-ASIA] IME - Start\n");
    qo_log_print("FromHMI", "handler", 7, 160, 1536, 0, "two\nparts");
    qo_log_print(nullptr, nullptr, 1, 128, 1536, 0, "anonymous");
  });
  const std::regex expected(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} INFO L128 M0xe00 F0x700 IMEMain:main:12 \[IME-ASIA\] IME - Start
\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ERROR L160 M0x600 F0x0 FromHMI:handler:7 two parts
\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} INFO L128 M0x600 F0x0 \?:\?:1 anonymous
)");
  // regex_match has to cover the whole text, so any extra output fails the test as well.
  EXPECT_TRUE(std::regex_match(written, expected)) << written;
}

// A reader filters the log by the level's name; a level between two named ones takes the lower.
TEST(QoLogTest, EveryLineNamesItsLevel) {
  // Level 143 sits just below WARNING and reads INFO. Level 0 has no named level beneath it and
  // still reads DEBUG, and 255 stays ERROR.
  const struct {
    int level;
    const char* name;
  } cases[] = {
      {QO_LOG_DEBUG, " DEBUG L96 "},
      {QO_LOG_INFO, " INFO L128 "},
      {QO_LOG_WARNING, " WARNING L144 "},
      {QO_LOG_ERROR, " ERROR L160 "},
      {QO_LOG_WARNING - 1, " INFO L143 "},
      {0, " DEBUG L0 "},
      {255, " ERROR L255 "},
  };
  for (const auto& c : cases) {
    const std::string written =
        captureStderr([&] { qo_log_print("f", "g", 1, c.level, 1536, 0, "text"); });
    EXPECT_NE(written.find(std::string(c.name) + "M0x600 F0x0 f:g:1 text\n"), std::string::npos)
        << written;
  }
}

TEST(QoLogTest, LinesFromManyThreadsStayWhole) {
  test::LogCapture log;
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) qo_log_print("f", "g", t, 128, 1536, 0, "thread %d", t);
    });
  }
  // Counting starts only after all writers have finished.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(log.count("thread " + std::to_string(t)), static_cast<size_t>(kLines));
  }
}

TEST(QoLogTest, LinesBelowTheMinimumLevelAreDropped) {
  test::LogCapture log;
  qo_log_set_min_level(QO_LOG_INFO);
  // A filtered line returns 0, unlike the negative result for a null format.
  EXPECT_EQ(qo_log_print("f", "g", 1, QO_LOG_DEBUG, 1536, 0, "step"), 0);
  qo_log_print("f", "g", 2, QO_LOG_INFO, 1536, 0, "event");
  qo_log_print("f", "g", 3, QO_LOG_ERROR, 1536, 0, "failure");
  // Lets every level through again; otherwise the raised minimum would also drop lines in tests
  // that run later in this process.
  qo_log_set_min_level(INT_MIN);
  qo_log_print("f", "g", 4, QO_LOG_DEBUG, 1536, 0, "step again");
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"event", "failure", "step again"}));
}

// The numbered line texts of one log file, in order; every line must be whole.
std::vector<int> numbersIn(const std::filesystem::path& file) {
  std::vector<int> numbers;
  std::istringstream in(test::readFile(file));
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.rfind(" line ");
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) numbers.push_back(std::stoi(line.substr(at + 6)));
  }
  return numbers;
}

// Lines that do not fit go into a new file; the old ones move one number up and the oldest is
// dropped, so the files never hold more than (keep + 1) x the cap, and the newest lines are kept.
TEST(QoLogTest, ALogFileRotatesAndStaysWithinItsCap) {
  test::TempDir tmp;
  const std::filesystem::path path = tmp.path() / "service.log";
  tmp.write("service.log", "from the start before\n");
  constexpr size_t kCap = 400;
  constexpr int kKeep = 2;
  ASSERT_TRUE(qo_log_open_file(path.c_str(), kCap, kKeep));
  constexpr int kLines = 100;
  for (int i = 0; i < kLines; ++i) qo_log_print("f", "g", 1, 128, 1536, 0, "line %d", i);
  qo_log_print("f", "g", 1, 128, 1536, 0, "%s", std::string(2 * kCap, 'x').c_str());
  // Does not fit beside the full file, so everything moves once more: the cut line to .1 and the
  // lines ending with 99 to .2.
  qo_log_print("f", "g", 1, 128, 1536, 0, "line %d", kLines);
  // A null path ends logging to the file before the sizes are read and the directory goes away.
  ASSERT_TRUE(qo_log_open_file(nullptr, 0, 0));

  size_t total = 0;
  for (const char* name : {"service.log", "service.log.1", "service.log.2"}) {
    const auto size = std::filesystem::file_size(tmp.path() / name);
    EXPECT_LE(size, kCap) << name;
    total += size;
  }
  EXPECT_LE(total, (kKeep + 1) * kCap);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "service.log.3"));
  // The over-long line was cut to the cap and filled a file of its own.
  const std::string cut = test::readFile(tmp.path() / "service.log.1");
  EXPECT_EQ(cut.size(), kCap);
  EXPECT_EQ(cut.back(), '\n');
  EXPECT_EQ(numbersIn(path), std::vector<int>{kLines});
  const std::vector<int> older = numbersIn(tmp.path() / "service.log.2");
  ASSERT_FALSE(older.empty());
  EXPECT_EQ(older.back(), kLines - 1);
  // The first number here depends on how many lines fit in a file, so only unbroken counting up to
  // 99 is checked.
  for (size_t i = 1; i < older.size(); ++i) EXPECT_EQ(older[i], older[i - 1] + 1);
}

TEST(QoLogTest, AFileThatCannotBeOpenedLeavesTheLinesOnStandardError) {
  test::TempDir tmp;
  // The parent directories do not exist, and the call reports the failure instead of creating
  // them.
  EXPECT_FALSE(qo_log_open_file((tmp.path() / "no/such/dir/service.log").c_str(), 100, 1));
  const std::string written =
      captureStderr([] { qo_log_print("f", "g", 1, 128, 1536, 0, "still here"); });
  EXPECT_NE(written.find("still here"), std::string::npos);
}

}  // namespace
