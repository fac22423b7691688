// Hangul typed jamo by jamo through the session, checked after every key against libhangul's
// 2-set input context (its commits plus its preedit) and, without backspaces, against the
// composition of all jamo typed so far.
#include <gtest/gtest.h>
#include <hangul.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Hangul.h"
#include "SessionFixture.h"
#include "ToolKeyMaps.h"

namespace {

// UTF-8 of the Basic Multilingual Plane, as the layout description writes its characters.
std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
    uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
    for (size_t k = 1; k < n && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out += static_cast<char16_t>(c);
    i += n;
  }
  return out;
}

// The 2-set keys of the layout description: a QWERTY letter gives the key's first jamo, its
// capital the shifted jamo where the key has one.
std::map<char, char16_t> dubeolsikKeys() {
  std::ifstream in(IME_SOURCE_DIR "/data/keyboard/ko-KR_Dubeolsik.txt");
  std::map<char, char16_t> keys;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word, id, code, row, column, height, width;
    if (!(fields >> word) || word != "key") continue;
    fields >> id >> code >> row >> column >> height >> width;
    std::string jamo[2];
    fields >> jamo[0] >> jamo[1];
    std::u16string first = utf8ToUtf16(jamo[0]);
    std::u16string shifted = jamo[1].empty() ? first : utf8ToUtf16(jamo[1]);
    keys[static_cast<char>(code[0] - 'A' + 'a')] = first[0];
    keys[code[0]] = shifted[0];
  }
  return keys;
}

class Oracle {
 public:
  Oracle() : context_(hangul_ic_new("2")) {}
  ~Oracle() { hangul_ic_delete(context_); }
  void type(char key) {
    if (!hangul_ic_process(context_, key)) committed_ += static_cast<char16_t>(key);
    take();
  }
  void backspace() {
    if (!hangul_ic_backspace(context_) && !committed_.empty()) committed_.pop_back();
  }
  std::u16string text() const {
    std::u16string result = committed_;
    for (const ucschar* p = hangul_ic_get_preedit_string(context_); *p != 0; ++p) {
      result += static_cast<char16_t>(*p);
    }
    return result;
  }

 private:
  void take() {
    for (const ucschar* p = hangul_ic_get_commit_string(context_); *p != 0; ++p) {
      committed_ += static_cast<char16_t>(*p);
    }
  }
  HangulInputContext* context_;
  std::u16string committed_;
};

std::u16string inputText(EngineSession& session) {
  WideString text;
  EXPECT_EQ(session.getInputText(&text), kResultSuccess);
  return std::u16string(text.data() != nullptr ? text.data() : u"", text.length());
}

std::u16string composeJamo(const std::u16string& jamo) {
  std::u16string out(jamo.size() + 1, 0);
  hangulComposeJamo(jamo.c_str(), out.data());
  return std::u16string(out.c_str());
}

// The 2-set keys by kind, for drawing key sequences that exercise every rule.
const char* const kKeyGroups[] = {
    "koOijpPuhynbml",  // vowels, first: the first parts of compound vowels among them
    "rsfq",            // consonants that start a compound final
    "twgraqxv",        // consonants that end one
    "REQTW",           // doubled consonants, typed with shift
    "edcz",            // the other consonants
};

class SessionHangulTest : public sessiontest::SessionFixture {
 protected:
  // Types the keys into a new session and into the oracle, comparing the texts after every key
  // and, without backspaces, with the composition of all jamo typed so far; with backspaces each
  // key is also taken back once and typed again. False at the first difference.
  bool typeAndCompare(const std::string& typed, bool backspaces) {
    SCOPED_TRACE("keys " + typed + (backspaces ? ", a backspace after every key" : ""));
    auto session = makeSession();
    Oracle oracle;
    std::u16string jamo;
    auto type = [&](char key) {
      KeyEvent event{kKeyFlagHangul, keys_.at(key), 0, 0};
      EXPECT_EQ(session->processKey(&event, kClassifyCharacter, nullptr), kResultSuccess);
      oracle.type(key);
    };
    for (size_t i = 0; i < typed.size(); ++i) {
      SCOPED_TRACE("after " + typed.substr(0, i + 1));
      type(typed[i]);
      jamo += keys_.at(typed[i]);
      EXPECT_EQ(inputText(*session), oracle.text());
      if (!backspaces) {
        EXPECT_EQ(inputText(*session), composeJamo(jamo));
      } else {
        EXPECT_EQ(session->deleteAround(1, 0, 0), kResultSuccess);
        oracle.backspace();
        EXPECT_EQ(inputText(*session), oracle.text()) << "after the backspace";
        type(typed[i]);
        EXPECT_EQ(inputText(*session), oracle.text()) << "typed again";
      }
      if (HasFailure()) return false;
    }
    return true;
  }

