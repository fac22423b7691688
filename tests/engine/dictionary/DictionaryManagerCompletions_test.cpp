// The completion queries across dictionaries over the default English dictionary and a user
// dictionary.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/KeyedToken.h"
#include "support/EnglishCorrection.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr uint8_t kEnglish = 2;

struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};

class CompletionsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(setup_.open({IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_PREFIX_INDEX_FILE,
                             IME_DEFAULT_DATA_DIR "/keymap_01.vqm", IME_ENGLISH_WORD_COUNTS_FILE,
                             dir_.path() + "/engUS.vqn"},
                            &error))
        << error;
    EditDistanceMatrix* matrix = nullptr;
    ASSERT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
    matrix_.reset(matrix);
    matrix_->setKeyMap(&setup_.keyMap());
    ASSERT_EQ(whole_.create(32), kResultSuccess);
    ASSERT_EQ(completions_.create(32), kResultSuccess);
    user_ = files_.open();
    user_->setKeyMap(&setup_.keyMap());
    for (const char16_t* word : {u"helzor", u"helzorb", u"hezz"}) {
      WordId id = 0;
      ASSERT_EQ(user_->addWordText(word, &id, 1), kResultSuccess);
    }
    ASSERT_EQ(manager_.addDictionary(&setup_.dictionary()), kResultSuccess);
    ASSERT_EQ(manager_.addDictionary(user_.get()), kResultSuccess);
  }
  void TearDown() override {
    whole_.destroy();
    completions_.destroy();
  }

  EngineResult complete(const std::u16string& text, ResultIdRecord* out,
                        uint8_t language = kEnglish) {
    uint8_t state = 0;
    for (auto& list : lists_) list.clear();
    for (auto& list : second_) list.clear();
    return manager_.collectCompletions(text.c_str(), text.size(), 0, matrix_.get(), 0, language,
                                       &lists_, &second_, out, &whole_, &completions_, &state, 1,
                                       0);
  }
  // The user words among both ranked lists.
  size_t rankedUserWords() const {
    size_t n = 0;
    for (const RankedList* list : {&whole_, &completions_}) {
      for (const RankedListNode* node = list->head; node != nullptr; node = node->next) {
        if (wordIdSlot(static_cast<WordId>(node->item)) == kDictionaryUser) ++n;
      }
    }
    return n;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  englishcorrection::Setup setup_;
  std::unique_ptr<EditDistanceMatrix, MatrixDeleter> matrix_;
  RankedList whole_;
  RankedList completions_;
  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  DictionaryManager manager_{nullptr, kDefaultCacheCapacity};
  PhraseKeyLists lists_;
  PhraseKeyLists second_;
  RangeLists ranges_;
};

TEST_F(CompletionsTest, ErrorTolerantCompletions) {
  struct Case {
    const char* name;
    std::u16string text;
    bool inRecord;  // user words reach the record
    bool userRanked;
  };
  const Case cases[] = {
      {"3 units: user words only through the ranked lists", u"hel", false, true},
      {"4 units: the record lists them too", u"helz", true, true},
      {"1 unit: the user dictionary is not asked", u"h", false, false},
  };
  for (const Case& c : cases) {
    ResultIdRecord out;
    EXPECT_EQ(complete(c.text, &out), kResultSuccess) << c.name;
    EXPECT_EQ(out.count != 0, c.inRecord) << c.name;
    EXPECT_EQ(rankedUserWords() != 0, c.userRanked) << c.name;
  }
}

TEST_F(CompletionsTest, DisabledDictionariesAndJapanese) {
  ResultIdRecord out;
  manager_.stateTable()->setAndClear(kEnglish, kStateRestricted, 0);
  ASSERT_EQ(complete(u"hous", &out), kResultNotFound);  // no user word, English not asked
  EXPECT_TRUE(lists_[kEnglish - 1].empty());
  EXPECT_EQ(manager_.collectCompletionsForLanguage(u"hous", 4, 0, 0, 0, &ranges_, &out, kEnglish,
                                                   nullptr, nullptr),
            kResultSuccess);
  EXPECT_FALSE(ranges_[kEnglish - 1].empty());
  manager_.stateTable()->reset();

  // Japanese: the user dictionary is never asked.
  ASSERT_EQ(complete(u"helz", &out, 67), kResultNotFound);
  EXPECT_EQ(rankedUserWords(), 0u);
  // No input matrix.
  uint8_t state = 0;
  EXPECT_EQ(manager_.collectCompletions(u"helz", 4, 0, nullptr, 0, kEnglish, &lists_, &second_,
                                        &out, &whole_, &completions_, &state, 1, 0),
            kResultMissingObject);
}

