// Building the word prefix index from a dictionary's words (or a CJK bridge's readings), the check
// that an index fits its dictionary, and the one-unit word range.
#include "engine/dictionary/WordPrefixIndex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "PrefixIndexFixtures.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

using dictionarytest::DictionaryFiles;
using dictionarytest::Source;
using prefixtest::FakeCjkBridge;
using prefixtest::ItnImage;
using prefixtest::Row;
using prefixtest::rows;

// The id written to the header comes back as the slot of the word ids built from this source, so
// tests that compare against makeWordId(n, 2) depend on the default id.
Source wordSource(const std::vector<std::u16string>& words, uint8_t id = 2,
                  const char16_t* language = u"engUS") {
  Source source;
  source.header = dictionarytest::header(id, language);
  for (const std::u16string& word : words) source.words.push_back({word, 0});
  return source;
}

// "a" and its children "a" + U+0100, U+0101, ...: entries 1 and 2, 3, ...
std::vector<std::u16string> wordsWithChildren(int children) {
  // The list is already in ascending unit order, so the word at list position i becomes entry i +
  // 1. childRows relies on this when it computes its entry numbers.
  std::vector<std::u16string> words = {u"a"};
  for (int i = 0; i < children; ++i) words.push_back(u"a" + std::u16string(1, 0x100 + i));
  return words;
}
// The two-unit rows expected for wordsWithChildren with the same count. Child i is a single word,
// so its range starts and ends at entry i + 2; for i = 0 that is entry 2, right after "a" at entry
// 1.
std::vector<Row> childRows(int children) {
  std::vector<Row> out;
  for (int i = 0; i < children; ++i) {
    const uint32_t entry = static_cast<uint32_t>(i) + 2;
    // Only the first child has the second flag set. In the tables below it marks a prefix whose
    // range starts one entry after that of the prefix one unit shorter.
    out.push_back({u"a" + std::u16string(1, 0x100 + i), entry, entry, true, i == 0, 0});
  }
  return out;
}

// One set of words and the tables they must give. A row holds the prefix, its first and last
// entry, whether the prefix is itself a word, the first-child flag and a child count. The count
// covers longer prefixes that are words: in FourUnitChildrenOfAWordList "a" has 0 because "ab" is
// no word, while "ab" has 1 for "abc". At the fourth unit the two sources differ: "abc" counts
// "abcd" and "abce" in a word list, but also "abcf" among readings. Counts wrap at 64, so 65
// children show as 1.
struct BuildCase {
  const char* name;
  std::vector<std::u16string> words;
  bool cjk;  // the words are the readings of a Chinese dictionary's bridge
  // Indexed by prefix length minus one; an empty table means that no word is that long.
  std::vector<Row> tables[3];
};

// Entry numbers: entry indexes from 1 for word lists, positions from 0 in the sorted readings.
const BuildCase kBuildCases[] = {
    {"NestedPrefixes",
     {u"a", u"ab", u"abc", u"abd", u"b"},
     false,
     {{{u"a", 1, 4, true, false, 1}, {u"b", 5, 5, true, false, 0}},
      {{u"ab", 2, 4, true, true, 2}},
      {{u"abc", 3, 3, true, true, 0}, {u"abd", 4, 4, true, false, 0}}}},
    {"OneUnitWordsOnly",
     {u"c", u"a", u"b"},
     false,
     {{{u"a", 1, 1, true, false, 0}, {u"b", 2, 2, true, false, 0}, {u"c", 3, 3, true, false, 0}},
      {},
      {}}},
    {"FourUnitChildrenOfAWordList",
     {u"abc", u"abcd", u"abcde", u"abce", u"abcfg"},
     false,
     {{{u"a", 1, 5, false, false, 0}},
      {{u"ab", 1, 5, false, false, 1}},
      {{u"abc", 1, 5, true, false, 2}}}},
    {"FourUnitPrefixesOfReadings",
     {u"abcfg", u"abce", u"abc", u"abcde", u"abcd"},
     true,
     {{{u"a", 0, 4, false, false, 0}},
      {{u"ab", 0, 4, false, false, 1}},
      {{u"abc", 0, 4, true, false, 3}}}},
    {"ReadingsSortedAsUnsignedUnits",
     {u"\uFF41", u"b", u"ba", u"\uFF41\uFF42"},
     true,
     {{{u"b", 0, 1, true, false, 1}, {u"\uFF41", 2, 3, true, false, 1}},
      {{u"ba", 1, 1, true, true, 0}, {u"\uFF41\uFF42", 3, 3, true, true, 0}},
      {}}},
    {"SixtyFourthChildWraps",
     wordsWithChildren(64),
     false,
     {{{u"a", 1, 65, true, false, 0}}, childRows(64), {}}},
    {"SixtyFifthChildCountsOne",
     wordsWithChildren(65),
     false,
     {{{u"a", 1, 66, true, false, 1}}, childRows(65), {}}},
};

