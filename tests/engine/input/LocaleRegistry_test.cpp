/*
 * Tests the registry that loads locale files from a folder and answers lookups. The fixture writes
 * small files into a temporary folder, loads them, and asks in two ways: by language tag, which
 * picks one of the loaded records, or through the current record, which unites them when there are
 * several. The order of the files decides between duplicates and fallbacks, but a folder has no
 * fixed order, so the tests list the files themselves and derive the expected answer from that.
 */
#include "input/LocaleRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZOMPal.h"
#include "engine/input/LocaleFixtures.h"
#include "support/ZOMTempDir.h"

namespace {

using localetest::describe;
using localetest::packed;

// Holds one folder and one registry for each test. The registry is declared last and so goes
// first, while its folder still exists.
class LocaleRegistryTest : public ::testing::Test {
 protected:
  // A locale file of the language and region whose '.' carries the given bits.
  void add(const std::string& name, const std::string& language, const std::string& region,
           const std::string& more = "", uint32_t periodBits = 0x80) {
    // The bits of '.' act as the mark of a file: when they differ, a lookup of '.' tells which
    // record answered. They are written in decimal.
    localetest::writeBytes(dir_ / name,
                           describe("language " + language + "\nregion " + region + "\nchar . " +
                                    std::to_string(periodBits) + "\n" + more));
  }

  EngineResult load() { return registry_.loadFolder(dir_.path().c_str(), "*.abn"); }

  // The names of the folder's locale files in the order the data-file layer lists them.
  std::vector<std::string> listed() {
    // The names array points into the local buffers, and the strings in the returned vector are
    // copies, so they outlive them. There is room for 8 names, which is enough for the few files a
    // test adds.
    ZOMPalContext context;
    char buffers[8][kZOMPalPathCapacity];
    char* names[8];
    for (int i = 0; i < 8; ++i) names[i] = buffers[i];
    uint32_t count = 0;
    EXPECT_EQ(ZOMPal_ListFilesToArray(&context, dir_.path().c_str(), "*.abn", names, 8, &count),
              kResultSuccess);
    return std::vector<std::string>(names, names + count);
  }

  // Gives 0 when no entry is found, so tests that rely on it must give '.' bits other than 0.
  uint32_t periodBits(const char16_t* tag) {
    const LocaleCharacterEntry* entry = registry_.findCharacterEntry(tag, u'.');
    return entry != nullptr ? entry->properties : 0;
  }

  zomtest::TempDir dir_;
  LocaleRegistry registry_;
};

// Both files claim eng and US, and one record remains. Which one wins depends on the listing,
// hence the comparison with listed() instead of a fixed name.
TEST_F(LocaleRegistryTest, TheFirstListedFileOfALanguageAndRegionWins) {
  add("a.abn", "eng", "US", "", 0x1);
  add("b.abn", "eng", "US", "", 0x2);
  ASSERT_EQ(load(), kResultSuccess);
  EXPECT_EQ(registry_.recordCount(), 1u);
  const std::vector<std::string> order = listed();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(periodBits(u"engus"), order[0] == "a.abn" ? 0x1u : 0x2u);
}

TEST_F(LocaleRegistryTest, AFailingFileDoesNotStopTheOthersAndItsResultIsReturned) {
  add("eng.abn", "eng", "US");
  // Long enough for a magic, a version and another 32-bit value, so the magic is what fails. The 3
  // bytes of short.abn are too few for that and fail as bad data.
  localetest::writeBytes(dir_ / "bad.abn", {'N', 'O', 'P', 'E', 0, 0, 0, 6, 0, 0, 0, 0});
  add("fra.abn", "fra", "FR");
  localetest::writeBytes(dir_ / "short.abn", {'L', 'O', 'C'});
  const std::vector<std::string> order = listed();
  // Two files fail with different results, and the load returns that of the first one listed, so
  // the expected result follows the listing.
  const bool badFirst = std::find(order.begin(), order.end(), "bad.abn") <
                        std::find(order.begin(), order.end(), "short.abn");
  EXPECT_EQ(load(), badFirst ? kResultBadMagic : kResultBadData);
  EXPECT_EQ(registry_.recordCount(), 2u);
  EXPECT_NE(registry_.findByLanguageTag(u"eng"), nullptr);
  EXPECT_NE(registry_.findByLanguageTag(u"fra"), nullptr);
}

// "etc" is in both files, so the four strings become three: "etc", "Mme" and "Mr". The longest has
// 3 letters, and "Mmeow" matches "Mme", which gives the lengths 3 and -1.
TEST_F(LocaleRegistryTest, SeveralLanguagesMergeIntoTheCurrentRecord) {
  add("eng.abn", "eng", "US", "char ' 2\nstring Mr\nstring etc\n", 0x81);
  add("fra.abn", "fra", "FR", "char « 0x10\nstring etc\nstring Mme\n", 0x100);
  ASSERT_EQ(load(), kResultSuccess);
  const LocaleRecord* current = registry_.currentRecord();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->merged, 1u);
  EXPECT_EQ(current->language, kLocaleLanguageMis);
  EXPECT_EQ(current->region, 0u);
  ASSERT_NE(registry_.findCurrentCharacterEntry(u'.'), nullptr);
  EXPECT_EQ(registry_.findCurrentCharacterEntry(u'.')->properties, 0x181u);
  EXPECT_EQ(registry_.findCurrentCharacterEntry(u'.')->recordCount, 2u);
  EXPECT_NE(registry_.findCurrentCharacterEntry(u'\''), nullptr);
  EXPECT_NE(registry_.findCurrentCharacterEntry(u'«'), nullptr);
  uint64_t count = 0;
  ASSERT_NE(registry_.stringTable(&count), nullptr);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(registry_.findCurrentString(u"ETC")->recordCount, 2u);
  EXPECT_EQ(registry_.longestStringLength(), 3u);
  int32_t lengths[6];
  EXPECT_EQ(registry_.matchCurrentPrefixes(u"Mmeow", 5, lengths, 6), kResultSuccess);
  EXPECT_EQ(lengths[0], 3);
  EXPECT_EQ(lengths[1], -1);
  // The language lookups still see each record with its own bits.
  EXPECT_EQ(periodBits(u"engus"), 0x81u);
  EXPECT_EQ(periodBits(u"fra"), 0x100u);
}

