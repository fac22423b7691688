// The engine core over a copy of the default data set the build makes, opened the way the engine
// opens it: the dictionary set of the user-data folder, then the whole language data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "ZOMPalFaultHook.h"
#include "dictionary/AutoTextFileWriter.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/command/LanguageList.h"
#include "engine/context/ContextCache.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/DictionarySetManager.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

// The language dictionaries of the default data set, in profile order (data/profile.txt):
// engUS, korKR, chitw, chicn, and jpnjp unless the build leaves the Japanese data out.
constexpr bool kJapaneseData = IME_DEFAULT_JAPANESE_DATA != 0;
// Tests compare the number of active languages and collected dictionaries with this, so a language
// dictionary added to the default profile must be counted here too.
constexpr size_t kDefaultLanguageDictionaries = kJapaneseData ? 5 : 4;

// Gives each test its own copy of the default data. The tests save user data, delete files and
// rewrite the profile, none of which may reach the build's folder or the next test.
class CoreDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override { fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive); }

  zomtest::TempDir dir_;
  // Initialised from dir_, so it must stay declared after it.
  std::string data_ = dir_ / "data";
};

// English of India (id 96, the intents' dictionary) is selectable, and English requests of the US
// still find the US language.
TEST(DefaultLanguageListTest, EnglishOfIndiaStandsBesideEnglishOfTheUs) {
  // Goes from language id to key to code text, and separately from a requested tag to the best
  // tag, so both directions of the list must agree on which English is meant.
  LanguageList list;
  ASSERT_TRUE(list.load(IME_DEFAULT_DATA_DIR));
  const struct {
    uint8_t id;
    const char* request;
    const char* tag;
    const char16_t* code;
  } cases[] = {
      // English of India is interned first: a US request must still not land on it.
      {96, "en-IN-x-dict-general", "en-IN-x-dict-general", u"en-IN"},
      {2, "en-US-x-dict-general", "en-US-x-dict-general", u"en-US"},
      {2, "en-US-x-dict-*", "en-US-x-dict-general", u"en-US"},
  };
  for (const auto& c : cases) {
    // A key of 0 means the list does not know the language id.
    const uint32_t key = list.keyForLanguageId(c.id);
    ASSERT_NE(key, 0u) << c.request;
    // Five characters such as "en-IN" and the terminator fill the six units exactly.
    char16_t code[6] = {};
    ASSERT_TRUE(list.findCodeText(key, code, 6)) << c.request;
    EXPECT_EQ(std::u16string(code), c.code) << c.request;
    InternedTag best{};
    ASSERT_TRUE(list.findBest({c.request, "Latn"}, &best)) << c.request;
    EXPECT_STREQ(best.tag, c.tag) << c.request;
    // The tag found is owned by the caller and given back once its text has been compared; the
    // text must not be read after this.
    releaseInternedTag(&best);
  }
}

TEST_F(CoreDefaultDataTest, TheSetOpensTheDefaultDictionariesOnlyWithTheSystemLayerReady) {
  {
    // This set lives in its own block so that it is gone before the system context is made.
    // Choosing the folder works without the context; opening a dictionary is the step that needs
    // it.
    DictionarySetManager set(0);
    ASSERT_EQ(set.setDataFolder(data_.c_str(), 0, 1), kResultSuccess);
    EXPECT_EQ(set.openDictionaryByName("engUS"), kResultNotInitialised)
        << "without the system context the file's numbers cannot be read in their order";
  }
  // Declared before the set, so it is destroyed after it and stays ready for as long as
  // dictionaries are open.
  zomtest::ScopedSystemContext context;
  DictionarySetManager set(0);
  ASSERT_EQ(set.setDataFolder(data_.c_str(), 0, 1), kResultSuccess);
  for (const char* name : {"engUS", "korKR"}) {
    EXPECT_EQ(set.openDictionaryByName(name), kResultSuccess) << name;
  }
}

