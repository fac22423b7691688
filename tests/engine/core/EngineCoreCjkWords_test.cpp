// The engine core's CJK word operations over an open user-data folder, with a language dictionary
// of characters made by the project's writer: conversions kept as readings of the user
// dictionary, and the length gates in front of the converter's check.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../dictionary/DictionaryFixtures.h"
#include "CoreFakes.h"
#include "InitialisedCore.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/WordQueryRecords.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// These ids go into the header of the dictionary that language() builds and are expected back as
// the current language, so they choose which path of the word operations a test takes.
constexpr uint8_t kChinese = 68;
constexpr uint8_t kJapanese = 67;
constexpr uint8_t kEnglish = 2;
// The CJK bridge without a converter.
constexpr EngineResult kNoConverter = 18;

// Runs the word operations on a core whose language dictionary holds just the words a test names.
// Results are checked through the user dictionary's counts and through findUserReading, so both
// what was kept and what was left alone can be seen.
class CoreCjkWordsTest : public coretest::OpenCoreTest {
 protected:
  void SetUp() override {
    coretest::OpenCoreTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone; without this check
    // language() would go on with a core that may not be open.
    if (HasFatalFailure()) return;
    language(kChinese, {u"你", u"好", u"中", u"文"});
  }
  void TearDown() override {
    // The prediction core was given a bare pointer to dictionary_, which this fixture owns and
    // destroys after TearDown, so the list is emptied first. The pointer is null when the set-up
    // stopped early.
    if (prediction_ != nullptr) prediction_->clearLanguages(0);
  }

  // Makes the dictionary of these words the only language dictionary.
  void language(uint8_t id, std::vector<std::u16string> words) {
    dictionarytest::Source source{.header = dictionarytest::header(id, u"tstXX")};
    // The writer gets the words in code-unit order, whatever order the test names them in: 你好中文
    // becomes 中, 你, 好, 文. Entry numbers therefore don't follow the argument order, and tests ask
    // entryOf for them.
    std::sort(words.begin(), words.end());
    for (const std::u16string& word : words) source.words.push_back({word, 0});
    dictionary_ = files_.load(dictionarytest::buildImage(source).bytes);
    ids_[0] = id;
    DictionaryBase* list[] = {dictionary_.get()};
    ASSERT_EQ(prediction_->setLanguageModules(list, ids_, 1), kResultSuccess);
    ASSERT_EQ(prediction_->words().currentLanguageId(), id);
  }
  // A conversion is stored as entry numbers within its dictionary, so the index part of the word
  // id is taken and the rest dropped.
  int32_t entryOf(const char16_t* character) {
    WordId id = 0;
    EXPECT_EQ(dictionary_->findWord(character, &id), kResultSuccess);
    return static_cast<int32_t>(wordIdIndex(id));
  }
  // The core's reading lookup of the conversion as a reading of the spelling.
  UserReadingQuery find(const char16_t* spelling, const uint8_t* lengths,
                        const std::vector<int32_t>& codes, EngineResult* result) {
    // The query points at the caller's spelling, lengths and codes instead of owning them. When
    // the codes come from a temporary vector, the returned copy may be used for its result fields
    // alone, such as textFound and recordIndex.
    UserReadingQuery query{.reading = spelling,
                           .codeLengths = lengths,
                           .dictionaryId = ids_[0],
                           .codes = codes.data(),
                           .inputType = static_cast<int32_t>(prediction_->currentInputType())};
    *result = core_.findUserReading(&query);
    return query;
  }
  // Whether the user dictionary holds the conversion as a reading of the spelling.
  bool holds(const char16_t* spelling, const uint8_t* lengths, std::vector<int32_t> codes) {
    // Every result but success counts as not held, a missing reading and a failed lookup alike; a
    // test that must tell them apart calls find itself.
    EngineResult result = 0;
    find(spelling, lengths, codes, &result);
    return result == kResultSuccess;
  }

  dictionarytest::DictionaryFiles files_;
  std::unique_ptr<CompressedDictionary> dictionary_;
  uint8_t ids_[1] = {0};
};

