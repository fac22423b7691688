// English words in Pinyin input: when the English sub-dictionary and its context model load, what
// a failure of either leaves behind, and the English words offered for a typed word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "EnglishWordFiles.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

using namespace cjktest;

using englishwords::kEnglishId;

// Sorted: entry index = position + 1.
const englishwords::WordCounts kEnglishWords = {
    {u"apple", 50}, {u"he", 1},      {u"held", 40}, {u"helix", 5}, {u"hell", 20},
    {u"hello", 90}, {u"helmet", 30}, {u"help", 80}, {u"zoo", 10},
};

void writeEnglishDictionary(const ChineseConverter& converter) {
  ASSERT_NO_FATAL_FAILURE(englishwords::writeDictionary(converter.dataDirectory(), kEnglishWords));
}

// A damaged model is cut to half its length.
void writeEnglishContext(const ChineseConverter& converter, bool damaged = false) {
  std::vector<uint8_t> image = englishwords::contextImage(kEnglishWords);
  if (damaged) image.resize(image.size() / 2);
  ASSERT_NO_FATAL_FAILURE(englishwords::writeContextImage(converter.dataDirectory(), image));
}

uint32_t idOf(const std::u16string& word) {
  for (size_t i = 0; i < kEnglishWords.size(); ++i) {
    if (kEnglishWords[i].first == word) return makeWordId(static_cast<uint32_t>(i + 1), kEnglishId);
  }
  return 0;
}

class ChineseEnglishWords : public ::testing::Test {
 protected:
  zomtest::ScopedSystemContext context_;
  std::unique_ptr<LoadedSet> pinyin_ = pinyinSet();
  ChineseConverter& converter_ = pinyin_->converter;
};

TEST_F(ChineseEnglishWords, MixingLoadsInPinyinWithTheFlagSet) {
  writeEnglishDictionary(converter_);
  writeEnglishContext(converter_);
  EXPECT_EQ(converter_.setEnglishMix(0), kResultSuccess);
  EXPECT_EQ(converter_.englishDictionary(), nullptr);
  EXPECT_EQ(converter_.isEnglishMixActive(), 0u);
  EXPECT_EQ(converter_.setEnglishMix(1), kResultSuccess);
  EXPECT_NE(converter_.englishDictionary(), nullptr);
  EXPECT_NE(converter_.englishContext(), nullptr);
  EXPECT_EQ(converter_.isEnglishMixActive(), 1u);
  // A change of type drops the English data.
  EXPECT_EQ(converter_.loadLanguage(kInputTypeZhuyin, kLanguageSimplifiedChinese), kResultSuccess);
  EXPECT_EQ(converter_.englishDictionary(), nullptr);
  EXPECT_EQ(converter_.englishContext(), nullptr);
  EXPECT_EQ(converter_.isEnglishMixActive(), 0u);
}

TEST_F(ChineseEnglishWords, AFailedPieceLeavesMixingOffAndIsTriedAgain) {
  struct Case {
    const char* name;
    bool dictionary;
    bool context;
    bool damagedContext;
  };
  const Case cases[] = {
      {"no dictionary", false, true, false},
      {"no context model", true, false, false},
      {"a damaged context model", true, true, true},
  };
  for (const Case& c : cases) {
    auto set = pinyinSet();
    ChineseConverter& converter = set->converter;
    if (c.dictionary) writeEnglishDictionary(converter);
    if (c.context) writeEnglishContext(converter, c.damagedContext);
    EXPECT_EQ(converter.setEnglishMix(1), kResultSuccess) << c.name;
    EXPECT_EQ(converter.englishDictionary(), nullptr) << c.name;
    EXPECT_EQ(converter.englishContext(), nullptr) << c.name;
    EXPECT_EQ(converter.isEnglishMixActive(), 0u) << c.name;
    // Once the files are whole, the next attempt loads both.
    writeEnglishDictionary(converter);
    writeEnglishContext(converter);
    EXPECT_EQ(converter.setEnglishMix(1), kResultSuccess) << c.name;
    EXPECT_EQ(converter.isEnglishMixActive(), 1u) << c.name;
  }
  auto set = pinyinSet();
  EXPECT_NE(set->converter.loadEnglishDictionary(), kResultSuccess);
  EXPECT_EQ(set->converter.englishDictionary(), nullptr);
  writeEnglishDictionary(set->converter);
  ASSERT_EQ(set->converter.loadEnglishDictionary(), kResultSuccess);
  EXPECT_EQ(set->converter.loadEnglishContext(), kResultNoForm);
}

TEST_F(ChineseEnglishWords, TheTypedWordFirstAndAtMostFiveWords) {
  writeEnglishDictionary(converter_);
  writeEnglishContext(converter_);
  ASSERT_EQ(converter_.setEnglishMix(1), kResultSuccess);
  struct Case {
    const char16_t* typed;
    std::vector<std::u16string> words;
  };
  const Case cases[] = {
      // hello is the best of its own range: listed once, first.
      {u"hello", {u"hello"}},
      {u"hell", {u"hell", u"hello"}},
      // Not a word: the five best of the range by count.
      {u"hel", {u"hello", u"help", u"held", u"helmet", u"hell"}},
      // A word itself with a weak count still comes first; five in all.
      {u"he", {u"he", u"hello", u"help", u"held", u"helmet"}},
      {u"q", {}},
  };
  for (const Case& c : cases) {
    const std::u16string typed = c.typed;
    std::vector<uint32_t> ids = {7};
    converter_.predictEnglishWords(typed.c_str(), typed.size(), &ids);
    std::vector<uint32_t> expected;
    for (const std::u16string& w : c.words) expected.push_back(idOf(w));
    EXPECT_EQ(ids, expected) << std::string(typed.begin(), typed.end());
  }
  char16_t text[kPhraseTextCapacity] = {};
  uint8_t attribute = 0;
  EXPECT_EQ(converter_.englishWordText(idOf(u"help"), text, &attribute), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"help");
  std::vector<uint32_t> ids;
  EXPECT_EQ(converter_.predictEnglishWords(nullptr, 1, &ids), kResultNotServed);
  EXPECT_EQ(converter_.predictEnglishWords(u"he", 0, &ids), kResultNotServed);
}

}  // namespace
