// The per-key index of the user's words: per code of each key, the range of words (positions in
// the set's text order) whose first character the code types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"

namespace usertest {
namespace {

using Ranges = std::vector<std::vector<UserKeyRange>>;

// One key map serves all the cases: key 1 types a and A, and keys 2 to 4 type b, c and z.
// attachKeyMap refuses a map that was never loaded, so SetUp asserts both the load and the
// building of its indexes.
class KeyIndexTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = keymapfiles::writeKeyMapFile(
        files_.dir(), "keys.vqm", 1,
        {{1, 0, 0, u"aA"}, {2, 0, 1, u"b"}, {3, 0, 2, u"c"}, {4, 0, 3, u"z"}});
    ASSERT_TRUE(keyMap_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(keyMap_.buildIndexes(nullptr), kResultSuccess);
  }

  // Ids run from 1 in the first set and from kUserWordFirstSecondSetId in the second; with no
  // second words, the last second id is the one just before that start. The row makes à an
  // alternative of a, which is what lets à-words count for key 1.
  std::unique_ptr<UserDictionary> withWords(std::vector<std::u16string> words,
                                            std::vector<std::u16string> second = {}) {
    Contents contents;
    contents.rows = {{u'a', u"\u00E0"}};
    uint32_t id = 1;
    for (const std::u16string& word : words) contents.first.push_back({.id = id++, .text = word});
    id = kUserWordFirstSecondSetId;
    for (const std::u16string& word : second) contents.second.push_back({.id = id++, .text = word});
    contents.lastWordId = static_cast<uint32_t>(words.size());
    contents.lastSecondWordId = id - 1;
    return files_.load(contents);
  }

  UserFiles files_;
  KeyMapIndex keyMap_;
};

// A range includes both its ends, and each code has its own list of ranges. In the first case the
// sorted words are apple 0, avocado 1, banana 2, zebra 3 and àla 4: code a gets 0 to 1, b gets 2
// to 2, and position 4 is in neither. Where àla directly follows apple, one range 0 to 1 covers
// both.
TEST_F(KeyIndexTest, RangesOfTheWordsEachCodeStarts) {
  struct Case {
    const char* name;
    std::vector<std::u16string> words;
    Ranges keyA;  // codes a and A
    Ranges keyB;
  } cases[] = {
      // à-words sort after z, so they are not next to the a-words.
      {"alternatives apart",
       {u"apple", u"avocado", u"banana", u"zebra", u"\u00E0la"},
       {{{0, 1}}, {}},
       {{{2, 2}}}},
      {"alternatives next to the base", {u"apple", u"\u00E0la"}, {{{0, 1}}, {}}, {{}}},
      {"only alternatives", {u"\u00E0la", u"\u00E0lb"}, {{{0, 1}}, {}}, {{}}},
      {"a single word at the end", {u"apple", u"banana"}, {{{0, 0}}, {}}, {{{1, 1}}}},
      {"no words", {}, {{}, {}}, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dictionary = withWords(c.words);
    ASSERT_EQ(dictionary->attachKeyMap(&keyMap_), kResultSuccess);
    const UserKeyIndex& index = dictionary->keyIndex();
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ(index[0].keyId, 1);
    EXPECT_EQ(index[0].codes, (std::vector<char16_t>{u'a', u'A'}));
    EXPECT_EQ(index[0].ranges, c.keyA);
    EXPECT_EQ(index[1].ranges, c.keyB);
    // No word starts with c.
    EXPECT_EQ(index[2].ranges, (Ranges{{}}));
    EXPECT_FALSE(dictionary->keyIndexStale());
  }
}

// After an add the positions are stale until buildKeyIndexes runs, which renews both sets. Avocado
// counts for code a despite its capital, so that range grows to 0 to 1. The second set counts its
// own positions from 0: zest 0, zoo 1.
TEST_F(KeyIndexTest, TheIndexesFollowTheWords) {
  auto dictionary = withWords({u"apple"}, {u"zoo"});
  ASSERT_EQ(dictionary->attachKeyMap(&keyMap_), kResultSuccess);
  EXPECT_EQ(dictionary->secondKeyIndex()[3].ranges, (Ranges{{{0, 0}}}));
  WordId id = 0;
  ASSERT_EQ(dictionary->addWordText(u"Avocado", &id, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWord(u"zest", 4, &id, 0, kUserWordKindSecondSet), kResultSuccess);
  EXPECT_TRUE(dictionary->keyIndexStale());
  ASSERT_EQ(dictionary->buildKeyIndexes(), kResultSuccess);
  EXPECT_FALSE(dictionary->keyIndexStale());
  EXPECT_EQ(dictionary->keyIndex()[0].ranges, (Ranges{{{0, 1}}, {}}));
  EXPECT_EQ(dictionary->secondKeyIndex()[3].ranges, (Ranges{{{0, 1}}}));
}

// Three refusals with different answers: no open dictionary, no map, and a map without content. A
// refused map is not kept, so building the indexes afterwards still answers that nothing is
// initialised.
TEST_F(KeyIndexTest, AttachingRefusals) {
  UserDictionary unloaded;
  EXPECT_EQ(unloaded.attachKeyMap(&keyMap_), kResultNotInitialised);
  auto dictionary = withWords({u"apple"});
  EXPECT_EQ(dictionary->attachKeyMap(nullptr), kResultMissingObject);
  KeyMapIndex empty;
  EXPECT_EQ(dictionary->attachKeyMap(&empty), kResultFalse);
  EXPECT_TRUE(dictionary->keyIndex().empty());
  EXPECT_EQ(dictionary->buildKeyIndexes(), kResultNotInitialised);
}

}  // namespace
}  // namespace usertest
