// The kana reading, the conversion candidates and the numeral forms of the Japanese converter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JapaneseConverterFixtures.h"
#include "SegmentTexts.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

using japanesetest::DataSet;
using japanesetest::texts;

// Each row loads a converter in its own mode and compares the result and both readings separately,
// because a row that answers kResultNotFound still fills the readings.
TEST(JapaneseKanaReading, Cases) {
  struct Case {
    const char* what;
    uint32_t mode;
    uint32_t passThrough;
    // True when the reading is built for a conversion, false while the user is still typing.
    bool converting;
    std::vector<std::u16string> segments;
    std::u16string hiragana, katakana;
    EngineResult result;
  };
  // A final n may still grow into na or ni, so while typing it stays a letter and the result is
  // kResultNotFound. A following segment or a conversion settles it as ん: ka, n, ka gives かんか. In
  // kana mode the text stays as typed in every row, but the result still depends on the segments:
  // a final n in a conversion is kResultNotFound, an n in the middle is a success.
  const Case cases[] = {
      {"hiragana and katakana fill",
       kInputTypeJapanese,
       0,
       false,
       {u"to", u"u", u"kyo", u"u"},
       u"とうきょう",
       u"トウキョウ",
       kResultSuccess},
      {"type 256 keeps the typed segments",
       kInputTypeJapaneseKana,
       0,
       false,
       {u"to", u"u"},
       u"tou",
       u"tou",
       kResultSuccess},
      {"n before a segment, 512",
       kInputTypeJapanese,
       0,
       false,
       {u"ka", u"n", u"ka"},
       u"かんか",
       u"カンカ",
       kResultSuccess},
      {"n as the last segment while typing, 512",
       kInputTypeJapanese,
       0,
       false,
       {u"ka", u"n"},
       u"かn",
       u"カn",
       kResultNotFound},
      {"n as the last segment of a conversion, 512",
       kInputTypeJapanese,
       0,
       true,
       {u"ka", u"n"},
       u"かん",
       u"カン",
       kResultSuccess},
      {"n as the last segment of a conversion, 256",
       kInputTypeJapaneseKana,
       0,
       true,
       {u"ka", u"n"},
       u"kan",
       u"kan",
       kResultNotFound},
      {"n before a segment, 256",
       kInputTypeJapaneseKana,
       0,
       false,
       {u"ka", u"n", u"ka"},
       u"kanka",
       u"kanka",
       kResultSuccess},
      {"an unknown segment is copied",
       kInputTypeJapanese,
       0,
       false,
       {u"zz"},
       u"zz",
       u"zz",
       kResultNotFound},
      {"small kana", kInputTypeJapanese, 0, false, {u"ka", u"xa"}, u"かぁ", u"カァ", kResultSuccess},
      {"pass-through gives the typed spelling",
       kInputTypeJapanese,
       1,
       false,
       {u"to", u"u"},
       u"tou",
       u"tou",
       kResultSuccess},
  };
  // The data set is shared by the rows, the converter is not, so neither the mode nor the
  // pass-through setting of one row reaches the next.
  DataSet data;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JapaneseConverter converter;
    ASSERT_EQ(data.load(converter, c.mode), kResultSuccess);
    converter.setPassThrough(c.passThrough);
    InputRecord record;
    setSegments(&record, c.segments);
    EXPECT_EQ(converter.buildKanaReading(&record, 1, c.converting), c.result);
    // Building the string from the array reads up to the first zero unit, so the converter has to
    // terminate both readings.
    EXPECT_EQ(std::u16string(record.kanaReading), c.hiragana);
    EXPECT_EQ(std::u16string(record.displayReading), c.katakana);
  }
}

