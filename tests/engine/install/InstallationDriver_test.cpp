// The installation run: early failures leave the live folders as they were and no working
// folder behind, the short-text file, the mapping of the chain's results, and the backup kept
// after a failed restore.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "ZOMPalFaultHook.h"
#include "engine/install/InstallFixtures.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using installtest::InstallFolder;
using installtest::snapshot;

// The run itself is under test here, not the upgrade of the user data (UserDataUpgrade_test.cpp):
// the fixture's data has no context files to carry over, so the upgrade step moves nothing, and
// the restore steps put nothing back and succeed.
EngineResult nothingToDo(DataPackageInstaller*, InstallRun*) { return kResultSuccess; }

InstallationSteps runSteps() {
  InstallationSteps steps = DataPackageInstaller::defaultSteps();
  steps.upgradeUserData = nothingToDo;
  for (InstallationSteps::Step* restore :
       {&steps.restoreContextFiles, &steps.restoreDictionaries,
        &steps.restoreTranslationDictionaries, &steps.restoreLinkFiles, &steps.restoreInstallData,
        &steps.restoreProfile}) {
    *restore = nothingToDo;
  }
  return steps;
}

// Public: the table of cases below arranges the fixture through a pointer to it.
class InstallationDriverTest : public testing::Test {
 public:
  void SetUp() override {
    installer_.setInstallationSteps(runSteps());
    const std::vector<uint8_t> image = installtest::dictionaryImage(2);
    data_.put("Dictionaries/engUS.vqd", std::string(image.begin(), image.end()));
    data_.put("Context/engUS_0.vqc", "counts");
    live_ = std::make_unique<installtest::LiveManagers>(data_.path());
    // Every run saves the user dictionary first; saved here, its files are part of the live data.
    ASSERT_EQ(live_->sets.saveUserDictionary(), kResultSuccess);
    package_ = data_.writePackage("packages/p.vqp", installtest::simplePackage());
    arguments_.packageKind = 1;
    arguments_.packagePath = package_.c_str();
    arguments_.engineFolder = folder_.c_str();
    arguments_.dictionarySets = &live_->sets;
    arguments_.contextFiles = &live_->contexts;
    arguments_.linkFiles = &live_->links;
    arguments_.dictionaries = live_->dictionaries.get();
    arguments_.initRecord = &init_;
    arguments_.resourceFolders = &resources_;
  }
  void expectNoWorkingFolders() const {
    EXPECT_FALSE(zomtest::pathExists(data_ / "QVRBackup"));
    EXPECT_FALSE(zomtest::pathExists(data_ / "QVRTemp"));
  }

  InstallFolder data_;
  std::unique_ptr<installtest::LiveManagers> live_;
  std::string folder_ = data_.path();
  std::string keymaps_ = data_ / "Keyboard";
  EngineInitRecord init_{.keyMapFolder = keymaps_.c_str()};
  std::string lang_ = data_ / "Lang", help_ = data_ / "Help", images_ = data_ / "Images";
  EngineResourceFolders resources_{lang_.c_str(), help_.c_str(), keymaps_.c_str(), images_.c_str(),
                                   lang_.c_str()};
  std::string package_;
  InstallationArguments arguments_;
  DataPackageInstaller installer_;
  // The n-th folder deletion of a run fails (0: none).
  int failFolderDeletion_ = 0;
  int deletionsSeen_ = 0;
  static bool failNthDeletion(ZOMPalStep step, void* user) {
    auto* self = static_cast<InstallationDriverTest*>(user);
    return step == ZOMPalStep::kDeleteFolder && ++self->deletionsSeen_ == self->failFolderDeletion_;
  }
};

