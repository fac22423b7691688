// Typing from the HMI console into the service on the real engine over a copy of the default data
// set: English and Korean keys give real candidates, a selection commits, and a word the English
// dictionary lacks is learned, offered again and kept across a stop and a new start; in the
// navigation search the place names of the navigation lists are offered, and no verb form, and
// after a chosen name only the words that follow it in destination names.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace {

using test::candidateWords;
using test::characters;
using Lines = std::vector<std::string>;

bool startsWith(const std::string& word, const std::string& prefix) {
  return word.rfind(prefix, 0) == 0;
}

class ConsoleTypingTest : public test::EngineServiceTest {
 protected:
  // Selects `word` among the candidates `words`, which must hold it.
  void choose(const std::vector<std::string>& words, const std::string& word) {
    const auto at = std::find(words.begin(), words.end(), word);
    ASSERT_NE(at, words.end()) << word << " is a candidate";
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
  }
  // The first candidate of the reading typed kana by kana (empty when there is none); the input
  // is cleared again.
  std::string firstCandidateOf(const std::string& reading) {
    type(characters(reading));
    const std::vector<std::string> words = candidates();
    repliesTo("clear");
    return words.empty() ? std::string() : words[0];
  }
  // Switches the navigation search on with the data set's navigation lists.
  void useNavigationWords() {
    const std::string folder = (dataDir() / "Navi").string();
    const Lines replies = repliesTo("setAdditionalWordDatabases " + folder + " 0");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].find("result=0"), std::string::npos) << replies[0];
  }
  // Without the Japanese navigation list 巴里 comes first for ぱり: パリ in front shows the list
  // is loaded. The reading is removed again. The deadline only keeps a broken build from hanging
  // the test.
  void awaitJapaneseNavigationWords() {
    type({"ぱ", "り"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> words = candidates();
    while ((words.empty() || words[0] != "パリ") && std::chrono::steady_clock::now() < deadline) {
      words = candidates();
    }
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words[0], "パリ");
    repliesTo("removeAllSymbols");
  }
  // The navigation list loads on a thread of its own: builds are repeated until the word
  // appears. The deadline only keeps a broken build from hanging the test.
  std::vector<std::string> candidatesOnceListed(const std::string& word) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<std::string> words = candidates();
    while (std::find(words.begin(), words.end(), word) == words.end() &&
           std::chrono::steady_clock::now() < deadline) {
      words = candidates();
    }
    return words;
  }
};

// The start of the text is the start of a sentence: its candidates begin with a capital.
TEST_F(ConsoleTypingTest, EnglishLettersGiveWordsAndASelectionCommits) {
  initialize(3);
  type({"t", "h"});
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"th\""}));
  const std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "The"), words.end());
  EXPECT_EQ(repliesTo("selectCandidate 0"), (Lines{"selectedCandidate (2014): index=0 result=0"}));
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"\""}));
}

// "th" is no English word, so its corrections of one edit ("to", "oh") are searched beside its
// completions; the completions, weighed by the commonest kind of typing error, fill the page.
TEST_F(ConsoleTypingTest, EnglishLettersGiveOnlyWordsThatBeginWithThem) {
  initialize(3);
  type({"t", "h"});
  const std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  for (const std::string& word : words) {
    EXPECT_TRUE(startsWith(word, "th") || startsWith(word, "Th")) << word;
  }
  EXPECT_NE(std::find(words.begin(), words.end(), "The"), words.end());
}

// English candidates take the case of their words: the pronoun I, names the dictionary holds
// with a capital and a word learned with one; at the start of a sentence the first letter of
// every candidate is a capital, and letters typed in capitals put the whole candidate in them.
TEST_F(ConsoleTypingTest, EnglishCandidatesTakeTheCaseOfTheirWordsTheSentenceAndTheKeys) {
  initialize(3);
  const auto offered = [&](const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  const struct {
    std::string context;
    std::vector<std::string> keys;
    std::string word;
    std::string notWord;
  } cases[] = {
      {"and so", {"i"}, "I", ""},
      {"we went to", {"a", "m", "e", "r", "i"}, "American", "american"},
      {"we went to", {"t", "e", "h", "r"}, "Tehran", "tehran"},
      {"It rained all day.", {}, "The", "the"},
      {"so", {"L", "O"}, "LONG", "LOng"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context + " / " + c.word);
    repliesTo("clear");
    repliesTo("setPredictionContext " + c.context);
    type(c.keys);
    const std::vector<std::string> words = candidates();
    EXPECT_TRUE(offered(words, c.word));
    if (!c.notWord.empty()) {
      EXPECT_FALSE(offered(words, c.notWord));
    }
  }

  repliesTo("clear");
  repliesTo("setPredictionContext we met");
  type({"Z", "e", "l", "b", "o", "r", "n"});
  const std::vector<std::string> typed = candidates();
  const auto at = std::find(typed.begin(), typed.end(), "Zelborn");
  ASSERT_NE(at, typed.end());
  const std::string index = std::to_string(at - typed.begin());
  EXPECT_EQ(repliesTo("selectCandidate " + index),
            (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
  typeWordEnd("0x20");
  type({"a", "n", "d"});
  typeWordEnd("0x20");
  type({"z", "e", "l", "b"});
  const std::vector<std::string> again = candidates();
  EXPECT_TRUE(offered(again, "Zelborn"));
  EXPECT_FALSE(offered(again, "zelborn"));
}

// After a sentence end the next words are those that start sentences (the language model's
// likeliest first word is "I"), not those after the last word before the full stop; the marker
// word that carries them is never offered itself.
TEST_F(ConsoleTypingTest, EnglishSentenceStartsArePredictedAfterASentenceEnd) {
  initialize(3);
  repliesTo("setPredictionContext It rained all day. ");
  const std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], "I");

  repliesTo("clear");
  type({"x", "x"});
  const std::vector<std::string> typed = candidates();
  EXPECT_EQ(std::find(typed.begin(), typed.end(), "XXY"), typed.end());
}

// An apostrophe inside an English word keeps the word open: I' is completed to I'm, and I'm is one
// word, not I and a fragment m.
TEST_F(ConsoleTypingTest, EnglishApostropheKeepsTheWordOpen) {
  initialize(3);
  type({"I", "0x27"});
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"I'\""}));
  const std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "I'm"), words.end());
  type({"m"});
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"I'm\""}));
  const std::vector<std::string> typed = candidates();
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed[0], "I'm");
}