TEST(JapaneseKanaReading, LookupLimits) {
  DataSet data;
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapanese), kResultSuccess);
  WordCandidateList exact, prefix;
  uint8_t more = 0, longMatch = 0;
  SegmentArray many;
  // The count of 40 alone turns the lookup into kResultNotFound: the same reading succeeds below
  // when no segment array is given.
  many.segmentCount = 40;
  EXPECT_EQ(converter.lookupReading(u"とう", 2, &exact, &prefix, &more, &longMatch, 1, 67, &many, 0,
                                    kKanaSet, 10),
            kResultNotFound);
  // A null reading is answered with kResultNotServed, which keeps a call that cannot be handled
  // apart from a reading that has no match.
  EXPECT_EQ(converter.lookupReading(nullptr, 0, &exact, &prefix, &more, &longMatch, 1, 67, nullptr,
                                    0, kKanaSet, 10),
            kResultNotServed);
  // A maximum of 0 collects no key of the KN set; 1 collects the reading itself.
  EXPECT_EQ(converter.lookupReading(u"とう", 2, &exact, &prefix, &more, &longMatch, 1, 67, nullptr,
                                    0, kKanaSet, 0),
            kResultNotFound);
  EXPECT_TRUE(prefix.empty());
  // The maximum counts keys, not words. The three keys that continue とう bring four candidates,
  // since とうきょう holds both 東京 and 当協.
  EXPECT_EQ(converter.lookupReading(u"とう", 2, &exact, &prefix, &more, &longMatch, 1, 67, nullptr,
                                    0, kKanaSet, 3),
            kResultSuccess);
  // The word of the reading itself goes to the exact list; words of longer keys go to the prefix
  // list.
  EXPECT_EQ(texts(data, exact), std::vector<std::u16string>{u"島"});
  // Keys of later tries come first; the matching ends once three keys continue the reading.
  EXPECT_EQ(texts(data, prefix),
            (std::vector<std::u16string>{u"東京都", u"東京都地", u"東京", u"当協"}));
}

// Follows one input through the whole path: the segments to, u, kyo, u become the reading とうきょう,
// whose key supplies the conversions, while longer keys supply the predictions.
TEST(JapaneseCandidates, ToukyouConvertsToTokyo) {
  DataSet data;
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapanese), kResultSuccess);
  InputRecord record;
  setSegments(&record, {u"to", u"u", u"kyo", u"u"});
  WordCandidateList predictions, conversions, user;
  uint8_t more = 0, longMatch = 0;
  ASSERT_EQ(converter.buildCandidates(&record, &predictions, &conversions, &user, &more, 1, 0,
                                      kLanguageJapanese, 0, &longMatch, 1, 0, 1, 0, 1, 20),
            kResultSuccess);
  const std::vector<std::u16string> converted = texts(data, conversions);
  // Fatal, because the next lines index the first two entries.
  ASSERT_GE(converted.size(), 2u);
  // The words appear in the order the key stores them, 東京 before 当協.
  EXPECT_EQ(converted[0], u"東京");
  EXPECT_EQ(converted[1], u"当協");
  // The kana word itself, found whole in the dictionary, closes the conversions.
  EXPECT_EQ(converted.back(), u"とうきょう");
  EXPECT_EQ(conversions[0].dictionaryId, kLanguageJapanese);
  // The phrase keys that continue the reading are predictions.
  const std::vector<std::u16string> predicted = texts(data, predictions);
  // Only membership is checked, so the order of predictions may change without breaking this test.
  EXPECT_NE(std::find(predicted.begin(), predicted.end(), u"東京都"), predicted.end());
  // The segments stay in the record; a key count of zero alone makes the call a bad argument.
  record.keyCount = 0;
  EXPECT_EQ(converter.buildCandidates(&record, &predictions, &conversions, &user, &more, 1, 0,
                                      kLanguageJapanese, 0, &longMatch, 1, 0, 1, 0, 1, 20),
            kResultBadArgument);
  JapaneseConverter unloaded;
  // The record still has a key count of 0 here, so this also fixes the order of the checks: a
  // converter without tables says so before it judges the record.
  EXPECT_EQ(unloaded.buildCandidates(&record, &predictions, &conversions, &user, &more, 1, 0,
                                     kLanguageJapanese, 0, &longMatch, 1, 0, 1, 0, 1, 20),
            kResultNotInitialised);
}

