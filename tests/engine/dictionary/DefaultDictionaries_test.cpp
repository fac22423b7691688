// The default dictionaries that the build makes from Debian's word lists: every word reads back by
// its WordId, by its text and through a cursor; the prefix index shipped beside each one is the
// one the engine builds, and that of the English one is what counting its words gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "support/ZOMTestContext.h"

namespace {

// One row for each shipped dictionary, with what EveryWordRoundTrips expects of it. The word count
// is a lower bound, so a list that grows still passes.
struct DefaultDictionary {
  const char* path;
  uint8_t id;
  const char16_t* language;
  uint32_t minimumWords;
};

class DefaultDictionaryTest : public testing::TestWithParam<DefaultDictionary> {
 protected:
  zomtest::ScopedSystemContext context_;
};

TEST_P(DefaultDictionaryTest, EveryWordRoundTrips) {
  const DefaultDictionary& expected = GetParam();
  CompressedDictionary dictionary;
  ASSERT_EQ(dictionary.open(expected.path), kResultSuccess) << expected.path;
  uint8_t id = 0;
  ASSERT_EQ(dictionary.getDictionaryId(&id), kResultSuccess);
  EXPECT_EQ(id, expected.id);
  EXPECT_EQ(std::u16string(dictionary.getLanguageCode()), expected.language);
  const uint32_t count = dictionary.entryCount();
  EXPECT_GE(count, expected.minimumWords);
  uint32_t mismatches = 0;
  // Entry indexes start at 1, so the last one equals the count. Ten mismatches end the loop, which
  // keeps a broken dictionary from flooding the log.
  for (uint32_t index = 1; index <= count && mismatches < 10; ++index) {
    const WordId wordId = makeWordId(index, id);
    char16_t text[kWordBufferUnits];
    uint8_t attribute = 0;
    ASSERT_EQ(dictionary.getWord(wordId, text, &attribute), kResultSuccess) << index;
    const std::u16string word = text;
    WordId found = 0;
    const EngineResult result = dictionary.lookupWord(word.data(), word.size(), &found);
    char16_t cursorText[kWordBufferUnits] = {};
    // The cursor points into cursorText, where the word is read to, so that buffer must outlive
    // it.
    WordCursor cursor = {cursorText, 0, 0, 0, 0, 0};
    // The seek alone must supply the length, which is compared before the text is read; the &&
    // chain keeps a cursor whose seek failed from being read.
    const bool cursorRead = dictionary.seekWord(wordId, &cursor) == kResultSuccess &&
                            cursor.length == word.size() &&
                            dictionary.readCursorWord(&cursor) == kResultSuccess;
    // Korean words are stored as jamo and typed as syllables.
    char16_t composed[kWordBufferUnits];
    WordId byComposed = 0;
    // The composed text must lead back to the same WordId. This call receives attribute again, so
    // the comparison with the cursor below uses the value it leaves there.
    const bool composedFound =
        dictionary.getComposedWord(wordId, composed, &attribute) == kResultSuccess &&
        dictionary.lookupWord(composed, std::char_traits<char16_t>::length(composed),
                              &byComposed) == kResultSuccess &&
        byComposed == wordId;
    // All the routes are judged together, so a failure names the entry but not the route that
    // broke.
    if (result != kResultSuccess || found != wordId || !cursorRead || cursorText != word ||
        cursor.attribute != attribute || !composedFound) {
      ADD_FAILURE() << "entry " << index;
      ++mismatches;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, DefaultDictionaryTest,
                         testing::Values(DefaultDictionary{IME_ENGLISH_DICTIONARY_FILE, 2, u"engUS",
                                                           100000},
                                         DefaultDictionary{IME_KOREAN_DICTIONARY_FILE,
                                                           kDictionaryKoreanB, u"korKR", 80000}),
                         [](const testing::TestParamInfo<DefaultDictionary>& info) {
                           // Only two dictionaries are listed, so any id but 2 is named Korean; a
                           // third would need a name of its own, as test names must be unique.
                           return info.param.id == 2 ? std::string("English")
                                                     : std::string("Korean");
                         });

struct ShippedIndex {
  const char* dictionary;
  const char* index;
};

class ShippedPrefixIndexTest : public testing::TestWithParam<ShippedIndex> {
 protected:
  zomtest::ScopedSystemContext context_;
};

// Compares only the first length units of each prefix, since the units after them mean nothing in
// that table. Passing both ends to std::equal makes tables of different sizes unequal.
bool sameTable(const std::vector<PrefixEntry>& a, const std::vector<PrefixEntry>& b,
               uint32_t length) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [length](const PrefixEntry& x, const PrefixEntry& y) {
                      return std::equal(x.units, x.units + length, y.units) && x.flags == y.flags &&
                             x.first == y.first && x.last == y.last;
                    });
}

TEST_P(ShippedPrefixIndexTest, IsTheIndexTheEngineBuilds) {
  CompressedDictionary dictionary;
  ASSERT_EQ(dictionary.open(GetParam().dictionary), kResultSuccess);
  WordPrefixIndex shipped;
  ASSERT_EQ(shipped.loadFile(GetParam().index), kResultSuccess);
  // The index must first be accepted for this dictionary by the engine's own check; the comparison
  // with a fresh build follows.
  EXPECT_EQ(shipped.checkAgainstDictionary(&dictionary), kResultSuccess);
  WordPrefixIndex built;
  ASSERT_EQ(built.build(&dictionary), kResultSuccess);
  EXPECT_EQ(shipped.dictionaryId(), built.dictionaryId());
  EXPECT_EQ(shipped.dataVersion(), built.dataVersion());
  EXPECT_EQ(shipped.specialRowCount(), built.specialRowCount());
  for (uint32_t length = 1; length <= 3; ++length) {
    // Two empty tables would compare as equal, so the built one must hold something.
    EXPECT_FALSE(built.table(length).empty());
    EXPECT_TRUE(sameTable(shipped.table(length), built.table(length), length)) << length;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dictionaries, ShippedPrefixIndexTest,
    testing::Values(ShippedIndex{IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_PREFIX_INDEX_FILE},
                    ShippedIndex{IME_KOREAN_DICTIONARY_FILE, IME_KOREAN_PREFIX_INDEX_FILE}),
    [](const testing::TestParamInfo<ShippedIndex>& info) {
      // Goes by the position in the list above, so the order of the two values matters.
      return info.index == 0 ? std::string("English") : std::string("Korean");
    });

// What a prefix of one to three units says about the words, counted word by word.
struct PrefixFacts {
  // The extremes are starting points for min() and max(): the first word seen replaces both.
  WordId first = UINT32_MAX;
  WordId last = 0;
  bool exact = false;
  uint32_t children = 0;  // words exactly one unit longer
};

TEST(EnglishPrefixIndexTest, EqualsTheRunsCountedFromTheWordList) {
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  ASSERT_EQ(dictionary.open(IME_ENGLISH_DICTIONARY_FILE), kResultSuccess);
  uint32_t first = 0;
  uint32_t count = 0;
  ASSERT_EQ(dictionary.getEntryRange(&first, &count), kResultSuccess);
  // prefixes[k - 1] maps each prefix of k units to its facts.
  std::map<std::u16string, PrefixFacts> prefixes[3];
  for (WordId id = first; id < first + count; ++id) {
    char16_t text[kWordBufferUnits];
    uint8_t attribute = 0;
    ASSERT_EQ(dictionary.getWord(id, text, &attribute), kResultSuccess);
    const std::u16string word = text;
    // The word "cat" counts for "c", for "ca" as a child word, and for "cat" as an exact word.
    // Shorter words stop at their own length.
    for (size_t k = 1; k <= 3 && k <= word.size(); ++k) {
      PrefixFacts& facts = prefixes[k - 1][word.substr(0, k)];
      facts.first = std::min(facts.first, id);
      facts.last = std::max(facts.last, id);
      facts.exact = facts.exact || word.size() == k;
      if (word.size() == k + 1) ++facts.children;
    }
  }
  std::vector<PrefixEntry> expected[3];
  for (uint32_t k = 1; k <= 3; ++k) {
    std::u16string parent;
    for (const auto& [units, facts] : prefixes[k - 1]) {
      // Zeroed first, because copy() writes just k units and no terminator.
      PrefixEntry entry{};
      units.copy(entry.units, k);
      entry.first = facts.first;
      entry.last = facts.last;
      // The number of child words is kept modulo 64: 63 stays 63, 64 becomes 0 and 70 becomes 6.
      entry.flags = static_cast<uint8_t>((facts.exact ? kPrefixExactWord : 0) |
                                         ((facts.children % 64) << kPrefixChildWordShift));
      // The first prefix under a parent that is a word.
      const std::u16string up = units.substr(0, k - 1);
      // The map sorts by units, so prefixes with the same parent are neighbours and a changed
      // parent marks the first of them. at() finds the parent, since a word that added k units
      // also added its first k - 1.
      if (k > 1 && up != parent && prefixes[k - 2].at(up).exact) {
        entry.flags |= kPrefixFirstChildAfterWord;
      }
      // Updated for parents that are no word too, so the next change is seen correctly.
      parent = up;
      expected[k - 1].push_back(entry);
    }
    // In entry order, which is the order of the words.
    std::sort(expected[k - 1].begin(), expected[k - 1].end(),
              [](const PrefixEntry& a, const PrefixEntry& b) { return a.first < b.first; });
  }

  WordPrefixIndex index;
  ASSERT_EQ(index.build(&dictionary), kResultSuccess);
  for (uint32_t k = 1; k <= 3; ++k) {
    // Checked apart from the contents so that a failure prints both sizes; sameTable() reports
    // only true or false.
    EXPECT_EQ(index.table(k).size(), expected[k - 1].size()) << k;
    EXPECT_TRUE(sameTable(index.table(k), expected[k - 1], k)) << k;
  }
}

}  // namespace
