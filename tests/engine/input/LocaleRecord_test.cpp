/*
 * Tests the locale record on its own: packing letters into codes, parsing tags, looking up
 * characters and strings, matching word prefixes, and merging records. The records are loaded from
 * short text descriptions, so each test shows the data its expected values come from. Lookups
 * ignore the case of strings and need sorted tables, a property that merging has to preserve. A
 * merged record borrows texts from its sources, which therefore have to live at least as long as
 * it does.
 */
#include "input/LocaleRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnicodeText.h"
#include "engine/input/LocaleFixtures.h"

namespace {

using localetest::describe;
using localetest::packed;
using localetest::Record;

// One byte per letter means that four letters fill the 32-bit value, so a fifth is refused. Upper
// and lower case give the same code, which lets codes be compared as plain numbers.
TEST(LocaleRecordTest, LettersPackLowerCasedOneByteEach) {
  EXPECT_EQ(packed(u"mul"), kLocaleLanguageMul);
  EXPECT_EQ(packed(u"MIS"), kLocaleLanguageMis);
  // Starts at 7 to show that a null text is accepted and sets the code to 0, instead of leaving
  // the old value.
  uint32_t value = 7;
  EXPECT_EQ(localePackLetters(nullptr, 3, &value), kResultSuccess);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(localePackLetters(u"abcde", 5, &value), kResultBadArgument);
  char16_t letters[4] = {};
  EXPECT_EQ(localeUnpackLetters(packed(u"engb"), letters, 4), kResultSuccess);
  // Built with an explicit count because the four letters fill the array and leave no room for a
  // terminator.
  EXPECT_EQ(std::u16string(letters, 4), u"engb");
}

TEST(LocaleRecordTest, LanguageTagsOfThreeOrFiveLettersOnly) {
  struct Case {
    const char16_t* tag;
    EngineResult result;
    uint32_t language;
    uint32_t region;
  };
  // Three letters give a language, and two more give a region: "engGB" splits into "eng" and "gb".
  // An empty tag is valid and gives two zeros. The lengths 2, 4 and 6 are refused.
  const Case cases[] = {
      {u"", kResultSuccess, 0, 0},
      {u"eng", kResultSuccess, packed(u"eng"), 0},
      {u"engGB", kResultSuccess, packed(u"eng"), packed(u"gb")},
      {u"engl", kResultBadArgument, 99, 99},
      {u"en", kResultBadArgument, 99, 99},
      {u"eng-GB", kResultBadArgument, 99, 99},
  };
  for (const Case& c : cases) {
    // 99 is a marker: a refused tag must leave both outputs as they were, so it is still there
    // afterwards.
    uint32_t language = 99;
    uint32_t region = 99;
    const size_t length = std::char_traits<char16_t>::length(c.tag);
    EXPECT_EQ(localeParseLanguageTag(c.tag, length, &language, &region), c.result);
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(region, c.region);
  }
  Record record;
  // The setters apply the same lengths separately, 3 for the language and 2 for the region, and
  // store lower case as well.
  EXPECT_EQ(localeRecordSetLanguage(record.get(), u"fr", 2), kResultBadArgument);
  EXPECT_EQ(localeRecordSetRegion(record.get(), u"FRA", 3), kResultBadArgument);
  EXPECT_EQ(localeRecordSetLanguage(record.get(), u"Fra", 3), kResultSuccess);
  EXPECT_EQ(localeRecordSetRegion(record.get(), u"FR", 2), kResultSuccess);
  EXPECT_EQ(record->language, packed(u"fra"));
  EXPECT_EQ(record->region, packed(u"fr"));
}

TEST(LocaleRecordTest, LookupsSearchTheSortedTables) {
  Record record;
  // The description gives '.' (0x2E) before the apostrophe (0x27), so the entries do not arrive in
  // code order. Lookups must find them all the same.
  ASSERT_EQ(record.load(describe("language eng\nregion US\nchar . 0x85\nchar ' 2\nchar z 1\n"
                                 "string ABC\nstring etc\nstring Mr\n")),
            kResultSuccess);
  ASSERT_NE(localeRecordFindCharacter(record.get(), u'.'), nullptr);
  EXPECT_EQ(localeRecordFindCharacter(record.get(), u'.')->properties, 0x85u);
  EXPECT_EQ(localeRecordFindCharacter(record.get(), u','), nullptr);
  const LocaleStringItem* abc = localeRecordFindString(record.get(), u"abc");
  ASSERT_NE(abc, nullptr) << "ABC and abc compare equal";
  EXPECT_EQ(abc->length, 3u);
  EXPECT_NE(localeRecordFindString(record.get(), u"MR"), nullptr);
  EXPECT_EQ(localeRecordFindString(record.get(), u"Mrs"), nullptr);
  // A null text or a null record gives the answer "not found" instead of a crash.
  EXPECT_EQ(localeRecordFindString(record.get(), nullptr), nullptr);
  EXPECT_EQ(localeRecordFindCharacter(nullptr, u'.'), nullptr);
  EXPECT_EQ(localeRecordFindString(nullptr, u"abc"), nullptr);
}

// Collects the matched lengths up to and including the closing -1. The list starts filled with 99,
// so an entry that was never written, or a -1 that is lacking, shows up in the comparison.
std::vector<int32_t> prefixes(const LocaleRecord* record, const std::u16string& word,
                              size_t capacity) {
  std::vector<int32_t> lengths(capacity, 99);
  EXPECT_EQ(localeRecordMatchPrefixes(record, word.c_str(), word.size(), lengths.data(), capacity),
            kResultSuccess);
  std::vector<int32_t> answer;
  for (int32_t length : lengths) {
    answer.push_back(length);
    if (length == -1) break;
  }
  return answer;
}

TEST(LocaleRecordTest, OnlyProperPrefixesOfTheWordMatch) {
  Record record;
  ASSERT_EQ(
      record.load(describe(
          "language eng\nregion US\nstring a\nstring an\nstring ant\nstring Un\nstring unhappy\n"
          "string under\n")),
      kResultSuccess);
  struct Case {
    const char16_t* word;
    size_t capacity;
    std::vector<int32_t> lengths;
  };
  // For "UNDERDOG" the strings "Un" and "under" match without regard to case, which gives 2 and 5.
  // "antelope" has three matches, but with room for 2 the second place is needed for the -1, so 1
  // is the only length reported. "an" matches "a" but not itself.
  const Case cases[] = {
      {u"unhappy", 7, {2, -1}},  // the whole word is never matched
      {u"UNDERDOG", 8, {2, 5, -1}},
      {u"antelope", 8, {1, 2, 3, -1}},
      {u"antelope", 2, {1, -1}},  // the lengths stop where the room ends
      {u"an", 2, {1, -1}},
      {u"x-ray", 5, {-1}},
      {u"u", 1, {-1}},
      {u"", 1, {-1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefixes(record.get(), c.word, c.capacity), c.lengths)
        << std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word));
  }
  // Words longer than the engine's 254 units are matched without any fixed work buffer.
  Record longStrings;
  // The strings have 1 and 280 units and the word has 300, so both are proper prefixes well beyond
  // 254 units.
  ASSERT_EQ(longStrings.load(describe("language eng\nregion US\nstring a\nstring " +
                                      std::string(280, 'a') + "\n")),
            kResultSuccess);
  EXPECT_EQ(prefixes(longStrings.get(), std::u16string(300, u'a'), 300),
            (std::vector<int32_t>{1, 280, -1}));
  int32_t lengths[2] = {99, 99};
  // Even when the record is refused, the list gets its -1, so a caller that reads it without
  // checking the result finds no matches. A capacity of 0 has no room for the -1 and is an error.
  EXPECT_EQ(localeRecordMatchPrefixes(nullptr, u"ant", 3, lengths, 2), kResultBadArgument);
  EXPECT_EQ(lengths[0], -1);
  EXPECT_EQ(localeRecordMatchPrefixes(record.get(), u"ant", 3, lengths, 0), kResultBadArgument);
}