// With one record there is nothing to merge, so the current record is the same object and not a
// copy. Its version stays 4, as in the file.
TEST_F(LocaleRegistryTest, ASingleFileIsTheCurrentRecordItself) {
  localetest::writeBytes(dir_ / "kor.abn",
                         describe("version 4\nlanguage kor\nregion KR\nchar . 0x100\n"));
  ASSERT_EQ(registry_.loadFile((dir_ / "kor.abn").c_str()), kResultSuccess);
  const LocaleRecord* current = registry_.currentRecord();
  EXPECT_EQ(current, registry_.record(0));
  EXPECT_EQ(current->version, 4u);
  EXPECT_EQ(current->language, packed(u"kor"));
  EXPECT_EQ(current->loaded, 1u);
  EXPECT_EQ(registry_.findCurrentCharacterEntry(u'.')->properties, 0x100u);
}

// The best match wins wherever it stands in the listing: first language and region, then the
// language alone, then mul. A tag of a wrong length gets no answer, not even mul.
TEST_F(LocaleRegistryTest, TagLookupsFallBackToTheLanguageAndThenToMul) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> records;
    const char16_t* tag;
    const char* expected;  // language and region of the answer, "" for none
  };
  const Case cases[] = {
      {"region differs: same language", {{"mul", "ZZ"}, {"eng", "US"}}, u"engGB", "engUS"},
      {"exact match", {{"eng", "US"}, {"eng", "GB"}}, u"engGB", "engGB"},
      {"same language beats an earlier mul", {{"mul", "ZZ"}, {"eng", "AU"}}, u"eng", "engAU"},
      {"no such language: mul", {{"mul", "ZZ"}, {"fra", "FR"}}, u"engGB", "mulZZ"},
      {"no mul and no such language", {{"fra", "FR"}}, u"engGB", ""},
      {"a tag of another length", {{"mul", "ZZ"}}, u"engl", ""},
  };
  for (const Case& c : cases) {
    // Each case has its own folder and registry, so records of an earlier case cannot serve as a
    // fallback.
    zomtest::TempDir dir;
    uint32_t bits = 1;
    for (const auto& [language, region] : c.records) {
      localetest::writeBytes(dir / (language + region + ".abn"),
                             describe("language " + language + "\nregion " + region + "\nchar . " +
                                      std::to_string(bits) + "\n"));
      bits <<= 1;
    }
    LocaleRegistry registry;
    ASSERT_EQ(registry.loadFolder(dir.path().c_str(), "*.abn"), kResultSuccess) << c.name;
    const LocaleRecord* found = registry.findByLanguageTag(c.tag);
    std::string answer;
    if (found != nullptr) {
      // Rebuilds a name such as "engUS" from the packed codes. The region comes out in lower case
      // and is raised letter by letter, "us" to "US", to match the expected text. The second
      // unpack reuses the first two places of the array.
      char16_t letters[3];
      localeUnpackLetters(found->language, letters, 3);
      answer.assign(letters, letters + 3);
      localeUnpackLetters(found->region, letters, 2);
      answer += static_cast<char>(letters[0] - 'a' + 'A');
      answer += static_cast<char>(letters[1] - 'a' + 'A');
    }
    EXPECT_EQ(answer, c.expected) << c.name;
    // The cases with an answer load two records each, so their current record is the merged one.
    EXPECT_NE(found, registry.currentRecord()) << "the merged record is never a tag's answer";
  }
}