TEST_F(ConsoleTypingTest, KoreanJamoComposeIntoSyllableCandidates) {
  initialize(2);
  type({"ㅎ", "ㅏ", "ㄴ"});
  const std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  const auto withSyllable = std::count_if(words.begin(), words.end(),
                                          [](const std::string& w) { return startsWith(w, "한"); });
  EXPECT_GT(withSyllable * 2, static_cast<std::ptrdiff_t>(words.size()));
}

// Korean completions, words and their inflected forms, rank by how often eojeol begin with them
// in the help text and in everyday text, not in dictionary order.
TEST_F(ConsoleTypingTest, KoreanCompletionsRankByUse) {
  initialize(2);
  struct Row {
    std::vector<std::string> jamo;
    const char* word;
    size_t within;
  };
  for (const Row& row : {Row{{"ㅎ", "ㅏ", "ㄴ"}, "한국", 3}, Row{{"ㅅ", "ㅏ"}, "사랑", 3},
                         Row{{"ㅍ", "ㅏ"}, "파일", 3}}) {
    type(row.jamo);
    const std::vector<std::string> words = candidates();
    const auto at = std::find(words.begin(), words.end(), row.word);
    EXPECT_LT(static_cast<size_t>(at - words.begin()), row.within)
        << row.word << " among " << testing::PrintToString(words);
    EXPECT_EQ(repliesTo("removeAllSymbols"), Lines{});
  }
}

// After a chosen word and a space, the words that follow it in the help text come first, as the
// text writes them (대화 상자를).
TEST_F(ConsoleTypingTest, KoreanNextWordsFollowTheChosenWord) {
  initialize(2);
  type({"ㄷ", "ㅐ", "ㅎ", "ㅘ"});
  ASSERT_NO_FATAL_FAILURE(choose(candidates(), "대화"));
  typeWordEnd("0x20");
  const std::vector<std::string> next = candidates();
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next[0], "상자를");
}

// A space ends the word typed or picked before it (the HMI keeps that word and inserts the space
// itself) and leaves no spelling; the build after it offers the words that follow that word.
TEST_F(ConsoleTypingTest, NextWordsFollowAWordEndedByASpace) {
  const struct {
    int language;
    std::vector<std::string> keys;
    std::string picked;  // empty: the word is not picked before the space
    std::string next;
  } cases[] = {
      {3, {"h", "e"}, "", "was"},
      {3, {"h", "e"}, "he", "was"},
      {2, {"ㄷ", "ㅐ", "ㅎ", "ㅘ"}, "", "상자를"},
      {2, {"ㄷ", "ㅐ", "ㅎ", "ㅘ"}, "대화", "상자를"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next + (c.picked.empty() ? " after a typed word" : " after a picked word"));
    initialize(c.language);
    type(c.keys);
    if (!c.picked.empty()) ASSERT_NO_FATAL_FAILURE(choose(candidates(), c.picked));
    typeWordEnd("0x20");
    EXPECT_EQ(spelling(), "");
    const std::vector<std::string> next = candidates();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next[0], c.next);
    repliesTo("clear");
  }
}

// The polite and formal forms people type every day are offered as the stem is typed, and a
// syllable shown with its final consonant (한) is completed before its jamo are split (하나).
TEST_F(ConsoleTypingTest, KoreanCompletionsOfferTheCommonEndings) {
  initialize(2);
  struct Row {
    std::vector<std::string> jamo;
    const char* word;
  };
  for (const Row& row :
       {Row{{"ㅇ", "ㅏ", "ㄴ", "ㄴ", "ㅕ", "ㅇ"}, "안녕하세요"},
        Row{{"ㄱ", "ㅏ", "ㅁ", "ㅅ", "ㅏ"}, "감사합니다"}, Row{{"ㅎ", "ㅏ", "ㄴ"}, "한국"}}) {
    type(row.jamo);
    const std::vector<std::string> words = candidates();
    const auto at = std::find(words.begin(), words.end(), row.word);
    EXPECT_LT(static_cast<size_t>(at - words.begin()), 3u)
        << row.word << " among " << testing::PrintToString(words);
    EXPECT_EQ(repliesTo("removeAllSymbols"), Lines{});
  }
}

// After an everyday word the list is what people write next, never the help text's commonest words
// (선택, 표시, 문서 ...), and the word the user chose after it comes first the next time. The data
// knows no next word after 안녕하세요 but one only the movie reviews write (저는), so before the
// user writes one there is no list at all rather than another road's.
TEST_F(ConsoleTypingTest, KoreanNextWordsAfterAnEverydayWordFollowItAndTheUser) {
  initialize(2);
  const auto greet = [this] {
    type({"ㅇ", "ㅏ", "ㄴ", "ㄴ", "ㅕ", "ㅇ"});
    choose(candidates(), "안녕하세요");
    typeWordEnd("0x20");
  };
  ASSERT_NO_FATAL_FAILURE(greet());
  const std::vector<std::string> fresh = candidates();
  EXPECT_TRUE(fresh.empty()) << testing::PrintToString(fresh);
  type({"ㅇ", "ㅕ", "ㄹ", "ㅓ", "ㅂ", "ㅜ", "ㄴ"});
  ASSERT_NO_FATAL_FAILURE(choose(candidates(), "여러분"));
  typeWordEnd("0x20");
  repliesTo("clear");
  ASSERT_NO_FATAL_FAILURE(greet());
  const std::vector<std::string> learned = candidates();
  ASSERT_FALSE(learned.empty());
  EXPECT_EQ(learned[0], "여러분");
}

