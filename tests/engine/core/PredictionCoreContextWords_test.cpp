// The narrower requests of the prediction core over a real user dictionary and its caches: word
// pairs kept as associations, the first association, the association dictionary's word list, the
// texts before a token and the emoji replacement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionaryFixtures.h"

namespace {

class ContextWordsTest : public testing::Test {
 protected:
  ContextWordsTest() {
    ContextCacheRegistry::instance().reset();
    user_ = files_.open();
    manager_.reset(DictionaryManager::create(nullptr));
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      const std::string path = files_.dir().path() + "/User_" + std::to_string(kind - 1) + ".vqc";
      EXPECT_EQ(manager_->addUserContextCache(kind, path.c_str(), user_.get()), kResultSuccess);
    }
    EXPECT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    EXPECT_EQ(core_.attachUserDictionary(user_.get()), kResultSuccess);
  }
  ~ContextWordsTest() override {
    for (SuggestionEntry* entry : output_) delete entry;
    manager_.reset();
    ContextCacheRegistry::instance().reset();
    clearStatusQueue();
  }
  std::vector<WordAssociation> associationsOf(const char16_t* word) {
    WordId id = 0;
    std::vector<WordAssociation> list;
    if (user_->findWord(word, &id) == kResultSuccess) core_.collectAssociations(id, &list);
    return list;
  }

  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  std::unique_ptr<DictionaryManager> manager_;
  PredictionCore core_;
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
  std::vector<std::unique_ptr<PooledTokenNode>> nodes;
  const std::pair<uint8_t, std::u16string> specs[] = {{1, u"big"}, {2, u" "}, {9, u"\u2764"}};
  for (const auto& [kind, text] : specs) {
    auto node = std::make_unique<PooledTokenNode>();
    node->setHeapFlag(0);
    node->embedded().assign(kind, text.data(), text.size());
    nodes.push_back(std::move(node));
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]->linkAside(i > 0 ? nodes[i - 1].get() : nullptr,
                        i + 1 < nodes.size() ? nodes[i + 1].get() : nullptr);
  }
  ContextWordList words;
  ASSERT_EQ(core_.collectContextWords(nodes[2].get(), &words, 0), kResultSuccess);
  EXPECT_TRUE(words.words.empty()) << "an emoji run gives no context words";
  ASSERT_EQ(core_.collectContextWords(nodes[0].get(), &words, 0), kResultSuccess);
  ASSERT_EQ(words.words.size(), 1u);
  EXPECT_EQ(std::u16string(words.words[0].data(), words.words[0].length()), u"big");

  WordId love = 0;
  ASSERT_EQ(user_->addWordText(u"love", &love, 0), kResultSuccess);
  ASSERT_EQ(manager_->setReplacementText(WideString(u"\u2764"), WideString(u"love")),
            kResultSuccess);
  ASSERT_EQ(core_.replaceEmojiToken(nodes[2].get(), 0), kResultSuccess);
  EXPECT_EQ(nodes[2]->kind(), kTokenWord) << "the emoji run became a word";
  EXPECT_EQ(nodes[2]->embedded().wordId(), love);
}

}  // namespace