TEST_F(CoreCjkWordsTest, AConversionIsKeptOnceAsAReadingOfItsSpelling) {
  // Keys for each character, ended by zero: "ni" has 2 and "hao" 3. Their sum is 5, the length of
  // "nihao", so the apostrophe of "ni'hao" is not counted.
  const uint8_t lengths[] = {2, 3, 0};
  ASSERT_EQ(core_.addCjkUserWord(u"ni'hao", u"你好", lengths), kResultSuccess);
  uint8_t mode = 0;
  ASSERT_EQ(core_.getModeByte(&mode), kResultSuccess);
  EXPECT_EQ(mode, 3);
  EXPECT_TRUE(holds(u"nihao", lengths, {entryOf(u"你"), entryOf(u"好")}))
      << "the spelling without its apostrophe, the characters' entries";
  // Both counts are taken after the first conversion, so the steps below show what a repeated and
  // a second conversion add to them.
  const uint32_t words = user_->wordCount();
  const size_t records = user_->readingRecordCount();
  EngineResult found = 0;
  UserReadingQuery other = find(u"nihao", lengths, {entryOf(u"中"), entryOf(u"文")}, &found);
  EXPECT_EQ(found, kResultNotFound);
  EXPECT_EQ(other.textFound, 1) << "the spelling is known, so a new conversion joins its record";
  EXPECT_EQ(other.recordIndex, 0);
  EXPECT_EQ(other.word, 0u);

  // This time the spelling has no apostrophe, yet it must meet the record made from "ni'hao"; a
  // second value here would mean the two spellings were stored apart.
  EXPECT_EQ(core_.addCjkUserWord(u"nihao", u"你好", lengths), kResultSuccess);
  EXPECT_EQ(user_->wordCount(), words) << "a known conversion adds nothing";
  EXPECT_EQ(user_->readingValueCount(), 1u);

  // Here the value count goes from 1 to 2 while words and records stand still: conversions of one
  // spelling share its word and its record.
  ASSERT_EQ(core_.addCjkUserWord(u"nihao", u"中文", lengths), kResultSuccess);
  EXPECT_TRUE(holds(u"nihao", lengths, {entryOf(u"中"), entryOf(u"文")}));
  EXPECT_EQ(user_->wordCount(), words) << "another conversion of the same spelling";
  EXPECT_EQ(user_->readingRecordCount(), records);
  EXPECT_EQ(user_->readingValueCount(), 2u);
}

// A Japanese form written from a stem and an ending (寄って: 寄っ and て) has a character that is
// no word alone (っ), nor with what follows it (って): it is kept as its longest known words.
TEST_F(CoreCjkWordsTest, AJapaneseFormIsKeptAsItsLongestWordsWhereItsCharactersAreNone) {
  language(kJapanese, {u"寄", u"寄っ", u"て"});
  // One key for each of the three characters, for よ, っ and て. Two words come out of them, so the
  // lengths passed in are not the lengths kept.
  const uint8_t lengths[] = {1, 1, 1, 0};
  ASSERT_EQ(core_.addCjkUserWord(u"よって", u"寄って", lengths), kResultSuccess);
  // The first word 寄っ spans two characters of one key each, yet it is looked up with length 1, not
  // with the sum 2.
  const uint8_t kept[] = {1, 1, 0};  // one key length a word kept
  EXPECT_TRUE(holds(u"よって", kept, {entryOf(u"寄っ"), entryOf(u"て")}));
  EXPECT_EQ(core_.addCjkUserWord(u"よっ", u"寄x", lengths), kResultNotFound)
      << "a character no word covers, alone or at the end of a longer one";
}

TEST_F(CoreCjkWordsTest, ConversionsThatCannotBeKeptAreRefusedOrPassedOver) {
  const uint8_t lengths[] = {2, 3, 0};
  const uint8_t shortLengths[] = {2, 0};
  // Filled to kWordTextUnits units, the spelling leaves no room for its terminator in a buffer of
  // that size.
  const std::u16string longSpelling(kWordTextUnits, u'a');
  // One character past the limit of 20. The case passes just two key lengths and still expects
  // success, so the character count has to be tested before the lengths; otherwise it would end as
  // a bad argument, like the case with too few lengths.
  const std::u16string manyCharacters(21, u'中');
  struct Case {
    const char* name;
    const char16_t* spelling;
    const char16_t* characters;
    const uint8_t* lengths;
    EngineResult result;
  } cases[] = {
      {"no spelling", nullptr, u"你好", lengths, 110},
      {"no characters", u"nihao", nullptr, lengths, 110},
      {"no key lengths", u"nihao", u"你好", nullptr, 110},
      {"more than 20 characters", u"nihao", manyCharacters.c_str(), lengths, kResultSuccess},
      {"a character no word covers", u"ni", u"你x", lengths, kResultNotFound},
      {"fewer key lengths than characters", u"nihao", u"你好", shortLengths, kResultBadArgument},
      {"a spelling longer than a word", longSpelling.c_str(), u"你好", lengths, kResultBadArgument},
  };
  // Taken before the loop and compared after every case, so a refused conversion that left a word
  // behind shows up at the case that did it.
  const uint32_t words = user_->wordCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core_.addCjkUserWord(c.spelling, c.characters, c.lengths), c.result);
    EXPECT_EQ(user_->wordCount(), words);
  }

  // The same call with an English dictionary succeeds and stores nothing, so success alone does
  // not tell a caller that a reading was kept.
  language(kEnglish, {u"a", u"b"});
  EXPECT_EQ(core_.addCjkUserWord(u"ab", u"ab", lengths), kResultSuccess)
      << "words of a language the readings are not for";
  EXPECT_EQ(user_->wordCount(), words);
}

