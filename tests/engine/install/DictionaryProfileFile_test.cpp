// The profile file: what the writer puts into it byte for byte, how the reader reorders the
// language list, its versions and damaged forms, safe replacement and the default profile copy.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZOMPalFaultHook.h"
#include "engine/install/DictionarySetFixtures.h"
#include "support/Utf16Lines.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using settest::DataFolder;
using settest::namesOf;
using settest::profileOrderOf;

using PalFaults = zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook>;

using zomtest::utf16Lines;

// Checks the profile file from both sides: the bytes writeProfile produces, and how readProfile
// turns such a file back into an order of the language list. This helper builds a well-formed
// profile, a version pair followed by a tag line and a name line for each entry, and serves as
// expected output as well as input. Writing goes by the profile order of ids, while reading
// rearranges the list of names, so a reader calls sortByProfileOrder after readProfile to get the
// ids in that order.
std::string profileOf(const std::vector<std::u16string>& names) {
  std::vector<std::u16string> lines = {u"[PROFILEVER]", u"1"};
  for (const std::u16string& name : names) {
    lines.push_back(u"[DICTNAME]");
    lines.push_back(name);
  }
  return utf16Lines(lines);
}

class ProfileFileTest : public testing::Test {
 protected:
  std::string profilePath() const { return folder_.dir() / "Profile.vqa"; }
  void writeProfile(const std::string& bytes) const { zomtest::writeFile(profilePath(), bytes); }

  DataFolder folder_;
};

TEST_F(ProfileFileTest, WritesTheNamesOfTheNormalisedOrder) {
  folder_.writeDictionaries(
      {{.name = "engUK", .id = 9}, {.name = "engUS", .id = 2}, {.name = "extra", .id = 161}});
  auto manager = folder_.open();
  // Ids become known when a dictionary is opened, and the profile order is made of ids, so opening
  // comes first.
  ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
  ASSERT_EQ(manager->moveDictionary("engUS", 0), kResultSuccess);
  ASSERT_EQ(manager->sortByProfileOrder(), kResultSuccess);
  // With engUS moved to the front of the list, the normalised order is 2, 9, 161; moving id 9 to
  // position 0 makes it 9, 2, 161.
  ASSERT_EQ(manager->moveInProfileOrder(9, 0), kResultSuccess);
  ASSERT_EQ(profileOrderOf(*manager), (std::vector<int>{9, 2, 161}));
  ASSERT_EQ(manager->writeProfile(), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(profilePath()), profileOf({u"engUK", u"engUS", u"extra"}));
  manager.reset();  // an open dictionary holds its file's lock

  // A second manager over the folder reads the order back.
  auto reader = folder_.open();
  ASSERT_EQ(reader->openAllDictionaries(), kResultSuccess);
  ASSERT_EQ(reader->readProfile(), kResultSuccess);
  ASSERT_EQ(reader->sortByProfileOrder(), kResultSuccess);
  EXPECT_EQ(profileOrderOf(*reader), (std::vector<int>{9, 2, 161}));
}

