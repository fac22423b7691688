// Emoji for the words before the cursor, over small files made by the emoji data writer: prefix
// and exact lookups, the phrase, reversed-pair and keyword paths, truncated files and queries too
// long for their buffer.
#include "engine/core/EmojiFinder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "emoji/EmojiDataWriter.h"
#include "support/TempDir.h"

namespace {

constexpr uint16_t kCat = 0xF431;  // U+1F431
constexpr uint16_t kCatWhole = 0xF408;
constexpr uint16_t kTrain = 0xF686;
constexpr uint16_t kHeart = 0x2764;
constexpr uint16_t kRedHeart = 0xF493;
constexpr uint16_t kFire = 0xF525;

std::vector<WideString> wordsOf(std::initializer_list<const char16_t*> texts) {
  std::vector<WideString> words;
  for (const char16_t* text : texts) words.emplace_back(text);
  return words;
}

class EmojiTest : public testing::Test {
 protected:
  void SetUp() override {
    set_.keywords = {"emoji", "絵文字"};
    set_.words = {{"cat", kCat},        {"cattle", kCatWhole},      {"catch", kFire},
                  {"cattle", kCat},     {"caterpillar", kCatWhole}, {"heart", kHeart},
                  {"heart", kRedHeart}, {"train", kTrain},          {"fire", kFire}};
    set_.phrases = {{"cat", kCat},         {"red heart", kRedHeart}, {"heart", kHeart},
                    {"heart fire", kFire}, {"heart on fire", kFire}, {"cat face", kCat}};
    ASSERT_TRUE(writeEmojiData(path(), set_));
    clearStatusQueue();
  }
  std::string path() const { return (dir_.path() / "default.emj").string(); }
  std::vector<uint16_t> find(std::initializer_list<const char16_t*> texts) {
    std::vector<uint16_t> values = {1};
    EXPECT_EQ(finder_.findEmojiForWords(wordsOf(texts), &values), kResultSuccess);
    return values;
  }
  // The values of every key of the trie that begins with the query, in the trie's order.
  static std::vector<uint16_t> inTrieOrder(const SuccinctTrie& trie,
                                           const std::vector<std::vector<uint16_t>>& table,
                                           const std::string& query) {
    std::vector<uint16_t> values;
    TrieCursor cursor;
    cursor.setQuery(query.data(), query.size());
    while (trie.predictiveSearch(cursor)) {
      for (uint16_t value : table[cursor.key().id()]) {
        if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
      }
    }
    return values;
  }

