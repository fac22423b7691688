/*
 * Checks, on records built from given syllable pieces, that an unusable window and one spanning
 * the whole input both yield no phrase matches, and that the full candidate build ends with
 * kResultFalse and an empty list when it has no dictionary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ConversionFixtures.h"
#include "engine/corebuilders/CoreChineseCandidateBuilder.h"

namespace conversiontest {
namespace {

using ChinesePhraseSegmentationTest = ConversionCore;

TEST_F(ChinesePhraseSegmentationTest, WindowsOpenWholeAndUnusable) {
  struct Case {
    const char* name;
    std::vector<cjktest::Piece> pieces;
    std::u16string keys;
    uint64_t start;
    uint64_t end;
    EngineResult result;
    uint8_t whole;
  };
  // Window [0,2) of x-an-xi takes in the piece with flag 0 and is refused; [0,2) of xi-an covers
  // both pieces, so it succeeds with whole set, yet still without matches.
  const Case cases[] = {
      {"an incomplete syllable inside without apostrophe",
       {{u"x", 0}, {u"an", 1}, {u"xi", 1}},
       u"xanxi",
       0,
       2,
       kResultNotFound,
       0},
      {"the whole input from position 0",
       {{u"xi", 1}, {u"an", 1}},
       u"xian",
       0,
       2,
       kResultSuccess,
       1},
  };
  for (const Case& c : cases) {
    auto record = cjktest::typedRecord(c.keys, c.pieces);
    PhraseMatch matches[5];
    uint8_t whole = 0;
    // Starts at 9 so that the expected 0 proves the call resets the count, even when it returns
    // kResultNotFound.
    uint64_t count = 9;
    EXPECT_EQ(CoreChineseCandidateBuilder(core_).matchChineseWindow(
                  &record->segments, c.start, c.end, matches, kChinese, &whole, &count, 1.0),
              c.result)
        << c.name;
    EXPECT_EQ(whole, c.whole) << c.name;
    EXPECT_EQ(count, 0u) << c.name;
  }

  auto record = cjktest::typedRecord(u"xian", {{u"xi", 1}, {u"an", 1}});
  // Nothing here deletes entries, which suffices only while the list stays empty.
  SuggestionEntryList output;
  EXPECT_EQ(CoreChineseCandidateBuilder(core_).buildSegmentationCandidate(record.get(), kChinese,
                                                                          &output),
            kResultFalse)
      << "no dictionary set to normalise by";
  EXPECT_TRUE(output.empty());
}

}  // namespace
}  // namespace conversiontest
