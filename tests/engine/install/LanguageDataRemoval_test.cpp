// The removal of a language: what goes with it (the shared English SMS dictionary, the compiled
// intents files of dictionary 96, the install-data kinds) and what stays (a language module,
// marked for deletion beside itself).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/AutoTextFileWriter.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/install/InstallDataKinds.h"
#include "engine/install/InstallFixtures.h"

namespace {

using installtest::InstallFolder;

// The id goes into the generated image and the name is the stem of both files install() writes, so
// "engUK" gives Dictionaries/engUK.vqd and Context/engUK_0.vqc.
struct Dictionary {
  uint8_t id;
  const char* name;
};

// A test lays files out with install() and data_.put(), saves a record from liveRecord() if the
// removal should find one, calls remove(), and then judges the result by what has() finds on disk.
class LanguageDataRemovalTest : public testing::Test {
 protected:
  void install(const std::vector<Dictionary>& dictionaries) {
    for (const Dictionary& d : dictionaries) {
      const auto image = installtest::dictionaryImage(d.id);
      data_.put(std::string("Dictionaries/") + d.name + ".vqd", {image.begin(), image.end()});
      data_.put(std::string("Context/") + d.name + "_0.vqc", "counts");
    }
  }
  // The managers are built anew over the folder on each call, so files and records must be in
  // place before it; nothing loaded for an earlier removal carries over.
  EngineResult remove(uint8_t id, uint8_t* mark) {
    installtest::LiveManagers live(data_.path());
    DataPackageInstaller installer;
    return installer.removeLanguageData(id, 1, data_.path().c_str(), &live.sets, &live.contexts,
                                        live.dictionaries.get(), &init_, &resources_, mark);
  }
  bool has(const std::string& relative) const { return zomtest::pathExists(data_ / relative); }
  // A live install-data record of the name over the fixture's folders.
  std::unique_ptr<InstallDataRecord> liveRecord(const char* name) {
    InstallDataRecord* raw = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(DataPackageInstaller::createLiveInstallRecord(
                  &raw, data_.path().c_str(), (data_ / "Dictionaries").c_str(),
                  (data_ / "Context").c_str(), &init_, &resources_),
              kResultSuccess);
    // Takes ownership of the raw pointer whatever the result was; if none was handed out the
    // caller gets null and has to check for it.
    std::unique_ptr<InstallDataRecord> record(raw);
    if (record != nullptr) {
      EXPECT_EQ(record->setName(name), kResultSuccess);
    }
    return record;
  }