  test::TempDir dir_;
  EmojiDataSet set_;
  EmojiFinder finder_;
};

TEST_F(EmojiTest, OneWordGivesTheValuesOfEveryKeyItBeginsOnceInTrieOrder) {
  ASSERT_EQ(finder_.loadEmojiData(path().c_str()), kResultSuccess);
  const EmojiTables& tables = finder_.tables();
  std::vector<uint16_t> expected = inTrieOrder(tables.wordTrie, tables.wordTable, "cat");
  for (uint16_t value : inTrieOrder(tables.phraseTrie, tables.phraseTable, "cat")) {
    if (std::find(expected.begin(), expected.end(), value) == expected.end())
      expected.push_back(value);
  }
  EXPECT_EQ(find({u"Cat"}), expected);
  EXPECT_EQ(expected.size(), 3u) << "cat, cattle, catch and caterpillar share three values";
}

// The words are given with the word before the cursor first.
TEST_F(EmojiTest, PhrasesKeywordsAndTheReversedPair) {
  ASSERT_EQ(finder_.loadEmojiData(path().c_str()), kResultSuccess);
  struct Case {
    const char* name;
    std::vector<WideString> words;
    std::vector<uint16_t> values;
  } cases[] = {
      // "red heart" is a phrase: its values come from the prefix search of the combined text,
      // then those of the words, the word before the cursor by prefix.
      {"a known phrase", wordsOf({u"heart", u"red"}), {kRedHeart, kHeart, kFire}},
      // "fire heart" is no phrase: the words' values, then those of the forward pair "heart
      // fire" moved to the front.
      {"the reversed pair", wordsOf({u"heart", u"fire"}), {kFire, kHeart, kRedHeart}},
      {"a three-word phrase", wordsOf({u"fire", u"on", u"heart"}), {kFire, kHeart, kRedHeart}},
      // "emoji" asks for the emoji of the other words: the phrases beginning with "heart" are
      // moved to the front, one after another.
      {"heart emoji", wordsOf({u"emoji", u"heart"}), {kFire, kHeart, kRedHeart}},
      {"a keyword in Japanese", wordsOf({u"絵文字", u"train"}), {kTrain}},
      {"nothing known", wordsOf({u"xyz", u"qqq"}), {}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> values = {7};
    EXPECT_EQ(finder_.findEmojiForWords(c.words, &values), kResultSuccess) << c.name;
    EXPECT_EQ(values, c.values) << c.name;
  }
}

TEST_F(EmojiTest, AnEmptyListKeepsTheResultAndNothingLoadedFindsNothing) {
  std::vector<uint16_t> values = {9, 8};
  EXPECT_EQ(finder_.findEmojiForWords({}, &values), kResultSuccess);
  EXPECT_EQ(values, (std::vector<uint16_t>{9, 8}));
  EXPECT_EQ(find({u"cat"}), std::vector<uint16_t>{}) << "nothing loaded";
  EXPECT_EQ(finder_.loadEmojiData((dir_.path() / "missing.emj").c_str()), kResultFileOpenFailed);
}

// A query longer than its 255-byte buffer finds nothing, not the key its cut prefix would find.
TEST_F(EmojiTest, AQueryThatDoesNotFitFindsNothing) {
  const std::string longKey(255, 'a');
  set_.words = {{longKey, kCat}};
  set_.phrases = {{longKey, kCat}};
  ASSERT_TRUE(writeEmojiData(path(), set_));
  ASSERT_EQ(finder_.loadEmojiData(path().c_str()), kResultSuccess);
  const std::u16string fits(255, u'a');
  const std::u16string tooLong(256, u'a');
  EXPECT_EQ(find({fits.c_str()}), std::vector<uint16_t>{kCat});
  EXPECT_EQ(find({tooLong.c_str()}), std::vector<uint16_t>{});
}

// Every cut of the file loads without failing and keeps what came before the cut.
TEST_F(EmojiTest, ATruncatedFileKeepsWhatCouldBeRead) {
  const std::string whole = test::readFile(path());
  for (size_t size : {size_t{0}, size_t{9}, whole.size() / 3, whole.size() - 5}) {
    dir_.write("cut.emj", whole.substr(0, size));
    EXPECT_EQ(finder_.loadEmojiData((dir_.path() / "cut.emj").c_str()), kResultSuccess) << size;
    find({u"cat"});
    find({u"emoji", u"heart"});
  }
  dir_.write("cut.emj", whole.substr(0, whole.size() - 1));
  ASSERT_EQ(finder_.loadEmojiData((dir_.path() / "cut.emj").c_str()), kResultSuccess);
  EXPECT_EQ(finder_.tables().wordTable.size(), finder_.tables().wordTrie.numKeys());
  EXPECT_FALSE(find({u"cat"}).empty()) << "the word table came before the cut";
}

TEST(EmojiValueTest, ValuesAndTheirTexts) {
  struct Case {
    uint32_t codePoint;
    bool hasValue;
    uint16_t value;
    std::u16string text;
  } cases[] = {
      {0x1F431, true, 0xF431, u"\U0001F431"},
      {0x1F000, true, 0xF000, u"\U0001F000"},
      {0x1FAFF, true, 0xFAFF, u"\U0001FAFF"},
      {0x2764, true, 0x2764, u"\u2764"},
      {0x1FB00, false, 0, u""},
      {0xF431, false, 0, u""},
      {0xD83D, false, 0, u""},
  };
  for (const Case& c : cases) {
    uint16_t value = 0;
    ASSERT_EQ(emojiValueOf(c.codePoint, &value), c.hasValue) << std::hex << c.codePoint;
    if (!c.hasValue) continue;
    EXPECT_EQ(value, c.value);
    char16_t text[3];
    EXPECT_EQ(emojiValueText(value, text), c.text.size());
    EXPECT_EQ(std::u16string(text), c.text);
  }
}

}  // namespace
