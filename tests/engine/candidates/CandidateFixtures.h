// A prediction core over in-memory language dictionaries held by the real dictionary manager, and
// token chains built from (kind, text) pairs, for the tests of the suggestion sources.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../core/CoreFakes.h"
#include "EngineStatus.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionaryFixtures.h"
#include "input/TokenList.h"
#include "input/TokenNode.h"
#include "support/MemoryDictionary.h"

namespace candidatetest {

inline constexpr uint8_t kEnglish = 2;
inline constexpr uint8_t kGerman = 5;

inline NextWordPrediction prediction(WordId word, double score) {
  NextWordPrediction p{};
  p.wordId = word;
  p.score = score;
  return p;
}

// A token list whose nodes are made from (kind, text) pairs in order.
class TokenChain {
 public:
  explicit TokenChain(std::vector<std::pair<uint8_t, std::u16string>> tokens) {
    for (const auto& [kind, text] : tokens) {
      auto* token = new Token();
      EXPECT_TRUE(token->assign(kind, text.data(), text.size()));
      EXPECT_TRUE(list_.appendToken(token));
    }
  }
  TokenNode* node(uint64_t index) const { return list_.nodeAt(index); }
  TokenNode* last() const { return list_.lastNode(); }

 private:
  TokenList list_;
};

// Makes the dictionary, held by the manager, the core's only language (the core keeps the
// language byte's address) and creates the core's candidate tables.
inline void useOnlyLanguage(PredictionCore& core, coretest::TestDictionaryManager& manager,
                            test::MemoryLanguageDictionary& dictionary, uint8_t* language) {
  manager.hold(&dictionary);
  ASSERT_EQ(core.attachDictionaryManager(&manager), kResultSuccess);
  DictionaryBase* dictionaries[] = {&dictionary};
  ASSERT_EQ(core.setLanguageModules(dictionaries, language, 1), kResultSuccess);
  ASSERT_EQ(core.setLanguageList(language, 1, 0), kResultSuccess);
  ASSERT_EQ(core.createCandidateTables(), kResultSuccess);
}

// English (2) and German (5) in that preference order, the association dictionary (161) and a
// user dictionary, all in the manager.
class CoreWithLanguages : public testing::Test {
 protected:
  void SetUp() override {
    clearStatusQueue();
    manager_.hold(&english_);
    manager_.hold(&german_);
    manager_.hold(&association_);
    ASSERT_EQ(core_.attachDictionaryManager(&manager_), kResultSuccess);
    DictionaryBase* dictionaries[] = {&english_, &german_, &association_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 3), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 3, 0), kResultSuccess);
  }
  void TearDown() override { clearStatusQueue(); }
  size_t lookups() const {
    return english_.asked.size() + german_.asked.size() + association_.asked.size();
  }

  uint8_t ids_[3] = {kEnglish, kGerman, kAssociationDictionaryId};
  coretest::TestDictionaryManager manager_;
  test::MemoryLanguageDictionary english_{kEnglish};
  test::MemoryLanguageDictionary german_{kGerman};
  test::MemoryLanguageDictionary association_{kAssociationDictionaryId};
  test::MemoryUserDictionary user_{kDictionaryUser};
  PredictionCore core_;
};

// A real user dictionary in a temporary folder with the user's word, pair and three-word caches in
// the real dictionary manager, and a prediction core with its candidate tables over them.
class CoreWithUserContext : public testing::Test {
 protected:
  CoreWithUserContext() {
    ContextCacheRegistry::instance().reset();
    user_ = files_.open();
    manager_.reset(DictionaryManager::create(nullptr));
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      const std::string path = files_.dir() / ("User_" + std::to_string(kind - 1) + ".vqc");
      EXPECT_EQ(manager_->addUserContextCache(kind, path.c_str(), user_.get()), kResultSuccess);
    }
    EXPECT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    EXPECT_EQ(core_.attachUserDictionary(user_.get()), kResultSuccess);
    EXPECT_EQ(core_.createCandidateTables(), kResultSuccess);
  }
  ~CoreWithUserContext() override {
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }
  WordId word(const std::u16string& text) {
    WordId id = 0;
    EXPECT_EQ(user_->addWordText(text.c_str(), &id, 1), kResultSuccess);
    return id;
  }
  void triple(WordId a, WordId b, WordId c, int32_t count, uint32_t category = 1) {
    EXPECT_EQ(manager_->updateTripleCount(a, b, c, category, 3, count, 1), kResultSuccess);
  }
  void pair(WordId a, WordId b, int32_t count, uint32_t category = 1) {
    EXPECT_EQ(manager_->updatePairCount(a, b, category, 2, count, 1), kResultSuccess);
  }

  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  std::unique_ptr<DictionaryManager> manager_;
  PredictionCore core_;
};

}  // namespace candidatetest