// A core on the copy, opened as the engine's session opens it, with the auto-texts enabled (the
// option that enables them comes with the suggestion settings).
class OpenCore {
 public:
  // Runs the opening steps in the order they depend on: create, choose the data folder, enable
  // auto-texts, open the languages. ASSERT cannot be used in a constructor, so the result of the
  // open is kept, and each test asserts opened() before it uses the core.
  explicit OpenCore(const std::string& data) : lang_(data + "/Lang") {
    // The settings take a bare pointer into lang_, which is why the path is a member and not a
    // temporary.
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    EXPECT_EQ(core_.initialize(nullptr, data.c_str(), &settings_), kResultSuccess);
    EXPECT_EQ(core_.changeDataFolder(data.c_str()), kResultSuccess);
    // Comes before openLanguageData because the user's auto-texts and those of the languages are
    // read during that open.
    autoTexts()->setEnabled(1);
    opened_ = core_.openLanguageData(&openedFlag_, 0);
  }
  // Undoes the constructor in reverse: the language data is unloaded while the core is still
  // initialised, then the core is closed.
  ~OpenCore() {
    core_.unloadLanguageData();
    core_.close();
  }

  EngineCore& core() { return core_; }
  AutoTextStore* autoTexts() { return core_.predictionCore()->words().autoTexts(); }
  EngineResult opened() const { return opened_; }
  uint8_t openedFlag() const { return openedFlag_; }

 private:
  // Member order matters: lang_ is built before settings_ points into it, and core_, declared
  // after both, is destroyed before them.
  std::string lang_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  EngineResult opened_ = 0;
  uint8_t openedFlag_ = 0;
};

// Opens the data twice. The first core checks each extra loaded with the languages, adds an
// auto-text and saves; its block ends before the second open, so what the second core finds can
// have come from the folder alone.
TEST_F(CoreDefaultDataTest, TheCoreOpensTheLanguageDataWithItsTextExtras) {
  zomtest::ScopedSystemContext context;
  {
    OpenCore open(data_);
    ASSERT_EQ(open.opened(), kResultSuccess);
    EXPECT_EQ(open.openedFlag(), 1);
    EngineCore& core = open.core();
    EXPECT_EQ(core.keyMapLoaded(), 1);
    char16_t word[kPatternWordUnits];
    EXPECT_NE(
        core.predictionCore()->mixedCasePatterns()->applyPattern(WordId{0x02000001}, word, u"a"), 0)
        << "the English mixed-case patterns of Dictionaries/ are loaded";
    std::vector<uint16_t> emoji;
    ASSERT_EQ(core.findEmojiForWords({WideString(u"cat")}, &emoji), kResultSuccess);
    // 0xF431 is the stored value of the cat face U+1F431, the code point less 0x10000.
    EXPECT_NE(std::find(emoji.begin(), emoji.end(), 0xF431), emoji.end())
        << "the emoji data of Dictionaries/ is loaded";
    ASSERT_EQ(open.autoTexts()->addEntry(u"ty", u"thank you", 0, 1, 0), kResultSuccess);
    ASSERT_EQ(core.saveUserData(1), kResultSuccess);
  }
  // Checked after the first core is closed and before the second opens, so the file cannot be the
  // second core's work.
  EXPECT_TRUE(fs::exists(data_ + "/Dictionaries/User.vqr")) << "the save writes the auto-texts";
  OpenCore reopened(data_);
  ASSERT_EQ(reopened.opened(), kResultSuccess);
  WordId id = 0;
  EXPECT_EQ(reopened.autoTexts()->findId(u"ty", &id), kResultSuccess)
      << "the next open loads the user's auto-texts";
}

