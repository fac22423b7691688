// The word lookup over small dictionaries held in memory: the lookups and their preference order,
// the word texts, associations, replacements and the conversion dictionary. Every lookup must leave
// Turkish casing off and the found-elsewhere list empty.
#include "engine/core/WordLookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CoreResults.h"
#include "engine/core/TurkishCasing.h"
#include "support/MemoryDictionary.h"

namespace {

using coretest::TestDictionaryManager;
using test::MemoryDictionary;
using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;

// One fixture joins a WordLookup to small dictionaries in memory and to a manager that can hold,
// disable or drop them. Most tests add words, call use() to set the search order and the language
// order, and attach the user dictionary only when it should take part. Two things could leak from
// one lookup into the next: the Turkish casing mode and the list of found word ids, so both are
// checked after each test. The dictionaries also note what they were asked, so the questions can
// be tested as well as the answers.
constexpr uint8_t kSimplified = kDictionaryChineseSimplified;  // 68
constexpr uint8_t kTaiwan = kDictionaryChineseTaiwan;          // 69
constexpr uint8_t kEnglish = 2;
constexpr uint8_t kTurkish = 40;

bool turkishCasingIsOn() { return unicodeToLowerChar(u'I') == u'\u0131'; }

class DictionaryAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running at all.
    ASSERT_TRUE(words_.prepare());
    words_.attachDictionaryManager(&manager_);
    // Reports left by earlier tests would otherwise be picked up by lastReportModule().
    clearStatusQueue();
  }
  void TearDown() override {
    // A test that switches the casing on by itself has to reset it before it ends.
    EXPECT_FALSE(turkishCasingIsOn());
    EXPECT_EQ(words_.foundWordIdCount(), 0u);
    clearStatusQueue();
  }

  // The dictionaries in search order, the language list in preference order; the manager holds
  // them all.
  void use(std::vector<MemoryLanguageDictionary*> dictionaries, std::vector<uint8_t> ids) {
    // Both lists are kept in members, because pointers into them are handed to the lookup and must
    // outlast this function.
    dictionaries_.assign(dictionaries.begin(), dictionaries.end());
    ids_ = std::move(ids);
    // Holding adds up: a second use() replaces the lists below but takes none of the earlier
    // dictionaries away from the manager.
    for (MemoryLanguageDictionary* dictionary : dictionaries) manager_.hold(dictionary);
    // The number of dictionaries is also the number of ids that may be read, so ids needs at least
    // as many entries. The two lists may be in different orders.
    ASSERT_EQ(words_.setLanguageModules(dictionaries_.data(), ids_.data(),
                                        static_cast<uint16_t>(dictionaries_.size())),
              kResultSuccess);
    ASSERT_EQ(words_.setLanguageList(ids_.data(), static_cast<uint16_t>(ids_.size())),
              kResultSuccess);
  }
  // A failed ASSERT in a helper leaves only the helper; the test that called it goes on.
  void attachUser() { ASSERT_EQ(words_.attachUserDictionary(&user_), kResultSuccess); }
  uint32_t lastReportModule() {
    EngineStatusRecord report{};
    peekStatusReport(&report);
    return report.moduleId;
  }

  // Declared first and so destroyed last: its destructor runs when the manager and the
  // dictionaries are already gone, and must not touch them.
  WordLookup words_;
  TestDictionaryManager manager_;
  MemoryLanguageDictionary simplified_{kSimplified};
  MemoryLanguageDictionary taiwan_{kTaiwan};
  MemoryLanguageDictionary english_{kEnglish};
  MemoryLanguageDictionary turkish_{kTurkish, true};
  MemoryUserDictionary user_{kDictionaryUser};
  std::vector<DictionaryBase*> dictionaries_;
  std::vector<uint8_t> ids_;
};

