/*
 * Runs flat and recursive directory scans over real files in a temporary directory and checks the
 * names, their form and the status that come back. The find helper calls either scan, copies the
 * names out, destroys the list and checks that nothing stays allocated, so tests that go through
 * it check ownership too. The tree tests build nodes for a directory and those below it, look
 * files and subdirectories up by path, and release the whole tree in one call. The out-of-memory
 * tests repeat one operation with a growing allowance until it succeeds.
 */
#include "zomsystem/zomdirscan.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

namespace zomdirscantest {
namespace {

namespace fs = std::filesystem;

// Returned both when a name has no extension to drop and when a path is not in a tree.
constexpr ZOMStatus kNotFound = 0xC0220002;

// The names of a result list, in list order; the list is left as it is.
std::vector<std::string> namesOf(ZOMList* list) {
  std::vector<std::string> names;
  // A scan that finds nothing gives a null list, so null reads as no names.
  if (list == nullptr) return names;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  for (; it.ops->equals(&it, &end) == 0; it.ops->next(&it)) {
    // The iterator gives the address of the stored char pointer, hence the one dereference. The
    // text is copied, so the names stay valid after the list is destroyed.
    names.emplace_back(*static_cast<char**>(it.ops->value(&it)));
  }
  return names;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

using FindFn = ZOMStatus (*)(ZOMAllocator*, uint32_t, const char*, const char*, ZOMList**);

// Each test gets its own directory, error recorder and allocation counter, so live counts and
// recorded errors never carry over from another test.
class ZOMDirScanTest : public ::testing::Test {
 protected:
  // The names found, sorted (readdir order is the file system's), with the status in *status.
  std::vector<std::string> find(FindFn fn, uint32_t flags, const std::string& directory,
                                const char* pattern, ZOMStatus* status = nullptr) {
    ZOMList* list = nullptr;
    const ZOMStatus result = fn(allocator_.get(), flags, directory.c_str(), pattern, &list);
    if (status != nullptr) *status = result;
    // The names must be copied here, before the list that owns them is destroyed below.
    std::vector<std::string> names = namesOf(list);
    if (result != ZOM_SUCCESS) {
      EXPECT_EQ(list, nullptr) << "a failed scan gives no list";
    }
    if (list != nullptr) {
      EXPECT_FALSE(names.empty()) << "an empty result is a null list";
      ZOMList_Destroy(&list);
    }
    // Holds only while the test keeps nothing else from allocator_ alive, such as a tree.
    EXPECT_EQ(allocator_.live(), 0u) << "every name goes with its list";
    return names;
  }

  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;
  zomtest::CountingAllocator allocator_;
};

// Shows matching and the form of the names. The pattern applies to regular files only: the
// directory s.txt also fits "*.txt" but is not listed, and inner.txt inside it is not reached by
// the flat scan. Matching respects case, so "*.txt" leaves out c.TXT, while "*.[!t]*" keeps it
// because T is not t. In "\\a.txt" the scan sees one backslash, which makes the a literal.
TEST_F(ZOMDirScanTest, PatternsAndFlags) {
  zomtest::writeFile(dir_ / "a.txt", "");
  zomtest::writeFile(dir_ / "b.bin", "");
  zomtest::writeFile(dir_ / "c.TXT", "");
  fs::create_directory(dir_ / "s.txt");
  zomtest::writeFile(dir_ / "s.txt/inner.txt", "");
  const std::string d = dir_.path();
  struct Case {
    const char* pattern;
    uint32_t flags;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"*.txt", 0, {"a.txt"}},
      {"*.txt", kZOMDirScanFullPath, {d + "/a.txt"}},
      {"*.txt", kZOMDirScanNoExtension, {"a"}},
      {"*.txt", kZOMDirScanNoExtension | kZOMDirScanFullPath, {d + "/a"}},
      {"?.*", 0, {"a.txt", "b.bin", "c.TXT"}},
      {"[ab].*", 0, {"a.txt", "b.bin"}},
      {"*.[!t]*", 0, {"b.bin", "c.TXT"}},
      {"\\a.txt", 0, {"a.txt"}},
      {"*.zip", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sorted(find(ZOMDirScan_FindFiles, c.flags, d, c.pattern)), c.names)
        << c.pattern << " flags " << c.flags;
  }
  // A directory that already ends in a slash gets no second one before the name.
  EXPECT_EQ(find(ZOMDirScan_FindFiles, kZOMDirScanFullPath, d + "/", "a.txt"),
            std::vector<std::string>{d + "/a.txt"});
}

// The directory outside lies beside root, not below it, so far.txt could turn up only by following
// linked-dir. Listing link.txt would show that links to regular files are taken as files.
TEST_F(ZOMDirScanTest, SymbolicLinksAreNeitherListedNorFollowed) {
  const std::string outside = dir_ / "outside";
  fs::create_directories(outside);
  zomtest::writeFile(outside + "/far.txt", "");
  const std::string root = dir_ / "root";
  fs::create_directories(root);
  zomtest::writeFile(root + "/real.txt", "");
  fs::create_symlink(root + "/real.txt", root + "/link.txt");
  fs::create_symlink(outside, root + "/linked-dir");
  EXPECT_EQ(find(ZOMDirScan_FindFiles, 0, root, "*"), std::vector<std::string>{"real.txt"});
  EXPECT_EQ(find(ZOMDirScan_FindFilesRecursive, 0, root, "*"),
            std::vector<std::string>{"real.txt"});
}

// Unlike in a shell, a leading dot needs no dot in the pattern.
TEST_F(ZOMDirScanTest, DotfilesMatchAStar) {
  zomtest::writeFile(dir_ / ".hidden", "");
  zomtest::writeFile(dir_ / "shown", "");
  EXPECT_EQ(sorted(find(ZOMDirScan_FindFiles, 0, dir_.path(), "*")),
            (std::vector<std::string>{".hidden", "shown"}));
}

// README fails the scan wherever readdir puts it. If a.txt came first, its shortened name must be
// dropped again, which find checks through the null list and the live count.
TEST_F(ZOMDirScanTest, ANameWithoutExtensionEndsAScanThatDropsExtensions) {
  zomtest::writeFile(dir_ / "a.txt", "");
  zomtest::writeFile(dir_ / "README", "");
  ZOMStatus status = 0;
  EXPECT_TRUE(
      find(ZOMDirScan_FindFiles, kZOMDirScanNoExtension, dir_.path(), "*", &status).empty());
  EXPECT_EQ(status, kNotFound);
}

// Each directory holds one matching file and at most one subdirectory, so the order is fixed
// without sorting: the deepest file z.vqz first, x.vqz of the starting directory last.
TEST_F(ZOMDirScanTest, RecursionListsSubdirectoriesFirst) {
  const std::string d = dir_.path();
  fs::create_directories(d + "/s/t");
  zomtest::writeFile(d + "/x.vqz", "");
  zomtest::writeFile(d + "/s/y.vqz", "");
  zomtest::writeFile(d + "/s/t/z.vqz", "");
  zomtest::writeFile(d + "/s/t/other.txt", "");
  EXPECT_EQ(find(ZOMDirScan_FindFilesRecursive, 0, d, "*.vqz"),
            (std::vector<std::string>{"z.vqz", "y.vqz", "x.vqz"}));
  // With two trailing slashes, files of the starting directory keep both, as in "//x.vqz", while
  // paths of subdirectories are built with a single one.
  EXPECT_EQ(find(ZOMDirScan_FindFilesRecursive, kZOMDirScanFullPath, d + "//", "*.vqz"),
            (std::vector<std::string>{d + "/s/t/z.vqz", d + "/s/y.vqz", d + "//x.vqz"}));
}

// A missing directory counts as nothing found, not as a failure; a directory that exists but
// cannot be opened is a failure, as a later test shows.
TEST_F(ZOMDirScanTest, NothingFoundIsSuccessAndNoList) {
  for (FindFn fn : {ZOMDirScan_FindFiles, ZOMDirScan_FindFilesRecursive}) {
    ZOMStatus status = 1;
    EXPECT_TRUE(find(fn, 0, dir_ / "missing", "*", &status).empty());
    EXPECT_EQ(status, ZOM_SUCCESS);
    EXPECT_TRUE(find(fn, 0, dir_.path(), "*.none", &status).empty());
    EXPECT_EQ(status, ZOM_SUCCESS);
  }
  ZOMList* list = nullptr;
  // Direct calls, because find takes the directory as a std::string and always passes a place for
  // the list.
  EXPECT_EQ(ZOMDirScan_FindFiles(nullptr, 0, nullptr, "*", &list), 0xC022000Fu);
  EXPECT_EQ(ZOMDirScan_FindFiles(nullptr, 0, "/", nullptr, &list), 0xC022000Fu);
  EXPECT_EQ(ZOMDirScan_FindFilesRecursive(nullptr, 0, "/", "*", nullptr), 0xC022000Fu);
}

TEST_F(ZOMDirScanTest, ADirectoryWithoutPermissionIsAFailure) {
  if (!zomtest::permissionBitsBindUs(dir_)) {
    GTEST_SKIP() << "running with privileges that ignore permission bits (root)";
  }
  const std::string locked = dir_ / "locked";
  fs::create_directory(locked);
  zomtest::writeFile(locked + "/a.txt", "");
  chmod(locked.c_str(), 0);
  for (FindFn fn : {ZOMDirScan_FindFiles, ZOMDirScan_FindFilesRecursive}) {
    // Cleared for each scan, so that entry 0 below belongs to the current one. Its extra value
    // carries the errno of the failed system call.
    context_.errors().clear();
    ZOMStatus status = 0;
    EXPECT_TRUE(find(fn, 0, locked, "*", &status).empty());
    EXPECT_EQ(status, 0xC0220022u);
    ASSERT_FALSE(context_.errors().entries().empty());
    EXPECT_EQ(context_.errors().entries()[0].extra, static_cast<uint32_t>(EACCES));
  }
}

// Adding "/." leaves the directory the same but makes the path longer, two characters at a time,
// until it has 4090 or 4091. The directory still opens, but "/a.txt" adds six more, so 4090
// becomes 4096 before the terminating zero.
TEST_F(ZOMDirScanTest, AnEntryPathThatDoesNotFitEndsTheScan) {
  zomtest::writeFile(dir_ / "a.txt", "");
  // The same directory, named by a path just short of the limit.
  std::string longPath = dir_.path();
  while (longPath.size() < 4090) longPath += "/.";
  ZOMStatus status = 0;
  EXPECT_TRUE(find(ZOMDirScan_FindFiles, 0, longPath, "*", &status).empty());
  EXPECT_EQ(status, 0xC0220011u);
}

TEST_F(ZOMDirScanTest, RunningOutOfMemoryLeavesNothingBehind) {
  fs::create_directories(dir_ / "s");
  for (const char* name : {"a.txt", "b.txt", "s/c.txt"}) zomtest::writeFile(dir_ / name, "");
  // Each pass allows one more allocation than the last, so the failure moves through the scan step
  // by step, from the very first allocation onward. The bound of 100 ends the test if the scan
  // never succeeds.
  for (uint64_t allowed = 0;; ++allowed) {
    allocator_.refuseAfter(allowed);
    ZOMStatus status = 0;
    const std::vector<std::string> names =
        find(ZOMDirScan_FindFilesRecursive, 0, dir_.path(), "*.txt", &status);
    if (status == ZOM_SUCCESS) {
      EXPECT_EQ(names.size(), 3u);
      break;
    }
    EXPECT_EQ(status, 0xC022000Au) << "allowed " << allowed;
    ASSERT_LT(allowed, 100u);
  }
}

// Directory paths are looked up without regard to case, though file patterns respect it. The lists
// handed out belong to the tree: they are not destroyed here and must not be used after
// ZOMDirScan_FreeTree.
TEST_F(ZOMDirScanTest, TreesHoldEachDirectorysFiles) {
  const std::string d = dir_.path();
  fs::create_directories(d + "/Sub/Deeper");
  fs::create_directories(d + "/empty");
  zomtest::writeFile(d + "/top.txt", "");
  zomtest::writeFile(d + "/Sub/mid.txt", "");
  zomtest::writeFile(d + "/Sub/Deeper/low.txt", "");
  ZOMDirTree* tree = nullptr;
  ASSERT_EQ(ZOMDirScan_BuildTree(&tree, allocator_.get(), 0, d.c_str(), "*.txt"), ZOM_SUCCESS);
  ZOMList* files = nullptr;
  ASSERT_EQ(ZOMDirScan_GetTreeFiles(tree, nullptr, &files), ZOM_SUCCESS);
  EXPECT_EQ(namesOf(files), std::vector<std::string>{"top.txt"});
  ASSERT_EQ(ZOMDirScan_GetTreeFiles(tree, (d + "/sub/DEEPER").c_str(), &files), ZOM_SUCCESS);
  EXPECT_EQ(namesOf(files), std::vector<std::string>{"low.txt"});
  // files still points to the list of Deeper, so the call must overwrite it with null. A known
  // directory without matches is a success; an unknown one is not found.
  ASSERT_EQ(ZOMDirScan_GetTreeFiles(tree, (d + "/empty").c_str(), &files), ZOM_SUCCESS);
  EXPECT_EQ(files, nullptr);
  EXPECT_EQ(ZOMDirScan_GetTreeFiles(tree, (d + "/missing").c_str(), &files), kNotFound);

  ZOMList* children = nullptr;
  ASSERT_EQ(ZOMDirScan_GetSubdirectories(tree, &children), ZOM_SUCCESS);
  std::vector<std::string> childPaths;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(children, &it);
  ZOMList_End(children, &end);
  for (; it.ops->equals(&it, &end) == 0; it.ops->next(&it)) {
    ZOMDirTree* child = nullptr;
    // List elements are not used as nodes directly; this call turns an element into its node.
    ASSERT_EQ(ZOMDirScan_NodeFromElement(it.ops->value(&it), &child), ZOM_SUCCESS);
    childPaths.emplace_back(child->directory);
  }
  // Only direct children appear, so Deeper is missing. Sorting removes the readdir order, and
  // capital S comes before small e.
  EXPECT_EQ(sorted(childPaths), (std::vector<std::string>{d + "/Sub", d + "/empty"}));

  ZOMDirTree* found = nullptr;
  // Returns 1 for a hit rather than a status. The node keeps the spelling on disk, Sub, whatever
  // the case of the query.
  EXPECT_EQ(ZOMDirScan_FindNode(tree, (d + "/SUB").c_str(), &found), 1u);
  EXPECT_STREQ(found->directory, (d + "/Sub").c_str());
  ASSERT_EQ(ZOMDirScan_GetSubdirectories(found, &children), ZOM_SUCCESS);
  ZOMDirTree* leaf = nullptr;
  // The search may start at any node, here at Sub instead of the root.
  ASSERT_TRUE(ZOMDirScan_FindNode(found, (d + "/Sub/Deeper").c_str(), &leaf));
  ASSERT_EQ(ZOMDirScan_GetSubdirectories(leaf, &children), ZOM_SUCCESS);
  EXPECT_EQ(children, nullptr);

  ASSERT_EQ(ZOMDirScan_FreeTree(&tree), ZOM_SUCCESS);
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(allocator_.live(), 0u);
  EXPECT_EQ(ZOMDirScan_FreeTree(&tree), 0xC022001Fu);
}

// A missing directory still gives a root node, without files or children, and that node has to be
// freed.
TEST_F(ZOMDirScanTest, TreeOfAMissingDirectoryAndFailures) {
  ZOMDirTree* tree = nullptr;
  ASSERT_EQ(ZOMDirScan_BuildTree(&tree, allocator_.get(), 0, (dir_ / "missing").c_str(), "*"),
            ZOM_SUCCESS);
  EXPECT_EQ(tree->children, nullptr);
  EXPECT_EQ(tree->files, nullptr);
  ZOMDirScan_FreeTree(&tree);
  EXPECT_EQ(ZOMDirScan_BuildTree(nullptr, nullptr, 0, "/", "*"), 0xC022001Fu);
  EXPECT_EQ(ZOMDirScan_BuildTree(&tree, nullptr, 0, nullptr, "*"), 0xC022000Fu);
  EXPECT_EQ(ZOMDirScan_GetTreeFiles(nullptr, nullptr, nullptr), 0xC022001Fu);
  EXPECT_EQ(ZOMDirScan_NodeFromElement(nullptr, &tree), 0xC022001Fu);

  fs::create_directories(dir_ / "a/b");
  zomtest::writeFile(dir_ / "a/b/c.txt", "");
  zomtest::writeFile(dir_ / "a/README", "");
  // A failure at any depth must release the nodes built so far and leave tree null.
  for (uint64_t allowed = 0;; ++allowed) {
    allocator_.refuseAfter(allowed);
    const ZOMStatus status =
        ZOMDirScan_BuildTree(&tree, allocator_.get(), 0, dir_.path().c_str(), "*");
    if (status == ZOM_SUCCESS) {
      ZOMDirScan_FreeTree(&tree);
      break;
    }
    EXPECT_EQ(tree, nullptr);
    EXPECT_EQ(allocator_.live(), 0u) << "allowed " << allowed;
    ASSERT_LT(allowed, 100u);
  }
  // Lifts the limit left by the loop, so the next failure comes from README and not from memory.
  allocator_.refuseAfter(1000);
  EXPECT_EQ(ZOMDirScan_BuildTree(&tree, allocator_.get(), kZOMDirScanNoExtension,
                                 dir_.path().c_str(), "*"),
            kNotFound)
      << "README below fails the whole tree";
  EXPECT_EQ(tree, nullptr);
  EXPECT_EQ(allocator_.live(), 0u);
}

}  // namespace
}  // namespace zomdirscantest