// Romaji input keeps every typed unit: a unit no key covers (a space, a letter no romaji starts
// with) is a segment of its own and the letters after it are split on; kana input stops there.
TEST(JapaneseLookups, RomajiSplitGoesOnPastUnitsNoKeyCovers) {
  DataSet data;
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapanese), kResultSuccess);
  struct Case {
    const char* what;
    std::u16string typed;
    uint32_t set;
    std::vector<std::u16string> segments;
  };
  // In "to?u" the mark has a romaji key of its own, while the space, q and 1 have none, yet all of
  // them end up as single segments. The last row uses the text of the first with the kana set and
  // keeps only what stands before the space.
  const Case cases[] = {
      {"space", u"to u", kRomajiSet, {u"to", u" ", u"u"}},
      {"leading space", u" to", kRomajiSet, {u" ", u"to"}},
      {"letter no key starts with", u"qto", kRomajiSet, {u"q", u"to"}},
      {"mark with a key", u"to?u", kRomajiSet, {u"to", u"?", u"u"}},
      {"digit", u"1to", kRomajiSet, {u"1", u"to"}},
      {"kana input stops at a space", u"to u", kKanaSet, {u"to"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SegmentArray segments;
    // The kana row must succeed too: stopping early is not reported as an error, so a caller can
    // notice dropped input only by looking at the segments.
    ASSERT_EQ(converter.splitSyllables(c.typed.c_str(), c.typed.size(), &segments, c.set),
              kResultSuccess);
    EXPECT_EQ(segmentTexts(segments), c.segments);
  }
}

// A romaji key whose word is a mark (no kana) reads as that mark in both readings, and the
// spelling rebuilt from the reading gives the typed key back; kana input keeps the key as typed.
TEST(JapaneseKanaReading, ARomajiMarkReadsAsItsWord) {
  DataSet data;
  // In romaji mode to, ?, u reads と, ？, う: the mark becomes full-width and is the same in the
  // hiragana and the katakana reading.
  const struct {
    uint32_t mode;
    std::u16string hiragana, katakana;
  } cases[] = {{kInputTypeJapanese, u"と？う", u"ト？ウ"},
               {kInputTypeJapaneseKana, u"to?u", u"to?u"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    JapaneseConverter converter;
    ASSERT_EQ(data.load(converter, c.mode), kResultSuccess);
    InputRecord record;
    setSegments(&record, {u"to", u"?", u"u"});
    EXPECT_EQ(converter.buildKanaReading(&record, 0, false), kResultSuccess);
    EXPECT_EQ(std::u16string(record.kanaReading), c.hiragana);
    EXPECT_EQ(std::u16string(record.displayReading), c.katakana);
    // The rebuilt spelling is compared for romaji input only, where the reading differs from what
    // was typed.
    if (c.mode == kInputTypeJapanese) EXPECT_EQ(std::u16string(record.mappedReading), u"to?u");
  }
}

TEST(JapaneseLookups, SegmentsAndPhraseIds) {
  DataSet data;
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapanese), kResultSuccess);
  SegmentArray segments;
  // The seven units are used up as 2 + 1 + 3 + 1, so the input is covered without a gap.
  ASSERT_EQ(converter.splitSyllables(u"toukyou", 7, &segments, kRomajiSet), kResultSuccess);
  EXPECT_EQ(segmentTexts(segments), (std::vector<std::u16string>{u"to", u"u", u"kyo", u"u"}));
  // Whole romaji keys are complete segments; a key still being typed ("k" of "ka") is not.
  for (uint64_t i = 0; i < segments.segmentCount; ++i) EXPECT_EQ(segments.segment[i].flag, 1);
  SegmentArray typing;
  ASSERT_EQ(converter.splitSyllables(u"tok", 3, &typing, kRomajiSet), kResultSuccess);
  // Fatal, since the flags of both segments are read by index below.
  ASSERT_EQ(segmentTexts(typing), (std::vector<std::u16string>{u"to", u"k"}));
  EXPECT_EQ(typing.segment[0].flag, 1);
  EXPECT_EQ(typing.segment[1].flag, 0);

  struct Case {
    std::u16string text;
    uint8_t result;
    int32_t trieNumber;
  };
  // The result alone cannot tell a beginning from a miss: k and ぬ both answer 0. The trie number
  // does, being 1 for k, which starts longer keys, and -1 for ぬ, which starts none.
  for (const Case& c : {Case{u"ka", 1, 1}, Case{u"k", 0, 1}, Case{u"きょう", 1, 1},
                        Case{u"とうきょうと", 1, 2}, Case{u"ぬ", 0, -1}}) {
    int32_t trie = -1;
    int64_t id = 0;
    uint8_t flag = 9;
    EXPECT_EQ(converter.lookupPhrase(c.text.data(), c.text.size(), &flag, &id, &trie), c.result);
    EXPECT_EQ(trie, c.trieNumber);
    if (c.trieNumber == -1) {
      // The id of a miss is 32 bits of ones in a 64-bit variable, so it is the positive number
      // 4294967295, and a test for a negative id would not notice it.
      EXPECT_EQ(id, 0xFFFFFFFF);
    }
  }
  // One value per word, closed by a 0. Here the values match the units each word covers in the
  // reading: 5 for とうきょう and 1 for と, together the 6 passed as the length.
  const uint8_t attributes[] = {5, 1, 0};
  const uint32_t words[] = {data.indexOf(u"東京"), data.indexOf(u"都")};
  uint8_t found = 0;
  EXPECT_EQ(converter.containsPhrase(u"とうきょうと", 6, attributes, words, &found),
            kResultSuccess);
  EXPECT_EQ(found, 1);
  // Six values before the closing 0, for a reading of two units. The word array has two entries,
  // so the call must be turned down before a third word is read.
  const uint8_t tooLong[] = {1, 1, 1, 1, 1, 1, 0};
  EXPECT_EQ(converter.containsPhrase(u"とう", 2, tooLong, words, &found), kResultNotFound);
  std::vector<PhraseKeyRecord> records;
  // With 2 as the last argument, no record may come from a trie index below 2.
  EXPECT_EQ(converter.predictPhrases(u"とうきょう", 5, &records, 2), kResultSuccess);
  for (const PhraseKeyRecord& record : records) EXPECT_GE(record.trieIndex, 2u);
}

