// English words in Pinyin input: when the English sub-dictionary and its context model load, what
// a failure of either leaves behind, and the English words offered for a typed word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryFixtures.h"
#include "support/ContextFileImages.h"

namespace {

using namespace cjktest;

constexpr uint8_t kEnglishId = 101;

// Sorted: entry index = position + 1.
const std::vector<std::pair<std::u16string, uint32_t>> kEnglishWords = {
    {u"apple", 50}, {u"he", 1},      {u"held", 40}, {u"helix", 5}, {u"hell", 20},
    {u"hello", 90}, {u"helmet", 30}, {u"help", 80}, {u"zoo", 10},
};

std::string englishFile(const ChineseConverter& converter, const char* folder, const char* name) {
  const std::filesystem::path dir = std::filesystem::path(converter.dataDirectory()) / folder;
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

void writeEnglishDictionary(const ChineseConverter& converter) {
  dictionarytest::Source source;
  source.header = dictionarytest::header(kEnglishId);
  for (const auto& [word, count] : kEnglishWords) source.words.push_back({word, 0});
  const dictionarytest::Image image = dictionarytest::buildImage(source);
  std::string error;
  ASSERT_TRUE(dictionaryfile::writeDictionaryFile(
      englishFile(converter, "Dictionaries", "engcn.vqd"), image.bytes, 0, &error))
      << error;
}

void writeEnglishContext(const ChineseConverter& converter, bool damaged = false) {
  contexttest::WordFile file;
  file.dictionaryId = kEnglishId;
  for (const auto& [word, count] : kEnglishWords) file.records.push_back({0, count, 0, 0});
  // A dictionary's word cache holds at least 283 records.
  file.records.resize(300);
  std::vector<uint8_t> image = contexttest::wordFileImage(file);
  if (damaged) image.resize(image.size() / 2);
  ASSERT_TRUE(contexttest::writeScrambled(englishFile(converter, "Context", "engcn_0.vqc"), image));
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
