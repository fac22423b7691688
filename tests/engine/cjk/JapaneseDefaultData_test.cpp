// The Japanese data set of the default data set, as the converter reads it: romaji splits into
// the RJ set's segments, readings convert through the KN set, and every numeral form the
// converter makes is a word of jpnjp.vqd.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SegmentTexts.h"
#include "WordId.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMTestContext.h"

namespace {

// The converter loaded in the romaji mode over the default Japanese set.
class DefaultJapanese : public testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = IME_JAPANESE_DATA_DIR;
    ASSERT_EQ(dictionary_.open((folder + "/Dictionaries/jpnjp.vqd").c_str()), kResultSuccess);
    ASSERT_EQ(converter_.setUp(kInputTypeJapanese, NarrowString(folder.c_str()), kLanguageJapanese),
              kResultSuccess);
    converter_.setDictionary(&dictionary_);
    ASSERT_EQ(converter_.loadData(), kResultSuccess);
    ASSERT_TRUE(converter_.hasKanaTables());
    // Written with the dictionary beside it and the engine's weights, the cost table is taken.
    ASSERT_TRUE(converter_.costs().loaded());
  }

  std::u16string wordText(uint32_t index) {
    char16_t text[kWordBufferUnits] = {};
    if (dictionary_.getWord(makeWordId(index, kLanguageJapanese), text, nullptr) !=
        kResultSuccess) {
      return u"?";
    }
    return text;
  }

  std::vector<std::u16string> texts(const WordCandidateList& list) {
    std::vector<std::u16string> out;
    for (const WordCandidate& candidate : list) {
      std::u16string text;
      for (uint8_t i = 0; i < candidate.unitCount; ++i) text += wordText(candidate.unitIds[i]);
      out.push_back(text);
    }
    return out;
  }

  bool isWord(const std::u16string& text) {
    WordId id = 0;
    return dictionary_.findWord(text.c_str(), &id) == kResultSuccess && id != 0;
  }

  // The engine reads its data files with the system context's byte-order flag set.
  zomtest::ScopedSystemContext context_;
  CompressedDictionary dictionary_;
  JapaneseConverter converter_;
};

