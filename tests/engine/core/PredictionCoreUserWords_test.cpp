// The prediction core's user-word operations over a real user dictionary in a temporary folder and
// the real dictionary manager with the user's three caches: what a word the caches already know, a
// navigation selection and a key substitution of unequal length do, and that the out WordId stays
// 0 whenever nothing was added.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/CoreResults.h"
#include "engine/core/CoreServices.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionaryFixtures.h"
#include "support/TempDir.h"

namespace {

// Stands for a navigation database in which the entry at the given index is selected; -1 means
// none is.
class SelectedNavigation final : public coretest::FakeNaviWordDatabase {
 public:
  explicit SelectedNavigation(int32_t index) { selected = index; }
};

// The cache registry is shared by the whole process, so it is reset before and after each test to
// keep caches from passing between them.
class UserWordTest : public testing::Test {
 protected:
  UserWordTest() {
    ContextCacheRegistry::instance().reset();
    user_ = files_.open();
    manager_.reset(DictionaryManager::create(nullptr));
    // Kinds run from 1 to 3 but the file names from 0 to 2, so kind 1 goes to User_0.vqc.
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      const std::string path = files_.dir().path() + "/User_" + std::to_string(kind - 1) + ".vqc";
      EXPECT_EQ(manager_->addUserContextCache(kind, path.c_str(), user_.get()), kResultSuccess);
    }
    EXPECT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    EXPECT_EQ(core_.attachUserDictionary(user_.get()), kResultSuccess);
  }
  ~UserWordTest() override {
    // The manager goes first, while the user dictionary handed to its caches is still open, and
    // the registry is emptied after it.
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }

  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  std::unique_ptr<DictionaryManager> manager_;
  PredictionCore core_;
};

// The plain add and the checked add differ on a known word: the first reports it and gives no id,
// the second succeeds with the existing id. Neither makes the dictionary grow.
TEST_F(UserWordTest, ANewWordIsAddedAndLearnedOnceThenKnown) {
  WordId added = 0;
  ASSERT_EQ(core_.userWords().addUserWord(u"zorble", &added), kResultSuccess);
  ASSERT_NE(added, 0u);
  WordId found = 0;
  EXPECT_EQ(user_->findWord(u"zorble", &found), kResultSuccess);
  EXPECT_EQ(found, added);
  uint32_t count = 0;
  EXPECT_EQ(manager_->getWordCountByText(u"zorble", &count), kResultSuccess);

  const uint32_t words = user_->wordCount();
  // Any value but 0 would do. It shows that the call itself writes the 0 and does not just leave
  // the variable alone.
  WordId again = 77;
  EXPECT_EQ(core_.userWords().addUserWord(u"zorble", &again), kResultWordKnown);
  EXPECT_EQ(again, 0u) << "a known word adds nothing";
  again = 77;
  EXPECT_EQ(core_.userWords().addUserWordChecked(u"zorble", &again, 0), kResultSuccess);
  EXPECT_EQ(again, added) << "the checked add learns the known word again";
  EXPECT_EQ(user_->wordCount(), words);
}

// Success does not prove that a word was added: with a selection the result is success and the id
// is 0, so callers must look at the id.
TEST_F(UserWordTest, ANavigationSelectionAddsNothing) {
  SelectedNavigation selected(3);
  core_.navigation().attachNaviWordDatabase(&selected);
  const uint32_t words = user_->wordCount();
  WordId added = 77;
  EXPECT_EQ(core_.userWords().addUserWord(u"Seoul Station", &added), kResultSuccess);
  EXPECT_EQ(added, 0u);
  EXPECT_EQ(user_->wordCount(), words);
  // The same text is added with nothing selected, so the selection alone explains the difference.
  SelectedNavigation none(-1);
  core_.navigation().attachNaviWordDatabase(&none);
  EXPECT_EQ(core_.userWords().addUserWord(u"Seoul Station", &added), kResultSuccess);
  EXPECT_NE(added, 0u);
}

// The out id is cleared even when the call fails for want of a dictionary, so a caller never goes
// on with an old id.
TEST_F(UserWordTest, MissingObjectsLeaveTheWordIdZero) {
  PredictionCore bare;
  WordId out = 77;
  EXPECT_EQ(bare.userWords().addUserWord(u"x", &out), kResultMissingObject);
  EXPECT_EQ(out, 0u);
  out = 77;
  EXPECT_EQ(bare.userWords().addUserWordChecked(u"x", &out, 0), kResultMissingObject);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(bare.userWords().deleteUserWordById(makeWordId(1, 255)), kResultMissingObject);
  EXPECT_EQ(bare.userWords().removeAutoText(u"x"), kResultMissingObject);
}

TEST_F(UserWordTest, DeletingAWordTakesItOutOfTheCaches) {
  WordId added = 0;
  ASSERT_EQ(core_.userWords().addUserWord(u"quibble", &added), kResultSuccess);
  WordId removed = 0;
  ASSERT_EQ(core_.userWords().deleteUserWord(u"quibble", &removed), kResultSuccess);
  EXPECT_EQ(removed, added);
  uint32_t count = 0;
  // The caches are asked by id and the dictionary by text, because the deletion has to reach both.
  EXPECT_EQ(manager_->getWordCount(added, &count), kResultNotFound);
  EXPECT_EQ(user_->findWord(u"quibble", &removed), kResultNotFound);
}

