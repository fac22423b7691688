// The translation dictionary and link file swap: staged files replace the live ones of the same
// name, the replaced ones wait in the backup set, and the marks tell the restore what moved.
#include <gtest/gtest.h>

#include "engine/install/UpgradeFixtures.h"

namespace {

using installtest::InstallFolder;
using upgradetest::dictionaryBytes;
using upgradetest::linkBytes;
using upgradetest::writeBytes;

// Runs the swaps of translation dictionaries and link files on real folders and checks both the
// records and the bytes on disk. Each test writes live files, scans them so that the live set has
// records, writes staged files and calls one static swap of DataPackageInstaller. SetUp creates
// the staging and backup folders first, because the swaps take their managers. live_ is built from
// the path of data_, so data_ has to be declared before it.
class TranslationLinkSwapTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(staging_.create(), kResultSuccess);
    ASSERT_EQ(
        DataPackageInstaller::createBackupSet(&backup_.sets, &backup_.contexts, &backup_.links,
                                              &backup_.record, backup_.folder),
        kResultSuccess);
  }

  InstallFolder data_;
  installtest::LiveManagers live_{data_.path()};
  installtest::StagingSet staging_;
  installtest::StagingSet backup_;
};

TEST_F(TranslationLinkSwapTest, TranslationDictionariesAreReplacedOrMovedIn) {
  const std::string live = live_.sets.translationDictionariesFolder();
  const std::string staged = staging_.sets->translationDictionariesFolder();
  // One word here against two in the staged file, so the bytes tell the old dictionary from the
  // new one later.
  const auto oldGerman = dictionaryBytes(20, {u"haus"}, u"deuDE");
  writeBytes(live + "/engDE.vqd", oldGerman);
  // Gives the live set a record of engDE before the swap. engFR gets none, and this difference
  // makes one a replacement and the other a new file.
  ASSERT_EQ(live_.sets.scanTranslationDictionaries(".vqd"), kResultSuccess);
  writeBytes(staged + "/engDE.vqd", dictionaryBytes(20, {u"haus", u"maus"}, u"deuDE"));
  writeBytes(staged + "/engFR.vqd", dictionaryBytes(21, {u"chat"}, u"fraFR"));

  ASSERT_EQ(
      DataPackageInstaller::swapTranslationDictionaries(&live_.sets, staging_.sets, backup_.sets),
      kResultSuccess);
  const struct {
    const char* what;
    DictionarySetManager* sets;
    const char* name;
    int32_t mark;  // -1: no record
  } cases[] = {
      {"replaced, live", &live_.sets, "engDE", kUpgradeMarkReplacedOld},
      {"replaced, backup", backup_.sets, "engDE", kUpgradeMarkInBackup},
      {"new, live", &live_.sets, "engFR", kUpgradeMarkMovedIn},
      {"new, no backup", backup_.sets, "engFR", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DictionaryInfo* record = nullptr;
    const EngineResult found = c.sets->findTranslationDictionaryByName(c.name, &record);
    if (c.mark < 0) {
      EXPECT_NE(found, kResultSuccess);
    } else {
      // Must stop the test on failure: record is still null then and is read on the next lines.
      ASSERT_EQ(found, kResultSuccess);
      EXPECT_EQ(record->upgradeMark, c.mark);
      EXPECT_TRUE(zomtest::pathExists(record->filePath.cStr()));
    }
  }
  // The name alone would not show which file was kept, so the backup is compared byte for byte
  // with the dictionary written at the start.
  EXPECT_EQ(
      zomtest::readFile(backup_.sets->translationDictionariesFolder() + std::string("/engDE.vqd")),
      std::string(oldGerman.begin(), oldGerman.end()));
  // The staged files are moved, not copied, so neither name may be left in the staging folder.
  EXPECT_FALSE(zomtest::pathExists(staged + "/engDE.vqd"));
  EXPECT_FALSE(zomtest::pathExists(staged + "/engFR.vqd"));
}

TEST_F(TranslationLinkSwapTest, LinkFilesAreReplacedOrAddedWithTheirFlags) {
  // The number given to linkBytes ends up in the file's only pair, so 1 marks the old live file, 2
  // its replacement and 3 the added one.
  data_.put("Links/LinkFile_US.vql", linkBytes(1));
  ASSERT_EQ(live_.links.scanFolder(), kResultSuccess);
  const std::string staged = staging_.links->folderPath();
  zomtest::writeFile(staged + "/LinkFile_US.vql", linkBytes(2));
  zomtest::writeFile(staged + "/LinkFile_UK.vql", linkBytes(3));

  ASSERT_EQ(DataPackageInstaller::swapLinkFiles(&live_.links, staging_.links, backup_.links),
            kResultSuccess);
  const struct {
    const char* what;
    LinkFileManager* links;
    const char* name;
    uint32_t state;
    uint32_t value;  // the file's link target
  } cases[] = {
      {"replaced", &live_.links, "LinkFile_US", kLinkEntryReplaced, 2},
      {"backup of the replaced", backup_.links, "LinkFile_US", kLinkEntryBackup, 1},
      {"added", &live_.links, "LinkFile_UK", kLinkEntryAdded, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkFileEntry* entry = nullptr;
    ASSERT_EQ(c.links->findFile(c.name, &entry), kResultSuccess);
    EXPECT_EQ(entry->state, c.state);
    // Reading through the entry's own path checks that the record points at the right file, not
    // only that its state is right.
    EXPECT_EQ(zomtest::readFile(entry->path.cStr()), linkBytes(c.value));
  }
}

TEST_F(TranslationLinkSwapTest, AnUnreadableStagedLinkFileFailsTheSwap) {
  data_.put("Links/LinkFile_US.vql", linkBytes(1));
  ASSERT_EQ(live_.links.scanFolder(), kResultSuccess);
  // This text is no link image. The swap has to report that and still leave target 1 under the
  // live name.
  zomtest::writeFile(staging_.links->folderPath() + std::string("/LinkFile_US.vql"), "no links");
  EXPECT_NE(DataPackageInstaller::swapLinkFiles(&live_.links, staging_.links, backup_.links),
            kResultSuccess);
  EXPECT_EQ(zomtest::readFile(data_ / "Links/LinkFile_US.vql"), linkBytes(1));
}

}  // namespace
