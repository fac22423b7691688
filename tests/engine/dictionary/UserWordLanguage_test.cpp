// Which language's next words a user word may be, told by its script, and the readings that are
// no word of any language: refused when added, left out of a word file when it is read.
#include "engine/dictionary/UserWordLanguage.h"

#include <gtest/gtest.h>

#include <string>

#include "Hangul.h"
#include "UserDictionaryFixtures.h"

namespace usertest {
namespace {

// Language ids passed to the calls under test. The tests also use two bare numbers as dictionary
// languages: 83 is accepted for Korean and 68 for Taiwan, so a dictionary's id need not equal the
// id of the language in use.
constexpr uint8_t kKorean = 66;
constexpr uint8_t kJapanese = 67;
constexpr uint8_t kTaiwan = 69;
constexpr uint8_t kEnglish = 2;

struct FitCase {
  const char* name;
  std::u16string text;
  bool korean, japanese, chinese, english;
};

TEST(UserWordLanguage, AWordFitsTheLanguagesOfItsScript) {
  // The four flags are the expected answers for Korean, Japanese, Taiwan and English, in that
  // order. Han text fits both Japanese and Taiwan, while a single kana narrows it to Japanese. The
  // digit in the last row is enough to make a hangul word fit none of the four.
  const FitCase cases[] = {
      {"hangul", u"고마워요", true, false, false, false},
      {"latin", u"zzzq", false, true, true, true},
      {"kana", u"よって", false, true, false, false},
      {"kanji with kana", u"寄って", false, true, false, false},
      {"han", u"我到了", false, true, true, false},
      {"zhuyin keys", u"ㄨㄛˇㄉㄠˋ", false, false, true, false},
      {"hangul with a digit", u"3시", false, false, false, false},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(userWordFitsLanguage(c.text.data(), c.text.size(), kKorean), c.korean);
    EXPECT_EQ(userWordFitsLanguage(c.text.data(), c.text.size(), kJapanese), c.japanese);
    EXPECT_EQ(userWordFitsLanguage(c.text.data(), c.text.size(), kTaiwan), c.chinese);
    EXPECT_EQ(userWordFitsLanguage(c.text.data(), c.text.size(), kEnglish), c.english);
    // Language 0 puts no limit on the word: even the row that fits none of the four languages
    // passes here.
    EXPECT_TRUE(userWordFitsLanguage(c.text.data(), c.text.size(), 0));
  }
}

TEST(UserWordLanguage, ADictionaryWordIsOfferedInItsScriptFamilyOnly) {
  EXPECT_TRUE(dictionaryFitsLanguage(83, kKorean));
  EXPECT_FALSE(dictionaryFitsLanguage(kJapanese, kKorean));
  EXPECT_FALSE(dictionaryFitsLanguage(kEnglish, kKorean));
  EXPECT_TRUE(dictionaryFitsLanguage(68, kTaiwan));
  EXPECT_FALSE(dictionaryFitsLanguage(kKorean, kEnglish));
}

// The returned string is built up to the first zero unit, so the decomposed text and its
// terminator must fit in the buffer.
std::u16string storedJamo(const std::u16string& text) {
  char16_t jamo[kUserKoreanDecomposeUnits];
  hangulDecomposeSyllables(text.c_str(), jamo);
  return jamo;
}

TEST(UserWordLanguage, TheKeysOfAReadingAreNoWord) {
  // Jamo alone do not make a reading: those that join into whole syllables are a stored word, and
  // one vowel left over after them turns the same text into a reading.
  const struct {
    const char* name;
    std::u16string text;
    bool reading;
  } cases[] = {
      {"zhuyin keys with tones", u"ㄨㄛˇㄉㄠˋㄌㄜ˙", true},
      {"a tone mark after a word", u"我ˇ", true},
      {"bare jamo", u"ㅋㅋ", true},
      {"a word stored in jamo", storedJamo(u"고마워요"), false},
      {"a word and a jamo left over", storedJamo(u"고마워") + u"ㅏ", true},
      {"kana", u"よって", false},
      {"latin", u"zzzq", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isTypedReading(c.text.data(), c.text.size()), c.reading) << c.name;
  }
}

TEST(UserWordLanguage, AReadingIsRefusedAndLeftOutOfTheWordFile) {
  UserFiles files;
  auto dictionary = files.open();
  WordId id = 0;
  EXPECT_EQ(dictionary->addWordText(u"ㄨㄛˇㄉㄠˋ", &id, 0), kResultRefused);
  EXPECT_EQ(dictionary->addWordText(u"고마워요", &id, 0), kResultSuccess);
  // The refused reading left no entry behind, so only the Korean word is counted.
  EXPECT_EQ(dictionary->wordCount(), 1u);

  Contents contents;
  contents.lastWordId = 3;
  // Word 2 is a reading and is dropped on load; words 1 and 3 keep their order around the gap.
  contents.first = {{1, u"zzzq"}, {2, u"ㄨㄛˇㄉㄠˋ"}, {3, storedJamo(u"고마워요"), 0x20}};
  auto loaded = files.load(contents);
  EXPECT_EQ(texts(loaded->wordsById()),
            (std::vector<std::u16string>{u"zzzq", storedJamo(u"고마워요")}));
  // Written again without it.
  EXPECT_EQ(loaded->save(), kResultSuccess);
  // Both remaining words come back, so the save kept the Latin word and the one in jamo.
  auto again = files.open();
  EXPECT_EQ(again->wordCount(), 2u);
}

TEST(UserWordLanguage, TheUserStoreOffersOnlyTheWordsOfTheLanguageInUse) {
  UserFiles files;
  auto dictionary = files.open();
  WordId korean = 0, latin = 0;
  ASSERT_EQ(dictionary->addWordText(u"고마워요", &korean, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWordText(u"zzzq", &latin, 0), kResultSuccess);
  // Until a language is set, the Latin word is on offer.
  EXPECT_TRUE(dictionary->offersInLanguage(latin));
  dictionary->setOfferedLanguage(kKorean);
  EXPECT_TRUE(dictionary->offersInLanguage(korean));
  EXPECT_FALSE(dictionary->offersInLanguage(latin));
  // Changing the language only changes the answer: the Latin word hidden under Korean is offered
  // again, without being added a second time.
  dictionary->setOfferedLanguage(kEnglish);
  EXPECT_FALSE(dictionary->offersInLanguage(korean));
  EXPECT_TRUE(dictionary->offersInLanguage(latin));
}

}  // namespace
}  // namespace usertest
