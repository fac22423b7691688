/*
 * Checks that a file is replaced as a whole: the new contents go to a separate file that is then
 * renamed over the target. ZOMReplaceFileBytes does this in one call, while ZOMAsideFile splits it
 * into begin, writing through its descriptor or path, and commit or abandon. Faults are injected
 * at named steps to show which file survives under which name. Each test ends by listing the
 * directory, so a leftover new file or backup is caught, and the last test runs writers and a
 * reader at the same time.
 */
#include "zomsystem/zomfilereplace.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "support/ZOMFileTesting.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"

namespace zomfilereplacetest {
namespace {

using zomtest::entriesOf;
using zomtest::readFile;
using zomtest::writeFile;

class ZOMFileReplaceTest : public ::testing::Test {
 protected:
  zomtest::TempDir dir_;
};

TEST_F(ZOMFileReplaceTest, ReplacesOrCreatesTheWholeFile) {
  const std::string target = dir_ / "data.txt";
  // The first round creates the file and the others replace it. The empty text shows that nothing
  // of the longer one remains.
  for (const std::string text : {"first", "second, longer", ""}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ZOMReplaceFileBytes(target.c_str(), text.data(), text.size()).ok());
    EXPECT_EQ(readFile(target), text);
    EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"data.txt"});
  }
}

TEST_F(ZOMFileReplaceTest, WhatCannotBeCreatedFailsAtTheFirstStep) {
  // The new file is created beside its target, so a missing folder stops the replacement at the
  // open step.
  const std::string missingFolder = dir_ / "no-such-folder/data.txt";
  const std::string tooLong = dir_ / std::string(PATH_MAX, 'n');
  for (const char* path :
       std::initializer_list<const char*>{missingFolder.c_str(), tooLong.c_str(), "", nullptr}) {
    const ZOMReplaceResult result = ZOMReplaceFileBytes(path, "x", 1);
    EXPECT_EQ(result.step, ZOMReplaceStep::kOpenHandle);
    EXPECT_NE(result.error, 0);
  }
  // A directory is never replaced, however it is named.
  const std::string folder = dir_ / "folder";
  std::filesystem::create_directory(folder);
  // The file inside shows that the refused folder also keeps its contents.
  writeFile(folder + "/inside", "i");
  const ZOMReplaceResult result = ZOMReplaceFileBytes(folder.c_str(), "x", 1);
  EXPECT_EQ(result.step, ZOMReplaceStep::kOpenHandle);
  EXPECT_EQ(result.error, EISDIR);
  EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"folder"});
  EXPECT_EQ(readFile(folder + "/inside"), "i");
}

// A failure injected at each step of a replacement over an existing file.
struct StepFault {
  // Several steps may fail together, to force a fallback and then break it.
  std::set<ZOMReplaceStep> failing;
  // The step named in the result, which need not be the only one that failed.
  ZOMReplaceStep reported;
  bool withBackup;      // the old file is kept under "data.bak" during the swap
  bool newFileInPlace;  // only the backup's removal, after the swap, failed
};

class ZOMFileReplaceFaultTest : public ZOMFileReplaceTest,
                                public ::testing::WithParamInterface<StepFault> {};

TEST_P(ZOMFileReplaceFaultTest, LeavesTheOldFileWholeAndNoNewFileBehind) {
  const StepFault fault = GetParam();
  const std::string target = dir_ / "data.txt";
  const std::string backup = dir_ / "data.bak";
  const std::string oldText = "the old file, whole";
  writeFile(target, oldText);
  ZOMReplaceResult result;
  {
    // The injector lives only in this block, so the checks after it run without faults. It is
    // declared before the aside file and therefore outlives it, covering that object's cleanup
    // too.
    zomtest::FaultInjector injector(fault.failing);
    ZOMReplaceOptions options;
    // Without the guard the lock step would not be reached, and its fault could not fire.
    options.guard = ZOMReplaceGuard::kLocked;
    if (!fault.withBackup) {
      result = ZOMReplaceFileBytes(target.c_str(), "new", 3, options);
    } else {
      ZOMAsideFile aside;
      result = aside.begin(target.c_str(), options);
      // The backup rows inject faults that come after begin, so a failure here would be a
      // different one.
      ASSERT_TRUE(result.ok());
      ASSERT_EQ(write(aside.descriptor(), "new", 3), 3);
      result = aside.commit(backup.c_str());
    }
    // Confirms that each fault was really reached; otherwise a row could pass without testing its
    // step.
    for (ZOMReplaceStep step : fault.failing) EXPECT_TRUE(injector.saw(step));
    EXPECT_FALSE(injector.saw(ZOMReplaceStep::kRestoreBackup) &&
                 fault.failing.count(ZOMReplaceStep::kLinkBackup) == 0)
        << "a linked backup is never renamed back";
  }
  EXPECT_EQ(result.step, fault.reported);
  EXPECT_EQ(result.error, EIO);
  if (fault.newFileInPlace) {
    // The swap came before the failing removal, so the new contents stand and the backup is left
    // over.
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(readFile(backup), oldText) << "the old file survives as the backup";
    EXPECT_EQ(entriesOf(dir_.path()), (std::set<std::string>{"data.bak", "data.txt"}));
  } else {
    EXPECT_EQ(readFile(target), oldText);
    EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"data.txt"});
  }
}

