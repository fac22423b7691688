// Capitalisation of user words: the bitmaps of mixed-case words and the restoration of the case a
// word was added with, by its flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"

namespace usertest {
namespace {

// Words with bitmaps as a word file may hold them: one as the engine writes it, one marking a
// character whose upper case takes two units, one shorter than its word needs, and a mixed-case
// word without any.
Contents mixedWords() {
  Contents c;
  c.lastWordId = 4;
  c.first = {{.id = 1, .text = u"iphone", .flags = kUserWordMixedCase},
             {.id = 2, .text = u"a\u00DFb", .flags = kUserWordMixedCase},
             {.id = 3, .text = u"abcdefghijk", .flags = kUserWordMixedCase},
             {.id = 4, .text = u"nobitmap", .flags = kUserWordMixedCase}};
  // Bit i, lowest first, marks unit i: 0x02 is the p of iphone and the sharp s of word 2. Word 3
  // has 11 units, so its single byte leaves units 8 to 10 without a bit.
  c.bitmaps = {{1, {0x02}}, {2, {0x02}}, {3, {0x01}}};
  return c;
}

TEST(UserCaseTest, RestoringCase) {
  UserFiles files;
  auto dictionary = files.load(mixedWords());
  const UserWordVector& words = dictionary->wordsById();
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t flags;
    const UserWordEntry* entry;
    uint64_t length;  // 0: the text's length
    uint64_t capacity;
    EngineResult result;
    std::u16string restored;  // empty: unchanged
    uint64_t restoredLength;  // 0: the restored text's length
  };
  // Room is counted with the terminator: STRASSE takes 8 units and does not fit in 7. The initial
  // capital asks for more room than its result fills: SSx and its terminator are 4 units, yet a
  // capacity of 5 is refused and 6 is enough. A refused call leaves both text and length as they
  // were.
  const std::vector<Case> cases = {
      {"all capitals", u"hello", 0x80, nullptr, 0, 255, kResultSuccess, u"HELLO", 0},
      {"all capitals grow", u"stra\u00DFe", 0x80, nullptr, 0, 255, kResultSuccess, u"STRASSE", 0},
      {"all capitals that do not fit", u"stra\u00DFe", 0x80, nullptr, 0, 7, kUserResultDoesNotFit,
       u"", 0},
      {"a length that counts the terminator", u"hello", 0x80, nullptr, 6, 255, kResultSuccess,
       u"HELLO", 6},
      {"an initial capital", u"hello", kUserWordInitialCap, nullptr, 0, 255, kResultSuccess,
       u"Hello", 0},
      {"first upper wins over lower case", u"hello", kUserWordFirstUpper | kUserWordAllLower,
       nullptr, 0, 255, kResultSuccess, u"Hello", 0},
      {"an initial capital of two units", u"\u00DFx", kUserWordInitialCap, nullptr, 0, 6,
       kResultSuccess, u"SSx", 0},
      {"an initial capital of two units without room", u"\u00DFx", kUserWordInitialCap, nullptr, 0,
       5, kUserResultDoesNotFit, u"", 0},
      {"lower case stays", u"hello", kUserWordAllLower, nullptr, 0, 255, kResultSuccess, u"", 0},
      {"mixed case from the bitmap", u"iphone", kUserWordMixedCase, words[0], 0, 255,
       kResultSuccess, u"iPhone", 0},
      {"a two-unit capital stays lower case", u"a\u00DFb", kUserWordMixedCase, words[1], 0, 255,
       kResultSuccess, u"", 0},
      {"a short bitmap reads the rest as lower case", u"abcdefghijk", kUserWordMixedCase, words[2],
       0, 255, kResultSuccess, u"Abcdefghijk", 0},
      {"mixed case without a bitmap", u"nobitmap", kUserWordMixedCase, words[3], 0, 255,
       kResultSuccess, u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The buffer is exactly as large as the capacity passed, and the # filling would show up in
    // the compared text if a restored word lost its terminator.
    std::vector<char16_t> buffer(c.capacity, u'#');
    std::copy(c.text.begin(), c.text.end(), buffer.begin());
    buffer[c.text.size()] = 0;
    uint64_t length = c.length != 0 ? c.length : c.text.size();
    EXPECT_EQ(dictionary->restoreCase(c.entry, buffer.data(), &length, c.capacity, c.flags),
              c.result);
    // An empty restored text stands for an unchanged one, which covers refusals as well as words
    // left as they are.
    const std::u16string expected = c.restored.empty() ? c.text : c.restored;
    EXPECT_EQ(std::u16string(buffer.data()), expected);
    // Without an explicit length, a success reports the size of the expected text and a failure
    // keeps the length passed in; the row that counts the terminator states its own 6.
    const uint64_t expectedLength = c.restoredLength != 0        ? c.restoredLength
                                    : c.result != kResultSuccess ? c.text.size()
                                                                 : expected.size();
    EXPECT_EQ(length, expectedLength);
  }
  char16_t text[8] = u"abc";
  // A length of 0 is answered like a missing buffer.
  uint64_t length = 0;
  EXPECT_EQ(dictionary->restoreCase(nullptr, text, &length, 8, 0x80), kResultMissingObject);
  length = 3;
  EXPECT_EQ(dictionary->restoreCase(nullptr, nullptr, &length, 8, 0x80), kResultMissingObject);
}

TEST(UserCaseTest, Bitmaps) {
  UserFiles files;
  auto dictionary = files.load(mixedWords());
  char16_t out[kUserWordTextUnits];
  EXPECT_EQ(dictionary->applyCapsBitmap(userId(1), out, u"iphone"), kResultSuccess);
  EXPECT_EQ(std::u16string(out), u"iPhone");
  // Word 4 is flagged as mixed case but has no bitmap; this call reports that, while restoreCase
  // leaves the text alone and succeeds.
  EXPECT_EQ(dictionary->applyCapsBitmap(userId(4), out, u"nobitmap"), kResultNotFound);
  EXPECT_EQ(dictionary->applyCapsBitmap(userId(1), nullptr, u"x"), kResultNotFound);
  EXPECT_EQ(dictionary->applyCapsBitmap(userId(1), out, nullptr), kResultNotFound);
  const std::u16string tooLong(255, u'x');
  EXPECT_EQ(dictionary->applyCapsBitmap(userId(1), out, tooLong.c_str()), kResultNotFound);
  // An id with a bitmap keeps it.
  EXPECT_EQ(dictionary->storeCapsBitmap(u"IPHONE", 6, 1), kResultSuccess);
  // Six capitals would give 0x3F; the stored 0x02 stays although the call succeeded.
  EXPECT_EQ(*dictionary->capsBitmap(1), (std::vector<uint8_t>{0x02}));
  EXPECT_EQ(dictionary->storeCapsBitmap(u"aBcDeFgHiJ", 10, 9), kResultSuccess);
  // Capitals at 1, 3, 5 and 7 give 2 + 8 + 32 + 128 = 0xAA, and the one at 9 is bit 1 of the
  // second byte. No loaded word has id 9, so storing a bitmap does not depend on one.
  EXPECT_EQ(*dictionary->capsBitmap(9), (std::vector<uint8_t>{0xAA, 0x02}));
}

}  // namespace
}  // namespace usertest
