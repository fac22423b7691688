/*
 * Drives a ContextFileManager against a temporary folder: opening it on a root, listing, adding
 * and removing named sets, building file paths and copying the three files of a set. Results are
 * compared as plain numbers: here 1 is success, 8 an absent source file, 13 an empty string, 18 a
 * null argument or a closed manager, 31 a folder that cannot be made, 33 a path too long and 37 a
 * set not in the list. Opening fixes the folder that set paths start with, while path building and
 * copying take their folders as arguments and run here without an open.
 */
#include "engine/context/ContextFileManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineStatus.h"
#include "support/ZOMTempDir.h"

namespace {

using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;

class ContextFileManagerTest : public ::testing::Test {
 protected:
  // Reports are queued outside the manager, so the queue is emptied on both sides of a test;
  // otherwise oldestReport could return one left by an earlier test.
  ContextFileManagerTest() { clearStatusQueue(); }
  ~ContextFileManagerTest() override { clearStatusQueue(); }

  static EngineStatusRecord oldestReport() {
    EngineStatusRecord record{};
    peekStatusReport(&record);
    return record;
  }

  // An absent set gives an empty vector, so the caller's comparison fails instead of a null
  // pointer being read. EXPECT is used because ASSERT cannot return from a function that has a
  // value.
  std::vector<std::string> userPaths() {
    ContextFileSet* set = nullptr;
    EXPECT_EQ(manager_.userSet(&set), 1);
    if (set == nullptr) return {};
    return {set->paths[0].cStr(), set->paths[1].cStr(), set->paths[2].cStr()};
  }

