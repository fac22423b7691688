/*
 * Exercises a map from application names to categories that lives in the file appmapping.txt of a
 * given folder. Loading accepts UTF-8 or marked UTF-16 text and writes nothing; a save replaces
 * the whole file with marked UTF-16. Selecting an unseen application adds it under the default
 * category and saves at once, while selecting a known one leaves the file alone. A map takes one
 * successful load until it is reset, and saving needs the path which that load sets. The tests
 * therefore check both the object's state and the exact bytes on disk, including after refused
 * changes and failed saves.
 */
#include "input/AppCategoryMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using paltest::FaultInjector;
using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;

// The bytes the map writes: a byte-order mark and each line in UTF-16 (host order, little-endian
// here) ended by a line feed.
std::string utf16File(const std::u16string& lines) {
  // The mark FF FE is what tells a loader that the text is little-endian UTF-16.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : lines) {
    // Low byte first: 'd' becomes 64 00. Zero bytes are appended one by one as characters, so they
    // do not end the string.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The folder is declared before the map, so it is removed only after the map is gone. The load
// helper passes the folder with a trailing separator; other tests pass it without one.
class AppCategoryMapTest : public ::testing::Test {
 protected:
  std::string file() const { return dir_ / "appmapping.txt"; }
  // Bytes are written as given, so a test can start from plain UTF-8 and recognise a later save by
  // its change to UTF-16.
  void write(const std::string& content) { writeFile(file(), content); }
  EngineResult load() { return map_.load((dir_.path() + "/").c_str()); }

  zomtest::TempDir dir_;
  AppCategoryMap map_;
};

// Each case loads its text into a new map from its own folder, since a map refuses a second load.
// Categories appear here as numbers: generic 1, gmail 2, email 3, social 4 and sms 5. A file
// without a usable default line leaves the default at 1. For "gmail:mailapp" followed by
// "social:mailapp" there is one entry with 4, not two entries.
TEST(AppCategoryMapParseTest, Lines) {
  struct Case {
    const char* name;
    std::string content;
    uint32_t defaultCategory;
    std::vector<std::pair<std::string, uint32_t>> entries;
  };
  const Case cases[] = {
      {"the category name of the default ignores case", "default:SMS\n", 5, {}},
      {"a later line changes the entry of the same application",
       "gmail:mailapp\nsocial:mailapp\n",
       1,
       {{"mailapp", 4}}},
      {"prefixes ignore case and lines end in CR, LF or CR LF",
       "default:email\r\nGMAIL:one\rSms:two\nEMAIL:three",
       3,
       {{"one", 2}, {"two", 5}, {"three", 3}}},
      {"an unknown default and other lines are ignored",
       "default:news\n\n# comment\nnews:paper\ngeneric:notes\n",
       1,
       {{"notes", 1}}},
      {"names keep their case and inner blanks",
       "social:Chat App\nsocial:chat app\n",
       1,
       {{"Chat App", 4}, {"chat app", 4}}},
      {"UTF-16 with a byte-order mark",
       utf16File(u"default:gmail\nsms:\u30e1\u30fc\u30eb\n"),
       2,
       {{"\u30e1\u30fc\u30eb", 5}}},
      {"UTF-8 without a mark", "email:\u30e1\u30fc\u30eb\n", 1, {{"\u30e1\u30fc\u30eb", 3}}},
  };
  for (const Case& c : cases) {
    zomtest::TempDir dir;
    writeFile(dir / "appmapping.txt", c.content);
    AppCategoryMap map;
    ASSERT_EQ(map.load(dir.path().c_str()), kResultSuccess) << c.name;
    EXPECT_EQ(map.defaultCategory(), c.defaultCategory) << c.name;
    // Before an application is selected, the current category is the default one.
    EXPECT_EQ(map.currentCategory(), c.defaultCategory) << c.name;
    // Fatal on a mismatch, because the loop below dereferences entry(i) for each expected entry.
    ASSERT_EQ(map.entryCount(), c.entries.size()) << c.name;
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_STREQ(map.entry(i)->name, c.entries[i].first.c_str()) << c.name;
      EXPECT_EQ(map.entry(i)->category, c.entries[i].second) << c.name;
    }
  }
}

