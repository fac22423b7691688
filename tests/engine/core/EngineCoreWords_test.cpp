// The engine core's word operations over an open user-data folder: the user dictionary's size,
// capacity and state, the dictionary restriction of a candidate request and the word lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreCandidates.h"
#include "InitialisedCore.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/LocaleRegistry.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"

namespace {

// The core, the prediction core and the user dictionary come from the base fixture. The helpers
// look at a word from different sides: add goes through the prediction core's user words, cached
// asks the dictionary manager for a word count, and known asks the user dictionary itself. A
// removal has to show in both cached and known, because one could keep a word that the other has
// dropped.
class CoreWordsTest : public coretest::OpenCoreTest {
 protected:
  WordId add(const char16_t* word) {
    WordId id = 0;
    EXPECT_EQ(prediction_->userWords().addUserWord(word, &id), kResultSuccess);
    return id;
  }
  bool cached(const char16_t* word) {
    uint32_t count = 0;
    // The count is dropped and the result code alone decides, so a word passes as cached whatever
    // its count is.
    return core_.dictionaryManager()->getWordCountByText(word, &count) == kResultSuccess;
  }
  bool known(const char16_t* word) {
    WordId id = 0;
    return user_->findWord(word, &id) == kResultSuccess;
  }
};

TEST_F(CoreWordsTest, CapacityTrimsTheNewestWordsWithoutACachedTrace) {
  // The words are added in this order and the loop further down relies on it: indexes 0 to 2 must
  // survive the trim.
  const std::vector<const char16_t*> words = {u"amber", u"birch", u"cedar", u"delta", u"ember"};
  for (const char16_t* word : words) add(word);
  uint32_t count = 0, limit = 0;
  ASSERT_EQ(core_.getUserDictionarySize(&count, &limit), kResultSuccess);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(limit, 10000u);

  EXPECT_EQ(core_.setUserDictionaryCapacity(0, 1), kResultBadArgument) << "0 would empty it";
  // A refused capacity must leave the words alone as well as return an error.
  EXPECT_EQ(user_->wordCount(), 5u);
  ASSERT_EQ(core_.setUserDictionaryCapacity(9, 1), kResultSuccess);
  EXPECT_EQ(user_->wordCount(), 5u) << "above the count nothing goes";

  // Five words meet a limit of 3, so the last two added, delta and ember, go. The reported limit
  // follows from 10000 to 3.
  ASSERT_EQ(core_.setUserDictionaryCapacity(3, 1), kResultSuccess);
  ASSERT_EQ(core_.getUserDictionarySize(&count, &limit), kResultSuccess);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(limit, 3u);
  for (size_t i = 0; i < words.size(); ++i) {
    const bool kept = i < 3;
    EXPECT_EQ(known(words[i]), kept) << i;
    EXPECT_EQ(cached(words[i]), kept) << i << ": no cached trace of a removed word";
  }
  // Three words under a limit of 3 already count as full.
  uint8_t full = 0;
  ASSERT_EQ(core_.isUserDictionaryFull(&full), kResultSuccess);
  EXPECT_EQ(full, 1);
}

TEST_F(CoreWordsTest, EnabledStateAndWordLookups) {
  // Preset to a value that is neither on nor off, so a getter that writes nothing fails the check
  // for 0.
  uint32_t state = 9;
  ASSERT_EQ(core_.setUserDictionaryEnabled(0), kResultSuccess);
  ASSERT_EQ(core_.getUserDictionaryEnabled(&state), kResultSuccess);
  EXPECT_EQ(state, 0u);
  ASSERT_EQ(core_.setUserDictionaryEnabled(1), kResultSuccess);

  const WordId fjord = add(u"fjord");
  WordId found = 0;
  const WideString text(u"fjord");
  EXPECT_EQ(core_.lookupWordIdFromText(&found, &text, 0), kResultSuccess);
  EXPECT_EQ(found, fjord);
  WideString back;
  ASSERT_EQ(core_.getWordText(&back, fjord), kResultSuccess);
  EXPECT_EQ(std::u16string(back.data(), back.length()), u"fjord");
  const WideString unknown(u"zzzq");
  EXPECT_EQ(core_.lookupWordIdFromText(&found, &unknown, 0), kResultNotFound);
  // found still held the id of fjord from the lookup above, so 0 here shows that a failed lookup
  // clears its output.
  EXPECT_EQ(found, 0u);
}

TEST_F(CoreWordsTest, RestrictionToTheListedDictionaries) {
  DictionaryStateTable* table = core_.dictionaryStateTable();
  ASSERT_NE(table, nullptr);
  CandidateRequest request;
  // The closing 0 ends the list and is included in the count of 3 set below.
  const uint32_t ids[] = {2, 5, 0};
  request.restrictIds = ids;
  request.restrictIdCount = 3;
  EXPECT_EQ(core_.restrictDictionaries(&request), kResultFalse) << "without flag 0x200";
  EXPECT_TRUE(table->isEnabled(9));

  request.flags = kRequestRestrictDictionaries;
  ASSERT_EQ(core_.restrictDictionaries(&request), kResultSuccess);
  EXPECT_TRUE(table->isEnabled(2));
  EXPECT_TRUE(table->isEnabled(5));
  EXPECT_TRUE(table->isDisabled(9));

  // The words of a disabled dictionary lose their WordIds in the first five tokens only.
  std::vector<std::unique_ptr<PooledTokenNode>> nodes;
  // Node 1 takes its word from dictionary 2, which the list allows. The other five take theirs
  // from dictionary 9, which is disabled by now.
  for (int i = 0; i < 6; ++i) {
    auto node = std::make_unique<PooledTokenNode>();
    node->setHeapFlag(0);
    node->embedded().assign(1, u"w", 1);
    node->embedded().setWordId(makeWordId(1, i == 1 ? 2 : 9));
    nodes.push_back(std::move(node));
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    // buildCandidates is handed the first node, so the other five are reached through these links.
    // Node 0 gets no predecessor and node 5 no successor.
    nodes[i]->linkAside(i > 0 ? nodes[i - 1].get() : nullptr,
                        i + 1 < nodes.size() ? nodes[i + 1].get() : nullptr);
  }
  SuggestionEntryList output;
  request.candidates = &output;
  // Points straight at the closing 0, so the list is empty although restrictIdCount still says 3.
  request.restrictIds = ids + 2;
  TokenNode* first = nodes[0].get();
  core_.buildCandidates(nullptr, &first, 0, &request);
  EXPECT_NE(nodes[0]->embedded().wordId(), 0u) << "an empty id list filters nothing";

  request.restrictIds = ids;
  // Set again because buildCandidates takes the address of this pointer and could have moved it.
  first = nodes[0].get();
  core_.buildCandidates(nullptr, &first, 0, &request);
  // Nodes 0, 2, 3 and 4 hold words of dictionary 9 and drop to 0. Node 1 keeps its id because
  // dictionary 2 is listed, and node 5 keeps its id because it is the sixth token, past the five
  // that are filtered.
  const WordId expected[] = {0, makeWordId(1, 2), 0, 0, 0, makeWordId(1, 9)};
  for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->embedded().wordId(), expected[i]);