TEST(LocaleRecordTest, MergingUnitesTablesAndMakesTwoSourcesMis) {
  // The sources are declared before merged and are therefore destroyed after it. The order matters
  // because the merged record points at their texts.
  Record english;
  Record french;
  ASSERT_EQ(english.load(describe("language eng\nregion US\nchar . 0x81\nchar ' 2\n"
                                  "string Mr\nstring etc\n")),
            kResultSuccess);
  ASSERT_EQ(french.load(describe("language fra\nregion FR\nchar . 0x100\nchar « 0x10\n"
                                 "string etc\nstring M\n")),
            kResultSuccess);
  Record merged;
  // Merging into an empty record takes over the codes of the first source. It is the second
  // source, with another language, that turns them into mis and no region.
  ASSERT_EQ(localeRecordMerge(merged.get(), english.get()), kResultSuccess);
  EXPECT_EQ(merged->merged, 1u);
  EXPECT_EQ(merged->language, packed(u"eng")) << "one source keeps its codes";
  EXPECT_EQ(merged->region, packed(u"us"));
  ASSERT_EQ(localeRecordMerge(merged.get(), french.get()), kResultSuccess);
  EXPECT_EQ(merged->language, kLocaleLanguageMis);
  EXPECT_EQ(merged->region, 0u);

  // The apostrophe, '.' and « make three entries. '.' occurs in both sources, so its bits are
  // united, 0x81 and 0x100 giving 0x181, and its record count becomes 2.
  ASSERT_EQ(merged->characterTable.count, 3u);
  const LocaleCharacterEntry* stop = localeRecordFindCharacter(merged.get(), u'.');
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->properties, 0x181u);
  EXPECT_EQ(stop->recordCount, 2u);
  EXPECT_EQ(localeRecordFindCharacter(merged.get(), u'«')->recordCount, 1u);

  ASSERT_EQ(merged->stringTable.count, 3u);
  EXPECT_EQ(localeRecordFindString(merged.get(), u"etc")->recordCount, 2u);
  EXPECT_EQ(localeRecordFindString(merged.get(), u"M")->text,
            localeRecordFindString(french.get(), u"M")->text)
      << "the merged record shares the source's texts";
  // Strictly less than, so the loop checks two things at once: the strings are in order, and none
  // occurs twice when case is ignored.
  for (uint64_t i = 1; i < merged->stringTable.count; ++i) {
    EXPECT_LT(unicodeCompareIgnoreCase(merged->stringTable.items[i - 1].text,
                                       merged->stringTable.items[i].text),
              0);
  }
  EXPECT_EQ(localeRecordMerge(nullptr, english.get()), kResultBadArgument);
}

// A null pointer is reported as a bad argument by the functions that set up, change, load and
// free, including the ones that free a single table.
TEST(LocaleRecordTest, NullRecordsAreRefused) {
  EXPECT_EQ(localeRecordInit(nullptr), kResultBadArgument);
  EXPECT_EQ(localeRecordFree(nullptr), kResultBadArgument);
  EXPECT_EQ(localeRecordSetLanguage(nullptr, u"eng", 3), kResultBadArgument);
  EXPECT_EQ(localeRecordLoadImage(nullptr, nullptr, 0), kResultBadArgument);
  EXPECT_EQ(localeFreeRuleGroups(nullptr), kResultBadArgument);
  EXPECT_EQ(localeFreeTextPairs(nullptr), kResultBadArgument);
  EXPECT_EQ(localeFreeCodePairs(nullptr), kResultBadArgument);
}

}  // namespace
