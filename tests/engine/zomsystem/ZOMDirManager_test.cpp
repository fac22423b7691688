/*
 * Tests the directory calls on real directories below a temporary one, made anew for each test.
 * makeTree builds a small tree with a read-only file and a nested directory, a call changes it,
 * and treeOf lists what is left so that a whole tree can be compared at once. Much of the checking
 * concerns failures: what a refused or interrupted call leaves on disk matters as much as its
 * status.
 */
#include "zomsystem/zomdirmanager.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace zomdirmanagertest {
namespace {

constexpr ZOMStatus kNotFound = 0xC0210002;
constexpr ZOMStatus kExists = 0xC0210010;
constexpr ZOMStatus kNotEmpty = 0xC0210021;

namespace fs = std::filesystem;

// Every entry below root, as relative paths, directories with a trailing slash and symbolic
// links with an arrow.
std::set<std::string> treeOf(const std::string& root) {
  std::set<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    std::string name = it->path().lexically_relative(root).string();
    // Links are tested first, because is_directory follows them and would report a link to a
    // directory as a directory. The iterator does not descend into such links by default, so what
    // they point to is not listed.
    if (it->is_symlink()) {
      name += " ->";
    } else if (it->is_directory()) {
      name += "/";
    }
    entries.insert(name);
  }
  return entries;
}

class ZOMDirManagerTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;

  // a/ with x.txt, read-only r.txt and sub/deep.txt.
  std::string makeTree(const std::string& name) {
    const std::string root = dir_ / name;
    fs::create_directories(root + "/sub");
    zomtest::writeFile(root + "/x.txt", "x of " + name);
    zomtest::writeFile(root + "/r.txt", "r");
    // The mode changes only after the content is written, since opening the file for writing could
    // fail afterwards.
    chmod((root + "/r.txt").c_str(), 0440);
    zomtest::writeFile(root + "/sub/deep.txt", "deep");
    return root;
  }
};

TEST_F(ZOMDirManagerTest, DirectoryExistsOnlyForDirectories) {
  zomtest::writeFile(dir_ / "file", "x");
  fs::create_symlink(dir_.path(), dir_ / "link-to-dir");
  // A missing path and one that runs through a plain file both count as a successful answer of 0,
  // not as an error. A link to a directory is followed and gives 1.
  const std::pair<std::string, uint32_t> cases[] = {
      {dir_.path(), 1},         {dir_ / "file", 0},        {dir_ / "missing", 0},
      {dir_ / "file/inner", 0}, {dir_ / "link-to-dir", 1},
  };
  for (const auto& [path, expected] : cases) {
    // 7 is neither answer, so an output that was never set would show.
    uint32_t exists = 7;
    EXPECT_EQ(ZOMDirManager_DirectoryExists(path.c_str(), &exists), ZOM_SUCCESS) << path;
    EXPECT_EQ(exists, expected) << path;
  }
  // A link that points to itself cannot be resolved, so there is no answer to give. Unlike a
  // missing path this is an error, with errno kept in extra.
  fs::create_symlink(dir_ / "loop", dir_ / "loop");
  uint32_t exists = 0;
  EXPECT_EQ(ZOMDirManager_DirectoryExists((dir_ / "loop").c_str(), &exists), 0xC0210022u);
  EXPECT_EQ(context_.errors().entries().back().extra, static_cast<uint32_t>(ELOOP));
  EXPECT_EQ(ZOMDirManager_DirectoryExists(nullptr, &exists), 0xC021000Fu);
}

TEST_F(ZOMDirManagerTest, MakeDirectoryMakesOneLevel) {
  EXPECT_EQ(ZOMDirManager_MakeDirectory((dir_ / "one").c_str()), ZOM_SUCCESS);
  struct stat info {};
  stat((dir_ / "one").c_str(), &info);
  // The mask selects the group and other bits, all of which must be clear.
  EXPECT_EQ(info.st_mode & 0077, 0u) << "made with mode 0700";
  EXPECT_EQ(ZOMDirManager_MakeDirectory((dir_ / "one").c_str()), kExists);
  EXPECT_EQ(ZOMDirManager_MakeDirectory((dir_ / "two/three").c_str()), kNotFound);
}

TEST_F(ZOMDirManagerTest, CreateDirectoryMakesEveryMissingParent) {
  fs::create_directory(dir_ / "a");
  zomtest::writeFile(dir_ / "file", "x");
  struct Case {
    std::string path;
    ZOMStatus expected;
  };
  // The cases share one tree and depend on their order: the first makes a/b/c, the second then
  // finds it there, and the third goes one level deeper with doubled and trailing slashes. A plain
  // file in the place of a parent counts as existing.
  const Case cases[] = {
      {dir_ / "a/b/c", ZOM_SUCCESS},
      {dir_ / "a/b/c", kExists},
      {dir_ / "a//b/c/d/", ZOM_SUCCESS},
      {dir_ / "file/sub", kExists},
      {"", 0xC0210005},
      {std::string(4096, 'p'), 0xC0210011},
  };
  for (const Case& c : cases) {
    // The length is printed instead of the path, which is 4096 characters long in one case.
    EXPECT_EQ(ZOMDirManager_CreateDirectory(c.path.c_str()), c.expected) << c.path.size();
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "a/b/c/d"));
  EXPECT_EQ(ZOMDirManager_CreateDirectory(nullptr), 0xC021000Fu);
}

