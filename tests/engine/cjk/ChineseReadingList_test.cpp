// Multi-reading conversion: every reading of the ordered list is converted once, in key order,
// by the whole-reading pass or (with an apostrophe) by segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ChineseUserReadings.h"

namespace {

using namespace cjktest;

ReadingListEntry entry(const std::u16string& text) {
  ReadingListEntry e;
  text.copy(e.text, text.size());
  e.length = static_cast<uint16_t>(text.size());
  return e;
}

TEST(ChineseReadingList, ReadingsAreConvertedOnceInKeyOrder) {
  auto set = pinyinSet();
  ReadingList list;
  list[7] = entry(u"fang'an");
  list[2] = entry(u"zhongguo");
  list[1] = entry(u"xian");
  WordCandidateList exact, completions;
  uint8_t phrase = 0, segmented = 0, extra = 0;
  InputRecord record;
  EXPECT_EQ(set->converter.convertReadingList(&list, &completions, &exact, &phrase, 0, &segmented,
                                              0, &extra, 69, 0, 0, &record),
            kResultSuccess);
  EXPECT_EQ(phrasesOf(exact), (std::vector<std::u16string>{u"先", u"西安", u"中國"}));
  // The apostrophe sends fang'an to the segmented pass, where only the fang'an split fits.
  EXPECT_EQ(phrasesOf(completions), std::vector<std::u16string>{u"方案"});
  EXPECT_EQ(segmented, 1);
  for (const auto& [key, reading] : list) EXPECT_EQ(reading.done, 1) << key;

  // Done readings are not converted again.
  WordCandidateList again, againCompletions;
  EXPECT_EQ(set->converter.convertReadingList(&list, &againCompletions, &again, &phrase, 0,
                                              &segmented, 0, &extra, 69, 0, 1, &record),
            kResultNotFound);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(set->converter.convertReadingList(nullptr, &againCompletions, &again, &phrase, 0,
                                              &segmented, 0, &extra, 69, 0, 0, &record),
            kResultNotServed);
}

}  // namespace

namespace {

using namespace cjktest;

// xi and zhongguo are user words; the list holds both readings.
struct UserListCase {
  const char* name;
  uint8_t found;
  size_t userWords;
};

TEST(ChineseReadingList, TheUserIsAskedPerReadingOrOnceWithTheFirstReading) {
  const UserListCase cases[] = {
      {"per reading when no reading was found under a key id", 0, 2},
      // Once, over the first reading with its own length: only xi's word.
      {"once after the loop when readings were found under key ids", 1, 1},
  };
  for (const UserListCase& c : cases) {
    auto set = pinyinSet();
    UserReadings user;
    user.add(u"xi", {u'兮'}, {2}, kInputTypePinyin, 68);
    user.add(u"zhongguo", {u'钟', u'国'}, {5, 3}, kInputTypePinyin, 68);
    set->converter.setDictionaryManager(user.manager());
    ReadingList list;
    list[1] = entry(u"xi");
    list[2] = entry(u"zhongguo");
    WordCandidateList exact, completions;
    uint8_t phrase = 0, segmented = 0, extra = 0;
    InputRecord record;
    EXPECT_EQ(set->converter.convertReadingList(&list, &completions, &exact, &phrase, 0, &segmented,
                                                0, &extra, 68, 0, c.found, &record),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(userCandidates(exact) + userCandidates(completions), c.userWords) << c.name;
  }
}

}  // namespace
