#include <gtest/gtest.h>
#include <qo_log.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(QoLogTest, TheSinkReceivesEveryFieldAndTheFormattedText) {
  test::LogCapture log;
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
  std::fflush(stderr);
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
  EXPECT_TRUE(std::regex_match(written, expected)) << written;
}

// A reader filters the log by the level's name; a level between two named ones takes the lower.
TEST(QoLogTest, EveryLineNamesItsLevel) {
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
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(log.count("thread " + std::to_string(t)), static_cast<size_t>(kLines));
  }
}

}  // namespace
