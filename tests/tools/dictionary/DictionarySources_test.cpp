// The word sources of the default dictionaries, on small word lists laid out as Debian's.
#include "dictionary/DictionarySources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDir.h"

namespace dictionaryfile {
namespace {

const SourceWord* find(const SourceWords& words, const std::u16string& stored) {
  const auto it = std::find_if(words.words.begin(), words.words.end(),
                               [&](const SourceWord& w) { return w.stored == stored; });
  return it == words.words.end() ? nullptr : &*it;
}

TEST(DictionarySourcesTest, EnglishAttributeFollowsTheCaseOfTheLetters) {
  const struct {
    std::u16string spelling;
    uint8_t attribute;
  } cases[] = {
      {u"house", 0x02},        {u"don't", 0x02},
      {u"'tis", 0x02},         {u"3d", 0x02},
      {u"Paris", 0x01},        {u"I", 0x01},
      {u"O'Neill", 0x06},      {u"NASA", 0x80},
      {u"AT&T", 0x80},         {u"McDonald", 0x06},
      {u"iPhone", 0x06},       {u"\u00c9cole", 0x01},
      {u"\u00e6sthete", 0x42}, {u"\u0152DIPUS", 0x80 | 0x40},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(englishCaseAttribute(c.spelling), c.attribute) << encodeUtf8(c.spelling);
  }
}

class ScowlTest : public ::testing::Test {
 protected:
  DictionaryDescription description() const {
    DictionaryDescription d;
    d.source = WordSourceKind::kScowl;
    d.sourcePath = dir_.path().string();
    d.lists = {"english-words", "english-upper"};
    d.levels = {{10, 5000}, {20, 2000}, {50, 200}};
    d.excludedEndings = {u"'s"};
    d.keptWords = {u"it's"};
    return d;
  }
  test::TempDir dir_;
};

TEST_F(ScowlTest, FoldsCaseKeepingTheLowerCaseSpellingAndTheCommonestLevel) {
  dir_.write("english-words.10", "the\nbill\nit's\n");
  dir_.write("english-words.20", "caf\xC3\xA9\ndog's\n");
  dir_.write("english-upper.20", "US\nUs\nParis\nParis's\n");
  dir_.write("english-upper.50", "Bill\nBILL\nus\nNASA\n");
  dir_.write("english-words.95", "zymurgy\n");  // a level the description does not take
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readScowlWords(description(), &words, error)) << error;
  EXPECT_EQ(words.filesRead.size(), 4u);
  ASSERT_EQ(words.words.size(), 7u) << "the bill it's café us paris nasa";
  const SourceWord* bill = find(words, u"bill");
  ASSERT_NE(bill, nullptr);
  EXPECT_EQ(bill->spelling, u"bill");
  EXPECT_EQ(bill->attribute, 0x02);
  EXPECT_EQ(bill->count, 5000u);
  const SourceWord* us = find(words, u"us");
  ASSERT_NE(us, nullptr);
  EXPECT_EQ(us->spelling, u"us") << "lower case wins over capitals and capital first";
  EXPECT_EQ(us->count, 2000u) << "the commonest level of the folded spellings";
  EXPECT_EQ(find(words, u"paris")->attribute, 0x01);
  EXPECT_EQ(find(words, u"nasa")->attribute, 0x80);
  EXPECT_EQ(find(words, u"nasa")->spelling, u"NASA");
  EXPECT_NE(find(words, u"caf\u00e9"), nullptr);
  EXPECT_EQ(find(words, u"dog's"), nullptr) << "possessives are left out";
  EXPECT_NE(find(words, u"it's"), nullptr) << "a word kept although it ends like them";
  EXPECT_EQ(find(words, u"zymurgy"), nullptr);
}

// The short words of the rarer levels are letters, symbols and clipped forms: each limit leaves
// the words up to its length out of the levels above its own, and the limits hold together.
TEST_F(ScowlTest, ShortWordsComeOnlyFromTheLevelsTheirLimitsAllow) {
  dir_.write("english-words.10", "a\nto\nthe\n");
  dir_.write("english-words.20", "t\nhi\nfun\n");
  dir_.write("english-upper.50", "B\nTh\nZen\nNASA\n");
  DictionaryDescription d = description();
  d.shortWordLimits = {{1, 10}, {2, 20}};
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readScowlWords(d, &words, error)) << error;
  for (const char16_t* kept : {u"a", u"to", u"the", u"hi", u"fun", u"zen", u"nasa"})
    EXPECT_NE(find(words, kept), nullptr) << encodeUtf8(kept);
  for (const char16_t* leftOut : {u"t", u"b", u"th"})
    EXPECT_EQ(find(words, leftOut), nullptr) << encodeUtf8(leftOut);
}

