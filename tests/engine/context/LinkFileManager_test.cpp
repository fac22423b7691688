/*
 * Exercises LinkFileManager on real files in a temporary directory. The fixture makes a Links
 * folder there, and the tests write link images into it, open the manager on it and compare result
 * codes, entries and files on disk. Opening scans the folder into a list of entries, and finding,
 * adding, removing and checking then work on that list until the manager is closed or opened
 * again. Copying takes both folders as arguments and needs no open manager. Result 1 means success
 * throughout, and the other numbers tell the kinds of failure apart.
 */
#include "engine/context/LinkFileManager.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "context/LinkFileWriter.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;

// The manager only holds the set.
class NoDictionaries : public LinkDictionarySet {
 public:
  // The finders and openers answer 37 and never 1, so a test that came to need a real dictionary
  // would fail here instead of passing by chance.
  EngineResult findDictionaryInfo(uint8_t, const char**, uint8_t, uint8_t) override { return 37; }
  EngineResult findDictionaryByName(const char*, DictionaryInfo**) override { return 37; }
  EngineResult openDictionaryByName(const char*) override { return 37; }
  EngineResult findTranslationDictionaryInfo(uint8_t, const char**, uint8_t) override { return 37; }
  EngineResult findTranslationDictionaryByName(const char*, DictionaryInfo**) override {
    return 37;
  }
  EngineResult openTranslationDictionaryByName(const char*) override { return 37; }
  EngineResult closeAllTranslationDictionaries() override { return 1; }
  DictionaryBase* dictionaryOf(DictionaryInfo*) override { return nullptr; }
};

// Builds a link file image with a single pair. It is returned as a string because the file helpers
// compare strings, and the iterator range keeps zero bytes that a C-string constructor would stop
// at.
std::string linkImage() {
  linkfile::LinkFileContents contents;
  contents.pairs = {{makeWordId(1, 3), makeWordId(2, 2)}};
  const std::vector<uint8_t> image = linkfile::writeLinkImage(contents);
  return {image.begin(), image.end()};
}

class LinkFileManagerTest : public ::testing::Test {
 protected:
  // links_ already has its value here, because members are initialised before the constructor body
  // runs.
  LinkFileManagerTest() { std::filesystem::create_directories(links_); }