class WordPrefixIndexBuildTest : public testing::TestWithParam<BuildCase> {
 protected:
  DictionaryFiles files_;
};

// Builds an index from each case and compares all three tables, then the properties that the rows
// leave out: the slot in the word ids, the padding of short prefixes and the release of the
// bridge's lists.
TEST_P(WordPrefixIndexBuildTest, MakesTheTablesOfTheWords) {
  const BuildCase& c = GetParam();
  // A Chinese dictionary's own words play no part: its readings come from the bridge.
  const uint8_t id = c.cjk ? kDictionaryChineseSimplified : 2;
  // The single word "x" of the Chinese image appears in no expected table, so an index wrongly
  // built from the dictionary's own words would fail the comparison.
  auto dictionary = files_.load(
      dictionarytest::buildImage(wordSource(c.cjk ? std::vector<std::u16string>{u"x"} : c.words, id,
                                            c.cjk ? u"chiCN" : u"engUS"))
          .bytes);
  FakeCjkBridge bridge(c.words);
  // The bridge has to be attached before the build, which fails with kResultMissingObject for a
  // Chinese dictionary without one.
  if (c.cjk) dictionary->setCjkBridge(&bridge);

  WordPrefixIndex index;
  ASSERT_EQ(index.build(dictionary.get()), kResultSuccess);
  EXPECT_TRUE(index.isLoaded());
  EXPECT_EQ(index.dictionaryId(), id);
  EXPECT_EQ(index.dataVersion(), 7u) << "the dictionary's data version";
  for (uint32_t length = 1; length <= 3; ++length) {
    EXPECT_EQ(rows(index, length, true), c.tables[length - 1]) << "length " << length;
    for (const PrefixEntry& entry : index.table(length)) {
      // The expected rows hold bare entry numbers, so the dictionary slot inside the ids is
      // checked separately. Readings are numbered by position and are left out of this check.
      if (!c.cjk) {
        EXPECT_EQ(wordIdSlot(entry.first), id);
      }
      // Units beyond the prefix length must be zero: an entry for "a" has zeros in units 1 and 2.
      for (uint32_t unit = length; unit < 3; ++unit) EXPECT_EQ(entry.units[unit], 0);
    }
  }
  if (c.cjk) {
    EXPECT_EQ(bridge.askedInputType(), 4u) << "the bridge's own input type";
    EXPECT_EQ(bridge.outstandingLists(), 0) << "the readings were released";
  }
}

INSTANTIATE_TEST_SUITE_P(Words, WordPrefixIndexBuildTest, testing::ValuesIn(kBuildCases),
                         [](const testing::TestParamInfo<BuildCase>& info) {
                           // The case name becomes part of the test name, so it must be unique and
                           // use only letters and digits.
                           return std::string(info.param.name);
                         });

class WordPrefixIndexTest : public testing::Test {
 protected:
  // The name parameter lets one test keep two dictionaries in separate files. The result is
  // checked with EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<CompressedDictionary> load(const std::vector<std::u16string>& words,
                                             uint8_t id = 2, const char16_t* language = u"engUS",
                                             const std::string& name = "test.vqd") {
    EngineResult result = 0;
    auto dictionary = files_.open(
        files_.write(dictionarytest::buildImage(wordSource(words, id, language)).bytes, name),
        &result);
    EXPECT_EQ(result, kResultSuccess);
    return dictionary;
  }

  // An index loaded from an ".itn" image.
  void loadImage(WordPrefixIndex* index, const ItnImage& image) {
    const std::string path = files_.dir() / "index.itn";
    prefixtest::writeItn(path, image.bytes());
    // A failure here leaves only this helper; the calling test goes on with an index that was not
    // loaded.
    ASSERT_EQ(index->loadFile(path.c_str()), kResultSuccess);
  }

  DictionaryFiles files_;
};

