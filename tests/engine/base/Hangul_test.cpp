/*
 * Checks the conversion between Hangul syllables and the single letters (jamo) they are typed
 * with, and the lookups, classifications and searches built on those letters. Two helpers wrap the
 * converters with buffers sized for the worst case, and the round-trip tests feed the output of
 * one into the other. The functions write into buffers owned by the caller and report through
 * result codes or booleans, where 1 is the code for success.
 */
#include "Hangul.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using std::u16string;

u16string compose(const u16string& jamo) {
  // Composing does not lengthen a text, so its own size plus the NUL is enough. The '#' filling
  // keeps stale zeros from passing as a terminator.
  std::vector<char16_t> out(jamo.size() + 1, u'#');
  EXPECT_EQ(hangulComposeJamo(jamo.c_str(), out.data()), 1);
  return out.data();
}

u16string decompose(const u16string& text) {
  // A syllable yields at most five jamo: an initial, two vowel parts and two final parts, as in 왉,
  // which becomes ㅇㅗㅏㄹㄱ.
  std::vector<char16_t> out(5 * text.size() + 1, u'#');
  EXPECT_EQ(hangulDecomposeSyllables(text.c_str(), out.data()), 1);
  return out.data();
}

// Serves both directions: the composing test reads it from jamo to composed, the decomposing test
// the other way round.
struct JamoCase {
  const char* name;
  u16string jamo;
  u16string composed;
};

TEST(Hangul, ComposesJamo) {
  // A consonant behind a vowel counts as a final until the next letter decides. ㄷㅏㄹㄱ gives 닭, but
  // a following ㅣ needs an initial and takes the ㄱ away, which leaves 달 and 기. Letters that fit
  // nowhere stay as they are.
  const JamoCase cases[] = {
      {"two open syllables", u"ㄱㅏㄴㅏ", u"가나"},
      {"final consonant", u"ㄱㅏㄱ", u"각"},
      {"compound final at the end", u"ㄷㅏㄹㄱ", u"닭"},
      {"a vowel after a consonant pair takes the second", u"ㄷㅏㄹㄱㅣ", u"달기"},
      {"compound vowel", u"ㄱㅗㅏ", u"과"},
      {"compound vowel and compound final", u"ㅇㅗㅏㄹㄱ", u"왉"},
      {"compound final before another syllable", u"ㄷㅏㄹㄱㄴㅏ", u"닭나"},
      {"compound final with a trailing consonant", u"ㄷㅏㄹㄱㄴ", u"닭ㄴ"},
      {"consonants that form no pair", u"ㄱㅏㄴㄱ", u"간ㄱ"},
      {"two vowels without a pair", u"ㄱㅏㅏ", u"가ㅏ"},
      {"consonant that is no final", u"ㄱㅏㄸ", u"가ㄸ"},
      {"that consonant starts the next syllable", u"ㄱㅏㄸㅏ", u"가따"},
      {"ascii after a syllable", u"ㄱㅏa", u"가a"},
      {"ascii after a final", u"ㄱㅏㄱa", u"각a"},
      {"a leading vowel stays", u"ㅏㄱㅏ", u"ㅏ가"},
      {"two vowels alone join", u"ㅗㅏ", u"ㅘ"},
      {"one unit is copied", u"ㄱ", u"ㄱ"},
      {"empty", u"", u""},
      {"plain text is copied", u"abc", u"abc"},
      {"syllables are copied", u"한", u"한"},
      {"a syllable composes on with a final", u"하ㄴ", u"한"},
      {"a syllable composes on with the final of the last one", u"한구ㄱ", u"한국"},
      {"a vowel takes a syllable's final", u"한ㅏ", u"하나"},
      {"a syllable's final pairs with a consonant", u"달ㄱ", u"닭"},
      {"every final", u"ㄱㅏㅎ", u"갛"},
      {"last syllable", u"ㅎㅣㅎ", u"힣"},
      {"lone consonants join into a compound final", u"ㄲㄹㅂ", u"ㄲㄼ"},
      {"a lone compound final takes no third consonant", u"ㅐㄹㅍㅍ", u"ㅐㄿㅍ"},
      {"a lone compound final splits before a vowel", u"ㄹㅂㅏ", u"ㄹ바"},
      {"a compound final typed as one unit splits too", u"ㄳㅏ", u"ㄱ사"},
      {"doubled consonants stay apart", u"ㄱㄱㅂㅂ", u"ㄱㄱㅂㅂ"},
      {"a compound vowel alone takes no third vowel", u"ㅗㅏㅣ", u"ㅘㅣ"},
      {"a lone vowel takes no final", u"ㅏㄱㅅ", u"ㅏㄳ"},
      {"a compound final takes no third consonant", u"ㄱㅏㄹㅂㅅ", u"갋ㅅ"},
  };
  for (const JamoCase& c : cases) EXPECT_EQ(compose(c.jamo), c.composed) << c.name;
  char16_t out[2];
  EXPECT_EQ(hangulComposeJamo(nullptr, out), 18);
  EXPECT_EQ(hangulComposeJamo(u"ㄱ", nullptr), 18);
}