TEST_F(CompletionsTest, EmptyTextThatSearchedNothingIsNotFound) {
  ResultIdRecord out;
  uint8_t state = 0;
  EXPECT_EQ(manager_.collectCompletions(u"", 0, 0, matrix_.get(), 1, kEnglish, &lists_, &second_,
                                        &out, &whole_, &completions_, &state, 0, 0),
            kResultNotFound);
  EXPECT_EQ(manager_.collectCompletions(u"", 0, 0, matrix_.get(), 0, kEnglish, &lists_, &second_,
                                        &out, &whole_, &completions_, &state, 1, 0),
            kResultNotFound);
}

TEST_F(CompletionsTest, CompletionsForALanguageReuseTheResultBuffer) {
  ResultIdRecord first;
  ASSERT_EQ(manager_.collectCompletionsForLanguage(u"helz", 4, 0, 0, 0, &ranges_, &first, kEnglish,
                                                   nullptr, nullptr),
            kResultSuccess);
  EXPECT_EQ(first.count, 2u);
  const int32_t* buffer = first.ids;
  ResultIdRecord second;
  ASSERT_EQ(manager_.collectCompletionsForLanguage(u"hez", 3, 0, 0, 0, &ranges_, &second, kEnglish,
                                                   nullptr, nullptr),
            kResultSuccess);
  EXPECT_EQ(second.ids, buffer);  // fits: no new buffer
  ASSERT_EQ(second.count, 1u);
  EXPECT_EQ(first.ids[0], second.ids[0]);  // the earlier record shows the new ids
  EXPECT_EQ(manager_.collectCompletionsForLanguage(u"", 0, 0, 0, 0, &ranges_, &second, kEnglish,
                                                   nullptr, nullptr),
            kResultNotFound);
}

TEST_F(CompletionsTest, ChineseCompletionsNeedABridge) {
  KeyedToken token;
  ASSERT_TRUE(token.assign(1, u"ab", 2));
  std::vector<PhraseKeyRecord> candidates[kCjkLanguageCount];
  ResultIdRecord out;
  // The English dictionary is not Chinese: nothing is asked.
  EXPECT_EQ(
      manager_.collectChineseCompletions(&token, 0, candidates, &out, kEnglish, nullptr, 0, 0),
      kResultNotFound);
  KeyedToken empty;
  EXPECT_EQ(
      manager_.collectChineseCompletions(&empty, 0, candidates, &out, kEnglish, nullptr, 0, 0),
      kResultNotFound);
  EXPECT_EQ(cjkLanguageIndex(69), 1);
  EXPECT_EQ(cjkLanguageIndex(kEnglish), -1);
}

TEST_F(CompletionsTest, ElisionStemsEndInSuccess) {
  // After the stems the query answers 1, whether a stem form was found or not; a stem of 255
  // units or more is passed over.
  const std::u16string longStem(300, u'l');
  DictionaryManager english(nullptr, kDefaultCacheCapacity);
  ASSERT_EQ(english.addDictionary(&setup_.dictionary()), kResultSuccess);
  for (const std::u16string& typed : {std::u16string(u"lx"), std::u16string(u"lxy")}) {
    KeyedToken token;
    ASSERT_TRUE(token.assign(1, typed.c_str(), typed.size()));
    ResultIdRecord out;
    EXPECT_EQ(english.collectKeySequenceWords(&token, 0, 0, {u"l", longStem}, &ranges_, &out, 0),
              kResultSuccess);
  }
}

}  // namespace
