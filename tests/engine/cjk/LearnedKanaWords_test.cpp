#include "engine/cjk/LearnedKanaWords.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace learned_kana_words_test {

enum Id : WordId { kTsuku = 1, kAttach, kPast, kHarbour, kIta, kHome, kChange };

// The words of a few spans: つい as 着い or 付い, た, つ as 津, いた as いた (a word of two kana,
// so that 津 いた reads ついた in two words as well), いえ as 家 and かえる as 変える.
class SpanWords {
 public:
  SpanWords() {
    add(u"つい", kTsuku, u"着い");
    add(u"つい", kAttach, u"付い");
    add(u"た", kPast, u"た");
    add(u"つ", kHarbour, u"津");
    add(u"いた", kIta, u"いた");
    add(u"いえ", kHome, u"家");
    add(u"かえる", kChange, u"変える");
  }
  KanaSpanWords lookup() {
    return [this](const char16_t* reading, size_t length) -> const std::vector<KanaLatticeWord>& {
      return words_[std::u16string(reading, length)];
    };
  }

 private:
  void add(const std::u16string& reading, WordId id, const std::u16string& text) {
    KanaLatticeWord word;
    word.id = id;
    word.cost = 1000;
    text.copy(word.text, text.size());
    words_[reading].push_back(word);
  }
  std::map<std::u16string, std::vector<KanaLatticeWord>> words_;
};

// The lattice's first conversion of every reading, as these tests have it.
std::u16string firstConversion(const std::u16string& reading) {
  return reading == u"ついた" ? u"付いた" : u"変える";
}

void weighAndLearn(LearnedKanaWords& learned, SpanWords& spans, const std::u16string& reading,
                   const std::u16string& text) {
  learned.weigh(reading, text, spans.lookup(), firstConversion);
  learned.learn(reading, text);
}

bool learnedIn(const LearnedKanaWords& learned, const std::u16string& reading, WordId word) {
  return learned.isLearned(reading.data(), reading.size(), word);
}

// A pick is learned as the words of its path: the word it chose for its span and the pair of
// words in a row. The ending spelt as typed is no learned word, nor is the word the pick did not
// choose.
TEST(LearnedKanaWords, APickTeachesTheWordsOfItsPathAndTheirPairs) {
  SpanWords spans;
  LearnedKanaWords learned;
  learned.begin(1, 1);
  weighAndLearn(learned, spans, u"ついた", u"着いた");
  EXPECT_TRUE(learnedIn(learned, u"つい", kTsuku));
  EXPECT_FALSE(learnedIn(learned, u"つい", kAttach));
  EXPECT_FALSE(learnedIn(learned, u"た", kPast));
  EXPECT_FALSE(learnedIn(learned, u"つ", kHarbour));
  EXPECT_TRUE(learned.isLearnedPair(kTsuku, kPast));
  EXPECT_FALSE(learned.isLearnedPair(kPast, kTsuku));
}

// What no path of the data set's words spells teaches nothing; a new state of the user dictionary
// forgets what the old one taught.
TEST(LearnedKanaWords, OnlyWhatAPathSpellsIsLearnedAndANewStateStartsEmpty) {
  SpanWords spans;
  LearnedKanaWords learned;
  EXPECT_TRUE(learned.stale(0, 0));
  learned.begin(1, 1);
  weighAndLearn(learned, spans, u"ついた", u"ツイタ");
  weighAndLearn(learned, spans, u"いえにかえる", u"家に変える");  // no word reads に
  EXPECT_FALSE(learnedIn(learned, u"つい", kTsuku));
  EXPECT_FALSE(learnedIn(learned, u"いえ", kHome));
  EXPECT_FALSE(learnedIn(learned, u"かえる", kChange));

  weighAndLearn(learned, spans, u"ついた", u"着いた");
  EXPECT_TRUE(learnedIn(learned, u"つい", kTsuku));
  EXPECT_FALSE(learned.stale(1, 1));
  EXPECT_TRUE(learned.stale(2, 1));
  EXPECT_TRUE(learned.stale(1, 2));
  learned.begin(2, 1);
  EXPECT_FALSE(learnedIn(learned, u"つい", kTsuku));
  EXPECT_FALSE(learned.isLearnedPair(kTsuku, kPast));
}

// A conversion the lattice gives its reading anyway (a default accepted as it stood) teaches
// nothing: the word it kept wins nowhere it did not win already.
TEST(LearnedKanaWords, ADefaultAcceptedTeachesNothing) {
  SpanWords spans;
  LearnedKanaWords learned;
  learned.begin(1, 1);
  weighAndLearn(learned, spans, u"かえる", u"変える");
  weighAndLearn(learned, spans, u"ついた", u"付いた");
  EXPECT_FALSE(learnedIn(learned, u"かえる", kChange));
  EXPECT_FALSE(learnedIn(learned, u"つい", kAttach));
  EXPECT_FALSE(learned.isLearnedPair(kAttach, kPast));
}

}  // namespace learned_kana_words_test