TEST(Hangul, DecomposesSyllables) {
  // Compounds are split into the letters that compose them: ㅙ becomes ㅗ and ㅐ, and ㅐ is not split
  // further. Text that is not Hangul passes through unchanged.
  const JamoCase cases[] = {
      {"compound vowel and compound final", u"ㅇㅗㅏㄹㄱ", u"왉"},
      {"compound final", u"ㄷㅏㄹㄱ", u"닭"},
      {"compound vowel ㅙ", u"ㅇㅗㅐ", u"왜"},
      {"no final", u"ㄱㅏ", u"가"},
      {"first syllable", u"ㄱㅏ", u"\uAC00"},
      {"last syllable", u"ㅎㅣㅎ", u"\uD7A3"},
      {"standalone compound vowel", u"ㅡㅣ", u"ㅢ"},
      {"standalone compound final", u"ㅂㅅ", u"ㅄ"},
      {"other characters copied", u"aㄱ1", u"aㄱ1"},
      {"a word", u"ㅎㅏㄴㄱㅜㄱㅇㅓ", u"한국어"},
  };
  for (const JamoCase& c : cases) EXPECT_EQ(decompose(c.composed), c.jamo) << c.name;
  char16_t out[2];
  EXPECT_EQ(hangulDecomposeSyllables(nullptr, out), 18);
}

TEST(Hangul, EverySyllableSurvivesARoundTrip) {
  // The range holds 19 initials x 21 vowels x 28 finals, counting "no final" as one, which makes
  // 11172 syllables. Its end lies below 0xFFFF, so the 16-bit counter cannot wrap.
  for (char16_t syllable = 0xAC00; syllable <= 0xD7A3; ++syllable) {
    const u16string text(1, syllable);
    const u16string jamo = decompose(text);
    // The shortest form is an initial with a simple vowel, the longest has a compound vowel and a
    // compound final.
    ASSERT_GE(jamo.size(), 2u);
    ASSERT_LE(jamo.size(), 5u);
    ASSERT_EQ(compose(jamo), text) << std::hex << static_cast<int>(syllable);
  }
}

TEST(Hangul, SentencesSurviveARoundTrip) {
  const u16string words[] = {u"대한민국", u"닭고기", u"읽다", u"괜찮아요", u"값어치", u"뷁"};
  // Whole words also test where one syllable ends. 닭고기 becomes ㄷㅏㄹㄱㄱㅗㄱㅣ: ㄹㄱ joins as the final and
  // the second ㄱ has to open the next syllable.
  for (const u16string& word : words) EXPECT_EQ(compose(decompose(word)), word);
}

TEST(Hangul, Lookups) {
  uint32_t index = 99;
  EXPECT_TRUE(hangulInitialIndex(u'ㅎ', &index));
  // Indexes count from 1: ㅎ is the last of 19 initials and ㅣ below the last of 21 vowels.
  EXPECT_EQ(index, 19u);
  EXPECT_FALSE(hangulInitialIndex(u'ㄳ', &index)) << "no initial";
  EXPECT_EQ(index, 19u) << "index untouched";
  EXPECT_FALSE(hangulInitialIndex(u'ㄱ', nullptr));
  EXPECT_TRUE(hangulVowelIndex(u'ㅣ', &index));
  EXPECT_EQ(index, 21u);
  EXPECT_TRUE(hangulFinalIndex(u'ㄱ', &index));
  EXPECT_EQ(index, 1u);
  // ㄸ can open a syllable but not close one, so composing ㄱㅏㄸ leaves it standing alone.
  EXPECT_FALSE(hangulFinalIndex(u'ㄸ', &index));

  char16_t out = 0;
  char16_t first = 0;
  char16_t second = 0;
  EXPECT_TRUE(hangulComposeVowelPair(u'ㅜ', u'ㅔ', &out));
  EXPECT_EQ(out, u'ㅞ');
  // The order of a pair matters: ㅗ followed by ㅏ joins into ㅘ, the reverse does not.
  EXPECT_FALSE(hangulComposeVowelPair(u'ㅏ', u'ㅗ', &out));
  EXPECT_TRUE(hangulComposeFinalPair(u'ㄹ', u'ㅎ', &out));
  EXPECT_EQ(out, u'ㅀ');
  EXPECT_TRUE(hangulSplitCompoundJamo(u'ㄵ', &first, &second));
  EXPECT_EQ(first, u'ㄴ');
  EXPECT_EQ(second, u'ㅈ');
  EXPECT_FALSE(hangulSplitCompoundJamo(u'ㄱ', &first, &second));
  EXPECT_FALSE(hangulSplitCompoundJamo(u'ㅘ', nullptr, &second));
}