// SCOWL lists you'll at a level of its own, rarer than yours: a contraction counts at least as
// much as the word it shortens, and never less than its own level.
TEST_F(ScowlTest, AContractionCountsAtLeastAsMuchAsTheWordItShortens) {
  dir_.write("english-words.10", "you\nhad\nyours\ndon't\n");
  dir_.write("english-words.20", "do\n");
  dir_.write("english-upper.10", "I\n");
  dir_.write("english-words.50", "you'll\nhadn't\ndon't\nne'er\nI'll\nshan't\n");
  DictionaryDescription d = description();
  d.preferredSpellings = {u"I"};
  d.contractionEndings = {u"n't", u"'ll"};
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readScowlWords(d, &words, error)) << error;
  const struct {
    const char16_t* word;
    uint32_t count;
  } cases[] = {
      {u"you'll", 5000},
      {u"hadn't", 5000},
      {u"i'll", 5000},
      // don't keeps its own level, commoner than do's; ne'er has no listed ending, and "sha" is
      // no word of the lists.
      {u"don't", 5000},
      {u"ne'er", 200},
      {u"shan't", 200},
  };
  for (const auto& c : cases) {
    const SourceWord* word = find(words, c.word);
    ASSERT_NE(word, nullptr) << encodeUtf8(c.word);
    EXPECT_EQ(word->count, c.count) << encodeUtf8(c.word);
  }
}

// The pronoun I is also listed as the letter i: the description's spelling wins over lower case.
TEST_F(ScowlTest, APreferredSpellingWinsOverLowerCase) {
  dir_.write("english-words.10", "the\n");
  dir_.write("english-upper.20", "I\nUS\n");
  dir_.write("english-words.50", "i\nus\n");
  DictionaryDescription d = description();
  d.preferredSpellings = {u"I"};
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readScowlWords(d, &words, error)) << error;
  ASSERT_NE(find(words, u"i"), nullptr);
  EXPECT_EQ(find(words, u"i")->spelling, u"I");
  EXPECT_EQ(find(words, u"i")->attribute, 0x01);
  EXPECT_EQ(find(words, u"us")->spelling, u"us") << "only the listed spelling is preferred";
}

// The sentence-start marker is added as it stands (upper case, which lower-cased typing never
// reaches), below every listed word; a word the lists hold already is not added twice.
TEST_F(ScowlTest, DescribedWordsAreAddedAsTheyStand) {
  dir_.write("english-words.10", "the\n");
  dir_.write("english-upper.20", "I\nUS\n");
  dir_.write("english-words.50", "us\n");
  DictionaryDescription d = description();
  d.addedWords = {u"XXY", u"the"};
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readScowlWords(d, &words, error)) << error;
  addDescribedWords(d, &words);
  ASSERT_EQ(words.words.size(), 4u);
  const SourceWord* marker = find(words, u"XXY");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->spelling, u"XXY");
  EXPECT_EQ(marker->count, 1u);
  EXPECT_EQ(find(words, u"xxy"), nullptr);
  EXPECT_GT(find(words, u"the")->count, 1u);
}

TEST_F(ScowlTest, RefusesAMissingListOrLevelAndMalformedText) {
  dir_.write("english-words.10", "the\n");
  dir_.write("english-upper.20", "US\n");
  SourceWords words;
  std::string error;
  EXPECT_FALSE(readScowlWords(description(), &words, error));
  EXPECT_NE(error.find("level 50"), std::string::npos) << error;

  DictionaryDescription missingList = description();
  missingList.lists.push_back("english-contractions");
  missingList.levels.pop_back();
  EXPECT_FALSE(readScowlWords(missingList, &words, error));
  EXPECT_NE(error.find("english-contractions"), std::string::npos) << error;

  dir_.write("english-upper.50", "Bad\xFF\n");
  EXPECT_FALSE(readScowlWords(description(), &words, error));
  EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
}

TEST(DictionarySourcesTest, KoreanEntriesAreComposedFilteredAndStoredAsJamo) {
  test::TempDir dir;
  // 한국 in conjoining jamo (with trailing consonants), 가 (no trailing), a phrase with a blank,
  // a word with a digit, 가 again under other flags, and a leading consonant without a vowel.
  const std::string dic =
      "6\n"
      "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8/10\n"
      "\xE1\x84\x80\xE1\x85\xA1/25\n"
      "\xE1\x84\x80\xE1\x85\xA1 \xE1\x84\x80\xE1\x85\xA1/10\n"
      "1\xE1\x84\x80\xE1\x85\xA1/30\n"
      "\xE1\x84\x80\xE1\x85\xA1/67\n"
      "\xE1\x84\x80\n";
  DictionaryDescription description;
  description.sourcePath = dir.write("ko.dic", dic).string();
  description.count = 10;
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readHunspellKoreanWords(description, &words, error)) << error;
  ASSERT_EQ(words.words.size(), 2u);
  EXPECT_EQ(words.skipped, 3u);
  const SourceWord* korea = find(words, u"\u314e\u314f\u3134\u3131\u315c\u3131");
  ASSERT_NE(korea, nullptr);
  EXPECT_EQ(korea->spelling, u"\ud55c\uad6d");
  EXPECT_EQ(korea->count, 10u);
  EXPECT_EQ(korea->attribute, 0);
  EXPECT_NE(find(words, u"\u3131\u314f"), nullptr);
}

