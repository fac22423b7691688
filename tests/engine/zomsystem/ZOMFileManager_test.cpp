/*
 * Runs the file manager's existence, delete, rename, copy and access calls against real files in a
 * temporary directory. Each test builds a small layout of files, directories or links, makes the
 * call, then checks both the status and what is left on disk. The failure cases matter most: a
 * refused or failed operation must leave source and target as they were and add no stray entry.
 * Where the operating system caused the failure, the recorded error's extra value is compared with
 * errno.
 */
#include "zomsystem/zomfilemanager.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "support/ZOMFileTesting.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace zomfilemanagertest {
namespace {

// Compared as text with the source name in a recorded error, so it must match that string exactly.
constexpr const char* kFileManagerSource = "../../../source/zomsystem/android/zomfilemanager_and.c";
constexpr ZOMStatus kNotFound = 0xC0080002;
constexpr ZOMStatus kExists = 0xC0080010;
constexpr ZOMStatus kSystemCall = 0xC0080022;

// Keeps the permission, set-id and sticky bits and drops the file type. A path that cannot be
// examined gives 0, since info starts zeroed.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The umask can be read only by setting it, so it is set to 0 and put back at once. It belongs to
// the whole process.
mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

class ZOMFileManagerTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;
};

TEST_F(ZOMFileManagerTest, FileExistsOnlyForRegularFiles) {
  zomtest::writeFile(dir_ / "file", "x");
  std::filesystem::create_directory(dir_ / "dir");
  std::filesystem::create_symlink(dir_ / "file", dir_ / "link-to-file");
  std::filesystem::create_symlink(dir_ / "dir", dir_ / "link-to-dir");
  std::filesystem::create_symlink(dir_ / "missing", dir_ / "dangling");
  struct Case {
    std::string path;
    uint32_t exists;
  };
  // Links are followed, so the answer depends on what they lead to. A missing file, a path through
  // a regular file and an empty path are plain answers of 0, not errors.
  const Case cases[] = {
      {dir_ / "file", 1},         {dir_ / "dir", 0},
      {dir_ / "missing", 0},      {dir_ / "file/inner", 0},
      {dir_ / "link-to-file", 1}, {dir_ / "link-to-dir", 0},
      {dir_ / "dangling", 0},     {"", 0},
  };
  for (const Case& c : cases) {
    // Neither 0 nor 1, so an output left unwritten would show.
    uint32_t exists = 7;
    EXPECT_EQ(ZOMFileManager_FileExists(c.path.c_str(), &exists), ZOM_SUCCESS) << c.path;
    EXPECT_EQ(exists, c.exists) << c.path;
  }
  EXPECT_TRUE(context_.errors().entries().empty());

  // A link to itself cannot be resolved, so existence is unknown and the call fails instead of
  // answering 0.
  std::filesystem::create_symlink(dir_ / "loop", dir_ / "loop");
  uint32_t exists = 0;
  EXPECT_EQ(ZOMFileManager_FileExists((dir_ / "loop").c_str(), &exists), kSystemCall);
  // ASSERT stops here if the error is missing, before entries()[0] is read.
  ASSERT_EQ(context_.errors().onlyCode(), kSystemCall);
  EXPECT_EQ(context_.errors().entries()[0].extra, static_cast<uint32_t>(ELOOP));
  EXPECT_EQ(context_.errors().entries()[0].sourceFile, kFileManagerSource);
  EXPECT_EQ(ZOMFileManager_FileExists(nullptr, &exists), 0xC008000Fu);
  EXPECT_EQ(ZOMFileManager_FileExists("x", nullptr), 0xC008000Fu);
}