// Korean input activates the Korean layout, so that a jamo typed with the key beside the right
// one is corrected: ㅁ stands left of ㄴ.
TEST_F(ConsoleTypingTest, KoreanCorrectionFindsTheWordOfANeighbouringKey) {
  initialize(2);
  type({"ㅎ", "ㅏ", "ㅁ", "ㅡ", "ㄹ"});
  const std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "하늘"), words.end());
}

// In the navigation search the place names of the navigation list come with the typed syllable.
TEST_F(ConsoleTypingTest, KoreanNavigationSearchOffersPlaceNames) {
  initialize(2);
  useNavigationWords();
  type({"ㅅ", "ㅓ"});
  const std::vector<std::string> words = candidatesOnceListed("서울");
  EXPECT_NE(std::find(words.begin(), words.end(), "서울"), words.end());
}

// A switch of language ends the navigation search, as a clear does: the new language's typing
// gets its own page, and a pick takes it.
TEST_F(ConsoleTypingTest, ASwitchOfLanguageEndsTheNavigationSearch) {
  initialize(2);
  useNavigationWords();
  type({"ㅅ", "ㅓ"});
  ASSERT_FALSE(candidatesOnceListed("서울").empty());
  initialize(1);
  type(test::characters("あついね。"));
  const std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  EXPECT_NE(std::find(words.begin(), words.end(), "暑いね。"), words.end())
      << ::testing::PrintToString(words);
  EXPECT_EQ(repliesTo("selectCandidate 0"), (Lines{"selectedCandidate (2014): index=0 result=0"}));
}

// A chosen place name is followed by the words that come after it in some destination name.
TEST_F(ConsoleTypingTest, KoreanNavigationSearchProposesTheNextWordOfAChosenName) {
  initialize(2);
  useNavigationWords();
  type({"ㄷ", "ㅐ", "ㅎ", "ㅏ", "ㄴ"});
  ASSERT_NO_FATAL_FAILURE(choose(candidatesOnceListed("대한민국"), "대한민국"));
  // The space closes the chosen name: the build at the cursor after it has no typed word and the
  // name as its previous word.
  typeWordEnd("0x20");
  const std::vector<std::string> next = candidates();
  EXPECT_NE(std::find(next.begin(), next.end(), "서울"), next.end());
}

// Before a key the next words after a chosen destination come from the navigation lists alone:
// the words that follow it in destination names, or none, never what the counted text writes
// after the name (부산 국제 영화제에서, 대한민국 최고의 영화, 大阪の).
TEST_F(ConsoleTypingTest, NavigationSearchProposesOnlyTheNextWordsOfDestinationNames) {
  const struct {
    int language;
    std::vector<std::string> keys;
    std::string name;
    std::vector<std::string> next;
  } cases[] = {
      {2, {"ㅂ", "ㅜ", "ㅅ", "ㅏ", "ㄴ"}, "부산", {}},
      {2, {"ㄷ", "ㅐ", "ㅎ", "ㅏ", "ㄴ"}, "대한민국", {"서울"}},
      {1, {"お", "お", "さ", "か"}, "大阪", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // clear switches the navigation search off; each name is searched in a freshly loaded list.
    repliesTo("clear");
    initialize(c.language);
    useNavigationWords();
    if (c.language == 1) ASSERT_NO_FATAL_FAILURE(awaitJapaneseNavigationWords());
    type(c.keys);
    ASSERT_NO_FATAL_FAILURE(choose(candidatesOnceListed(c.name), c.name));
    EXPECT_EQ(candidates(), c.next);
  }
}

// Loading the navigation list in Japanese leaves the conversion of a typed reading in place.
TEST_F(ConsoleTypingTest, JapaneseNavigationSearchListsThePlaceName) {
  initialize(1);
  useNavigationWords();
  repliesTo("setIntParameter 1 8");
  type({"t", "o", "u", "k", "y", "o", "u"});
  const std::vector<std::string> words = candidatesOnceListed("東京");
  EXPECT_NE(std::find(words.begin(), words.end(), "東京"), words.end());
}

// A place name of the Japanese navigation list is chosen and committed like any candidate, also
// one the dictionaries know as a word (東京, ロンドン, パリ); a selection that is refused leaves
// the typed reading as it was.
TEST_F(ConsoleTypingTest, JapaneseNavigationSearchCommitsAChosenPlaceName) {
  initialize(1);
  const struct {
    std::vector<std::string> keys;
    std::string reading;
    std::string name;
  } cases[] = {
      {{"ぱ", "り"}, "ぱり", "パリ"},
      {{"ろ", "ん", "ど", "ん"}, "ろんどん", "ロンドン"},
      {{"と", "う", "き", "ょ", "う"}, "とうきょう", "東京"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // clear switches the navigation search off; each name is searched in a freshly loaded list.
    repliesTo("clear");
    useNavigationWords();
    ASSERT_NO_FATAL_FAILURE(awaitJapaneseNavigationWords());
    type(c.keys);
    const std::vector<std::string> words = candidates();
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words[0], c.name) << "the navigation list offers the name first";
    const Lines refused = repliesTo("selectCandidate 99");
    ASSERT_FALSE(refused.empty());
    EXPECT_NE(refused.back().find("result=1"), std::string::npos) << refused.back();
    EXPECT_EQ(repliesTo("getSpelling"),
              (Lines{"getSpelling (2003): spelling=\"" + c.reading + "\""}));
    ASSERT_NO_FATAL_FAILURE(choose(candidates(), c.name));
    EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"\""}));
  }
}

