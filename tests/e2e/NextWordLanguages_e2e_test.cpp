// Next words stay in the language they were learned in: the user's words and pairs live in one
// user dictionary and one set of user context files for every language, so text typed and picked
// in Japanese, English, Zhuyin and Korean, then a restart, must not bring a word of one language
// (nor a reading: kana, Zhuyin keys, jamo) into the next words of another.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace {

using test::candidateWords;
using test::characters;
using Lines = std::vector<std::string>;

char32_t codePointOf(const std::string& character) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(character[i]); };
  switch (character.size()) {
    case 1:
      return byte(0);
    case 2:
      return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
             (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

bool isHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F);
}
// Zhuyin letters and the tone marks typed after them.
bool isZhuyin(char32_t c) {
  return (c >= 0x3100 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF) || c == 0x02C7 ||
         c == 0x02CA || c == 0x02CB || c == 0x02D9;
}
bool isKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }

bool any(const std::string& word, bool (*test)(char32_t)) {
  const std::vector<std::string> units = characters(word);
  return std::any_of(units.begin(), units.end(),
                     [&](const std::string& unit) { return test(codePointOf(unit)); });
}
bool allHangulSyllables(const std::string& word) {
  const std::vector<std::string> units = characters(word);
  return !units.empty() && std::all_of(units.begin(), units.end(), [](const std::string& unit) {
    const char32_t c = codePointOf(unit);
    return c >= 0xAC00 && c <= 0xD7A3;
  });
}

// What each language's typing leaves learned, typed as its users type it.
const std::string kYotte = "よって";
const std::string kJunk = "zzzq";
const std::vector<std::string> kZhuyinKeys = {"ㄨ", "ㄛ", "ˇ", "ㄉ", "ㄠ", "ˋ", "ㄌ", "ㄜ", "˙"};

class NextWordLanguagesTest : public test::EngineServiceTest {
 protected:
  void choose(const std::vector<std::string>& words, const std::string& word) {
    const auto at = std::find(words.begin(), words.end(), word);
    ASSERT_NE(at, words.end()) << word << " is not in " << ::testing::PrintToString(words);
    const std::string index = std::to_string(at - words.begin());
    ASSERT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
  }
  void chooseFirst() {
    const std::vector<std::string> words = candidates();
    ASSERT_FALSE(words.empty());
    choose(words, words[0]);
  }
  // Types the keys, picks `word` (the first candidate when empty) and answers the next words.
  std::vector<std::string> pickThenNextWords(const std::vector<std::string>& keys,
                                             const std::string& word = "") {
    repliesTo("clear");
    type(keys);
    if (word.empty()) {
      chooseFirst();
    } else {
      choose(candidates(), word);
    }
    return candidates();
  }

  // Everything a user of each language types and picks, learned before the restart.
  void learnInEveryLanguage() {
    initialize(1);
    ASSERT_NO_FATAL_FAILURE(pickThenNextWords(characters(kYotte), "寄って"));
    ASSERT_NO_FATAL_FAILURE(pickThenNextWords(characters("ありがとう")));
    initialize(3);
    ASSERT_NO_FATAL_FAILURE(pickThenNextWords(characters(kJunk), kJunk));
    ASSERT_NO_FATAL_FAILURE(pickThenNextWords(characters("thanks")));
    initialize(0);
    ASSERT_NO_FATAL_FAILURE(pickThenNextWords(kZhuyinKeys));
    initialize(2);
    ASSERT_NO_FATAL_FAILURE(pickThenNextWords(characters("ㄱㅗㅁㅏㅇㅜㅓㅇㅛ"), "고마워요"));
    repliesTo("clear");
  }
};

TEST_F(NextWordLanguagesTest, EachLanguageKeepsItsOwnNextWordsAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(learnInEveryLanguage());
  restart();

  // Korean: everyday words of a driver's day, each picked, then what is offered next.
  const struct {
    const char* keys;
    const char* word;
  } korean[] = {
      {"ㅊㅜㄹㄱㅡㄴ", "출근"},   {"ㄴㅐㅇㅣㄹ", "내일"},       {"ㅇㅓㄷㅣㅇㅑ", "어디야"},
      {"ㅂㅐㄱㅗㅍㅏ", "배고파"}, {"ㅈㅜㅊㅏㅈㅏㅇ", "주차장"},
  };
  initialize(2);
  for (const auto& k : korean) {
    for (const std::string& next : pickThenNextWords(characters(k.keys), k.word)) {
      EXPECT_TRUE(allHangulSyllables(next)) << next << " after " << k.word;
    }
  }

  initialize(3);
  for (const char* word : {"thank", "see", "home", "drive", "call"}) {
    for (const std::string& next : pickThenNextWords(characters(word), word)) {
      EXPECT_FALSE(any(next, isHangul) || any(next, isZhuyin) || any(next, isKana))
          << next << " after " << word;
      EXPECT_NE(next, kYotte) << "after " << word;
    }
  }

  initialize(1);
  for (const char* reading : {"ありがとう", "きょう", "あした", "えき", "くるま"}) {
    for (const std::string& next : pickThenNextWords(characters(reading))) {
      EXPECT_FALSE(any(next, isHangul) || any(next, isZhuyin)) << next << " after " << reading;
      EXPECT_NE(next, kJunk) << "after " << reading;
    }
  }
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
}

}  // namespace
