/*
 * Checks the parsing of a tab-separated count table and the making of a context cache file from
 * its rows and a dictionary. A file that was made is loaded back through ContextCache over the
 * same dictionary and its counts read by position; a refused one must give an error and leave no
 * output. The cache registry is a single shared instance, so the fixture resets it before and
 * after each test.
 */
#include "context/DefaultContextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/dictionary/DictionaryFixtures.h"

namespace {

using contextfile::CountRow;

TEST(CountTableTest, ParsesRowsAndNamesTheFirstBadLine) {
  std::vector<CountRow> rows;
  std::string error;
  ASSERT_TRUE(contextfile::parseCountTable("1\ta\t5000\n\n2\tAAA\t25\n", &rows, error));
  // The empty line between the rows makes no row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].index, 2u);
  EXPECT_EQ(rows[1].spelling, "AAA");
  EXPECT_EQ(rows[1].count, 25u);
  // In order: no count field, an index that is no number, an empty count, a negative count.
  for (const char* bad : {"1\ta\n", "x\ta\t1\n", "1\ta\t\n", "1\ta\t-3\n"}) {
    rows.clear();
    EXPECT_FALSE(contextfile::parseCountTable(std::string("1\tb\t2\n") + bad, &rows, error)) << bad;
    // rfind from position 0 matches only at the start, so the message must begin with the line.
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

class DefaultContextFileTest : public testing::Test {
 protected:
  DefaultContextFileTest() {
    ContextCacheRegistry::instance().reset();
    dictionarytest::Source source;
    source.header = dictionarytest::header(2);
    for (int i = 0; i < 300; ++i) {
      std::u16string word = u"w000";
      // Writes i as three digits, so the words come in ascending order. Entries are numbered from
      // 1: w000 is entry 1 and w299, from i = 299, is entry 300.
      word[1] = static_cast<char16_t>(u'0' + i / 100);
      word[2] = static_cast<char16_t>(u'0' + i / 10 % 10);
      word[3] = static_cast<char16_t>(u'0' + i % 10);
      source.words.push_back({word, 0});
    }
    dictionaryPath_ = files_.write(dictionarytest::buildImage(source).bytes);
  }
  ~DefaultContextFileTest() override { ContextCacheRegistry::instance().reset(); }

  dictionarytest::DictionaryFiles files_;
  std::string dictionaryPath_;
  std::string output_ = files_.dir() / "test_0.vqc";
};

TEST_F(DefaultContextFileTest, CountsEveryListedEntry) {
  std::string error;
  ASSERT_TRUE(contextfile::makeDefaultContextFile(
      dictionaryPath_, {{1, "w000", 7}, {300, "W299", 31000}}, output_, error))
      << error;
  CompressedDictionary opened;
  ASSERT_EQ(opened.open(dictionaryPath_.c_str()), kResultSuccess);
  ContextCache cache(nullptr, 0, 0, 0);
  uint16_t kind = 0;
  ASSERT_EQ(cache.load(output_.c_str(), output_.c_str(), &opened, &kind), kResultSuccess);
  // Two rows were given, yet the cache covers all 300 entries; one without a row, such as entry 2,
  // counts 0.
  ASSERT_EQ(cache.numberOfWords(), 300u);
  uint32_t count = 0;
  ASSERT_EQ(cache.countAtPosition(1, &count), kResultSuccess);
  EXPECT_EQ(count, 7u);
  ASSERT_EQ(cache.countAtPosition(2, &count), kResultSuccess);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(cache.countAtPosition(300, &count), kResultSuccess);
  EXPECT_EQ(count, 31000u) << "found in any letter case";
}

TEST_F(DefaultContextFileTest, RefusesRowsThatDoNotFitTheDictionary) {
  // Entry 1 is w000, so w001 does not match it. Index 301 is one past the last entry, and w300 is
  // the spelling that would come next.
  struct Case {
    const char* name;
    std::string dictionary;
    std::vector<CountRow> rows;
  } cases[] = {
      {"another spelling", dictionaryPath_, {{1, "w001", 1}}},
      {"an entry beyond the dictionary", dictionaryPath_, {{301, "w300", 1}}},
      {"a dictionary that cannot be opened", files_.dir() / "missing.vqd", {}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(contextfile::makeDefaultContextFile(c.dictionary, c.rows, output_, error))
        << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    // The cases share one output path, so a file left by one would also fail those after it.
    EXPECT_FALSE(zomtest::pathExists(output_)) << c.name;
  }
}

}  // namespace
