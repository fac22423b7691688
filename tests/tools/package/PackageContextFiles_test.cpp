// The context files package_tool adds: every dictionary of a package gets the three files it
// lacks, made with zero counts by the engine's ContextCache; files the package gives are kept.
#include "package/PackageContextFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictionary/DictionaryWriter.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// Builds a dictionary of 300 words and returns it scrambled, the form in which a package holds it.
// Failures use EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> dictionary() {
  dictionaryfile::DictionaryHeader header{.formatVersion = 3,
                                          .dataVersion = 0x00070009,
                                          .dictionaryId = 2,
                                          .displayName = u"Words",
                                          .languageCode = u"engUS"};
  dictionaryfile::DictionaryWriter writer(header, {});
  // A word cache keeps a record per entry and at least 283.
  for (int i = 0; i < 300; ++i) {
    // Writes i as three base-26 digits after the w, so that all words differ: 0 gives "waaa", 27
    // gives "wabb" and 299 gives "waln".
    const std::u16string word = {u'w', static_cast<char16_t>(u'a' + i / 26 / 26 % 26),
                                 static_cast<char16_t>(u'a' + i / 26 % 26),
                                 static_cast<char16_t>(u'a' + i % 26)};
    EXPECT_TRUE(writer.addWord(word, 0));
  }
  std::vector<uint8_t> image;
  EXPECT_TRUE(writer.finish(&image)) << writer.error();
  return dictionaryfile::scrambleImage(image, 0);
}

TEST(PackageContextFilesTest, EveryDictionaryGetsTheContextFilesItLacks) {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  // A context file is recognised by its name without regard to case, so ENGUS_1.VQC stands for
  // engUS_1.vqc and only 0 and 2 are added.
  const struct {
    const char* what;
    std::vector<std::string> given;
    std::vector<std::string> added;
  } cases[] = {
      {"none given", {}, {"engUS_0.vqc", "engUS_1.vqc", "engUS_2.vqc"}},
      {"one given, in another case", {"ENGUS_1.VQC"}, {"engUS_0.vqc", "engUS_2.vqc"}},
      {"all given", {"engUS_0.vqc", "engUS_1.vqc", "engUS_2.vqc"}, {}},
  };
  const std::vector<uint8_t> image = dictionary();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    packagefile::Package package;
    package.entries.push_back({.kind = 1, .name = "engUS.vqd", .data = image});
    // The contents are placeholders and no real context files: a file that is given only has to be
    // found by its name.
    for (const std::string& name : c.given) {
      package.entries.push_back({.kind = 2, .name = name, .data = {1, 2, 3}});
    }
    std::string error;
    ASSERT_TRUE(packagefile::addEmptyContextFiles(&package, dir.path(), &error)) << error;
    std::vector<std::string> added;
    // New entries go to the end, behind the dictionary and the given files. With one file given
    // they start at index 2.
    for (size_t i = 1 + c.given.size(); i < package.entries.size(); ++i) {
      EXPECT_EQ(package.entries[i].kind, 2);
      EXPECT_GT(package.entries[i].data.size(), 8u);
      added.push_back(package.entries[i].name);
    }
    EXPECT_EQ(added, c.added);
  }
}

// Four bytes are no dictionary, so the call has to fail and name the entry at fault. The package
// must still hold just that one entry, with no context file added before the failure.
TEST(PackageContextFilesTest, ADictionaryThatDoesNotOpenIsRefused) {
  zomtest::ScopedSystemContext context;
  zomtest::TempDir dir;
  packagefile::Package package;
  package.entries.push_back({.kind = 1, .name = "engUS.vqd", .data = {1, 2, 3, 4}});
  std::string error;
  EXPECT_FALSE(packagefile::addEmptyContextFiles(&package, dir.path(), &error));
  EXPECT_NE(error.find("engUS.vqd"), std::string::npos);
  EXPECT_EQ(package.entries.size(), 1u);
}

}  // namespace
