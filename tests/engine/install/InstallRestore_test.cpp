// The restore of an installation, step by step over marked records: a new language goes again, a
// replaced one comes back from the backup, and what the installation did not touch stays.
#include <gtest/gtest.h>

#include <string>

#include "engine/install/InstallFixtures.h"

namespace {

using installtest::InstallFolder;

// The folder is set up by hand as an installation would leave it halfway: engUS already replaced,
// engPH newly added, engDE not touched. The marks on the records, not the files alone, tell the
// restore steps which case each language is.
TEST(InstallRestoreTest, NewLanguagesGoReplacedOnesComeBackUntouchedOnesStay) {
  InstallFolder data;
  // Two images of the same id 2 that differ in the second argument, so the byte comparison at the
  // end can tell which English is on disk.
  const auto oldEnglish = installtest::dictionaryImage(2, 1);
  const auto newEnglish = installtest::dictionaryImage(2, 2);
  const auto phrases = installtest::dictionaryImage(4);
  const auto german = installtest::dictionaryImage(20);
  data.put("Dictionaries/engUS.vqd", {newEnglish.begin(), newEnglish.end()});
  data.put("Dictionaries/engPH.vqd", {phrases.begin(), phrases.end()});
  // Side files under the name engPH; they have to disappear together with the dictionary.
  data.put("Dictionaries/engPH.itn", "index");
  data.put("Dictionaries/engPH.vqn", "rules");
  data.put("Context/engPH_0.vqc", "counts");
  data.put("TranslationDictionaries/engDE.vqd", {german.begin(), german.end()});
  // Created after the live files are in place, because the lookups by name below expect engUS and
  // engPH to be known without another scan.
  installtest::LiveManagers live(data.path());
  installtest::StagingSet backup;
  ASSERT_EQ(DataPackageInstaller::createBackupSet(&backup.sets, &backup.contexts, &backup.links,
                                                  &backup.record, backup.folder),
            kResultSuccess);
  // Put in only after the backup set exists: creating the set moves a filled QVRBackup aside, and
  // this file would go with it.
  data.put("QVRBackup/Dictionaries/engUS.vqd", {oldEnglish.begin(), oldEnglish.end()});
  DictionaryInfo* record = nullptr;
  // The file arrived after the set was created, so its record is added by hand and marked as lying
  // in the backup. The live engUS record gets the matching mark for a replaced dictionary.
  ASSERT_EQ(backup.sets->findOrAddDictionaryInfo("engUS", &record), kResultSuccess);
  record->upgradeMark = kUpgradeMarkInBackup;
  ASSERT_EQ(live.sets.findDictionaryByName("engUS", &record), kResultSuccess);
  record->upgradeMark = kUpgradeMarkReplacedOld;
  ASSERT_EQ(live.sets.findDictionaryByName("engPH", &record), kResultSuccess);
  record->upgradeMark = kUpgradeMarkNew;
  ContextFileSet* set = nullptr;
  ASSERT_EQ(live.contexts.findOrAddSet("engPH", &set), kResultSuccess);

  // The context files are restored while live.sets still holds the marked engPH record; the
  // dictionary restore afterwards takes that record out.
  EXPECT_EQ(DataPackageInstaller::restoreContextFiles(&live.sets, backup.sets, &live.contexts,
                                                      backup.contexts),
            kResultSuccess);
  EXPECT_EQ(DataPackageInstaller::restoreDictionaries(&live.sets, backup.sets), kResultSuccess);
  EXPECT_EQ(DataPackageInstaller::restoreTranslationDictionaries(&live.sets, backup.sets),
            kResultSuccess);

  for (const char* gone : {"Dictionaries/engPH.vqd", "Dictionaries/engPH.itn",
                           "Dictionaries/engPH.vqn", "Context/engPH_0.vqc"}) {
    EXPECT_FALSE(zomtest::pathExists(data / gone)) << gone;
  }
  EXPECT_EQ(live.sets.findDictionaryByName("engPH", &record), kResultNameNotFound);
  EXPECT_EQ(zomtest::readFile(data / "Dictionaries/engUS.vqd"),
            std::string(oldEnglish.begin(), oldEnglish.end()));
  // Looked up afresh, since the pointer was last handed to the failed search for engPH. A mark of
  // 0 means that a later run starts without traces of this one.
  ASSERT_EQ(live.sets.findDictionaryByName("engUS", &record), kResultSuccess);
  EXPECT_EQ(record->upgradeMark, 0);
  // engDE has neither a mark nor a copy in the backup, so its bytes must survive the translation
  // restore unchanged.
  EXPECT_EQ(zomtest::readFile(data / "TranslationDictionaries/engDE.vqd"),
            std::string(german.begin(), german.end()));
}

}  // namespace
