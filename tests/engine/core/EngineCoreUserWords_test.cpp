// The engine core's user-word, auto-text and autocorrection operations through the engine
// interface, on a core initialised with the built-in factory set whose prediction core is given a
// real user dictionary with the user's caches, a small English dictionary and a small locale
// file of rule forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "SoundAlikeLocale.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/CoreResults.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/UserWordRecords.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionaryFixtures.h"
#include "input/LocaleRegistry.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"

namespace enginecoreuserwordstest {
namespace {

// This id links the parts of the test: english_ is created with it, languages_ names it for the
// language modules, and findAutoCorrection() receives it as the language.
constexpr uint8_t kEnglish = 'E';

class EngineCoreUserWordTest : public testing::Test {
 protected:
  void SetUp() override {
    // The registry is one instance for the whole process, so caches registered by an earlier test
    // would otherwise still be there.
    ContextCacheRegistry::instance().reset();
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    const EngineCreateSettings settings = coretest::creationSettings();
    ASSERT_EQ(core_.initialize(nullptr, (dir_.path() + "/").c_str(), &settings), kResultSuccess);
    prediction_ = core_.predictionCore();
    user_ = files_.open();
    DictionaryManager* manager = prediction_->dictionaryManager();
    ASSERT_NE(manager, nullptr);
    // Kinds count from 1 and file names from 0: kind 1 gets User_0.vqc and kind 3 gets User_2.vqc.
    // The caches are tied to the same user dictionary that is attached below, which lets the
    // deletion test check that they drop a word as well.
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      const std::string path = dir_.path() + "/User_" + std::to_string(kind - 1) + ".vqc";
      ASSERT_EQ(manager->addUserContextCache(kind, path.c_str(), user_.get()), kResultSuccess);
    }
    ASSERT_EQ(prediction_->attachUserDictionary(user_.get()), kResultSuccess);
    english_.setLanguageCode(u"engUS");
    cat_ = english_.add(u"cat");
    ASSERT_EQ(manager->addDictionary(&english_), kResultSuccess);
    DictionaryBase* modules[] = {&english_};
    // The modules and language ids are parallel arrays, and the 1 is the length of both.
    ASSERT_EQ(prediction_->setLanguageModules(modules, languages_, 1), kResultSuccess);
    ASSERT_EQ(registry_.loadFile(coretest::writeSoundAlikeLocale(localeDir_).c_str()),
              kResultSuccess);
    ASSERT_EQ(prediction_->attachLocaleRegistry(&registry_), kResultSuccess);
  }
  void TearDown() override {
    // The test still owns user_, so it is detached from the prediction core while both exist.
    // TearDown also runs when an ASSERT in SetUp fails, possibly before prediction_ was set, hence
    // the null check.
    if (prediction_ != nullptr) prediction_->detachUserDictionary();
  }

  std::vector<std::u16string> listed() {
    UserWordList list;
    list.count = 100;
    core_.listUserWords(&list);
    std::vector<std::u16string> out;
    // The texts are copied into strings because the records end with the local list.
    for (const UserWordListRecord& record : list.records) out.emplace_back(record.text);
    return out;
  }

  // The order of the members matters. They are destroyed in reverse, so core_ goes before the
  // registry and the dictionaries that it was handed by address, and user_ goes before files_,
  // which opened it.
  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  test::MemoryLanguageDictionary english_{kEnglish};
  test::TempDir localeDir_;
  LocaleRegistry registry_;
  zomtest::TempDir dir_;
  EngineCore core_;
  PredictionCore* prediction_ = nullptr;
  const uint8_t languages_[1] = {kEnglish};
  WordId cat_ = 0;
};

TEST_F(EngineCoreUserWordTest, UserWordsAreAddedListedAndDeleted) {
  WordId zorble = 0;
  ASSERT_EQ(core_.addUserWord(u"zorble", &zorble), kResultSuccess);
  // The 7 shows that adding a known word sets the id to 0 and does not leave the caller's value in
  // place.
  WordId again = 7;
  EXPECT_EQ(core_.addUserWord(u"zorble", &again), kResultWordKnown);
  EXPECT_EQ(again, 0u);
  WordId checked = 0;
  ASSERT_EQ(core_.addUserWordChecked(u"quibble", &checked, 0), kResultSuccess);
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"quibble", u"zorble"}));

  WordId removed = 0;
  ASSERT_EQ(core_.deleteUserWord(u"quibble", &removed), kResultSuccess);
  // Deleting by text reports the id that the word was given when it was added.
  EXPECT_EQ(removed, checked);
  ASSERT_EQ(core_.deleteUserWordById(zorble), kResultSuccess);
  uint32_t count = 0;
  EXPECT_EQ(prediction_->dictionaryManager()->getWordCount(zorble, &count), kResultNotFound)
      << "the caches forget the word too";
  EXPECT_TRUE(listed().empty());

  // zorble is reused as an output here and now holds the id of "alpha".
  ASSERT_EQ(core_.addUserWord(u"alpha", &zorble), kResultSuccess);
  ASSERT_EQ(core_.removeUserWords(0), kResultSuccess);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(core_.unsupportedOperation(), kResultNoHandler);
}