TEST_F(CoreDefaultDataTest, TheLanguageAutoTextFilesAreMergedAtTheOpen) {
  // Builds a file of one record, setting the two texts the lookup needs and leaving the other
  // fields at their defaults.
  const auto languageFile = [](const char16_t* shortcut, const char16_t* expansion) {
    autotextfile::Contents contents;
    contents.records.emplace_back();
    contents.records.back().shortcut = shortcut;
    contents.records.back().expansion = expansion;
    return contents;
  };
  // The three contents are named locals because the list below holds their addresses.
  const autotextfile::Contents english = languageFile(u"brb", u"be right back");
  const autotextfile::Contents korean = languageFile(u"kk", u"korean");
  const autotextfile::Contents other = languageFile(u"zz", u"no dictionary of this language");
  // The prefix of the file name decides the language: "engUS" and "korKR" match open dictionaries,
  // "xxxXX" matches none. All three files have the same form, so the name is the one reason for zz
  // to be left out.
  for (const auto& [name, contents] :
       {std::pair{"engUS_chat.vqr", &english}, std::pair{"korKR_chat.vqr", &korean},
        std::pair{"xxxXX_chat.vqr", &other}}) {
    const std::vector<uint8_t> image = autotextfile::fileImage(*contents);
    // Written before the core is made, since the merge happens during the open.
    zomtest::writeFile(data_ + "/Dictionaries/" + name, std::string(image.begin(), image.end()));
  }
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  for (const auto& [shortcut, merged] :
       {std::pair{u"brb", true}, std::pair{u"kk", true}, std::pair{u"zz", false}}) {
    WordId id = 0;
    // Compares the outcome with the expectation in both directions, so a shortcut merged by
    // mistake fails as well as one that is missing.
    EXPECT_EQ(open.autoTexts()->findId(shortcut, &id) == kResultSuccess, merged)
        << std::string(shortcut, shortcut + 2);
  }
}

// Follows one word from its text to its id, its source dictionary and its details, then checks how
// the list of active languages follows the state table.
TEST_F(CoreDefaultDataTest, WordsAndLanguagesAreAnsweredFromTheOpenDictionaries) {
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  EngineCore& core = open.core();

  const WideString the(u"the");
  WordId word = 0;
  ASSERT_EQ(core.lookupWordIdFromText(&word, &the, 0), kResultSuccess);
  DictionaryInterface* source = nullptr;
  ASSERT_EQ(core.getWordSource(word, &source), kResultSuccess);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(std::u16string(source->getLanguageCode()), u"engUS");
  WordDetails details;
  ASSERT_EQ(core.getWordDetails(word, &details), kResultSuccess);
  EXPECT_EQ(std::u16string(details.text), u"the");
  EXPECT_EQ(details.dictionaryId, 2);
  EXPECT_EQ(details.languageCode, source->getLanguageCode());
  // The source still holds the dictionary of "the" from the lookup above, so the null expected
  // next shows that a failed call clears its output.
  EXPECT_EQ(core.getWordSource(makeWordId(1, 200), &source), kResultNotFound);
  EXPECT_EQ(source, nullptr) << "no dictionary has slot 200";

  // The first enabled language of the profile order leads.
  const char16_t* code = nullptr;
  for (const bool englishEnabled : {true, false}) {
    SCOPED_TRACE(englishEnabled);
    // The arguments are the id, the bits to set and the bits to clear. The first round clears bit
    // 1 of language 2, the second sets it, which takes English out of the active languages.
    core.dictionaryStateTable()->setAndClear(2, englishEnabled ? 0 : 1, englishEnabled ? 1 : 0);
    ActiveLanguageList languages;
    ASSERT_EQ(core.getActiveLanguageIds(&languages), kResultSuccess);
    // With Japanese data the count is 5 and then 4, without it 4 and then 3.
    EXPECT_EQ(languages.count, kDefaultLanguageDictionaries - (englishEnabled ? 0 : 1));
    // The id 66 is Korean, next after English in the profile order, so it leads once English is
    // out.
    EXPECT_EQ(languages.ids[0], englishEnabled ? 2 : 66);
    ASSERT_EQ(core.getActiveLanguageCode(&code), kResultSuccess);
    EXPECT_EQ(std::u16string(code), englishEnabled ? u"engUS" : u"korKR");
    EXPECT_EQ(languages.languageCode, code);
  }
}