// A failed load leaves the path empty and does not count as the one permitted load, which is why
// the same map can be tried again several times here.
TEST_F(AppCategoryMapTest, LoadFailures) {
  EXPECT_EQ(map_.load(nullptr), kResultBadArgument);
  // This code comes back as a plain number, distinct from the bad-argument result of a malformed
  // line.
  EXPECT_EQ(load(), 9) << "a missing file";
  EXPECT_STREQ(map_.path(), "");

  // The first line is valid, but the nameless second one makes the whole load fail.
  write("gmail:ok\nsms:\n");
  EXPECT_EQ(load(), kResultBadArgument) << "an application line without a name";
  EXPECT_STREQ(map_.path(), "");
  EXPECT_EQ(map_.save(), kResultNotInitialised) << "no path after a failed load";

  AppCategoryMap second;
  write("default:generic\n");
  ASSERT_EQ(second.load(dir_.path().c_str()), kResultSuccess);
  EXPECT_EQ(second.load(dir_.path().c_str()), kResultBadArgument) << "a second load";
  // The folder name alone has as many characters as a path may take up, so no room is left for the
  // file name. The map has no successful load behind it, so this is not the refusal of a second
  // load.
  EXPECT_EQ(map_.load(std::string(kZOMPalPathCapacity, 'd').c_str()), kResultFalse);
}

// Both spellings of the folder must give the same path, which names the mapping file and not its
// folder.
TEST_F(AppCategoryMapTest, AFolderWithoutSeparatorGetsOne) {
  write("default:social\n");
  ASSERT_EQ(map_.load(dir_.path().c_str()), kResultSuccess);
  EXPECT_EQ(std::string(map_.path()), file());
  AppCategoryMap withSeparator;
  ASSERT_EQ(withSeparator.load((dir_.path() + "/").c_str()), kResultSuccess);
  EXPECT_EQ(std::string(withSeparator.path()), file()) << "no second separator";
}

// Moves every part of the state away from its initial value so that the reset has something to
// undo.
TEST_F(AppCategoryMapTest, ResetMakesTheMapNewAgain) {
  write("default:social\ngmail:mail\n");
  ASSERT_EQ(load(), kResultSuccess);
  uint32_t category = 0;
  ASSERT_EQ(map_.selectApplication("mail", &category), kResultSuccess);
  // This has to follow the selection, because the fixed mode would not allow the map to learn an
  // application.
  ASSERT_EQ(map_.setMode(kAppCategoryModeFixed), kResultSuccess);
  const std::string before = readFile(file());

  map_.reset();
  EXPECT_STREQ(map_.path(), "");
  EXPECT_EQ(map_.entryCount(), 0u);
  EXPECT_EQ(map_.defaultCategory(), kAppCategoryGeneric);
  EXPECT_EQ(map_.currentCategory(), kAppCategoryGeneric);
  EXPECT_EQ(map_.mode(), kAppCategoryModeNormal);
  EXPECT_STREQ(map_.currentApplication(), "");
  EXPECT_EQ(readFile(file()), before) << "resetting writes nothing";
  // Without the reset this load would be refused as a second one.
  EXPECT_EQ(load(), kResultSuccess) << "a reset map loads again";
  EXPECT_EQ(map_.defaultCategory(), kAppCategorySocial);
}

TEST_F(AppCategoryMapTest, SaveWritesTheDefaultLineAndOneLinePerApplication) {
  write("default:email\nsocial:chat\ngmail:mail\n");
  ASSERT_EQ(load(), kResultSuccess);
  EXPECT_EQ(readFile(file()), "default:email\nsocial:chat\ngmail:mail\n") << "loading never writes";
  ASSERT_EQ(map_.save(), kResultSuccess);
  EXPECT_EQ(readFile(file()), utf16File(u"default:email\nsocial:chat\ngmail:mail\n"));
  // The listing would also show a temporary or backup file that the save failed to remove.
  EXPECT_EQ(paltest::entries(dir_.path()), std::vector<std::string>{"appmapping.txt"})
      << "nothing is left beside the file";
}

// Follows one application through learning, remapping and a change of the default, checking the
// file after each step. The UTF-8 start text doubles as proof that nothing was saved, since any
// save would turn it into UTF-16.
TEST_F(AppCategoryMapTest, AnUnseenApplicationIsLearnedUnderTheDefaultAndSaved) {
  write("default:sms\ngmail:mail\n");
  ASSERT_EQ(load(), kResultSuccess);
  uint32_t category = 0;
  ASSERT_EQ(map_.selectApplication("mail", &category), kResultSuccess);
  EXPECT_EQ(category, kAppCategoryGmail);
  EXPECT_EQ(map_.currentCategory(), kAppCategoryGmail);
  EXPECT_EQ(readFile(file()), "default:sms\ngmail:mail\n") << "a known application saves nothing";

  // "navigation" is not in the file, so it gets the default sms, is appended as the last entry and
  // is saved within this call.
  ASSERT_EQ(map_.selectApplication("navigation", &category), kResultSuccess);
  EXPECT_EQ(category, kAppCategorySms);
  EXPECT_STREQ(map_.currentApplication(), "navigation");
  EXPECT_EQ(readFile(file()), utf16File(u"default:sms\ngmail:mail\nsms:navigation\n"));

  // The current application follows a change of its mapping.
  ASSERT_EQ(map_.setMapping("navigation", kAppCategorySocial, 1), kResultSuccess);
  EXPECT_EQ(map_.currentCategory(), kAppCategorySocial);
  EXPECT_EQ(readFile(file()), utf16File(u"default:sms\ngmail:mail\nsocial:navigation\n"));
  // Asking for a category answers with the default but learns nothing: the file compared below has
  // no line for "unknown".
  ASSERT_EQ(map_.categoryOf("unknown", &category), kResultSuccess);
  EXPECT_EQ(category, kAppCategorySms);
  // Only the default line changes. Applications already learned keep their own category.
  ASSERT_EQ(map_.setDefaultCategory(kAppCategoryGeneric), kResultSuccess);
  EXPECT_EQ(readFile(file()), utf16File(u"default:generic\ngmail:mail\nsocial:navigation\n"));
}

