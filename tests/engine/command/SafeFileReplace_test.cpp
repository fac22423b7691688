/*
 * Checks that replacing a file's contents either succeeds completely or leaves the previous
 * contents in place. The tests work in a temporary directory, hand replaceFile the text with its
 * byte count, then read the target back from disk and look for a leftover ".tmp" beside it.
 * Failures come from a steps object built to fail at one chosen step, so the result code and the
 * untouched old file are checked together.
 */
#include "engine/command/SafeFileReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FailingReplaceSteps.h"
#include "support/TempDir.h"

namespace {

class SafeFileReplaceTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_.path() / name).string(); }
  test::TempDir dir_;
};

TEST_F(SafeFileReplaceTest, ReplacesOrCreatesTheWholeFile) {
  const std::string target = path("data.txt");
  ASSERT_EQ(replaceFile(target.c_str(), "first", 5), ReplaceResult::kReplaced);
  EXPECT_EQ(test::readFile(target), "first");
  ASSERT_EQ(replaceFile(target.c_str(), "second, longer", 14), ReplaceResult::kReplaced);
  EXPECT_EQ(test::readFile(target), "second, longer");
  // A length of 0 is a valid request: nothing of the 14 bytes written before may remain.
  ASSERT_EQ(replaceFile(target.c_str(), "", 0), ReplaceResult::kReplaced);
  EXPECT_EQ(test::readFile(target), "");
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST_F(SafeFileReplaceTest, AFailureAtAnyStepLeavesTheOldFileWhole) {
  struct Case {
    const char* name;
    test::Step failing;
    ReplaceResult result;
  };
  // Only a failed create has a result of its own; the four later steps share kWriteFailed.
  for (const Case& c : {Case{"create", test::Step::kCreate, ReplaceResult::kCannotCreate},
                        Case{"write", test::Step::kWrite, ReplaceResult::kWriteFailed},
                        Case{"flush", test::Step::kFlush, ReplaceResult::kWriteFailed},
                        Case{"close", test::Step::kClose, ReplaceResult::kWriteFailed},
                        Case{"rename", test::Step::kRename, ReplaceResult::kWriteFailed}}) {
    SCOPED_TRACE(c.name);
    // Written again on each pass, so every failing step starts from the same old contents.
    const std::string target = dir_.write("data.txt", "old contents").string();
    test::FailingSteps steps(c.failing);
    EXPECT_EQ(replaceFile(target.c_str(), "new contents", 12, steps), c.result);
    EXPECT_EQ(test::readFile(target), "old contents");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
  }
}

TEST_F(SafeFileReplaceTest, LeftoverTemporaryFileDoesNotStopASave) {
  const std::string target = dir_.write("data.txt", "old").string();
  dir_.write("data.txt.tmp", "from a save cut short");
  ASSERT_EQ(replaceFile(target.c_str(), "new", 3), ReplaceResult::kReplaced);
  EXPECT_EQ(test::readFile(target), "new");
  EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST_F(SafeFileReplaceTest, MissingFolderCannotBeWritten) {
  const std::string target = path("no-such-folder/data.txt");
  EXPECT_EQ(replaceFile(target.c_str(), "x", 1), ReplaceResult::kCannotCreate);
  // A null path gets the same answer as a folder that does not exist.
  EXPECT_EQ(replaceFile(nullptr, "x", 1), ReplaceResult::kCannotCreate);
}

}  // namespace
