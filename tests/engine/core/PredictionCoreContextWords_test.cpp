// The narrower requests of the prediction core over a real user dictionary and its caches: word
// pairs kept as associations, the first association, the association dictionary's word list, the
// texts before a token and the emoji replacement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LearningFixture.h"

namespace {

class ContextWordsTest : public learningtest::LearningFixture {
 protected:
  ~ContextWordsTest() override {
    for (SuggestionEntry* entry : output_) delete entry;
  }
  std::vector<WordAssociation> associationsOf(const char16_t* word) {
    std::vector<WordAssociation> list;
    if (id(word) != 0) core_.collectAssociations(id(word), &list);
    return list;
  }

  SuggestionEntryList output_;
};

// Associations are told apart by the entry index of their text, so the texts are known words.
TEST_F(ContextWordsTest, WordPairsAreKeptOnceWithRisingUseCounts) {
  WordId id = 0;
  ASSERT_EQ(user_->addWordText(u"cup", &id, 0), kResultSuccess);
  ASSERT_EQ(user_->addWordText(u"bean", &id, 0), kResultSuccess);
  ASSERT_EQ(core_.learnWordPair(u"coffee", u"cup"), kResultSuccess);
  ASSERT_EQ(core_.learnWordPair(u"coffee", u"cup"), kResultSuccess);
  std::vector<WordAssociation> list = associationsOf(u"coffee");
  ASSERT_EQ(list.size(), 1u) << "the same pair is kept once";
  const int16_t first = list[0].useCount;
  ASSERT_EQ(core_.learnWordPair(u"coffee", u"bean"), kResultSuccess);
  list = associationsOf(u"coffee");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].useCount, first + 1) << "one use above the most used association";
  EXPECT_EQ(core_.learnWordPair(nullptr, u"x"), kResultMissingObject);
}

TEST_F(ContextWordsTest, TheFirstAssociationOnlyWhileTheSwitchIsOn) {
  ASSERT_EQ(core_.learnWordPair(u"tea", u"pot"), kResultSuccess);
  WordId tea = 0;
  ASSERT_EQ(user_->findWord(u"tea", &tea), kResultSuccess);
  WordId out = 77;
  char16_t text[kWordTextUnits] = {};
  EXPECT_EQ(core_.firstAssociation(tea, &out, text), kResultSuccess);
  EXPECT_EQ(out, 0u) << "the switch is off";
  EXPECT_EQ(text[0], 0);
  core_.requestState().associationSwitch = 1;
  EXPECT_EQ(core_.firstAssociation(tea, &out, text), kResultNotFound)
      << "the associated text is no word of any dictionary";
  EXPECT_EQ(std::u16string(text), u"pot");
}

TEST_F(ContextWordsTest, NoWordsOfTheAssociationDictionaryLeaveTheListEmpty) {
  ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  WordListRequest request;
  request.candidates = &output_;
  EXPECT_EQ(core_.fillWordList(&request), kResultFalse);
  EXPECT_TRUE(output_.empty());
  EXPECT_EQ(core_.fillWordList(nullptr), kResultMissingObject);
}

TEST_F(ContextWordsTest, ContextWordsAndTheEmojiReplacement) {
  chain({{1, u"big"}, {2, u" "}, {9, u"\u2764"}});
  ContextWordList words;
  ASSERT_EQ(core_.collectContextWords(nodes_[2].get(), &words, 0), kResultSuccess);
  EXPECT_TRUE(words.words.empty()) << "an emoji run gives no context words";
  ASSERT_EQ(core_.collectContextWords(nodes_[0].get(), &words, 0), kResultSuccess);
  ASSERT_EQ(words.words.size(), 1u);
  EXPECT_EQ(std::u16string(words.words[0].data(), words.words[0].length()), u"big");

  WordId love = 0;
  ASSERT_EQ(user_->addWordText(u"love", &love, 0), kResultSuccess);
  ASSERT_EQ(manager_->setReplacementText(WideString(u"\u2764"), WideString(u"love")),
            kResultSuccess);
  ASSERT_EQ(core_.replaceEmojiToken(nodes_[2].get(), 0), kResultSuccess);
  EXPECT_EQ(nodes_[2]->kind(), kTokenWord) << "the emoji run became a word";
  EXPECT_EQ(nodes_[2]->embedded().wordId(), love);
}

}  // namespace
