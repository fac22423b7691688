// scripts/run.sh up to the point where it starts anything, run from a copy in a temporary folder
// whose development root it uses: stand-ins for the package installer and for cmake (first on the
// PATH) record what the script asked of them. With no data set built there, the script ends
// after the build.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// What `nproc` answers here: the processors this process may run on.
std::string processorsForThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "?";
  return std::to_string(CPU_COUNT(&set));
}

class RunScriptTest : public ::testing::Test {
 protected:
  RunScriptTest() {
    root_.write("scripts/run.sh", test::readFile(IME_RUN_SCRIPT));
    root_.write("scripts/install-deps.sh", "echo install-deps >> '" + calls_.string() + "'\n");
    const fs::path cmake =
        root_.write("bin/cmake", "#!/bin/sh\necho \"cmake $*\" >> '" + calls_.string() + "'\n");
    chmod(cmake.c_str(), 0700);
  }

  // Runs the copy with `environment` in front; its exit status. What it printed goes to output_.
  int run(const std::string& environment) {
    const std::string command = "PATH='" + (root_.path() / "bin").string() + "':\"$PATH\" " +
                                environment + " bash '" +
                                (root_.path() / "scripts/run.sh").string() + "' > '" +
                                output_.string() + "' 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test::TempDir root_;
  fs::path calls_ = root_.path() / "calls";
  fs::path output_ = root_.path() / "output";
};

TEST_F(RunScriptTest, ASecondStartRefusesBeforeItInstallsOrBuilds) {
  const fs::path lock = root_.write("devroot/data/hux/ime_rw/ime_base/ime_service.lock", "4242\n");
  // The running service's hold, as service/ServiceLock.cpp takes it.
  const int held = open(lock.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

  EXPECT_EQ(run(""), 1);
  close(held);
  EXPECT_NE(test::readFile(output_).find("a service already runs on " +
                                         (root_.path() / "devroot").string() + " (pid 4242)"),
            std::string::npos)
      << test::readFile(output_);
  EXPECT_FALSE(fs::exists(calls_)) << test::readFile(calls_);
}

TEST_F(RunScriptTest, TheBuildRunsTheJobsImeJobsNames) {
  const struct {
    const char* environment;
    std::string jobs;
  } cases[] = {
      {"IME_JOBS=2", "2"},
      {"", processorsForThisProcess()},
  };
  for (const auto& c : cases) {
    fs::remove(calls_);
    EXPECT_NE(run(c.environment), 0) << "no data set to copy, yet it went on";
    const std::string calls = test::readFile(calls_);
    EXPECT_EQ(calls.find("install-deps\n"), 0u) << calls;
    EXPECT_NE(calls.find("\ncmake --build build/release -j " + c.jobs + " --target "),
              std::string::npos)
        << c.environment << "\n"
        << calls;
  }
}

}  // namespace