// Navigation search offers destinations: the nouns of the list (부산광역시), never a verb or
// adjective form of the dictionary (부산하세요, 부산합니다, 부산스러우세요).
TEST_F(ConsoleTypingTest, KoreanNavigationSearchOffersNoVerbForm) {
  initialize(2);
  useNavigationWords();
  type({"ㅂ", "ㅜ", "ㅅ", "ㅏ", "ㄴ"});
  const std::vector<std::string> words = candidatesOnceListed("부산광역시");
  EXPECT_NE(std::find(words.begin(), words.end(), "부산광역시"), words.end());
  for (const std::string& word : words) {
    for (const char* form : {"부산하", "부산합", "부산스러", "부산해", "부산했"})
      EXPECT_FALSE(startsWith(word, form)) << word;
  }
}

// A conversion that begins with a place of the navigation list comes before one that does not:
// とうきょうえき is 東京駅 before とう共益.
TEST_F(ConsoleTypingTest, JapaneseNavigationSearchConvertsToThePlaceFirst) {
  initialize(1);
  useNavigationWords();
  ASSERT_NO_FATAL_FAILURE(awaitJapaneseNavigationWords());
  type({"と", "う", "き", "ょ", "う", "え", "き"});
  const std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], "東京駅");
}

// Romaji: a final n waits as typed while the reading is shown, and counts as ん when the reading
// is converted, so that "hon" offers 本 without a second n.
TEST_F(ConsoleTypingTest, RomajiFinalNConvertsAsN) {
  initialize(1);
  ASSERT_EQ(repliesTo("setIntParameter 1 8"),
            (Lines{"setIntParameterResult (2010): parameter=1 value=8 result=0"}));
  const struct {
    std::vector<std::string> keys;
    std::string spelling;
    std::string word;
  } cases[] = {
      {{"h", "o", "n"}, "ほn", "本"},
      {{"s", "h", "i", "n", "k", "a", "n", "s", "e", "n"}, "しんかんせn", "新幹線"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    repliesTo("clear");
    type(c.keys);
    EXPECT_EQ(repliesTo("getSpelling"),
              (Lines{"getSpelling (2003): spelling=\"" + c.spelling + "\""}));
    ASSERT_NO_FATAL_FAILURE(choose(candidates(), c.word));
    EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"\""}));
  }
}

TEST_F(ConsoleTypingTest, ZhuyinReadingGivesItsPhrase) {
  initialize(0);
  type({"ㄋ", "ㄧ", "ˇ", "ㄏ", "ㄠ", "ˇ"});
  const std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "你好"), words.end());
}

// Traditional Chinese input activates its Zhuyin layout: the key map the engine writes for the
// active layouts holds the Zhuyin keys (ㄅ is U+3105), and Zhuyin typing goes on over it.
TEST_F(ConsoleTypingTest, TraditionalChineseActivatesItsZhuyinLayout) {
  initialize(0);
  bool zhuyinKeys = false;
  for (const auto& entry : std::filesystem::directory_iterator(dataDir() / "Lang")) {
    if (entry.path().extension() != ".vqm") continue;
    std::ifstream keyMap(entry.path());
    std::string line;
    while (!zhuyinKeys && std::getline(keyMap, line)) zhuyinKeys = line == "0x3105";
  }
  EXPECT_TRUE(zhuyinKeys);
  type({"ㄋ", "ㄧ", "ˇ", "ㄏ", "ㄠ", "ˇ"});
  const std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "你好"), words.end());
}

// A space after a syllable typed without a tone mark gives it the first tone: ㄇㄚ offers 馬 and
// 嗎 of the other tones, ㄇㄚ and a space only characters read mā, 媽 first.
TEST_F(ConsoleTypingTest, ZhuyinSpaceTakesASyllableWithoutMarkInTheFirstTone) {
  initialize(0);
  type({"ㄇ", "ㄚ"});
  std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "馬"), words.end());
  type({"0x20"});
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"ㄇㄚ \""}));
  words = candidates();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], "媽");
  EXPECT_EQ(std::find(words.begin(), words.end(), "馬"), words.end());
}

// Zhuyin as the HMI types it: a syllable gives its character, a second syllable puts the phrase
// first.
TEST_F(ConsoleTypingTest, ZhuyinSyllableGivesItsCharacterAndTwoThePhraseFirst) {
  initialize(0);
  EXPECT_EQ(repliesTo("setIntParameter 1 0"),
            (Lines{"setIntParameterResult (2010): parameter=1 value=0 result=0"}));
  type({"ㄋ", "ㄧ", "ˇ"});
  std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "你"), words.end());
  type({"ㄏ", "ㄠ", "ˇ"});
  words = candidates();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[0], "你好");
}