// The name goes from UTF-8 to UTF-16 in the file and back, and must return byte for byte, with its
// blanks.
TEST_F(AppCategoryMapTest, NonAsciiNamesSurviveASaveAndALoad) {
  write("default:generic\n");
  ASSERT_EQ(load(), kResultSuccess);
  const char* name = "\xEC\xB9\xB4\xED\x86\xA1 \xE2\x80\x94 talk";  // 카톡 — talk
  ASSERT_EQ(map_.setMapping(name, kAppCategorySocial, 1), kResultSuccess);
  AppCategoryMap reloaded;
  ASSERT_EQ(reloaded.load(dir_.path().c_str()), kResultSuccess);
  ASSERT_EQ(reloaded.entryCount(), 1u);
  EXPECT_STREQ(reloaded.entry(0)->name, name);
  EXPECT_EQ(reloaded.entry(0)->category, kAppCategorySocial);
}

// The map is loaded, yet each change is refused with the same result that an unloaded map gives
// for a save. Lookups still work.
TEST_F(AppCategoryMapTest, TheFixedModeRefusesEveryChangeAndWritesNothing) {
  write("default:gmail\nemail:post\n");
  ASSERT_EQ(load(), kResultSuccess);
  ASSERT_EQ(map_.setMode(kAppCategoryModeFixed), kResultSuccess);
  uint32_t category = 0;
  EXPECT_EQ(map_.selectApplication("other", &category), kResultNotInitialised);
  EXPECT_EQ(map_.setMapping("post", kAppCategorySms, 1), kResultNotInitialised);
  EXPECT_EQ(map_.setDefaultCategory(kAppCategorySms), kResultNotInitialised);
  EXPECT_EQ(readFile(file()), "default:gmail\nemail:post\n");
  EXPECT_EQ(map_.entryCount(), 1u);
  EXPECT_EQ(map_.mode(), kAppCategoryModeFixed);
  ASSERT_EQ(map_.categoryOf("post", &category), kResultSuccess);
  EXPECT_EQ(category, kAppCategoryEmail) << "reading stays possible";
}

// Names come from outside; none may add a line to the file or break its next load.
TEST_F(AppCategoryMapTest, UnsafeNamesAndBadCategoriesAreRefused) {
  write("default:generic\n");
  ASSERT_EQ(load(), kResultSuccess);
  const std::string tooLong(kAppNameMaxBytes + 1, 'n');
  const std::string longest(kAppNameMaxBytes, 'n');
  // The array keeps a pointer into tooLong, so that string has to outlive it.
  const char* refused[] = {
      "mail\nsms:evil", "mail\rsms:evil", "tab\there",     "del\x7f", "",
      "\xC3",           "\xFF\xFE",       tooLong.c_str(),
  };
  uint32_t category = 0;
  for (const char* name : refused) {
    EXPECT_EQ(map_.selectApplication(name, &category), kResultBadArgument) << name;
    EXPECT_EQ(map_.setMapping(name, kAppCategorySms, 1), kResultBadArgument) << name;
  }
  EXPECT_EQ(map_.selectApplication(nullptr, &category), kResultBadArgument);
  EXPECT_EQ(map_.selectApplication("ok", nullptr), kResultBadArgument);
  // Valid categories run from 1 to 5, so 0 and 6 are the nearest values on either side.
  EXPECT_EQ(map_.setMapping("ok", 0, 1), kResultBadArgument);
  EXPECT_EQ(map_.setMapping("ok", 6, 1), kResultBadArgument);
  EXPECT_EQ(map_.setDefaultCategory(9), kResultBadArgument);
  EXPECT_EQ(map_.entryCount(), 0u);
  EXPECT_EQ(readFile(file()), "default:generic\n");

  // A name of exactly the maximum length is accepted, and the line it makes can be read back.
  ASSERT_EQ(map_.selectApplication(longest.c_str(), &category), kResultSuccess);
  AppCategoryMap reloaded;
  ASSERT_EQ(reloaded.load(dir_.path().c_str()), kResultSuccess) << "the longest name still loads";
  ASSERT_EQ(reloaded.entryCount(), 1u);
  EXPECT_EQ(std::string(reloaded.entry(0)->name), longest);
}

