#include "context/DefaultNgramFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "BestNList.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/DictionaryFixtures.h"

namespace {

// Words of a tiny dictionary numbered by hand; any other word is unknown.
WordId lookupWord(const std::string& lowered, void*) {
  static const std::map<std::string, WordId> words = {{"a", 1},  {"small", 2},  {"plant", 3},
                                                      {"or", 4}, {"animal", 5}, {"that's", 6}};
  const auto found = words.find(lowered);
  return found != words.end() ? found->second : 0;
}

TEST(DefaultNgramFilesTest, ChainsBreakAtPunctuationAndUnknownWords) {
  const std::string data =
      "  1 licence text | a small plant\n"
      "00005930 03 n 01 dwarf 0 001 @ 00004475 n 0000 | a Small plant, or animal; a small zebra "
      "plant\n"
      "00005931 03 n 01 dwarf 0 001 @ 00004475 n 0000 | A small plant or animal  \n";
  contextfile::NgramCounts counts;
  contextfile::countGlosses(data, lookupWord, nullptr, &counts);
  const std::map<std::pair<WordId, WordId>, uint32_t> pairs = {
      {{1, 2}, 3}, {{2, 3}, 2}, {{3, 4}, 1}, {{4, 5}, 2}};
  const std::map<std::tuple<WordId, WordId, WordId>, uint32_t> triples = {
      {{1, 2, 3}, 2}, {{2, 3, 4}, 1}, {{3, 4, 5}, 1}};
  EXPECT_EQ(counts.pairs, pairs);
  EXPECT_EQ(counts.triples, triples);

  contextfile::NgramCounts everyCount = counts;
  contextfile::pruneNgrams(&everyCount, 1);
  EXPECT_EQ(everyCount.pairs, pairs) << "a least count of 1 keeps every pair";
  contextfile::pruneNgrams(&counts);
  EXPECT_EQ(counts.pairs,
            (std::map<std::pair<WordId, WordId>, uint32_t>{{{1, 2}, 3}, {{2, 3}, 2}, {{4, 5}, 2}}));
  EXPECT_EQ(counts.triples,
            (std::map<std::tuple<WordId, WordId, WordId>, uint32_t>{{{1, 2, 3}, 2}}));
}

// A contraction is one word, never a word and a fragment; a possessive the dictionary lacks breaks
// the chain; an apostrophe that quotes is passed over.
TEST(DefaultNgramFilesTest, AnApostropheInsideAWordBelongsToIt) {
  const std::string data =
      "00005932 03 n 01 dwarf 0 001 @ 00004475 n 0000 | a plant that's small; an animal's "
      "plant or 'animal'\n";
  contextfile::NgramCounts counts;
  contextfile::countGlosses(data, lookupWord, nullptr, &counts);
  const std::map<std::pair<WordId, WordId>, uint32_t> pairs = {
      {{1, 3}, 1}, {{3, 6}, 1}, {{6, 2}, 1}, {{3, 4}, 1}, {{4, 5}, 1}};
  EXPECT_EQ(counts.pairs, pairs);
}

TEST(DefaultNgramFilesTest, AFirstWordKeepsItsMostFrequentFollowersWithCappedCounts) {
  contextfile::NgramCounts counts;
  for (WordId next = 1; next <= kMaxFollowers + 5; ++next) counts.pairs[{1000, next}] = 2 + next;
  counts.pairs[{1001, 7}] = 70000;
  contextfile::pruneNgrams(&counts);
  EXPECT_EQ(counts.pairs.size(), kMaxFollowers + 1);
  EXPECT_EQ(counts.pairs.count({1000, 5}), 0u);
  EXPECT_EQ(counts.pairs.count({1000, 6}), 1u);
  EXPECT_EQ(counts.pairs.at({1001, 7}), kRescaleFollowersAbove);

  // Three-word contexts of one first word share its follower list too, whatever their second word.
  for (WordId next = 1; next <= kMaxFollowers + 5; ++next)
    counts.triples[{1000, next % 7 + 1, next}] = 2 + next;
  contextfile::pruneNgrams(&counts);
  EXPECT_EQ(counts.triples.size(), kMaxFollowers);
  EXPECT_EQ(counts.triples.count({1000, 5 % 7 + 1, 5}), 0u);
  EXPECT_EQ(counts.triples.count({1000, 6 % 7 + 1, 6}), 1u);
}

// Running text's tables add to the glosses' counts; an n-gram with a word the dictionary lacks is
// left out, and a line of another shape is refused.
TEST(DefaultNgramFilesTest, SequenceTablesAddTheirKnownNgrams) {
  contextfile::NgramCounts counts;
  counts.pairs[{1, 2}] = 3;
  std::string error;
  ASSERT_TRUE(contextfile::addSequenceTable("a\tsmall\t4\nsmall\tzebra\t9\nor\tanimal\t2\n", 2,
                                            lookupWord, nullptr, &counts, error))
      << error;
  ASSERT_TRUE(contextfile::addSequenceTable("a\tsmall\tplant\t5\nzebra\tor\tanimal\t7\n", 3,
                                            lookupWord, nullptr, &counts, error))
      << error;
  EXPECT_EQ(counts.pairs,
            (std::map<std::pair<WordId, WordId>, uint32_t>{{{1, 2}, 7}, {{4, 5}, 2}}));
  EXPECT_EQ(counts.triples,
            (std::map<std::tuple<WordId, WordId, WordId>, uint32_t>{{{1, 2, 3}, 5}}));

  const struct {
    const char* table;
    size_t length;
  } bad[] = {
      {"a\tsmall\n", 2},            // no count
      {"a\tsmall\t0\n", 2},         // a count of nothing
      {"a\tsmall\t4x\n", 2},        // not a number
      {"a\tsmall\tplant\t4\n", 2},  // three words for a pair
      {"a\t\t4\n", 2},              // an empty word
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(contextfile::addSequenceTable(std::string("or\tanimal\t1\n") + c.table, c.length,
                                               lookupWord, nullptr, &counts, error))
        << c.table;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

// A dictionary (id 2) of the words w1000 to w1399, w(1000 + n) at entry index 1 + n; its path.
std::string writeNumberedWords(dictionarytest::DictionaryFiles& files) {
  dictionarytest::Source source;
  source.header = dictionarytest::header(2);
  for (int i = 0; i < 400; ++i) {
    const std::string word = "w" + std::to_string(1000 + i);
    source.words.push_back({std::u16string(word.begin(), word.end()), 0});
  }
  return files.write(dictionarytest::buildImage(source).bytes);
}

// Opens the dictionary and loads the cache file at path over it.
void loadOver(CompressedDictionary* dictionary, const std::string& dictionaryPath,
              ContextCache* cache, const std::string& path) {
  ASSERT_EQ(dictionary->open(dictionaryPath.c_str()), kResultSuccess);
  uint16_t kind = 0;
  ASSERT_EQ(cache->load(path.c_str(), path.c_str(), dictionary, &kind), kResultSuccess);
}

// The three-word contexts are keys of a trie searched by their first two words: the default caches
// keep every one counted often enough, however many share a first word.
TEST(DefaultNgramFilesTest, TheDefaultCachesKeepEveryThreeWordContextOfAFirstWord) {
  ContextCacheRegistry::instance().reset();
  dictionarytest::DictionaryFiles files;
  const std::string dictionaryPath = writeNumberedWords(files);
  const std::string triplesTable = files.dir() / "triples.txt";
  {
    std::ofstream out(triplesTable);
    for (uint32_t i = 0; i < kMaxFollowers + 5; ++i)
      out << "w1000\tw" << 1001 + i % 7 << "\tw" << 1010 + i << "\t" << 2 + i << "\n";
  }
  contextfile::NgramSources sources;
  sources.tripleTables.push_back(triplesTable);
  const std::string triplesPath = files.dir() / "test_2.vqc";
  std::string error;
  ASSERT_TRUE(contextfile::makeDefaultNgramFiles(
      dictionaryPath, sources, files.dir() / "test_1.vqc", triplesPath, files.dir() / "pairs.tsv",
      files.dir() / "triples.tsv", error))
      << error;
  CompressedDictionary dictionary;
  ContextCache cache(nullptr, 0, 0, 0);
  ASSERT_NO_FATAL_FAILURE(loadOver(&dictionary, dictionaryPath, &cache, triplesPath));
  // Entry index 1 + n is the word w(1000 + n).
  const auto word = [](uint32_t n) { return makeWordId(1 + n, 2); };
  for (uint32_t i : {0u, kMaxFollowers + 4}) {
    uint16_t count = 0;
    EXPECT_EQ(cache.getTripleCount(word(0), word(1 + i % 7), word(10 + i), 1, &count),
              kResultSuccess)
        << "context " << i;
    EXPECT_EQ(count, 2 + i) << "context " << i;
  }
  ContextCacheRegistry::instance().reset();
}

// A full shipped follower list gives way to the user's learning rarest first: the pairs a new
// follower pushes out are the least counted, never a common one, and what the user learned stays.
TEST(DefaultNgramFilesTest, LearningPushesOutTheRarestShippedPairsFirst) {
  ContextCacheRegistry::instance().reset();
  dictionarytest::DictionaryFiles files;
  const std::string dictionaryPath = writeNumberedWords(files);
  const auto word = [](uint32_t index) { return makeWordId(index, 2); };
  // Follower i of the first word is counted 1000 - i: the later, the rarer.
  contextfile::NgramCounts counts;
  for (uint32_t i = 1; i <= kMaxFollowers; ++i) counts.pairs[{word(1), word(1 + i)}] = 1000 - i;
  counts.triples[{word(1), word(2), word(3)}] = 2;
  const std::string pairsPath = files.dir() / "test_1.vqc";
  std::string error;
  ASSERT_TRUE(contextfile::makeNgramFilesFromCounts(
      dictionaryPath, counts, pairsPath, files.dir() / "test_2.vqc", files.dir() / "pairs.tsv",
      files.dir() / "triples.tsv", error))
      << error;
  CompressedDictionary dictionary;
  ContextCache cache(nullptr, 0, 0, 0);
  ASSERT_NO_FATAL_FAILURE(loadOver(&dictionary, dictionaryPath, &cache, pairsPath));
  ASSERT_EQ(cache.findPairList(word(1), 1)->count, kMaxFollowers);

  const uint32_t learned[] = {350, 351, 352};
  for (uint32_t next : learned)
    ASSERT_EQ(cache.learnPair(word(1), word(next), 1, 2, 0), kResultSuccess);
  const auto holds = [&](uint32_t next) {
    uint16_t count = 0;
    return cache.getPairCount(word(1), word(next), 1, &count) == kResultSuccess;
  };
  for (uint32_t next : learned) EXPECT_TRUE(holds(next)) << "learned follower " << next;
  for (uint32_t i = 1; i <= kMaxFollowers; ++i) {
    EXPECT_EQ(holds(1 + i), i <= kMaxFollowers - 3) << "shipped follower counted " << 1000 - i;
  }
  ContextCacheRegistry::instance().reset();
}

// The numbered words' dictionary and where its pair and three-word caches go.
class NumberedWordCachesTest : public ::testing::Test {
 protected:
  void SetUp() override { ContextCacheRegistry::instance().reset(); }
  void TearDown() override { ContextCacheRegistry::instance().reset(); }
  static WordId word(uint32_t index) { return makeWordId(index, 2); }

  dictionarytest::DictionaryFiles files;
  const std::string dictionaryPath = writeNumberedWords(files);
  const std::string pairsPath = files.dir() / "test_1.vqc";
  const std::string triplesPath = files.dir() / "test_2.vqc";
};

// The pairs of a completion-only table are held for completions only: they keep their counts, but
// a list of next words leaves them out until the user writes one of them, which makes it a next
// word as any other pair the user writes. A listed pair the counted table lacks is passed over; a
// line that does not fit the dictionary fails the run and names its line.
TEST_F(NumberedWordCachesTest, PairsHeldForCompletionsOnlyAreNoNextWordsUntilWritten) {
  const std::string completionOnly = "1\t2\n1\t9\n5\t6\n";
  std::string error;
  ASSERT_TRUE(contextfile::makePairFilesFromTable(
      dictionaryPath, "1\t2\t9\n1\t3\t5\n1\t4\t3\n5\t6\t4\n", pairsPath, triplesPath,
      files.dir() / "pairs.tsv", error, nullptr, &completionOnly))
      << error;
  CompressedDictionary dictionary;
  ContextCache cache(nullptr, 0, 0, 0);
  ASSERT_NO_FATAL_FAILURE(loadOver(&dictionary, dictionaryPath, &cache, pairsPath));
  const auto collected = [&](uint32_t first, uint8_t nextWordsOnly) {
    BestNList best;
    best.init(10);
    std::map<uint32_t, uint32_t> counts;
    if (cache.collectPairPredictions(word(first), 1, &best, nullptr, 0, nextWordsOnly) ==
        kResultSuccess) {
      for (uint16_t i = 0; i < best.count; ++i)
        counts[wordIdIndex(best.entries[i].id)] = best.entries[i].score;
    }
    best.release();
    return counts;
  };
  using Counts = std::map<uint32_t, uint32_t>;
  EXPECT_EQ(collected(1, 0), (Counts{{2, 9}, {3, 5}, {4, 3}}));
  EXPECT_EQ(collected(1, 1), (Counts{{3, 5}, {4, 3}}));
  EXPECT_TRUE(cache.isCompletionOnlyPair(word(1), word(2)));
  EXPECT_FALSE(cache.isCompletionOnlyPair(word(1), word(3)));
  EXPECT_FALSE(cache.isCompletionOnlyPair(word(1), word(9)));
  // A list of completion-only pairs alone offers no next word; one the user writes is one.
  EXPECT_EQ(collected(5, 1), Counts{});
  EXPECT_TRUE(cache.holdsCompletionOnlyPair(word(5)));
  EXPECT_TRUE(cache.holdsCompletionOnlyPair(word(1))) << "2, beside next words";
  EXPECT_FALSE(cache.holdsCompletionOnlyPair(word(6))) << "no followers at all";
  ASSERT_EQ(cache.learnPair(word(1), word(2), 1, 2, 0), kResultSuccess);
  ASSERT_EQ(cache.learnPair(word(5), word(6), 1, 2, 0), kResultSuccess);
  EXPECT_EQ(collected(1, 1), (Counts{{2, 11}, {3, 5}, {4, 3}}));
  EXPECT_EQ(collected(5, 1), (Counts{{6, 6}}));
  EXPECT_FALSE(cache.isCompletionOnlyPair(word(1), word(2)));
  EXPECT_FALSE(cache.holdsCompletionOnlyPair(word(5))) << "written by the user";
  EXPECT_FALSE(cache.holdsCompletionOnlyPair(word(1)));

  const std::string bad = "1\t2\n1\t999\n";
  EXPECT_FALSE(contextfile::makePairFilesFromTable(dictionaryPath, "1\t2\t9\n", pairsPath,
                                                   triplesPath, files.dir() / "pairs.tsv", error,
                                                   nullptr, &bad));
  EXPECT_NE(error.find("completion-only table line 2"), std::string::npos) << error;
}

// A table of counted pairs and one of counted three-word contexts (entry indexes) make the pair
// cache and a three-word cache that holds every context counted, even once, with its count; the
// tables of what each holds list them, and the cache answers which two words begin a context. A
// line of the triple table that does not fit the dictionary fails the run and names its line;
// without a triple table the three-word cache is empty.
TEST_F(NumberedWordCachesTest, TablesOfEntryIndexesMakeThePairAndThreeWordCaches) {
  const std::string triplesTable = files.dir() / "triples.tsv";
  std::string error;
  contextfile::TripleTable triples{"1\t2\t3\t1\n1\t2\t4\t7\n5\t2\t3\t2\n", triplesTable};
  ASSERT_TRUE(contextfile::makePairFilesFromTable(dictionaryPath, "1\t2\t9\n", pairsPath,
                                                  triplesPath, files.dir() / "pairs.tsv", error,
                                                  &triples))
      << error;
  {
    CompressedDictionary dictionary;
    ContextCache cache(nullptr, 0, 0, 0);
    ASSERT_NO_FATAL_FAILURE(loadOver(&dictionary, dictionaryPath, &cache, triplesPath));
    const struct {
      uint32_t a, b, c;
      uint16_t count;  // 0: not held
    } held[] = {{1, 2, 3, 1}, {1, 2, 4, 7}, {5, 2, 3, 2}, {1, 2, 5, 0}, {2, 1, 3, 0}};
    for (const auto& h : held) {
      uint16_t count = 0;
      EXPECT_EQ(cache.getTripleCount(word(h.a), word(h.b), word(h.c), 1, &count),
                h.count != 0 ? kResultSuccess : kResultNotFound)
          << h.a << " " << h.b << " " << h.c;
      if (h.count != 0) {
        EXPECT_EQ(count, h.count) << h.a << " " << h.b << " " << h.c;
      }
    }
    // The first two words of a held context, and of none.
    EXPECT_EQ(cache.findTriplesAfter(word(1), word(2), 1), kResultSuccess);
    EXPECT_EQ(cache.findTriplesAfter(word(5), word(2), 1), kResultSuccess);
    EXPECT_EQ(cache.findTriplesAfter(word(2), word(1), 1), kResultNotFound);
    EXPECT_EQ(cache.findTriplesAfter(word(1), word(3), 1), kResultNotFound);
  }
  std::ifstream table(triplesTable);
  const std::string listed((std::istreambuf_iterator<char>(table)),
                           std::istreambuf_iterator<char>());
  EXPECT_EQ(listed, "1\t2\t3\t1\n1\t2\t4\t7\n5\t2\t3\t2\n");

  contextfile::TripleTable bad{"1\t2\t3\t1\n1\t2\t999\t1\n", files.dir() / "bad.tsv"};
  EXPECT_FALSE(contextfile::makePairFilesFromTable(
      dictionaryPath, "1\t2\t9\n", pairsPath, triplesPath, files.dir() / "pairs.tsv", error, &bad));
  EXPECT_NE(error.find("triple table line 2"), std::string::npos) << error;

  ASSERT_TRUE(contextfile::makePairFilesFromTable(dictionaryPath, "1\t2\t9\n", pairsPath,
                                                  triplesPath, files.dir() / "pairs.tsv", error))
      << error;
  CompressedDictionary dictionary;
  ContextCache cache(nullptr, 0, 0, 0);
  ASSERT_NO_FATAL_FAILURE(loadOver(&dictionary, dictionaryPath, &cache, triplesPath));
  uint16_t count = 0;
  EXPECT_EQ(cache.getTripleCount(word(1), word(2), word(3), 1, &count), kResultNotFound);
}

}  // namespace
