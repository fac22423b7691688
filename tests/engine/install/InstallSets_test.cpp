// The working sets: where the backup and staging sets lie, what they find there, each set's
// record folders, and their failures.
#include <gtest/gtest.h>

#include <string>

#include "ZOMPalFaultHook.h"
#include "engine/install/InstallFixtures.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using installtest::InstallFolder;

// Owns what createBackupSet hands out through raw pointers. The members start as null, so the
// destructor also works after a create() that failed early, as the failure test below relies on.
struct Backup {
  EngineResult create() {
    return DataPackageInstaller::createBackupSet(&sets, &contexts, &links, &record, folder);
  }
  ~Backup() {
    delete links;
    delete contexts;
    delete sets;
    delete record;
  }
  DictionarySetManager* sets = nullptr;
  ContextFileManager* contexts = nullptr;
  LinkFileManager* links = nullptr;
  InstallDataRecord* record = nullptr;
  // Receives the path of the set's folder, terminator included; the path-length case at the end of
  // this file goes past these 4096 bytes.
  char folder[4096] = {};
};

using Staging = installtest::StagingSet;

// Each test gets its own data folder. As a fixture member it outlives the sets declared inside a
// test body, so their managers are deleted while the folder is still there.
class InstallSetsTest : public testing::Test {
 protected:
  InstallFolder data_;
};

// With a temporary folder "/x/" the sets must lie in "/x/QVRBackup" and "/x/QVRTemp", without a
// doubled slash. The comparison is on the text of the path, since a doubled slash would still open
// the same folder.
TEST_F(InstallSetsTest, ATrailingSlashOnTheTemporaryFolderIsDropped) {
  data_.setTempFolder(data_.path() + "/");
  Backup backup;
  ASSERT_EQ(backup.create(), kResultSuccess);
  EXPECT_EQ(std::string(backup.folder), data_ / "QVRBackup");
  Staging staging;
  ASSERT_EQ(staging.create(), kResultSuccess);
  EXPECT_EQ(std::string(staging.folder), data_ / "QVRTemp");
}