TEST_F(EngineCoreUserWordTest, ExportedWordsComeBackThroughTheImport) {
  WordId word = 0;
  ASSERT_EQ(core_.addUserWord(u"zorble", &word), kResultSuccess);
  const std::string path = dir_.path() + "/words.txt";
  ASSERT_EQ(core_.exportUserWords(path.c_str()), kResultSuccess);
  ASSERT_EQ(core_.removeUserWords(0), kResultSuccess);
  // The list has to be empty before the import, or the word found afterwards could be the old one
  // and not the one read from the file.
  ASSERT_TRUE(listed().empty());
  ASSERT_EQ(core_.importUserWords(path.c_str()), kResultSuccess);
  EXPECT_EQ(listed(), (std::vector<std::u16string>{u"zorble"}));
}

TEST_F(EngineCoreUserWordTest, PagesOfTheListingTellWhenTheyAreStale) {
  WordId word = 0;
  for (const char16_t* text : {u"alpha", u"beta", u"gamma"})
    ASSERT_EQ(core_.addUserWord(text, &word), kResultSuccess);
  UserWordListing listing;
  uint64_t count = 0;
  uint64_t extra = 0;
  // The page runs from position 2 to position 1, both included. By text the words are alpha 0,
  // beta 1 and gamma 2, so a first position above the last gives them backwards: gamma, then beta.
  UserWordPageRequest request{&listing, 2, 1, &listing.pointers, &listing.buffer, &count, &extra};
  ASSERT_EQ(core_.findUserWordsByText(&request), kResultSuccess);
  ASSERT_NE(listing.handle, 0u);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(std::u16string(listing.pointers[0]), u"gamma");
  EXPECT_EQ(std::u16string(listing.pointers[1]), u"beta");
  // Each page is released before the same listing is filled again, since the next search
  // overwrites both pointers. The handle survives this, as the calls below still use it.
  UserDictionary::releaseWordPage(listing.pointers, listing.buffer);

  uint8_t stale = 9;
  // The answer tells whether the words have changed since the listing was made, not whether there
  // are any: 0 at first, then 1 once "delta" has been added.
  ASSERT_EQ(core_.hasUserWords(&listing, &stale), kResultSuccess);
  EXPECT_EQ(stale, 0);
  ASSERT_EQ(core_.addUserWord(u"delta", &word), kResultSuccess);
  ASSERT_EQ(core_.hasUserWords(&listing, &stale), kResultSuccess);
  EXPECT_EQ(stale, 1);

  // From 0 to 0 is a page of one word, because the last position is included.
  request.first = 0;
  request.last = 0;
  ASSERT_EQ(core_.findUserWordsById(&request), kResultSuccess);
  EXPECT_EQ(std::u16string(listing.pointers[0]), u"alpha") << "the order words were added in";
  UserDictionary::releaseWordPage(listing.pointers, listing.buffer);
  // This call ends the listing by releasing its handle, so it comes last; asking about the listing
  // afterwards is a bad argument.
  ASSERT_EQ(core_.selectUserWordRange(&listing), kResultSuccess);
  EXPECT_EQ(core_.hasUserWords(&listing, &stale), kResultBadArgument) << "the handle was released";
}

