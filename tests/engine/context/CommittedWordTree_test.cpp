/*
 * Tests a tree of committed words keyed by their lower-cased text, and the later step that looks
 * its words up in dictionaries. Words are added first, with or without a WordId; resolveWordIds
 * then fills in ids and dictionary counts, which findWordId relies on. MemoryDictionary stands in
 * for real dictionaries and records in its asked list the words it was queried for, so the tests
 * can check order and early stopping.
 */
#include "engine/context/CommittedWordTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UnicodeCase.h"
#include "support/MemoryDictionary.h"

namespace {

using test::MemoryDictionary;

WideString wide(const std::u16string& text) {
  WideString out;
  EXPECT_TRUE(out.assign(text.data(), text.size()));
  return out;
}

TEST(CommittedWordTreeTest, CasingsOfOneWordShareTheLowerCasedNode) {
  CommittedWordTree tree;
  ASSERT_EQ(tree.addWord(wide(u"Apple")), kResultSuccess);
  ASSERT_EQ(tree.addWord(wide(u"apple")), kResultSuccess);
  ASSERT_EQ(tree.addWord(wide(u"banana")), kResultSuccess);
  EXPECT_EQ(tree.wordCount(), 2u);
  const CommittedWordNode* apple = tree.findWord(u"apple");
  ASSERT_NE(apple, nullptr);
  EXPECT_EQ(apple->caseFlags, kCommittedLowerFirst | kCommittedUpperFirst);
  EXPECT_EQ(tree.findWord(u"Apple"), nullptr);
  EXPECT_EQ(tree.findWordLowered(u"APPLE"), apple);
  EXPECT_EQ(tree.findWord(u"appl"), nullptr);
  EXPECT_EQ(tree.addWord(WideString()), kResultBadArgument);
}

TEST(CommittedWordTreeTest, TurkishCasingDoesNotChangeTheKey) {
  CommittedWordTree tree;
  unicodeEnableTurkishCasing();
  ASSERT_EQ(tree.addWord(wide(u"IRMAK")), kResultSuccess);
  unicodeEnableTurkishCasing();
  EXPECT_NE(tree.findWordLowered(u"Irmak"), nullptr);
  unicodeDisableTurkishCasing();
  EXPECT_NE(tree.findWord(u"irmak"), nullptr);
}

TEST(CommittedWordTreeTest, ResolutionCountsTheDictionariesHoldingEachWord) {
  MemoryDictionary us{2};
  MemoryDictionary uk{9};
  MemoryDictionary user{kDictionaryUser};
  const WordId cat = us.add(u"cat");
  us.add(u"tea");
  uk.add(u"tea");
  const WordId mine = user.add(u"zork");
  CommittedWordTree tree;
  for (const char16_t* word : {u"Cat", u"tea", u"zork", u"qwx", u"preset"})
    ASSERT_EQ(tree.addWord(wide(word)), kResultSuccess);
  ASSERT_EQ(tree.addWordWithId(wide(u"preset"), 77), kResultSuccess);
  DictionaryBase* dictionaries[] = {&us, &uk};
  ASSERT_EQ(tree.resolveWordIds(dictionaries, &user), kResultSuccess);

  struct Case {
    const char16_t* word;
    WordId wordId;
    int16_t count;
  };
  const Case cases[] = {
      {u"cat", cat, 1},    // one language dictionary
      {u"tea", 0, 2},      // ambiguous
      {u"zork", mine, 1},  // the user dictionary only
      {u"qwx", 0, 0},      // nowhere
      {u"preset", 77, 0},  // a WordId given is left alone
  };
  for (const Case& c : cases) {
    const CommittedWordNode* node = tree.findWord(c.word);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->wordId, c.wordId);
    EXPECT_EQ(node->dictionaryCount, c.count);
  }
  // The queries come in key order, not in the order of adding, and "preset" is missing because its
  // WordId was already given.
  EXPECT_EQ(us.asked, (std::vector<std::u16string>{u"cat", u"qwx", u"tea", u"zork"}));

  WordId found = 0;
  EXPECT_EQ(tree.findWordId(u"CAT", &found), kResultSuccess);
  EXPECT_EQ(found, cat);
  EXPECT_EQ(tree.findWordId(u"tea", &found), kResultNotFound);
  EXPECT_EQ(tree.findWordId(u"absent", &found), kResultNotFound);
  EXPECT_EQ(tree.findWordId(nullptr, &found), kResultBadArgument);
}

TEST(CommittedWordTreeTest, ResolutionStopsAtADictionaryFailure) {
  MemoryDictionary broken{2};
  broken.failLookupsWith(kResultBadData);
  CommittedWordTree tree;
  DictionaryBase* dictionaries[] = {&broken};
  // A tree without words gives kResultFalse before the broken dictionary is asked anything.
  EXPECT_EQ(tree.resolveWordIds(dictionaries, nullptr), kResultFalse);  // nothing to resolve
  ASSERT_EQ(tree.addWord(wide(u"b")), kResultSuccess);
  ASSERT_EQ(tree.addWord(wide(u"a")), kResultSuccess);
  EXPECT_EQ(tree.resolveWordIds(dictionaries, nullptr), kResultBadData);
  // Although "b" was added first, "a" is asked first, and its failure ends the resolution before
  // "b" is reached.
  EXPECT_EQ(broken.asked, std::vector<std::u16string>{u"a"});
}

}  // namespace