// Staging holds only unpacked copies and may be thrown away, but a leftover backup may hold the
// last copy of a user's file. It therefore moves to QVRBackup.prev, where it takes the place of
// what an earlier run had kept.
TEST_F(InstallSetsTest, LeftoverStagingIsEmptiedAndLeftoverBackupKept) {
  data_.put("QVRTemp/Dictionaries/old.vqd", "stale");
  data_.put("QVRBackup.prev/older", "older");
  data_.put("QVRBackup/Dictionaries/engUS.vqd", "only copy");
  Staging staging;
  ASSERT_EQ(staging.create(), kResultSuccess);
  EXPECT_FALSE(zomtest::pathExists(data_ / "QVRTemp/Dictionaries/old.vqd"));
  Backup backup;
  ASSERT_EQ(backup.create(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(data_ / "QVRBackup.prev/Dictionaries/engUS.vqd"), "only copy");
  EXPECT_FALSE(zomtest::pathExists(data_ / "QVRBackup.prev/older"));
  EXPECT_FALSE(zomtest::pathExists(data_ / "QVRBackup/Dictionaries/engUS.vqd"));
  // An empty leftover backup is simply replaced.
  Backup again;
  // The first set is still alive here, and its QVRBackup holds no files. If that empty folder were
  // moved aside too, it would push the only copy of engUS.vqd out of QVRBackup.prev.
  ASSERT_EQ(again.create(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(data_ / "QVRBackup.prev/Dictionaries/engUS.vqd"), "only copy");
}

TEST_F(InstallSetsTest, EachSetsRecordPointsItsKindsAtItsFolders) {
  Backup backup;
  Staging staging;
  ASSERT_EQ(backup.create(), kResultSuccess);
  ASSERT_EQ(staging.create(), kResultSuccess);
  // Deliberately not the keyboard folder of the resources below, so that the "key maps" row proves
  // that this path comes from the init record.
  const std::string keymaps = data_ / "Keyboard/maps";
  EngineInitRecord init{.keyMapFolder = keymaps.c_str()};
  const std::string lang = data_ / "Lang", help = data_ / "Help", keyboard = data_ / "Keyboard",
                    image = data_ / "Images", strings = data_ / "Strings";
  EngineResourceFolders resources{lang.c_str(), help.c_str(), keyboard.c_str(), image.c_str(),
                                  strings.c_str()};
  const std::string dictionaries = data_ / "Dictionaries", context = data_ / "Context";
  InstallDataRecord* raw = nullptr;
  ASSERT_EQ(
      DataPackageInstaller::createLiveInstallRecord(
          &raw, data_.path().c_str(), dictionaries.c_str(), context.c_str(), &init, &resources),
      kResultSuccess);
  // The record comes back through a raw pointer and belongs to the caller from here on.
  std::unique_ptr<InstallDataRecord> live(raw);
  using Getter = const char* (InstallDataRecord::*)() const;
  const std::string b = backup.folder, s = staging.folder;
  // One row for each folder getter, with the text expected from the live, backup and staging
  // records. The live record sends the kinds to their own folders, while the working sets keep
  // them directly in the set's folder. Two rows stand out: the backup record has no root, and the
  // live record has no document folder.
  const struct {
    const char* field;
    Getter get;
    std::string live, backup, staging;
  } rows[] = {
      {"root", &InstallDataRecord::rootFolderText, data_.path(), "", s},
      {"locales", &InstallDataRecord::localesFolder, dictionaries, b, s},
      {"auto-text", &InstallDataRecord::autoTextFolder, dictionaries, b, s},
      {"mcp", &InstallDataRecord::mcpFolder, dictionaries, b, s},
      {"imv", &InstallDataRecord::imvFolder, dictionaries, b, s},
      {"sub-dictionary", &InstallDataRecord::engChSubDictFolder, dictionaries, b, s},
      {"context", &InstallDataRecord::engChContextFolder, context, b, s},
      {"language module", &InstallDataRecord::langDllFolder, lang, b, s},
      {"help", &InstallDataRecord::helpFolder, help, b, s},
      {"keyboard", &InstallDataRecord::keyboardFolder, keyboard, b, s},
      {"keyboard symbols", &InstallDataRecord::keyboardSymbolFolder, keyboard, b, s},
      {"bitmaps", &InstallDataRecord::bmpFolder, image, b, s},
      {"string map", &InstallDataRecord::stringMapFolder, strings, b, s},
      {"key maps", &InstallDataRecord::keymapFolder, keymaps, b, s},
      {"document", &InstallDataRecord::documentFolder, "", b, s},
  };
  // A getter may return null, from which no std::string may be built; null and empty text count as
  // the same here.
  auto text = [](const char* t) { return std::string(t != nullptr ? t : ""); };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(text((live.get()->*row.get)()), row.live);
    EXPECT_EQ(text((backup.record->*row.get)()), row.backup);
    EXPECT_EQ(text((staging.record->*row.get)()), row.staging);
  }
  // Unlike the folders in the records, those of the managers are subfolders of the set:
  // Dictionaries, Context and Links.
  EXPECT_STREQ(staging.sets->dictionariesFolder(), (s + "/Dictionaries").c_str());
  EXPECT_STREQ(backup.contexts->folderPath(), (b + "/Context").c_str());
  EXPECT_STREQ(backup.links->folderPath(), (b + "/Links").c_str());
  EXPECT_NE(staging.dictionaries, nullptr);
}

// Each case has its own block, so its sets and its fault injector are gone before the next case
// starts.
TEST_F(InstallSetsTest, FailuresOfTheSetFolder) {
  {
    data_.setTempFolder("");
    Backup backup;
    Staging staging;
    EXPECT_EQ(backup.create(), kInstallTempFolderMissing);
    EXPECT_EQ(staging.create(), kInstallTempFolderMissing);
  }
  data_.setTempFolder(data_.path());
  {
    // Declared before the set, so the injector is in place during create() and outlives the set's
    // destructor.
    zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook> faults({ZOMPalStep::kCreateFolder});
    Staging staging;
    EXPECT_EQ(staging.create(), kResultFolderNotCreated);
  }
  {
    data_.setTempFolder(data_.path());
    // Leaves something in QVRTemp that create() has to clear away; the failing deletion must be
    // reported instead of staging over old files.
    data_.put("QVRTemp/x", "x");
    zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook> faults({ZOMPalStep::kDeleteFolder});
    Staging staging;
    EXPECT_EQ(staging.create(), kInstallFolderNotRemoved);
  }
  {
    // The folder's path is 4091 bytes long: with a data path of 30 bytes, 30 + 1 + 4060. That
    // alone would fit into 4096, but "/QVRBackup" adds 10 and makes 4101, so the length check has
    // to refuse it.
    const std::string deep = data_.path() + "/" + std::string(4090 - data_.path().size(), 'd');
    data_.setTempFolder(deep);
    Backup backup;
    EXPECT_EQ(backup.create(), kResultPathTooLong);
  }
}

}  // namespace