TEST_F(InstallationDriverTest, EarlyFailuresLeaveTheLiveDataAsItWas) {
  const struct {
    const char* what;
    std::function<void(InstallationDriverTest*)> arrange;
  } cases[] = {
      {"missing argument", [](auto* t) { t->arguments_.linkFiles = nullptr; }},
      {"user dictionary not saved", [](auto* t) { t->live_->sets.closeUserDictionary(); }},
      {"backup set", [](auto* t) { t->failFolderDeletion_ = 1; }},
      {"staging set", [](auto* t) { t->failFolderDeletion_ = 2; }},
      {"unpack",
       [](auto* t) {
         packagefile::Package bad = installtest::simplePackage();
         bad.revision = 3;
         t->data_.writePackage("packages/p.vqp", bad);
       }},
      {"InstallData path",
       [](auto* t) {
         t->folder_ = t->data_.path() + "/" + std::string(4096 - t->data_.path().size(), 'f');
         t->arguments_.engineFolder = t->folder_.c_str();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.arrange(this);
    const auto before = snapshot(data_.path());
    ZOMPal_SetFaultHook(&failNthDeletion, this);
    EXPECT_EQ(installer_.install(arguments_), kInstallFailed);
    ZOMPal_SetFaultHook(nullptr, nullptr);
    EXPECT_EQ(snapshot(data_.path()), before);
    expectNoWorkingFolders();
    failFolderDeletion_ = 0;
    deletionsSeen_ = 0;
  }
}

TEST_F(InstallationDriverTest, ARunWritesTheShortTextBesideThePackage) {
  packagefile::Package package = installtest::simplePackage("engNew.vqd");
  package.shortText = u"Hi \u00e9";
  data_.writePackage("packages/p.vqp", package);
  const auto live = snapshot(data_ / "Dictionaries");
  ASSERT_EQ(installer_.install(arguments_), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(data_ / "packages/engNew.txt"), std::string("H\0i\0 \0\xe9\0", 8));
  expectNoWorkingFolders();
  EXPECT_EQ(snapshot(data_ / "Dictionaries"), live);
}

TEST_F(InstallationDriverTest, ShortTextFileFailuresGiveTwelveAndTen) {
  // The text file cannot be written where a folder has its name: 10.
  std::filesystem::create_directories(data_ / "packages/engNew.txt/inside");
  EXPECT_EQ(installer_.install(arguments_), kResultWriteFailed);
  expectNoWorkingFolders();
  // Its path does not fit although the package's does: 12.
  std::string deep = data_ / "packages";
  while (deep.size() + 1 + std::strlen("p.vqp") + 200 < 4090) deep += "/" + std::string(199, 'd');
  // 4087 bytes: the package's path has 4093, the text file's would have 4098.
  deep += "/" + std::string(4087 - deep.size() - 1, 'e');
  std::filesystem::create_directories(deep);
  const std::string longPackage = deep + "/p.vqp";
  std::filesystem::copy_file(package_, longPackage);
  arguments_.packagePath = longPackage.c_str();
  EXPECT_EQ(installer_.install(arguments_), kResultFileOpenFailed);
  expectNoWorkingFolders();
}

// Steps of the chain that fail, pass a result on, or fail their restore.
EngineResult give75(DataPackageInstaller*, InstallRun*) { return 75; }
EngineResult give100(DataPackageInstaller*, InstallRun*) { return 100; }
EngineResult failMove(DataPackageInstaller*, InstallRun*) { return kInstallMoveFailed; }
// Moves a live dictionary into the backup, as a swap would before failing.
EngineResult moveThenFail(DataPackageInstaller*, InstallRun* run) {
  uint8_t moved = 0;
  DataPackageInstaller::moveFileBetweenFolders(run->live.dictionarySets->dictionariesFolder(),
                                               run->backup.dictionarySets->dictionariesFolder(),
                                               "engUS.vqd", &moved);
  return moved == 1 ? kInstallMoveFailed : kResultSuccess;
}
EngineResult failRestore(DataPackageInstaller*, InstallRun*) { return kInstallMoveFailed; }

TEST_F(InstallationDriverTest, ChainResultsAreMapped) {
  const struct {
    const char* what;
    InstallationSteps::Step translationSwap;
    InstallationSteps::Step restoreDictionaries;
    EngineResult result;
  } cases[] = {
      {"75 passes", give75, nullptr, 75},
      {"100 passes", give100, nullptr, 100},
      {"restored", failMove, nullptr, kInstallFailed},
      {"restore failed", moveThenFail, failRestore, kInstallRestoreFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallationSteps steps = runSteps();
    steps.swapTranslationDictionaries = c.translationSwap;
    if (c.restoreDictionaries != nullptr) steps.restoreDictionaries = c.restoreDictionaries;
    installer_.setInstallationSteps(steps);
    EXPECT_EQ(installer_.install(arguments_), c.result);
    EXPECT_FALSE(zomtest::pathExists(data_ / "QVRTemp"));
    EXPECT_FALSE(zomtest::pathExists(data_ / "QVRBackup"));
  }
  // The backup the restore could not put back is kept, not deleted.
  EXPECT_TRUE(zomtest::pathExists(data_ / "QVRBackup.prev/Dictionaries/engUS.vqd"));
}

TEST_F(InstallationDriverTest, ASuccessfulRunClearsTheUpgradeMarks) {
  DictionaryInfo* info = nullptr;
  ASSERT_EQ(live_->sets.findDictionaryByName("engUS", &info), kResultSuccess);
  info->upgradeMark = 4;
  ASSERT_EQ(installer_.install(arguments_), kResultSuccess);
  EXPECT_EQ(info->upgradeMark, 0);
  EXPECT_EQ(installer_.firstUpgradeIndex(), 0u);
}

}  // namespace