  InstallFolder data_;
  // Members are initialised in the order of declaration: the folder first, then these paths, then
  // the two records that keep c_str() pointers into them. Moving a string below its record, or
  // changing one later, would leave those pointers dangling.
  std::string keymaps_ = data_ / "Keyboard", lang_ = data_ / "Lang", help_ = data_ / "Help";
  EngineInitRecord init_{.keyMapFolder = keymaps_.c_str()};
  EngineResourceFolders resources_{lang_.c_str(), help_.c_str(), keymaps_.c_str(), help_.c_str(),
                                   lang_.c_str()};
};

TEST_F(LanguageDataRemovalTest, TheSharedSmsDictionaryGoesWithTheLastEnglish) {
  // Each row installs its own set, removes one id and lists the names whose two files must be gone
  // or kept. In "UK beside US" engUS still needs engSMS, so only engUK goes.
  const struct {
    const char* what;
    std::vector<Dictionary> installed;
    uint8_t removed;
    std::vector<const char*> gone;
    std::vector<const char*> kept;
  } cases[] = {
      {"UK alone", {{9, "engUK"}, {3, "engSMS"}}, 9, {"engUK", "engSMS"}, {}},
      {"UK beside US",
       {{2, "engUS"}, {9, "engUK"}, {3, "engSMS"}},
       9,
       {"engUK"},
       {"engUS", "engSMS"}},
      {"US alone", {{2, "engUS"}, {3, "engSMS"}}, 2, {"engUS", "engSMS"}, {}},
      {"no install data", {{4, "engPH"}}, 4, {"engPH"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one data folder. The second row leaves engUS and engSMS behind, so the
    // folders are emptied to let each row start from its own files alone.
    std::filesystem::remove_all(data_ / "Dictionaries");
    std::filesystem::remove_all(data_ / "Context");
    install(c.installed);
    uint8_t mark = 7;
    ASSERT_EQ(remove(c.removed, &mark), kResultSuccess);
    for (const char* name : c.gone) {
      EXPECT_FALSE(has(std::string("Dictionaries/") + name + ".vqd")) << name;
      EXPECT_FALSE(has(std::string("Context/") + name + "_0.vqc")) << name;
    }
    for (const char* name : c.kept) {
      EXPECT_TRUE(has(std::string("Dictionaries/") + name + ".vqd")) << name;
      EXPECT_TRUE(has(std::string("Context/") + name + "_0.vqc")) << name;
    }
    // The loop does not clear this path, so a backup left by one row would also show up in the
    // rows after it.
    EXPECT_FALSE(has("QVRBackup"));
  }
}

TEST_F(LanguageDataRemovalTest, OnlyDictionary96TakesTheCompiledIntentsFiles) {
  for (const uint8_t removed : {uint8_t{2}, uint8_t{96}}) {
    SCOPED_TRACE(static_cast<int>(removed));
    // Installing inside the loop puts back what the first pass removed, so both passes start with
    // the two dictionaries and both intents files.
    install({{2, "engUS"}, {96, "engIN"}});
    data_.put("Dictionaries/english_in.qvr", "model");
    data_.put("Dictionaries/english_in.asd", "sentiment");
    uint8_t mark = 0;
    ASSERT_EQ(remove(removed, &mark), kResultSuccess);
    // The comparison is the expected state itself: true when 2 is removed, so the file must stay,
    // and false for 96, so it must be gone.
    EXPECT_EQ(has("Dictionaries/english_in.qvr"), removed != 96);
    EXPECT_EQ(has("Dictionaries/english_in.asd"), removed != 96);
  }
}

TEST_F(LanguageDataRemovalTest, InstalledFilesMoveAndTheModuleIsMarked) {
  install({{4, "engPH"}});
  data_.put("Lang/ph.lng", "module");
  data_.put("Help/ph.txt", "help");
  data_.put("Keyboard/ph.vqm", "keys");
  std::unique_ptr<InstallDataRecord> record = liveRecord("engPH");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->setLangDllFile("ph.lng"), kResultSuccess);
  ASSERT_EQ(record->addHelpFile("ph.txt"), kResultSuccess);
  // This file is never put on disk. The removal below must still succeed, so a listed file that is
  // already missing is no error.
  ASSERT_EQ(record->addHelpFile("gone.txt"), kResultSuccess);
  ASSERT_EQ(record->addKeymapFile("ph.vqm"), kResultSuccess);
  // Runs after the file names are set and before save(), so that what it marks on the record is
  // saved with it.
  markInstallKindsFromNames(record.get());
  ASSERT_EQ(record->save(), kResultSuccess);

  uint8_t mark = 0;
  ASSERT_EQ(remove(4, &mark), kResultSuccess);
  // The mark starts at 0 and turns 1 because the module could only be marked: ph.lng stays and an
  // empty ph.lngd, its name plus a "d", stands beside it. The help and keymap files are deleted
  // outright.
  EXPECT_EQ(mark, 1);
  EXPECT_TRUE(has("Lang/ph.lng"));
  EXPECT_EQ(zomtest::readFile(data_ / "Lang/ph.lngd"), "");
  EXPECT_FALSE(has("Help/ph.txt"));
  EXPECT_FALSE(has("Keyboard/ph.vqm"));
  // The record's own file goes too, not just the files it names.
  EXPECT_FALSE(has("InstallData/engPH.vqb"));
}

// Taking a language file's entries out of the auto-text store rewrites "User.vqr"; when a user
// entry stops it half-way, the removal fails and the store's file must be what it was.
TEST_F(LanguageDataRemovalTest, AFailedAutoTextRemovalLeavesTheStoreFileAsItWas) {
  install({{4, "engPH"}});
  const auto entry = [](const char16_t* shortcut, const char16_t* expansion, uint32_t id,
                        uint8_t user) {
    autotextfile::Record record;
    record.shortcut = shortcut;
    record.expansion = expansion;
    record.id = id;
    record.userFlag = user;
    return record;
  };
  autotextfile::Contents language;
  // Both entries also stand in the user's file below with the same shortcut and expansion. There
  // "aa" has user flag 0 and can be taken out, while "cc" has flag 1 and stops the removal after
  // "aa"; "zz" belongs to no language file.
  language.records = {entry(u"aa", u"one", 0, 0), entry(u"cc", u"three", 0, 0)};
  autotextfile::Contents own;
  own.withIds = true;
  own.idCounter = 3;
  own.records = {entry(u"aa", u"one", 1, 0), entry(u"cc", u"three", 2, 1),
                 entry(u"zz", u"mine", 3, 0)};
  // The first element spells out std::pair to fix the element type of the list, which lets the
  // second be a bare brace list.
  for (const auto& [name, contents] : {std::pair{"en-US_ph.vqr", &language}, {"User.vqr", &own}}) {
    const std::vector<uint8_t> image = autotextfile::fileImage(*contents);
    data_.put(std::string("Dictionaries/") + name, {image.begin(), image.end()});
  }
  std::unique_ptr<InstallDataRecord> record = liveRecord("engPH");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->setAutoTextFile("en-US_ph.vqr"), kResultSuccess);
  markInstallKindsFromNames(record.get());
  ASSERT_EQ(record->save(), kResultSuccess);
  // Taken once all files and the record are written, so that any later difference comes from the
  // removal.
  const auto before = installtest::snapshot(data_.path());

  AutoTextStore store;
  store.setEnabled(1);
  ASSERT_EQ(store.load(data_.path().c_str()), kResultSuccess);
  // The steps of remove() are repeated here because this installer must be given the loaded store
  // before it runs.
  installtest::LiveManagers live(data_.path());
  DataPackageInstaller installer;
  installer.setAutoTextStore(&store);
  uint8_t mark = 0;
  EXPECT_EQ(installer.removeLanguageData(4, 1, data_.path().c_str(), &live.sets, &live.contexts,
                                         live.dictionaries.get(), &init_, &resources_, &mark),
            kRemovalFailed);
  // Compares the whole data folder, so the dictionary, its context file, the language's entries
  // and the record must also have survived the failure.
  EXPECT_EQ(installtest::snapshot(data_.path()), before);
}

}  // namespace
