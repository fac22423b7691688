// The prediction core's construction and destruction, its set-up and its settings.
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"

#include <gtest/gtest.h>

#include <memory>

#include "CoreFakes.h"
#include "EngineStatus.h"
#include "input/LocaleRegistry.h"
#include "support/MemoryDictionary.h"

namespace {

using coretest::AllocationCounter;
using coretest::TestDictionaryManager;
using test::MemoryDictionary;
using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;

// Each case gets a new core from the factory and reads it back through its own accessors or
// through words(), the word lookup it contains. Construction is tried both whole and with one
// allocation refused at a time. Set-up calls hand over objects that the test itself owns, except
// for the auto-text store, which changes hands. Refused calls are judged twice, by their result
// code and by the module named in the shared status queue, so that queue has to be emptied before
// the call whose report is read.
TEST(PredictionCoreLifeTest, ANewCoreHoldsItsStoresAndScratch) {
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  ASSERT_NE(core, nullptr);
  ASSERT_NE(core->words().autoTextStore(), nullptr);
  uint8_t id = 0;
  EXPECT_EQ(core->words().autoTextStore()->getDictionaryId(&id), kResultSuccess);
  EXPECT_EQ(id, kDictionaryAutoText);
  EXPECT_NE(core->mixedCasePatterns(), nullptr);
  EXPECT_GE(core->words().loweredTextCapacity(), kWordTextUnits);
  EXPECT_GE(core->words().foundWordIdCapacity(), 10u);
  EXPECT_EQ(core->words().foundWordIdCount(), 0u);
  EXPECT_EQ(core->appCategory(), 1);
  EXPECT_EQ(core->appCategoryWeighting(), 1);
  EXPECT_EQ(core->builderOption(), 1);
  EXPECT_EQ(core->contextOption(), 1);
  EXPECT_EQ(core->words().currentLanguageId(), 0);
  // Both start at 9, so the zeros below prove that topJapaneseCandidate wrote them.
  uint64_t count = 9;
  WordId word = 9;
  core->topJapaneseCandidate(&count, &word);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(word, 0u);
  EXPECT_EQ(core->createCandidateTables(), kResultSuccess);
}

// Every allocation of the construction in turn is refused: the factory answers null and nothing
// stays behind (the leak checker sees to that).
TEST(PredictionCoreLifeTest, EachAllocationOfTheConstructionFailingInTurn) {
  int allocations = 0;
  {
    // This pass lets the construction succeed and only counts. The braces end the counter and the
    // core before the refusing passes begin.
    AllocationCounter counter;
    std::unique_ptr<PredictionCore> core(PredictionCore::create());
    ASSERT_NE(core, nullptr);
    // Read straight after the factory and before the core is destroyed, so the number belongs to
    // the construction.
    allocations = counter.seen();
  }
  // With a count of 0 the loop below would not run once and the test would pass without having
  // refused anything.
  ASSERT_GT(allocations, 0);
  // Allocations are numbered from 1. If 3 were counted, the passes would refuse the first, the
  // second and the third, each with a new counter and a new core.
  for (int refused = 1; refused <= allocations; ++refused) {
    AllocationCounter counter(refused);
    PredictionCore* core = PredictionCore::create();
    EXPECT_EQ(core, nullptr) << "allocation " << refused << " of " << allocations;
    // Deleting null does nothing. Should the factory answer a core after all, this keeps the
    // failed check from also showing up as a leak.
    delete core;
  }
  // One past the last counted allocation: the refusal never comes due, so the core must be
  // complete. An allocation missed by the count would be refused here and make the check fail.
  AllocationCounter counter(allocations + 1);
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  EXPECT_NE(core, nullptr);
}

TEST(PredictionCoreLifeTest, DestructionLeavesAttachedObjectsAlone) {
  TestDictionaryManager manager;
  MemoryLanguageDictionary english(69);
  MemoryUserDictionary user(kDictionaryUser);
  LocaleRegistry registry;
  DictionaryBase* dictionaries[] = {&english};
  const uint8_t ids[] = {69};
  {
    // The core lives in this inner block only; the manager, the dictionaries and the registry are
    // declared outside it so that they can be used after its destructor has run.
    std::unique_ptr<PredictionCore> core(PredictionCore::create());
    ASSERT_EQ(core->attachDictionaryManager(&manager), kResultSuccess);
    ASSERT_EQ(core->attachUserDictionary(&user), kResultSuccess);
    ASSERT_EQ(core->attachLocaleRegistry(&registry), kResultSuccess);
    ASSERT_EQ(core->setLanguageModules(dictionaries, ids, 1), kResultSuccess);
    // Made with new and never deleted here: adopting hands the store over, unlike the attached
    // objects, which stay the test's own.
    auto* store = new MemoryDictionary(kDictionaryAutoText);
    ASSERT_EQ(core->words().adoptAutoTextStore(store), kResultSuccess);
    EXPECT_EQ(core->words().autoTextStore(), store);
  }
  // Still alive and usable: the core forgot them without deleting them.
  WordId word = 0;
  // The word goes into the language dictionary alone, so finding it there and missing it in the
  // user dictionary shows that both still answer from their own entries.
  english.add(u"still");
  EXPECT_EQ(english.findWord(u"still", &word), kResultSuccess);
  EXPECT_EQ(user.findWord(u"still", &word), kResultNotFound);
}

TEST(PredictionCoreSetUpTest, NullOrWrongObjectsAreRefusedAndReported) {
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  MemoryLanguageDictionary english(69);
  // The null stands second, so a valid dictionary comes before it. That first entry also serves
  // below as a dictionary of the wrong class for the user dictionary.
  DictionaryBase* withNull[] = {&english, nullptr};
  const uint8_t ids[] = {69, 70};
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so whatever a case needs
    // has to arrive through the three parameters.
    EngineResult (*call)(PredictionCore&, DictionaryBase* const*, const uint8_t*);
    // Cases that name no result expect this one. Those with an object of the wrong class, and the
    // list with a null inside it, name their own.
    EngineResult expected = kResultMissingObject;
  } cases[] = {
      {"user dictionary", [](PredictionCore& c, DictionaryBase* const*,
                             const uint8_t*) { return c.attachUserDictionary(nullptr); }},
      {"dictionary manager", [](PredictionCore& c, DictionaryBase* const*,
                                const uint8_t*) { return c.attachDictionaryManager(nullptr); }},
      {"locale registry", [](PredictionCore& c, DictionaryBase* const*,
                             const uint8_t*) { return c.attachLocaleRegistry(nullptr); }},
      {"a language module of another class",
       [](PredictionCore& c, DictionaryBase* const*, const uint8_t* i) {
         // Static, so the dictionary still exists after the lambda has returned, while the same
         // core goes on to the next cases.
         static MemoryUserDictionary user(kDictionaryUser);
         DictionaryBase* list[] = {&user};
         return c.setLanguageModules(list, i, 1);
       },
       kResultWrongDictionaryType},
      {"a dictionary of the list",
       [](PredictionCore& c, DictionaryBase* const* d, const uint8_t* i) {
         return c.setLanguageModules(d, i, 2);
       },
       kResultWrongDictionaryType},
      {"a user dictionary of another class",
       [](PredictionCore& c, DictionaryBase* const* d, const uint8_t*) {
         return c.attachUserDictionary(d[0]);
       },
       kResultWrongDictionaryType},
      {"the list of dictionaries",
       [](PredictionCore& c, DictionaryBase* const*, const uint8_t* i) {
         return c.setLanguageModules(nullptr, i, 2);
       }},
      {"the language list", [](PredictionCore& c, DictionaryBase* const*,
                               const uint8_t*) { return c.setLanguageList(nullptr, 2, 0); }},
      {"the auto-text store", [](PredictionCore& c, DictionaryBase* const*,
                                 const uint8_t*) { return c.words().adoptAutoTextStore(nullptr); }},
  };
  for (const Case& c : cases) {
    // Emptied before the call, so the record peeked below stems from this case and not from the
    // one before.
    clearStatusQueue();
    EXPECT_EQ(c.call(*core, withNull, ids), c.expected) << c.name;
    EngineStatusRecord report{};
    peekStatusReport(&report);
    EXPECT_EQ(report.moduleId, kStatusModulePredictionCore) << c.name;
  }
  clearStatusQueue();
  // The refused call without any list ran later than the one with the null inside, and it did not
  // take this dictionary away either.
  EXPECT_EQ(core->words().languageDictionaries().count(), 1u)
      << "the dictionary before the null one stays";
  EXPECT_NE(core->words().autoTextStore(), nullptr) << "a refused store leaves the old one";
  EXPECT_EQ(core->setLanguageList(nullptr, 0, 0), kResultSuccess) << "an empty list needs none";
}

