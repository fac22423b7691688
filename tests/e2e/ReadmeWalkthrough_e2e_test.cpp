// The README's walk through the console, replayed as written: every `hmi>` line of its console
// blocks is sent to the service on the real engine and default data set, in the README's order and
// nothing else (a `wait` waits as the console does, so a block that needs a pause must show it),
// and must bring exactly the replies the README shows after it. A line of a block that is neither
// a command nor a reply is what the service prints on its standard output, here a pipe: it must
// come before the next command is sent. The shell block of the contact search runs where it
// stands, in the test's root, so that its `devroot/organiser` is the service's phone-book folder.
// A README that drifts from what the service answers fails here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace {

namespace fs = std::filesystem;

using Lines = std::vector<std::string>;

struct Step {
  std::string command;
  Lines replies;
  Lines output;  // the service's standard output
};

// A fenced block of the walk-through: shell lines to run, or console steps.
struct Block {
  bool shell = false;
  std::string text;
  std::vector<Step> steps;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The section that starts at `heading` and ends at the next heading of its level.
std::string section(const std::string& text, const std::string& heading) {
  const size_t start = text.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  const size_t end = text.find("\n## ", start + 1);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<Block> walkthroughBlocks(const std::string& walk) {
  std::vector<Block> blocks;
  std::istringstream lines(walk);
  std::string line;
  Block* open = nullptr;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) {
      if (open != nullptr) {
        open = nullptr;
      } else {
        blocks.push_back({line == "```sh", {}, {}});
        open = &blocks.back();
      }
      continue;
    }
    if (open == nullptr) continue;
    if (open->shell) {
      open->text += line + "\n";
    } else if (line.rfind("hmi> ", 0) == 0) {
      open->steps.push_back({line.substr(5), {}});
    } else if (line.rfind("   ", 0) == 0 && !open->steps.empty()) {
      open->steps.back().replies.push_back(line.substr(line.find_first_not_of(' ')));
    } else if (!line.empty() && !open->steps.empty()) {
      open->steps.back().output.push_back(line);
    }
  }
  return blocks;
}

void replaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

class ReadmeWalkthrough : public test::EngineServiceTest {
 protected:
  // The README's development root is the test's root: its data directory and phone-book folder.
  fs::path organiser_ = root_.path() / "devroot/organiser";
  test::ScopedEnv organiserEnv_{"IME_ORGANISER_DIR", organiser_.string()};
};

TEST_F(ReadmeWalkthrough, EveryConsoleLineBringsTheRepliesShown) {
  const std::string walk = section(readFile(IME_README), "## A walk through the console");
  ASSERT_FALSE(walk.empty()) << "no walk-through in " << IME_README;
  const std::vector<Block> blocks = walkthroughBlocks(walk);
  size_t consoleBlocks = 0;
  for (const Block& block : blocks) {
    if (block.shell) {
      const fs::path script = root_.path() / "walkthrough.sh";
      std::ofstream(script) << "set -e\ncd '" << root_.path().string() << "'\n" << block.text;
      ASSERT_EQ(std::system(("bash " + script.string()).c_str()), 0) << block.text;
      continue;
    }
    ++consoleBlocks;
    for (const Step& step : block.steps) {
      std::string command = step.command;
      replaceAll(&command, "devroot/", root_.path().string() + "/");
      EXPECT_EQ(repliesTo(command), step.replies) << step.command;
      // The wait only keeps a missing line from hanging the test.
      for (const std::string& line : step.output) {
        EXPECT_TRUE(service_->waitForOutputLine(line, std::chrono::seconds(30)))
            << "the service's standard output holds no \"" << line << "\" after " << step.command;
      }
    }
  }
  EXPECT_GE(consoleBlocks, 6u) << "a language or search of the walk-through was not found";
}

}  // namespace
