// Importing a user data set: the files that reach each target folder, the profile taken over or
// written from the source's order, link files added, sources without dictionaries and missing
// arguments. The temporary managers must go on every path (the sanitiser build checks leaks).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/install/DictionarySetFixtures.h"

namespace {

// The bytes of a little-endian UTF-16 text of ASCII letters, as the profile file holds names.
std::string narrowOf(const std::string& utf16) {
  std::string text;
  // Takes the low byte of each two-byte unit. The bound i + 1 < size skips an odd last byte and
  // gives an empty text for empty input.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) text += utf16[i];
  return text;
}

// Imports from source_, where the core itself is initialised, into target_, which the core knows
// only through three managers opened there by the fixture. importDataSet takes no target path, so
// a test checks the result in the folder those managers were opened on.
class CoreImportTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(source_.path() + "/appmapping.txt", "default:sms\n");
    ASSERT_EQ(core_.initialize(nullptr, source_.path().c_str(), &settings_), kResultSuccess);
    // The target's subfolders are in place before the three managers are opened on it.
    for (const char* sub : {"Dictionaries", "TranslationDictionaries", "Context", "Links"})
      std::filesystem::create_directories(target(sub));
    ASSERT_EQ(targetSet_.setDataFolder(target_.path().c_str(), 0, 1), kResultSuccess);
    ASSERT_EQ(targetContexts_.open(target_.path().c_str(), 0, 1), kResultSuccess);
    // The link manager is handed the set manager, so the set is opened first. It is also declared
    // before the link manager and therefore destroyed after it.
    ASSERT_EQ(targetLinks_.open(nullptr, &targetSet_, target_.path().c_str(), 0, 1),
              kResultSuccess);
  }
  std::string source(const std::string& name) const { return source_.path() + "/" + name; }
  std::string target(const std::string& name) const { return target_ / name; }
  void writeSource(const std::string& name, const std::string& contents = "x") const {
    // Names such as "Context/engUS_0.vqc" carry a subfolder, which has to exist before the file is
    // written.
    std::filesystem::create_directories(std::filesystem::path(source(name)).parent_path());
    zomtest::writeFile(source(name), contents);
  }
  EngineResult import(const std::string& folder) {
    return core_.importDataSet(folder.c_str(), &targetSet_, &targetContexts_, &targetLinks_);
  }

  settest::DataFolder source_;
  zomtest::TempDir target_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  DictionarySetManager targetSet_;
  ContextFileManager targetContexts_;
  LinkFileManager targetLinks_;
};

TEST_F(CoreImportTest, ASetWithSubfoldersArrivesInEachTargetFolder) {
  // The set holds the single dictionary engUS, which decides below which companion and context
  // files belong to it.
  source_.writeDictionaries({{"engUS", 2}});
  for (const char* name :
       {"engUS.vqn", "engUS_qwerty001.vqn", "engUS.itn", "engUSx.vqn", "chitw_ZY.iv",
        "chitw_PY1.dic", "User.imv", "chitw.trn", "en.abn", "User.vqr", "engUS.mcp", "notes.txt"})
    source_.writeText(name, name);
  // Numbers 0 and 2 without 1: the gap must not keep the later file from being copied, nor make a
  // file for 1.
  writeSource("Context/engUS_0.vqc", "words");
  writeSource("Context/engUS_2.vqc", "triples");
  writeSource("Context/other_0.vqc", "not a dictionary of the set");
  writeSource("TranslationDictionaries/phrases.vqd", "phrases");
  writeSource("Links/LinkFile_US.vql", "links");
  writeSource("Default_Profile.vqa", "default profile");
  // An existing profile, to show that the source's Default_Profile.vqa replaces it under the name
  // Profile.vqa.
  zomtest::writeFile(target("Profile.vqa"), "old profile");

  ASSERT_EQ(import(source_.path()), kResultSuccess);

  EXPECT_EQ(zomtest::readFile(target("Dictionaries/engUS.vqd")),
            zomtest::readFile(source_.file("engUS.vqd")));
  // Each file was written with its own name as its contents, so comparing with the name proves
  // that the right file arrived.
  for (const char* name :
       {"engUS.vqn", "engUS_qwerty001.vqn", "engUS.itn", "chitw_ZY.iv", "chitw_PY1.dic", "User.imv",
        "chitw.trn", "en.abn", "User.vqr", "engUS.mcp"})
    EXPECT_EQ(zomtest::readFile(target("Dictionaries/") + name), name);
  // "engUSx.vqn" begins with the dictionary's name but has no "_" after it, unlike
  // "engUS_qwerty001.vqn", so it does not count as a file of engUS.
  for (const char* name : {"engUSx.vqn", "notes.txt"})
    EXPECT_FALSE(zomtest::pathExists(target("Dictionaries/") + name)) << name;
  EXPECT_EQ(zomtest::readFile(target("Context/engUS_0.vqc")), "words");
  EXPECT_EQ(zomtest::readFile(target("Context/engUS_2.vqc")), "triples");
  EXPECT_FALSE(zomtest::pathExists(target("Context/engUS_1.vqc")));
  EXPECT_FALSE(zomtest::pathExists(target("Context/other_0.vqc")));
  EXPECT_EQ(zomtest::readFile(target("TranslationDictionaries/phrases.vqd")), "phrases");
  EXPECT_EQ(zomtest::readFile(target("Profile.vqa")), "default profile");
  EXPECT_EQ(zomtest::readFile(target("Links/LinkFile_US.vql")), "links");
  // Copying the link file is not enough: the target's manager must also know it, under its name
  // without the extension.
  LinkFileEntry* entry = nullptr;
  EXPECT_EQ(targetLinks_.findFile("LinkFile_US", &entry), kResultSuccess);
}