// Asks the emoji finder for "cat" first and uses its list as the reference: the emoji returned
// with a dictionary word must be one of those, whichever of them is chosen.
TEST_F(CoreDefaultDataTest, AWordOfTheDictionariesBringsItsEmoji) {
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  std::vector<uint16_t> catEmoji;
  ASSERT_EQ(open.core().findEmojiForWords({WideString(u"cat")}, &catEmoji), kResultSuccess);
  const struct {
    const char16_t* word;
    bool emoji;
  } cases[] = {
      {u"cat", true},      {u"Cat", true},  // the emoji key is the lower case
      {u"the", false},                      // a word without an emoji
      {u"qzxqzxv", false},                  // no word of the dictionaries
      {u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
    // The buffer starts filled with x and the flag at 9, so an emptied text and a flag of 0 show
    // that the call writes both outputs when there is no emoji, for the empty word too.
    char16_t shortText[5] = {u'x', u'x', u'x', u'x', 0};
    uint8_t found = 9;
    ASSERT_EQ(open.core().findWordInActiveDictionaries(c.word, shortText, &found), kResultSuccess);
    EXPECT_EQ(found, c.emoji ? 1 : 0);
    if (!c.emoji) {
      EXPECT_EQ(shortText[0], 0);
      continue;
    }
    // One emoji beyond the Basic Multilingual Plane, stored as the word table holds it.
    ASSERT_EQ(std::char_traits<char16_t>::length(shortText), 2u);
    // Joins the surrogate pair without adding 0x10000 back, which gives the stored 16-bit value.
    // For U+1F431 the pair is 0xD83D 0xDC31: 0x3D shifted by ten is 0xF400, and 0x31 makes it
    // 0xF431.
    const auto value =
        static_cast<uint16_t>(((shortText[0] - 0xD800) << 10 | (shortText[1] - 0xDC00)));
    EXPECT_NE(std::find(catEmoji.begin(), catEmoji.end(), value), catEmoji.end());
  }
}

TEST_F(CoreDefaultDataTest, ADictionaryWhoseFilesFailedIsLeftOutOfTheProfileOrderAlone) {
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  PredictionCore* prediction = open.core().predictionCore();
  // Asserts the full count first, so the one missing after applyProfileOrder can be put down to
  // the changed status.
  ASSERT_EQ(prediction->words().languageDictionaries().count(), kDefaultLanguageDictionaries);
  DictionaryInfo* english = nullptr;
  ASSERT_EQ(prediction->dictionarySetManager()->findDictionaryByName("engUS", &english),
            kResultSuccess);
  // findDictionaryByName hands out the set's own record, so writing to it makes the set see a
  // failed dictionary without any file being damaged. English is first in the profile order, which
  // lets the test see whether the later ones are still reached.
  english->status = 8;
  EXPECT_EQ(open.core().applyProfileOrder(), kResultSuccess);
  EXPECT_EQ(prediction->words().languageDictionaries().count(), kDefaultLanguageDictionaries - 1)
      << "the first is skipped, the ones after it still collected";
}

TEST_F(CoreDefaultDataTest,
       OnlyTheChineseAndJapaneseDictionariesReachTheConvertersThroughTheBridge) {
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  PredictionCore* prediction = open.core().predictionCore();
  // With a null bridge the bridged and the unbridged cases would expect the same value, and the
  // loop would prove nothing.
  ASSERT_NE(prediction->cjkBridge(), nullptr);
  DictionarySetManager* set = prediction->dictionarySetManager();
  struct Case {
    const char* name;
    bool bridged;
  };
  std::vector<Case> cases = {{"chitw", true}, {"chicn", true}, {"engUS", false}, {"korKR", false}};
  if (kJapaneseData) cases.push_back({"jpnjp", true});
  // Round 0 checks the first open, round 1 the dictionaries made by the reopen at the end of round
  // 0. The records are looked up anew in each round, because the unload may have replaced the
  // dictionary objects.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      DictionaryInfo* record = nullptr;
      ASSERT_EQ(set->findDictionaryByName(c.name, &record), kResultSuccess) << c.name;
      ASSERT_NE(record->dictionary, nullptr) << c.name;
      EXPECT_EQ(record->dictionary->cjkBridge(), c.bridged ? prediction->cjkBridge() : nullptr)
          << c.name << " round " << round;
    }
    // An unload and a second open attach the bridge to the new dictionary objects again.
    ASSERT_EQ(open.core().unloadLanguageData(), kResultSuccess);
    uint8_t opened = 0;
    ASSERT_EQ(open.core().openLanguageData(&opened, 0), kResultSuccess);
  }
}