  const std::map<char, char16_t> keys_ = dubeolsikKeys();
};

struct HangulCase {
  const char* name;
  const char* keys;
};

const HangulCase kCases[] = {
    {"one syllable", "rk"},
    {"with a final", "rkt"},
    {"a final moves on before a vowel", "rktk"},
    {"two syllables with finals", "dkssud"},
    {"compound vowel wa", "rhk"},
    {"compound vowel wo with a final", "dnjs"},
    {"compound vowel ui", "dml"},
    {"compound vowel wae", "dho"},
    {"compound vowel we", "dnp"},
    {"compound vowel wi", "dnl"},
    {"compound vowel oe", "ehl"},
    {"final gs, split before a vowel", "rkrtk"},
    {"final nj, split before a vowel", "dkswk"},
    {"final nh, split before a vowel", "dksgk"},
    {"final lg, split before a vowel", "dkfrk"},
    {"final lm, split before a vowel", "dkfak"},
    {"final lb, split before a vowel", "dkfqk"},
    {"final ls, split before a vowel", "dkftk"},
    {"final lt, split before a vowel", "dkfxk"},
    {"final lp, split before a vowel", "dkfvk"},
    {"final lh, split before a vowel", "dkfgk"},
    {"final bs, split before a vowel", "dkqtk"},
    {"tense initials", "RkEkQkTkWk"},
    {"tense finals", "rkRrkT"},
    {"tense final before a vowel", "rkTdj"},
    {"a consonant with no vowel stands alone", "rrrk"},
    {"lone consonants join into a compound final", "Rfq"},
    {"a lone compound final takes no third consonant", "ofvv"},
    {"every lone compound final", "rtswsgfrfafqftfxfvfgqt"},
    {"a lone compound final splits before a vowel", "fqk"},
    {"lone vowels join into a compound vowel", "hkml"},
    {"a lone vowel takes no final", "krk"},
    {"a syllable after lone jamo", "kfqhk"},
};

TEST_F(SessionHangulTest, TypedJamoMatchTheTwoSetOracle) {
  ASSERT_FALSE(keys_.empty());
  for (bool backspaces : {false, true}) {
    for (const HangulCase& c : kCases) {
      SCOPED_TRACE(c.name);
      typeAndCompare(c.keys, backspaces);
    }
  }
}

// Seeded sequences of one to eight keys, each key drawn from a kind of kKeyGroups (vowels two
// times in five) so that syllables, lone consonants, doubled consonants and compound finals all
// come up often.
TEST_F(SessionHangulTest, RandomKeySequencesMatchTheTwoSetOracle) {
  ASSERT_FALSE(keys_.empty());
  std::mt19937 random(20261214);  // the raw engine output is the same on every platform
  for (int n = 0; n < 3000; ++n) {
    std::string typed(1 + random() % 8, ' ');
    for (char& key : typed) {
      const uint32_t draw = random() % 5;
      const char* group = draw < 2 ? kKeyGroups[0] : kKeyGroups[1 + random() % 4];
      key = group[random() % std::strlen(group)];
    }
    if (!typeAndCompare(typed, n % 2 == 1)) return;
  }
}

// Every sequence of up to three 2-set keys composed at once, and of up to two typed into the
// session with a backspace after every key.
TEST_F(SessionHangulTest, EveryShortKeySequenceMatchesTheTwoSetOracle) {
  std::string all;
  for (const char* group : kKeyGroups) {
    for (const char* key = group; *key != 0; ++key) {
      if (all.find(*key) == std::string::npos) all += *key;
    }
  }
  ASSERT_EQ(all.size(), 33u) << "every 2-set key, shifted ones included";
  std::vector<std::string> sequences{""};
  for (size_t length = 1; length <= 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string& prefix : sequences) {
      for (char key : all) longer.push_back(prefix + key);
    }
    for (const std::string& typed : longer) {
      Oracle oracle;
      std::u16string jamo;
      for (char key : typed) {
        oracle.type(key);
        jamo += keys_.at(key);
      }
      ASSERT_EQ(composeJamo(jamo), oracle.text()) << "keys " << typed;
      if (length <= 2) {
        ASSERT_TRUE(typeAndCompare(typed, true));
      }
    }
    sequences = std::move(longer);
  }
}