constexpr auto kLock = ZOMReplaceStep::kLockTarget;
constexpr auto kOpen = ZOMReplaceStep::kOpenHandle;
constexpr auto kWrite = ZOMReplaceStep::kWriteImage;
constexpr auto kSync = ZOMReplaceStep::kCloseHandle;
constexpr auto kKeep = ZOMReplaceStep::kRenameToBackup;
constexpr auto kLink = ZOMReplaceStep::kLinkBackup;
constexpr auto kSwap = ZOMReplaceStep::kRenameIntoPlace;
constexpr auto kRestore = ZOMReplaceStep::kRestoreBackup;
constexpr auto kDelete = ZOMReplaceStep::kDeleteBackup;

// Only in the kDelete row has the swap already happened, so it alone expects the new file in
// place.
INSTANTIATE_TEST_SUITE_P(
    EachStep, ZOMFileReplaceFaultTest,
    ::testing::Values(
        StepFault{{kLock}, kLock, false, false}, StepFault{{kOpen}, kOpen, false, false},
        StepFault{{kWrite}, kWrite, false, false}, StepFault{{kSync}, kSync, false, false},
        StepFault{{kSwap}, kSwap, false, false}, StepFault{{kKeep}, kKeep, true, false},
        StepFault{{kSwap}, kSwap, true, false},
        // Without hard links the old file is renamed to the backup and back.
        StepFault{{kLink, kSwap}, kSwap, true, false}, StepFault{{kDelete}, kDelete, true, true}),
    [](const ::testing::TestParamInfo<StepFault>& info) {
      // Test names must be unique: the prefix separates the two rows that both fail at kSwap
      // alone.
      std::string name = info.param.withBackup ? "WithBackup" : "";
      for (ZOMReplaceStep step : info.param.failing) name += zomtest::stepName(step);
      return name;
    });

// Where nothing can be renamed back, the old file stays whole under the backup name.
TEST_F(ZOMFileReplaceTest, WithoutHardLinksAFailedSwapLeavesTheOldFileAsTheBackup) {
  const std::string target = dir_ / "data.txt";
  const std::string backup = dir_ / "data.bak";
  writeFile(target, "old");
  {
    // With linking alone refused, the commit falls back on renaming the old file to the backup,
    // and still succeeds and cleans up.
    zomtest::FaultInjector injector({kLink});
    ZOMAsideFile aside;
    ASSERT_TRUE(aside.begin(target.c_str()).ok());
    ASSERT_EQ(write(aside.descriptor(), "new", 3), 3);
    EXPECT_TRUE(aside.commit(backup.c_str()).ok());
  }
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"data.txt"});

  // The old file is moved to the backup name, the swap fails, and so does the move back. The
  // target name is then empty, and the backup holds the only copy.
  zomtest::FaultInjector injector({kLink, kSwap, kRestore});
  ZOMAsideFile aside;
  ASSERT_TRUE(aside.begin(target.c_str()).ok());
  // The swap is reported, not the later failure to restore.
  EXPECT_EQ(aside.commit(backup.c_str()).step, kSwap);
  aside.abandon();
  EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"data.bak"});
  // "new" is the old file here, left by the first half. Nothing was written to the second aside
  // file, so the two cannot be confused.
  EXPECT_EQ(readFile(backup), "new");
}