  // Returns the names in list order and checks on the way that each entry has state 1 and that its
  // path is the folder, a slash, the name and the .vql extension.
  std::vector<std::string> listedNames() {
    std::vector<LinkFileEntry*> entries;
    EXPECT_EQ(manager_.listFiles(&entries), 1);
    std::vector<std::string> names;
    for (const LinkFileEntry* entry : entries) {
      names.push_back(entry->name.cStr());
      EXPECT_EQ(entry->state, 1u);
      EXPECT_EQ(std::string(entry->path.cStr()), links_ + "/" + names.back() + ".vql");
    }
    return names;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  // Built from dir_, so it must stay declared after it.
  std::string links_ = dir_ / "Links";
  // The manager keeps a pointer to this set, so it is declared first and destroyed last.
  NoDictionaries dictionaries_;
  LinkFileManager manager_;
};

// The two US names differ only in case and must give one entry. The file with nothing before its
// extension, the file with another extension and the directory named like a link file must give
// none.
TEST_F(LinkFileManagerTest, ScanListsEachNameOnceIgnoringCase) {
  writeFile(links_ + "/LinkFile_US.vql", linkImage());
  writeFile(links_ + "/linkfile_us.vql", linkImage());
  writeFile(links_ + "/LinkFile_UK.vql", linkImage());
  writeFile(links_ + "/.vql", "hidden");
  writeFile(links_ + "/notes.txt", "other");
  std::filesystem::create_directories(links_ + "/folder.vql");
  // With 1 as the last argument the manager appends /Links to the given folder, which is why the
  // parent directory is passed here. Tests that pass links_ itself use 0.
  ASSERT_EQ(manager_.open(nullptr, &dictionaries_, dir_.path().c_str(), 0, 1), 1);
  EXPECT_EQ(std::string(manager_.folderPath()), links_);
  std::vector<std::string> names = listedNames();
  ASSERT_EQ(names.size(), 2u);
  // Neither the scan order nor which of the two US spellings survives is assumed, so both the sort
  // and the check of the second name ignore case.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  EXPECT_EQ(names[0], "LinkFile_UK");
  EXPECT_EQ(strcasecmp(names[1].c_str(), "LinkFile_US"), 0);
  EXPECT_EQ(manager_.dictionarySet(), &dictionaries_);
}

TEST_F(LinkFileManagerTest, OpenMakesTheFolderOrFailsClosed) {
  const std::string other = dir_ / "data";
  // The fourth argument asks for a missing folder to be made. Neither data nor data/Links exists
  // yet, so both levels have to be created.
  ASSERT_EQ(manager_.open(nullptr, &dictionaries_, other.c_str(), 1, 1), 1);
  EXPECT_TRUE(pathExists(other + "/Links"));
  EXPECT_TRUE(listedNames().empty());
  ASSERT_EQ(manager_.open(nullptr, &dictionaries_, (dir_ / "absent").c_str(), 0, 0), 1)
      << "a missing folder lists nothing";

  const std::string tooLong = "/" + std::string(4089, 'd');  // + "/Links" is 4096 bytes
  const std::string blocked = dir_ / "file";
  // A regular file stands where the parent folder should be, so file/Links cannot be created.
  writeFile(blocked, "x");
  struct Case {
    const char* name;
    std::string folder;
    uint8_t create;
    EngineResult expected;
  } cases[] = {{"a folder of 4096 bytes", tooLong, 0, 33},
               {"a folder that cannot be made", blocked, 1, 31},
               {"an empty folder", "", 0, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a manager that is open. The empty path and the null set afterwards
    // therefore show that a failed open drops the earlier state and does not leave the old folder
    // in use.
    ASSERT_EQ(manager_.open(nullptr, &dictionaries_, links_.c_str(), 0, 0), 1);
    EXPECT_EQ(manager_.open(nullptr, &dictionaries_, c.folder.c_str(), c.create, 1), c.expected);
    EXPECT_STREQ(manager_.folderPath(), "");
    EXPECT_EQ(manager_.dictionarySet(), nullptr);
  }
  // A null set or a null folder is told apart from an empty folder name: 18 here against 13 above.
  EXPECT_EQ(manager_.open(nullptr, nullptr, links_.c_str(), 0, 0), 18);
  EXPECT_EQ(manager_.open(nullptr, &dictionaries_, nullptr, 0, 0), 18);
}

TEST_F(LinkFileManagerTest, FindsAddsAndRemovesEntries) {
  writeFile(links_ + "/LinkFile_US.vql", linkImage());
  ASSERT_EQ(manager_.open(nullptr, &dictionaries_, links_.c_str(), 0, 0), 1);
  LinkFileEntry* listed = nullptr;
  // Lookup ignores case, so a different spelling reaches the entry that the scan made.
  ASSERT_EQ(manager_.findFile("LINKFILE_us", &listed), 1);
  LinkFileEntry* again = nullptr;
  // Finding comes before adding: the same entry pointer must come back, and the list must not
  // grow.
  ASSERT_EQ(manager_.findOrAddFile("LinkFile_US", &again), 1);
  EXPECT_EQ(again, listed) << "nothing added";
  LinkFileEntry* added = nullptr;
  ASSERT_EQ(manager_.findOrAddFile("LinkFile_UK", &added), 1);
  EXPECT_EQ(std::string(added->path.cStr()), links_ + "/LinkFile_UK.vql");
  EXPECT_EQ(added->state, 1u);
  EXPECT_FALSE(pathExists(added->path.cStr())) << "an entry for a file to come";
  // The list keeps its order, with the scanned entry first and the added one behind it.
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"LinkFile_US", "LinkFile_UK"}));

  EXPECT_EQ(manager_.findOrAddFile("", &added), 13);
  // The slash and .vql take the 5 bytes that are subtracted. With a folder path of 20 bytes the
  // name has 4071, and 20 + 1 + 4071 + 4 is 4096, a length that is refused.
  const std::string longName(4096 - links_.size() - 5, 'n');  // a 4096-byte path
  EXPECT_EQ(manager_.findOrAddFile(longName.c_str(), &added), 33);
  EXPECT_EQ(listedNames().size(), 2u) << "the refused entry is discarded";

  // Removal ignores case as well. The second call finds nothing left under that name and gives 50,
  // as a plain lookup does.
  EXPECT_EQ(manager_.removeFile("linkfile_us"), 1);
  EXPECT_EQ(manager_.removeFile("LinkFile_US"), 50);
  EXPECT_EQ(manager_.findFile("LinkFile_US", &listed), 50);
  EXPECT_EQ(manager_.findFile(nullptr, &listed), 18);
  EXPECT_EQ(manager_.setPredictionCore(nullptr), 18);
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"LinkFile_UK"}));
  ASSERT_EQ(manager_.close(), 1);
  // Closing empties the list, yet listing still succeeds. Adding fails because there is no folder
  // to build a path from.
  EXPECT_TRUE(listedNames().empty());
  EXPECT_EQ(manager_.findOrAddFile("LinkFile_UK", &added), 18) << "no folder";
}

TEST_F(LinkFileManagerTest, ChecksAListedFileByLoadingIt) {
  writeFile(links_ + "/good.vql", linkImage());
  // Only the first 25 bytes are written. The scan still lists the file, so checking it gives 11,
  // the result of a failed load, and not the 50 of a name that is not listed.
  writeFile(links_ + "/cut.vql", linkImage().substr(0, 25));
  ASSERT_EQ(manager_.open(nullptr, &dictionaries_, links_.c_str(), 0, 0), 1);
  EXPECT_EQ(manager_.checkFile("good"), 1);
  EXPECT_EQ(manager_.checkFile("cut"), 11);
  EXPECT_EQ(manager_.checkFile("absent"), 50);
  EXPECT_EQ(manager_.readers().size(), 0u) << "checking loads into a list of its own";
}

TEST_F(LinkFileManagerTest, CopiesReplacingTheTarget) {
  const std::string to = dir_ / "to";
  std::filesystem::create_directories(to);
  writeFile(links_ + "/LinkFile_US.vql", linkImage());
  // The target exists with other content, so the comparison below passes only if the copy replaces
  // it.
  writeFile(to + "/LinkFile_US.vql", "old");
  EXPECT_EQ(manager_.copyLinkFile("LinkFile_US", links_.c_str(), to.c_str()), 1);
  EXPECT_EQ(readFile(to + "/LinkFile_US.vql"), linkImage());
  // No such file was written to the source folder, so this is the result for a missing source.
  EXPECT_EQ(manager_.copyLinkFile("LinkFile_UK", links_.c_str(), to.c_str()), 8);
  EXPECT_EQ(manager_.copyLinkFile("LinkFile_US", "", to.c_str()), 13);
  EXPECT_EQ(manager_.copyLinkFile(nullptr, links_.c_str(), to.c_str()), 18);
  // Makes the target path exactly 4096 bytes long. The source path would be three bytes longer
  // still, as Links has three letters more than to.
  const std::string longName(4096 - to.size() - 5, 'n');
  EXPECT_EQ(manager_.copyLinkFile(longName.c_str(), links_.c_str(), to.c_str()), 33);
}

}  // namespace