TEST(DictionarySourcesTest, KoreanWordsTooLongOnceDecomposedAreLeftOut) {
  test::TempDir dir;
  // 뷁 decomposes into five jamo (ㅂ ㅜ ㅔ ㄹ ㄱ): 51 of them make 255 units.
  std::string longest = "1\n";
  for (int i = 0; i < 51; ++i) longest += "\xE1\x84\x87\xE1\x85\xB0\xE1\x86\xB0";
  DictionaryDescription description;
  description.sourcePath = dir.write("ko.dic", longest + "\n").string();
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readHunspellKoreanWords(description, &words, error)) << error;
  EXPECT_TRUE(words.words.empty());
  EXPECT_EQ(words.skipped, 1u);
}

// Forms join the hunspell words stored as jamo with their own counts; a form that is an entry
// already raises its count, never lowers it; a line without a count is refused.
TEST(DictionarySourcesTest, KoreanFormsJoinTheWordsWithTheirCounts) {
  test::TempDir dir;
  SourceWords words;
  words.words.push_back({u"\u314e\u314f\u3134\u3131\u315c\u3131", u"\ud55c\uad6d", 0, 10});
  words.words.push_back({u"\u3131\u314f", u"\uac00", 0, 30});
  // 한국에 (new), 한국 (raised to 20), 가 (kept at 30), ABC and 가x (not Hangul: skipped), XXE가
  // (capitals before the syllables, stored as they are).
  const std::string forms =
      "\xED\x95\x9C\xEA\xB5\xAD\xEC\x97\x90\t13\n\xED\x95\x9C\xEA\xB5\xAD\t20\n"
      "\xEA\xB0\x80\t12\nABC\t14\n\xEA\xB0\x80x\t5\nXXE\xEA\xB0\x80\t10\n";
  std::string error;
  ASSERT_TRUE(addKoreanForms(dir.write("forms.tsv", forms).string(), &words, error)) << error;
  ASSERT_EQ(words.words.size(), 4u);
  EXPECT_EQ(words.skipped, 2u);
  EXPECT_EQ(words.words[3].stored, u"XXE\u3131\u314f");
  EXPECT_EQ(words.words[0].count, 20u);
  EXPECT_EQ(words.words[1].count, 30u);
  EXPECT_EQ(words.words[2].stored, u"\u314e\u314f\u3134\u3131\u315c\u3131\u3147\u3154");
  EXPECT_EQ(words.words[2].spelling, u"\ud55c\uad6d\uc5d0");
  EXPECT_EQ(words.words[2].count, 13u);
  for (const char* bad : {"\xEA\xB0\x80\n", "\xEA\xB0\x80\tx\n", "\xC3\t1\n"}) {
    EXPECT_FALSE(addKoreanForms(dir.write("bad.tsv", bad).string(), &words, error)) << bad;
  }
}

TEST(DictionarySourcesTest, PlainWordListsKeepTheirTextAndAttributes) {
  test::TempDir dir;
  DictionaryDescription description;
  description.count = 7;
  description.sourcePath = dir.write("words.txt", "Ab\t0x80\nc\n\nd\t1\n").string();
  SourceWords words;
  std::string error;
  ASSERT_TRUE(readPlainWords(description, &words, error)) << error;
  ASSERT_EQ(words.words.size(), 3u);
  EXPECT_EQ(words.words[0].stored, u"Ab");
  EXPECT_EQ(words.words[0].attribute, 0x80);
  EXPECT_EQ(words.words[1].attribute, 0x02);
  EXPECT_EQ(words.words[2].attribute, 0x01);
  EXPECT_EQ(words.words[2].count, 7u);
  for (const char* bad : {"a\t256\n", "a\tx\n", "\xC3\n"}) {
    description.sourcePath = dir.write("bad.txt", bad).string();
    EXPECT_FALSE(readPlainWords(description, &words, error)) << bad;
  }
}

TEST(DictionarySourcesTest, RowsHoldTheAccentedLettersUnderTheirBase) {
  const std::map<char16_t, char16_t> bases = {{u'\u00e9', u'e'},
                                              {u'\u00e8', u'e'},
                                              {u'\u00f1', u'n'},
                                              {u'\u1ec7', u'e'},
                                              {u'\u00c9', u'E'}};
  const std::vector<SourceWord> words = {
      {u"caf\u00e9", u"caf\u00e9", 0x02, 1},
      {u"p\u00e8re", u"p\u00e8re", 0x02, 1},
      {u"\u00e6on", u"\u00e6on", 0x42, 1},
      {u"pi\u00f1ata", u"pi\u00f1ata", 0x02, 1},
  };
  const std::map<char16_t, std::u16string> expected = {
      {u'a', u"\u00e6"}, {u'e', u"\u00e8\u00e9"}, {u'n', u"\u00f1"}};
  EXPECT_EQ(decompositionRows(words, bases), expected);
}

}  // namespace
}  // namespace dictionaryfile
