// The default dictionaries that the build makes from Debian's word lists: every word reads back by
// its WordId, by its text and through a cursor.
#include <gtest/gtest.h>

#include <string>

#include "engine/dictionary/CompressedDictionary.h"
#include "support/ZOMTestContext.h"

namespace {

struct DefaultDictionary {
  const char* path;
  uint8_t id;
  const char16_t* language;
  uint32_t minimumWords;
};

class DefaultDictionaryTest : public testing::TestWithParam<DefaultDictionary> {
 protected:
  zomtest::ScopedSystemContext context_;
};

TEST_P(DefaultDictionaryTest, EveryWordRoundTrips) {
  const DefaultDictionary& expected = GetParam();
  CompressedDictionary dictionary;
  ASSERT_EQ(dictionary.open(expected.path), kResultSuccess) << expected.path;
  uint8_t id = 0;
  ASSERT_EQ(dictionary.getDictionaryId(&id), kResultSuccess);
  EXPECT_EQ(id, expected.id);
  EXPECT_EQ(std::u16string(dictionary.getLanguageCode()), expected.language);
  const uint32_t count = dictionary.entryCount();
  EXPECT_GE(count, expected.minimumWords);
  uint32_t mismatches = 0;
  for (uint32_t index = 1; index <= count && mismatches < 10; ++index) {
    const WordId wordId = makeWordId(index, id);
    char16_t text[kWordBufferUnits];
    uint8_t attribute = 0;
    ASSERT_EQ(dictionary.getWord(wordId, text, &attribute), kResultSuccess) << index;
    const std::u16string word = text;
    WordId found = 0;
    const EngineResult result = dictionary.lookupWord(word.data(), word.size(), &found);
    char16_t cursorText[kWordBufferUnits] = {};
    WordCursor cursor = {cursorText, 0, 0, 0, 0, 0};
    const bool cursorRead = dictionary.seekWord(wordId, &cursor) == kResultSuccess &&
                            cursor.length == word.size() &&
                            dictionary.readCursorWord(&cursor) == kResultSuccess;
    // Korean words are stored as jamo and typed as syllables.
    char16_t composed[kWordBufferUnits];
    WordId byComposed = 0;
    const bool composedFound =
        dictionary.getComposedWord(wordId, composed, &attribute) == kResultSuccess &&
        dictionary.lookupWord(composed, std::char_traits<char16_t>::length(composed),
                              &byComposed) == kResultSuccess &&
        byComposed == wordId;
    if (result != kResultSuccess || found != wordId || !cursorRead || cursorText != word ||
        cursor.attribute != attribute || !composedFound) {
      ADD_FAILURE() << "entry " << index;
      ++mismatches;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, DefaultDictionaryTest,
                         testing::Values(DefaultDictionary{IME_ENGLISH_DICTIONARY_FILE, 2, u"engUS",
                                                           100000},
                                         DefaultDictionary{IME_KOREAN_DICTIONARY_FILE,
                                                           kDictionaryKoreanB, u"korKR", 80000}),
                         [](const testing::TestParamInfo<DefaultDictionary>& info) {
                           return info.param.id == 2 ? std::string("English")
                                                     : std::string("Korean");
                         });

}  // namespace