// The phrase segmentation joins the six syllables into one whole-input candidate, which a
// selection commits whole; it comes first, since it reads as the best path of phrases does.
TEST_F(ConsoleTypingTest, ZhuyinSentenceOffersTheWholeInputAndCommitsIt) {
  initialize(0);
  EXPECT_EQ(repliesTo("setIntParameter 1 0"),
            (Lines{"setIntParameterResult (2010): parameter=1 value=0 result=0"}));
  type({"ㄐ", "ㄧ", "ㄣ", "ㄊ", "ㄧ", "ㄢ", "ㄊ", "ㄧ", "ㄢ", "ㄑ", "ㄧ", "ˋ", "ㄏ", "ㄣ", "ˇ",
        "ㄏ", "ㄠ", "ˇ"});
  const std::vector<std::string> words = candidates();
  const auto whole = std::find(words.begin(), words.end(), "今天天氣很好");
  ASSERT_NE(whole, words.end());
  EXPECT_EQ(whole - words.begin(), 0);
  EXPECT_EQ(repliesTo("selectCandidate 0"), (Lines{"selectedCandidate (2014): index=0 result=0"}));
  EXPECT_EQ(repliesTo("getSpelling"), (Lines{"getSpelling (2003): spelling=\"\""}));
}

// Phrase by phrase as a user of the HMI converts: the first candidate taken each time until the
// reading is used up. A space gives a syllable without mark its first tone and goes with it, so
// the rest still converts, and a phrase may span it (焦點). The first candidate is the first
// phrase of the best reading of the whole input: 是 + 學生, not the longer 視學 + 生. A syllable
// typed with its tone takes only phrases read so: 連接 for ㄐㄧㄝ in the first tone, not 連結,
// and 個 in the neutral tone that only words such as 第一個 give it. A reading of 15 syllables,
// the longest the input takes and more than one conversion takes, converts phrase by phrase all
// the same. What was committed is
// the text the rest follows: 已更新 after 狀態 (以更新 alone). The whole-reading candidate comes
// first only where it reads as the best path does.
TEST_F(ConsoleTypingTest, ZhuyinFirstCandidatesTakenInTurnConvertTheWholeReading) {
  initialize(0);
  repliesTo("setIntParameter 1 0");
  const struct {
    std::vector<std::string> keys;
    std::string text;
  } cases[] = {
      {{"ㄊ", "ㄚ", "0x20", "ㄕ", "ˋ", "ㄨ", "ㄛ", "ˇ", "ㄉ", "ㄜ", "˙", "ㄆ", "ㄥ", "ˊ", "ㄧ",
        "ㄡ", "ˇ"},
       "他是我的朋友"},
      {{"ㄨ", "ㄛ", "ˇ", "ㄇ", "ㄣ", "˙", "ㄕ", "ˋ", "ㄒ", "ㄩ", "ㄝ", "ˊ", "ㄕ", "ㄥ", "0x20"},
       "我們是學生"},
      {{"ㄐ", "ㄧ", "ㄠ", "0x20", "ㄉ", "ㄧ", "ㄢ", "ˇ"}, "焦點"},
      {{"ㄑ", "ㄧ", "ㄥ", "ˇ",  "ㄅ", "ㄤ", "0x20", "ㄨ",   "ㄛ", "ˇ",  "ㄓ", "ㄠ",
        "ˇ",  "ㄊ", "ㄧ", "ㄥ", "ˊ",  "ㄔ", "ㄜ",   "0x20", "ㄔ", "ㄤ", "ˇ"},
       "請幫我找停車場"},
      {{"ㄌ", "ㄧ", "ㄢ", "ˊ", "ㄐ", "ㄧ", "ㄝ", "0x20"}, "連接"},
      {{"ㄉ", "ㄧ", "ˋ", "ㄧ", "0x20", "ㄍ", "ㄜ", "˙", "ㄉ", "ㄤ", "ˇ", "ㄢ", "ˋ"}, "第一個檔案"},
      {{"ㄕ", "ㄨ", "0x20", "ㄖ", "ㄨ", "ˋ",    "ㄧ", "ㄠ", "ˋ",  "ㄒ", "ㄧ", "ㄢ",
        "ˇ",  "ㄕ", "ˋ",    "ㄗ", "ㄞ", "ˋ",    "ㄧ", "ㄝ", "ˋ",  "ㄕ", "ㄡ", "ˇ",
        "ㄏ", "ㄨ", "ㄛ",   "ˋ",  "ㄧ", "ㄝ",   "ˋ",  "ㄨ", "ㄟ", "ˇ",  "ㄗ", "ㄨ",
        "ㄛ", "ˇ",  "ㄅ",   "ㄧ", "ㄢ", "0x20", "ㄨ", "ㄣ", "ˊ",  "ㄗ", "ˋ"},
       "輸入要顯示在頁首或頁尾左邊文字"},
      {{"ㄓ", "ㄨ", "ㄤ", "ˋ", "ㄊ", "ㄞ", "ˋ", "ㄧ", "ˇ", "ㄍ", "ㄥ", "0x20", "ㄒ", "ㄧ", "ㄣ",
        "0x20"},
       "狀態已更新"},
      {{"ㄕ", "ㄢ", "0x20", "ㄔ", "ㄨ", "ˊ", "ㄉ", "ㄧ", "ㄠ", "ˋ"}, "刪除掉"},
      {{"ㄢ", "ˋ",  "ㄓ",   "ㄨ", "ˋ",  "ㄢ", "ˋ", "ㄐ", "ㄧ", "ㄢ", "ˋ", "ㄕ", "ˊ",  "ㄊ",
        "ㄨ", "ㄛ", "0x20", "ㄉ", "ㄨ", "ㄥ", "ˋ", "ㄏ", "ㄨ", "ㄚ", "ˊ", "ㄕ", "ㄨ", "ˇ"},
       "按住按鍵時拖動滑鼠"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    repliesTo("clear");
    type(c.keys);
    std::string committed;
    for (int taken = 0; taken < 16; ++taken) {
      const std::vector<std::string> words = candidates();
      ASSERT_FALSE(words.empty()) << committed;
      committed += words[0];
      EXPECT_EQ(repliesTo("selectCandidate 0"),
                (Lines{"selectedCandidate (2014): index=0 result=0"}));
      if (repliesTo("getSpelling") == Lines{"getSpelling (2003): spelling=\"\""}) break;
    }
    EXPECT_EQ(committed, c.text);
  }
}

// A phrase the user keeps choosing comes first for its reading, although the best reading of the
// whole input starts with another: 適時 after 事實 for ㄕˋㄕˊ, retyped after each choice.
TEST_F(ConsoleTypingTest, ZhuyinPhraseChosenAgainComesFirst) {
  initialize(0);
  repliesTo("setIntParameter 1 0");
  const std::vector<std::string> keys = {"ㄕ", "ˋ", "ㄕ", "ˊ"};
  type(keys);
  std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  ASSERT_NE(words[0], "適時");
  for (int chosen = 0; chosen < 3 && words[0] != "適時"; ++chosen) {
    const auto at = std::find(words.begin(), words.end(), "適時");
    ASSERT_NE(at, words.end());
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
    repliesTo("clear");
    type(keys);
    words = candidates();
    ASSERT_FALSE(words.empty());
  }
  EXPECT_EQ(words[0], "適時");
}

// Japanese words convert on the first page: romaji in the service's mode 8, kana in mode 9.
TEST_F(ConsoleTypingTest, JapaneseReadingsConvertToKanji) {
  initialize(1);
  const struct {
    int mode;
    std::vector<std::string> keys;
    std::string word;
  } cases[] = {
      {8, {"t", "o", "u", "k", "y", "o", "u"}, "東京"},
      {9, {"に", "ほ", "ん", "ご"}, "日本語"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    repliesTo("clear");
    repliesTo("setIntParameter 1 " + std::to_string(c.mode));
    type(c.keys);
    const std::vector<std::string> words = candidates();
    EXPECT_NE(std::find(words.begin(), words.end(), c.word), words.end());
  }
}

// A reading of several words converts phrase by phrase.
TEST_F(ConsoleTypingTest, JapanesePhrasesConvertPhraseByPhrase) {
  initialize(1);
  repliesTo("setIntParameter 1 9");
  type({"わ", "た", "し", "の", "な", "ま", "え"});
  const std::vector<std::string> words = candidates();
  EXPECT_NE(std::find(words.begin(), words.end(), "私の名前"), words.end());
}

// The first candidate taken in turn, as a user of the HMI converts a kana sentence, commits the
// whole reading: a phrase-by-phrase candidate covers all the kana it claims, and a word that
// covers only the start of the reading leaves the rest as the spelling. Each selection answers 0:
// a sentence that cannot be learned still stands committed.
TEST_F(ConsoleTypingTest, KanaFirstCandidatesTakenInTurnConvertTheWholeReading) {
  initialize(1);
  const struct {
    std::string reading;
    std::string start;
    std::string end;
  } cases[] = {
      {"らいしゅうのよていをおしえてください", "来週の予定を", "ください"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading);
    repliesTo("clear");
    type(characters(c.reading));
    std::string committed;
    std::string left = spelling();
    ASSERT_EQ(left, c.reading);
    for (int taken = 0; taken < 16 && !left.empty(); ++taken) {
      const std::vector<std::string> words = candidates();
      ASSERT_FALSE(words.empty()) << committed;
      EXPECT_EQ(repliesTo("selectCandidate 0"),
                (Lines{"selectedCandidate (2014): index=0 result=0"}));
      committed += words[0];
      const std::string rest = spelling();
      ASSERT_LT(rest.size(), left.size()) << words[0];
      EXPECT_EQ(left.substr(left.size() - rest.size()), rest) << words[0];
      left = rest;
    }
    EXPECT_TRUE(left.empty()) << committed;
    EXPECT_EQ(committed.rfind(c.start, 0), 0u) << committed;
    ASSERT_GE(committed.size(), c.end.size());
    EXPECT_EQ(committed.substr(committed.size() - c.end.size()), c.end) << committed;
  }
}

// A word that converts the start of the reading commits that start alone.
TEST_F(ConsoleTypingTest, KanaWordOfTheStartLeavesTheRestAsTheSpelling) {
  initialize(1);
  type(characters("ゆうがたからあめがふるそうです"));
  ASSERT_NO_FATAL_FAILURE(choose(candidates(), "夕方"));
  EXPECT_EQ(spelling(), "からあめがふるそうです");
}

// The rest of the reading converts as if typed anew, and each selection takes what it covers:
// taking first candidates in turn empties the spelling.
TEST_F(ConsoleTypingTest, KanaRestAfterAWordOfTheStartConvertsAndIsTakenInTurn) {
  initialize(1);
  type(characters("ゆうがたからあめがふるそうです"));
  ASSERT_NO_FATAL_FAILURE(choose(candidates(), "夕方"));
  std::string rest = spelling();
  ASSERT_EQ(rest, "からあめがふるそうです");
  std::vector<std::string> words = candidates();
  ASSERT_FALSE(words.empty());
  EXPECT_TRUE(startsWith(words[0], "から") || startsWith(words[0], "空"))
      << ::testing::PrintToString(words);
  while (!rest.empty() && !words.empty()) {
    ASSERT_NO_FATAL_FAILURE(choose(words, words[0]));
    const std::string after = spelling();
    ASSERT_LT(after.size(), rest.size()) << words[0];
    ASSERT_TRUE(rest.ends_with(after)) << words[0] << " leaves " << after;
    rest = after;
    if (!rest.empty()) words = candidates();
  }
  EXPECT_EQ(rest, "");
}

// Marks typed inside a kana reading (、。, ASCII symbols, Latin letters) are fixed words: the first
// candidate converts the runs between them and keeps each mark in place, and taking it commits
// the whole reading. A word, mark or digit of the start picked from the page takes only the keys
// it stands for and leaves the rest, marks included, as the spelling.
TEST_F(ConsoleTypingTest, KanaMarksStayInPlaceAndAPickOfTheStartLeavesTheRest) {
  initialize(1);
  const struct {
    std::string keys;
    std::string first;  // the first candidate, which commits the whole reading
    std::string pick;   // a candidate of the start
    std::string left;   // the spelling after it is picked
  } cases[] = {
      {"あついね。", "暑いね。", "暑い", "ね。"},
      {"ありがとう、たすかった", "ありがとう、助かった", "ありがとう", "、たすかった"},
      {"さむい,ね", "寒い,ね", "寒い", ",ね"},
      {"かお(^^)", "顔(^^)", "顔", "(^^)"},
      {"、さむいね", "、寒いね", "、", "さむいね"},
      {"3じにあいましょう", "3時に会いましょう", "3", "じにあいましょう"},
      {"さむいabc", "寒いabc", "寒い", "abc"},
      {"メールはtaro@mailです", "メールはtaro@mailです", "メール", "はtaro@mailです"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    repliesTo("clear");
    type(characters(c.keys));
    std::vector<std::string> words = candidates();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], c.first) << ::testing::PrintToString(words);
    ASSERT_NO_FATAL_FAILURE(choose(words, c.pick));
    EXPECT_EQ(spelling(), c.left);
    // The first candidate takes every key; what the pick learns is not this test's concern.
    repliesTo("clear");
    type(characters(c.keys));
    words = candidates();
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words[0], c.first);
    repliesTo("selectCandidate 0");
    EXPECT_EQ(spelling(), "");
  }
}

