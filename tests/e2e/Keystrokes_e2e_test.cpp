// Keystrokes from the HMI console into the service on the real engine over a copy of the default
// data set, as a user meets them: romaji words, a kana reading typed with kana taken back, a typed
// number, the words after a selected one, the list after a clear, name input switched off again,
// and a contact's whole name as its language says it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "EngineServiceTest.h"
#include "support/TempDir.h"

namespace keystrokes {
namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;

class KeystrokesTest : public test::EngineServiceTest {
 protected:
  // Each ASCII character as one symbol, named by its code point (a space or # could not be typed).
  void typeText(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      const std::string symbol = std::string("U+00") + hex[code >> 4] + hex[code & 0xF];
      EXPECT_EQ(repliesTo("addSymbol " + symbol), Lines{}) << c;
    }
  }
  // The console's name of one UTF-8 character: its code point, so that # and a space go too.
  static std::string codePoint(const std::string& character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    uint32_t code = lead < 0x80 ? lead : lead < 0xE0 ? lead & 0x1F : lead & 0x0F;
    for (size_t i = 1; i < character.size(); ++i)
      code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
  }
  // The getCandidates reply without a build before it.
  Words listed() { return test::candidateWords(repliesTo("getCandidates 10")); }
  static bool holds(const Words& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  }
  static std::string shown(const Words& words) {
    std::string text;
    for (const std::string& word : words) text += "\"" + word + "\" ";
    return text;
  }
  void select(const Words& words, const std::string& word) {
    const auto at = std::find(words.begin(), words.end(), word);
    ASSERT_NE(at, words.end()) << shown(words);
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
  }

  test::TempDir organiser_;
  test::ScopedEnv organiserEnv_{"IME_ORGANISER_DIR", organiser_.path().string()};
};

TEST_F(KeystrokesTest, RomajiWordsGetTheirConversions) {
  initialize(1);
  EXPECT_EQ(repliesTo("setIntParameter 1 8"),
            (Lines{"setIntParameterResult (2010): parameter=1 value=8 result=0"}));
  const std::pair<const char*, const char*> words[] = {
      {"sushi", "寿司"},     {"denwa", "電話"},      {"watashi", "私"},
      {"nihongo", "日本語"}, {"arigatou", "有難う"}, {"nankyoku", "南極"},
  };
  for (const auto& [romaji, word] : words) {
    repliesTo("clear");
    typeText(romaji);
    const Words offered = candidates();
    EXPECT_TRUE(holds(offered, word)) << romaji << ": " << shown(offered);
  }
}

// Romaji with marks and symbols, typed as people type them: the spelling shows the kana and the
// marks they stand for (a final n waits for its next key), and a loanword with its long vowel mark
// comes first.
TEST_F(KeystrokesTest, RomajiMarksAndSymbolsReadAsKanaAndConvert) {
  initialize(1);
  EXPECT_EQ(repliesTo("setIntParameter 1 8"),
            (Lines{"setIntParameterResult (2010): parameter=1 value=8 result=0"}));
  struct Case {
    const char* keys;
    const char* spelled;
    const char* first;  // the first candidate, or null when only the spelling is checked
  };
  const Case cases[] = {
      {"ra-men", "らーめn", "ラーメン"},   {"ko-hi-", "こーひー", "コーヒー"},
      {"samui,ne", "さむい、ね", nullptr}, {"hai.", "はい。", nullptr},
      {"nani?", "なに？", nullptr},        {"sugoi!", "すごい！", nullptr},
      {"(samui", "（さむい", nullptr},     {"samui;ne", "さむい；ね", nullptr},
      {"baiorin", "ばいおりn", nullptr},   {"vaiorin", "ゔぁいおりn", nullptr},
      {"uindou", "ういんどう", nullptr},   {"windou", "うぃんどう", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    repliesTo("clear");
    typeText(c.keys);
    EXPECT_EQ(spelling(), c.spelled);
    const Words offered = candidates();
    if (c.first != nullptr) {
      ASSERT_FALSE(offered.empty());
      EXPECT_EQ(offered.front(), c.first) << shown(offered);
    }
  }
}

// A final n waits for the next key; none of the offered words shows it as a Latin letter.
TEST_F(KeystrokesTest, AWaitingRomajiNIsNoLatinLetterInTheCandidates) {
  initialize(1);
  EXPECT_EQ(repliesTo("setIntParameter 1 8"),
            (Lines{"setIntParameterResult (2010): parameter=1 value=8 result=0"}));
  for (const char* keys : {"kan", "hon", "nihon"}) {
    SCOPED_TRACE(keys);
    repliesTo("clear");
    typeText(keys);
    const Words offered = candidates();
    ASSERT_FALSE(offered.empty());
    // Kana, kanji and the like are three UTF-8 bytes that begin with E3 to E9.
    const auto mixesKanaAndN = [](const std::string& word) {
      const bool japanese = std::any_of(word.begin(), word.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xE3 && byte <= 0xE9;
      });
      const bool latinN = word.find_first_of("nN") != std::string::npos ||
                          word.find("ｎ") != std::string::npos ||
                          word.find("Ｎ") != std::string::npos;
      return japanese && latinN;
    };
    for (const std::string& word : offered) EXPECT_FALSE(mixesKanaAndN(word)) << shown(offered);
  }
}

