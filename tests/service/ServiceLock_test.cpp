/*
 * Tests the lock that keeps two services off one data directory, and the start decision
 * mayStartWith() derives from it. A lock is taken in the constructor and kept for the object's
 * lifetime, so the tests steer who holds it through scopes and reset(). Each conflict is staged
 * inside one process, with a second object on the same path. Besides the lock file, the folder
 * itself is locked, which covers a folder where no file can be created.
 */
#include "ServiceLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "IMEMain.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempDir.h"

namespace {

TEST(ServiceLockTest, OneHolderAtATimeAndTheNextOneNamesIt) {
  test::TempDir dir;
  const std::string path = (dir.path() / "ime_service.lock").string();
  // Held by pointer so that reset() can release it in the middle of the test.
  auto first = std::make_unique<ServiceLock>(path);
  ASSERT_EQ(first->state(), ServiceLock::State::kHeld);
  EXPECT_EQ(test::readFile(path), std::to_string(getpid()) + "\n");

  // flock keeps apart two opens of the file even within one process.
  const ServiceLock second(path);
  EXPECT_EQ(second.state(), ServiceLock::State::kInUse);
  EXPECT_EQ(second.holder(), getpid());
  EXPECT_EQ(test::readFile(path), std::to_string(getpid()) + "\n") << "the refused one wrote";

  first.reset();
  // This temporary takes the lock and gives it up again at the end of the statement.
  EXPECT_EQ(ServiceLock(path).state(), ServiceLock::State::kHeld);
}

TEST(ServiceLockTest, AStaleFileOfAServiceThatEndedDoesNotHoldTheLock) {
  test::TempDir dir;
  // The text in the file does not hold anything; only a live flock does. The leftover pid is
  // therefore ignored and replaced by the new holder's.
  const auto path = dir.write("ime_service.lock", "999999\n");
  const ServiceLock lock(path.string());
  EXPECT_EQ(lock.state(), ServiceLock::State::kHeld);
  EXPECT_EQ(test::readFile(path), std::to_string(getpid()) + "\n");
}

TEST(ServiceLockTest, AFolderThatCannotBeWrittenIsLockedWithoutALockFile) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "ime_service.lock").string();
  // Declared outside the block so that the lock taken near its end is still held once the first
  // ReadOnlyFolder is gone.
  std::unique_ptr<ServiceLock> writable;
  {
    test::ReadOnlyFolder readOnly(folder);
    // Not every environment lets the test make a folder read-only, so it is skipped there and not
    // failed.
    if (!readOnly.active()) GTEST_SKIP() << readOnly.reason();
    auto first = std::make_unique<ServiceLock>(path);
    ASSERT_EQ(first->state(), ServiceLock::State::kHeld);
    // The lock counts as held although the file could not be created; error() keeps the reason,
    // which the warning below repeats.
    EXPECT_TRUE(first->folderOnly());
    EXPECT_EQ(first->error(), path + ": Read-only file system");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ServiceLock(path).state(), ServiceLock::State::kInUse);
    test::LogCapture log;
    EXPECT_TRUE(mayStartWith(*first, "/data"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, QO_LOG_WARNING);
    EXPECT_EQ(lines[0].text, "[IME-ASIA] the data directory cannot be written (" + path +
                                 ": Read-only file system); it is locked without a lock file");

    // Writable again, the folder is still held: a start with a lock file is refused too.
    ASSERT_TRUE(readOnly.makeWritable());
    EXPECT_EQ(ServiceLock(path).state(), ServiceLock::State::kInUse);
    // The folder lock must go first, or the next constructor would be refused like the one above.
    first.reset();
    writable = std::make_unique<ServiceLock>(path);
    ASSERT_EQ(writable->state(), ServiceLock::State::kHeld);
    EXPECT_FALSE(writable->folderOnly());
  }
  // And a service that holds the file holds the folder: one that finds no lock file to open
  // cannot slip past it.
  test::ReadOnlyFolder readOnly(folder);
  // An assertion and not a skip, because the same step already worked earlier in this test.
  ASSERT_TRUE(readOnly.active()) << readOnly.reason();
  const ServiceLock second(path);
  EXPECT_EQ(second.state(), ServiceLock::State::kInUse);
  // The lock file exists by now and can still be read in a read-only folder, so the holder's pid
  // is known.
  EXPECT_EQ(second.holder(), getpid());
}

TEST(ServiceLockTest, OnlyAnotherHolderStopsTheStart) {
  test::TempDir dir;
  const std::string path = (dir.path() / "ime_service.lock").string();
  const std::string missing = (dir.path() / "no/such/dir/ime_service.lock").string();
  // All three locks stay alive through the loop. The second is refused only because this one is
  // still held, and the third fails because its parent folders do not exist.
  const ServiceLock held(path);
  const ServiceLock inUse(path);
  const ServiceLock unavailable(missing);
  ASSERT_EQ(unavailable.state(), ServiceLock::State::kUnavailable);
  const struct {
    const char* what;
    const ServiceLock& lock;
    bool starts;
    // Unused in the "held" row: an empty line means no log output is expected, and the loop moves
    // on before comparing levels.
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
    // Only kInUse blocks the start. A lock that could not be tried lets the service run with a
    // warning, so a missing folder does not keep it down.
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
