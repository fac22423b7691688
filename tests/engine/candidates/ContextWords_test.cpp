// The context-word helpers over token chains: which word precedes the input, with its WordId and
// language, which language the text before the cursor is in, and when a language switch is seen.
#include <gtest/gtest.h>

#include <string>

#include "CandidateFixtures.h"
#include "engine/corebuilders/CoreSuggestionServices.h"

namespace {

using candidatetest::CoreWithLanguages;
using candidatetest::kEnglish;
using candidatetest::kGerman;
using candidatetest::TokenChain;

// Every test gets the same small vocabulary over several dictionaries. "tea" is entered in both
// English and German, so its WordId depends on the words before it, while "cat" and "haus" belong
// to one language each. "xyz" and "mine" come from dictionaries that name no language, so a walk
// can find their WordId and still leave the language open.
class ContextWordsTest : public CoreWithLanguages {
 protected:
  void SetUp() override {
    CoreWithLanguages::SetUp();
    cat_ = english_.add(u"cat");
    englishTea_ = english_.add(u"tea");
    a_ = english_.add(u"a");
    haus_ = german_.add(u"haus");
    germanTea_ = german_.add(u"tea");
    shared_ = association_.add(u"xyz");
    mine_ = user_.add(u"mine");
    // Attached after the base SetUp, so that lookups in these tests also reach "mine".
    ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
  }
  ContextWords contextWords() { return coreContextWords(core_); }
  WordId cat_, englishTea_, a_, haus_, germanTea_, shared_, mine_;
};

TEST_F(ContextWordsTest, TokenKindSets) {
  // Runs through all 256 byte values so that the sets are pinned from both sides. Kind 3, for
  // example, is a context token but not a strict one, and kind 7 is a strict context token but
  // never a word token.
  for (int kind = 0; kind < 256; ++kind) {
    const uint8_t k = static_cast<uint8_t>(kind);
    const bool context = k >= 1 && k <= 10 && k != 2;
    const bool strictContext = k == 1 || k == 4 || k == 7 || k == 8 || k == 9 || k == 10;
    EXPECT_EQ(ContextWords::isContextTokenKind(k), context) << kind;
    EXPECT_EQ(ContextWords::isWordTokenKind(k, false), context && k != 7) << kind;
    EXPECT_EQ(ContextWords::isWordTokenKind(k, true), strictContext && k != 7) << kind;
    Token token;
    token.setKind(k);
    EXPECT_EQ(ContextWords::isContextToken(&token, true), strictContext) << kind;
  }
  EXPECT_FALSE(ContextWords::isContextToken(nullptr, false));
  // The walk starts at the comma, passes the blank and stops at "Cat". Kind 3 has to be passed as
  // well, which is why the strict set decides where it stops. The comparison ignores case, so
  // "cAT" matches.
  TokenChain chain({{1, u"Cat"}, {2, u" "}, {3, u","}});
  EXPECT_TRUE(ContextWords::previousWordEquals(chain.last(), u"cAT"))
      << "the walk passes punctuation and blanks to the nearest strict context token";
  EXPECT_FALSE(ContextWords::previousWordEquals(chain.last(), u"dog"));
}

TEST_F(ContextWordsTest, FindPreviousWord) {
  const std::u16string longWord(255, u'a');
  struct Case {
    const char* name;
    TokenChain chain;
    uint8_t givenId;
    // Position in the chain of the node the walk must hand back. It is checked apart from the
    // WordId, because a node can be found while its WordId stays 0.
    uint64_t foundIndex;  // the out node
    WordId word;
    uint8_t id;
  } cases[] = {
      {"a composition token is found with WordId 0", TokenChain({{1, u"cat"}, {7, u"do"}}), 0, 1, 0,
       0},
      {"a 255-unit word", TokenChain({{1, longWord}}), 0, 0, 0, 0},
      {"a word of one language", TokenChain({{1, u"cat"}, {2, u" "}}), 0, 0, cat_, kEnglish},
      {"an ambiguous word through the language before it", TokenChain({{1, u"haus"}, {1, u"tea"}}),
       0, 1, germanTea_, kGerman},
      {"an ambiguous word with nothing before it searches every language",
       TokenChain({{1, u"tea"}}), 0, 0, englishTea_, kEnglish},
      {"a caller's language is kept", TokenChain({{1, u"haus"}}), kEnglish, 0, haus_, kEnglish},
      {"a user word leaves the language", TokenChain({{1, u"mine"}}), 0, 0, mine_, 0},
      {"a word of dictionary 161 leaves the language", TokenChain({{1, u"xyz"}}), 0, 0, shared_, 0},
      {"a line-break kind leaves the language", TokenChain({{4, u"cat"}}), 0, 0, cat_, 0},
      {"an unknown word", TokenChain({{1, u"zzz"}}), 0, 0, 0, 0},
  };
  for (Case& c : cases) {
    // Starts at a value no case expects, so an expected 0 must have been written by the call and
    // not left over.
    WordId word = 77;
    // The language goes in as well as out: 0 leaves it to the walk, another value is kept. With
    // kEnglish given, "haus" still resolves to its German WordId and the language stays kEnglish.
    uint8_t id = c.givenId;
    TokenNode* found = nullptr;
    ASSERT_EQ(contextWords().findPreviousWord(c.chain.last(), &word, &id, &found), kResultSuccess)
        << c.name;
    EXPECT_EQ(found, c.chain.node(c.foundIndex)) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
  WordId word = 0;
  uint8_t id = 0;
  // A null start node is an error, unlike a chain whose word is unknown, which succeeds with
  // WordId 0.
  EXPECT_EQ(contextWords().findPreviousWord(nullptr, &word, &id, nullptr), kResultMissingObject);
}

TEST_F(ContextWordsTest, AFoundWordIdIsCachedInTheToken) {
  TokenChain chain({{1, u"cat"}, {2, u" "}});
  WordId word = 0;
  uint8_t id = 0;
  TokenNode* found = nullptr;
  ASSERT_EQ(contextWords().findPreviousWord(chain.last(), &word, &id, &found), kResultSuccess);
  EXPECT_EQ(chain.node(0)->token()->wordId(), cat_);
  const size_t asked = lookups();
  // Guards the comparison below: if the first walk had asked no dictionary, an unchanged counter
  // would prove nothing.
  ASSERT_GT(asked, 0u);
  ASSERT_EQ(contextWords().findPreviousWord(chain.last(), &word, &id, &found), kResultSuccess);
  // The language walk reads the same WordId in the token as the word walk, so resolving a token
  // once serves both.
  EXPECT_EQ(contextWords().findContextLanguage(chain.node(0), &id), kResultSuccess);
  EXPECT_EQ(lookups(), asked) << "the second walks ask no dictionary";
  EXPECT_EQ(word, cat_);
}

TEST_F(ContextWordsTest, FindContextLanguage) {
  struct Case {
    const char* name;
    TokenChain chain;
    uint8_t id;
  } cases[] = {
      {"punctuation answers the current language", TokenChain({{1, u"haus"}, {3, u","}}), kEnglish},
      {"the nearest word's language", TokenChain({{1, u"cat"}, {1, u"haus"}}), kGerman},
      {"user words are passed over", TokenChain({{1, u"haus"}, {1, u"mine"}}), kGerman},
      {"only user words", TokenChain({{1, u"mine"}}), kEnglish},
      {"an unknown nearest word answers no language", TokenChain({{1, u"haus"}, {1, u"zzz"}}), 0},
  };
  for (Case& c : cases) {
    // 99 is no expected answer, so the 0 of the unknown-word case must come from the call.
    uint8_t id = 99;
    ASSERT_EQ(contextWords().findContextLanguage(c.chain.last(), &id), kResultSuccess) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
  }
}

TEST_F(ContextWordsTest, CheckLanguageSwitch) {
  // ", a" then a line break: the walk back from "a" sees the punctuation pair before it.
  TokenChain pair({{3, u","}, {1, u"a"}, {4, u"\n\n"}});
  TokenChain plain({{1, u"cat"}, {4, u"\n\n"}});
  // For a line break two things must come together: the walk inside saw a switch, and the language
  // it found differs from the given one. "cat" against kGerman differs but has no inner switch,
  // giving 0. The pair chain has the inner switch, giving 1 against kGerman and 0 against
  // kEnglish.
  struct Case {
    const char* name;
    TokenNode* previous;
    TokenNode* node;
    uint8_t id;
    uint8_t switched;
    // Whether the call has to look back for a word, seen as a rise in the lookup counter. The
    // punctuation case is decided from the two tokens alone.
    bool walks;
  } cases[] = {
      {"a punctuation mark before a one-unit word", pair.node(0), pair.node(1), kEnglish, 1, false},
      {"a line-break walk finding the same language", plain.node(0), plain.node(1), kEnglish, 0,
       true},
      {"a line-break walk finding another language without a switch inside", plain.node(0),
       plain.node(1), kGerman, 0, true},
      {"a line-break walk whose inner walk switched, to another language", pair.node(1),
       pair.node(2), kGerman, 1, true},
      {"the same inner switch back to the same language", pair.node(1), pair.node(2), kEnglish, 0,
       true},
  };
  for (const Case& c : cases) {
    // Each case starts with its tokens unresolved, so a walk shows as a lookup.
    for (TokenChain* chain : {&pair, &plain}) {
      // The cases share two chains, and a WordId cached by an earlier case would hide the lookups
      // of a later one. The loop relies on node() answering null past the end.
      for (uint64_t i = 0; chain->node(i) != nullptr; ++i) chain->node(i)->token()->setWordId(0);
    }
    const size_t asked = lookups();
    uint8_t switched = 0;
    ASSERT_EQ(contextWords().checkLanguageSwitch(c.previous, c.node, nullptr, c.id, &switched),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(switched, c.switched) << c.name;
    EXPECT_EQ(lookups() > asked, c.walks) << c.name;
    // The result goes out through the parameter; the pending mark in the core's shared state must
    // not be touched by the check.
    EXPECT_EQ(core_.sourceState().languageSwitchPending, 0) << c.name;
  }
  uint8_t switched = 0;
  // Same previous node and node as the first case, which answered 1, so the following node alone
  // makes the difference.
  EXPECT_EQ(contextWords().checkLanguageSwitch(pair.node(0), pair.node(1), pair.node(2), kEnglish,
                                               &switched),
            kResultSuccess);
  EXPECT_EQ(switched, 0) << "a following node turns the test off";
}

// The shortest reading has the smallest value, 0.1, and still sorts last: value counts between
// equal lengths, where 0.2 goes before 0.4.
TEST(SentenceReadingOrderTest, LongerFirstThenSmallerValue) {
  std::vector<SentenceReading> readings(3);
  readings[0].length = 3;
  readings[0].value = 0.1;
  readings[1].length = 5;
  readings[1].value = 0.4;
  readings[2].length = 5;
  readings[2].value = 0.2;
  std::stable_sort(readings.begin(), readings.end(), compareSentenceCandidates);
  EXPECT_EQ(readings[0].value, 0.2);
  EXPECT_EQ(readings[1].value, 0.4);
  EXPECT_EQ(readings[2].length, 3u);
}

}  // namespace
