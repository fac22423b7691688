#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SegmentTexts.h"
#include "cjk/ChineseTableWriter.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"

namespace {

namespace fs = std::filesystem;

struct Key {
  const char* key;
  uint8_t length;
  std::u16string character;
};

// A converter loaded with a one-syllable set of the keys (each one character), with the engine's
// case tables loaded.
class SplitFixture {
 public:
  SplitFixture(const char* stem, uint32_t inputType, const std::vector<Key>& keys) {
    folder_ = fs::temp_directory_path() / ("cjk_split_" + std::to_string(::getpid()) + stem);
    fs::create_directories(folder_ / "Dictionaries");
    cjktable::ChineseTableWriter writer(2);
    for (const Key& key : keys) {
      EXPECT_TRUE(writer.add({key.key, {key.length}, key.character, 1})) << writer.error();
    }
    EXPECT_TRUE(writer.finish([](char16_t c) -> std::optional<uint16_t> { return c; }));
    const std::string base = (folder_ / "Dictionaries" / stem).string();
    EXPECT_TRUE(writer.write(base, base + ".iv"));
    EXPECT_EQ(converter.setUp(inputType, NarrowString(folder_.c_str()), 69), kResultSuccess);
    EXPECT_EQ(converter.loadData(), kResultSuccess);
  }
  ~SplitFixture() { fs::remove_all(folder_); }

  ChineseConverter converter;

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::LoadedUnicodeData unicode_;
  fs::path folder_;
};

const std::vector<Key> kPinyinKeys = {
    {"xian", 4, u"先"},  {"xi", 2, u"西"},  {"an", 2, u"安"},
    {"fang", 4, u"方"},  {"fan", 3, u"反"}, {"gan", 3, u"感"},
    {"zhong", 5, u"中"}, {"guo", 3, u"國"}, {"zhuang", 6, u"壯"},
};

TEST(ChineseConverterSyllables, PinyinSplitsByLongestMatchUnlessAShorterSyllableGains) {
  SplitFixture fixture("chitw_PY", kInputTypePinyin, kPinyinKeys);
  struct Case {
    std::u16string reading;
    std::vector<std::u16string> segments;
    std::vector<uint8_t> complete;
  };
  const Case cases[] = {
      {u"xianan", {u"xian", u"an"}, {1, 1}},      // xi leaves anan, whose an just completes xian
      {u"fangan", {u"fan", u"gan"}, {1, 1}},      // fan leaves gan, a whole syllable
      {u"zh", {u"zh"}, {0}},                      // a two-letter initial
      {u"zhongguo", {u"zhong", u"guo"}, {1, 1}},  //
      {u"ZhuangAn", {u"zhuang", u"an"}, {1, 1}},  // six letters, lower-cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reading.begin(), c.reading.end()));
    auto segments = std::make_unique<SegmentArray>();
    ASSERT_EQ(fixture.converter.splitSyllables(c.reading.data(), c.reading.size(), segments.get()),
              kResultSuccess);
    EXPECT_EQ(segmentTexts(*segments), c.segments);
    for (size_t i = 0; i < c.complete.size() && i < segments->segmentCount; ++i) {
      EXPECT_EQ(segments->segment[i].flag, c.complete[i]) << i;
      EXPECT_EQ(segments->index[i], c.segments[i].size());
    }
  }
  std::u16string many;
  for (int i = 0; i < 21; ++i) many += u"an";
  auto segments = std::make_unique<SegmentArray>();
  ASSERT_EQ(fixture.converter.splitSyllables(many.data(), many.size(), segments.get()),
            kResultSuccess);
  EXPECT_EQ(segments->segmentCount, 20u);
}

// A Zhuyin tone mark ends its syllable: ㄇㄧㄥˊ stays whole although ㄇㄧ and ㄥ are syllables
// too, since the mark after ㄥ would be left without one; where the shorter split leaves a
// syllable that takes the mark (ㄒㄧ + ㄢˊ), the longest still wins as in Pinyin.
TEST(ChineseConverterSyllables, ZhuyinToneMarksBelongToTheSyllableBefore) {
  SplitFixture fixture("chitw_ZY", kInputTypeZhuyin,
                       {{"ㄇㄧㄥˊ", 4, u"名"},
                        {"ㄇㄧ", 2, u"咪"},
                        {"ㄥ", 1, u"鞥"},
                        {"ㄗˋ", 2, u"字"},
                        {"ㄒㄧㄢˊ", 4, u"賢"},
                        {"ㄒㄧ", 2, u"西"},
                        {"ㄢˊ", 2, u"安"}});
  struct Case {
    std::u16string reading;
    std::vector<std::u16string> segments;
  };
  const Case cases[] = {
      {u"ㄇㄧㄥˊㄗˋ", {u"ㄇㄧㄥˊ", u"ㄗˋ"}},
      {u"ㄇㄧㄥˊ", {u"ㄇㄧㄥˊ"}},
      {u"ㄒㄧㄢˊㄗˋ", {u"ㄒㄧㄢˊ", u"ㄗˋ"}},
  };
  for (const Case& c : cases) {
    auto segments = std::make_unique<SegmentArray>();
    ASSERT_EQ(fixture.converter.splitSyllables(c.reading.data(), c.reading.size(), segments.get()),
              kResultSuccess);
    EXPECT_EQ(segmentTexts(*segments), c.segments);
  }
}

// A space after a toneless syllable is its first tone; inside the keys it ends the syllable as an
// apostrophe does, while a space that ends the keys, or follows a mark or another space, stays.
TEST(ChineseConverterSyllables, FirstToneSpacesInsideZhuyinKeysSeparateSyllables) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"ㄐㄧㄠ ㄉㄧㄢˇ", u"ㄐㄧㄠ'ㄉㄧㄢˇ"},
      {u"ㄊㄚ ㄕˋ ㄨㄛˇ ", u"ㄊㄚ'ㄕˋ ㄨㄛˇ "},
      {u"ㄊㄚ  ㄕˋ", u"ㄊㄚ' ㄕˋ"},
      {u"ㄊㄚ ", u"ㄊㄚ "},
      {u" ㄊㄚ", u" ㄊㄚ"},
  };
  for (const auto& [typed, read] : cases) {
    std::u16string keys = typed;
    separateFirstTones(keys.data(), keys.size());
    EXPECT_EQ(keys, read);
  }
}