// The Chinese dictionary's key-prefix file is built from the prefix index of the active input
// method's reading keys ("chitw_PY.itn", "chitw_ZY.itn") and loads under both methods.
TEST_F(CoreDefaultDataTest, ChineseKeyPrefixFilesAreBuiltFromTheReadingsOfEachMethod) {
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  PredictionCore* prediction = open.core().predictionCore();
  DictionarySetManager* set = prediction->dictionarySetManager();
  CjkBridge* bridge = prediction->cjkBridge();
  DictionaryInfo* record = nullptr;
  ASSERT_EQ(set->findDictionaryByName("chitw", &record), kResultSuccess);
  // The set's record holds the dictionary by its base type; chitw is a compressed dictionary, and
  // hasCorrectionRules is asked of that type. The pointer is borrowed from the record.
  auto* chitw = static_cast<CompressedDictionary*>(record->dictionary.get());
  // The key map's character index comes with a language's locale record, which this core has
  // not chosen: built here without one, as the engine's language set-up builds it.
  ASSERT_EQ(open.core().keyMapIndex()->buildIndexes(nullptr), kResultSuccess);
  // Both methods name the same file: a switch builds it anew from its own readings.
  set->setForceCorrectionFiles(1);
  // Keeps the content of the file from each round, as the second method writes over the first
  // one's file under the same name.
  std::vector<std::string> built;
  struct Case {
    uint32_t inputType;
    const char* index;
  };
  for (const Case& c :
       {Case{kInputTypePinyin, "chitw_PY.itn"}, Case{kInputTypeZhuyin, "chitw_ZY.itn"}}) {
    SCOPED_TRACE(c.index);
    // The order counts: the converter is selected, given the dictionary set and set up for the
    // method before the rules are loaded, because the rules are made from the readings of the
    // active method.
    ASSERT_EQ(bridge->selectConverter(c.inputType), kResultSuccess);
    ASSERT_EQ(bridge->attachDictionarySet(&set, kLanguageTraditionalChinese), kResultSuccess);
    ASSERT_EQ(bridge->setUp(c.inputType, NarrowString(data_.c_str()), kLanguageTraditionalChinese),
              kResultSuccess);
    ASSERT_EQ(set->loadCorrectionRulesForInputType(c.inputType, kLanguageTraditionalChinese),
              kResultSuccess);
    EXPECT_TRUE(fs::exists(data_ + "/Dictionaries/" + c.index));
    // The file carries the default key map's layout number.
    const std::string rules = zomtest::readFile(data_ + "/Dictionaries/chitw001.vqn");
    EXPECT_FALSE(rules.empty());
    // In the first round the list is empty and this holds by itself; in the second it compares the
    // Zhuyin file with the Pinyin one. Equal content would mean the old file had been reused.
    EXPECT_EQ(std::find(built.begin(), built.end(), rules), built.end())
        << "each method's readings make their own file";
    built.push_back(rules);
    EXPECT_NE(chitw->hasCorrectionRules(), 0);
  }
}

