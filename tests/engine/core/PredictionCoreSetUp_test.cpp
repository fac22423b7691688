// The prediction core's candidate tables and their sizing, language tables, sentence-start cache,
// case application, character mapping and the transliterations of the typed text.
#include <gtest/gtest.h>

#include <string>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "UnicodeCase.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/TurkishCasing.h"
#include "support/MemoryDictionary.h"

namespace {

using coretest::AllocationCounter;
using coretest::coreWithTables;
using coretest::nodeOf;
using coretest::TestDictionaryManager;
using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;

// One capacity drives the other sizes: half of it, rounded down, sizes both halves and the
// correction list, and twice it sizes the combined count and the best words. Capacity 7 gives 3, 3
// and 14.
TEST(CandidateTablesTest, ResizingSetsTheDerivedSizes) {
  auto core = coreWithTables();
  // The core starts with a capacity of 60, so asking for 60 again must leave the same array in
  // place and pointers taken earlier stay valid.
  RankedSuggestion** before = core->workingCandidates();
  EXPECT_EQ(core->resizeCandidateTables(60), kResultSuccess);
  EXPECT_EQ(core->workingCandidates(), before) << "the same capacity changes nothing";
  EXPECT_EQ(core->builderState().tables.combinedCount, 120);
  ASSERT_EQ(core->resizeCandidateTables(7), kResultSuccess);
  EXPECT_EQ(core->candidateCapacity(), 7);
  EXPECT_EQ(core->builderState().tables.halfCapacity[0], 3);
  EXPECT_EQ(core->builderState().tables.halfCapacity[1], 3);
  EXPECT_EQ(core->builderState().tables.combinedCount, 14);
  EXPECT_EQ(core->correctionList().capacity, 3);
  EXPECT_EQ(core->bestWords().capacity, 14);
  // Zero and 1001 are refused while 1000 is accepted, which pins both ends of the range.
  EXPECT_EQ(core->resizeCandidateTables(0), kResultBadArgument);
  EXPECT_EQ(core->resizeCandidateTables(1001), kResultBadArgument)
      << "twice the capacity must fit the 16-bit combined count";
  EXPECT_EQ(core->resizeCandidateTables(1000), kResultSuccess);
  EXPECT_EQ(core->builderState().tables.combinedCount, 2000);
}

// Every allocation of a resize refused in turn: the result is 16 and the old tables stay in use.
TEST(CandidateTablesTest, AFailedResizeKeepsTheOldTables) {
  // A first, unhindered resize counts its allocations, so the loop below can refuse each one by
  // number without knowing how the resize is built.
  int allocations = 0;
  {
    auto core = coreWithTables();
    // Made after the core, so the core's own set-up is not part of the count.
    AllocationCounter counter;
    ASSERT_EQ(core->resizeCandidateTables(5), kResultSuccess);
    allocations = counter.seen();
  }
  ASSERT_GT(allocations, 0);
  // Numbers start at 1, and each round takes a fresh core so that one refused resize cannot
  // influence the next.
  for (int refused = 1; refused <= allocations; ++refused) {
    auto core = coreWithTables();
    // Slot 59 is the last of the 60. A text in it shows that the contents survive as well as the
    // array's address.
    core->workingCandidates()[59]->word.text = u"still here";
    RankedSuggestion** before = core->workingCandidates();
    {
      // The counter ends with this block, before the checks below build strings of their own.
      AllocationCounter counter(refused);
      EXPECT_EQ(core->resizeCandidateTables(5), kResultOutOfMemory) << "allocation " << refused;
    }
    // Capacity, derived sizes and arrays are checked together because a resize that took over its
    // new values one by one could fail halfway and pair a new size with an old array. The context
    // list's 30 is half of 60.
    EXPECT_EQ(core->candidateCapacity(), 60) << refused;
    EXPECT_EQ(core->builderState().tables.combinedCount, 120) << refused;
    EXPECT_EQ(core->workingCandidates(), before) << refused;
    EXPECT_EQ(std::u16string(core->workingCandidates()[59]->word.text.data()), u"still here");
    EXPECT_NE(core->builderState().tables.cacheCandidates, nullptr) << refused;
    EXPECT_EQ(core->contextList().capacity, 30) << refused;
  }
}

// Changing the capacity from 60 to 10 replaces the tables, but the one kind learned before it must
// still be pending, so the statistics may not be rebuilt along with them.
TEST(CandidateTablesTest, AResizeKeepsTheAutocorrectStatistics) {
  auto core = coreWithTables();
  core->autoCorrectList().setDefaultCounts();
  core->autoCorrectList().learnKind(3);
  ASSERT_EQ(core->resizeCandidateTables(10), kResultSuccess);
  EXPECT_EQ(core->autoCorrectList().pendingTotal(), 1u);
}

TEST(LanguageTablesTest, ALanguageWithoutModuleTakesTheDefaults) {
  auto core = coreWithTables();
  TestDictionaryManager manager;
  core->attachDictionaryManager(&manager);
  MemoryLanguageDictionary english('E');
  english.setLanguageCode(u"eng");
  DictionaryBase* modules[] = {&english};
  const uint8_t moduleIds[] = {'E'};
  // The list names two dictionaries but only 'E' has a module behind it, so the user dictionary's
  // code has to come from another entry.
  const uint8_t ids[] = {'E', kDictionaryUser};
  ASSERT_EQ(core->setLanguageModules(modules, moduleIds, 1), kResultSuccess);
  ASSERT_EQ(core->setLanguageList(ids, 2, 1), kResultSuccess);
  const char16_t* code = nullptr;
  EXPECT_EQ(core->languages().languageCodeFor('E', &code), kResultSuccess);
  EXPECT_EQ(std::u16string(code), u"eng");
  EXPECT_EQ(core->languages().languageCodeFor(kDictionaryUser, &code), kResultSuccess)
      << "255 takes the first code of the table";
  EXPECT_EQ(std::u16string(code), u"eng");
  // The pointer still holds "eng" from the check before, so null here shows that a failed lookup
  // clears it and does not leave an old code behind.
  EXPECT_EQ(core->languages().languageCodeFor('F', &code), kResultFalse);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(core->languages().localeRecordOfLanguage(1), core->languages().defaultLocaleRecord());
  EXPECT_EQ(core->languages().currentLanguageCode(&code), kResultSuccess);
  EXPECT_EQ(std::u16string(code), u"eng");
  // Once the languages are cleared there is no current one, and the lookup reports that instead of
  // repeating the last code.
  EXPECT_EQ(core->clearLanguages(1), kResultSuccess);
  EXPECT_EQ(core->languages().currentLanguageCode(&code), kResultNotFound);
}

// An answer of 1 sticks to the word's language whatever node is passed next, so a caller that
// moves to another place in the text must reset the cache before asking again.
TEST(LanguageTablesTest, TheSentenceStartIsCachedUntilReset) {
  auto core = coreWithTables();
  MemoryLanguageDictionary english('E');
  DictionaryBase* modules[] = {&english};
  const uint8_t ids[] = {'E'};
  ASSERT_EQ(core->setLanguageModules(modules, ids, 1), kResultSuccess);
  const WordId word = makeWordId(1, 'E');
  // Without a preceding node the word counts as the start of a sentence.
  EXPECT_EQ(core->languages().isSentenceStart(nullptr, word), 1);
  auto end = nodeOf(u".", kTokenSentenceEnd);
  auto plain = nodeOf(u"word");
  EXPECT_EQ(core->languages().isSentenceStart(end.get(), word), 1);
  EXPECT_EQ(core->languages().isSentenceStart(plain.get(), word), 1) << "answered from the cache";
  EXPECT_EQ(core->languages().isSentenceStart(plain.get(), makeWordId(1, 'F')), 0)
      << "not in the list";
  core->languages().resetSentenceStartCache();
  // The same node and word gave 1 before the reset. Now the answer is worked out from the plain
  // node, which ends no sentence.
  EXPECT_EQ(core->languages().isSentenceStart(plain.get(), word), 0);
  // This id has 0xFF in its top byte and no language in the list, yet it gets an answer of its
  // own: 1, although 'E' has just given 0.
  EXPECT_EQ(core->languages().isSentenceStart(end.get(), 0xFF000001), 1)
      << "the language-less entry";
}

// The request decides whether the case changes and the attribute decides how. 0x04 alone
// capitalises, but 0x06, which adds 0x02, leaves the word as it is, so 0x04 cannot be tested by
// itself. In the last row neither 0x80 nor the sentence start has an effect, because nothing was
// requested.
TEST(CaseTest, CandidateCaseFollowsRequestsAndAttributes) {
  auto core = coreWithTables();
  struct Case {
    const char* name;
    uint8_t upper, sentence, capitalise, attribute;
    std::u16string expected;
  } cases[] = {
      {"upper case request, 0x06 mixed case stays", 1, 0, 0, 0x06, u"word"},
      {"upper case request, 0x04 capitalises", 1, 0, 0, 0x04, u"Word"},
      {"upper case request, 0x80 upper-cases all", 1, 0, 0, 0x80, u"WORD"},
      {"upper case request, 0x01 capitalises", 1, 0, 0, 0x01, u"Word"},
      {"sentence case at a sentence start", 0, 1, 0, 0, u"Word"},
      {"no request", 0, 0, 0, 0x80, u"word"},
  };
  for (const Case& c : cases) {
    core->setCaseRequests(c.upper, c.sentence, c.capitalise);
    // The case is applied in place, so each row needs a new lower-case copy.
    char16_t text[16] = u"word";
    uint64_t length = 4;
    // The last argument is 1 in each row, which makes the sentence request the only thing that
    // sets the sentence-start row apart.
    ASSERT_EQ(core->applyCandidateCase(text, &length, 16, c.attribute, 1), kResultSuccess)
        << c.name;
    EXPECT_EQ(std::u16string(text, length), c.expected) << c.name;
  }
}

TEST(CaseTest, AnExpandingFirstLetterNeedsRoom) {
  char16_t twoUnits[2] = {};
  char16_t expanding = 0;
  // The letter is searched for rather than written down, so the test follows whatever the case
  // tables hold. The search stops at the first letter from 0xDF upwards whose upper case fills two
  // units.
  for (char16_t ch = 0xDF; ch < 0x2000 && expanding == 0; ++ch) {
    if (unicodeToUpperChar(ch, twoUnits) == 2) expanding = ch;
  }
  ASSERT_NE(expanding, 0) << "the case tables have a letter whose upper case is two units";
  unicodeToUpperChar(expanding, twoUnits);
  auto core = coreWithTables();
  core->setCaseRequests(0, 0, 1);
  char16_t text[8] = {expanding, 0};
  uint64_t length = 1;
  // The result needs two units and a terminator, yet room for 4 is refused and 5 is accepted, so
  // the check keeps more in reserve than these three. A refusal leaves the length at 1.
  EXPECT_EQ(core->applyCandidateCase(text, &length, 4, 0, 0), kResultTextTooLong);
  EXPECT_EQ(length, 1u);
  ASSERT_EQ(core->applyCandidateCase(text, &length, 5, 0, 0), kResultSuccess);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(text[0], twoUnits[0]);
  EXPECT_EQ(text[1], twoUnits[1]);
  // The text has grown over its old terminator, so a new one must follow the second unit.
  EXPECT_EQ(text[2], 0);
  uint64_t empty = 0;
  // A length of zero is an error here, not a word that needs no change.
  EXPECT_EQ(core->applyCandidateCase(text, &empty, 5, 0, 0), kResultMissingObject);
}

// Selecting the casing for a word changes state that the free function unicodeToUpperChar reads,
// so the choice reaches beyond this core and lasts until it is changed or reset.
TEST(CaseTest, TurkishCasingFollowsTheWordsDictionary) {
  auto core = coreWithTables();
  TestDictionaryManager manager;
  core->attachDictionaryManager(&manager);
  MemoryLanguageDictionary turkish('T', true);
  MemoryLanguageDictionary english('E');
  // No language modules are set in this test, so the manager is the only way from a word id to its
  // dictionary.
  manager.hold(&turkish);
  manager.hold(&english);
  // Receives the upper-case form of 'i' after each selection, with room for letters that grow to
  // two units.
  char16_t lower[2] = {};
  core->words().selectCasingForWord(0, makeWordId(1, 'T'));
  unicodeToUpperChar(u'i', lower);
  EXPECT_EQ(lower[0], 0x0130) << "Turkish casing on";
  core->words().selectCasingForWord('T', makeWordId(1, 'E'));
  unicodeToUpperChar(u'i', lower);
  EXPECT_EQ(lower[0], u'I') << "the word's own dictionary decides";
  core->words().selectCasingForWord('T', 0xFF000001);
  unicodeToUpperChar(u'i', lower);
  EXPECT_EQ(lower[0], 0x0130) << "a user word takes the given id";
  // Without this, later tests in the same process would still upper-case 'i' to 0x0130.
  resetTurkishCasing();
  unicodeToUpperChar(u'i', lower);
  EXPECT_EQ(lower[0], u'I');
}

TEST(CaseTest, MappingTextCharactersKeepsTheirCase) {
  auto core = coreWithTables();
  // No user dictionary is attached yet, so the null text is reported before the dictionary is
  // needed.
  EXPECT_EQ(core->mapTextCharacters(nullptr), kResultNullText);
  MemoryUserDictionary user(kDictionaryUser);
  // Only the lower-case letter is given a mapping. 0x00C9 must therefore be lowered to 0x00E9,
  // mapped to 'e' and raised again to give 'E'.
  user.mapToBase(0x00E9, u'e');
  ASSERT_EQ(core->attachUserDictionary(&user), kResultSuccess);
  char16_t text[] = {0x00C9, u't', 0x00E9, 0};
  ASSERT_EQ(core->mapTextCharacters(text), kResultSuccess);
  EXPECT_EQ(text[0], u'E') << "upper case kept";
  EXPECT_EQ(text[2], u'e');
  // The dictionary is declared after the core and is destroyed before it, so detaching keeps the
  // core from holding a pointer to a dead object.
  core->detachUserDictionary();
}

// A transliteration table that keeps what it was handed and answers one candidate.
class RecordingTransliterations final : public TransliterationTable {
 public:
  // The text and the suggestions are copied because the test reads them after the call has
  // returned.
  EngineResult transliterateTyped(const char16_t* text, uint64_t length,
                                  const TrnSuggestion* suggestions, uint64_t count,
                                  std::vector<TrnCandidate>* out) override {
    ++calls;
    received.assign(text, length);
    // Cleared on each call, so the list shows what the latest call was handed and does not add up
    // over several.
    handed.clear();
    for (uint64_t i = 0; i < count; ++i)
      handed.emplace_back(suggestions[i].text, suggestions[i].length);
    out->assign(1, TrnCandidate{});
    out->front().output = u"\u0915";
    return kResultSuccess;
  }