// Rows of a base character and its alternatives must reach the index in the dictionary's order.
// The alternatives are compared by their count, without relying on a terminator.
TEST_F(WordPrefixIndexTest, CopiesTheSpecialRowsOfTheDictionary) {
  Source source = wordSource({u"a", u"e"});
  source.rows = {{u'a', u"\u00E0\u00E2"}, {u'e', u"\u00E9"}};
  auto dictionary = files_.load(dictionarytest::buildImage(source).bytes);
  WordPrefixIndex index;
  ASSERT_EQ(index.build(dictionary.get()), kResultSuccess);
  ASSERT_EQ(index.specialRowCount(), 2u);
  EXPECT_EQ(index.specialRow(0).base, u'a');
  EXPECT_EQ(
      std::u16string(index.specialRow(0).alternatives.get(), index.specialRow(0).alternativeCount),
      u"\u00E0\u00E2");
  EXPECT_EQ(index.specialRow(1).base, u'e');
  EXPECT_EQ(index.specialRow(1).alternativeCount, 1u);
}

// The index is first filled from the English dictionary, so the empty tables after the failed
// Chinese build show that old content was dropped and not merely never created.
TEST_F(WordPrefixIndexTest, ABuildThatFailsLeavesTheIndexEmpty) {
  auto english = load({u"a", u"ab"});
  auto chinese = load({u"x"}, kDictionaryChineseSimplified, u"chiCN", "chinese.vqd");
  WordPrefixIndex index;
  EXPECT_EQ(index.build(nullptr), kResultBadArgument);
  ASSERT_EQ(index.build(english.get()), kResultSuccess);
  EXPECT_EQ(index.build(chinese.get()), kResultMissingObject) << "no bridge attached";
  EXPECT_FALSE(index.isLoaded());
  EXPECT_TRUE(index.table(1).empty());
  EXPECT_TRUE(index.table(2).empty());

  // The second constructor argument is the result the fake bridge reports, and the build must hand
  // it on unchanged, here and for kResultFalse below.
  FakeCjkBridge notLoaded({u"ab"}, kResultNotInitialised);
  chinese->setCjkBridge(&notLoaded);
  EXPECT_EQ(index.build(chinese.get()), kResultNotInitialised);
  FakeCjkBridge empty({}, kResultFalse);
  chinese->setCjkBridge(&empty);
  EXPECT_EQ(index.build(chinese.get()), kResultFalse);
  EXPECT_FALSE(index.isLoaded());

  // A dictionary object that was never opened is told apart from a null pointer, which gives
  // kResultBadArgument.
  CompressedDictionary closed;
  EXPECT_EQ(index.build(&closed), kResultNotInitialised);
}

// The dictionary has entries 1 to 3 under id 2. Every image loads without error, because loading
// does not compare it with a dictionary; a mismatch shows up only in checkAgainstDictionary.
// Adding to a word id moves its entry number, so last + 1 means entry 4 and last + 5 entry 8, both
// past the end, while makeWordId(0, 2) lies before the first entry.
TEST_F(WordPrefixIndexTest, ChecksEveryEntryAgainstTheDictionary) {
  auto dictionary = load({u"a", u"ab", u"b"});
  const WordId first = makeWordId(1, 2);
  const WordId last = makeWordId(3, 2);
  struct Case {
    const char* name;
    ItnImage image;
    EngineResult expected;
  };
  const Case cases[] = {
      {"ranges inside the dictionary",
       ItnImage().header(2, 7, 0).record(u"a", first, last - 1).record(u"b", last, last).end(),
       kResultSuccess},
      {"another dictionary's id byte",
       ItnImage().header(3, 7, 0).record(u"a", makeWordId(1, 3), makeWordId(2, 3)).end(),
       kResultBadFileHeader},
      {"entries of another id under this id byte",
       ItnImage().header(2, 7, 0).record(u"a", makeWordId(1, 3), makeWordId(2, 3)).end(),
       kResultBadFileHeader},
      {"a one-unit last past the entries",
       ItnImage().header(2, 7, 0).record(u"a", first, last + 1).end(), kResultBadFileHeader},
      {"a two-unit last past the entries under a good one-unit table",
       ItnImage().header(2, 7, 0).record(u"a", first, last).record(u"ab", last, last + 5).end(),
       kResultBadFileHeader},
      {"a three-unit first before the first entry",
       ItnImage()
           .header(2, 7, 0)
           .record(u"a", first, last)
           .record(u"abc", makeWordId(0, 2), first)
           .end(),
       kResultBadFileHeader},
      {"no one-unit entry", ItnImage().header(2, 7, 0).record(u"ab", first, first).end(),
       kResultBadFileHeader},
  };
  for (const Case& c : cases) {
    WordPrefixIndex index;
    loadImage(&index, c.image);
    EXPECT_EQ(index.checkAgainstDictionary(dictionary.get()), c.expected) << c.name;
  }

  WordPrefixIndex index;
  ASSERT_EQ(index.build(dictionary.get()), kResultSuccess);
  EXPECT_EQ(index.checkAgainstDictionary(dictionary.get()), kResultSuccess);
  EXPECT_EQ(index.checkAgainstDictionary(nullptr), kResultBadArgument);
  CompressedDictionary closed;
  EXPECT_EQ(index.checkAgainstDictionary(&closed), kResultNotInitialised);
  // This drops the one-unit table, so the same index that passed a moment ago is now refused.
  index.releaseBuildTables();
  EXPECT_EQ(index.checkAgainstDictionary(dictionary.get()), kResultBadFileHeader)
      << "without its one-unit table an index cannot be checked";
}