TEST_F(CoreImportTest, AFlatSetWithoutProfileGivesTheTargetItsOwnOrder) {
  source_.writeDictionaries({{"engUS", 2}, {"deuDE", 5, u"deuDE", {u"der", u"die"}}});
  zomtest::writeFile(target("Profile.vqa"), "old profile");

  // Passes the folder that holds the ".vqd" files directly, not its parent as in the test before.
  ASSERT_EQ(import(source_.dictionaries()), kResultSuccess);

  EXPECT_TRUE(zomtest::pathExists(target("Dictionaries/engUS.vqd")));
  EXPECT_TRUE(zomtest::pathExists(target("Dictionaries/deuDE.vqd")));
  // Scanned by name: deuDE before engUS, both named in the written profile.
  const std::string profile = narrowOf(zomtest::readFile(target("Profile.vqa")));
  // The search text has both names back to back, so it checks their order and that nothing stands
  // between them. The old profile's text is replaced, since the source has no profile to take
  // over.
  EXPECT_NE(profile.find("[DICTNAME]\ndeuDE\n[DICTNAME]\nengUS\n"), std::string::npos) << profile;
  EXPECT_FALSE(zomtest::pathExists(source_.dictionaries() + "/Default_Profile.vqa"))
      << "the source is only read";
}

TEST_F(CoreImportTest, ASetWithoutDictionariesStillBringsItsOtherFiles) {
  // Removes the whole dictionaries folder, so no ".vqd" is left in the source for either layout to
  // find.
  std::filesystem::remove_all(source_.dictionaries());
  writeSource("chitw_ZY.iv", "readings");
  writeSource("phrases.vqr", "phrases");
  zomtest::writeFile(target("Profile.vqa"), "old profile");

  // Neither layout holds a ".vqd": the flat layout stays, so the folder itself is read, and its
  // translation dictionaries are ".vqr" files.
  ASSERT_EQ(import(source_.path()), kResultSuccess);

  EXPECT_EQ(zomtest::readFile(target("Dictionaries/chitw_ZY.iv")), "readings");
  // The file changes its extension on the way: phrases.vqr arrives as phrases.vqd. In the set with
  // subfolders, User.vqr kept its name and went to Dictionaries instead.
  EXPECT_EQ(zomtest::readFile(target("TranslationDictionaries/phrases.vqd")), "phrases");
  // With no dictionaries there is no order to write a profile from, so the old one must survive.
  EXPECT_EQ(zomtest::readFile(target("Profile.vqa")), "old profile") << "no order to give";
}

TEST_F(CoreImportTest, MissingArgumentsAndFoldersAreRefused) {
  const std::string folder = source_.path();
  // Each row leaves out exactly one argument, so a failing row names the check that is missing.
  struct Case {
    const char* what;
    const char* source;
    DictionarySetManager* set;
    ContextFileManager* contexts;
    LinkFileManager* links;
    EngineResult result;
  } cases[] = {
      {"no source", nullptr, &targetSet_, &targetContexts_, &targetLinks_, kResultMissingObject},
      {"no set", folder.c_str(), nullptr, &targetContexts_, &targetLinks_, kResultMissingObject},
      {"no contexts", folder.c_str(), &targetSet_, nullptr, &targetLinks_, kResultMissingObject},
      {"no links", folder.c_str(), &targetSet_, &targetContexts_, nullptr, kResultMissingObject},
  };
  for (const Case& c : cases)
    EXPECT_EQ(core_.importDataSet(c.source, c.set, c.contexts, c.links), c.result) << c.what;
  // A folder that does not exist gives 30, while a null source gives kResultMissingObject.
  EXPECT_EQ(import(source("missing")), 30);
}

TEST_F(CoreImportTest, AFailedCopyStopsTheImportAndLeavesNoTemporaries) {
  source_.writeDictionaries({{"engUS", 2}});
  writeSource("Links/LinkFile_US.vql", "links");
  // With its target folder gone, engUS.vqd has nowhere to be copied to, which makes the import
  // fail partway.
  std::filesystem::remove_all(target("Dictionaries"));

  // Only the failure is fixed here, not which result reports it.
  EXPECT_NE(import(source_.path()), kResultSuccess);

  // The same link file arrives in the full import above, so its absence shows that the failed copy
  // ended the import before the links.
  EXPECT_FALSE(zomtest::pathExists(target("Links/LinkFile_US.vql")));
}

}  // namespace