TEST_F(ZOMFileManagerTest, DeleteRefusesReadOnlyFilesWithoutForce) {
  const std::string path = dir_ / "protected";
  zomtest::writeFile(path, "keep");
  // POSIX lets a file be unlinked according to its directory's permissions, so the refusal has to
  // come from a check of the file's own mode.
  chmod(path.c_str(), 0440);
  EXPECT_EQ(ZOMFileManager_DeleteFile(path.c_str(), 0), 0xC008000Du);
  EXPECT_EQ(zomtest::readFile(path), "keep");
  EXPECT_EQ(ZOMFileManager_DeleteFile(path.c_str(), 1), ZOM_SUCCESS);
  EXPECT_FALSE(zomtest::pathExists(path));

  zomtest::writeFile(path, "plain");
  EXPECT_EQ(ZOMFileManager_DeleteFile(path.c_str(), 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMFileManager_DeleteFile(path.c_str(), 1), kNotFound);
  std::filesystem::create_directory(dir_ / "dir");
  // Force does not extend to directories: one is reported as not found and stays.
  EXPECT_EQ(ZOMFileManager_DeleteFile((dir_ / "dir").c_str(), 1), kNotFound);
  EXPECT_TRUE(zomtest::pathExists(dir_ / "dir"));
}

TEST_F(ZOMFileManagerTest, RenameReplacesOnlyWhenAsked) {
  const std::string from = dir_ / "from";
  const std::string to = dir_ / "to";
  zomtest::writeFile(from, "new");
  zomtest::writeFile(to, "old");
  // The read-only target shows that the replace flag is enough to overwrite it; no separate force
  // is needed.
  chmod(to.c_str(), 0440);
  EXPECT_EQ(ZOMFileManager_RenameFile(from.c_str(), to.c_str(), 0), kExists);
  EXPECT_EQ(zomtest::readFile(from), "new");
  EXPECT_EQ(zomtest::readFile(to), "old");
  EXPECT_EQ(ZOMFileManager_MoveFile(from.c_str(), to.c_str(), 1), ZOM_SUCCESS);
  EXPECT_FALSE(zomtest::pathExists(from));
  EXPECT_EQ(zomtest::readFile(to), "new");
  // The name was freed by the move above, so the flag may be 0.
  EXPECT_EQ(ZOMFileManager_RenameFile(to.c_str(), from.c_str(), 0), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(from), "new");
}

TEST_F(ZOMFileManagerTest, RenameOntoItselfKeepsTheFile) {
  const std::string path = dir_ / "same";
  zomtest::writeFile(path, "data");
  // Removing the target before renaming would destroy the only copy here.
  EXPECT_EQ(ZOMFileManager_RenameFile(path.c_str(), path.c_str(), 1), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path), "data");
  // Without the flag the path counts as an existing target, even though it is also the source.
  EXPECT_EQ(ZOMFileManager_RenameFile(path.c_str(), path.c_str(), 0), kExists);
}

TEST_F(ZOMFileManagerTest, FailedRenameKeepsTheTarget) {
  // A rename across file systems fails; the target it was to replace must survive.
  const std::unique_ptr<zomtest::TempDir> shm = zomtest::tempDirOnAnotherFileSystem(dir_);
  if (shm == nullptr) GTEST_SKIP() << "no second file system to rename across";
  const std::string from = *shm / "from";
  const std::string to = dir_ / "to";
  zomtest::writeFile(from, "new");
  zomtest::writeFile(to, "old");
  // Had the old target been deleted first, this failure would have lost it.
  EXPECT_EQ(ZOMFileManager_RenameFile(from.c_str(), to.c_str(), 1), 0xC008000Cu);
  EXPECT_EQ(zomtest::readFile(to), "old");
  EXPECT_EQ(zomtest::readFile(from), "new");
  EXPECT_EQ(context_.errors().entries().back().extra, static_cast<uint32_t>(EXDEV));
}

TEST_F(ZOMFileManagerTest, CopyCreatesReplacesOrRefuses) {
  const std::string from = dir_ / "from";
  const std::string to = dir_ / "to";
  zomtest::writeFile(from, "");
  ASSERT_EQ(ZOMFileManager_CopyFile(from.c_str(), to.c_str(), 0), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(to), "");
  // A new copy gets 0770 less the umask: with a umask of 022 that is 0750.
  EXPECT_EQ(modeOf(to), 0770 & ~currentUmask());

  std::string large(200000, '\0');
  // The values run through all 256 bytes and start with 0, so a copy that treated the data as text
  // would stop at once.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  zomtest::writeFile(from, large);
  EXPECT_EQ(ZOMFileManager_CopyFile(from.c_str(), to.c_str(), 0), kExists);
  EXPECT_EQ(zomtest::readFile(to), "");
  // Set by hand so that a target recreated with the default mode could be told from one that kept
  // its own.
  chmod(to.c_str(), 0640);
  ASSERT_EQ(ZOMFileManager_CopyFile(from.c_str(), to.c_str(), 1), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(to), large);
  EXPECT_EQ(modeOf(to), 0640u) << "a replaced file keeps its permissions";
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), (std::set<std::string>{"from", "to"}));

  EXPECT_EQ(ZOMFileManager_CopyFile((dir_ / "missing").c_str(), to.c_str(), 1), kNotFound);
  std::filesystem::create_directory(dir_ / "dir");
  // A directory as source is reported as not found, and no target is created for it.
  EXPECT_EQ(ZOMFileManager_CopyFile((dir_ / "dir").c_str(), (dir_ / "d2").c_str(), 1), kNotFound);
  EXPECT_FALSE(zomtest::pathExists(dir_ / "d2"));
}