// The composition follows the syllable being typed: it holds the word at the cursor.
TEST_F(SessionHangulTest, TheCompositionIsTheWordAtTheCursor) {
  const std::map<char, char16_t> keys = dubeolsikKeys();
  auto session = makeSession();
  for (char key : std::string("dkssud")) {
    KeyEvent event{kKeyFlagHangul, keys.at(key), 0, 0};
    ASSERT_EQ(session->processKey(&event, kClassifyCharacter, nullptr), kResultSuccess);
  }
  const InputSequence& composition = session->composition();
  EXPECT_EQ(std::u16string(composition.text().data(), composition.length()), u"안녕");
  EXPECT_EQ(composition.start(), 0u);
  EXPECT_EQ(composition.end(), 2u);
  EXPECT_EQ(session->hangulJamoCount(), 3) << "the jamo of the last syllable";
}

// The stroke keypad (keyboard type 12) of a key map written by keymap_tool: vowels are built
// from the strokes ㅣ, ㆍ, ㅡ and ‥ into the syllable before the cursor, and a backspace takes a
// built vowel back one stroke.
class SessionKeypadTest : public sessiontest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_TRUE(sessiontest::loadToolKeyMap(
        dir_, IME_SOURCE_DIR "/tests/engine/input/session/ko-KR_StrokeKeypad.txt", "keypad.vqm",
        &index_));
    ASSERT_EQ(index_.keyboardType(), kKeyboardTypeStrokeKeypad);
    script_.keyMapIndex = &index_;
  }
  void type(EngineSession& session, const std::u16string& jamo) {
    for (char16_t c : jamo) {
      uint64_t count = 0;
      ASSERT_NE(index_.findByCharacterOrLower(c, &count), nullptr) << "a key of the keypad";
      KeyEvent event{kKeyFlagHangul, c, 0, 0};
      ASSERT_EQ(session.processKey(&event, kClassifyCharacter, nullptr), kResultSuccess);
    }
  }

  zomtest::TempDir dir_;
  KeyMapIndex index_;
};

TEST_F(SessionKeypadTest, StrokesBuildTheVowelOfTheSyllableBefore) {
  struct Case {
    const char* name;
    std::u16string jamo;
    std::u16string typed;
    std::u16string afterBackspace;
  };
  const Case cases[] = {
      {"a dot after the vertical stroke makes a", u"ㄱㅣ\u318D", u"가", u"기"},
      {"a second dot makes ya", u"ㄱㅣ\u318D\u318D", u"갸", u"가"},
      {"a dot before the vertical stroke makes eo", u"ㅇ\u318Dㅣ", u"어", u"ㅇ"},
      {"two dots before the vertical stroke make yeo", u"ㅇ\u2025ㅣ", u"여", u"ㅇ"},
      {"a dot over the horizontal stroke makes o", u"ㅅ\u318Dㅡ", u"소", u"ㅅ"},
      {"a dot under the horizontal stroke makes u", u"ㄱㅡ\u318D", u"구", u"그"},
      {"a vertical stroke after a makes ae", u"ㄴㅣ\u318Dㅣ", u"내", u"나"},
      {"a final after a built vowel", u"ㄱㅣ\u318Dㅇ", u"강", u"가"},
      {"a final moves on before a vowel", u"ㄱㅣ\u318Dㄴㅣ", u"가니", u"가ㄴ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = makeSession();
    type(*session, c.jamo);
    EXPECT_EQ(inputText(*session), c.typed);
    const InputSequence& composition = session->composition();
    EXPECT_EQ(std::u16string(composition.text().data(), composition.length()), c.typed)
        << "the composition is the word typed";
    ASSERT_EQ(session->deleteAround(1, 0, 0), kResultSuccess);
    EXPECT_EQ(inputText(*session), c.afterBackspace);
  }
}

}  // namespace