TEST_F(DictionaryAccessTest, LookupWordIdAcrossTheLanguageDictionaries) {
  const WordId cat = english_.add(u"cat");
  simplified_.add(u"tea");
  taiwan_.add(u"tea");
  // 254 units is the longest word that can be looked up.
  const WordId longest = english_.add(std::u16string(254, u'w'));
  use({&simplified_, &taiwan_, &english_}, {kSimplified, kTaiwan, kEnglish});
  // One string serves both rows at the limit: with the length 254 it equals the stored word, with
  // 255 it is one unit too long.
  const std::u16string tooLong(255, u'w');
  // The length limits the text, but a terminator before it ends the text earlier: cats with length
  // 3 is cat, while the row with a terminator inside asks for ca. The word tea is in two
  // dictionaries, and this lookup does not choose between them: it answers kResultAmbiguousWord
  // with the id 0.
  struct Case {
    const char* name;
    const char16_t* text;
    uint64_t length;
    EngineResult result;
    WordId word;
  } cases[] = {
      {"one dictionary", u"cat", 3, kResultSuccess, cat},
      {"lower-cased first", u"CAT", 3, kResultSuccess, cat},
      {"only the units given", u"cats", 3, kResultSuccess, cat},
      {"up to a terminator", u"ca\0t", 4, kResultNotFound, 0},
      {"two dictionaries", u"tea", 3, kResultAmbiguousWord, 0},
      {"254 units", tooLong.c_str(), 254, kResultSuccess, longest},
      {"255 units", tooLong.c_str(), 255, kResultNotFound, 0},
      {"nowhere", u"dog", 3, kResultNotFound, 0},
      {"empty", u"cat", 0, kResultBadArgument, 0},
      {"empty up to a terminator", u"\0cat", 4, kResultBadArgument, 0},
      {"no text", nullptr, 3, kResultMissingObject, 0},
  };
  for (const Case& c : cases) {
    // A value no row expects, so the zeros prove that failing lookups clear the id, even the one
    // without a text.
    WordId word = 0x12345678;
    EXPECT_EQ(words_.lookupWordId(c.text, c.length, &word), c.result) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
  }
  EXPECT_EQ(words_.lookupWordId(u"cat", 3, nullptr), kResultMissingObject);
  EXPECT_EQ(std::count(english_.asked.begin(), english_.asked.end(), u"CAT"), 0)
      << "only lower-cased text reaches the dictionaries";
}

TEST_F(DictionaryAccessTest, LookupWordIdAsksTheUserDictionaryLast) {
  english_.add(u"cat");
  // The Latin A in front makes the difference visible: lower-cased, the text would no longer match
  // this entry.
  const WordId hangul = user_.add(u"A\uD55C\uAE00");
  const WordId lowered = user_.add(u"hello");
  use({&english_}, {kEnglish});
  attachUser();
  // Entry indices start at 1, so makeWordId(1, kEnglish) in the last row is cat, the first word
  // added.
  struct Case {
    const char* name;
    const char16_t* text;
    EngineResult result;
    WordId word;
  } cases[] = {
      {"a Hangul word is asked as given", u"A\uD55C\uAE00", kResultSuccess, hangul},
      {"other words in lower case", u"Hello", kResultSuccess, lowered},
      {"a language word is not looked for there", u"cat", kResultSuccess, makeWordId(1, kEnglish)},
  };
  for (const Case& c : cases) {
    WordId word = 0;
    const uint64_t length = std::char_traits<char16_t>::length(c.text);
    EXPECT_EQ(words_.lookupWordId(c.text, length, &word), c.result) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
  }
  // A hit in a language dictionary ends the search before the user dictionary is asked.
  EXPECT_EQ(std::count(user_.asked.begin(), user_.asked.end(), u"cat"), 0);
}

TEST_F(DictionaryAccessTest, ATurkicDictionaryGetsTurkishLowerCase) {
  // Turkish lower case turns ILIK into this word, while ordinary lower case gives ilik, which the
  // Turkish dictionary does not have. Finding it proves which casing was used.
  const WordId warm = turkish_.add(u"\u0131l\u0131k");
  english_.add(u"ilik");
  use({&turkish_}, {kTurkish});
  WordId word = 0;
  ASSERT_EQ(words_.lookupWordId(u"ILIK", 4, &word), kResultSuccess);
  EXPECT_EQ(word, warm);
  EXPECT_FALSE(turkishCasingIsOn());

  // A failing Turkic dictionary: the failure comes back and the casing is still switched off.
  turkish_.failLookupsWith(kResultBadArgument);
  EXPECT_EQ(words_.lookupWordId(u"ILIK", 4, &word), kResultBadArgument);
  EXPECT_FALSE(turkishCasingIsOn());
  uint8_t id = 0;
  EXPECT_EQ(words_.lookupWordIdInDictionary(u"ILIK", &word, &id), kResultBadArgument);
  EXPECT_FALSE(turkishCasingIsOn());
  EXPECT_EQ(words_.lookupWordForLearning(u"ILIK", &word, &id), kResultBadArgument);
  EXPECT_FALSE(turkishCasingIsOn());
}

