// The tests the contact search is made of.
#include "ime_kj/ContactMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zomwrap;

TEST(ContactMatch, EqualityAndPrefixesAreByteWise) {
  EXPECT_TRUE(textEquals("김", "김"));
  EXPECT_FALSE(textEquals("Kim", "kim"));
  EXPECT_FALSE(textEquals("Kim", "Kimm"));
  // The query comes first and the text second; an empty query is a prefix of the text.
  EXPECT_TRUE(textStartsWith("", "a"));
  EXPECT_TRUE(textStartsWith("Ki", "Kim"));
  EXPECT_FALSE(textStartsWith("ki", "Kim"));
  EXPECT_FALSE(textStartsWith("Kimm", "Kim"));
}

TEST(ContactMatch, LoweredMatchesLowerTheTextOnly) {
  // Only the text is lowered, so a caller must pass a query in lower case: "Ki" misses even "kim".
  // Characters outside ASCII are compared as they are, which lets the initials "ㅁㅅ" be found
  // inside "ㄱㅁㅅ".
  const struct {
    std::string query, text;
    bool prefix, contains;
  } cases[] = {
      {"ki", "Kim", true, true},       {"im", "KIM", false, true},      {"Ki", "kim", false, false},
      {"kimm", "Kim", false, false},   {"ㅁㅅ", "ㄱㅁㅅ", false, true}, {"", "x", true, true},
      {"min", "Lee Min", false, true}, {"a", "", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startsWithLowered(c.query, c.text), c.prefix) << c.query << " / " << c.text;
    EXPECT_EQ(containsLowered(c.query, c.text), c.contains) << c.query << " / " << c.text;
  }
}

TEST(ContactMatch, ScriptParts) {
  // The changes count the switches between ASCII letters or digits and everything else. "Lee Min"
  // has two, into the space and out of it, while "王 ab12" has one, because the space and 王 fall on
  // the same side. The trailing run is empty when the text ends in punctuation, as in "王.".
  const struct {
    std::string text, stripped, firstWord, trailing;
    size_t changes;
  } cases[] = {
      {"王小明", "王小明", "", "王小明", 0},
      {"王a", "王", "a", "a", 1},
      {"ab王", "王", "ab", "王", 1},
      {"王 ab12", "王", "ab12", "ab12", 1},
      {"a王b", "王", "a", "b", 2},
      {"Lee Min", "", "Lee", "Min", 2},
      {"王.", "王", "", "", 0},
      {"", "", "", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stripAscii(c.text), c.stripped) << c.text;
    EXPECT_EQ(firstAlnumWord(c.text), c.firstWord) << c.text;
    EXPECT_EQ(trailingRun(c.text), c.trailing) << c.text;
    EXPECT_EQ(countScriptChanges(c.text), c.changes) << c.text;
  }
}

TEST(ContactMatch, CharactersAreCountedByTheirLeadBytes) {
  // A stray continuation byte makes the whole text count as 0, even after valid characters:
  // "\xC3\xA9" is one character, but one more \xA9 gives 0. A character cut off at the end still
  // counts by its lead byte.
  const struct {
    std::string text;
    size_t count;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"é", 1},
      {"王小", 2},
      {"😀a", 2},
      {"\x80", 0},
      {"a\xBF", 0},
      {"\xE7\x8E", 1},  // cut at the end
      {"\xC3\xA9\xA9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(countUtf8Chars(c.text), c.count) << c.text;
}

TEST(ContactMatch, HangulVowelsAreTheVowelJamo) {
  EXPECT_TRUE(containsHangulVowel("ㄱㅏ"));   // U+314F, the first vowel
  EXPECT_TRUE(containsHangulVowel("ㅣ"));     // U+3163, the last
  EXPECT_FALSE(containsHangulVowel("ㄱㅎ"));  // consonants U+3131 and U+314E
  EXPECT_FALSE(containsHangulVowel("ㆍ"));    // U+318D, a stroke, not a vowel
  EXPECT_FALSE(containsHangulVowel("가"));    // a syllable
  // The first two bytes shared by U+314F and U+3163, without the third: a cut character must not
  // match, nor may the search read past the end.
  EXPECT_FALSE(containsHangulVowel("\xE3\x85"));
}

TEST(ContactMatch, LeadingCharacters) {
  // Only the first two units of each text matter, in either place: "ab" and "bx" share b, while
  // "abc" and "xyc" agree only in the third and do not match. A text of one unit never matches
  // here, not even "a" with "ab".
  const struct {
    std::u16string a, b;
    bool shares;
  } cases[] = {
      {u"ab", u"ab", true},  {u"ab", u"ba", true}, {u"ab", u"xa", true}, {u"ab", u"bx", true},
      {u"ab", u"xy", false}, {u"a", u"ab", false}, {u"ab", u"a", false}, {u"abc", u"xyc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sharesLeadingCharacter(c.a.data(), c.b.data(), c.a.size(), c.b.size()), c.shares);
  }
}

TEST(ContactMatch, EditDistanceCountsSingleUnitEdits) {
  // Insertions, deletions and replacements cost one each: kitten to sitting replaces k and e and
  // adds g, so 3. Swapping two neighbours is no single edit, hence 2 for "ab" and "ba".
  const struct {
    std::u16string a, b;
    size_t distance;
  } cases[] = {
      {u"", u"", 0},       {u"abc", u"", 3},    {u"", u"ab", 2},    {u"kitten", u"sitting", 3},
      {u"abc", u"abc", 0}, {u"abc", u"abd", 1}, {u"abc", u"ac", 1}, {u"ac", u"abc", 1},
      {u"ab", u"ba", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(editDistance(c.a.data(), c.a.size(), c.b.data(), c.b.size()), c.distance);
    // The distance must be the same with the arguments exchanged.
    EXPECT_EQ(editDistance(c.b.data(), c.b.size(), c.a.data(), c.a.size()), c.distance);
  }
}

}  // namespace
