// The tab-separated dumps of context stores of each kind, as golden files (tests/engine/context/
// dumps/), the file names by registered kind and the failures that end a walk.
#include "engine/context/ContextStoreDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/context/ContextCacheTesting.h"
#include "engine/dictionary/DictionaryDumps.h"

namespace {

using namespace contexttest;

// Read in binary so that the byte order mark and the carriage returns reach the comparison
// unchanged. A file that cannot be opened gives an empty string and no error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Splits at line feeds and leaves the carriage return at the end of each line, which is why the
// expected rows end in \r. A final line feed adds no empty line.
std::vector<std::string> lines(const std::string& path) {
  std::istringstream in(contents(path));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class ContextStoreDumpTest : public ContextCacheTest {
 protected:
  // The directory has to exist before a dump, which fails when its target is missing, as the last
  // test shows. dir_ belongs to the base class and is ready by the time this constructor runs.
  ContextStoreDumpTest() { std::filesystem::create_directories(out()); }
  std::string out() const { return dir_ / "out"; }
  // Compares the complete contents, so a change in row order, line ends or the byte order mark
  // fails as well as a wrong value.
  void expectGolden(const std::string& file) {
    EXPECT_EQ(contents(out() + "/" + file),
              contents(std::string(IME_CONTEXT_DUMP_GOLDEN_DIR) + "/" + file))
        << file;
  }
};

// The user's three stores: stored WordIds (slot 255 comes out negative), pairs and three-word
// contexts of two application contexts, each with its level.
TEST_F(ContextStoreDumpTest, UserStoresGoldenFiles) {
  CachePtr words = userCache(kContextKindWords);
  ASSERT_EQ(words->setWordCount(user(7), 12), kResultSuccess);
  // 70000 is more than 16 bits can hold, so the golden file also settles what is written for such
  // a count.
  ASSERT_EQ(words->setWordCount(user(3), 70000), kResultSuccess);
  CachePtr pairs = userCache(kContextKindPairs);
  ASSERT_EQ(pairs->learnPair(user(1), user(2), 1, 5, 0), kResultSuccess);
  // A follower from another dictionary than its first word, so that the columns for the two
  // dictionaries differ in this row.
  ASSERT_EQ(pairs->learnPair(user(1), entry(9), 1, 2, 0), kResultSuccess);
  ASSERT_EQ(pairs->learnPair(user(4), user(1), 2, 1, 0), kResultSuccess);
  CachePtr triples = userCache(kContextKindTriples);
  ASSERT_EQ(triples->learnTriple(user(1), user(2), entry(3), 1, 4, 0), kResultSuccess);
  ASSERT_EQ(triples->learnTriple(user(5), user(6), user(7), 3, 1, 0), kResultSuccess);
  ASSERT_EQ(dumpContextStoreFiles(out().c_str(), "User",
                                  {{words.get(), kContextKindWords},
                                   {pairs.get(), kContextKindPairs},
                                   {triples.get(), kContextKindTriples}}),
            kResultSuccess);
  expectGolden("User_context_0.tab");
  expectGolden("User_context_1.tab");
  expectGolden("User_context_2.tab");
}

// A dictionary's word store: one row per entry, its WordId computed from the position.
TEST_F(ContextStoreDumpTest, DictionaryWordStoreRows) {
  std::unique_ptr<CompressedDictionary> dictionary = openTestDictionary(dir_);
  CachePtr words(ContextCache::create(&owner_, kTestDictionaryId, 0, kContextKindWords));
  ASSERT_EQ(words->initDictionaryStore(dictionary.get(), 300, 0), kResultSuccess);
  ASSERT_EQ(words->setWordCount(entry(2), 40), kResultSuccess);
  ASSERT_EQ(dumpContextStoreFiles(out().c_str(), "engUS", {{words.get(), kContextKindWords}}),
            kResultSuccess);
  const std::vector<std::string> rows = lines(out() + "/engUS_context_0.tab");
  // 300 entries and the header. Entries with a count of 0 get a row too.
  ASSERT_EQ(rows.size(), 301u);
  // The mark is a literal of its own because a hexadecimal escape takes in as many hex digits as
  // follow: joined to the text, \xBF would swallow the E of Entry.
  EXPECT_EQ(rows[0],
            "\xEF\xBB\xBF"
            "Entry\tEntryDict\tFrequency\tLevel\r");
  // The WordId is the dictionary number 2 times 16777216 plus the position counted from 1, so the
  // first row is 33554432 + 1 and the last 33554432 + 300.
  EXPECT_EQ(rows[1], "33554433\t2\t0\t1\r");
  EXPECT_EQ(rows[2], "33554434\t2\t40\t1\r");
  EXPECT_EQ(rows[300], "33554732\t2\t0\t1\r");
}

TEST_F(ContextStoreDumpTest, FileNamesFollowTheRegisteredKind) {
  const struct {
    uint16_t registeredKind;
    const char* file;
  } cases[] = {{kContextKindWords, "User_context_0.tab"},
               {kContextKindPairs, "User_context_1.tab"},
               {kContextKindTriples, "User_context_2.tab"},
               {7, "User_context.tab"}};
  // One pair store is dumped under each kind in turn, so a difference in the file name can come
  // from the registered kind alone. Kind 7 is none of the three and gets a name without a number.
  CachePtr pairs = userCache(kContextKindPairs);
  for (const auto& c : cases) {
    ASSERT_EQ(dumpContextStoreFiles(out().c_str(), "User", {{pairs.get(), c.registeredKind}}),
              kResultSuccess);
    // The header follows the store's own kind, whatever it is registered as.
    EXPECT_EQ(lines(out() + "/" + c.file).at(0),
              "\xEF\xBB\xBF"
              "AppCtxt\tEntry\tEntryDict\tAssocEntry\tAssocDict\tFrequency\tLevel\r")
        << c.file;
  }
}

TEST_F(ContextStoreDumpTest, FailuresEndTheWalk) {
  CachePtr words = userCache(kContextKindWords);
  CachePtr pairs = userCache(kContextKindPairs);
  // The missing store stands in the middle: the file before it must be complete and stay, and the
  // store after it must not be reached. That one is registered as triples, so its file would have
  // been number 2.
  const std::vector<DumpedContextStore> stores = {{words.get(), kContextKindWords},
                                                  {nullptr, kContextKindPairs},
                                                  {pairs.get(), kContextKindTriples}};
  EXPECT_EQ(dumpContextStoreFiles(out().c_str(), "User", stores), kResultMissingObject);
  EXPECT_TRUE(std::filesystem::exists(out() + "/User_context_0.tab"));
  EXPECT_FALSE(std::filesystem::exists(out() + "/User_context_2.tab"));
  // A name that would lead out of the target directory is turned down with a result of its own,
  // even though the store is valid.
  EXPECT_EQ(dumpContextStoreFiles(out().c_str(), "../User", {{words.get(), kContextKindWords}}),
            kDumpBadName);
  // Checked only for not being success, so the test does not tie itself to one particular error
  // for a directory that is not there.
  EXPECT_NE(dumpContextStoreFiles((out() + "/missing").c_str(), "User",
                                  {{words.get(), kContextKindWords}}),
            kResultSuccess);
}

}  // namespace