  // Declared before the manager, so the folder is destroyed after it.
  zomtest::TempDir dir_;
  ContextFileManager manager_;
};

TEST_F(ContextFileManagerTest, OpensOnTheRootOrItsContextSubfolder) {
  ASSERT_EQ(manager_.open(dir_.path().c_str(), 0, 0), 1);
  EXPECT_EQ(std::string(manager_.folderPath()), dir_.path());
  EXPECT_EQ(userPaths(), (std::vector<std::string>{dir_ / "User_0.vqc", dir_ / "User_1.vqc",
                                                   dir_ / "User_2.vqc"}));

  // No close comes between the opens: the second one has to replace both the folder and the user
  // set's paths.
  ASSERT_EQ(manager_.open(dir_.path().c_str(), 1, 1), 1);
  const std::string folder = dir_ / "Context";
  EXPECT_EQ(std::string(manager_.folderPath()), folder);
  EXPECT_TRUE(pathExists(folder)) << "made by the open";
  EXPECT_EQ(userPaths(), (std::vector<std::string>{folder + "/User_0.vqc", folder + "/User_1.vqc",
                                                   folder + "/User_2.vqc"}));
}

TEST_F(ContextFileManagerTest, FailedOpenLeavesTheManagerClosed) {
  const std::string blocked = dir_ / "file";
  writeFile(blocked, "not a folder");
  // The first root has 1 + 4087 = 4088 bytes and "/Context" adds 8, which makes 4096. The second
  // lies below a regular file, so no folder can be created there.
  struct Case {
    const char* name;
    std::string root;
    uint8_t create;
    EngineResult expected;
  } cases[] = {
      {"a folder of exactly 4096 bytes", "/" + std::string(4087, 'r'), 0, 33},
      {"a folder that cannot be made", blocked + "/below", 1, 31},
      {"an empty root", "", 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an open manager, so a failed open must also drop the folder and user
    // set of the one before it.
    ASSERT_EQ(manager_.open(dir_.path().c_str(), 0, 0), 1);
    EXPECT_EQ(manager_.open(c.root.c_str(), c.create, 1), c.expected);
    EXPECT_STREQ(manager_.folderPath(), "");
    ContextFileSet* set = nullptr;
    EXPECT_EQ(manager_.userSet(&set), 18);
    // 18 rather than 37: a closed manager is told apart from an open one without the set.
    EXPECT_EQ(manager_.findSet("engUS", &set), 18);
  }
  EXPECT_EQ(manager_.open(nullptr, 0, 0), 18);
}

TEST_F(ContextFileManagerTest, TooLongPathsAreReportedWithThePath) {
  const std::string root = "/" + std::string(4087, 'r');
  ASSERT_EQ(manager_.open(root.c_str(), 0, 1), 33);
  const EngineStatusRecord report = oldestReport();
  EXPECT_EQ(report.statusCode, 33u);
  EXPECT_EQ(report.moduleId, kStatusModuleContextFiles);
  // The report carries the whole folder path that was refused, with the subfolder added, not the
  // root as passed in.
  EXPECT_EQ(std::string(report.text1), root + "/Context");
}

TEST_F(ContextFileManagerTest, UserSetFailureKeepsTheManagerOpenWithoutIt) {
  // "/User_0.vqc" adds 11 bytes: a 4084-byte folder makes a 4095-byte path.
  const std::string root = "/" + std::string(4083, 'r');
  // The folder itself is accepted at 4084 bytes, although it does not exist and is not to be
  // created. The failure comes from the user set's file paths, so the folder and an empty set list
  // remain usable.
  EXPECT_EQ(manager_.open(root.c_str(), 0, 0), 33);
  EXPECT_EQ(std::string(manager_.folderPath()), root);
  ContextFileSet* set = nullptr;
  EXPECT_EQ(manager_.userSet(&set), 18);
  ContextFileSetList* list = nullptr;
  EXPECT_EQ(manager_.setList(&list), 1);
  EXPECT_TRUE(list->sets.empty());
}

TEST_F(ContextFileManagerTest, BuiltPathsMayBeUpTo4094Bytes) {
  struct Case {
    size_t folderLength;
    EngineResult expected;
  } cases[] = {{4094 - 10, 1}, {4095 - 10, 33}, {4096 - 10, 33}};
  for (const Case& c : cases) {
    // folder + "/eng_0.vqc" is the folder and 10 bytes.
    const std::string folder = "/" + std::string(c.folderLength - 1, 'f');
    NarrowString path;
    // The manager has not been opened, so the folder comes from the argument alone. A total of
    // 4094 bytes passes; 4095 and 4096 do not.
    const EngineResult result = manager_.buildContextFilePath("eng", folder.c_str(), 0, &path);
    EXPECT_EQ(result, c.expected) << c.folderLength + 10 << "-byte path";
    if (result == 1) {
      EXPECT_EQ(path.length(), c.folderLength + 10);
      EXPECT_EQ(std::string(path.cStr()), folder + "/eng_0.vqc");
    } else {
      EXPECT_TRUE(path.isEmpty());
    }
  }
  NarrowString path;
  EXPECT_EQ(manager_.buildContextFilePath("", "/f", 0, &path), 13);
  EXPECT_EQ(manager_.buildContextFilePath("eng", "", 0, &path), 13);
  EXPECT_EQ(manager_.buildContextFilePath(nullptr, "/f", 0, &path), 18);
  EXPECT_EQ(manager_.buildContextFilePath("eng", "/f", 0, nullptr), 18);
}

TEST_F(ContextFileManagerTest, SetsAreFoundIgnoringCaseButNeverTheUserSet) {
  ASSERT_EQ(manager_.open(dir_.path().c_str(), 0, 1), 1);
  ContextFileSet* first = nullptr;
  ContextFileSet* again = nullptr;
  ASSERT_EQ(manager_.findOrAddSet("engcn", &first), 1);
  ASSERT_EQ(manager_.findOrAddSet("ENGCN", &again), 1);
  EXPECT_EQ(first, again);
  // The set keeps the spelling it was first added with; the lookup as "ENGCN" did not rename its
  // files.
  EXPECT_EQ(std::string(first->paths[2].cStr()), dir_ / "Context/engcn_2.vqc");
  ContextFileSetList* list = nullptr;
  ASSERT_EQ(manager_.setList(&list), 1);
  // One set, although the user set exists too: that one is kept outside the list.
  EXPECT_EQ(list->sets.size(), 1u);

  ContextFileSet* found = nullptr;
  EXPECT_EQ(manager_.findSet("User", &found), 37);
  EXPECT_EQ(manager_.removeSet("user"), 37);
  ContextFileSet* user = nullptr;
  ASSERT_EQ(manager_.userSet(&user), 1);
  ContextFileSet* named = nullptr;
  ASSERT_EQ(manager_.findOrAddSet("User", &named), 1);
  EXPECT_NE(named, user) << "a set named User is another set";
  // The list pointer fetched before this addition is read again, so it must stay valid while sets
  // are added.
  EXPECT_EQ(list->sets.size(), 2u);
}

TEST_F(ContextFileManagerTest, RemovingASetKeepsTheOrderOfTheOthers) {
  ASSERT_EQ(manager_.open(dir_.path().c_str(), 0, 0), 1);
  ContextFileSet* set = nullptr;
  for (const char* name : {"engUS", "korKR", "engUK"}) {
    ASSERT_EQ(manager_.findOrAddSet(name, &set), 1);
  }
  // Matching ignores case here as well, and the second removal finds nothing left.
  EXPECT_EQ(manager_.removeSet("KORkr"), 1);
  EXPECT_EQ(manager_.removeSet("korKR"), 37);
  ContextFileSetList* list = nullptr;
  ASSERT_EQ(manager_.setList(&list), 1);
  ASSERT_EQ(list->sets.size(), 2u);
  EXPECT_STREQ(list->sets[0]->name.cStr(), "engUS");
  EXPECT_STREQ(list->sets[1]->name.cStr(), "engUK");
  EXPECT_EQ(manager_.removeSet(nullptr), 18);
  ASSERT_EQ(manager_.close(), 1);
  EXPECT_EQ(manager_.findSet("engUS", &set), 18) << "closed, not absent";
}

TEST_F(ContextFileManagerTest, CopiesWithAndWithoutMissingFilesAllowed) {
  const std::string from = dir_ / "from";
  std::filesystem::create_directories(from);
  writeFile(from + "/engUS_0.vqc", "words");
  writeFile(from + "/engUS_2.vqc", "triples");
  struct Case {
    uint8_t mustExist;
    EngineResult expected;
    // Files are copied in index order and file 1 is absent. The strict copy stops there, so file 0
    // stays copied and file 2 is never reached; the lenient copy skips file 1 and goes on to file
    // 2.
    std::vector<bool> copied;
  } cases[] = {{1, 8, {true, false, false}}, {0, 1, {true, false, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mustExist ? "must exist" : "may be missing");
    const std::string to = dir_ / (c.mustExist ? "strict" : "lenient");
    std::filesystem::create_directories(to);
    writeFile(to + "/engUS_0.vqc", "old words");
    EXPECT_EQ(manager_.copyContextFiles("engUS", from.c_str(), to.c_str(), c.mustExist),
              c.expected);
    for (int i = 0; i < 3; ++i) {
      const std::string target = to + "/engUS_" + std::to_string(i) + ".vqc";
      EXPECT_EQ(pathExists(target), c.copied[i]) << target;
    }
    // This holds for the failed copy too: what was replaced before the error is not restored.
    EXPECT_EQ(readFile(to + "/engUS_0.vqc"), "words") << "the target is replaced";
  }
  EXPECT_EQ(manager_.copyContextFiles("engUS", "", from.c_str(), 0), 13);
  EXPECT_EQ(manager_.copyContextFiles(nullptr, from.c_str(), from.c_str(), 0), 18);
}

TEST_F(ContextFileManagerTest, CopiesAcceptPathsOfUpTo4095Bytes) {
  // Missing sources are skipped, so only the path limit decides the result.
  for (const auto& [length, expected] : {std::pair<size_t, EngineResult>{4095, 1}, {4096, 33}}) {
    // The folder has length - 12 bytes, so 4083 gives a path of 4095, one byte more than
    // buildContextFilePath accepts.
    const std::string folder = "/" + std::string(length - 12 - 1, 'f');  // + "/engUS_0.vqc"
    EXPECT_EQ(manager_.copyContextFiles("engUS", folder.c_str(), dir_.path().c_str(), 0), expected)
        << length << "-byte source";
    // The source folder is empty, yet a target path of 4096 bytes is refused: its length is
    // checked even when there is nothing to copy.
    EXPECT_EQ(manager_.copyContextFiles("engUS", dir_.path().c_str(), folder.c_str(), 0), expected)
        << length << "-byte target";
  }
}

}  // namespace