// A key map change unloads every dictionary's correction rules, which are made for one key map:
// the dictionaries come back with the rules of the new one, or mistyped words find nothing.
TEST_F(CoreDefaultDataTest, AKeyMapChangeReloadsTheCorrectionRulesOfTheLanguageDictionaries) {
  zomtest::ScopedSystemContext context;
  // The zeroed record is the request for the default key map. It and the variant are handed over
  // as raw bytes with their size, so both must outlive the setOption call.
  CustomKeyMapRecord defaultKeyMap{};
  const uint32_t variant = 0;  // the first variant of the key map file
  const struct {
    const char* name;
    uint32_t option;
    uint32_t size;
    const void* value;
  } cases[] = {{"the default key map chosen", kOptionCustomKeyMapRecord, sizeof defaultKeyMap,
                &defaultKeyMap},
               {"another variant requested", kOptionKeyMapVariantValue, sizeof variant, &variant}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh core for each case, so that the rules found afterwards belong to this option and not
    // to the change tried before it.
    OpenCore open(data_);
    ASSERT_EQ(open.opened(), kResultSuccess);
    DictionarySetManager* set = open.core().predictionCore()->dictionarySetManager();
    // The option call itself has to bring the rules back: the test neither reopens the languages
    // nor loads rules afterwards.
    ASSERT_EQ(open.core().setOption(c.option, c.size, c.value), kResultSuccess);
    for (const char* name : {"engUS", "korKR"}) {
      DictionaryInfo* record = nullptr;
      ASSERT_EQ(set->findDictionaryByName(name, &record), kResultSuccess) << name;
      // The flag in the set's record and the dictionary's own answer are checked separately, since
      // the dictionary is what mistyped words are looked up in and the flag is just the set's
      // account of it.
      EXPECT_EQ(record->correctionRulesLoaded, 1) << name;
      ASSERT_NE(record->dictionary, nullptr) << name;
      EXPECT_NE(static_cast<CompressedDictionary*>(record->dictionary.get())->hasCorrectionRules(),
                0)
          << name;
    }
    // The setters return the value they replace, so setting 0 also reads the option. A result
    // other than 0 would mean that the reload left its temporary choice behind, and later loads
    // would rebuild files or load rules unasked.
    uint8_t force = set->setForceCorrectionFiles(0);
    EXPECT_EQ(force, 0) << "the set's own options are restored";
    EXPECT_EQ(set->setRefreshCorrectionFiles(0), 0);
    EXPECT_EQ(set->setLoadCorrectionRules(0), 0);
  }
}

// The profile's own failures are recorded and the open goes on in the default order.
TEST_F(CoreDefaultDataTest, TheOpenGoesOnPastEveryProfileFailure) {
  zomtest::ScopedSystemContext context;
  struct Case {
    const char* name;
    std::u16string profile;  // empty: no profile file
    EngineResult read;
  } cases[] = {
      {"no profile", u"", kResultNothingFound},
      {"another version", u"[PROFILEVER]\n2\n[DICTNAME]\nkorKR\n", 53},
      {"a name before the version", u"[DICTNAME]\nkorKR\n[PROFILEVER]\n1\n", 54},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The copied default profile, or the one written by the previous case, is removed first, so
    // every case starts without one.
    const std::string path = data_ + "/Profile.vqa";
    fs::remove(path);
    if (!c.profile.empty()) {
      // The text is written as the UTF-16 units lie in memory, in the byte order of the machine
      // and without a byte order mark.
      zomtest::writeFile(path, std::string(reinterpret_cast<const char*>(c.profile.data()),
                                           c.profile.size() * sizeof(char16_t)));
    }
    {
      // A set of its own reads the profile alone to show the exact failure, which the core's open
      // does not return. The block closes it before the core opens the same folder.
      DictionarySetManager set(0);
      ASSERT_EQ(set.setDataFolder(data_.c_str(), 0, 1), kResultSuccess);
      ASSERT_EQ(set.readProfile(), c.read);
    }
    OpenCore open(data_);
    EXPECT_EQ(open.opened(), kResultSuccess);
    EXPECT_EQ(open.openedFlag(), 1);
    // The second profile names korKR alone and still all default dictionaries are expected, so a
    // rejected profile must not narrow the list.
    EXPECT_EQ(open.core().predictionCore()->words().languageDictionaries().count(),
              kDefaultLanguageDictionaries);
  }
}