// A reading is taken up to its longest, 29 kana as the HMI builds after each key; the key beyond
// it is refused with the error notification, as every refused key is (status 7, a value out of
// range), and the reading stays as it was.
TEST_F(ConsoleTypingTest, KanaKeyBeyondTheLongestReadingIsRefusedVisibly) {
  initialize(1);
  const std::vector<std::string> kana =
      characters("あいうえおかきくけこさしすせそたちつてとなにぬねの");
  std::string typed;
  Lines refused;
  for (int i = 0; i < 40 && refused.empty(); ++i) {
    const std::string& key = kana[i % kana.size()];
    refused = repliesTo("addSymbol " + key);
    if (refused.empty()) typed += key;
    repliesTo("buildCandidates");
  }
  EXPECT_EQ(refused, (Lines{"indicateErrorStatus (3000): errorStatus=7"})) << typed;
  EXPECT_EQ(spelling(), typed);
  EXPECT_EQ(characters(typed).size(), 29u);
}

// A Zhuyin reading holds 15 syllables also when the HMI types on without building candidates: the
// first key of a sixteenth syllable is refused (status 7) and the reading stays as it was.
TEST_F(ConsoleTypingTest, ZhuyinKeyBeyondFifteenSyllablesIsRefusedWithoutABuild) {
  initialize(0);
  std::string typed;
  Lines refused;
  for (int syllable = 0; syllable < 20 && refused.empty(); ++syllable) {
    for (const char* key : {"ㄇ", "ㄚ", "ˇ"}) {
      refused = repliesTo(std::string("addSymbol ") + key);
      if (!refused.empty()) break;
      typed += key;
    }
  }
  EXPECT_EQ(refused, (Lines{"indicateErrorStatus (3000): errorStatus=7"})) << typed;
  EXPECT_EQ(spelling(), typed);
  EXPECT_EQ(characters(typed).size(), 15u * 3);
}

