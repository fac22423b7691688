// The narrower requests of the prediction core over a real user dictionary and its caches: the
// association dictionary's word list, the texts before a token and the emoji replacement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LearningFixture.h"

namespace {

class ContextWordsTest : public learningtest::LearningFixture {
 protected:
  ~ContextWordsTest() override {
    for (SuggestionEntry* entry : output_) delete entry;
  }
  SuggestionEntryList output_;
};

TEST_F(ContextWordsTest, NoWordsOfTheAssociationDictionaryLeaveTheListEmpty) {
  ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  WordListRequest request;
  request.candidates = &output_;
  EXPECT_EQ(core_.fillWordList(&request), kResultFalse);
  EXPECT_TRUE(output_.empty());
  EXPECT_EQ(core_.fillWordList(nullptr), kResultMissingObject);
}

// The association dictionary's caches give no best words of their own, so the list is filled
// here as they would fill it.
TEST_F(ContextWordsTest, TheWordListHoldsTheWordsUsedMoreThanOnceBestFirst) {
  ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  BestNList& best = core_.bestWords();
  best.reset(0);
  for (auto [word, score] : {std::pair{u"ea", 3u}, std::pair{u"eb", 1u}, std::pair{u"ec", 2u}}) {
    WordId id = 0;
    ASSERT_EQ(english_->findWord(word, &id), kResultSuccess);
    best.insert(id, score, 0);
  }
  WordListRequest request;
  request.candidates = &output_;
  ASSERT_EQ(core_.appendBestWords(&request, kResultSuccess), kResultSuccess);
  std::vector<std::u16string> texts;
  for (const SuggestionEntry* entry : output_)
    texts.emplace_back(entry->text.data(), entry->text.length());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"ea", u"ec"})) << "eb was used once";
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