// The list starts as P, Q, R (file order); each row's file reorders it.
TEST_F(ProfileFileTest, ReadingReordersTheList) {
  struct Case {
    const char* name;
    std::string file;
    EngineResult result;
    std::vector<std::string> list;
  };
  const std::vector<std::string> unchanged = {"P", "Q", "R"};
  const std::string utf8CrLf = "[PROFILEVER]\r\n1\r\n[DICTNAME]\r\nR\r\n[DICTNAME]\r\nP\r\n";
  // Each name line claims the next position, and the record found for it is moved there. R, P
  // turns P, Q, R into R, P, Q. In X, R, P the unknown X still uses up position 0: R goes to 1,
  // giving P, R, Q, and P goes to 2, giving R, Q, P. A name that does not convert counts the same
  // way. A bad version stops the reading before any name, but a name tag without a name is an
  // error found after R was moved, and that change stays.
  const std::vector<Case> cases = {
      {"two entries", profileOf({u"R", u"P"}), kResultSuccess, {"R", "P", "Q"}},
      {"an unknown name first", profileOf({u"X", u"R", u"P"}), kResultSuccess, {"R", "Q", "P"}},
      {"a name that does not convert",
       profileOf({u"\xD800", u"R", u"P"}),
       kResultSuccess,
       {"R", "Q", "P"}},
      {"names in another case", profileOf({u"r", u"q"}), kResultSuccess, {"R", "Q", "P"}},
      {"tags in lower case",
       utf16Lines({u"[profilever]", u"1", u"[dictname]", u"R"}),
       kResultSuccess,
       {"R", "P", "Q"}},
      {"version 01",
       utf16Lines({u"[PROFILEVER]", u"01", u"[DICTNAME]", u"R"}),
       kResultSuccess,
       {"R", "P", "Q"}},
      {"version 2", utf16Lines({u"[PROFILEVER]", u"2", u"[DICTNAME]", u"R"}),
       kSetResultProfileVersion, unchanged},
      {"empty version", utf16Lines({u"[PROFILEVER]", u"", u"[DICTNAME]", u"R"}),
       kSetResultProfileFormat, unchanged},
      {"first line empty", utf16Lines({u"", u"[PROFILEVER]", u"1"}), kSetResultProfileFormat,
       unchanged},
      {"a name before the version", utf16Lines({u"[DICTNAME]", u"R"}), kSetResultProfileFormat,
       unchanged},
      {"only the version", profileOf({}), kResultSuccess, unchanged},
      {"version tag last", utf16Lines({u"[PROFILEVER]"}), kResultSuccess, unchanged},
      {"empty file", "", kResultSuccess, unchanged},
      {"other lines skipped",
       utf16Lines({u"[PROFILEVER]", u"1", u"comment", u"[DICTNAME]", u"Q"}),
       kResultSuccess,
       {"Q", "P", "R"}},
      {"name tag last",
       utf16Lines({u"[PROFILEVER]", u"1", u"[DICTNAME]", u"R", u"[DICTNAME]"}),
       kSetResultProfileFormat,
       {"R", "P", "Q"}},
      {"UTF-8 with CR LF", utf8CrLf, kResultSuccess, {"R", "P", "Q"}},
      {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + utf8CrLf, kResultSuccess, {"R", "P", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFolder folder;
    // The contents need not be a dictionary: the profile's names are matched against file names
    // and nothing has to be opened.
    for (const char* name : {"P", "Q", "R"}) folder.writeText(std::string(name) + ".vqd", "x");
    zomtest::writeFile(folder.dir() / "Profile.vqa", c.file);
    auto manager = folder.open();
    EXPECT_EQ(manager->readProfile(), c.result);
    EXPECT_EQ(namesOf(*manager), c.list);
  }
}

TEST_F(ProfileFileTest, MissingOrUnwritableProfile) {
  auto manager = folder_.open();
  EXPECT_EQ(manager->readProfile(), kResultNothingFound);
  // Without a data folder there is no profile to write.
  DictionarySetManager unset;
  EXPECT_EQ(unset.writeProfile(), kResultMissingObject);
  EXPECT_EQ(unset.writeProfileContent(nullptr), kResultMissingObject);
  // A folder under the profile's name keeps the new file from being put in place.
  std::filesystem::create_directory(profilePath());
  EXPECT_EQ(manager->writeProfile(), kSetResultProfileNotWritten);
}

// A failure at any step of the replacement leaves the old profile whole; the result says which
// file stands.
TEST_F(ProfileFileTest, AFailedWriteLeavesTheOldProfile) {
  folder_.writeDictionaries({{.name = "engUK", .id = 9}, {.name = "engUS", .id = 2}});
  auto manager = folder_.open();
  ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
  const std::string old = profileOf({u"old"});
  const std::string fresh = profileOf({u"engUK", u"engUS"});
  std::set<ZOMReplaceStep> steps;
  {
    // A first run without faults records which steps a replacement goes through. The old profile
    // must already exist so that this run starts from the same state as the runs below.
    writeProfile(old);
    PalFaults observer({}, [&](ZOMReplaceStep step) { steps.insert(step); });
    ASSERT_EQ(manager->writeProfile(), kResultSuccess);
  }
  // Guards the loop below: with no steps recorded it would check nothing and still pass.
  ASSERT_TRUE(steps.count(ZOMReplaceStep::kRenameIntoPlace));
  for (ZOMReplaceStep step : steps) {
    SCOPED_TRACE(zomtest::stepName(step));
    writeProfile(old);
    EngineResult result = 0;
    {
      // The injector lives only for this one write, so reading the profile back runs without the
      // fault.
      PalFaults fault({step});
      result = manager->writeProfile();
    }
    EXPECT_TRUE(result == kResultSuccess || result == kSetResultProfileNotWritten);
    // Once the new file is in place a failed clean-up can still fail the close; the profile is
    // then whole all the same.
    const std::string stands = zomtest::readFile(profilePath());
    EXPECT_TRUE(stands == old || stands == fresh);
    if (result == kResultSuccess) {
      EXPECT_EQ(stands, fresh);
    }
    // Until the rename has succeeded the old file is still in place, so a failure at these steps
    // must be reported and leave it whole.
    if (step == ZOMReplaceStep::kOpenHandle || step == ZOMReplaceStep::kWriteImage ||
        step == ZOMReplaceStep::kRenameIntoPlace) {
      EXPECT_EQ(result, kSetResultProfileNotWritten);
      EXPECT_EQ(stands, old);
    }
  }
}

TEST_F(ProfileFileTest, CopiesTheDefaultProfile) {
  zomtest::TempDir defaults;
  const std::string target = folder_.path();
  DictionarySetManager manager;
  EXPECT_EQ(manager.copyDefaultProfile(defaults.path().c_str(), target.c_str()),
            kResultNothingFound);
  zomtest::writeFile(defaults / "Default_Profile.vqa", profileOf({u"engUS"}));
  // The old profile is longer than the default one, so a leftover tail would show in the
  // comparison.
  writeProfile(profileOf({u"old", u"older"}));
  EXPECT_EQ(manager.copyDefaultProfile(defaults.path().c_str(), target.c_str()), kResultSuccess);
  EXPECT_EQ(zomtest::readFile(profilePath()), profileOf({u"engUS"}));
  EXPECT_EQ(manager.copyDefaultProfile(nullptr, target.c_str()), kResultMissingObject);
  EXPECT_EQ(manager.copyDefaultProfile("", target.c_str()), kResultBadArgument);
  // A separator and the 19 characters of Default_Profile.vqa would bring the path to 4110
  // characters.
  EXPECT_EQ(manager.copyDefaultProfile(std::string(4090, 'a').c_str(), target.c_str()),
            kResultPathTooLong);

  // A manager of default data reads and writes the default profile.
  auto defaultSet = folder_.open(1);
  EXPECT_EQ(std::string(defaultSet->profilePath()), folder_.dir() / "Default_Profile.vqa");
}

}  // namespace
