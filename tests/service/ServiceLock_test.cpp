#include "ServiceLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "IMEMain.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

TEST(ServiceLockTest, OneHolderAtATimeAndTheNextOneNamesIt) {
  test::TempDir dir;
  const std::string path = (dir.path() / "ime_service.lock").string();
  auto first = std::make_unique<ServiceLock>(path);
  ASSERT_EQ(first->state(), ServiceLock::State::kHeld);
  EXPECT_EQ(test::readFile(path), std::to_string(getpid()) + "\n");

  // flock keeps apart two opens of the file even within one process.
  const ServiceLock second(path);
  EXPECT_EQ(second.state(), ServiceLock::State::kInUse);
  EXPECT_EQ(second.holder(), getpid());
  EXPECT_EQ(test::readFile(path), std::to_string(getpid()) + "\n") << "the refused one wrote";

  first.reset();
  EXPECT_EQ(ServiceLock(path).state(), ServiceLock::State::kHeld);
}

TEST(ServiceLockTest, AStaleFileOfAServiceThatEndedDoesNotHoldTheLock) {
  test::TempDir dir;
  const auto path = dir.write("ime_service.lock", "999999\n");
  const ServiceLock lock(path.string());
  EXPECT_EQ(lock.state(), ServiceLock::State::kHeld);
  EXPECT_EQ(test::readFile(path), std::to_string(getpid()) + "\n");
}

TEST(ServiceLockTest, OnlyAnotherHolderStopsTheStart) {
  test::TempDir dir;
  const std::string path = (dir.path() / "ime_service.lock").string();
  const std::string missing = (dir.path() / "no/such/dir/ime_service.lock").string();
  const ServiceLock held(path);
  const ServiceLock inUse(path);
  const ServiceLock unavailable(missing);
  ASSERT_EQ(unavailable.state(), ServiceLock::State::kUnavailable);
  const struct {
    const char* what;
    const ServiceLock& lock;
    bool starts;
    int level;
    std::string line;
  } cases[] = {
      {"held", held, true, 0, ""},
      {"in use", inUse, false, QO_LOG_ERROR,
       "[IME-ASIA] IME - not started: another service (pid " + std::to_string(getpid()) +
           ") runs on the data directory /data"},
      {"unavailable", unavailable, true, QO_LOG_WARNING,
       "[IME-ASIA] cannot lock the data directory (" + missing +
           ": No such file or directory); a second service would not be refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::LogCapture log;
    EXPECT_EQ(mayStartWith(c.lock, "/data"), c.starts);
    const auto lines = log.lines();
    if (c.line.empty()) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, c.level);
    EXPECT_EQ(lines[0].text, c.line);
  }
}

}  // namespace