// An English or Korean word is taken up to the longest text a candidate holds, 254 letters or
// jamo: the key beyond it is refused with the error notification, as a reading at its longest is,
// and the word typed stays whole, in the spelling (Korean as syllables) and in the candidate a
// selection commits.
TEST_F(ConsoleTypingTest, KeyBeyondTheLongestWordIsRefusedAndTheWordCommitsWhole) {
  const struct {
    int language;
    std::vector<std::string> keys;  // of one letter or syllable
    std::string unit;               // that letter or syllable as the spelling shows it
    size_t units;                   // how many of them the longest word holds
  } cases[] = {
      {3, {"a"}, "a", 254},
      {2, {"ㅎ", "ㅏ"}, "하", 127},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    initialize(c.language);
    std::string whole;
    for (size_t i = 0; i < c.units; ++i) whole += c.unit;
    Lines refused;
    size_t taken = 0;
    for (; taken < 300 && refused.empty(); ++taken) {
      refused = repliesTo("addSymbol " + c.keys[taken % c.keys.size()]);
    }
    EXPECT_EQ(refused, (Lines{"indicateErrorStatus (3000): errorStatus=7"})) << taken;
    EXPECT_EQ(spelling(), whole);
    const std::vector<std::string> words = candidates();
    const auto at = std::find(words.begin(), words.end(), whole);
    ASSERT_NE(at, words.end()) << ::testing::PrintToString(words);
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
    EXPECT_EQ(spelling(), "");
  }
}

