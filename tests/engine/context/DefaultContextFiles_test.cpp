// The word caches the build makes for the default dictionaries: every entry of the dictionary has
// a record, and every record holds the count of the dictionary's count table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "support/ZOMTestContext.h"

namespace {

// One default dictionary with the files that must agree about it: the cache under test, the
// dictionary that gives the entries, and the text table that gives the expected counts. The name
// serves as the suffix of the test's name.
struct DefaultCache {
  const char* name;
  const char* cache;
  const char* dictionary;
  const char* counts;
};

class DefaultContextFileTest : public testing::TestWithParam<DefaultCache> {
 protected:
  // The registry is one instance shared by the whole process, so it is reset on both sides of a
  // test and the two dictionaries' runs do not see each other's state.
  DefaultContextFileTest() { ContextCacheRegistry::instance().reset(); }
  ~DefaultContextFileTest() override { ContextCacheRegistry::instance().reset(); }

  zomtest::ScopedSystemContext context_;
};

TEST_P(DefaultContextFileTest, HoldsTheCountOfEveryEntry) {
  const DefaultCache& files = GetParam();
  CompressedDictionary dictionary;
  ASSERT_EQ(dictionary.open(files.dictionary), kResultSuccess);
  uint8_t id = 0;
  // The id is read from the dictionary itself because the rows of the table carry bare entry
  // indexes; makeWordId() joins the two for the lookup.
  ASSERT_EQ(dictionary.getDictionaryId(&id), kResultSuccess);
  ContextCache cache(nullptr, 0, 0, 0);
  uint16_t kind = 0;
  ASSERT_EQ(cache.load(files.cache, files.cache, &dictionary, &kind), kResultSuccess);
  EXPECT_EQ(kind, kContextKindWords);
  EXPECT_EQ(cache.dictionaryId(), id);
  ASSERT_EQ(cache.numberOfWords(), dictionary.entryCount());
  uint32_t dataVersion = 0;
  uint32_t headerVersion = 0;
  ASSERT_EQ(dictionary.getDataVersion(&dataVersion), kResultSuccess);
  ASSERT_EQ(cache.dataVersion(&headerVersion), kResultSuccess);
  // The cache header keeps the upper 16 bits of the dictionary's data version: 0x00050003 in the
  // dictionary has to appear as 5 in the cache.
  EXPECT_EQ(headerVersion, dataVersion >> 16);

  std::ifstream table(files.counts);
  ASSERT_TRUE(table) << files.counts;
  std::string line;
  uint32_t rows = 0;
  uint32_t mismatches = 0;
  // Ten mismatches end the loop, so a wholly wrong cache does not print a failure for each entry.
  while (std::getline(table, line) && mismatches < 10) {
    std::istringstream fields(line);
    uint32_t index = 0;
    std::string spelling;
    uint32_t count = 0;
    // A row is index, spelling, tab, count. std::ws skips the gap after the index, and reading up
    // to the tab keeps a spelling with blanks in one piece.
    std::getline(fields >> index >> std::ws, spelling, '\t');
    fields >> count;
    uint32_t stored = 0;
    // A failed lookup counts as a mismatch too, so an entry without a record is reported even
    // where the table's count is 0.
    if (cache.wordCount(makeWordId(index, id), &stored) != kResultSuccess || stored != count) {
      ADD_FAILURE() << "entry " << index << " (" << spelling << ")";
      ++mismatches;
    }
    ++rows;
  }
  // The loop checks just the rows it reads; this comparison makes a table shorter than the
  // dictionary fail.
  EXPECT_EQ(rows, dictionary.entryCount());
}

INSTANTIATE_TEST_SUITE_P(
    Caches, DefaultContextFileTest,
    testing::Values(DefaultCache{"English", IME_ENGLISH_CONTEXT_FILE, IME_ENGLISH_DICTIONARY_FILE,
                                 IME_ENGLISH_WORD_COUNTS_FILE},
                    DefaultCache{"Korean", IME_KOREAN_CONTEXT_FILE, IME_KOREAN_DICTIONARY_FILE,
                                 IME_KOREAN_CONTEXT_COUNTS_FILE}),
    [](const testing::TestParamInfo<DefaultCache>& info) { return std::string(info.param.name); });

// The pair caches (English and Korean) and the English three-word cache hold every n-gram of their
// tables (entry indexes, then the count), in application context 1; the three-word cache holds
// them as its key trie.
TEST(DefaultNgramFileTest, HoldTheCountOfEveryRowOfTheirTables) {
  ContextCacheRegistry::instance().reset();
  zomtest::ScopedSystemContext context;
  // One n-gram cache, the dictionary its indexes refer to, the table of expected counts, and the
  // kind the cache must report on loading.
  struct File {
    const char* dictionary;
    const char* cache;
    const char* table;
    uint16_t kind;
  };
  for (const File& file : {File{IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_PAIRS_FILE,
                                IME_ENGLISH_PAIRS_TABLE, kContextKindPairs},
                           File{IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_TRIPLES_FILE,
                                IME_ENGLISH_TRIPLES_TABLE, kContextKindTriples},
                           File{IME_KOREAN_DICTIONARY_FILE, IME_KOREAN_PAIRS_FILE,
                                IME_KOREAN_PAIRS_TABLE, kContextKindPairs}}) {
    CompressedDictionary dictionary;
    ASSERT_EQ(dictionary.open(file.dictionary), kResultSuccess);
    uint8_t id = 0;
    ASSERT_EQ(dictionary.getDictionaryId(&id), kResultSuccess);
    ContextCache cache(nullptr, 0, 0, 0);
    uint16_t kind = 0;
    ASSERT_EQ(cache.load(file.cache, file.cache, &dictionary, &kind), kResultSuccess);
    EXPECT_EQ(kind, file.kind);
    EXPECT_EQ(cache.dictionaryId(), id);
    EXPECT_EQ(cache.hasKeyTrie(), file.kind == kContextKindTriples);
    std::ifstream table(file.table);
    ASSERT_TRUE(table) << file.table;
    std::string line;
    uint32_t rows = 0;
    uint32_t mismatches = 0;
    while (std::getline(table, line) && mismatches < 10) {
      std::istringstream fields(line);
      uint32_t a = 0;
      uint32_t b = 0;
      uint32_t c = 0;
      uint32_t count = 0;
      // The third number means different things by kind. In a pair table "12 40 7" is the pair 12,
      // 40 with count 7, moved from c to count after the lookup; in a three-word table "12 40 7 3"
      // is one n-gram with count 3.
      fields >> a >> b >> c;
      if (file.kind == kContextKindTriples) fields >> count;
      uint16_t stored = 0;
      const EngineResult result =
          file.kind == kContextKindPairs
              ? cache.getPairCount(makeWordId(a, id), makeWordId(b, id), 1, &stored)
              : cache.getTripleCount(makeWordId(a, id), makeWordId(b, id), makeWordId(c, id), 1,
                                     &stored);
      if (file.kind == kContextKindPairs) count = c;
      // A row whose count is below 2 fails even when the cache agrees with it. That also catches a
      // line that does not parse, since its count ends as 0.
      if (result != kResultSuccess || stored != count || count < 2) {
        ADD_FAILURE() << file.cache << ": " << line;
        ++mismatches;
      }
      ++rows;
    }
    // Without a lower bound an empty table would pass, as the loop would have nothing to compare.
    EXPECT_GT(rows, 1000u) << file.table;
  }
  ContextCacheRegistry::instance().reset();
}

}  // namespace
