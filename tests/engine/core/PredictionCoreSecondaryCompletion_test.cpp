// Completion in a secondary dictionary while Japanese is typed: which dictionary is asked, when
// nothing is done, and that texts already in the list (ignoring case) are not added again. The
// candidate building is scripted; the texts come from small dictionaries in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "engine/core/PredictionCore.h"
#include "input/LocaleRegistry.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTestContext.h"

namespace predictioncoresecondarycompletiontest {
namespace {

using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;

constexpr uint8_t kJapanese = kDictionaryJapanese;
constexpr uint8_t kEnglish = 2;

// The core runs over a Japanese and an English dictionary in memory. The scripted services supply
// the candidate words and record which languages and context words they were asked for, so the
// tests see both the resulting list and the path that led to it.
class SecondaryCompletionTest : public testing::Test {
 protected:
  void SetUp() override {
    // add() returns the WordId, which the tests use to script candidates and to check what reaches
    // the list.
    tokyo_ = english_.add(u"Tokyo");
    osaka_ = english_.add(u"Osaka");
    kyoto_ = english_.add(u"kyoto");
    manager_.hold(&japanese_);
    manager_.hold(&english_);
    ASSERT_EQ(core_.attachDictionaryManager(&manager_), kResultSuccess);
    ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
    ASSERT_EQ(core_.attachLocaleRegistry(&registry_), kResultSuccess);
    ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
    core_.setCandidateBuilders(&services_);
    // Japanese in first place makes English the secondary dictionary; tests that need another
    // order call this again.
    useLanguages({kJapanese, kEnglish});
  }
  void TearDown() override { core_.setCandidateBuilders(nullptr); }
  void useLanguages(std::vector<uint8_t> ids) {
    // Kept in a member, so the ids outlive the call and a test can hand the same list to another
    // core.
    ids_ = std::move(ids);
    std::vector<DictionaryBase*> dictionaries;
    // Every id other than Japanese is given the English dictionary, which is enough for the
    // languages used here.
    for (uint8_t id : ids_) dictionaries.push_back(id == kJapanese ? &japanese_ : &english_);
    // Modules and language list get the same ids in the same order, so position and preference
    // can't disagree in these tests.
    ASSERT_EQ(core_.setLanguageModules(dictionaries.data(), ids_.data(),
                                       static_cast<uint16_t>(ids_.size())),
              kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_.data(), static_cast<uint16_t>(ids_.size()), 1),
              kResultSuccess);
  }
  static std::vector<std::u16string> texts(const SuggestionOutputList& list) {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list.entries) out.emplace_back(entry->text.data());
    return out;
  }
  static void put(SuggestionOutputList* list, const std::u16string& text) {
    list->entries.push_back(new SuggestionEntry(1, text.c_str(), text.size(), 0));
  }

  // Declared first, so it is built before the other members and destroyed after them.
  zomtest::ScopedSystemContext context_;
  MemoryLanguageDictionary japanese_{kJapanese};
  MemoryLanguageDictionary english_{kEnglish};
  MemoryUserDictionary user_{kDictionaryUser};
  coretest::TestDictionaryManager manager_;
  LocaleRegistry registry_;
  coretest::ScriptedBuilderServices services_;
  // Declared after the dictionaries, manager, registry and services it points to, so it is
  // destroyed before any of them.
  PredictionCore core_;
  std::vector<uint8_t> ids_;
  WordId tokyo_ = 0;
  WordId osaka_ = 0;
  WordId kyoto_ = 0;
};