// A selection leaves nothing of its conversion behind: the next reading converts as it does after
// a clear (とうきょう as 東京, not as とうき and a spelling ょう). The word selected is the context
// of the next conversion, so only the reading's own conversion is compared, not the later places.
TEST_F(ConsoleTypingTest, KanaReadingAfterASelectionConvertsAsAfterAClear) {
  initialize(1);
  type(characters("とうきょう"));
  const std::vector<std::string> fresh = candidates();
  ASSERT_FALSE(fresh.empty());
  ASSERT_EQ(fresh[0], "東京");
  repliesTo("clear");
  type(characters("にほんご"));
  ASSERT_NO_FATAL_FAILURE(choose(candidates(), "日本語"));
  type(characters("とうきょう"));
  EXPECT_EQ(spelling(), "とうきょう");
  EXPECT_EQ(candidates().front(), fresh.front());
  ASSERT_NO_FATAL_FAILURE(choose(fresh, "東京"));
  EXPECT_EQ(spelling(), "");
  type(characters("おおさか"));
  EXPECT_EQ(spelling(), "おおさか");
}

// A conversion built for the whole reading rather than read from the dictionary (寄って, a stem
// and an ending) is learned under its kana reading whether it was picked while typing kana or
// romaji: it comes first the next time the reading is typed, in either, also after the service
// starts again; a reading it only begins (よ) is not led by it. A romaji reading that ends in an
// n still waiting for its next key (aimasen) is learned and found as the ん it converts as.
using Keys = std::vector<std::string>;
struct KanaPick {
  const char* name;
  int mode;      // of the service: 8 romaji, 9 kana
  Keys yotte;    // よって in that mode's keys
  Keys miseni;   // みせに
  Keys aimasen;  // あいません
};

const KanaPick kKanaPicks[] = {
    {"Kana", 9, {"よ", "っ", "て"}, {"み", "せ", "に"}, {"あ", "い", "ま", "せ", "ん"}},
    {"Romaji",
     8,
     {"y", "o", "t", "t", "e"},
     {"m", "i", "s", "e", "n", "i"},
     {"a", "i", "m", "a", "s", "e", "n"}},
};

void PrintTo(const KanaPick& pick, std::ostream* os) { *os << pick.name; }

class KanaPickTest : public ConsoleTypingTest, public ::testing::WithParamInterface<KanaPick> {
 protected:
  // Types the keys in the service's input mode `mode` and returns the first page.
  std::vector<std::string> candidatesIn(int mode, const Keys& keys) {
    repliesTo("setIntParameter 1 " + std::to_string(mode));
    type(keys);
    return candidates();
  }
  // Picks `word` for the reading typed in the mode of the row under test.
  void pick(Keys KanaPick::*reading, const std::string& word) {
    ASSERT_NO_FATAL_FAILURE(choose(candidatesIn(GetParam().mode, GetParam().*reading), word));
  }
  // `word` is the first candidate of the readings typed as one, in every mode; the input is
  // cleared after each.
  void expectFirstInEveryMode(std::initializer_list<Keys KanaPick::*> readings,
                              const std::string& word) {
    for (const KanaPick& mode : kKanaPicks) {
      Keys keys;
      for (Keys KanaPick::*reading : readings) {
        keys.insert(keys.end(), (mode.*reading).begin(), (mode.*reading).end());
      }
      const std::vector<std::string> words = candidatesIn(mode.mode, keys);
      repliesTo("clear");
      EXPECT_EQ(words.empty() ? std::string() : words[0], word) << "typed in " << mode.name;
    }
  }
};

TEST_P(KanaPickTest, PickComesFirstNextTimeAndAfterARestart) {
  const struct {
    Keys KanaPick::*keys;
    std::string reading;
    std::string word;
  } picks[] = {
      {&KanaPick::yotte, "よって", "寄って"},
      {&KanaPick::aimasen, "あいません", "合いません"},
  };
  initialize(1);
  for (const auto& p : picks) ASSERT_NE(firstCandidateOf(p.reading), p.word);
  for (const auto& p : picks) ASSERT_NO_FATAL_FAILURE(pick(p.keys, p.word));

  for (const auto& p : picks) expectFirstInEveryMode({p.keys}, p.word);
  const std::vector<std::string> begun = candidatesIn(9, characters("よ"));
  repliesTo("clear");
  EXPECT_TRUE(begun.empty() || begun[0] != "寄って");

  restart();
  initialize(1);
  for (const auto& p : picks) expectFirstInEveryMode({p.keys}, p.word);
}

// A built form picked right after the word before it is learned with that word: the two readings
// typed as one (みせによって) then give the pair first (店に寄って, drop in at the shop), which
// the costs alone put second.
TEST_P(KanaPickTest, LearnsItsPairWithTheWordBefore) {
  initialize(1);
  ASSERT_NE(firstCandidateOf("みせによって"), "店に寄って");
  ASSERT_NO_FATAL_FAILURE(pick(&KanaPick::miseni, "店に"));
  ASSERT_NO_FATAL_FAILURE(pick(&KanaPick::yotte, "寄って"));
  repliesTo("clear");

  expectFirstInEveryMode({&KanaPick::miseni, &KanaPick::yotte}, "店に寄って");
}

INSTANTIATE_TEST_SUITE_P(Modes, KanaPickTest, ::testing::ValuesIn(kKanaPicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTypingTest, ALearnedWordIsOfferedAgainAfterARestart) {
  const std::string word = "zorbly";
  initialize(3);
  type({"z", "o", "r", "b", "l", "y"});
  ASSERT_NO_FATAL_FAILURE(choose(candidates(), word));

  type({"z", "o", "r"});
  std::vector<std::string> offered = candidates();
  EXPECT_NE(std::find(offered.begin(), offered.end(), word), offered.end());
  repliesTo("clear");

  restart();
  initialize(3);
  repliesTo("setPredictionContext we saw");
  type({"z", "o", "r"});
  offered = candidates();
  EXPECT_NE(std::find(offered.begin(), offered.end(), word), offered.end());
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
}

}  // namespace
