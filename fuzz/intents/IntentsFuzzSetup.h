// What the intents fuzz targets share: an intents model over a reference dictionary (id 96) held
// in memory that knows a few words of the seed rules, an empty user dictionary, and a private
// folder for the files they read.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/intents/IntentModel.h"
#include "support/MemoryDictionary.h"

struct IntentsFuzzSetup {
  test::MemoryLanguageDictionary reference{kReferenceDictionaryId};
  test::MemoryUserDictionary user{255};
  DictionaryManager manager{nullptr, 150};
  IntentModel model;
  FuzzTempFolder folder;

  IntentsFuzzSetup() {
    for (const char16_t* word : {u"tomorrow", u"next", u"week", u"book", u"books", u"city",
                                 u"cities", u"paris", u"pizza", u"cheap", u"fast"}) {
      reference.add(word);
    }
    manager.addDictionary(&reference);
    manager.addDictionary(&user);
    model.setDictionaries(&manager);
  }
};

// Asks the loaded model what the analysis asks, so that every node, list and table it read is
// reached at least once.
inline void askLoadedModel(IntentModel& model) {
  std::vector<const RuleNode*> pending{model.ruleTreeRoot()};
  while (!pending.empty()) {
    const RuleNode* node = pending.back();
    pending.pop_back();
    for (int32_t k = 0; k <= node->outcomeCount; ++k) {
      node->categoryAt(k);
      node->intentAt(k);
    }
    uint8_t code = 0;
    model.getTypeCode(static_cast<uint16_t>(node->key), &code);
    for (uint16_t i = 0; i < node->childCount; ++i) {
      CHECK(model.findRuleChild(node, node->child(i)->key) != nullptr);
      pending.push_back(node->child(i));
    }
  }
  for (const uint32_t id : {0x60000001U, 0xFFC00000U, 0xFFC00001U, 5U}) {
    const std::vector<uint32_t> ids{id, id};
    model.matchSequence(ids, 0, 0);
    model.matchSequence(ids, 0, 1);
    model.addNgram(ids);
  }
  std::vector<std::pair<uint32_t, uint32_t>> ranking;
  model.collectNgramRanking(&ranking);
  model.collectNgramRankingAlt(&ranking);
  model.clearNgramTable();
  uint8_t attribute = 0;
  model.findAttributePhrase(u"cheap", &attribute);
  uint32_t word = 0;
  model.lookupWord(WideString(u"paris"), &word);
  for (uint8_t value = 0; value < 8; ++value) model.setAttributeValue(value, u"v");
  model.clearEntities();
}