TEST_F(SecondaryCompletionTest, CompletionsFillTheFreePlacesOnceIgnoringCase) {
  services_.contextWords = {tokyo_};
  services_.completionWords = {osaka_, kyoto_};
  // Room for four with two taken leaves two places, and these limit the candidates looked at, not
  // those added. Tokyo uses up the first because TOKYO is in the list already, Osaka takes the
  // second, and kyoto is never reached, so the list ends with three entries.
  SuggestionOutputList output(4);
  put(&output, u"TOKYO");
  put(&output, u"kyo");
  ASSERT_EQ(core_.completeInSecondaryDictionary(u"kyo", 3, nullptr, &output), kResultSuccess);
  EXPECT_EQ(services_.collectedLanguages, std::vector<uint8_t>{kEnglish});
  // Two places are free: the context word is there already, the first completion takes one.
  EXPECT_EQ(texts(output), (std::vector<std::u16string>{u"TOKYO", u"kyo", u"Osaka"}));
  EXPECT_EQ(output.entries[2]->wordId, static_cast<int32_t>(osaka_));
  EXPECT_EQ(output.entries[2]->kind, 1);
  EXPECT_EQ(output.entries[2]->flags & 0x01u, 0x01u);

  // One place is free and no spelling of Tokyo is in this list, so the context word takes it
  // before any completion is considered.
  SuggestionOutputList small(3);
  put(&small, u"kyo");
  put(&small, u"x");
  ASSERT_EQ(core_.completeInSecondaryDictionary(u"kyo", 3, nullptr, &small), kResultSuccess);
  EXPECT_EQ(texts(small), (std::vector<std::u16string>{u"kyo", u"x", u"Tokyo"}))
      << "stops at the capacity";
}

// Each case gives one reason to do nothing, with a completion scripted that would be added if the
// reason were overlooked.
TEST_F(SecondaryCompletionTest, NothingIsLookedUpWhenNothingIsToBeDone) {
  services_.completionWords = {osaka_};
  struct Case {
    const char* name;
    std::vector<uint8_t> languages;
    std::set<uint8_t> disabled;
    // A capacity of 1 makes the list full, since every case puts one entry into it first.
    uint64_t capacity;
    const char16_t* text;
    EngineResult result;
  } cases[] = {
      {"English first", {kEnglish, kJapanese}, {}, 4, u"kyo", 1},
      {"a full list", {kJapanese, kEnglish}, {}, 1, u"kyo", 1},
      {"the secondary disabled", {kJapanese, kEnglish}, {kEnglish}, 4, u"kyo", 1},
      {"no secondary", {kJapanese}, {}, 4, u"kyo", 1},
      {"empty text", {kJapanese, kEnglish}, {}, 4, u"", 1},
  };
  for (const Case& c : cases) {
    useLanguages(c.languages);
    manager_.disable(c.disabled);
    services_.collectedLanguages.clear();
    SuggestionOutputList output(c.capacity);
    put(&output, u"kyo");
    EXPECT_EQ(core_.completeInSecondaryDictionary(c.text, 3, nullptr, &output), c.result) << c.name;
    EXPECT_EQ(output.count(), 1u) << c.name;
    // An unchanged list alone could also mean that the candidates were dropped as duplicates. This
    // shows that no dictionary was asked at all.
    EXPECT_TRUE(services_.collectedLanguages.empty()) << c.name;
  }
}