TEST_F(ZOMDirManagerTest, RemoveDirectoryOnlyWhenEmpty) {
  makeTree("a");
  EXPECT_EQ(ZOMDirManager_RemoveDirectory((dir_ / "a").c_str()), kNotEmpty);
  EXPECT_EQ(ZOMDirManager_RemoveDirectory((dir_ / "missing").c_str()), kNotFound);
  fs::create_directory(dir_ / "empty");
  EXPECT_EQ(ZOMDirManager_RemoveDirectory((dir_ / "empty").c_str()), ZOM_SUCCESS);
  EXPECT_FALSE(zomtest::pathExists(dir_ / "empty"));
}

TEST_F(ZOMDirManagerTest, DeleteTreeRemovesReadOnlyFilesAndNestedDirectories) {
  const std::string root = makeTree("a");
  ASSERT_EQ(ZOMDirManager_DeleteDirectoryTree(root.c_str()), ZOM_SUCCESS);
  EXPECT_FALSE(zomtest::pathExists(root));
  EXPECT_EQ(ZOMDirManager_DeleteDirectoryTree(root.c_str()), kNotFound);
}

TEST_F(ZOMDirManagerTest, DeleteTreeKeepsSymbolicLinksAndWhatTheyPointTo) {
  const std::string outside = makeTree("outside");
  const std::string flat = makeTree("flat");
  fs::create_symlink(outside, flat + "/link-to-dir");
  fs::create_symlink(outside + "/x.txt", flat + "/link-to-file");
  // The directory cannot be removed while the links are in it, hence the status for a directory
  // that is not empty.
  EXPECT_EQ(ZOMDirManager_DeleteDirectoryTree(flat.c_str()), kNotEmpty);
  EXPECT_EQ(treeOf(flat), (std::set<std::string>{"link-to-dir ->", "link-to-file ->"}))
      << "links stay, everything else is gone";

  // A subtree that keeps a link fails, and its failure ends the walk: x.txt, after sub in name
  // order, stays too.
  const std::string nested = makeTree("nested");
  fs::create_symlink(outside, nested + "/sub/link-to-dir");
  EXPECT_EQ(ZOMDirManager_DeleteDirectoryTree(nested.c_str()), kNotEmpty);
  // r.txt comes before sub and is already deleted, as is deep.txt, which comes before the link
  // inside sub. A failed call can therefore leave a tree partly deleted.
  EXPECT_EQ(treeOf(nested), (std::set<std::string>{"sub/", "sub/link-to-dir ->", "x.txt"}));
  EXPECT_EQ(treeOf(outside), (std::set<std::string>{"x.txt", "r.txt", "sub/", "sub/deep.txt"}));
}

TEST_F(ZOMDirManagerTest, RenameReplacesAnExistingDirectoryOnlyWhenAsked) {
  const std::string from = makeTree("from");
  const std::string to = makeTree("to");
  zomtest::writeFile(to + "/only-in-to", "t");
  // Without the replace flag both trees must stay as they were.
  EXPECT_EQ(ZOMDirManager_RenameDirectory(from.c_str(), to.c_str(), 0), kExists);
  EXPECT_TRUE(zomtest::pathExists(from));
  EXPECT_TRUE(zomtest::pathExists(to + "/only-in-to"));

  ASSERT_EQ(ZOMDirManager_MoveDirectory(from.c_str(), to.c_str(), 1), ZOM_SUCCESS);
  EXPECT_FALSE(zomtest::pathExists(from));
  EXPECT_EQ(zomtest::readFile(to + "/x.txt"), "x of from");
  // The target is replaced as a whole, not merged, so a file that only it had is gone.
  EXPECT_FALSE(zomtest::pathExists(to + "/only-in-to"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator{}), 1)
      << "nothing of the old target is left beside it";

  fs::create_directory(dir_ / "empty");
  ASSERT_EQ(ZOMDirManager_RenameDirectory(to.c_str(), (dir_ / "empty").c_str(), 1), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(dir_ / "empty/x.txt"), "x of from");
  ASSERT_EQ(ZOMDirManager_RenameDirectory((dir_ / "empty").c_str(), (dir_ / "new").c_str(), 0),
            ZOM_SUCCESS);
}

