/*
 * Checks that locale files built by the project's writer load back with the same content, and that
 * damaged files are refused. A model or a short text description becomes a byte vector, Record
 * hands it to the loader, and the tests read the loaded tables directly or through the lookup
 * functions. Several tests build on fullModel, so their expected counts, offsets and values change
 * with it. The version decides which sections a loaded record has: language codes from 2, text
 * pairs and rules from 3, code pairs from 5. After a failed load the record has to be empty again,
 * not half filled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/LocaleFixtures.h"
#include "input/LocaleRecord.h"
#include "input/LocaleRules.h"
#include "locale/LocaleFileWriter.h"
#include "support/ZOMTempDir.h"

namespace {

using localefile::LocaleFileModel;
using localetest::describe;
using localetest::packed;
using localetest::Record;

// Takes an explicit length, so a test can include the terminator in the comparison or read a text
// without relying on one.
std::u16string textOf(const char16_t* text, size_t length) { return std::u16string(text, length); }

// A file with something in every section; the writer leaves out what the version lacks.
LocaleFileModel fullModel(uint32_t version) {
  LocaleFileModel model;
  model.version = version;
  model.headerValue = 0xA1B2C3D4;
  // Three entries of 10 bytes each in the file; the damage test computes its offsets from this
  // count. The last entry carries 0xFFFFFFFF to show that a full 32-bit value survives.
  model.characters = {{u'\'', 0x2, 7}, {u'.', 0x85, 0}, {u'\u3002', 0x81, 0xFFFFFFFF}};
  model.strings = {u"Dr", u"e.g", u"Mr"};
  // Upper case here and lower case for the region: the loaded language is expected as "eng", so
  // the round trip also covers the lower-casing.
  model.language = u"ENG";
  model.region = u"us";
  // The second pair has an empty first text, which must load as a pair of length 0 and not be
  // dropped.
  model.textPairs = {{u"colour", u"color"}, {u"", u"x"}};
  localefile::RuleModel rule;
  rule.position = 0;
  rule.first = u"A";
  rule.advance = 1;
  localefile::ConditionModel condition;
  condition.kind = 1;
  condition.value = 1;
  condition.texts = {u"b", u"c"};
  condition.flags = 0x02;
  rule.conditions = {condition};
  model.groups = {{u'a', {rule}}};
  // The second pair does not fit in 16 bits on either side, so loading it shows what happens to
  // the high half.
  model.codePairs = {{4, 10}, {0x12345, 0xFFFF0001}};
  return model;
}

class LocaleFileVersionTest : public ::testing::TestWithParam<uint32_t> {};

// Loads the same model in each version. The sections a version lacks must come back as zero codes
// or empty tables, not as an error.
TEST_P(LocaleFileVersionTest, EveryVersionComesBackAsWritten) {
  const uint32_t version = GetParam();
  Record record;
  ASSERT_EQ(record.load(localefile::writeLocaleFile(fullModel(version))), kResultSuccess);

  EXPECT_EQ(record->version, version);
  EXPECT_EQ(record->headerValue, 0xA1B2C3D4u);
  ASSERT_EQ(record->characterTable.count, 3u);
  // Goes through the lookup instead of an index, so the test does not depend on where the entry
  // sits in the table.
  const LocaleCharacterEntry* ideographicStop = localeRecordFindCharacter(record.get(), u'\u3002');
  ASSERT_NE(ideographicStop, nullptr);
  EXPECT_EQ(ideographicStop->properties, 0x81u);
  EXPECT_EQ(ideographicStop->secondValue, 0xFFFFFFFFu);
  EXPECT_EQ(ideographicStop->recordCount, 1u);
  ASSERT_EQ(record->stringTable.count, 3u);
  EXPECT_EQ(record->stringTable.items[1].length, 3u);
  // Reads 4 units of a text of length 3: the fourth must be the terminator, which the stored
  // length does not count.
  EXPECT_EQ(textOf(record->stringTable.items[1].text, 4), std::u16string(u"e.g\0", 4));

  const bool hasCodes = version >= 2;
  EXPECT_EQ(record->language, hasCodes ? packed(u"eng") : 0u);
  EXPECT_EQ(record->region, hasCodes ? packed(u"us") : 0u);

  const bool hasRules = version >= 3;
  // These counts are asserted, not just expected, because the block below indexes the tables and
  // would read past an empty one.
  ASSERT_EQ(record->textPairs.count, hasRules ? 2u : 0u);
  ASSERT_EQ(record->ruleGroups.count, hasRules ? 1u : 0u);
  if (hasRules) {
    const LocaleTextPair& pair = record->textPairs.pairs[0];
    EXPECT_EQ(textOf(pair.first, pair.firstLength), u"colour");
    EXPECT_EQ(textOf(pair.second, pair.secondLength), u"color");
    EXPECT_EQ(record->textPairs.pairs[1].firstLength, 0u);
    const LocaleRuleGroup* group = findRuleGroup(&record->ruleGroups, u'a');
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->ruleCount, 1u);
    const LocaleRule& rule = group->rules[0];
    EXPECT_EQ(rule.position, 0);
    EXPECT_EQ(rule.advance, 1u);
    EXPECT_EQ(textOf(rule.firstOutput.text, rule.firstOutput.length), u"A");
    EXPECT_EQ(rule.secondOutput.text, nullptr) << "an empty output is held as absent";
    ASSERT_EQ(rule.conditionCount, 1u);
    EXPECT_EQ(rule.conditions[0].kind, 1u);
    EXPECT_EQ(rule.conditions[0].value, 1);
    EXPECT_EQ(rule.conditions[0].flags, 0x02u);
    ASSERT_EQ(rule.conditions[0].textCount, 2u);
    // Length 1 is passed by hand because the model's second condition text is the single letter c.
    EXPECT_EQ(textOf(rule.conditions[0].texts[1].text, 1), u"c");
  }

  const bool hasCodePairs = version >= 5;
  ASSERT_EQ(record->codePairs.count, hasCodePairs ? 2u : 0u);
  if (hasCodePairs) {
    EXPECT_EQ(record->codePairs.pairs[0].first, 4u);
    EXPECT_EQ(record->codePairs.pairs[0].second, 10u);
    // Values above 0xFFFF are held as their low 16 bits.
    EXPECT_EQ(record->codePairs.pairs[1].first, 0x2345u);
    EXPECT_EQ(record->codePairs.pairs[1].second, 0x0001u);
  }
}

// The end of the range is exclusive, so this runs versions 0 to 6. Version 7 is the first one
// refused and is covered by the damage test.
INSTANTIATE_TEST_SUITE_P(Versions, LocaleFileVersionTest, ::testing::Range(0u, 7u));

// Covers two files that end early and are still valid: version 1, which has no codes at all, and a
// version 6 file that stops after them.
TEST(LocaleFileTest, SmallFilesOfTheEarlyAndShortForms) {
  Record version1;
  ASSERT_EQ(version1.load(describe("version 1\n")), kResultSuccess);
  EXPECT_EQ(version1->version, 1u);
  EXPECT_EQ(version1->language, 0u);
  EXPECT_EQ(version1->region, 0u);

  // A file of version 3 or later may stop right after its region letters.
  Record shortForm;
  ASSERT_EQ(shortForm.load(describe("version 6\nlanguage fra\nregion FR\nend-after-codes\n")),
            kResultSuccess);
  EXPECT_EQ(shortForm->language, packed(u"fra"));
  EXPECT_EQ(shortForm->ruleGroups.count, 0u);
  EXPECT_EQ(shortForm->codePairs.count, 0u);
}

TEST(LocaleFileTest, GroupsStoredInAnyOrderAreAllFoundByKey) {
  LocaleFileModel model = fullModel(6);
  model.groups.clear();
  // Written in descending order, the reverse of a sorted table, so a search that relied on the
  // stored order would miss keys. Each group's output is its own key, which lets the loop below
  // tell whether the right group was returned.
  for (char16_t key : {u'z', u'm', u'b', u'a'}) {
    localefile::RuleModel rule;
    rule.first = std::u16string(1, key);
    model.groups.push_back({key, {rule}});
  }
  Record record;
  ASSERT_EQ(record.load(localefile::writeLocaleFile(model)), kResultSuccess);
  for (char16_t key : {u'a', u'b', u'm', u'z'}) {
    const LocaleRuleGroup* group = findRuleGroup(&record->ruleGroups, key);
    ASSERT_NE(group, nullptr) << static_cast<char>(key);
    EXPECT_EQ(group->rules[0].firstOutput.text[0], key);
  }
  EXPECT_EQ(findRuleGroup(&record->ruleGroups, u'c'), nullptr);
}

// Sets the big-endian u32 at offset.
void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  // The highest byte goes first: i = 0 shifts by 24 and i = 3 by 0, so the value 7 becomes 00 00
  // 00 07. The caller must leave 4 bytes after offset; nothing here checks it.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Collects broken files with the result each should give, then loads them one by one. Wrong magic
// or version, data that runs out, and malformed fields have three different results.
TEST(LocaleFileTest, DamagedFilesAreRefusedAndLeaveTheRecordEmpty) {
  const std::vector<uint8_t> good = localefile::writeLocaleFile(fullModel(6));
  // Offsets in the good file: N at 12, three entries of 10 bytes, M at 46, "Dr" at 50.
  constexpr size_t kCountOfEntries = 12;
  // 12 + 4 bytes of count + 3 * 10 bytes of entries = 46. The string count takes 4 bytes, which
  // puts the first length at 50.
  constexpr size_t kCountOfStrings = 46;
  constexpr size_t kFirstStringLength = 50;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    EngineResult expected;
  };
  std::vector<Case> cases;
  // Starts each case from a fresh copy of the good file, so that exactly one thing is wrong with
  // it and the result can be traced to that change.
  auto damaged = [&](const char* name, EngineResult expected, auto change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    cases.push_back({name, bytes, expected});
  };
  damaged("magic is not LOCL", kResultBadMagic, [](auto& b) { b[3] = 'X'; });
  damaged("version 7", kResultBadMagic, [](auto& b) { putU32(b, 4, 7); });
  damaged("entry count beyond the data", kResultBadData,
          [](auto& b) { putU32(b, kCountOfEntries, 0xFFFFFFFF); });
  // With 4 bytes for each string's length alone, 0x40000000 strings need 0x100000000 bytes. That
  // product is 0 in 32-bit arithmetic, so the count has to be checked without wrapping.
  damaged("string count beyond the data", kResultBadData,
          [](auto& b) { putU32(b, kCountOfStrings, 0x40000000); });
  damaged("string length beyond the data", kResultBadData,
          [](auto& b) { putU32(b, kFirstStringLength, 0x7FFFFFFF); });
  // The file is valid up to its last code, where it may end. One more byte means that the next
  // section has begun, and it is too short to be read.
  std::vector<uint8_t> stray = describe("version 3\nlanguage eng\nregion US\nend-after-codes\n");
  stray.push_back(0);
  cases.push_back({"a stray byte where the text pairs would begin", stray, kResultBadData});
  // A language has three letters and a region two. The bytes are all there in these cases, so the
  // result is the one for a malformed field and not the one for short data.
  cases.push_back(
      {"language length 2", describe("version 2\nlanguage en\nregion US\n"), kResultBadFileHeader});
  cases.push_back(
      {"region length 3", describe("version 2\nlanguage eng\nregion USA\n"), kResultBadFileHeader});
  // The comma after b adds a second text of length 0 to the condition.
  cases.push_back({"empty condition text",
                   describe("version 6\nlanguage eng\nregion US\nrule a when texts=b,\n"),
                   kResultBadFileHeader});
  cases.push_back({"empty file", {}, kResultBadData});

  for (const Case& c : cases) {
    Record record;
    EXPECT_EQ(record.load(c.bytes), c.expected) << c.name;
    EXPECT_TRUE(record.isEmpty()) << c.name;
  }
}

// 0x10000 units is one more than 16 bits can hold. The writer still produces a file, and it is the
// load that must refuse it.
TEST(LocaleFileTest, ATextPairTooLongForItsLengthFieldIsMalformed) {
  LocaleFileModel model = fullModel(6);
  model.textPairs = {{std::u16string(0x10000, u'x'), u"y"}};
  Record record;
  EXPECT_EQ(record.load(localefile::writeLocaleFile(model)), kResultBadFileHeader);
  EXPECT_TRUE(record.isEmpty());
}

// Every cut of a complete file fails with 11 and leaves the record empty, except the cut right
// after the codes, where a file may end.
TEST(LocaleFileTest, EveryTruncationIsRefused) {
  LocaleFileModel model = fullModel(6);
  const std::vector<uint8_t> full = localefile::writeLocaleFile(model);
  // Writing the same model again with this flag gives the length of the file up to its codes. Only
  // the size is used, as the one cut that must succeed.
  model.endAfterCodes = true;
  const size_t endOfCodes = localefile::writeLocaleFile(model).size();
  // Stops before full.size(), because the whole file is not a cut. Size 0, the empty file, is
  // included.
  for (size_t size = 0; size < full.size(); ++size) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + size);
    Record record;
    const EngineResult result = record.load(cut);
    if (size == endOfCodes) {
      EXPECT_EQ(result, kResultSuccess);
      EXPECT_EQ(record->ruleGroups.count, 0u);
    } else {
      EXPECT_EQ(result, kResultBadData) << "cut at " << size;
      EXPECT_TRUE(record.isEmpty()) << "cut at " << size;
    }
  }
}

// The steps share one record and their order matters: the good file fills it first, so that the
// failed open afterwards shows the old content being dropped.
TEST(LocaleFileTest, LoadsFromAPathAndReportsAFileThatCannotBeOpened) {
  zomtest::TempDir dir;
  localetest::writeBytes(dir / "eng.abn", localefile::writeLocaleFile(fullModel(6)));
  localetest::writeBytes(dir / "empty.abn", {});
  Record record;
  EXPECT_EQ(localeRecordLoad(record.get(), (dir / "eng.abn").c_str()), kResultSuccess);
  EXPECT_EQ(record->language, packed(u"eng"));
  EXPECT_EQ(localeRecordLoad(record.get(), (dir / "missing.abn").c_str()), kResultFileOpenFailed);
  EXPECT_TRUE(record.isEmpty()) << "the load empties the record first";
  // A file that opens but holds no bytes counts as bad data, which keeps it apart from one that
  // cannot be opened.
  EXPECT_EQ(localeRecordLoad(record.get(), (dir / "empty.abn").c_str()), kResultBadData);
  EXPECT_EQ(localeRecordLoad(nullptr, (dir / "eng.abn").c_str()), kResultBadArgument);
}

}  // namespace