TEST_F(ZOMFileReplaceTest, AStaleBackupIsReplacedAndRemoved) {
  const std::string target = dir_ / "data.txt";
  const std::string backup = dir_ / "data.bak";
  writeFile(target, "old");
  writeFile(backup, "stale");
  std::set<std::string> duringDelete;
  // No step fails; the injector serves as an observer. At the delete step the target and the
  // backup must both exist, so the old contents are not dropped before the swap.
  zomtest::FaultInjector watch({}, [&](ZOMReplaceStep step) {
    if (step == kDelete) duringDelete = entriesOf(dir_.path());
  });
  ZOMAsideFile aside;
  ASSERT_TRUE(aside.begin(target.c_str()).ok());
  ASSERT_EQ(write(aside.descriptor(), "new", 3), 3);
  ASSERT_TRUE(aside.commit(backup.c_str()).ok());
  EXPECT_EQ(duringDelete, (std::set<std::string>{"data.bak", "data.txt"}));
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"data.txt"});
}

TEST_F(ZOMFileReplaceTest, AFailedCommitMayBeTriedAgain) {
  const std::string target = dir_ / "data.txt";
  writeFile(target, "old");
  ZOMAsideFile aside;
  ASSERT_TRUE(aside.begin(target.c_str()).ok());
  ASSERT_EQ(write(aside.descriptor(), "new", 3), 3);
  for (ZOMReplaceStep step : {kSync, kSwap}) {
    // Made anew in each round, so the previous fault is gone and the commit gets one step further
    // before it fails.
    zomtest::FaultInjector injector({step});
    EXPECT_EQ(aside.commit().step, step);
    EXPECT_TRUE(aside.active());
    EXPECT_EQ(readFile(target), "old");
  }
  // The text was written once, before the failures, and is still there to commit.
  ASSERT_TRUE(aside.commit().ok());
  EXPECT_FALSE(aside.active());
  EXPECT_EQ(readFile(target), "new");
  EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"data.txt"});
}

// The new file is its writer's while it is written, so a writer can open it by its name even when
// the old file is read-only; the bits come back at the commit, the umask aside.
TEST_F(ZOMFileReplaceTest, AReplacedFileKeepsItsPermissionBits) {
  const std::string target = dir_ / "data.txt";
  // 0440 would stop the writer below if it were applied at begin. 0777 would come out as 0755
  // under a umask of 022 if the bits were not set explicitly.
  for (mode_t mode : {0440, 0604, 0777}) {
    writeFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    ZOMAsideFile aside;
    ASSERT_TRUE(aside.begin(target.c_str()).ok());
    // Opens the new file by name, as a separate writer would, instead of using the aside file's
    // descriptor.
    const int writer = open(aside.path(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0) << mode;
    ASSERT_EQ(write(writer, "new", 3), 3);
    close(writer);
    ASSERT_TRUE(aside.commit().ok());
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(readFile(target), "new");
    // Makes the target writable again, since the next round's writeFile has to open it.
    chmod(target.c_str(), 0600);
  }
}

// Each replacement writes a new file of its own: two writers of one file never write into each
// other's new file, and a reader always finds one writer's whole contents.
TEST_F(ZOMFileReplaceTest, ConcurrentReplacementsOfOneFileNeverMix) {
  const std::string target = dir_ / "shared.dat";
  // Different in both length and content, so a mixture or a cut-off file equals neither.
  const std::string contents[2] = {zomtest::pattern(96 * 1024), std::string(64 * 1024, '#')};
  writeFile(target, contents[0]);
  constexpr int kRounds = 100;
  // The threads only count; the checks are made after they have been joined.
  std::atomic<int> failedSaves{0};
  std::atomic<int> writersLeft{2};
  std::atomic<int> mixedReads{0};
  std::atomic<int> reads{0};
  auto writer = [&](int which) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string& text = contents[which];
      if (!ZOMReplaceFileBytes(target.c_str(), text.data(), text.size()).ok()) ++failedSaves;
    }
    // Tells the reader that this writer is done; the reader stops when both are.
    --writersLeft;
  };
  std::thread reader([&] {
    while (writersLeft > 0) {
      const std::string now = readFile(target);
      // A single read must match one writer's text in full. Which one it is depends on timing.
      if (now != contents[0] && now != contents[1]) ++mixedReads;
      ++reads;
    }
  });
  std::thread first(writer, 0);
  std::thread second(writer, 1);
  first.join();
  second.join();
  reader.join();
  EXPECT_EQ(failedSaves, 0);
  EXPECT_EQ(mixedReads, 0) << "of " << reads << " reads";
  const std::string last = readFile(target);
  // Either writer may have been last, so both results are valid.
  EXPECT_TRUE(last == contents[0] || last == contents[1]);
  EXPECT_EQ(entriesOf(dir_.path()), std::set<std::string>{"shared.dat"});
}

}  // namespace
}  // namespace zomfilereplacetest
