// Learning from committed text over a real user dictionary and real context caches: an English
// dictionary made by the project's writer that has the sentence-start word, with pair and triple
// caches of its own, and the user's word, pair and triple caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CountedWordList.h"
#include "EngineStatus.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionaryFixtures.h"
#include "engine/dictionary/UserWordServices.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr uint8_t kEnglish = 2;

struct Spec {
  uint8_t kind;
  std::u16string text;
};

class LearningTest : public testing::Test {
 protected:
  LearningTest() {
    ContextCacheRegistry::instance().reset();
    std::vector<std::u16string> words = {u"XXY"};
    for (int i = 0; i < 20; ++i) words.push_back(u"e" + std::u16string(1, u'a' + i));
    english_ = dictionary(kEnglish, words);
    EXPECT_EQ(english_->findWord(u"XXY", &marker_), kResultSuccess);
    user_ = files_.open();
    manager_.reset(DictionaryManager::create(nullptr));
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      EXPECT_EQ(manager_->addUserContextCache(kind, path("User_", kind).c_str(), user_.get()),
                kResultSuccess);
    }
    for (uint16_t kind = 2; kind <= 3; ++kind) openEnglishCache(kind);
    EXPECT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    EXPECT_EQ(core_.attachUserDictionary(user_.get()), kResultSuccess);
    languages({english_.get()}, {kEnglish});
    EXPECT_EQ(core_.updateSentenceStartContext(nullptr, nullptr), kResultSuccess);
    clearStatusQueue();
  }
  ~LearningTest() override {
    manager_.reset();
    ContextCacheRegistry::instance().reset();
    clearStatusQueue();
  }

  std::string path(const std::string& name, uint16_t kind) const {
    return files_.dir().path() + "/" + name + std::to_string(kind - 1) + ".vqc";
  }
  // A compressed dictionary of the words, written into the test's folder and opened.
  std::unique_ptr<CompressedDictionary> dictionary(uint8_t id, std::vector<std::u16string> words) {
    std::sort(words.begin(), words.end());
    dictionaryfile::DictionaryWriter writer({.formatVersion = 3,
                                             .dataVersion = 0x00010000,
                                             .dictionaryId = id,
                                             .displayName = u"Test",
                                             .languageCode = u"tstXX"},
                                            {});
    for (const std::u16string& word : words) EXPECT_TRUE(writer.addWord(word, 0));
    std::vector<uint8_t> image;
    EXPECT_TRUE(writer.finish(&image)) << writer.error();
    const std::string file = files_.dir().path() + "/dict" + std::to_string(id) + ".vqd";
    std::string error;
    EXPECT_TRUE(dictionaryfile::writeDictionaryFile(file, image, 0, &error)) << error;
    auto opened = std::make_unique<CompressedDictionary>();
    EXPECT_EQ(opened->open(file.c_str()), kResultSuccess);
    return opened;
  }
  void openEnglishCache(uint16_t kind) {
    const std::string file = path("eng_", kind);
    ContextCache cache(nullptr, kEnglish, 0, kind);
    ASSERT_EQ(cache.initFollowerStore(english_.get(), 0), kResultSuccess);
    ASSERT_EQ(cache.saveAs(file.c_str(), 0), kResultSuccess);
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    ASSERT_EQ(
        manager_->openContextFile(file.c_str(), english_.get(), &first, &second, &third, &status),
        kResultSuccess);
  }
  void languages(std::vector<DictionaryBase*> dictionaries, std::vector<uint8_t> ids) {
    dictionaries_ = std::move(dictionaries);
    ids_ = std::move(ids);
    ASSERT_EQ(core_.setLanguageModules(dictionaries_.data(), ids_.data(),
                                       static_cast<uint16_t>(ids_.size())),
              kResultSuccess);
  }
  // A committed chain, typed; returns its first node.
  TokenNode* chain(const std::vector<Spec>& specs) {
    nodes_.clear();
    for (const Spec& spec : specs) {
      auto node = std::make_unique<PooledTokenNode>();
      node->setHeapFlag(0);
      node->embedded().assign(spec.kind, spec.text.data(), spec.text.size());
      nodes_.push_back(std::move(node));
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
      nodes_[i]->linkAside(i > 0 ? nodes_[i - 1].get() : nullptr,
                           i + 1 < nodes_.size() ? nodes_[i + 1].get() : nullptr);
    }
    return nodes_.empty() ? nullptr : nodes_[0].get();
  }
  WordId id(const char16_t* word) {
    WordId found = 0;
    return user_->findWord(word, &found) == kResultSuccess ? found : 0;
  }
  uint32_t count(const char16_t* word) {
    uint32_t value = 0;
    return manager_->getWordCount(id(word), &value) == kResultSuccess ? value : 0;
  }
  uint16_t pair(WordId a, WordId b) {
    uint16_t value = 0;
    manager_->getPairCount(a, b, 1, kContextKindPairs, 0, &value);
    return value;
  }
  uint16_t triple(WordId a, WordId b, WordId c) {
    uint16_t value = 0;
    manager_->getTripleCount(a, b, c, 1, kContextKindTriples, 0, &value);
    return value;
  }
  EngineResult commit(const std::vector<Spec>& specs, uint32_t mode = 0,
                      const CountedWordList* exclusions = nullptr) {
    return core_.learnCommittedTokens(chain(specs), exclusions, mode, 0, 1);
  }

  zomtest::ScopedSystemContext context_;
  usertest::UserFiles files_;
  std::unique_ptr<CompressedDictionary> english_;
  WordId marker_ = 0;
  std::unique_ptr<UserDictionary> user_;
  std::unique_ptr<DictionaryManager> manager_;
  PredictionCore core_;
  std::vector<DictionaryBase*> dictionaries_;
  std::vector<uint8_t> ids_;
  std::vector<std::unique_ptr<PooledTokenNode>> nodes_;
};