TEST_F(ZOMDirManagerTest, RenameOntoItselfKeepsTheDirectory) {
  const std::string root = makeTree("a");
  // Source and target are the same here, so clearing the target to make room would destroy the
  // only copy.
  EXPECT_EQ(ZOMDirManager_RenameDirectory(root.c_str(), root.c_str(), 1), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(root + "/x.txt"), "x of a");
}

TEST_F(ZOMDirManagerTest, FailedRenameKeepsTheTarget) {
  // A rename cannot cross file systems, which makes the move fail although both paths are valid.
  const std::unique_ptr<zomtest::TempDir> shm = zomtest::tempDirOnAnotherFileSystem(dir_);
  if (shm == nullptr) GTEST_SKIP() << "no second file system to rename across";
  const std::string from = shm->path() + "/from";
  fs::create_directory(from);
  zomtest::writeFile(from + "/x.txt", "new");
  const std::string to = makeTree("to");
  EXPECT_EQ(ZOMDirManager_RenameDirectory(from.c_str(), to.c_str(), 1), 0xC021000Cu);
  EXPECT_EQ(zomtest::readFile(to + "/x.txt"), "x of to");
  // The tree of to has four entries, and to itself makes five. An old target still set aside would
  // add more.
  EXPECT_EQ(treeOf(dir_.path()).size(), treeOf(to).size() + 1) << "no aside copy is left";
  EXPECT_EQ(zomtest::readFile(from + "/x.txt"), "new");
}

TEST_F(ZOMDirManagerTest, CopyTreeIntoANewDestination) {
  const std::string source = makeTree("source");
  fs::create_symlink(source + "/x.txt", source + "/link");
  const std::string destination = dir_ / "copy";
  ASSERT_EQ(ZOMDirManager_CopyDirectoryTree(source.c_str(), destination.c_str(), 0), ZOM_SUCCESS);
  EXPECT_EQ(treeOf(destination), (std::set<std::string>{"x.txt", "r.txt", "sub/", "sub/deep.txt"}))
      << "symbolic links are not copied";
  EXPECT_EQ(zomtest::readFile(destination + "/sub/deep.txt"), "deep");
}

TEST_F(ZOMDirManagerTest, CopyTreeOverwritesOnlyWhenAsked) {
  const std::string source = makeTree("source");
  const std::string destination = dir_ / "destination";
  fs::create_directory(destination);
  zomtest::writeFile(destination + "/x.txt", "old x");
  zomtest::writeFile(destination + "/mine.txt", "mine");
  // The existing destination is refused before anything is copied: neither r.txt nor sub appears
  // in it.
  EXPECT_EQ(ZOMDirManager_CopyDirectoryTree(source.c_str(), destination.c_str(), 0), kExists);
  EXPECT_EQ(treeOf(destination), (std::set<std::string>{"x.txt", "mine.txt"}));

  ASSERT_EQ(ZOMDirManager_CopyDirectoryTree(source.c_str(), destination.c_str(), 1), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(destination + "/x.txt"), "x of source");
  // Overwriting merges, unlike a replacing rename: files that only the destination has are kept.
  EXPECT_EQ(zomtest::readFile(destination + "/mine.txt"), "mine");
  EXPECT_EQ(zomtest::readFile(destination + "/sub/deep.txt"), "deep");
}

TEST_F(ZOMDirManagerTest, CopyTreeFailures) {
  const std::string source = makeTree("source");
  // Only the last level of the destination is made, so a missing parent is an error and is not
  // created.
  EXPECT_EQ(ZOMDirManager_CopyDirectoryTree(source.c_str(), (dir_ / "no/parent").c_str(), 1),
            kNotFound);
  EXPECT_FALSE(zomtest::pathExists(dir_ / "no"));
  EXPECT_EQ(ZOMDirManager_CopyDirectoryTree((dir_ / "missing").c_str(), (dir_ / "new").c_str(), 1),
            kNotFound);
  EXPECT_TRUE(fs::is_empty(dir_ / "new")) << "the destination was made before the source was read";
  EXPECT_EQ(ZOMDirManager_CopyDirectoryTree(nullptr, source.c_str(), 1), 0xC021000Fu);
}

TEST_F(ZOMDirManagerTest, CopyTreeIntoItselfStops) {
  const std::string source = makeTree("source");
  // The destination lies inside the source and is made before the source is read, so the walk
  // meets it in sub. Without a stop it would copy the copy into itself endlessly; the expected
  // tree has no copy directory in its sub.
  ASSERT_EQ(ZOMDirManager_CopyDirectoryTree(source.c_str(), (source + "/sub/copy").c_str(), 0),
            ZOM_SUCCESS);
  EXPECT_EQ(treeOf(source + "/sub/copy"),
            (std::set<std::string>{"x.txt", "r.txt", "sub/", "sub/deep.txt"}));
}

}  // namespace
}  // namespace zomdirmanagertest
