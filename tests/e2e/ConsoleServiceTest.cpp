#include "ConsoleServiceTest.h"

#include <chrono>
#include <map>
#include <regex>

namespace test {

namespace {
constexpr char kEndMarker[] = "getVersionInfo (2001): ";
// Only a safety net: the sanitizer build takes seconds to load a language's tables, many more
// on a machine busy with other tests.
constexpr std::chrono::seconds kReplyWait{60};
}  // namespace

void ConsoleServiceTest::SetUp() {
  // The console listens before the service starts, as the HMI does on the head unit.
  ASSERT_TRUE(console_.open());
  startService();
}

void ConsoleServiceTest::startService() {
  const size_t before = console_.packetsReceived();
  service_ = std::make_unique<test::ServiceProcess>(
      serviceBinary_, std::map<std::string, std::string>{{"IME_ROOT", root_.path().string()},
                                                         {"IME_IPC_DIR", ipcDir_}});
  ASSERT_TRUE(console_.waitForPackets(before + 1, kReplyWait))
      << "no start-up packet";
}

ConsoleServiceTest::Lines ConsoleServiceTest::repliesTo(const std::string& line) {
  out_.str("");
  const size_t before = console_.packetsReceived();
  EXPECT_EQ(console_.execute(line), console::CommandResult::kDone) << line;
  EXPECT_EQ(console_.execute("getVersionInfo"), console::CommandResult::kDone);
  Lines replies;
  for (size_t seen = before + 1;; ++seen) {
    if (!console_.waitForPackets(seen, kReplyWait)) {
      ADD_FAILURE() << "no end marker after " << line << "\n" << output();
      return replies;
    }
    replies = decodedLines();
    if (!replies.empty() && replies.back().rfind(kEndMarker, 0) == 0) break;
  }
  replies.pop_back();
  return replies;
}

std::string ConsoleServiceTest::output() const {
  std::string text;
  console_.readOutput([&] { text = out_.str(); });
  return text;
}

ConsoleServiceTest::Lines ConsoleServiceTest::decodedLines() const {
  static const std::regex description(R"(^   [A-Za-z]+ \(\d+\): .*$)");
  Lines lines;
  std::istringstream in(output());
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, description)) lines.push_back(line.substr(3));
  }
  return lines;
}

}  // namespace test