TEST_F(LearningTest, WordsPairsTriplesAndTheSentenceStart) {
  ASSERT_NE(wordIdIndex(core_.sentenceStartWordId()), 0u);
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}, {2, u" "}, {1, u"gamma"}}),
            kResultSuccess);
  const WordId alpha = id(u"alpha"), beta = id(u"beta"), gamma = id(u"gamma");
  ASSERT_NE(alpha, 0u);
  EXPECT_EQ(count(u"alpha"), 2u);
  EXPECT_EQ(pair(alpha, beta), 2);
  EXPECT_EQ(pair(beta, gamma), 2);
  EXPECT_EQ(triple(alpha, beta, gamma), 2);
  EXPECT_EQ(pair(marker_, alpha), 2) << "the first word follows the sentence start";
  EXPECT_EQ(triple(marker_, alpha, beta), 2) << "the second word after one word";

  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}, 2), kResultSuccess);
  EXPECT_EQ(pair(alpha, beta), 6) << "mode 2 learns by 4";
}

TEST_F(LearningTest, WhichKindsKeepOrBreakTheContext) {
  struct Case {
    const char* name;
    uint8_t between;
    bool paired;
  } cases[] = {
      {"a space keeps it", 2, true},
      {"punctuation keeps it", 3, true},
      {"a sentence boundary breaks it", 5, false},
      {"a sentence end breaks it", 6, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::u16string first = u"one" + std::u16string(1, u'a' + n);
    const std::u16string second = u"two" + std::u16string(1, u'a' + n++);
    ASSERT_EQ(commit({{1, first}, {c.between, u"."}, {1, second}}), kResultSuccess) << c.name;
    EXPECT_EQ(pair(id(first.c_str()), id(second.c_str())) != 0, c.paired) << c.name;
  }
}

TEST_F(LearningTest, WordsTheUserDictionaryDoesNotTake) {
  ASSERT_EQ(commit({{1, u"2024"}}), kResultSuccess);
  EXPECT_EQ(id(u"2024"), 0u) << "a number word is not added";
  core_.setLearnNumbers(1);
  ASSERT_EQ(commit({{1, u"2025"}}), kResultSuccess);
  EXPECT_NE(id(u"2025"), 0u) << "unless numbers are learned";

  ASSERT_EQ(commit({{1, u"smile\U0001F600"}}), kResultSuccess);
  EXPECT_EQ(id(u"smile\U0001F600"), 0u) << "a word with an emoji is not added";

  CountedWordList exclusions;
  WideString secret;
  ASSERT_TRUE(secret.assign(u"secret"));
  ASSERT_EQ(exclusions.addOrCount(secret), kResultSuccess);
  ASSERT_EQ(commit({{1, u"secret"}}, 0, &exclusions), kResultSuccess);
  EXPECT_EQ(id(u"secret"), 0u) << "an excluded word is not added";
}

TEST_F(LearningTest, AFullUserDictionaryStillCommits) {
  ASSERT_EQ(user_->setWordLimit(user_->wordCount() + 1, 0), kResultSuccess);
  EXPECT_EQ(commit({{1, u"first"}, {2, u" "}, {1, u"second"}, {2, u" "}, {1, u"third"}}),
            kResultSuccess);
  EXPECT_NE(id(u"first"), 0u);
  EXPECT_EQ(id(u"second"), 0u);
  EXPECT_EQ(id(u"third"), 0u) << "later words are not offered once it is full";
}

TEST_F(LearningTest, NoTriplesForChineseAndJapanese) {
  for (uint8_t language : {67, 68, 69, 195}) {
    std::unique_ptr<CompressedDictionary> cjk = dictionary(language, {u"z"});
    languages({cjk.get()}, {language});
    const std::u16string a = u"pord" + std::u16string(1, u'a' + language % 26);
    const std::u16string b = u"qord" + std::u16string(1, u'a' + language % 26);
    const std::u16string c = u"rord" + std::u16string(1, u'a' + language % 26);
    ASSERT_EQ(commit({{1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, c}}), kResultSuccess);
    EXPECT_EQ(pair(id(b.c_str()), id(c.c_str())), 2) << int{language};
    EXPECT_EQ(triple(id(a.c_str()), id(b.c_str()), id(c.c_str())), 0) << int{language};
  }
  languages({english_.get()}, {kEnglish});
}

TEST_F(LearningTest, BatchModesCommitWholeCounts) {
  for (uint32_t mode : {1u, 4u}) {
    const std::u16string a = mode == 1 ? u"ba" : u"bb";
    const std::u16string b = mode == 1 ? u"ca" : u"cb";
    const std::u16string once = mode == 1 ? u"da" : u"db";
    ASSERT_EQ(commit({{1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, once}}), kResultSuccess);
    const uint32_t before = count(a.c_str());
    const uint32_t onceBefore = count(once.c_str());
    const uint16_t pairBefore = pair(id(a.c_str()), id(b.c_str()));
    const uint16_t halfBefore = pair(id(b.c_str()), id(once.c_str()));
    ASSERT_EQ(
        commit(
            {{1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, a}, {2, u" "}, {1, b}, {2, u" "}, {1, once}},
            mode),
        kResultSuccess);
    EXPECT_EQ(count(a.c_str()), before + 1) << "a word counts once per text";
    EXPECT_EQ(count(once.c_str()), onceBefore + 1);
    EXPECT_EQ(pair(id(a.c_str()), id(b.c_str())), pairBefore + 1) << "two half counts make one";
    EXPECT_EQ(pair(id(b.c_str()), id(once.c_str())), halfBefore) << "half a count is not written";
  }
}

TEST_F(LearningTest, ForgettingMirrorsLearning) {
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}), kResultSuccess);
  ASSERT_EQ(commit({{1, u"alpha"}, {2, u" "}, {1, u"beta"}}), kResultSuccess);
  const WordId alpha = id(u"alpha"), beta = id(u"beta");
  chain({{1, u"alpha"}, {1, u"beta"}});
  nodes_[0]->embedded().setWordId(alpha);
  nodes_[1]->embedded().setWordId(beta);
  const uint32_t betaCount = count(u"beta");

  ASSERT_EQ(core_.setProtectedWord(beta), kResultSuccess);
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0),
            kResultSuccess);
  EXPECT_EQ(pair(alpha, beta), 4) << "the protected word is not forgotten";
  ASSERT_EQ(core_.setProtectedWord(0), kResultSuccess);

  ASSERT_EQ(core_.setLearningSuspended(1), kResultSuccess);
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0),
            kResultSuccess);
  EXPECT_EQ(pair(alpha, beta), 4) << "the next forgetting is skipped once";
  EXPECT_EQ(core_.skipNextForget(), 0);

  EXPECT_EQ(core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0),
            kResultSuccess);
  EXPECT_EQ(count(u"beta"), betaCount - 2);
  EXPECT_EQ(pair(alpha, beta), 2);
  EXPECT_EQ(triple(marker_, alpha, beta), 2);

  // The first word of a text mirrors its sentence-start pair.
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nullptr, nodes_[0].get(), 0), kResultSuccess);
  EXPECT_EQ(pair(marker_, alpha), 2);
  EXPECT_EQ(core_.forgetWordInContext(nullptr, nullptr, nullptr, 0), 110);
}