// The kana converter goes on from the reading it converted last: a reading typed with kana taken
// back and typed again, or cleared and typed anew, gets the page it gets typed straight, marks and
// digits included.
TEST_F(KeystrokesTest, AKanaReadingsPageIsTheSameHoweverItWasTyped) {
  initialize(1);
  // Each UTF-8 character as a key, "<" as removeSymbol, each with its page as the HMI asks it.
  const auto typeKeys = [&](const std::string& keys) {
    for (size_t at = 0; at < keys.size();) {
      const auto lead = static_cast<unsigned char>(keys[at]);
      const size_t units = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      const std::string key = keys.substr(at, units);
      repliesTo(key == "<" ? "removeSymbol" : "addSymbol " + codePoint(key));
      candidates();
      at += units;
    }
  };
  typeKeys("2じに、えきについた");
  const Words straight = candidates();
  ASSERT_FALSE(straight.empty());
  for (const char* keys : {"2じに、えきにつく<いた", "3<2じで<に、えきについた", "2じに、えきについた",
                           "つ<<<2じに、えきについた<<<<<<えきについた"}) {
    SCOPED_TRACE(keys);
    repliesTo("clear");
    typeKeys(keys);
    EXPECT_EQ(spelling(), "2じに、えきについた");
    EXPECT_EQ(candidates(), straight) << shown(straight);
  }
}

TEST_F(KeystrokesTest, ATypedNumberComesFirstAsTyped) {
  initialize(3);
  typeText("2026");
  const Words offered = candidates();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), "2026") << shown(offered);
}

// Coming from Japanese: English keys are typed in the alphabetic method, not in kana.
TEST_F(KeystrokesTest, ASelectedWordBringsItsNextWords) {
  initialize(1);
  initialize(3);
  Words after[2];
  const char* words[] = {"united", "hello"};
  for (int i = 0; i < 2; ++i) {
    repliesTo("clear");
    typeText(words[i]);
    select(candidates(), words[i]);
    after[i] = candidates();
  }
  EXPECT_TRUE(holds(after[0], "states")) << shown(after[0]);
  EXPECT_NE(after[0], after[1]) << shown(after[1]);
}

TEST_F(KeystrokesTest, AClearLeavesNoListToSelectFrom) {
  initialize(3);
  typeText("hel");
  ASSERT_FALSE(candidates().empty());
  repliesTo("clear");
  EXPECT_TRUE(listed().empty());
}

TEST_F(KeystrokesTest, NameInputSwitchedOffBringsTheWordsBack) {
  organiser_.write("active_profile", "0");
  organiser_.write("profile0/phone.vcf",
                   "BEGIN:VCARD\nVERSION:3.0\nN:Theron;Charlize;;;\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:Theodore;Ted;;;\nEND:VCARD\n");
  initialize(3);
  const std::pair<bool, bool> steps[] = {{true, false}, {false, true}};
  for (const auto& [nameInput, words] : steps) {
    const std::string value = nameInput ? "true" : "false";
    EXPECT_EQ(
        repliesTo(std::string("setBooleanParameter 2 ") + (nameInput ? "1" : "0")),
        (Lines{"setBooleanParameterResult (2009): parameter=2 value=" + value + " result=0"}));
    EXPECT_EQ(repliesTo("getBooleanParameter 2"),
              (Lines{"getBooleanParameter (2008): parameter=2 value=" + value}));
    repliesTo("clear");
    typeText("the");
    const Words offered = candidates();
    EXPECT_EQ(holds(offered, "the") || holds(offered, "they"), words)
        << "name input " << value << ": " << shown(offered);
  }
}

// An English name reads first name, a space and last name; a Korean one family name first
// without a space, also in an English phone book.
TEST_F(KeystrokesTest, AContactsWholeNameReadsAsItsLanguageSaysIt) {
  organiser_.write("active_profile", "0");
  organiser_.write("profile0/phone.vcf",
                   "BEGIN:VCARD\nVERSION:3.0\nN:Theron;Charlize;;;\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:김;민수;;;\nEND:VCARD\n");
  const struct {
    int language;
    std::vector<std::string> keys;
    std::string whole;
  } cases[] = {
      {3, {"c", "h", "a"}, "Charlize Theron"},
      {3, {"t", "h", "e"}, "Charlize Theron"},
      {2, {"ㄱ", "ㅣ", "ㅁ"}, "김민수"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whole + " after " + std::to_string(c.keys.size()) + " keys");
    repliesTo("clear");
    initialize(c.language);
    EXPECT_EQ(repliesTo("setBooleanParameter 2 1"),
              (Lines{"setBooleanParameterResult (2009): parameter=2 value=true result=0"}));
    type(c.keys);
    const Words offered = candidates();
    EXPECT_TRUE(holds(offered, c.whole)) << shown(offered);
    EXPECT_FALSE(holds(offered, "TheronCharlize")) << shown(offered);
  }
}