// No data set is loaded: the tables are filled as soon as the converter is constructed.
TEST(JapaneseNumerals, TablesWhole) {
  JapaneseConverter converter;
  EXPECT_EQ(converter.numeralTable().size(), 30u);
  // The width of the key picks the style: full-width digits lead to the formal numerals such as 拾,
  // ASCII digits to the ordinary ones such as 億.
  EXPECT_EQ(converter.numeralTable().at(u"１０"), u'拾');
  EXPECT_EQ(converter.numeralTable().at(u"100000000"), u'億');
  // The whole map is compared, so an added word fails the test just as a changed value does.
  // Several readings may share a value, as し and よん do for 4, and compounds such as ひゃくまん are
  // entries of their own.
  const std::map<std::u16string, uint64_t> numbers = {{u"いち", 1},
                                                      {u"に", 2},
                                                      {u"さん", 3},
                                                      {u"し", 4},
                                                      {u"よん", 4},
                                                      {u"ご", 5},
                                                      {u"ろく", 6},
                                                      {u"しち", 7},
                                                      {u"なな", 7},
                                                      {u"はち", 8},
                                                      {u"きゅう", 9},
                                                      {u"じゅう", 10},
                                                      {u"ひゃく", 100},
                                                      {u"せん", 1000},
                                                      {u"ぜん", 1000},
                                                      {u"まん", 10000},
                                                      {u"ひゃくまん", 1000000},
                                                      {u"せんまん", 10000000},
                                                      {u"おく", 100000000},
                                                      {u"いちおく", 100000000}};
  EXPECT_EQ(converter.numberWordMap(), numbers);
  EXPECT_EQ(converter.dateWordMap().size(), 23u);
  EXPECT_EQ(converter.dateWordMap().at(u"せんせんげつ"), 15u);
  EXPECT_EQ(converter.dateWordMap().at(u"みょうにち"), 3u);
  // Releasing empties the maps in place, so they can still be asked for afterwards and answer as
  // empty.
  converter.release();
  EXPECT_TRUE(converter.numberWordMap().empty());
  EXPECT_TRUE(converter.dateWordMap().empty());
}