TEST_F(DictionaryAccessTest, ATransliterationTableIsAskedFirstWhenSwitchedOn) {
  class Table final : public TransliterationTable {
   public:
    // Any text gets the same id, whose dictionary byte 0x34 differs from kEnglish, so the id alone
    // tells who answered.
    EngineResult wordIdOf(const char16_t*, WordId* out) override {
      *out = 0x34000009;
      return kResultSuccess;
    }
  } table;
  english_.add(u"cat");
  use({&english_}, {kEnglish});
  // Attaching the table is not enough; it is consulted only after setTransliterationEnabled(1).
  words_.attachTransliterationTable(&table);
  WordId word = 0;
  ASSERT_EQ(words_.lookupWordId(u"cat", 3, &word), kResultSuccess);
  EXPECT_EQ(word, makeWordId(1, kEnglish)) << "off: the table is not asked";
  words_.setTransliterationEnabled(1);
  // The English dictionary still has cat, so the other id shows that the table comes before it.
  ASSERT_EQ(words_.lookupWordId(u"cat", 3, &word), kResultSuccess);
  EXPECT_EQ(word, 0x34000009u);
}

// A word of two languages: the requested one wins, else the language order decides, enabled ids
// before disabled ones.
TEST_F(DictionaryAccessTest, LookupWordIdInDictionaryPrefersByLanguageOrder) {
  const WordId inSimplified = simplified_.add(u"tea");
  const WordId inTaiwan = taiwan_.add(u"tea");
  // The search order puts Taiwan first and the language order Simplified. The two differ so that
  // the results show which of them decides.
  use({&taiwan_, &simplified_}, {kSimplified, kTaiwan});
  struct Case {
    const char* name;
    uint8_t requested;
    std::set<uint8_t> disabled;
    EngineResult result;
    WordId word;
    uint8_t id;
  } cases[] = {
      {"the requested dictionary", kTaiwan, {}, kResultSuccess, inTaiwan, kTaiwan},
      {"the first enabled language", 0, {}, kResultSuccess, inSimplified, kSimplified},
      {"the first language disabled", 0, {kSimplified}, kResultSuccess, inTaiwan, kTaiwan},
      {"both disabled: the first disabled",
       0,
       {kSimplified, kTaiwan},
       kResultSuccess,
       inSimplified,
       kSimplified},
      {"a requested dictionary without the word",
       kEnglish,
       {},
       kResultSuccess,
       inSimplified,
       kSimplified},
  };
  for (const Case& c : cases) {
    // The set replaces the previous one, so a case does not inherit the disabled ids of the case
    // before.
    manager_.disable(c.disabled);
    WordId word = 0;
    // Goes in as the requested dictionary and comes back as the one that had the word. A request
    // that cannot be met is no error: asking for English returns Simplified.
    uint8_t id = c.requested;
    EXPECT_EQ(words_.lookupWordIdInDictionary(u"Tea", &word, &id), c.result) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    // Checked for each case, because TearDown would see only the last state and could not name the
    // case.
    EXPECT_EQ(words_.foundWordIdCount(), 0u) << c.name;
  }
}

