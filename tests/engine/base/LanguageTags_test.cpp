/*
 * Runs a table of language tags through a matcher that compares a candidate with a pattern subtag
 * by subtag, from the front or from the end, and then an optional second text.
 */
#include "LanguageTags.h"

#include <gtest/gtest.h>

namespace {

// Each side pairs a tag with a second text, where null means that there is none.
struct MatchCase {
  const char* name;
  TagPair candidate;
  TagPair pattern;
  bool forward;
  bool matches;
};

TEST(LanguageTagsTest, MatchesSubtagBySubtag) {
  // Candidate subtags that the pattern lacks may be skipped, but not a single-character one.
  // "en-x" skips US and finds x, while in "zh-*-general" the wildcard takes TW and the search then
  // stops at x. Reversed, the walk starts at "general" and meets x before it could reach TW. The
  // second text is one-sided: a pattern without it accepts any, a candidate without it fails a
  // pattern that has one.
  const MatchCase cases[] = {
      {"pattern is a prefix",
       {"zh-TW-x-dict-general", nullptr},
       {"zh-TW-x-dict", nullptr},
       true,
       true},
      {"wildcard cannot pass a single-character subtag",
       {"zh-TW-x-dict-general", nullptr},
       {"zh-*-general", nullptr},
       true,
       false},
      {"wildcard stands for one subtag",
       {"zh-TW-x-dict-general", nullptr},
       {"zh-*-x-dict-general", nullptr},
       true,
       true},
      {"longer subtags may be skipped",
       {"en-US-x-dict-general", nullptr},
       {"en-x", nullptr},
       true,
       true},
      {"case is ignored", {"zh-TW", nullptr}, {"ZH-tw", nullptr}, true, true},
      {"candidate runs out of subtags", {"en-US", nullptr}, {"en-US-x", nullptr}, true, false},
      {"reversed: the tag's ending",
       {"zh-TW-x-dict-general", nullptr},
       {"dict-general", nullptr},
       false,
       true},
      {"reversed: meets the single-character subtag",
       {"zh-TW-x-dict-general", nullptr},
       {"zh-TW", nullptr},
       false,
       false},
      {"empty candidate", {"", nullptr}, {"*", nullptr}, true, false},
      {"null pattern", {"zh", nullptr}, {nullptr, nullptr}, true, false},
      {"only a wildcard", {"ko-KR", nullptr}, {"*", nullptr}, true, true},
      {"pattern without second text matches any", {"en-US", "Latn"}, {"en", nullptr}, true, true},
      {"second texts equal ignoring case", {"en-US", "Latn"}, {"en", "LATN"}, true, true},
      {"second texts differ", {"en-US", "Latn"}, {"en", "Cyrl"}, true, false},
      {"candidate without second text", {"en-US", nullptr}, {"en", "Latn"}, true, false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(tagMatches(c.candidate, c.pattern, c.forward), c.matches) << c.name;
  }
}

}  // namespace