TEST(PredictionCoreSettingsTest, SettersStoreTheirValues) {
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  EXPECT_EQ(core->setAppCategory(4), kResultSuccess);
  EXPECT_EQ(core->appCategory(), 4);
  // The call succeeds for 2 as well, although 0 is read back: success does not mean that the value
  // was kept as given.
  EXPECT_EQ(core->setAppCategoryWeighting(2), kResultSuccess);
  EXPECT_EQ(core->appCategoryWeighting(), 0) << "only 1 switches the weighting on";
  EXPECT_EQ(core->setAppCategoryWeighting(1), kResultSuccess);
  EXPECT_EQ(core->appCategoryWeighting(), 1);
  EXPECT_EQ(core->setBuilderOption(0), kResultSuccess);
  EXPECT_EQ(core->builderOption(), 0);
  EXPECT_EQ(core->setContextOption(0), kResultSuccess);
  EXPECT_EQ(core->contextOption(), 0);
  // A word id holds its dictionary in the top byte and the entry index in the lower 24 bits:
  // 0x45000007 is entry 7 of dictionary 69.
  EXPECT_EQ(core->setProtectedWord(0x45000007), kResultSuccess);
  EXPECT_EQ(core->protectedWordId(), 0x45000007u);
  // The value set here is read back through skipNextForget(), an accessor with quite another name.
  EXPECT_EQ(core->setLearningSuspended(1), kResultSuccess);
  EXPECT_EQ(core->skipNextForget(), 1);
  EXPECT_EQ(core->setSearchMode(1), kResultSuccess);
  EXPECT_EQ(core->searchMode(), 1);
  EXPECT_EQ(core->unsupportedOperation(), kResultNoHandler);
}