TEST_F(DictionaryAccessTest, LookupWordIdInDictionaryEdges) {
  english_.add(u"cat");
  // The dotless word is in the user dictionary only, so finding it for ILIK needs both the user
  // dictionary and Turkish casing.
  const WordId user = user_.add(u"\u0131l\u0131k");
  turkish_.add(u"kap\u0131");
  use({&english_, &turkish_}, {kTurkish, kEnglish});
  WordId word = 0;
  uint8_t id = 0;
  const std::u16string tooLong(255, u'w');
  // A text that is too long counts as not found, while an empty one is a bad argument and a null
  // one a missing object.
  EXPECT_EQ(words_.lookupWordIdInDictionary(tooLong.c_str(), &word, &id), kResultNotFound);
  EXPECT_EQ(words_.lookupWordIdInDictionary(u"", &word, &id), kResultBadArgument);
  EXPECT_EQ(words_.lookupWordIdInDictionary(nullptr, &word, &id), kResultMissingObject);
  EXPECT_EQ(words_.lookupWordIdInDictionary(u"ILIK", &word, &id), kResultNotFound)
      << "no user dictionary";
  attachUser();
  // Set back to 0, so the Turkish id checked below can only come from the next call.
  id = 0;
  EXPECT_EQ(words_.lookupWordIdInDictionary(u"ILIK", &word, &id), kResultSuccess)
      << "the user dictionary gets the text in the casing of the current language";
  EXPECT_EQ(word, user);
  EXPECT_EQ(id, kTurkish) << "the requested id 0 became the current language";
}

TEST_F(DictionaryAccessTest, LookupWordForLearningUsesTheLanguagesCasingEverywhere) {
  const WordId warm = turkish_.add(u"\u0131l\u0131k");
  // English is searched first although Turkish is the preferred language, so English is asked
  // before the word is found.
  use({&english_, &turkish_}, {kTurkish, kEnglish});
  WordId word = 0;
  uint8_t id = 0;
  ASSERT_EQ(words_.lookupWordForLearning(u"ILIK", &word, &id), kResultSuccess);
  EXPECT_EQ(word, warm);
  EXPECT_EQ(id, kTurkish);
  EXPECT_EQ(english_.asked.back(), u"\u0131l\u0131k")
      << "every dictionary hears the text in the Turkish casing";
  const std::u16string tooLong(255, u'w');
  // Emptied so that the report read below belongs to the text that is too long, which is reported
  // as well as answered with kResultNotFound.
  clearStatusQueue();
  EXPECT_EQ(words_.lookupWordForLearning(tooLong.c_str(), &word, &id), kResultNotFound);
  EXPECT_EQ(lastReportModule(), kStatusModulePredictionDictionaries);
  EXPECT_EQ(words_.lookupWordForLearning(u"nowhere", &word, &id), kResultNotFound);
}

