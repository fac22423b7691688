/*
 * Runs the ZOMPal folder and file calls against real files in a temporary directory and checks
 * both the result code and what is left on disk. Codes are compared as plain numbers: 1 is
 * success, while the others depend on the call, so 0, 8, 13 and 88 have to be read beside the
 * operation that gives them. Tests build their files, make the call, then look at the directory
 * again. Directory order is not fixed, so listings are sorted before their names are compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "NarrowString.h"
#include "ZOMPal.h"
#include "ZOMPalFaultHook.h"
#include "engine/base/ZOMPalTestSupport.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "zomsystem/zomstrings.h"

namespace {

using paltest::entries;
using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;

class ZOMPalFoldersTest : public ::testing::Test {
 protected:
  ZOMPalContext context_;
  zomtest::TempDir dir_;
};

// Walks the list through the iterator's ops table. value() yields the address of the slot holding
// the name pointer, hence the char** and the dereference. Names are copied, so the result stays
// valid after ZOMList_Destroy.
std::vector<std::string> namesOf(ZOMList* list) {
  std::vector<std::string> names;
  ZOMListIterator it;
  ZOMListIterator end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  for (; !it.ops->equals(&it, &end); it.ops->next(&it)) {
    names.emplace_back(*static_cast<char**>(it.ops->value(&it)));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ZOMPalFoldersTest, FolderQueries) {
  writeFile(dir_ / "file", "x");
  // The answer is not a boolean: 1 is a folder, 88 is a missing path or a plain file, and 0 is a
  // failed query. Testing it for non-zero would take 88 as found.
  EXPECT_EQ(ZOMPal_FolderExists(&context_, dir_.path().c_str()), 1);
  EXPECT_EQ(ZOMPal_FolderExists(&context_, (dir_ / "missing").c_str()), 88);
  EXPECT_EQ(ZOMPal_FolderExists(&context_, (dir_ / "file").c_str()), 88);
  // A single name of 5000 characters is beyond what common file systems accept, so the lookup
  // fails with an error instead of finding nothing.
  const std::string tooLong = dir_ / std::string(5000, 'a');
  EXPECT_EQ(ZOMPal_FolderExists(&context_, tooLong.c_str()), 0) << "the query itself failed";
  EXPECT_EQ(ZOMPal_FolderExists(&context_, nullptr), 0);
  EXPECT_TRUE(ZOMPal_FileExists(&context_, (dir_ / "file").c_str()));
  EXPECT_FALSE(ZOMPal_FileExists(&context_, dir_.path().c_str()));
  EXPECT_FALSE(ZOMPal_FileExists(&context_, nullptr));
}

TEST_F(ZOMPalFoldersTest, ListingGivesTheMatchingFileNames) {
  std::filesystem::create_directory(dir_ / "sub");
  writeFile(dir_ / "a.vqd", "");
  writeFile(dir_ / "b.VQD", "");
  writeFile(dir_ / "c.txt", "");
  writeFile(dir_ / "noext", "");
  writeFile(dir_ / "sub/d.vqd", "");
  ZOMList* list = nullptr;
  uint32_t count = 0;
  // "*.*" needs a dot in the name, so "noext" is left out. The folder "sub" is not listed and its
  // "d.vqd" is not reached, which leaves three names.
  EXPECT_EQ(ZOMPal_ListFiles(&context_, dir_.path().c_str(), "*.*", &list, &count), 1);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"a.vqd", "b.VQD", "c.txt"}));
  // The caller owns the list and destroys it before the same variable receives the next one.
  ZOMList_Destroy(&list);

  // Pattern matching respects case here, so "b.VQD" is left out, unlike in ZOMPal_HasSuffix, which
  // accepts "dict.TRN" for ".trn".
  EXPECT_EQ(ZOMPal_ListFiles(&context_, dir_.path().c_str(), "*.vqd", &list, &count), 1);
  EXPECT_EQ(namesOf(list), std::vector<std::string>{"a.vqd"});
  ZOMList_Destroy(&list);
}

TEST_F(ZOMPalFoldersTest, ListingResults) {
  writeFile(dir_ / "a.txt", "");
  ZOMList* list = nullptr;
  // Starts at a non-zero value so that the 0 checked below proves the call wrote it.
  uint32_t count = 9;
  const char* folder = dir_.path().c_str();
  EXPECT_EQ(ZOMPal_ListFiles(&context_, folder, "*.bin", &list, &count), 8);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(count, 0u);
  // An unreadable folder gives 0, which keeps it apart from 8 for a folder without matches and 13
  // for a null argument.
  EXPECT_EQ(ZOMPal_ListFiles(&context_, (dir_ / "missing").c_str(), "*.*", &list, &count), 0);
  EXPECT_EQ(ZOMPal_ListFiles(&context_, nullptr, "*.*", &list, &count), 13);
  EXPECT_EQ(ZOMPal_ListFiles(&context_, folder, nullptr, &list, &count), 13);
  EXPECT_EQ(ZOMPal_ListFiles(&context_, folder, "*.*", nullptr, &count), 13);
  EXPECT_EQ(ZOMPal_ListFiles(&context_, folder, "*.*", &list, nullptr), 13);
}

TEST_F(ZOMPalFoldersTest, ListingIntoArrayNeverWritesMoreNamesThanBuffers) {
  for (const char* name : {"a.dic", "b.dic", "c.dic"}) writeFile(dir_ / name, "");
  // All three buffers are filled with '#', but the first call is offered only two. The third must
  // still hold nothing but the filler afterwards.
  std::vector<std::string> storage(3, std::string(kZOMPalPathCapacity, '#'));
  char* names[3] = {storage[0].data(), storage[1].data(), storage[2].data()};
  uint32_t count = 0;
  // Three files match and two buffers are offered: the call still returns 1, with a count of 2.
  // The result code alone does not tell a caller that names were dropped.
  EXPECT_EQ(ZOMPal_ListFilesToArray(&context_, dir_.path().c_str(), "*.dic", names, 2, &count), 1);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(storage[2], std::string(kZOMPalPathCapacity, '#'));
  std::vector<std::string> listed = {names[0], names[1]};
  // Which two files come first depends on directory order, so only the length is checked; every
  // candidate has 5 characters.
  for (const auto& name : listed) EXPECT_EQ(name.size(), 5u);

  EXPECT_EQ(ZOMPal_ListFilesToArray(&context_, dir_.path().c_str(), "*.dic", names, 3, &count), 1);
  EXPECT_EQ(count, 3u);
  listed = {names[0], names[1], names[2]};
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"a.dic", "b.dic", "c.dic"}));
  EXPECT_EQ(ZOMPal_ListFilesToArray(&context_, dir_.path().c_str(), "*.x", names, 3, &count), 8);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ZOMPal_ListFilesToArray(&context_, dir_.path().c_str(), "*", nullptr, 3, &count), 13);
}

TEST_F(ZOMPalFoldersTest, RecursiveListingGivesFullPaths) {
  std::filesystem::create_directories(dir_ / "a/b");
  writeFile(dir_ / "top.dic", "");
  writeFile(dir_ / "a/mid.dic", "");
  writeFile(dir_ / "a/b/deep.dic", "");
  writeFile(dir_ / "a/b/other.txt", "");
  std::vector<NarrowString*> paths;
  EXPECT_EQ(ZOMPal_ListFilesRecursive(&context_, dir_.path().c_str(), "*.dic", &paths), 1);
  std::vector<std::string> texts;
  // The caller owns the NarrowString objects, so each is deleted once its text is copied.
  for (NarrowString* path : paths) {
    texts.emplace_back(path->cStr(), path->length());
    delete path;
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{dir_ / "a/b/deep.dic", dir_ / "a/mid.dic",
                                             dir_ / "top.dic"}));
  // Drops the pointers just deleted; the final check that failed calls add nothing also needs an
  // empty vector to start from.
  paths.clear();
  EXPECT_EQ(ZOMPal_ListFilesRecursive(&context_, dir_.path().c_str(), "*.x", &paths), 8);
  EXPECT_EQ(ZOMPal_ListFilesRecursive(&context_, (dir_ / "none").c_str(), "*", &paths), 0);
  EXPECT_EQ(ZOMPal_ListFilesRecursive(&context_, dir_.path().c_str(), "*", nullptr), 13);
  EXPECT_TRUE(paths.empty());
}

TEST_F(ZOMPalFoldersTest, SuffixTests) {
  // The length column is the suffix length handed to the call. The text must be longer than the
  // suffix: ".trn" against ".trn" fails at 4 to 4, and an empty suffix fits "abc" but not an empty
  // text. In the last row the final 4 characters, ".trn", are compared with the shorter ".t" and
  // differ.
  const struct {
    const char* text;
    const char* suffix;
    uint32_t length;
    bool expected;
  } cases[] = {
      {"dict.TRN", ".trn", 4, true},
      {".trn", ".trn", 4, false},
      {"a.trn", ".trn", 4, true},
      {"a.trx", ".trn", 4, false},
      {"tr", ".trn", 4, false},
      {"abc", "", 0, true},
      {"", "", 0, false},
      {"a.trn", ".t", 4, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZOMPal_HasSuffix(c.text, c.suffix, c.length), c.expected)
        << c.text << " " << c.suffix;
  }
  EXPECT_FALSE(ZOMPal_HasSuffix(nullptr, ".trn", 4));

  uint32_t length = 0;
  EXPECT_STREQ(ZOMPal_GetPatternSuffix("name*.vqd", &length), ".vqd");
  EXPECT_EQ(length, 4u);
  // The suffix is what follows the last star, so "a*b*.x" gives ".x". With no star, or nothing
  // after it, the result is null.
  EXPECT_STREQ(ZOMPal_GetPatternSuffix("a*b*.x", &length), ".x");
  EXPECT_EQ(ZOMPal_GetPatternSuffix("name*", &length), nullptr);
  EXPECT_EQ(ZOMPal_GetPatternSuffix("name.vqd", &length), nullptr);
  EXPECT_EQ(ZOMPal_GetPatternSuffix(nullptr, &length), nullptr);
}

TEST_F(ZOMPalFoldersTest, CreatingAndRemovingFolders) {
  const std::string nested = dir_ / "a/b/c";
  // Missing parents are created too: neither "a" nor "a/b" exists before this call.
  EXPECT_EQ(ZOMPal_CreateFolder(&context_, nested.c_str()), 1);
  EXPECT_EQ(ZOMPal_CreateFolder(&context_, nested.c_str()), 1) << "already there";
  writeFile(dir_ / "file", "");
  EXPECT_EQ(ZOMPal_CreateFolder(&context_, (dir_ / "file").c_str()), 10) << "a file is in the way";
  EXPECT_EQ(ZOMPal_CreateFolder(&context_, nullptr), 13);
  // A path of exactly kZOMPalPathCapacity characters leaves no room for the terminator and is
  // refused.
  EXPECT_EQ(ZOMPal_CreateFolder(&context_, std::string(kZOMPalPathCapacity, 'a').c_str()), 13);

  EXPECT_EQ(ZOMPal_RemoveEmptyFolder(&context_, (dir_ / "a").c_str()), 32) << "not empty";
  // Removes only "c". Its parents stay, and the file written into "a/b" below relies on that.
  EXPECT_EQ(ZOMPal_RemoveEmptyFolder(&context_, nested.c_str()), 1);
  EXPECT_EQ(ZOMPal_RemoveEmptyFolder(&context_, nullptr), 18);

  writeFile(dir_ / "a/b/x", "");
  // Unlike ZOMPal_RemoveEmptyFolder, this takes the whole tree, including the file just put in
  // "a/b".
  EXPECT_EQ(ZOMPal_DeleteFolder(&context_, (dir_ / "a").c_str()), 1);
  EXPECT_FALSE(pathExists(dir_ / "a"));
  EXPECT_EQ(ZOMPal_DeleteFolder(&context_, (dir_ / "a").c_str()), 1) << "missing counts as done";
}

TEST_F(ZOMPalFoldersTest, DeletingFiles) {
  const std::string path = dir_ / "ro.dat";
  writeFile(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0440), 0);
  // POSIX lets a file be unlinked whatever its own mode, as long as its directory is writable, so
  // 104 comes from a check the call makes itself. The last argument, 1 below, lifts that refusal.
  EXPECT_EQ(ZOMPal_DeleteFile(&context_, path.c_str(), 0), 104);
  EXPECT_TRUE(pathExists(path));
  EXPECT_EQ(ZOMPal_DeleteFile(&context_, path.c_str(), 1), 1);
  EXPECT_FALSE(pathExists(path));
  EXPECT_EQ(ZOMPal_DeleteFile(&context_, path.c_str(), 0), 1) << "already missing";
  EXPECT_EQ(ZOMPal_DeleteFile(&context_, nullptr, 0), 13);
}

TEST_F(ZOMPalFoldersTest, RenamingFiles) {
  writeFile(dir_ / "a", "A");
  writeFile(dir_ / "b", "B");
  // With 0 as last argument an existing target blocks the rename, although a POSIX rename would
  // replace it. The source survives the refusal, since the next call renames it.
  EXPECT_EQ(ZOMPal_RenameFile(&context_, (dir_ / "a").c_str(), (dir_ / "b").c_str(), 0), 105);
  EXPECT_EQ(readFile(dir_ / "b"), "B");
  EXPECT_EQ(ZOMPal_RenameFile(&context_, (dir_ / "a").c_str(), (dir_ / "b").c_str(), 1), 1);
  EXPECT_EQ(readFile(dir_ / "b"), "A");
  EXPECT_EQ(ZOMPal_RenameFile(&context_, nullptr, (dir_ / "b").c_str(), 1), 13);
}

TEST_F(ZOMPalFoldersTest, CopyingFiles) {
  writeFile(dir_ / "from", "new");
  writeFile(dir_ / "to", "old");
  ASSERT_EQ(chmod((dir_ / "to").c_str(), 0440), 0);
  // The flag works the other way round from ZOMPal_RenameFile: here 1 refuses an existing target
  // and 0 replaces it.
  EXPECT_EQ(ZOMPal_CopyFile(&context_, (dir_ / "from").c_str(), (dir_ / "to").c_str(), 1), 12);
  EXPECT_EQ(readFile(dir_ / "to"), "old");
  EXPECT_EQ(ZOMPal_CopyFile(&context_, (dir_ / "from").c_str(), (dir_ / "to").c_str(), 0), 1)
      << "a read-only target is made writable and replaced";
  EXPECT_EQ(readFile(dir_ / "to"), "new");
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "to").c_str(), &info), 0);
  // The old 0440 is not restored after the replacement; the mask strips the file type bits from
  // st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0770u);
  EXPECT_EQ(ZOMPal_CopyFile(&context_, (dir_ / "none").c_str(), (dir_ / "x").c_str(), 0), 13);
  EXPECT_EQ(ZOMPal_CopyFile(&context_, nullptr, (dir_ / "x").c_str(), 0), 13);
}

// Each file and folder operation asks the fault hook once before it runs; failed there, it
// answers as the system's failure would and changes nothing.
TEST_F(ZOMPalFoldersTest, FaultHookFailsEachFileAndFolderOperation) {
  writeFile(dir_ / "a", "A");
  ASSERT_EQ(mkdir((dir_ / "d").c_str(), 0770), 0);
  // Each row holds the step to fail, the code expected for it, and the call. The calls are wrapped
  // in lambdas so that they run in the loop, while the injector is installed.
  const struct {
    ZOMPalStep step;
    EngineResult result;
    std::function<EngineResult()> run;
  } cases[] = {
      {ZOMPalStep::kCreateFolder, 10,
       [&] { return ZOMPal_CreateFolder(&context_, (dir_ / "new").c_str()); }},
      {ZOMPalStep::kDeleteFolder, 32,
       [&] { return ZOMPal_DeleteFolder(&context_, (dir_ / "d").c_str()); }},
      {ZOMPalStep::kDeleteFile, 13,
       [&] { return ZOMPal_DeleteFile(&context_, (dir_ / "a").c_str(), 1); }},
      {ZOMPalStep::kRenameFile, 62,
       [&] { return ZOMPal_RenameFile(&context_, (dir_ / "a").c_str(), (dir_ / "b").c_str(), 1); }},
      {ZOMPalStep::kCopyFile, 12,
       [&] { return ZOMPal_CopyFile(&context_, (dir_ / "a").c_str(), (dir_ / "c").c_str(), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zomtest::stepName(c.step));
    {
      // The inner block ends the injector's life, and with it the hook, before the folder is
      // examined.
      zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook> faults({c.step});
      EXPECT_EQ(c.run(), c.result);
      // Exactly one entry shows that the operation asked the hook once and passed through no other
      // step.
      EXPECT_EQ(faults.seen(), std::vector<ZOMPalStep>{c.step});
    }
    // No "new", "b" or "c" has appeared and "a" and "d" are still there, so each row starts from
    // the same files.
    EXPECT_EQ(entries(dir_.path()), (std::vector<std::string>{"a", "d"}));
  }
}

TEST_F(ZOMPalFoldersTest, TemporaryFolderComesFromTheSystemContext) {
  char buffer[kZOMPalPathCapacity];
  // The order matters: the call is tried with no system context, then with a context whose folder
  // is unset, and only then with a folder in place.
  EXPECT_EQ(ZOMPal_GetTempFolder(&context_, buffer, sizeof buffer), 13) << "no context";
  zomtest::ScopedSystemContext system;
  EXPECT_EQ(ZOMPal_GetTempFolder(&context_, buffer, sizeof buffer), 13) << "no folder set";
  ZOMStrings_Copy8(system.get()->tempDirectory, sizeof system.get()->tempDirectory, "/data/tmp");
  EXPECT_EQ(ZOMPal_GetTempFolder(&context_, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "/data/tmp");
  // "/data/tmp" has 9 characters and needs 10 bytes with its terminator, so a size of 9 is one
  // short.
  EXPECT_EQ(ZOMPal_GetTempFolder(&context_, buffer, 9), 13) << "does not fit";
  EXPECT_EQ(ZOMPal_GetTempFolder(&context_, nullptr, 9), 13);
}

}  // namespace
