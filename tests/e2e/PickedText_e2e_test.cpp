// What a pick leaves and what it teaches, through the service on the real engine: a pick in the
// middle of a Japanese reading takes the part its candidate stands for and leaves the rest as the
// spelling; a space typed into a reading stays in it; a reading typed with marks or Latin letters
// and picked as typed is not learned as one word; a backspace right after a pick opens the picked
// word again as the spelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace pickedtext {
namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;

constexpr int kJapanese = 1;
constexpr int kKorean = 2;
constexpr int kEnglish = 3;
constexpr int kRomaji = 8;
constexpr int kKana = 9;

class PickedTextTest : public test::EngineServiceTest {
 protected:
  // Each character of text as one key; ASCII marks and the space by code point, as the console
  // takes them.
  void typeText(const std::string& text) {
    for (const std::string& key : test::characters(text)) {
      std::string symbol = key;
      if (key.size() == 1 && !std::isalnum(static_cast<unsigned char>(key[0]))) {
        static const char hex[] = "0123456789ABCDEF";
        const auto code = static_cast<unsigned char>(key[0]);
        symbol = std::string("U+00") + hex[code >> 4] + hex[code & 0xF];
      }
      EXPECT_EQ(repliesTo("addSymbol " + symbol), Lines{}) << "key " << key;
    }
  }
  static std::string shown(const Words& words) {
    std::string text;
    for (const std::string& word : words) text += "\"" + word + "\" ";
    return text;
  }
  void pick(const Words& words, const std::string& word) {
    const auto at = std::find(words.begin(), words.end(), word);
    ASSERT_NE(at, words.end()) << word << " in " << shown(words);
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
  }
  void chooseMode(int mode) {
    EXPECT_EQ(repliesTo("setIntParameter 1 " + std::to_string(mode)),
              (Lines{"setIntParameterResult (2010): parameter=1 value=" + std::to_string(mode) +
                     " result=0"}));
  }
};

// A pick that stands for the start of the reading leaves the rest of the spelling as it was: the
// mark, the space and whatever follows them are still there to be converted or picked.
TEST_F(PickedTextTest, APickLeavesTheSpellingAfterItsReading) {
  const struct {
    const char* name;
    int mode;
    std::string keys;
    std::string word;     // the candidate picked
    std::string reading;  // the start of the spelling it stands for
  } rows[] = {
      {"a semicolon and Latin letters after it", kRomaji, "samui;ne", "寒い", "さむい"},
      {"a comma and a second phrase", kRomaji, "arigatou,tasukatta", "ありがとう", "ありがとう"},
      {"a space between words", kRomaji, "kyou ha samui", "今日", "きょう"},
  };
  initialize(kJapanese);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    repliesTo("clear");
    chooseMode(row.mode);
    typeText(row.keys);
    const std::string before = spelling();
    ASSERT_EQ(before.rfind(row.reading, 0), 0u) << before;
    ASSERT_NO_FATAL_FAILURE(pick(candidates(), row.word));
    EXPECT_EQ(spelling(), before.substr(row.reading.size()));
  }
}

// A half-width space typed after a reading is kept in the spelling like any mark, with no notice
// and nothing dropped; the reading before it still converts.
TEST_F(PickedTextTest, ASpaceStaysInTheSpelling) {
  const struct {
    const char* name;
    int mode;
    std::string keys;
    std::string spelling;
    std::string offered;
  } rows[] = {
      {"kana", kKana, "さむい ", "さむい ", "寒い"},
      {"romaji", kRomaji, "samui ", "さむい ", "寒い"},
  };
  initialize(kJapanese);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    repliesTo("clear");
    chooseMode(row.mode);
    typeText(row.keys);
    EXPECT_EQ(spelling(), row.spelling);
    const Words offered = candidates();
    EXPECT_NE(std::find(offered.begin(), offered.end(), row.offered), offered.end())
        << shown(offered);
  }
}

// A reading typed with a mark and Latin letters and picked as typed is no word to learn: the next
// build of the same keys, also after a restart, offers it once and no earlier than before (the
// words of its runs, learned one by one, may move the conversions around it); nor does it come
// back as a word after the pick.
TEST_F(PickedTextTest, AReadingPickedAsTypedWithMarksIsNotLearnedWhole) {
  const struct {
    const char* name;
    std::string keys;
    std::string typed;  // the candidate of the reading as typed
  } rows[] = {
      {"a comma and capitals", "arigatou,TASUKATTA", "ありがとう,たすかった"},
      {"a semicolon", "samui;ne", "さむい;ね"},
  };
  initialize(kJapanese);
  chooseMode(kRomaji);
  std::vector<Words> first;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    repliesTo("clear");
    typeText(row.keys);
    first.push_back(candidates());
    ASSERT_NO_FATAL_FAILURE(pick(first.back(), row.typed));
    const Words next = candidates();
    EXPECT_EQ(std::find(next.begin(), next.end(), row.typed), next.end()) << shown(next);
  }
  for (const bool restarted : {false, true}) {
    if (restarted) {
      restart();
      initialize(kJapanese);
      chooseMode(kRomaji);
    }
    for (size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(std::string(rows[i].name) + (restarted ? ", after a restart" : ""));
      repliesTo("clear");
      typeText(rows[i].keys);
      const Words again = candidates();
      const std::string& typed = rows[i].typed;
      EXPECT_EQ(std::count(again.begin(), again.end(), typed), 1) << shown(again);
      EXPECT_GE(std::find(again.begin(), again.end(), typed) - again.begin(),
                std::find(first[i].begin(), first[i].end(), typed) - first[i].begin())
          << shown(again);
    }
  }
}

// A kana sentence with a mark picked as typed is not kept as a word: its first kana and the
// sentence itself bring the same candidates as before, also after a restart.
TEST_F(PickedTextTest, AKanaSentencePickedAsTypedIsNoWordOfItsKana) {
  const std::string sentence = "きょうは、さむいね";
  const std::string start = "き";
  initialize(kJapanese);
  repliesTo("clear");
  type(test::characters(start));
  const Words before = candidates();
  repliesTo("clear");
  type(test::characters(sentence));
  ASSERT_NO_FATAL_FAILURE(pick(candidates(), sentence));
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "after a restart" : "right after the pick");
    if (restarted) {
      restart();
      initialize(kJapanese);
    }
    repliesTo("clear");
    type(test::characters(start));
    const Words after = candidates();
    EXPECT_EQ(after, before) << shown(after);
  }
}

// In English and Korean the spelling is the word the cursor stands in: a backspace right after a
// pick takes away the space the engine typed after the word, which stands open again as the
// spelling; the next key goes on with it, and a pick replaces it.
TEST_F(PickedTextTest, ABackspaceAfterAPickOpensThePickedWordAgain) {
  const struct {
    const char* name;
    int language;
    std::string keys;
    std::string word;
    std::string more;
    std::string reopened;
    std::string longer;
  } rows[] = {
      {"English", kEnglish, "hello", "hello", "s", "hello", "hellos"},
      {"Korean", kKorean, "ㅎㅏㄴㄱㅜㄱ", "한국", "ㅇㅓ", "한국", "한국어"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    initialize(row.language);
    repliesTo("clear");
    type(test::characters(row.keys));
    ASSERT_NO_FATAL_FAILURE(pick(candidates(), row.word));
    EXPECT_EQ(spelling(), "");
    EXPECT_EQ(repliesTo("removeSymbol"), Lines{});
    EXPECT_EQ(spelling(), row.reopened);
    type(test::characters(row.more));
    EXPECT_EQ(spelling(), row.longer);
  }
}

}  // namespace
}  // namespace pickedtext