TEST(JapaneseNumerals, Conversions) {
  JapaneseConverter converter;
  struct Case {
    std::u16string digits;
    EngineResult result;
    std::u16string kanji;
  };
  // The digits are a chain of table keys, not a positional number: 21000105 is read as 2, 1000,
  // 10, 5 and gives 二千十五. Full-width input writes out a leading one, so １０００ becomes 壱千 where 1000
  // becomes 千. Conversion stops at the x of 12x and keeps 一二. Fifty digits and a terminator would
  // need 51 units, one more than the buffer has.
  for (const Case& c :
       {Case{u"1000", 1, u"千"}, Case{u"21000105", 1, u"二千十五"}, Case{u"１０", 1, u"壱拾"},
        Case{u"１１", 1, u"壱壱"}, Case{u"１０００", 1, u"壱千"}, Case{u"12x", 1, u"一二"},
        Case{std::u16string(50, u'1'), 89, u""}}) {
    // The first unit is preset, so the empty text expected of the oversized row must have been
    // written by the converter.
    char16_t out[50] = {u'?'};
    EXPECT_EQ(converter.digitsToKanjiNumber(c.digits.c_str(), out), c.result);
    EXPECT_EQ(std::u16string(out), c.kanji);
  }
  char16_t out[50];
  EXPECT_EQ(converter.digitsToKanjiDigits(u"2024", out), kResultSuccess);
  EXPECT_EQ(std::u16string(out), u"二〇二四");
  // The third character is the letter O. This conversion refuses the whole text, unlike
  // digitsToKanjiNumber, which keeps the part before a foreign character.
  EXPECT_EQ(converter.digitsToKanjiDigits(u"2O24", out), kResultNoForm);
  // Eleven digits take three separators and a terminator, 11 + 3 + 1 = 15 units, which fills this
  // buffer exactly. A twelfth digit would need 16 and is refused.
  char16_t grouped[15];
  EXPECT_EQ(converter.groupDigits(u"1234", u',', grouped), kResultSuccess);
  EXPECT_EQ(std::u16string(grouped), u"1,234");
  // Three digits need no separator, so there is no grouped form to offer.
  EXPECT_EQ(converter.groupDigits(u"123", u',', grouped), kResultNoForm);
  EXPECT_EQ(converter.groupDigits(u"12345678901", u',', grouped), kResultSuccess);
  EXPECT_EQ(std::u16string(grouped), u"12,345,678,901");
  EXPECT_EQ(converter.groupDigits(u"123456789012", u',', grouped), kResultNoForm);
  EXPECT_EQ(converter.digitsToKanjiNumber(nullptr, out), kResultNotServed);
}

TEST(JapaneseNumerals, ReadingsToNumbers) {
  DataSet data;
  JapaneseConverter converter;
  // Only the dictionary is set and no tables are loaded; the number words come from the converter
  // itself.
  converter.setDictionary(data.dictionary());
  WordCandidateList list;
  // に × せん + に × じゅう is 2 × 1000 + 2 × 10 = 2020.
  ASSERT_EQ(converter.readingToNumberCandidates(u"にせんにじゅう", &list), kResultSuccess);
  std::vector<std::u16string> made = texts(data, list);
  // The converter lists the forms the other way round, with 二〇二〇 first; reversing the copy lets
  // the expectation start from the plain digits.
  std::reverse(made.begin(), made.end());
  // The separator in the half-width grouped form is ‚ (U+201A), not the ASCII comma, so retyping
  // that string with a normal comma breaks the comparison.
  EXPECT_EQ(made, (std::vector<std::u16string>{u"2020", u"２０２０", u"２，０２０", u"2‚020",
                                               u"弐千弐拾", u"二千二十", u"二〇二〇"}));
  // Knowing the parts is not enough: さん, に and まん are all in the number map, yet さんさん and にまん have
  // no form. びゃく is missing from the map, which holds only ひゃく.
  for (const char16_t* reading : {u"さんさん", u"にまん", u"さんびゃく"}) {
    WordCandidateList none;
    EXPECT_EQ(converter.readingToNumberCandidates(reading, &none), kResultNoForm);
    EXPECT_TRUE(none.empty());
  }
}

}  // namespace
