// The searchable forms of phone-book names.
#include "ime_kj/ContactText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;
using zomwrap::decomposeHangulText;
using zomwrap::hangulInitials;

// The count is the number of copies, not of bytes: 200 copies of a three-byte syllable make 600
// bytes.
std::string repeated(const std::string& unit, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

TEST(ContactText, ByteClasses) {
  // Space and '~' are the ends of the printable range, with 0x1F and 0x7F just outside, and '@' is
  // the byte before 'A'. Bytes from 0x80 up must fall in no class, because they are parts of UTF-8
  // characters.
  const struct {
    unsigned char byte;
    bool printable, letter, digit;
  } cases[] = {
      {' ', true, false, false},   {'~', true, false, false},   {0x1F, false, false, false},
      {0x7F, false, false, false}, {'A', true, true, false},    {'z', true, true, false},
      {'0', true, false, true},    {'9', true, false, true},    {'@', true, false, false},
      {0xE3, false, false, false}, {0x80, false, false, false}, {0xFF, false, false, false},
  };
  for (const auto& c : cases) {
    // The byte is printed as int so that a failure shows its number instead of a character that
    // may be unreadable.
    EXPECT_EQ(zomwrap::isPrintableAscii(c.byte), c.printable) << int{c.byte};
    EXPECT_EQ(zomwrap::isAsciiLetter(c.byte), c.letter) << int{c.byte};
    EXPECT_EQ(zomwrap::isAsciiDigit(c.byte), c.digit) << int{c.byte};
    EXPECT_EQ(zomwrap::isAsciiAlnum(c.byte), c.letter || c.digit) << int{c.byte};
  }
}

TEST(ContactText, LowerCaseTouchesOnlyAsciiLetters) {
  // The signs @ [ ` { are the direct neighbours of the two letter ranges and must stay as they
  // are.
  EXPECT_EQ(zomwrap::toLowerAscii("AbZ@[`{ 9"), "abz@[`{ 9");
  EXPECT_EQ(zomwrap::toLowerAscii("ÄÉ Kim 金"), "ÄÉ kim 金");
}

TEST(ContactText, HangulForms) {
  // Compound vowels and finals are split into their parts, so 닭 gives ㄷㅏㄹㄱ. A compound jamo
  // standing alone gives its first part as initial: ㅘ gives ㅗ and ㄳ gives ㄱ. Text that is not
  // valid UTF-8 comes back whole, so even the readable 김 in it is not taken apart.
  const struct {
    const char* name;
    std::string text, jamo, initials;
  } cases[] = {
      {"syllables with and without a final", "한국", "ㅎㅏㄴㄱㅜㄱ", "ㅎㄱ"},
      {"two-syllable first name", "민수", "ㅁㅣㄴㅅㅜ", "ㅁㅅ"},
      {"compound vowel", "과", "ㄱㅗㅏ", "ㄱ"},
      {"compound final", "닭", "ㄷㅏㄹㄱ", "ㄷ"},
      {"standalone compound jamo", "ㅘㄳ", "ㅗㅏㄱㅅ", "ㅗㄱ"},
      {"spaces stay in the jamo, go from the initials", " 김  민수 ", " ㄱㅣㅁ  ㅁㅣㄴㅅㅜ ",
       "ㄱㅁㅅ"},
      {"no Hangul", "王 小明", "王 小明", "王小明"},
      {"Latin keeps its case; each letter is its own initial", "Kim 민", "Kim ㅁㅣㄴ", "Kimㅁ"},
      {"a character beyond the BMP", "😀김", "😀ㄱㅣㅁ", "😀ㄱ"},
      {"empty", "", "", ""},
      {"invalid UTF-8 stays", "\xFF김", "\xFF김", "\xFF김"},
      {"cut UTF-8 stays", "김\xEB", "김\xEB", "김\xEB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decomposeHangulText(c.text), c.jamo) << c.name;
    EXPECT_EQ(hangulInitials(c.text), c.initials) << c.name;
  }
}

// A syllable with a compound vowel and a compound final decomposes into five jamo, so a name of
// many such syllables needs a destination of five units per unit of the name.
TEST(ContactText, LongNamesDecomposeWhole) {
  const std::string fiveJamo = "괇";  // ㄱ ㅗㅏ ㄹㅂ
  const std::string name = repeated(fiveJamo, 200);
  // 200 syllables give 1000 jamo, or 3000 bytes, which is still within the bound tested below.
  EXPECT_EQ(decomposeHangulText(name), repeated("ㄱㅗㅏㄹㅂ", 200));
  EXPECT_EQ(hangulInitials(name), repeated("ㄱ", 200));
  const std::string spaced = repeated(fiveJamo + " ", 150);
  EXPECT_EQ(hangulInitials(spaced), repeated("ㄱ", 150));
}

TEST(ContactText, FormsBeyondTheirBoundsKeepTheName) {
  // Two bounds apply, and past either one the name comes back unchanged, not cut. The input may
  // have 1024 units: 가 and 1023 letters just fit. The result may have 3071 bytes: 204 syllables
  // give 1020 jamo and 간 three more, 1023 jamo or 3069 bytes, so "ab" fits and "abc" does not.
  const struct {
    const char* name;
    std::string text;
    bool decomposed;
  } cases[] = {
      {"1024 units", "가" + repeated("a", 1023), true},
      {"1025 units", "가" + repeated("a", 1024), false},
      {"3071 bytes of jamo", repeated("괇", 204) + "간ab", true},  // 1023 jamo, two letters
      {"3072 bytes of jamo", repeated("괇", 204) + "간abc", false},
  };
  for (const auto& c : cases) {
    const std::string jamo = decomposeHangulText(c.text);
    // The texts each begin with a Hangul syllable, so an unchanged result can only mean that the
    // name was not taken apart.
    EXPECT_EQ(jamo != c.text, c.decomposed) << c.name;
    EXPECT_LE(jamo.size(), c.decomposed ? 3071u : c.text.size()) << c.name;
  }
}

TEST(ContactText, WordsAreRunsOfLettersAndDigits) {
  // A character outside ASCII ends a word just as a space or hyphen does, so "金x" gives only "x".
  EXPECT_EQ(zomwrap::splitAlnumWords("Ab Cd-e9 金x"), (Texts{"Ab", "Cd", "e9", "x"}));
  EXPECT_EQ(zomwrap::splitAlnumWords(" 金 "), Texts{});
}

TEST(ContactText, PiecesAreRunsOfNonAsciiBytes) {
  // The language matters only when the text also holds Latin letters. Then zh-TW and ja-JP drop
  // the space and join the parts, "王 小明 Lee" giving "王小明", while ko-KR and en-US split there. A
  // tab is ASCII but not printable, so it stays inside the piece, whereas a hyphen splits.
  const struct {
    const char* name;
    std::string text;
    int32_t language;
    Texts pieces;
  } cases[] = {
      {"a space splits Chinese without Latin", "王 小明", 0, {"王", "小明"}},
      {"with Latin, zh-TW keeps spaces inside a piece", "王 小明 Lee", 0, {"王小明"}},
      {"with Latin, ja-JP keeps spaces inside a piece", "山田 太郎 T", 1, {"山田太郎"}},
      {"with Latin, ko-KR splits at spaces", "김 민수 Lee", 2, {"김", "민수"}},
      {"with Latin, en-US splits at spaces", "王 小明 Lee", 3, {"王", "小明"}},
      {"other ASCII always splits", "王-小明", 0, {"王", "小明"}},
      {"control bytes join a piece", "王\t明", 2, {"王\t明"}},
      {"ASCII only", "Lee Min", 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zomwrap::splitNonAsciiPieces(c.text, c.language), c.pieces) << c.name;
  }
}

}  // namespace