  int calls = 0;
  std::u16string received;
  std::vector<std::u16string> handed;
};

TEST(TransliterationTest, TheTypedTextIsLowerCasedWithinAWord) {
  auto core = coreWithTables();
  uint64_t count = 0;
  std::vector<TrnCandidate> out;
  // With no table attached the call fails even for a valid text.
  EXPECT_EQ(core->addTransliterations(u"A", 1, &count, &out), kResultMissingObject);
  RecordingTransliterations table;
  core->words().attachTransliterationTable(&table);
  struct Case {
    const char* name;
    std::u16string typed;
    int calls;  // 0: the table is not asked
    std::u16string handed;
  };
  const Case cases[] = {
      {"a short word", u"HeLLo", 1, u"hello"},
      // Lower-casing into a buffer sized by twice the length would overrun the word buffer here.
      {"above 127 units", std::u16string(200, u'Q'), 1, std::u16string(200, u'q')},
      {"beyond a word: its first 254 units", std::u16string(300, u'Z'), 1,
       std::u16string(254, u'z')},
      {"a first letter within Latin-1", u"\u00C0b", 1, u"\u00E0b"},
      {"a first letter beyond Latin-1", u"\u0178b", 0, u""},
  };
  for (const Case& c : cases) {
    table.calls = 0;
    table.received.clear();
    // The count goes in as the number of working candidates to expand and comes back as the number
    // of transliterations, so it must be set again before each call.
    count = 0;
    EXPECT_EQ(core->addTransliterations(c.typed.c_str(), c.typed.size(), &count, &out),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(table.calls, c.calls) << c.name;
    EXPECT_EQ(table.received, c.handed) << c.name;
    // The vector is shared by all rows and still holds one candidate when the last row starts. A
    // size of 0 there shows that it is emptied even when the table is not asked.
    EXPECT_EQ(out.size(), size_t(c.calls)) << c.name;
    EXPECT_EQ(count, out.size()) << c.name;
  }
  // An empty text is an error, unlike a first letter beyond Latin-1, which succeeds with no
  // result.
  EXPECT_EQ(core->addTransliterations(u"", 0, &count, &out), kResultBadArgument);

  // The count names the working candidates the table expands.
  RankedSuggestion** working = core->workingCandidates();
  ASSERT_NE(working, nullptr);
  ASSERT_GE(core->candidateCapacity(), 2u);
  working[0]->word.text = u"hello";
  working[1]->word.text = u"help";
  count = 2;
  EXPECT_EQ(core->addTransliterations(u"hel", 3, &count, &out), kResultSuccess);
  EXPECT_EQ(table.handed, (std::vector<std::u16string>{u"hello", u"help"}));
  // The second slot still holds "help", so leaving it out shows that the count sets the limit, not
  // what the slots contain.
  count = 1;
  EXPECT_EQ(core->addTransliterations(u"hel", 3, &count, &out), kResultSuccess);
  EXPECT_EQ(table.handed, (std::vector<std::u16string>{u"hello"}));
}

}  // namespace