// Returning true makes the step fail. Just the last step, moving the finished file into place, is
// refused, so the new content has been written by then and the old file is what stands to be lost.
bool failRenameIntoPlace(ZOMPalStep step, void*) { return step == ZOMPalStep::kRenameIntoPlace; }

// Saves a user word, deletes the user's context files and opens the folder again, so the word
// counts have to be made anew from the words the user dictionary still has.
TEST_F(CoreDefaultDataTest, AUserWordStoreMadeAnewKnowsEveryUserWord) {
  zomtest::ScopedSystemContext context;
  // Declared outside the block because the reopened core is asked for the word by the id the first
  // one gave it.
  WordId id = 0;
  {
    OpenCore open(data_);
    ASSERT_EQ(open.opened(), kResultSuccess);
    auto* user = static_cast<UserDictionary*>(open.core().predictionCore()->userDictionary());
    ASSERT_EQ(user->addWordText(u"zorblax", &id, 1), kResultSuccess);
    ASSERT_EQ(open.core().saveUserData(1), kResultSuccess);
  }
  size_t removed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data_)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches at the start of the name alone. Both tests are needed:
    // "User.vqr" has neither the underscore nor the extension and stays.
    if (name.rfind("User_", 0) == 0 && entry.path().extension() == ".vqc")
      removed += fs::remove(entry.path()) ? 1 : 0;
  }
  // If nothing had been removed, the reopen would read the old files and the test would pass
  // without testing anything.
  ASSERT_GT(removed, 0u) << "the save wrote the user's context files";

  OpenCore reopened(data_);
  ASSERT_EQ(reopened.opened(), kResultSuccess);
  ContextCache* words = reopened.core().dictionaryManager()->findWordCache(kDictionaryUser);
  ASSERT_NE(words, nullptr);
  uint32_t count = 0;
  // Success alone is not enough: the word must be known with a count of 1, as a word without a
  // count would be no use to prediction.
  EXPECT_EQ(words->wordCount(id, &count), kResultSuccess);
  EXPECT_EQ(count, 1u);
}

TEST_F(CoreDefaultDataTest, AUserFileWhoseReplacementFailsKeepsItsOldContent) {
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  ASSERT_EQ(open.autoTexts()->addEntry(u"ty", u"thank you", 0, 1, 0), kResultSuccess);
  ASSERT_EQ(open.core().saveUserData(1), kResultSuccess);
  const std::string path = data_ + "/Dictionaries/User.vqr";
  // A first save without the hook supplies the old content; the failed save below is measured
  // against these bytes.
  const std::string before = zomtest::readFile(path);
  ASSERT_FALSE(before.empty());

  // A further entry makes the next save have something new to write, so unchanged bytes afterwards
  // mean the replacement was stopped.
  ASSERT_EQ(open.autoTexts()->addEntry(u"bw", u"by the way", 0, 1, 0), kResultSuccess);
  // The hook is global, so it is set around this one save. The result is kept in a variable and
  // the hook removed before anything is checked or saved again.
  ZOMPal_SetFaultHook(&failRenameIntoPlace, nullptr);
  const EngineResult saved = open.core().saveUserData(1);
  ZOMPal_SetFaultHook(nullptr, nullptr);
  EXPECT_EQ(saved, 56);
  EXPECT_EQ(zomtest::readFile(path), before) << "written aside, never over the old file";
  // The failed save must not have marked the entry as written: with the hook gone, the same call
  // has to put it into the file, which the comparison below confirms.
  EXPECT_EQ(open.core().saveUserData(1), kResultSuccess) << "the next save writes it";
  EXPECT_NE(zomtest::readFile(path), before);
}

}  // namespace