// Id 0 asks about the current language, while any other id is judged by itself. Dictionary 161
// becomes the current language only if the list has no other enabled one: {161, 69} gives 69, and
// disabling 69 brings 161 back.
TEST(PredictionCoreSettingsTest, TheAssociationDictionarySuppressesSuggestions) {
  std::unique_ptr<PredictionCore> core(PredictionCore::create());
  TestDictionaryManager manager;
  core->attachDictionaryManager(&manager);
  const uint8_t associationsOnly[] = {kDictionaryNoSuggestions};
  const uint8_t withChinese[] = {kDictionaryNoSuggestions, 69};
  struct Case {
    const char* name;
    const uint8_t* ids;
    uint16_t count;
    bool chineseDisabled;
    uint8_t current;
    bool suppressedFor0;
  } cases[] = {
      {"{161}", associationsOnly, 1, false, 161, true},
      {"{161, 69}", withChinese, 2, false, 69, false},
      {"{161, 69} with 69 disabled", withChinese, 2, true, 161, true},
  };
  for (const Case& c : cases) {
    // The list is set before the disabled ids change, so the current language has to be worked out
    // when it is asked for. A value fixed by setLanguageList would still be 69 in the last case.
    core->setLanguageList(c.ids, c.count, 0);
    manager.disable(c.chineseDisabled ? std::set<uint8_t>{69} : std::set<uint8_t>{});
    EXPECT_EQ(core->words().currentLanguageId(), c.current) << c.name;
    EXPECT_EQ(core->suppressesSuggestions(0), c.suppressedFor0) << c.name;
    EXPECT_TRUE(core->suppressesSuggestions(kDictionaryNoSuggestions)) << c.name;
    EXPECT_FALSE(core->suppressesSuggestions(69)) << c.name;
  }
}

}  // namespace