// Letters of any script are lower-cased before the lookup, in UTF-8 keys as in Pinyin.
TEST(ChineseConverterSyllables, ReadingsAreLowerCasedBeyondAscii) {
  SplitFixture fixture("chitw_ZY", kInputTypeZhuyin, {{"\xC3\xBC", 1, u"綠"}, {"a", 1, u"阿"}});
  auto segments = std::make_unique<SegmentArray>();
  ASSERT_EQ(fixture.converter.splitSyllables(u"\u00DCA", 2, segments.get()), kResultSuccess);
  EXPECT_EQ(segmentTexts(*segments), (std::vector<std::u16string>{u"\u00FC", u"a"}));
  EXPECT_EQ(segments->segment[0].flag, 1);
}

TEST(ChineseConverterSyllables, ApostrophesSeparatePieces) {
  SplitFixture fixture("chitw_PY", kInputTypePinyin, kPinyinKeys);
  auto segments = std::make_unique<SegmentArray>();
  ASSERT_EQ(fixture.converter.splitReadingAtApostrophes(u"xi'an", 5, segments.get()),
            kResultSuccess);
  EXPECT_EQ(segmentTexts(*segments), (std::vector<std::u16string>{u"xi", u"an"}));
  EXPECT_EQ(segments->segment[0].value, 1u);
  EXPECT_EQ(segments->segment[1].value, 0u);
  auto leading = std::make_unique<SegmentArray>();
  EXPECT_EQ(fixture.converter.splitReadingAtApostrophes(u"'an", 3, leading.get()),
            kResultNotServed);
  EXPECT_EQ(fixture.converter.segmentByApostrophes(u"'an", 3, leading.get()), kResultFalse);
  int32_t flag = 0;
  EXPECT_EQ(fixture.converter.isTwoLetterInitial(u"sh", &flag), kResultSuccess);
  EXPECT_EQ(flag, 1);
}

TEST(ChineseConverterSyllables, TheLongestSegmentFollowsTheInputType) {
  const std::vector<Key> keys = {{"日", 1, u"日"}, {"日月", 2, u"明"}, {"日月日", 3, u"昌"}};
  SplitFixture quick("chitw_QCJ", kInputTypeQuickCangjie, keys);
  SplitFixture cangjie("chitw_CJ", kInputTypeCangjie, keys);
  struct Case {
    ChineseConverter* converter;
    std::vector<std::u16string> segments;
  };
  const Case cases[] = {
      {&quick.converter, {u"日月", u"日"}},  // two radicals at most
      {&cangjie.converter, {u"日月日"}},
  };
  for (const Case& c : cases) {
    auto segments = std::make_unique<SegmentArray>();
    ASSERT_EQ(c.converter->splitSyllables(u"日月日", 3, segments.get()), kResultSuccess);
    EXPECT_EQ(segmentTexts(*segments), c.segments);
  }
}

// Before the first "?" a piece is searched as typed; the rest is a pattern that any key as long
// as it may fit from the "?" on. Where none fits, the segment ends one stroke before the furthest
// mismatch; where no key is long enough it is empty, and the rest becomes the last segment.
TEST(ChineseConverterSyllables, AnUnknownStrokeMatchesAnyStroke) {
  SplitFixture fixture("chitw_BH", kInputTypeStroke,
                       {{"一丨", 2, u"十"},
                        {"一一", 2, u"二"},
                        {"丿", 1, u"丿"},
                        {"丶丿一", 3, u"义"},
                        {"一丨丶", 3, u"卞"}});
  struct Case {
    std::u16string reading;
    std::vector<std::u16string> segments;
  };
  const Case cases[] = {
      {u"一?", {u"一?"}},
      {u"丶?", {u"丶?"}},           // a longer key fits the pattern
      {u"一?丿", {u"一", u"?丿"}},  // 一丨丶 differs at the third stroke
      {u"丿?", {u"", u"丿?"}},      // 丿 alone is too short for any pattern
      {u"?丿", {u"?丿"}},           // nothing to search before the "?"
      {u"一丨'丿", {u"一丨", u"丿"}},
  };
  for (const Case& c : cases) {
    auto segments = std::make_unique<SegmentArray>();
    ASSERT_EQ(
        fixture.converter.segmentByApostrophes(c.reading.data(), c.reading.size(), segments.get()),
        kResultSuccess);
    EXPECT_EQ(segmentTexts(*segments), c.segments);
  }
}

}  // namespace
