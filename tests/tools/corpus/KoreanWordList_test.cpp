#include "corpus/KoreanWordList.h"

#include <gtest/gtest.h>

namespace kocorpus {
namespace {

// Only lines of Hangul syllables alone are words: Latin, digits, Hanja, a syllable with a
// space or a conjoining jamo, and bytes that are no UTF-8 are not; a CR line end is no part of
// the word, and a word listed twice is one.
TEST(KoreanWordList, KeepsTheLinesOfHangulSyllablesAlone) {
  EXPECT_EQ(writtenHangulWords("안녕하세요\nhello\n3개\n學校\n학교에서\r\n학교 가\n\xe1\x84\x80\n"
                               "\xff\xfe\n어떻게\n안녕하세요\n\n좀"),
            (std::set<std::string>{"안녕하세요", "학교에서", "어떻게", "좀"}));
}

}  // namespace
}  // namespace kocorpus