// The completions are collected in the secondary dictionary; the word before the typed one picks
// the language they are then taken in when it is a dictionary word of another language than
// Japanese.
TEST_F(SecondaryCompletionTest, TheWordBeforeChoosesTheCompletionLanguage) {
  // No Korean dictionary is held by the manager. The language is read from the WordId of the word
  // before, so none is needed.
  constexpr uint8_t kKorean = 66;
  const WordId japaneseWord = makeWordId(7, kJapanese);
  const WordId koreanWord = makeWordId(3, kKorean);
  const WordId englishWord = makeWordId(5, kEnglish);
  struct Case {
    const char* name;
    std::vector<std::pair<uint8_t, WordId>> before;  // token kind and WordId, oldest first
    // Only the nearest word counts: English stands before Korean in one case and Korean is chosen.
    // A user word is passed on as context, but its language picks nothing and English stays.
    uint8_t language;
    WordId previous;
    // A line break takes the place of the previous word with WordId 0 and doesn't end the walk
    // back, so the Korean word before it is still passed on here, although it no longer picks the
    // language.
    WordId beforePrevious;
  } cases[] = {
      {"no context", {}, kEnglish, 0, 0},
      {"a Japanese word", {{kTokenWord, japaneseWord}}, kEnglish, japaneseWord, 0},
      {"a Korean word",
       {{kTokenWord, englishWord}, {kTokenWord, koreanWord}},
       kKorean,
       koreanWord,
       englishWord},
      {"an unknown word", {{kTokenWord, 0}}, kEnglish, 0, 0},
      {"a user word",
       {{kTokenWord, makeWordId(2, kDictionaryUser)}},
       kEnglish,
       makeWordId(2, kDictionaryUser),
       0},
      {"after a line break",
       {{kTokenWord, koreanWord}, {kTokenLineBreak, 0}},
       kEnglish,
       0,
       koreanWord},
  };
  for (const Case& c : cases) {
    // Owns the nodes for the length of one case, while the links between them are plain pointers.
    std::vector<std::unique_ptr<TokenNode>> chain;
    for (const auto& [kind, word] : c.before) {
      chain.push_back(coretest::nodeOf(kind == kTokenLineBreak ? u"\n" : u"w", kind, word));
    }
    // The node of the typed text goes last; the words before it are reached from there.
    chain.push_back(coretest::nodeOf(u"kyo"));
    // Links each node to the one before it, starting at 1 because the first has none.
    for (size_t i = 1; i < chain.size(); ++i) chain[i]->linkAside(chain[i - 1].get(), nullptr);
    // The services are shared by the cases, so the records are emptied to hold only this one's
    // requests.
    services_.completionLanguages.clear();
    services_.contextPairs.clear();
    SuggestionOutputList output(4);
    ASSERT_EQ(core_.completeInSecondaryDictionary(u"kyo", 3, chain.back().get(), &output),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(services_.completionLanguages, std::vector<uint8_t>{c.language}) << c.name;
    // Stops the test here on failure, because the lines below read the first element.
    ASSERT_EQ(services_.contextPairs.size(), 1u) << c.name;
    EXPECT_EQ(services_.contextPairs[0].first, c.previous) << c.name;
    EXPECT_EQ(services_.contextPairs[0].second, c.beforePrevious) << c.name;
  }
}

TEST_F(SecondaryCompletionTest, MissingObjectsAreRefused) {
  SuggestionOutputList output(4);
  // Nothing is attached to this core, which gives a different result from the cores below that
  // lack a single part.
  PredictionCore bare;
  EXPECT_EQ(bare.completeInSecondaryDictionary(u"kyo", 3, nullptr, &output), kResultMissingObject);
  // Has the manager, the user dictionary and the language list, so the missing registry is the
  // only reason left for the 37.
  PredictionCore noRegistry;
  ASSERT_EQ(noRegistry.attachDictionaryManager(&manager_), kResultSuccess);
  ASSERT_EQ(noRegistry.attachUserDictionary(&user_), kResultSuccess);
  ASSERT_EQ(noRegistry.setLanguageList(ids_.data(), 2, 0), kResultSuccess);
  EXPECT_EQ(noRegistry.completeInSecondaryDictionary(u"kyo", 3, nullptr, &output), 37);
  // Here the core is complete, but the secondary dictionary can no longer be had from the manager,
  // which is reported like the missing registry.
  manager_.drop(kEnglish);
  EXPECT_EQ(core_.completeInSecondaryDictionary(u"kyo", 3, nullptr, &output), 37);
  // The same list went through all three refused calls, so none of them added an entry before
  // failing.
  EXPECT_EQ(output.count(), 0u);
}

}  // namespace
}  // namespace predictioncoresecondarycompletiontest