TEST_F(EngineCoreUserWordTest, AutoTextsAreAddedReadCountedAndRemoved) {
  ASSERT_EQ(core_.setAutoTextEnabled(1), kResultSuccess);
  ASSERT_EQ(core_.addAutoText(u"omw", u"on my way"), kResultSuccess);
  AutoTextResult result;
  // The caller supplies the record: entry points to result, and the call fills it through that
  // pointer. A pointer that is itself null, as with none below, is refused.
  AutoTextResult* entry = &result;
  uint32_t id = 0;
  ASSERT_EQ(core_.getAutoText(u"omw", &entry, &id), kResultSuccess);
  // The string is built with the returned length, so the check does not rely on a terminator.
  EXPECT_EQ(std::u16string(result.expansion, result.expansionLength), u"on my way");
  EXPECT_EQ(wordIdSlot(id), kDictionaryAutoText);
  EXPECT_EQ(core_.countAutoTextUse(u"omw", 2), kResultSuccess);
  AutoTextListing listing;
  // The listing starts with one entry, so finding it empty proves that the call cleared it.
  listing.entries.resize(1);
  EXPECT_EQ(core_.listAutoTexts(&listing), kResultSuccess);
  EXPECT_TRUE(listing.entries.empty()) << "the store lists nothing";

  ASSERT_EQ(core_.removeAutoText(u"omw"), kResultSuccess);
  EXPECT_EQ(core_.getAutoText(u"omw", &entry, &id), kResultNotFound);
  // A second text is added so that clearing has something to remove; the first was already removed
  // by its shortcut.
  ASSERT_EQ(core_.addAutoText(u"brb", u"be right back"), kResultSuccess);
  ASSERT_EQ(core_.clearAutoTexts(), kResultSuccess);
  EXPECT_EQ(core_.getAutoText(u"brb", &entry, &id), kResultNotFound);
  AutoTextResult* none = nullptr;
  EXPECT_EQ(core_.getAutoText(u"brb", &none, &id), kResultBadArgument);
}

TEST_F(EngineCoreUserWordTest, AutocorrectionUsesTheRuleFormsOfTheCurrentLanguage) {
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
  ASSERT_EQ(core_.getAutoCorrectionText(u"cat", 3, &first, &second), kResultSuccess);
  ASSERT_NE(first, nullptr);
  // "kat" comes from the rule forms in the locale file loaded by SetUp, not from a dictionary,
  // where just "cat" was added.
  EXPECT_EQ(std::u16string(first), u"kat");

  AutoCorrectList& model = prediction_->autoCorrectList();
  // The default counts are set first and the probabilities computed from them, so the score below
  // is compared with a current value.
  ASSERT_EQ(model.setDefaultCounts(), kResultSuccess);
  model.recomputeProbabilities();
  int32_t kind = -1;
  double score = -1;
  ASSERT_EQ(core_.applyAutoCorrection(u"kat", 3, u"cat", 3, &kind, &score), kResultSuccess);
  EXPECT_EQ(kind, 2);
  // The score of a pair lies below the probability of its kind, here entry 2, matching the kind
  // just returned.
  EXPECT_LT(score, model.probabilities()[2]);

  const uint64_t before = model.pendingTotal();
  const WideString typed(u"a");
  // One letter against sixty is a length difference of 59. The call still reports success, so the
  // unchanged total is what shows that the pair was skipped.
  const WideString accepted(std::u16string(60, u'a').c_str());
  EXPECT_EQ(core_.findAutoCorrection(&typed, &accepted, kEnglish), kResultSuccess);
  EXPECT_EQ(model.pendingTotal(), before) << "beyond the matrix tolerance nothing is learned";
  EXPECT_EQ(core_.findAutoCorrection(nullptr, &accepted, kEnglish), kResultBadArgument);
}

TEST_F(EngineCoreUserWordTest, KeySubstitutionsAndCaseMatchingForward) {
  WordId a = 0;
  WordId b = 0;
  // Each key is looked up as a word of one letter, so both letters must be in the user dictionary
  // to have ids that can be recorded.
  ASSERT_EQ(user_->addWordText(u"a", &a, 1), kResultSuccess);
  ASSERT_EQ(user_->addWordText(u"b", &b, 1), kResultSuccess);
  DictionaryManager* manager = prediction_->dictionaryManager();
  std::vector<WordId> typed;
  std::vector<WordId> intended;
  // The 3 still stays inside the literal, whose third unit is the terminator. Unequal counts are
  // no error: the result is success, and the empty lists show that nothing was recorded.
  EXPECT_EQ(core_.learnKeySubstitution(u"ab", 2, u"ba", 3), kResultSuccess);
  manager->getPendingWordLists(&typed, &intended);
  EXPECT_TRUE(typed.empty()) << "counts that differ do nothing";
  EXPECT_EQ(core_.learnKeySubstitution(u"ab", 2, u"ba", 2), kResultSuccess);
  manager->getPendingWordLists(&typed, &intended);
  // The two lists pair up by position: typed "ab" against intended "ba" gives a with b, then b
  // with a.
  EXPECT_EQ(typed, (std::vector<WordId>{a, b}));
  EXPECT_EQ(intended, (std::vector<WordId>{b, a}));

  // The text is a writable array because matchCase() takes a pointer it may write through; "Cat"
  // must come back unchanged.
  char16_t text[] = u"Cat";
  EXPECT_EQ(core_.matchCase(text), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"Cat");
  EXPECT_EQ(core_.matchCase(nullptr), kResultNullText);
}

}  // namespace
}  // namespace enginecoreuserwordstest