TEST_F(ZOMFileManagerTest, CopyOntoItselfNeverEmptiesIt) {
  const std::string path = dir_ / "self";
  zomtest::writeFile(path, "precious");
  std::filesystem::create_symlink(path, dir_ / "alias");
  std::filesystem::create_hard_link(path, dir_ / "hard");
  // The same file under three names. The link names differ from the path, so comparing path text
  // would not reveal that source and target are one file; opening the target with truncation would
  // then empty the source.
  const std::string targets[] = {path, dir_ / "alias", dir_ / "hard"};
  for (const std::string& target : targets) {
    EXPECT_EQ(ZOMFileManager_CopyFile(path.c_str(), target.c_str(), 1), ZOM_SUCCESS) << target;
    EXPECT_EQ(zomtest::readFile(path), "precious") << target;
  }
}

TEST_F(ZOMFileManagerTest, CopyThroughASymbolicLinkKeepsTheLink) {
  zomtest::writeFile(dir_ / "from", "new");
  zomtest::writeFile(dir_ / "real", "old");
  std::filesystem::create_symlink(dir_ / "real", dir_ / "link");
  ASSERT_EQ(ZOMFileManager_CopyFile((dir_ / "from").c_str(), (dir_ / "link").c_str(), 1),
            ZOM_SUCCESS);
  // Renaming a finished copy onto the link's own name would replace the link and leave the real
  // file old.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link"));
  EXPECT_EQ(zomtest::readFile(dir_ / "real"), "new");
}

TEST_F(ZOMFileManagerTest, FailedCopyKeepsTheOldTargetAndLeavesNoStrayFile) {
  const std::string from = dir_ / "from";
  const std::string to = dir_ / "to";
  zomtest::writeFile(from, std::string(4096, 'n'));
  zomtest::writeFile(to, "old target");
  ZOMStatus status = 0;
  {
    // As a full disk would: the copy cannot be given its size.
    zomtest::FileSizeLimit limit(100);
    // The 4096 bytes exceed the limit of 100. The status is kept outside the block so that the
    // checks run after the limit's scope has closed.
    status = ZOMFileManager_CopyFile(from.c_str(), to.c_str(), 1);
  }
  EXPECT_EQ(status, kSystemCall);
  EXPECT_EQ(context_.errors().entries().back().extra, static_cast<uint32_t>(EFBIG));
  EXPECT_EQ(zomtest::readFile(to), "old target");
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), (std::set<std::string>{"from", "to"}));

  // The last step fails: a directory stands where the copy is to go.
  std::filesystem::create_directory(dir_ / "occupied");
  zomtest::writeFile(dir_ / "occupied/inside", "i");
  EXPECT_EQ(ZOMFileManager_CopyFile(from.c_str(), (dir_ / "occupied").c_str(), 1), kSystemCall);
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), (std::set<std::string>{"from", "to", "occupied"}));
  EXPECT_EQ(zomtest::readFile(dir_ / "occupied/inside"), "i");
}

TEST_F(ZOMFileManagerTest, SetFileAccessKinds) {
  const std::string path = dir_ / "file";
  zomtest::writeFile(path, "x");
  EXPECT_EQ(ZOMFileManager_SetFileAccess(path.c_str(), kZOMFileAccessReadOnly), ZOM_SUCCESS);
  // Exact modes, with no umask taken off, unlike the mode of a newly copied file.
  EXPECT_EQ(modeOf(path), 0440u);
  EXPECT_EQ(ZOMFileManager_SetFileAccess(path.c_str(), kZOMFileAccessReadWrite), ZOM_SUCCESS);
  EXPECT_EQ(modeOf(path), 0770u);
  // Access kinds outside the two known values are refused before they could become a mode.
  EXPECT_EQ(ZOMFileManager_SetFileAccess(path.c_str(), 2), 0xC0080005u);
  EXPECT_EQ(ZOMFileManager_SetFileAccess((dir_ / "missing").c_str(), 1), kNotFound);
  EXPECT_EQ(ZOMFileManager_SetFileAccess(nullptr, 1), 0xC008000Fu);
}

}  // namespace
}  // namespace zomfilemanagertest
