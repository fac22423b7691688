// Multi-reading conversion: every reading of the ordered list is converted once, in key order,
// by the whole-reading pass or (with an apostrophe) by segments, and the user's words are asked
// per reading or once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ChineseUserReadings.h"

namespace {

using namespace cjktest;

// A list of readings under their keys.
ReadingList readingList(const std::vector<std::pair<uint64_t, std::u16string>>& readings) {
  ReadingList list;
  for (const auto& [key, text] : readings) {
    list[key].text = text;
  }
  return list;
}

struct Converted {
  EngineResult result = -1;
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t segmentedFlag = 0;
};

Converted convert(ChineseConverter& converter, ReadingList* list, uint8_t found,
                  uint8_t dictionaryId) {
  Converted c;
  uint8_t phrase = 0, extra = 0;
  InputRecord record;
  c.result =
      converter.convertReadingList(list, &c.completions, &c.exact, &phrase, 0, &c.segmentedFlag, 0,
                                   &extra, dictionaryId, 0, found, &record);
  return c;
}

TEST(ChineseReadingList, ReadingsAreConvertedOnceInKeyOrder) {
  auto set = pinyinSet();
  ReadingList list = readingList({{7, u"fang'an"}, {2, u"zhongguo"}, {1, u"xian"}});
  const Converted first = convert(set->converter, &list, 0, 69);
  EXPECT_EQ(first.result, kResultSuccess);
  EXPECT_EQ(phrasesOf(first.exact), (std::vector<std::u16string>{u"先", u"西安", u"中國"}));
  // The apostrophe sends fang'an to the segmented pass, where only the fang'an split fits.
  EXPECT_EQ(phrasesOf(first.completions), std::vector<std::u16string>{u"方案"});
  EXPECT_EQ(first.segmentedFlag, 1);
  for (const auto& [key, reading] : list) EXPECT_EQ(reading.done, 1) << key;

  // Done readings are not converted again.
  const Converted again = convert(set->converter, &list, 1, 69);
  EXPECT_EQ(again.result, kResultNotFound);
  EXPECT_TRUE(again.exact.empty());
  EXPECT_EQ(convert(set->converter, nullptr, 0, 69).result, kResultNotServed);
}

TEST(ChineseReadingList, TheUserIsAskedPerReadingOrOnceWithTheFirstReading) {
  struct Case {
    const char* name;
    uint8_t found;
    size_t userWords;
  };
  const Case cases[] = {
      {"per reading when no reading was found under a key id", 0, 2},
      // Once, over the first reading with its own length: only xi's word.
      {"once after the loop when readings were found under key ids", 1, 1},
  };
  for (const Case& c : cases) {
    auto set = pinyinSet();
    UserReadings user;
    user.add(u"xi", {u'兮'}, {2}, kInputTypePinyin, 68);
    user.add(u"zhongguo", {u'钟', u'国'}, {5, 3}, kInputTypePinyin, 68);
    set->converter.setDictionaryManager(user.manager());
    ReadingList list = readingList({{1, u"xi"}, {2, u"zhongguo"}});
    const Converted converted = convert(set->converter, &list, c.found, 68);
    EXPECT_EQ(converted.result, kResultSuccess) << c.name;
    EXPECT_EQ(userCandidates(converted.exact) + userCandidates(converted.completions), c.userWords)
        << c.name;
  }
}

}  // namespace