// Marks and chat jamo in English and Korean, typed key by key with picks between them. Every typed
// key ends up in the text of a picked candidate (which the HMI inserts), in the spelling left, or
// is refused with the notice 49 as the full stop is: a mark or a space that ends the word goes to
// the HMI, whatever its character class, rather than stay in the text behind the word the next
// pick replaces; so does one with nothing typed before it, which no pick would bring either. A mark
// the word takes in (he-lo, he・lo, a digit) stays in its candidate.
TEST_F(KeystrokesTest, EveryTypedKeyIsPickedSpelledOrRefused) {
  const struct {
    const char* name;
    int language;
    const char* keys;     // each character a key; {word} picks word, {} the first candidate
    const char* refused;  // the keys answered with the notice 49, in order
    const char* held;     // the picked candidates' texts one after the other
    const char* spelling;
  } rows[] = {
      {"a tilde ends the word as a full stop does", 3, "hel~lo{lo}", "~", "lo", ""},
      {"the full stop itself", 3, "hel.lo{lo}", ".", "lo", ""},
      {"a tilde before the word", 3, "~hel", "~", "", "hel"},
      {"a middle dot before the word", 3, "・hel", "・", "", "hel"},
      {"a middle dot inside the word stays in it", 3, "he・lo{}", "", "he・lo", ""},
      {"symbols the classes count as no punctuation", 3, "a<b>c^d`e$f", "<>^`$", "", "f"},
      {"ASCII marks before the word", 3, "@#/;:()_-'hi", "@#/;:()_-'", "", "hi"},
      {"a hyphen and a digit inside the word", 3, "he-lo{}x1y{}", "", "he-lox1y", ""},
      {"a space ends the word as a full stop does", 3, "he lo{lo}", " ", "lo", ""},
      {"and leaves no spelling", 3, "he ", " ", "", ""},
      {"a space after a pick and before a word", 3, " hi{hi} yo", "  ", "hi", "yo"},
      {"a tilde between syllables", 2, "ㅎㅏㄴ~ㄱㅜㄱ{}", "~", "국", ""},
      {"a tilde before the syllable", 2, "~ㅎㅏㄴ", "~", "", "한"},
      {"a middle dot before the syllable", 2, "・ㅎㅏㄴ", "・", "", "한"},
      {"a full stop between syllables", 2, "ㅎㅏㄴ.ㄱㅜㄱ{}", ".", "국", ""},
      {"a space between syllables", 2, "ㅎㅏㄴ ㄱㅜㄱ{국}", " ", "국", ""},
      {"a space leaves no spelling", 2, "ㅎㅏㄴ ", " ", "", ""},
      {"a space after a pick and before a syllable", 2, " ㅎㅏㄴ{한} ㄱㅜㄱ", "  ", "한", "국"},
      {"laughter", 2, "ㅋㅋ{}", "", "ㅋㅋ", ""},
      {"longer laughter", 2, "ㅋㅋㅋ{}ㅋㅋㅋㅋㅋ{}", "", "ㅋㅋㅋㅋㅋㅋㅋㅋ", ""},
      {"a smile", 2, "ㅎㅎ{}", "", "ㅎㅎ", ""},
      {"tears", 2, "ㅠㅠ{}ㅜㅜ{}", "", "ㅠㅠㅜㅜ", ""},
      {"yes and no", 2, "ㅇㅇ{}ㄴㄴ{}", "", "ㅇㅇㄴㄴ", ""},
      {"thanks, whose jamo compose into one", 2, "ㄱㅅ{}", "", "ㄳ", ""},
      {"a word after the laughter", 2, "ㅋㅋ{}ㄴㅔ{네}", "", "ㅋㅋ네", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + ": " + row.keys);
    initialize(row.language);
    std::string held;
    std::string refused;
    const std::string keys = row.keys;
    for (size_t at = 0; at < keys.size();) {
      if (keys[at] == '{') {
        const size_t end = keys.find('}', at);
        ASSERT_NE(end, std::string::npos);
        const std::string word = keys.substr(at + 1, end - at - 1);
        const Words offered = candidates();
        ASSERT_FALSE(offered.empty());
        const std::string picked = word.empty() ? offered.front() : word;
        select(offered, picked);
        held += picked;
        at = end + 1;
        continue;
      }
      const std::string key = test::characters(keys.substr(at)).front();
      const Lines replies = repliesTo("addSymbol " + codePoint(key));
      if (!replies.empty()) {
        EXPECT_EQ(replies, Lines{"indicateErrorStatus (3000): errorStatus=49"}) << key;
        refused += key;
      }
      at += key.size();
    }
    EXPECT_EQ(refused, row.refused);
    EXPECT_EQ(held, row.held);
    EXPECT_EQ(spelling(), row.spelling);
  }
}

}  // namespace
}  // namespace keystrokes