// "aba" and "baba" have 3 and 4 units and cannot be paired unit by unit. The call still succeeds,
// but no pending words are left behind.
TEST_F(UserWordTest, AKeySubstitutionOfUnequalLengthsDoesNothing) {
  WordId a = 0;
  WordId b = 0;
  // Both letters are made known words first, so the empty lists cannot be put down to letters
  // without an id.
  ASSERT_EQ(user_->addWordText(u"a", &a, 1), kResultSuccess);
  ASSERT_EQ(user_->addWordText(u"b", &b, 1), kResultSuccess);
  EXPECT_EQ(core_.userWords().learnKeySubstitution(u"aba", 3, u"baba", 4), kResultSuccess);
  std::vector<WordId> typed;
  std::vector<WordId> intended;
  manager_->getPendingWordLists(&typed, &intended);
  EXPECT_TRUE(typed.empty());
  EXPECT_TRUE(intended.empty());
}

// A full first word set: the stalest half of the cached user words is forgotten and the add is
// tried once more; with nothing cached to forget the second refusal stands.
TEST_F(UserWordTest, AFullDictionaryForgetsCachedUserWordsAndRetriesOnce) {
  WordId first = 0;
  WordId second = 0;
  ASSERT_EQ(core_.userWords().addUserWord(u"alpha", &first), kResultSuccess);
  ASSERT_EQ(core_.userWords().addUserWord(u"beta", &second), kResultSuccess);
  // The limit equals the two words already held, so the next add is refused at first. Half of two
  // cached words is one, and "alpha", the older, makes room for "gamma".
  ASSERT_EQ(user_->setWordLimit(2, 0), kResultSuccess);
  ASSERT_TRUE(user_->isFull());
  WordId added = 0;
  ASSERT_EQ(core_.userWords().addUserWord(u"gamma", &added), kResultSuccess);
  EXPECT_NE(added, 0u);
  EXPECT_LE(user_->wordCount(), 2u);
  WordId found = 0;
  EXPECT_EQ(user_->findWord(u"alpha", &found), kResultNotFound) << "the stalest word went";

  // With a limit of 0 each add is refused. "alpha" has already gone, so taking "gamma" and "beta"
  // out of the caches leaves the retry nothing to forget.
  ASSERT_EQ(user_->setWordLimit(0, 0), kResultSuccess);
  ASSERT_EQ(manager_->removeWordFromCaches(added), kResultSuccess);
  ASSERT_EQ(manager_->removeWordFromCaches(second), kResultSuccess);
  added = 77;
  EXPECT_EQ(core_.userWords().addUserWord(u"delta", &added), kUserResultFirstSetFull);
  EXPECT_EQ(added, 0u);
  added = 77;
  // The checked add meets the same refusal and clears the id in the same way.
  EXPECT_EQ(core_.userWords().addUserWordChecked(u"delta", &added, 0), kUserResultFirstSetFull);
  EXPECT_EQ(added, 0u);
}

// An auto-text has a word id of its own that can take part in learned pairs, so removing the text
// must also clear the pairs that name this id.
TEST_F(UserWordTest, RemovingAnAutoTextPurgesItsWordFromTheCaches) {
  ASSERT_EQ(core_.setAutoTextEnabled(1), kResultSuccess);
  ASSERT_EQ(core_.userWords().addAutoText(u"brb", u"be right back"), kResultSuccess);
  AutoTextRecord record{};
  WordId id = 0;
  ASSERT_EQ(core_.words().autoTexts()->getEntry(u"brb", &record, &id), kResultSuccess);
  // The id must lie in the auto-text slot, or the pair below would be tied to some other kind of
  // word.
  ASSERT_EQ(wordIdSlot(id), kDictionaryAutoText);
  WordId word = 0;
  ASSERT_EQ(core_.userWords().addUserWord(u"okay", &word), kResultSuccess);
  ASSERT_EQ(manager_->updatePairCount(word, id, 1, kContextKindPairs, 3, 1), kResultSuccess);
  uint16_t count = 0;
  ASSERT_EQ(manager_->getPairCount(word, id, 1, kContextKindPairs, 0, &count), kResultSuccess);
  // Confirms that the pair exists first; otherwise the 0 at the end would prove nothing.
  ASSERT_EQ(count, 3);
  ASSERT_EQ(core_.userWords().removeAutoText(u"brb"), kResultSuccess);
  // The next call's result is not checked, so the old 3 is cleared first. The test then passes
  // whether the lookup writes 0 or finds no pair and writes nothing.
  count = 0;
  manager_->getPairCount(word, id, 1, kContextKindPairs, 0, &count);
  EXPECT_EQ(count, 0) << "the pair with the auto-text's word is gone";
  EXPECT_EQ(core_.words().autoTexts()->getEntry(u"brb", &record, &id), kResultNotFound);
}

}  // namespace