  ASSERT_EQ(core_.enableAllDictionaries(), kResultSuccess);
  EXPECT_TRUE(table->isEnabled(9));
}

// The active dictionary list comes without an id count: it ends at its first 0, whatever count
// the request carries.
TEST_F(CoreWordsTest, RestrictionListEndsAtItsTerminatorWhateverTheCount) {
  DictionaryStateTable* table = core_.dictionaryStateTable();
  ASSERT_NE(table, nullptr);
  const uint32_t ids[] = {2, 255, 125, 0, 9};
  // The terminator is at index 3: counts 0 and 1 stop short of it and 5 reaches past it to the 9.
  // The outcome must be the same for all three.
  for (const uint64_t count : {0u, 1u, 5u}) {
    CandidateRequest request;
    request.flags = kRequestRestrictDictionaries;
    request.restrictIds = ids;
    request.restrictIdCount = count;
    ASSERT_EQ(core_.restrictDictionaries(&request), kResultSuccess) << count;
    EXPECT_TRUE(table->isEnabled(2)) << count;
    EXPECT_TRUE(table->isEnabled(255)) << count;
    EXPECT_TRUE(table->isDisabled(9)) << count << ": listed only after the terminator";
    // Switches 9 back on, so that the next round's disabled state comes from its own call.
    ASSERT_EQ(core_.enableAllDictionaries(), kResultSuccess);
  }
}

// While Japanese is typed, the request's list takes completions from the secondary dictionary up
// to the request's count, after the entries it holds, which stay the list's.
TEST_F(CoreWordsTest, SecondaryCompletionsFillTheRequestsList) {
  // Static because it stays attached to the prediction core when the test body ends, and the
  // fixture's core is destroyed after that.
  static LocaleRegistry registry;
  test::MemoryLanguageDictionary japanese(kDictionaryJapanese);
  test::MemoryLanguageDictionary english(2);
  DictionaryManager* manager = core_.dictionaryManager();
  ASSERT_EQ(manager->addDictionary(&japanese), kResultSuccess);
  ASSERT_EQ(manager->addDictionary(&english), kResultSuccess);
  DictionaryBase* dictionaries[] = {&japanese, &english};
  const uint8_t ids[] = {kDictionaryJapanese, 2};
  ASSERT_EQ(prediction_->setLanguageModules(dictionaries, ids, 2), kResultSuccess);
  ASSERT_EQ(prediction_->attachLocaleRegistry(&registry), kResultSuccess);
  coretest::ScriptedBuilderServices services;
  services.completionWords = {english.add(u"Osaka"), english.add(u"Kyoto")};
  prediction_->setCandidateBuilders(&services);

  SuggestionEntryList list = {new SuggestionEntry(1, u"kyo", 3, 0)};
  CandidateRequest request;
  request.candidates = &list;
  // The list already holds one entry, so a count of 2 leaves room for one completion: Osaka is
  // taken and Kyoto is left out.
  request.wantedCount = 2;
  const uint16_t keys[] = {u'k', u'y', u'o'};
  EXPECT_EQ(core_.completeInSecondaryLanguage(keys, 3, nullptr, &request), kResultSuccess);
  std::vector<std::u16string> texts;
  for (const SuggestionEntry* entry : list) texts.emplace_back(entry->text.data());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"kyo", u"Osaka"}));
  EXPECT_EQ(core_.completeInSecondaryLanguage(keys, 0, nullptr, &request), kResultSuccess);
  EXPECT_EQ(list.size(), 2u) << "no keys, nothing to complete";

  // The list holds raw pointers, so the test deletes its own entry and the one the core appended.
  for (SuggestionEntry* entry : list) delete entry;
  // The builder services and both dictionaries are locals that die before the fixture's core, so
  // they are detached here first.
  prediction_->setCandidateBuilders(nullptr);
  prediction_->clearLanguages(0);
  manager->removeDictionary(&english);
  manager->removeDictionary(&japanese);
}

}  // namespace
