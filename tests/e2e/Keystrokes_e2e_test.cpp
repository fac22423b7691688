// Keystrokes from the HMI console into the service on the real engine over a copy of the default
// data set, as a user meets them: romaji words, a typed number, the words after a selected one, the
// list after a clear, and name input switched off again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ConsoleServiceTest.h"

namespace keystrokes {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;

class KeystrokesTest : public test::ConsoleServiceTest {
 protected:
  KeystrokesTest() {
    serviceBinary_ = IME_ENGINE_SERVICE_BINARY;
    for (const char* folder : {"data/hux/ime_rw/ime_base", "qo/ime/ime_backup"}) {
      const fs::path target = root_.path() / folder;
      fs::create_directories(target.parent_path());
      fs::copy(IME_DEFAULT_DATA_DIR, target, fs::copy_options::recursive);
    }
  }

  void SetUp() override {
    ConsoleServiceTest::SetUp();
    ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0"));
  }

  void initialize(int language) {
    ASSERT_EQ(repliesTo("initialize " + std::to_string(language)),
              (Lines{"initialized (2000): result=0"}));
  }
  // Each ASCII character as one symbol, named by its code point ("addSymbol 2" would send U+0002).
  void type(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      const std::string symbol = std::string("U+00") + hex[code >> 4] + hex[code & 0xF];
      EXPECT_EQ(repliesTo("addSymbol " + symbol), Lines{}) << c;
    }
  }
  Words built() {
    EXPECT_EQ(repliesTo("buildCandidates").size(), 1u);
    return listed();
  }
  // The quoted words of the getCandidates reply, in order.
  Words listed() {
    const Lines replies = repliesTo("getCandidates 10");
    Words words;
    if (replies.size() != 1) return words;
    static const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
    const std::string& line = replies[0];
    const size_t list = line.find('[');
    if (list == std::string::npos) return words;
    for (auto it = std::sregex_iterator(line.begin() + static_cast<std::ptrdiff_t>(list),
                                        line.end(), quoted);
         it != std::sregex_iterator(); ++it) {
      words.push_back((*it)[1].str());
    }
    return words;
  }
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
    type(romaji);
    const Words candidates = built();
    EXPECT_TRUE(holds(candidates, word)) << romaji << ": " << shown(candidates);
  }
}

TEST_F(KeystrokesTest, ATypedNumberComesFirstAsTyped) {
  initialize(3);
  type("2026");
  const Words candidates = built();
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates.front(), "2026") << shown(candidates);
}

TEST_F(KeystrokesTest, ASelectedWordBringsItsNextWords) {
  initialize(3);
  Words after[2];
  const char* words[] = {"united", "hello"};
  for (int i = 0; i < 2; ++i) {
    repliesTo("clear");
    type(words[i]);
    select(built(), words[i]);
    after[i] = built();
  }
  EXPECT_TRUE(holds(after[0], "states")) << shown(after[0]);
  EXPECT_NE(after[0], after[1]) << shown(after[1]);
}

TEST_F(KeystrokesTest, AClearLeavesNoListToSelectFrom) {
  initialize(3);
  type("hel");
  ASSERT_FALSE(built().empty());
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
    type("the");
    const Words candidates = built();
    EXPECT_EQ(holds(candidates, "the") || holds(candidates, "they"), words)
        << "name input " << value << ": " << shown(candidates);
  }
}

}  // namespace
}  // namespace keystrokes
