// The engine core's folders and saves: the user-data folder, user file copies, path limits and
// the saves that do nothing without a user-data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "support/ZOMTempDir.h"

namespace {

// Drives the core through changes of its user-data folder and checks the paths it reports and the
// files it copies or saves. The order of calls matters: initialize comes first, then
// changeDataFolder picks the user-data folder, and only then do user file copies and folder
// defaults have a place to work in. The tests lay out a profile folder with its four subfolders
// before they switch to it. All paths lie under one temporary folder, which doubles as the data
// folder given to initialize.
class CoreFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    // The settings keep only a pointer, so the text is a fixture member that lives as long as they
    // do.
    settings_.keyMapFolder = keyMapFolder_.c_str();
    settings_.flatLayout = 0;
  }
  std::string path(const std::string& name) const { return dir_ / name; }
  void initialize() {
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
  }
  void makeProfileFolder(const std::string& folder) {
    for (const char* sub : {"Dictionaries", "TranslationDictionaries", "Context", "Links"})
      std::filesystem::create_directories(folder + "/" + sub);
  }

  // Declared first because keyMapFolder_ is built from it during construction.
  zomtest::TempDir dir_;
  std::string keyMapFolder_ = dir_ / "Lang";
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
};

TEST_F(CoreFolderTest, FolderPathsStopShortOf4096Bytes) {
  struct Case {
    size_t parentLength;
    EngineResult result;
  } cases[] = {{4090, kResultSuccess}, {4091, kResultPathTooLong}};
  for (const Case& c : cases) {
    // A fresh string for each case, so the length checked below cannot be left over from the case
    // before.
    NarrowString built;
    // parent + "/" + "abcd": 4095 bytes fit, 4096 do not; the text is handed over either way.
    EXPECT_EQ(core_.buildFolderPath(std::string(c.parentLength, 'p').c_str(), "abcd", &built),
              c.result)
        << c.parentLength;
    // Holds for the refused case too: 4091 + 5 = 4096 characters are handed over although the
    // result is kResultPathTooLong.
    EXPECT_EQ(built.length(), c.parentLength + 5);
  }
  NarrowString built;
  // An empty parent and a null one are told apart by their results.
  EXPECT_EQ(core_.buildFolderPath("", "abcd", &built), kResultBadArgument);
  EXPECT_EQ(core_.buildFolderPath(nullptr, "abcd", &built), kResultMissingObject);
}

TEST_F(CoreFolderTest, ChangeDataFolderNeedsAnInitialisedCoreAndDefaultsToQVRProfile) {
  EXPECT_EQ(core_.changeDataFolder(nullptr), kResultNotInitialised);
  initialize();
  makeProfileFolder(path("QVRProfile"));
  ASSERT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
  NarrowString folder;
  ASSERT_EQ(core_.getDataFolder(&folder), kResultSuccess);
  EXPECT_EQ(std::string(folder.cStr()), path("QVRProfile"));
  // Falling back to the default folder leaves the key map folder as it was at creation; naming a
  // folder explicitly, as below, moves it to that folder's "Lang".
  EXPECT_EQ(std::string(core_.settings().keyMapFolder), path("Lang"));

  makeProfileFolder(path("other"));
  ASSERT_EQ(core_.changeDataFolder(path("other").c_str()), kResultSuccess);
  ASSERT_EQ(core_.getDataFolder(&folder), kResultSuccess);
  EXPECT_EQ(std::string(folder.cStr()), path("other"));
  EXPECT_EQ(std::string(core_.settings().keyMapFolder), path("other/Lang"));

  // Closing empties the user-data folder and brings back the key map folder from creation. Asking
  // for the folder still succeeds afterwards, with an empty text.
  ASSERT_EQ(core_.close(), kResultSuccess);
  ASSERT_EQ(core_.getDataFolder(&folder), kResultSuccess);
  EXPECT_TRUE(folder.isEmpty());
  EXPECT_EQ(std::string(core_.settings().keyMapFolder), path("Lang"));
}

