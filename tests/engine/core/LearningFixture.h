// A prediction core over a real user dictionary and real context caches, for the tests of
// learning and of the word operations that learn: an English dictionary made by the project's
// writer that has the sentence-start word, with pair and triple caches of its own, and the user's
// word, pair and triple caches, all in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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

namespace learningtest {

// Drives learning from a committed token chain to the counts it leaves behind. The constructor
// wires dictionaries, manager and core together, then a test calls commit, which links its shapes
// into nodes and hands the first to the core. The results are read back through id, count, pair
// and triple, which ask the user dictionary and the manager rather than the core. The node list is
// shared by successive chains, and the context cache registry is a single instance, so it is reset
// on both sides of a test.
constexpr uint8_t kEnglish = 2;

struct Committed {
  uint8_t kind;
  std::u16string text;
};

// Links a committed chain of the shapes, in order, into nodes; returns its first node.
inline TokenNode* linkChain(const std::vector<Committed>& shapes,
                            std::vector<std::unique_ptr<PooledTokenNode>>* nodes) {
  // Destroys the nodes of the previous chain, so pointers into it must not be used after this
  // call.
  nodes->clear();
  for (const Committed& shape : shapes) {
    auto node = std::make_unique<PooledTokenNode>();
    node->setHeapFlag(0);
    node->embedded().assign(shape.kind, shape.text.data(), shape.text.size());
    nodes->push_back(std::move(node));
  }
  // Linking waits for a second pass because each node needs its successor to exist. With three
  // shapes the middle node gets nodes 0 and 2, and the ends get null on their outer side.
  for (size_t i = 0; i < nodes->size(); ++i) {
    (*nodes)[i]->linkAside(i > 0 ? (*nodes)[i - 1].get() : nullptr,
                           i + 1 < nodes->size() ? (*nodes)[i + 1].get() : nullptr);
  }
  return nodes->empty() ? nullptr : (*nodes)[0].get();
}

class LearningFixture : public testing::Test {
 protected:
  // Checks here are EXPECT, since the ASSERT macros return from the function and cannot be used in
  // a constructor.
  LearningFixture() {
    ContextCacheRegistry::instance().reset();
    std::vector<std::u16string> words = {u"XXY"};
    // Adds the twenty words "ea" to "et".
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
    // Drops whatever setup queued, so that a test sees only its own statuses.
    clearStatusQueue();
  }
  ~LearningFixture() override {
    // The manager goes while the dictionaries whose raw pointers it was given are still alive.
    manager_.reset();
    ContextCacheRegistry::instance().reset();
    clearStatusQueue();
  }

  // The number in the name is one below the kind: kind 2 with "eng_" ends in "/eng_1.vqc".
  std::string path(const std::string& name, uint16_t kind) const {
    return files_.dir().path() + "/" + name + std::to_string(kind - 1) + ".vqc";
  }
  // A compressed dictionary of the words, written into the test's folder and opened.
  std::unique_ptr<CompressedDictionary> dictionary(uint8_t id, std::vector<std::u16string> words) {
    // Sorting is by code unit, so "XXY" comes before "ea". The list is a copy, and the caller's
    // order is untouched.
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
    // The name depends on the id alone, so two dictionaries in one test need different ids to have
    // separate files.
    const std::string file = files_.dir().path() + "/dict" + std::to_string(id) + ".vqd";
    std::string error;
    EXPECT_TRUE(dictionaryfile::writeDictionaryFile(file, image, 0, &error)) << error;
    auto opened = std::make_unique<CompressedDictionary>();
    EXPECT_EQ(opened->open(file.c_str()), kResultSuccess);
    return opened;
  }
  // Saves a new cache over the English dictionary to disk, then has the manager open that file. A
  // failed ASSERT leaves only this helper, and the caller carries on.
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
  // Both lists must be equally long, as only the length of the ids is passed on. They are kept in
  // members so that the arrays outlive the call.
  void languages(std::vector<DictionaryBase*> dictionaries, std::vector<uint8_t> ids) {
    dictionaries_ = std::move(dictionaries);
    ids_ = std::move(ids);
    ASSERT_EQ(core_.setLanguageModules(dictionaries_.data(), ids_.data(),
                                       static_cast<uint16_t>(ids_.size())),
              kResultSuccess);
  }
  // A committed chain, typed; returns its first node.
  TokenNode* chain(const std::vector<Committed>& shapes) { return linkChain(shapes, &nodes_); }
  // Returns 0 when the user dictionary does not find the word.
  WordId id(const char16_t* word) {
    WordId found = 0;
    return user_->findWord(word, &found) == kResultSuccess ? found : 0;
  }
  // A result of 0 can mean a count of zero or a failed lookup.
  uint32_t count(const char16_t* word) {
    uint32_t value = 0;
    return manager_->getWordCount(id(word), &value) == kResultSuccess ? value : 0;
  }
  // The call's result is ignored, so a pair for which no value is written reads as 0.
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
  EngineResult commit(const std::vector<Committed>& shapes, uint32_t mode = 0,
                      const CountedWordList* exclusions = nullptr) {
    return core_.learnCommittedTokens(chain(shapes), exclusions, mode, 0, 1);
  }

  // Declared first, so it is built before the other members and destroyed after them.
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

}  // namespace learningtest