TEST_F(LearningTest, AUserWordForgottenToNothingLeavesTheDictionary) {
  ASSERT_EQ(commit({{1, u"solo"}}), kResultSuccess);
  const WordId solo = id(u"solo");
  ASSERT_NE(solo, 0u);
  chain({{1, u"solo"}});
  nodes_[0]->embedded().setWordId(solo);
  for (int i = 0; i < 10 && count(u"solo") > 0; ++i)
    core_.forgetWordInContext(nullptr, nullptr, nodes_[0].get(), 0);
  EXPECT_EQ(id(u"solo"), 0u);
  EXPECT_EQ(pair(marker_, solo), 0) << "no cached trace of the word is left";
}

TEST_F(LearningTest, ForgettingRunsEveryStepAndReturnsTheFirstFailure) {
  // An English word no word cache counts: lowering its count fails, its pair is still lowered.
  const WordId ea = makeWordId(1, kEnglish), eb = makeWordId(2, kEnglish);
  ASSERT_EQ(manager_->updatePairCount(ea, eb, 1, kContextKindPairs, 4, 0), kResultSuccess);
  chain({{1, u"ea"}, {1, u"eb"}});
  nodes_[0]->embedded().setWordId(ea);
  nodes_[1]->embedded().setWordId(eb);
  const EngineResult result =
      core_.forgetWordInContext(nullptr, nodes_[0].get(), nodes_[1].get(), 0);
  EXPECT_NE(result, kResultSuccess);
  EXPECT_EQ(pair(ea, eb), 2) << "the later step ran";
}

TEST_F(LearningTest, SinglePairsAndTriplesOnRequest) {
  const WordId ea = makeWordId(1, kEnglish), eb = makeWordId(2, kEnglish),
               ec = makeWordId(3, kEnglish);
  ASSERT_EQ(core_.learnWordTriple(ec, eb, ea), kResultSuccess);
  EXPECT_EQ(pair(eb, ec), 1);
  EXPECT_EQ(triple(ea, eb, ec), 1);
  ASSERT_EQ(core_.learnWordTriple(0, eb, ea), kResultSuccess);
  EXPECT_EQ(pair(eb, ec), 1) << "no word, nothing learned";
}

TEST_F(LearningTest, MissingObjects) {
  core_.detachUserDictionary();
  EXPECT_EQ(commit({{1, u"alpha"}}), kResultMissingObject);
  EXPECT_EQ(core_.learnCommittedWord(nullptr), kResultMissingObject);
}

}  // namespace