TEST_F(AppCategoryMapTest, LearningStopsAtTheCap) {
  write("default:email\n");
  ASSERT_EQ(load(), kResultSuccess);
  for (uint64_t i = 0; i < kAppCategoryMaxEntries; ++i) {
    // Passing 0 avoids rewriting the file for every entry; a single save follows the loop.
    ASSERT_EQ(map_.setMapping(("app" + std::to_string(i)).c_str(), kAppCategoryGeneric, 0),
              kResultSuccess);
  }
  ASSERT_EQ(map_.save(), kResultSuccess);
  const std::string saved = readFile(file());
  uint32_t category = 0;
  // At the cap a new application is still selected and answered, but it is not stored, so the file
  // stays as it was. An explicit mapping for a new name is refused instead.
  EXPECT_EQ(map_.selectApplication("one more", &category), kResultSuccess);
  EXPECT_EQ(category, kAppCategoryEmail) << "still answered with the default";
  EXPECT_STREQ(map_.currentApplication(), "one more");
  EXPECT_EQ(map_.setMapping("yet another", kAppCategorySms, 1), kResultRefused);
  EXPECT_EQ(map_.entryCount(), kAppCategoryMaxEntries);
  EXPECT_EQ(readFile(file()), saved);
  EXPECT_EQ(map_.setMapping("app7", kAppCategorySms, 1), kResultSuccess) << "known ones change";

  // A file with more lines than the cap loads its first ones.
  write(readFile(file()) + utf16File(u"sms:beyond\n").substr(2));
  AppCategoryMap reloaded;
  ASSERT_EQ(reloaded.load(dir_.path().c_str()), kResultSuccess);
  EXPECT_EQ(reloaded.entryCount(), kAppCategoryMaxEntries);
  ASSERT_EQ(reloaded.categoryOf("beyond", &category), kResultSuccess);
  // The line after the cap said sms, so getting email shows that it was skipped.
  EXPECT_EQ(category, kAppCategoryEmail);
}

// A save that fails at any step of writing the new file leaves the old one whole.
TEST_F(AppCategoryMapTest, AFailedSaveLeavesTheOldFile) {
  write("default:generic\ngmail:mail\n");
  ASSERT_EQ(load(), kResultSuccess);
  const std::string old = readFile(file());
  // Each pass makes one step of the save fail. After the rename to the backup the old file is no
  // longer under its own name, so a failure of the last step also requires it to be put back.
  for (ZOMPalStep step :
       {ZOMPalStep::kOpenHandle, ZOMPalStep::kWriteImage, ZOMPalStep::kCloseHandle,
        ZOMPalStep::kRenameToBackup, ZOMPalStep::kRenameIntoPlace}) {
    FaultInjector injector({step});
    EXPECT_NE(map_.setMapping("mail", kAppCategorySocial, 1), kResultSuccess)
        << paltest::stepName(step);
    // Returns the entry to gmail without saving, so the next pass again asks for a real change.
    ASSERT_EQ(map_.setMapping("mail", kAppCategoryGmail, 0), kResultSuccess);
    EXPECT_EQ(readFile(file()), old) << paltest::stepName(step);
    // Neither the new file nor a backup may remain after the failure.
    EXPECT_EQ(paltest::entries(dir_.path()), std::vector<std::string>{"appmapping.txt"})
        << paltest::stepName(step);
  }
  EXPECT_TRUE(pathExists(file()));
}

TEST_F(AppCategoryMapTest, SavingWithoutAFolderOrIntoAMissingOne) {
  EXPECT_EQ(map_.save(), kResultNotInitialised);
  write("default:generic\n");
  ASSERT_EQ(load(), kResultSuccess);
  // With the folder gone, the save that belongs to learning "new" cannot succeed, and the
  // selection must report that to its caller.
  std::filesystem::remove_all(dir_.path());
  uint32_t category = 0;
  EXPECT_NE(map_.selectApplication("new", &category), kResultSuccess);
}

// The default data set's file, as the build copies it from data/.
TEST(AppCategoryMapDefaultDataTest, TheDefaultMappingLoads) {
  AppCategoryMap map;
  // The folder is a build-time string, and the file in it must set a default without naming any
  // application.
  ASSERT_EQ(map.load(IME_DEFAULT_DATA_DIR), kResultSuccess);
  EXPECT_EQ(map.defaultCategory(), kAppCategoryGeneric);
  EXPECT_EQ(map.entryCount(), 0u);
}

}  // namespace