// Calls the prediction core directly with ready entry numbers, passing by the splitting into words
// that the engine core does, so that the gates inside the prediction core are what is tested.
TEST_F(CoreCjkWordsTest, ThePredictionCoreKeepsNoEmojiWordAndNoneWhileANavigationWordIsChosen) {
  const int32_t codes[] = {entryOf(u"你")};
  const uint8_t lengths[] = {2, 0};
  const uint32_t words = user_->wordCount();
  EXPECT_EQ(prediction_->addCjkUserWord(nullptr, 2, codes, lengths, kChinese, 1, 0, -1), 110);
  // The heart U+2764 in the spelling makes it an emoji word: the call reports success, and the
  // count below must not have moved.
  EXPECT_EQ(prediction_->addCjkUserWord(u"n\u2764", 2, codes, lengths, kChinese, 1, 0, -1),
            kResultSuccess);
  coretest::FakeNaviWordDatabase navigation;
  // An index of 0 or more stands for a chosen navigation word and -1 for none. The same arguments
  // are passed over here and accepted after the index is set to -1, so the selection alone makes
  // the difference.
  navigation.selected = 0;
  prediction_->navigation().attachNaviWordDatabase(&navigation);
  EXPECT_EQ(prediction_->addCjkUserWord(u"ni", 2, codes, lengths, kChinese, 1, 0, -1),
            kResultSuccess);
  EXPECT_EQ(user_->wordCount(), words);
  navigation.selected = -1;
  ASSERT_EQ(prediction_->addCjkUserWord(u"ni", 2, codes, lengths, kChinese, 1, 0, -1),
            kResultSuccess);
  EXPECT_EQ(user_->wordCount(), words + 1);
  // The fake is a local of this test and the core outlives it, so the pointer must be taken back.
  prediction_->navigation().attachNaviWordDatabase(nullptr);
}

// Words too long for the converter are not looked for; shorter ones reach the converter, which
// this core does not have.
TEST_F(CoreCjkWordsTest, LearningAWordAsksTheConverterOnlyForWordsItCanHold) {
  // The kNoConverter result is the sign that a word got past the length gate, and success that it
  // stopped there. Each language is tried on both sides of its limit: 6 and 7 for Chinese, 20 and
  // 21 for Japanese.
  const uint8_t lengths[] = {1, 0};
  struct Case {
    const char* name;
    uint8_t language;
    size_t characters;
    EngineResult result;
  } cases[] = {
      {"a Chinese word of 6 characters", kChinese, 6, kNoConverter},
      {"a Chinese word of 7 characters", kChinese, 7, kResultSuccess},
      {"a Japanese word of 20 characters", kJapanese, 20, kNoConverter},
      {"a Japanese word of 21 characters", kJapanese, 21, kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    language(c.language, {u"中"});
    const std::u16string word(c.characters, u'中');
    // Starts at a value the call would not leave, so the 0 expected afterwards shows that the
    // output is written on both paths, also when the converter is missing.
    int32_t known = 5;
    EXPECT_EQ(core_.learnCjkWord(u"zhong", 5, lengths, word.c_str(), &known), c.result);
    EXPECT_EQ(known, 0);
  }
  int32_t known = 0;
  EXPECT_EQ(core_.learnCjkWord(nullptr, 0, lengths, u"中", &known), 110);
  EXPECT_EQ(core_.learnCjkWord(u"zhong", 5, nullptr, u"中", &known), 110);
  EXPECT_EQ(core_.learnCjkWord(u"zhong", 5, lengths, nullptr, &known), 110);
  // No terminator is found within kWordTextUnits units, so measuring fails with its own result 5.
  // The length gate's success, which 7 or more Chinese characters would give, must not hide it.
  const std::u16string endless(kWordTextUnits, u'中');
  EXPECT_EQ(core_.learnCjkWord(u"zhong", 5, lengths, endless.c_str(), &known), 5)
      << "characters that cannot be measured";
}

}  // namespace