namespace {

// With every other language restricted, Japanese is the current language of the default data.
TEST_F(CoreDefaultDataTest, SwitchingBetweenTheJapaneseModesChangesOnlyTheBridge) {
  // The skip returns from the test before a core is made; the other Japanese checks in this
  // fixture adapt their expectations instead.
  if (!kJapaneseData) GTEST_SKIP() << "the build leaves the Japanese data out";
  zomtest::ScopedSystemContext context;
  OpenCore open(data_);
  ASSERT_EQ(open.opened(), kResultSuccess);
  EngineCore& core = open.core();
  PredictionCore* prediction = core.predictionCore();
  DictionaryStateTable* table = core.dictionaryStateTable();
  for (uint8_t id : {2, 66, 68, 69, 195}) table->setAndClear(id, kStateRestricted, 0);
  // Everything below depends on Japanese being current, so the test stops here if one of the
  // restricted ids did not take effect.
  ASSERT_EQ(prediction->words().currentLanguageId(), 67);

  ASSERT_EQ(core.setInputMode(256), kResultSuccess);
  // Fetched once and used after each switch below, so the switches are expected to change this
  // bridge and not to replace it.
  CjkBridge* bridge = prediction->cjkBridge();
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->inputType(), 256u);
  PhraseSlot* slots = prediction->conversionWorkingState().japanesePhraseSlots();
  ASSERT_NE(slots, nullptr);
  // The 7 is a marker: a conversion state that was reset or made again on a switch would not still
  // hold it, even if its slots came back at the same address.
  prediction->conversionWorkingState().setPhraseSlotCount(7);

  ASSERT_EQ(core.setInputMode(512), kResultSuccess);
  EXPECT_EQ(bridge->inputType(), 512u);
  EXPECT_EQ(bridge->languageId(), 67);
  EXPECT_EQ(prediction->conversionWorkingState().japanesePhraseSlots(), slots)
      << "the conversion state stays";
  EXPECT_EQ(prediction->conversionWorkingState().phraseSlotCount(), 7u);
  ASSERT_EQ(core.setInputMode(256), kResultSuccess);
  EXPECT_EQ(bridge->inputType(), 256u);
  EXPECT_EQ(prediction->conversionWorkingState().phraseSlotCount(), 7u);
  // Choosing the active mode again must succeed without starting the conversion state over, so the
  // marker is checked once more.
  EXPECT_EQ(core.setInputMode(256), kResultSuccess) << "the mode already active";
  EXPECT_EQ(prediction->conversionWorkingState().phraseSlotCount(), 7u);

  // A conversion of Japanese words is kept once as a reading of its kana.
  UserDictionary* user = core.dictionaryManager()->userDictionary();
  ASSERT_NE(user, nullptr);
  // Three lengths for the three characters 日, 本 and 語; 1 + 2 + 1 makes 4, the number of kana in
  // にほんご.
  const uint8_t lengths[] = {1, 2, 1, 0};  // に, ほん, ご
  const uint32_t words = user->wordCount();
  ASSERT_EQ(core.addCjkUserWord(u"にほんご", u"日本語", lengths), kResultSuccess);
  // The new spelling adds one word; the repeated call must find the reading and leave the count
  // there.
  EXPECT_EQ(user->wordCount(), words + 1);
  EXPECT_EQ(core.addCjkUserWord(u"にほんご", u"日本語", lengths), kResultSuccess);
  EXPECT_EQ(user->wordCount(), words + 1) << "kept once";

  // Leaving the Japanese modes frees the phrase slots, so the pointer in slots must not be used
  // from here on.
  ASSERT_EQ(core.setInputMode(1), kResultSuccess);
  EXPECT_EQ(prediction->conversionWorkingState().japanesePhraseSlots(), nullptr)
      << "alphabetic input releases it";
}

}  // namespace