TEST_F(DictionaryAccessTest, LookupWordInCurrentLanguage) {
  const WordId tea = taiwan_.add(u"tea");
  simplified_.add(u"rice");
  use({&simplified_, &taiwan_}, {kTaiwan, kSimplified});
  // The id has to be that of the current language, here Taiwan. 0 does not stand for it, unlike in
  // lookupWordIdInDictionary, and naming another language does not redirect the search: rice is
  // not found although Simplified has it.
  struct Case {
    const char* name;
    const char16_t* text;
    uint8_t id;
    EngineResult result;
    WordId word;
  } cases[] = {
      {"in the current language", u"tea", kTaiwan, kResultSuccess, tea},
      {"no id given", u"tea", 0, kResultNotFound, 0},
      {"another id given", u"tea", kSimplified, kResultNotFound, 0},
      {"only in another language", u"rice", kSimplified, kResultNotFound, 0},
      {"empty", u"", kTaiwan, kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    WordId word = 0;
    EXPECT_EQ(words_.lookupWordInCurrentLanguage(c.text, &word, c.id), c.result) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
  }
}

TEST_F(DictionaryAccessTest, LookupWordForLanguage) {
  const WordId cat = english_.add(u"cat");
  const WordId used = user_.add(u"zork");
  const WordId unused = user_.add(u"frob");
  // The counts are held by the manager, apart from the dictionary itself. Mode 2 needs them: a
  // user word is accepted only if its count is not 0.
  manager_.count(&user_, used, 5);
  manager_.count(&user_, unused, 0);
  use({&english_}, {kEnglish});
  attachUser();
  // Mode 1 asks the language dictionary alone, and mode 2 goes on to the user dictionary. So zork
  // is found in mode 2 only, and frob in neither, because its count is 0.
  struct Case {
    const char* name;
    const char16_t* text;
    uint32_t mode;
    EngineResult result;
    WordId word;
  } cases[] = {
      {"a language word", u"Cat", 1, kResultSuccess, cat},
      {"mode 1 stops at the language", u"zork", 1, kResultNotFound, 0},
      {"mode 2: a user word the caches count", u"zork", 2, kResultSuccess, used},
      {"mode 2: a user word with a zero count", u"frob", 2, kResultNotFound, 0},
      {"another mode", u"cat", 3, kResultNotInitialised, 0},
      {"empty", u"", 1, kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    WordId word = 0x12345678;
    EXPECT_EQ(words_.lookupWordForLanguage(&word, WideString(c.text), c.mode), c.result) << c.name;
    // Modes 1 and 2 write the id even when they fail, whereas an unknown mode returns before
    // touching it and leaves the starting value.
    EXPECT_EQ(word, c.mode <= 2 ? c.word : 0x12345678u) << c.name;
  }
  const WideString tooLong(std::u16string(255, u'w').c_str());
  WordId word = 0;
  EXPECT_EQ(words_.lookupWordForLanguage(&word, tooLong, 1), kResultNotFound);
  // The language list still names English but the manager no longer has it. This gets a result of
  // its own, so it can be told from a word that is not there.
  manager_.drop(kEnglish);
  EXPECT_EQ(words_.lookupWordForLanguage(&word, WideString(u"cat"), 1),
            kResultNoLanguageDictionary);
}

TEST_F(DictionaryAccessTest, LookupWordForLanguageWithoutALanguageOrManager) {
  const WordId used = user_.add(u"zork");
  manager_.count(&user_, used, 1);
  // use() is not called, so there is no language list and no current language; even mode 1 then
  // reaches the user dictionary.
  attachUser();
  WordId word = 0;
  EXPECT_EQ(words_.lookupWordForLanguage(&word, WideString(u"zork"), 1), kResultSuccess)
      << "no current language: the user dictionary answers";
  EXPECT_EQ(word, used);
  // A lookup without a manager has no counts to consult. It fails, and it also clears the id that
  // the call before had left in word.
  WordLookup bare;
  ASSERT_TRUE(bare.prepare());
  EXPECT_EQ(bare.lookupWordForLanguage(&word, WideString(u"zork"), 2), kResultNoDictionaryManager);
  EXPECT_EQ(word, 0u);
}

TEST_F(DictionaryAccessTest, GetWordTextFallsThroughToTheAutoTextStore) {
  const WordId cat = english_.add(u"cat");
  const WordId user = user_.add(u"zork");
  // Not deleted by the test, because adoptAutoTextStore takes it over.
  auto* store = new MemoryDictionary(kDictionaryAutoText);
  const WordId omw = store->add(u"on my way");
  ASSERT_EQ(words_.adoptAutoTextStore(store), kResultSuccess);
  use({&english_}, {kEnglish});
  char16_t text[kWordTextUnits];
  uint8_t attribute = 0;
  // The user dictionary is required even for a word of a language dictionary, so it has to be
  // attached before any text is asked for.
  EXPECT_EQ(words_.getWordText(cat, text, &attribute), kResultMissingObject)
      << "no user dictionary";
  attachUser();
  struct Case {
    const char* name;
    WordId word;
    EngineResult result;
    std::u16string text;
  } cases[] = {
      {"a language word", cat, kResultSuccess, u"cat"},
      {"a user word", user, kResultSuccess, u"zork"},
      {"an auto-text entry gives its expansion", omw, kResultSuccess, u"on my way"},
      {"nowhere", makeWordId(9, kDictionaryAutoText), kResultNotFound, u""},
  };
  for (const Case& c : cases) {
    // The mark shows that a failed call leaves an empty text and not the old contents.
    text[0] = u'?';
    EXPECT_EQ(words_.getWordText(c.word, text, &attribute), c.result) << c.name;
    EXPECT_EQ(std::u16string(text), c.text) << c.name;
  }
  EXPECT_EQ(words_.getWordText(cat, nullptr, &attribute), kResultMissingObject);
  // Here the entry index and the dictionary id come separately: index 1 and dictionary 2 make the
  // id 0x02000001, which is cat. The attribute may be null in this call.
  EXPECT_EQ(words_.getWordTextInSlot(1, text, nullptr, kEnglish), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"cat");
  // 0x1000000 is the smallest index that does not fit into 24 bits; its top bit would be added to
  // the dictionary byte.
  EXPECT_EQ(words_.getWordTextInSlot(0x1000000, text, nullptr, kEnglish), kResultBadArgument)
      << "an index of more than 24 bits would name another dictionary";
}

TEST_F(DictionaryAccessTest, WordClasses) {
  const WordId cat = english_.add(u"cat", 7);
  const WordId user = user_.add(u"zork", 3);
  use({&english_}, {kEnglish});
  // The class 0 also stands for a word that cannot be looked up, so a caller cannot tell a missing
  // dictionary from a missing class.
  EXPECT_EQ(words_.wordClassOf(user), 0u) << "no user dictionary";
  attachUser();
  EXPECT_EQ(words_.wordClassOf(cat), 7u);
  EXPECT_EQ(words_.wordClassOf(user), 3u);
  // No dictionary 99 is in use, which gives 0 and no error.
  EXPECT_EQ(words_.wordClassOf(makeWordId(1, 99)), 0u);
}

TEST_F(DictionaryAccessTest, AssociationsWithoutRepeats) {
  const WordId cat = english_.add(u"cat");
  // The arguments after the word are the index of the following word and the use count. The user
  // dictionary below repeats index 2 with a higher count and has index 3 twice.
  english_.addAssociation(cat, 1, 4);
  english_.addAssociation(cat, 2, 1);
  user_.addAssociation(cat, 2, 9, u"two");
  user_.addAssociation(cat, 3, 2, u"three");
  user_.addAssociation(cat, 3, 2, u"three again");
  use({&english_}, {kEnglish});
  attachUser();
  std::vector<WordAssociation> list;
  ASSERT_EQ(words_.collectAssociations(cat, &list), kResultSuccess);
  std::vector<uint16_t> indices;
  for (const WordAssociation& entry : list) indices.push_back(entry.followingIndex);
  // The language dictionary is read first and the first entry of an index wins: index 2 keeps its
  // count of 1 although the user dictionary has it with 9, and the second entry for 3 is dropped.
  EXPECT_EQ(indices, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(list[1].inlineFlag, 0) << "the language dictionary's entry stays";
  list.clear();
  EXPECT_EQ(words_.collectAssociations(makeWordId(5, kEnglish), &list), kResultNotFound);
  EXPECT_EQ(words_.collectAssociations(cat, nullptr), kResultMissingObject);
}

TEST_F(DictionaryAccessTest, AssociationUseIsCountedWhereTheWordLives) {
  const WordId cat = english_.add(u"cat");
  english_.addAssociation(cat, 1, 4);
  const WordId zork = user_.add(u"zork");
  user_.addAssociation(zork, 2, 0, u"two");
  use({&english_}, {kEnglish});
  // The dictionary byte of the word decides where the use is counted. The last argument is added
  // to the count: 4 + 1 gives 5.
  EXPECT_EQ(words_.countAssociationUse(cat, 1, 1), kResultSuccess);
  EXPECT_EQ(english_.useCount(cat, 1), 5);
  // The word belongs to the user dictionary, which is not attached yet; the same call succeeds
  // once it is.
  EXPECT_EQ(words_.countAssociationUse(zork, 2, 1), kResultMissingObject) << "no user dictionary";
  attachUser();
  EXPECT_EQ(words_.countAssociationUse(zork, 2, 1), kResultSuccess);
  // The count started at 0, so 1 also shows that the refused call above added nothing.
  EXPECT_EQ(user_.useCount(zork, 2), 1);
  // Cut to 16 bits, 0x10001 would become 1, an association that exists, and the use would be
  // counted there. The index must therefore be refused whole.
  EXPECT_EQ(words_.countAssociationUse(cat, 0x10001, 1), kResultNotFound)
      << "no entry index beyond 16 bits";
}

// The first language's replacements, then dictionary 96's (or the second language's when the
// first is 96): never more than two dictionaries.
TEST_F(DictionaryAccessTest, ReplacementsFromAtMostTwoDictionaries) {
  MemoryLanguageDictionary follower(96);
  MemoryLanguageDictionary third(70);
  // Both dictionaries know btw but with different texts, so the text tells which of them answered.
  follower.addReplacement(u"btw", u"by the way");
  english_.addReplacement(u"btw", u"between");
  third.addReplacement(u"imo", u"in my opinion");
  taiwan_.addReplacement(u"idk", u"no idea");
  // The query counts show where the search stops as well as who answered. For btw with {Taiwan,
  // 96}, Taiwan is asked and lacks it, then 96 has it: {0, 1, 0, 1}. With {Taiwan, 70}, dictionary
  // 70 does know imo but is not asked, as it is not 96.
  struct Case {
    const char* name;
    std::vector<MemoryLanguageDictionary*> dictionaries;
    std::vector<uint8_t> ids;
    const char16_t* text;
    uint32_t count;
    std::u16string replacement;
    std::vector<int> queries;  // of english_, follower, third, taiwan_
  } cases[] = {
      {"no language", {}, {}, u"btw", 0, u"", {0, 0, 0, 0}},
      {"the first language has it",
       {&english_, &follower},
       {kEnglish, 96},
       u"btw",
       1,
       u"between",
       {1, 0, 0, 0}},
      {"then 96", {&taiwan_, &follower}, {kTaiwan, 96}, u"btw", 1, u"by the way", {0, 1, 0, 1}},
      {"96 first, then the second language",
       {&follower, &taiwan_},
       {96, kTaiwan},
       u"idk",
       1,
       u"no idea",
       {0, 1, 0, 1}},
      {"without 96 only the first",
       {&taiwan_, &third},
       {kTaiwan, 70},
       u"imo",
       0,
       u"",
       {0, 0, 0, 1}},
      {"never a third",
       {&taiwan_, &follower, &third},
       {kTaiwan, 96, 70},
       u"imo",
       0,
       u"",
       {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    // The counters add up over the dictionaries' lifetime, so they start again at 0 for each case.
    for (MemoryLanguageDictionary* dictionary : {&english_, &follower, &third, &taiwan_})
      dictionary->replacementQueries = 0;
    use(c.dictionaries, c.ids);
    // The marks in the text and in count prove that both are written when nothing is found. That
    // is still kResultSuccess, so a caller has to look at count.
    char16_t replacement[kWordTextUnits] = {u'?'};
    uint32_t count = 9;
    EXPECT_EQ(words_.findReplacementText(c.text, replacement, &count), kResultSuccess) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    EXPECT_EQ(std::u16string(replacement), c.replacement) << c.name;
    const std::vector<int> queries = {english_.replacementQueries, follower.replacementQueries,
                                      third.replacementQueries, taiwan_.replacementQueries};
    EXPECT_EQ(queries, c.queries) << c.name;
  }
  // use() puts English back into the manager, so dropping it has to come afterwards. The language
  // list then names a dictionary that the manager does not have.
  use({&english_}, {kEnglish});
  manager_.drop(kEnglish);
  char16_t replacement[kWordTextUnits];
  uint32_t count = 0;
  EXPECT_EQ(words_.findReplacementText(u"btw", replacement, &count), kResultMissingObject)
      << "the manager lacks the first language";
  EXPECT_EQ(lastReportModule(), kStatusModulePredictionDictionaries);
}

TEST_F(DictionaryAccessTest, TheConversionDictionaryFollowsTheInputType) {
  MemoryLanguageDictionary japanese(kDictionaryJapanese);
  // Bridges without data: a set-up without a dictionary set makes the type current and loads
  // nothing.
  CjkBridge alphabetic;
  CjkBridge pinyin;
  // The converter is chosen before the set-up, and inputType() is checked because the cases below
  // take their type from the bridge.
  ASSERT_EQ(pinyin.selectConverter(2), kResultSuccess);
  ASSERT_EQ(pinyin.setUp(2, NarrowString("/nonexistent"), kTaiwan), kResultSuccess);
  ASSERT_EQ(pinyin.inputType(), 2u);
  CjkBridge japaneseBridge;
  // The chain stops at the first step that fails, so the bridge is not set up without a converter;
  // the Japanese case is then left out and the test does not fail.
  const bool japaneseConverts = japaneseBridge.selectConverter(256) == kResultSuccess &&
                                japaneseBridge.setUp(256, NarrowString("/nonexistent"),
                                                     kDictionaryJapanese) == kResultSuccess &&
                                japaneseBridge.inputType() == 256;
  // The bridges hang on the dictionaries, and the lookup reaches them only through those. English
  // has none, so it can never be the answer.
  japanese.setBridge(&japaneseBridge);
  taiwan_.setBridge(&pinyin);
  use({&english_, &japanese, &taiwan_}, {kEnglish, kDictionaryJapanese, kTaiwan});
  struct Case {
    const char* name;
    CjkBridge* bridge;
    EngineResult result;
    CjkBridgeInterface* handle;
  };
  // A vector and not an array, since the Japanese case may be added later.
  std::vector<Case> cases = {
      {"no bridge: alphabetic", nullptr, kResultFalse, nullptr},
      {"alphabetic", &alphabetic, kResultFalse, nullptr},
      {"Pinyin input", &pinyin, kResultSuccess, &pinyin},
  };
  // Only where a Japanese converter can be made at all.
  if (japaneseConverts) {
    cases.push_back({"Japanese input", &japaneseBridge, kResultSuccess, &japaneseBridge});
  }
  for (const Case& c : cases) {
    const uint32_t type = c.bridge != nullptr ? c.bridge->inputType() : kInputTypeAlphabetic;
    // Starts as a bridge that no case expects, so the null for alphabetic input proves that the
    // handle was cleared.
    CjkBridgeInterface* handle = &alphabetic;
    EXPECT_EQ(words_.findConversionDictionary(type, &handle), c.result) << c.name;
    EXPECT_EQ(handle, c.handle) << c.name;
  }
  // A null handle is refused even for alphabetic input, for which no bridge would be returned.
  EXPECT_EQ(words_.findConversionDictionary(kInputTypeAlphabetic, nullptr), kResultMissingObject);
}

TEST_F(DictionaryAccessTest, CurrentLanguageAndCasingSelection) {
  // The list starts with the dictionary that gives no suggestions. It is passed over as long as
  // another language is enabled, so Turkish is the current one.
  use({&turkish_, &english_}, {kDictionaryNoSuggestions, kTurkish, kEnglish});
  EXPECT_EQ(words_.currentLanguageId(), kTurkish);
  EXPECT_EQ(words_.currentLanguageDictionary(), &turkish_);
  manager_.disable({kTurkish});
  EXPECT_EQ(words_.currentLanguageId(), kEnglish);
  manager_.disable({kTurkish, kEnglish});
  // With both languages disabled the first entry is the fallback, even though it was passed over
  // before.
  EXPECT_EQ(words_.currentLanguageId(), kDictionaryNoSuggestions) << "none enabled: the first";
  manager_.disable({});

  // The word's own dictionary goes before the given id. A user word has no language of its own, so
  // there the given id decides, and 0 for both means the current language. An id unknown to the
  // manager still succeeds and leaves Turkish casing off.
  struct Case {
    const char* name;
    uint8_t id;
    WordId word;
    bool turkish;
  } cases[] = {
      {"the word's dictionary", kEnglish, makeWordId(1, kTurkish), true},
      {"the given id for a user word", kTurkish, makeWordId(1, kDictionaryUser), true},
      {"the given id", kEnglish, 0, false},
      {"the current language", 0, 0, true},
      {"a dictionary the manager lacks", 77, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(words_.selectCasingForWord(c.id, c.word), kResultSuccess) << c.name;
    EXPECT_EQ(turkishCasingIsOn(), c.turkish) << c.name;
    // selectCasingForWord leaves the mode on for its caller, unlike the lookups. Without this
    // reset, a row that expects it off could see what the row before had left.
    resetTurkishCasing();
  }
  EXPECT_FALSE(turkishCasingIsOn());
}

}  // namespace