// The opposite of the rule for duplicates: among records with the same language but other regions,
// the last one listed answers.
TEST_F(LocaleRegistryTest, OfSeveralRecordsOfTheLanguageTheLastListedIsTheFallback) {
  add("engUS.abn", "eng", "US", "", 0x1);
  add("engAU.abn", "eng", "AU", "", 0x2);
  ASSERT_EQ(load(), kResultSuccess);
  EXPECT_EQ(periodBits(u"engGB"), listed().back() == "engAU.abn" ? 0x2u : 0x1u);
}

TEST_F(LocaleRegistryTest, FoldersWithoutFilesAndMissingFolders) {
  EXPECT_EQ(load(), kResultSuccess) << "no matching files is not an error";
  EXPECT_EQ(registry_.findCurrentCharacterEntry(u'.'), nullptr);
  EXPECT_EQ(registry_.findByLanguageTag(u""), nullptr);
  EXPECT_EQ(registry_.longestStringLength(), 0u);
  // A folder that does not exist gives kResultFalse, which differs both from success with no files
  // and from the error for a null path.
  EXPECT_EQ(registry_.loadFolder((dir_ / "missing").c_str(), "*.abn"), kResultFalse);
  EXPECT_EQ(registry_.loadFolder(nullptr, "*.abn"), kResultBadArgument);
}

TEST_F(LocaleRegistryTest, AFolderWithATrailingSeparatorLoadsTheSame) {
  add("eng.abn", "eng", "US");
  ASSERT_EQ(registry_.loadFolder((dir_.path() + "/").c_str(), "*.abn"), kResultSuccess);
  EXPECT_EQ(registry_.recordCount(), 1u);
}

// After clear the current record is the empty merged record again, never a freed one.
TEST_F(LocaleRegistryTest, ClearForgetsTheCurrentRecord) {
  add("eng.abn", "eng", "US");
  ASSERT_EQ(load(), kResultSuccess);
  ASSERT_NE(registry_.findCurrentCharacterEntry(u'.'), nullptr);
  // The file stays in the folder, because clear affects the registry alone. The load further down
  // therefore finds eng.abn again next to fra.abn, which makes two records; the merged one is not
  // counted.
  registry_.clear();
  EXPECT_EQ(registry_.recordCount(), 0u);
  EXPECT_EQ(registry_.findCurrentCharacterEntry(u'.'), nullptr);
  EXPECT_EQ(registry_.findByLanguageTag(u"eng"), nullptr);
  // Loading again replaces everything.
  add("fra.abn", "fra", "FR");
  ASSERT_EQ(load(), kResultSuccess);
  EXPECT_EQ(registry_.recordCount(), 2u);
}

TEST(LocaleBlockListTest, BlocksAreZeroedAndSeparate) {
  char** list = allocBlockList(3);
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i][0], 0);
    EXPECT_EQ(list[i][4095], 0);
    // Marks the last byte of a block. If blocks overlapped, the next round would find the mark
    // where it expects a zero.
    list[i][4095] = 'x';
  }
  // The blocks lie one after another at a distance of 4096 bytes, and a single call frees them
  // together with the list.
  EXPECT_EQ(list[1] - list[0], 4096);
  freeBlockList(list);
  freeBlockList(nullptr);
  EXPECT_EQ(allocBlockList(0), nullptr);
  // This count times 4096 does not fit in size_t, so the allocation must be refused instead of
  // wrapping to a small size.
  EXPECT_EQ(allocBlockList(SIZE_MAX / 2), nullptr);
}

}  // namespace