TEST_F(CoreFolderTest, UserFilesCopyTheirDictionariesThenTheirReadings) {
  initialize();
  makeProfileFolder(path("QVRProfile"));
  ASSERT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
  const std::string dictionaries = path("QVRProfile/Dictionaries");
  struct Case {
    const char* name;
    bool withUserFile;
  } cases[] = {{"with a user dictionary", true}, {"readings alone", false}};
  for (const Case& c : cases) {
    const std::string from = path(std::string("from ") + c.name);
    std::filesystem::create_directories(from);
    if (c.withUserFile) zomtest::writeFile(from + "/User.vqu", "words");
    zomtest::writeFile(from + "/User.iv", "readings");
    zomtest::writeFile(from + "/engUS.vqd", "not a user file");
    // Both targets are removed first, or the User.vqu copied in the first case would still be
    // there in the second, which expects none.
    std::filesystem::remove(dictionaries + "/User.vqu");
    std::filesystem::remove(dictionaries + "/User.iv");
    ASSERT_EQ(core_.copyUserFilesFrom(from.c_str()), kResultSuccess) << c.name;
    EXPECT_EQ(zomtest::pathExists(dictionaries + "/User.vqu"), c.withUserFile) << c.name;
    EXPECT_EQ(zomtest::readFile(dictionaries + "/User.iv"), "readings") << c.name;
    EXPECT_FALSE(zomtest::pathExists(dictionaries + "/engUS.vqd")) << c.name;
  }
  // Neither "backup" nor "user" exists yet, so two levels have to be created. The files copied are
  // those the last case left behind, which means the readings alone.
  const std::string to = path("backup/user");
  ASSERT_EQ(core_.copyUserFilesTo(to.c_str()), kResultSuccess) << "a missing target is created";
  EXPECT_EQ(zomtest::readFile(to + "/User.iv"), "readings");
  EXPECT_EQ(core_.copyUserFilesFrom(path("missing").c_str()), 30);
  // A null source gives the same result as a folder that does not exist, not kResultMissingObject.
  EXPECT_EQ(core_.copyUserFiles(nullptr, to.c_str()), 30);
}

TEST_F(CoreFolderTest, SavesDoNothingWithoutAUserDataFolder) {
  // changeDataFolder is left out on purpose: the core is initialised but has no user-data folder.
  initialize();
  EXPECT_EQ(core_.saveUserData(1), kResultSuccess);
  EXPECT_EQ(core_.saveCaches(), kResultSuccess);
  EXPECT_EQ(core_.saveProfile(), kResultSuccess);
  EXPECT_FALSE(zomtest::pathExists(path("Profile.vqa")));
  // The saves must not create the default folder by themselves either.
  EXPECT_FALSE(zomtest::pathExists(path("QVRProfile")));
}

TEST_F(CoreFolderTest, FolderDefaultsLieUnderTheUserDataAndDataFolders) {
  initialize();
  makeProfileFolder(path("QVRProfile"));
  ASSERT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
  ASSERT_EQ(core_.resetFolderDefaults(), kResultSuccess);
  const CoreSettings& settings = core_.settings();
  EXPECT_EQ(settings.installKind, 9);
  // Unlike changeDataFolder(nullptr), which kept "Lang" in the data folder, the reset moves the
  // key map folder under the user-data folder.
  EXPECT_EQ(std::string(settings.keyMapFolder), path("QVRProfile/Lang"));
  EXPECT_EQ(std::string(settings.folderSet.paths[1]), path("QVRProfile/Help"));
  EXPECT_EQ(std::string(settings.folderSet.paths[2]), path("QVRProfile/Help/QuorvelHelpImages"));
  // Paths 3 and 4 stay with the data folder, while 1 and 2 above follow the user-data folder.
  EXPECT_EQ(std::string(settings.folderSet.paths[3]), path("Lang"));
  EXPECT_EQ(std::string(settings.folderSet.paths[4]), path("Lang"));
}

}  // namespace