TEST_F(DefaultJapanese, RomajiSplitsAndReadsAsKana) {
  struct Case {
    std::u16string typed;
    std::vector<std::u16string> segments;
    std::u16string hiragana, katakana;
  };
  const Case cases[] = {
      {u"toukyou", {u"to", u"u", u"kyo", u"u"}, u"とうきょう", u"トウキョウ"},
      // A doubled consonant is one segment with a small tsu in front.
      {u"kka", {u"kka"}, u"っか", u"ッカ"},
      {u"kitte", {u"ki", u"tte"}, u"きって", u"キッテ"},
      {u"matcha", {u"ma", u"tcha"}, u"まっちゃ", u"マッチャ"},
      {u"shinnbunn", {u"shi", u"nn", u"bu", u"nn"}, u"しんぶん", u"シンブン"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
    SegmentArray split;
    ASSERT_EQ(converter_.splitSyllables(c.typed.c_str(), c.typed.size(), &split, kRomajiSet),
              kResultSuccess);
    EXPECT_EQ(segmentTexts(split), c.segments);
    InputRecord record;
    setSegments(&record, c.segments);
    EXPECT_EQ(converter_.buildKanaReading(&record, 0, false), kResultSuccess);
    EXPECT_EQ(std::u16string(record.kanaReading), c.hiragana);
    EXPECT_EQ(std::u16string(record.displayReading), c.katakana);
  }
}

// Romaji as people type it, split and read as the session reads it while typing: marks and
// symbols take their Japanese or full-width form, digits and spaces stay as typed, and every
// letter after any of them still becomes kana. The typed spelling rebuilt from the reading gives
// back every key, whether or not the reading cache has learned its kana yet.
TEST_F(DefaultJapanese, TypedRomajiReadsAsKanaAroundMarksDigitsAndSpaces) {
  struct Case {
    const char* what;
    std::u16string typed;
    std::u16string hiragana, katakana;
  };
  const Case cases[] = {
      {"long vowel mark", u"ra-menn", u"らーめん", u"ラーメン"},
      {"long vowel mark before a waiting n", u"ra-men", u"らーめn", u"ラーメn"},
      {"long vowel mark at the end", u"ko-hi-", u"こーひー", u"コーヒー"},
      {"comma", u"samui,ne", u"さむい、ね", u"サムイ、ネ"},
      {"period", u"hai.", u"はい。", u"ハイ。"},
      {"question mark", u"nani?", u"なに？", u"ナニ？"},
      {"exclamation mark", u"sugoi!", u"すごい！", u"スゴイ！"},
      {"marks one after another", u"e?!", u"え？！", u"エ？！"},
      {"leading symbol", u"(samui", u"（さむい", u"（サムイ"},
      {"brackets", u"[hai]", u"「はい」", u"「ハイ」"},
      {"symbol inside", u"samui;ne", u"さむい；ね", u"サムイ；ネ"},
      {"middle dot", u"wa/ka", u"わ・か", u"ワ・カ"},
      {"wave dash", u"ne~", u"ね〜", u"ネ〜"},
      {"at sign", u"tarou@mairu", u"たろう＠まいる", u"タロウ＠マイル"},
      {"colon", u"ji:", u"じ：", u"ジ："},
      {"digits keep their width", u"3jini", u"3じに", u"3ジニ"},
      {"a comma groups digits", u"2,000kai", u"2,000かい", u"2,000カイ"},
      {"a period splits digits", u"3.5", u"3.5", u"3.5"},
      {"a comma after a word", u"1ko,2ko", u"1こ、2こ", u"1コ、2コ"},
      {"space", u"kyou ha", u"きょう は", u"キョウ ハ"},
      {"v row", u"vavivuvevo", u"ゔぁゔぃゔゔぇゔぉ", u"ヴァヴィヴヴェヴォ"},
      {"w row of loanwords", u"wiwe", u"うぃうぇ", u"ウィウェ"},
      {"old wi and we", u"wyiwye", u"ゐゑ", u"ヰヱ"},
      {"n before a mark", u"kan,", u"かん、", u"カン、"},
      {"apostrophe after n", u"kan'i", u"かんい", u"カンイ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputRecord record;
    ASSERT_EQ(
        converter_.splitSyllables(c.typed.c_str(), c.typed.size(), &record.segments, kRomajiSet),
        kResultSuccess);
    std::u16string joined;
    for (const std::u16string& segment : segmentTexts(record.segments)) joined += segment;
    EXPECT_EQ(joined, c.typed);
    for (const uint8_t learn : {0, 1}) {
      converter_.readingCache().clear();
      converter_.buildKanaReading(&record, learn, false);
      EXPECT_EQ(std::u16string(record.kanaReading), c.hiragana);
      EXPECT_EQ(std::u16string(record.displayReading), c.katakana);
      EXPECT_EQ(std::u16string(record.mappedReading), c.typed) << int{learn};
    }
  }
}

TEST_F(DefaultJapanese, ReadingsConvertToTheirWords) {
  struct Case {
    std::vector<std::u16string> segments;
    std::u16string word;
  };
  const Case cases[] = {
      {{u"to", u"u", u"kyo", u"u"}, u"東京"},
      {{u"ni", u"ho", u"nn"}, u"日本"},
      {{u"ka", u"n", u"ji"}, u"漢字"},
      // A final n is taken as ん once the reading is converted.
      {{u"ho", u"n"}, u"本"},
      {{u"shi", u"n", u"ka", u"n", u"se", u"n"}, u"新幹線"},
  };
  for (const Case& c : cases) {
    InputRecord record;
    setSegments(&record, c.segments);
    WordCandidateList predictions, conversions, user;
    uint8_t more = 0, longMatch = 0;
    ASSERT_EQ(converter_.buildCandidates(&record, &predictions, &conversions, &user, &more, 1, 0,
                                         kLanguageJapanese, 0, &longMatch, 0, 0, 1, 0, 1, 20),
              kResultSuccess);
    const std::vector<std::u16string> converted = texts(conversions);
    EXPECT_NE(std::find(converted.begin(), converted.end(), c.word), converted.end())
        << std::u16string(record.kanaReading).size();
    for (const WordCandidate& candidate : conversions) {
      EXPECT_EQ(candidate.dictionaryId, kLanguageJapanese);
    }
  }
}

TEST_F(DefaultJapanese, NumberReadingsGiveTheirSevenForms) {
  WordCandidateList list;
  ASSERT_EQ(converter_.readingToNumberCandidates(u"にせんにじゅう", &list), kResultSuccess);
  std::vector<std::u16string> made = texts(list);
  // Each form is inserted in front of the ones before it.
  std::reverse(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::u16string>{u"2020", u"２０２０", u"２，０２０", u"2‚020",
                                               u"弐千弐拾", u"二千二十", u"二〇二〇"}));
}

TEST_F(DefaultJapanese, EveryNumeralFormIsADictionaryWord) {
  for (const auto& [digits, kanji] : converter_.numeralTable()) {
    EXPECT_TRUE(isWord(std::u16string(1, kanji))) << static_cast<uint32_t>(kanji);
    for (char16_t digit : digits) EXPECT_TRUE(isWord(std::u16string(1, digit)));
  }
  for (const char16_t* separator : {u"，", u"‚"}) EXPECT_TRUE(isWord(separator));
}

}  // namespace