TEST(Hangul, StrokeVowels) {
  char16_t out = 0;
  char16_t first = 0;
  char16_t second = 0;
  EXPECT_TRUE(hangulComposeStrokeVowel(u'ㅣ', u'\u318D', &out));
  EXPECT_EQ(out, u'ㅏ');
  EXPECT_TRUE(hangulComposeStrokeVowel(u'ㅣ', u'\u2025', &out));
  EXPECT_EQ(out, u'ㅑ');
  // Splitting is not the exact inverse of composing: ㅑ was built above from ㅣ and U+2025 but comes
  // back as ㅏ and U+318D.
  EXPECT_TRUE(hangulSplitStrokeVowel(u'ㅑ', &first, &second));
  EXPECT_EQ(first, u'ㅏ') << "the first row wins";
  EXPECT_EQ(second, u'\u318D');
  EXPECT_FALSE(hangulSplitStrokeVowel(u'ㅘ', &first, &second));
}

TEST(Hangul, CharacterClasses) {
  const struct {
    char16_t ch;
    bool consonant;
    bool vowel;
    bool syllable;
    bool korean;
  } cases[] = {
      {0x3131, true, false, false, true},   {0x314E, true, false, false, true},
      {0x314F, false, true, false, true},   {0x3163, false, true, false, true},
      {0x3164, false, false, false, false}, {0xAC00, false, false, true, true},
      {0xD7A3, false, false, true, true},   {0xD7A4, false, false, false, false},
      {0x318D, false, false, false, true},  {0x2025, false, false, false, true},
      {u'a', false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hangulIsConsonantJamo(c.ch), c.consonant) << std::hex << static_cast<int>(c.ch);
    EXPECT_EQ(hangulIsNotConsonantJamo(c.ch), !c.consonant) << std::hex << static_cast<int>(c.ch);
    EXPECT_EQ(hangulIsVowelJamo(c.ch), c.vowel) << std::hex << static_cast<int>(c.ch);
    EXPECT_EQ(hangulIsSyllable(c.ch), c.syllable) << std::hex << static_cast<int>(c.ch);
    EXPECT_EQ(hangulIsKoreanChar(c.ch), c.korean) << std::hex << static_cast<int>(c.ch);
  }
}

TEST(Hangul, ConsonantQueries) {
  // One consonant is not enough to make a query, it takes two.
  EXPECT_FALSE(hangulIsConsonantQuery(u"ㄱ", 1));
  EXPECT_TRUE(hangulIsConsonantQuery(u"ㄱㄴ", 2));
  EXPECT_FALSE(hangulIsConsonantQuery(u"ㄱㅏ", 2));
  EXPECT_TRUE(hangulIsConsonantQuery(u"ㄱaㄴ", 3)) << "other characters do not count";
  EXPECT_FALSE(hangulIsConsonantQuery(u"ㄱㄴ", 1)) << "only the first count units";
  EXPECT_FALSE(hangulIsConsonantQuery(u"ㄱ", 10)) << "stops at the NUL";
  EXPECT_FALSE(hangulIsConsonantQuery(nullptr, 2));

  // 0 is a match, -1 covers a text that runs out and a length that is not accepted, and a mismatch
  // gives the difference of the two units. In ㄱㅏㄱㄴㅏ the second ㄱ has no vowel behind it, so it is
  // a final and is skipped, and ㄴ then meets the query's ㄴ.
  const struct {
    const char* name;
    u16string jamo;
    u16string query;
    size_t length;
    int result;
  } cases[] = {
      {"initials of 각나", u"ㄱㅏㄱㄴㅏ", u"ㄱㄴ", 2, 0},
      {"a last consonant is a final", u"ㄱㅏㄴ", u"ㄱㄴ", 2, -1},
      {"prefix of the initials", u"ㄱㅏㄴㄷㅏㄹㅁㅏ", u"ㄱㄷ", 2, 0},
      {"mismatching initial", u"ㄱㅏㄴㅏ", u"ㄱㄷ", 2, u'ㄴ' - u'ㄷ'},
      {"equal texts", u"ㄱㄴ", u"ㄱㄴ", 2, -1},
      {"length 0", u"ㄱㅏㄴㅏ", u"ㄱㄴ", 0, -1},
      {"length above 3072", u"ㄱㅏㄴㅏ", u"ㄱㄴ", 3073, -1},
      {"a query shorter than the length", u"ㄱㅏㄴㅏ", u"ㄱㄴ", 40, 0},
      {"empty text", u"", u"ㄱ", 1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hangulMatchConsonantQuery(c.jamo.c_str(), c.query.c_str(), c.length), c.result)
        << c.name;
  }
}