// The index has another id byte and a range up to 40000 for a dictionary of one word, yet it
// passes. Ranges of a Chinese index are positions among the bridge's readings, so the dictionary's
// own entry count says nothing about them.
TEST_F(WordPrefixIndexTest, AnyIndexFitsAChineseDictionary) {
  auto chinese = load({u"x"}, kDictionaryChineseTaiwan, u"chiTW");
  WordPrefixIndex index;
  loadImage(&index, ItnImage().header(9, 1, 0).record(u"a", 0, 40000).end());
  EXPECT_EQ(index.checkAgainstDictionary(chinese.get()), kResultSuccess);
}

TEST_F(WordPrefixIndexTest, TellsTheRangeOfTheOneUnitTable) {
  auto dictionary = load({u"a", u"ab", u"abc", u"b", u"c"});
  WordPrefixIndex index;
  // Starting at 9 shows that an empty index really writes zeros, and does so with a success
  // result.
  uint32_t first = 9;
  uint32_t last = 9;
  uint32_t span = 9;
  EXPECT_EQ(index.oneUnitWordRange(&first, &last, &span), kResultSuccess);
  EXPECT_EQ(std::vector<uint32_t>({first, last, span}), std::vector<uint32_t>({0, 0, 0}));
  ASSERT_EQ(index.build(dictionary.get()), kResultSuccess);
  EXPECT_EQ(index.oneUnitWordRange(&first, &last, &span), kResultSuccess);
  // "a" covers entries 1 to 3, "b" is 4 and "c" is 5, so the range runs from the first row's start
  // to the last row's end and the span is 5 - 1 + 1 = 5.
  EXPECT_EQ(first, makeWordId(1, 2));
  EXPECT_EQ(last, makeWordId(5, 2));
  EXPECT_EQ(span, 5u);
  EXPECT_EQ(index.oneUnitWordRange(nullptr, &last, &span), kResultBadArgument);
}

// Releasing removes the one-unit table and the special rows but leaves the index loaded. Only
// clear drops the longer tables and sets the dictionary id back to 0.
TEST_F(WordPrefixIndexTest, ReleasingTheBuildTablesKeepsTheTwoAndThreeUnitTables) {
  Source source = wordSource({u"a", u"ab", u"abc"});
  source.rows = {{u'a', u"\u00E0"}};
  auto dictionary = files_.load(dictionarytest::buildImage(source).bytes);
  WordPrefixIndex index;
  ASSERT_EQ(index.build(dictionary.get()), kResultSuccess);
  index.releaseBuildTables();
  EXPECT_TRUE(index.table(1).empty());
  EXPECT_EQ(index.specialRowCount(), 0u);
  EXPECT_EQ(index.table(2).size(), 1u);
  EXPECT_EQ(index.table(3).size(), 1u);
  EXPECT_TRUE(index.isLoaded());
  index.clear();
  EXPECT_TRUE(index.table(2).empty());
  EXPECT_TRUE(index.table(3).empty());
  EXPECT_FALSE(index.isLoaded());
  EXPECT_EQ(index.dictionaryId(), 0);
}

}  // namespace