TEST(Hangul, LooseJamoPrefix) {
  // The result reads like a comparison: false means the prefix matches, true that it differs. Even
  // the identical texts ㄱㄴ give true, so this cannot serve as a test for equality.
  const struct {
    const char* name;
    u16string text;
    u16string query;
    size_t count;
    bool result;
  } cases[] = {
      {"initials match", u"ㄱㅏㄴㅏ", u"ㄱㄴ", 2, false},
      {"query skips a vowel", u"ㄱㅏㄴㅏ", u"ㄱㅏㄴ", 3, false},
      {"mismatch", u"ㄱㅏㄴㅏ", u"ㄱㄷ", 2, true},
      {"text ends first", u"ㄱㅏ", u"ㄱㄴ", 2, true},
      {"both end together", u"ㄱ", u"ㄱ1", 1, false},
      {"equal texts", u"ㄱㄴ", u"ㄱㄴ", 2, true},
      {"final followed by a consonant is skipped", u"ㄱㅏㄱㄴㅏ", u"ㄱㄴ", 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hangulCompareJamoPrefix(c.text.c_str(), c.query.c_str(), c.count), c.result)
        << c.name;
  }
}

TEST(Hangul, TrailingStrokeExpandsIntoItsCompletions) {
  char16_t rows[8][kHangulRowUnits];
  uint32_t count = 99;
  // The syllable is decomposed and the stroke is replaced by each vowel it can still become, one
  // row for each.
  ASSERT_EQ(hangulExpandTrailingStroke(u"가\u2025", rows, &count), 1);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(u16string(rows[0]), u"ㄱㅏㅖ");
  EXPECT_EQ(u16string(rows[1]), u"ㄱㅏㅛ");

  ASSERT_EQ(hangulExpandTrailingStroke(u"ㄴ\u318D", rows, &count), 1);
  ASSERT_EQ(count, 6u);
  // Completions that are compound vowels are written as their parts, so ㅘ appears as ㅗㅏ.
  const u16string dot[] = {u"ㄴㅓ", u"ㄴㅔ", u"ㄴㅗ", u"ㄴㅗㅏ", u"ㄴㅗㅐ", u"ㄴㅗㅣ"};
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(u16string(rows[i]), dot[i]) << i;

  // Without a stroke at the end there is nothing to expand, and the count from the previous call
  // is set to 0 so that stale rows are not read.
  EXPECT_EQ(hangulExpandTrailingStroke(u"가", rows, &count), 13);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(hangulExpandTrailingStroke(u"", rows, &count), 13);
  EXPECT_EQ(hangulExpandTrailingStroke(nullptr, rows, &count), 13);
}

TEST(Hangul, TrailingStrokeNeverWritesPastARow) {
  char16_t rows[8][kHangulRowUnits];
  uint32_t count = 99;
  // These 255 units are refused with 13, not with the 89 of the next case, so the input length is
  // checked before the jamo are counted.
  const u16string tooLong = u16string(254, u'가') + u"\u318D";
  EXPECT_EQ(hangulExpandTrailingStroke(tooLong.c_str(), rows, &count), 13);
  EXPECT_EQ(count, 0u);
  // Only 101 units go in, but 닭 becomes four jamo, so the text outgrows the row while it is being
  // decomposed.
  const u16string widens = u16string(100, u'닭') + u"\u318D";
  EXPECT_EQ(hangulExpandTrailingStroke(widens.c_str(), rows, &count), 89)
      << "400 jamo do not fit a row of 255";
  EXPECT_EQ(count, 0u);
  const u16string fits = u16string(60, u'닭') + u"\u318D";
  EXPECT_EQ(hangulExpandTrailingStroke(fits.c_str(), rows, &count), 1);
  // 60 syllables of four jamo make 240, and the last completion, ㅗㅣ, adds two.
  EXPECT_EQ(u16string(rows[5]).size(), 60u * 4 + 2);
}

}  // namespace
