#include "engine/cjk/LearnedKanaWords.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace learned_kana_words_test {

enum Id : WordId { kTsuku = 1, kAttach, kPast, kHarbour, kIta, kHome, kChange, kTrain, kBy };

// The words of a few spans: つい as 着い or 付い, た, つ as 津, いた as いた (a word of two kana,
// so that 津 いた reads ついた in two words as well), いえ as 家, かえる as 変える, でんしゃ as
// 電車 and で.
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
    add(u"でんしゃ", kTrain, u"電車");
    add(u"で", kBy, u"で");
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
  if (reading == u"ついた") return u"付いた";
  if (reading == u"でんしゃでついた") return u"電車で付いた";
  return u"変える";
}

void weighAndLearn(LearnedKanaWords& learned, SpanWords& spans, const std::u16string& reading,
                   const std::u16string& text) {
  learned.weigh(reading, text, spans.lookup(), firstConversion,
                [](uint16_t, uint16_t) { return 0; });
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

using Picks = std::vector<std::pair<std::u16string, std::u16string>>;

// What the picks teach, weighed and learned in order on a fresh state.
LearnedKanaWords learnedFrom(const Picks& picks) {
  SpanWords spans;
  LearnedKanaWords learned;
  learned.begin(1, 1);
  for (const auto& [reading, text] : picks) weighAndLearn(learned, spans, reading, text);
  return learned;
}

// A pick of three words or more teaches each three in a row, in their order, as it teaches each
// two; a new state of the user dictionary forgets them with the rest.
TEST(LearnedKanaWords, APickTeachesEachThreeWordsInARow) {
  LearnedKanaWords learned = learnedFrom({{u"でんしゃでついた", u"電車で着いた"}});
  EXPECT_TRUE(learned.isLearnedTriple(kTrain, kBy, kTsuku));
  EXPECT_TRUE(learned.isLearnedTriple(kBy, kTsuku, kPast));
  EXPECT_TRUE(learned.hasLearnedTriplesAfter(kTrain, kBy));
  EXPECT_TRUE(learned.hasLearnedTriplesAfter(kBy, kTsuku));
  EXPECT_FALSE(learned.isLearnedTriple(kTrain, kBy, kAttach));
  EXPECT_FALSE(learned.isLearnedTriple(kBy, kTrain, kTsuku));
  EXPECT_FALSE(learned.isLearnedTriple(kTrain, kTsuku, kPast)) << "three words not in a row";
  EXPECT_FALSE(learned.hasLearnedTriplesAfter(kTsuku, kPast));
  EXPECT_TRUE(learned.isLearnedPair(kTrain, kBy));
  EXPECT_TRUE(learnedIn(learned, u"でんしゃ", kTrain));

  learned.begin(2, 1);
  EXPECT_FALSE(learned.isLearnedTriple(kTrain, kBy, kTsuku));
  EXPECT_FALSE(learned.hasLearnedTriplesAfter(kTrain, kBy));
}

// No triple where the pick does not hold three words in a row with one of them converted: a pick
// of two words, a default accepted as it stood, words spelt as they are read (で いた, a run that
// stands in every reading: no pair of their own either).
TEST(LearnedKanaWords, WhereNoTripleIsLearned) {
  const LearnedKanaWords learned = learnedFrom(
      {{u"ついた", u"着いた"}, {u"でんしゃでついた", u"電車で付いた"}, {u"でいた", u"でいた"}});
  EXPECT_FALSE(learned.hasLearnedTriplesAfter(kTsuku, kPast));
  EXPECT_FALSE(learned.hasLearnedTriplesAfter(kTrain, kBy));
  EXPECT_FALSE(learned.isLearnedTriple(kBy, kAttach, kPast));
  EXPECT_FALSE(learned.isLearnedPair(kBy, kIta));

  const LearnedKanaWords converted = learnedFrom({{u"でんしゃでいた", u"電車でいた"}});
  EXPECT_TRUE(converted.isLearnedPair(kTrain, kBy));
  EXPECT_FALSE(converted.isLearnedPair(kBy, kIta));
  EXPECT_TRUE(converted.isLearnedTriple(kTrain, kBy, kIta));
  EXPECT_FALSE(learnedIn(converted, u"いた", kIta));
}

// Whether the lattice can give a weighed conversion at all: a path of the data set's words spells
// it (learned or a default), or none does.
TEST(LearnedKanaWords, AConversionIsSpeltWhereAPathOfWordsSpellsIt) {
  const LearnedKanaWords learned =
      learnedFrom({{u"ついた", u"着いた"}, {u"かえる", u"変える"}, {u"ついた", u"ツイタ"}});
  EXPECT_TRUE(learned.spells(u"ついた", u"着いた"));
  EXPECT_TRUE(learned.spells(u"かえる", u"変える")) << "a default accepted";
  EXPECT_FALSE(learned.spells(u"ついた", u"ツイタ"));
  EXPECT_FALSE(learned.spells(u"でんしゃ", u"電車")) << "never weighed";
}

// A digit no word reads stands for itself in the path, as the lattice reads it: the words after
// it are learned, and nothing is paired with it (its node is no word the lattice steps from).
TEST(LearnedKanaWords, ADigitInAPickStandsForItself) {
  const LearnedKanaWords learned = learnedFrom({{u"3でんしゃでついた", u"3電車で着いた"}});
  EXPECT_TRUE(learned.spells(u"3でんしゃでついた", u"3電車で着いた"));
  EXPECT_TRUE(learnedIn(learned, u"でんしゃ", kTrain));
  EXPECT_TRUE(learnedIn(learned, u"つい", kTsuku));
  EXPECT_TRUE(learned.isLearnedPair(kTrain, kBy));
  EXPECT_FALSE(learned.isLearnedPair(0, kTrain));
  EXPECT_FALSE(learned.hasLearnedTriplesAfter(0, kTrain));
  EXPECT_TRUE(learned.isLearnedTriple(kTrain, kBy, kTsuku));
}

// What no path of the data set's words spells teaches nothing; a new state of the user dictionary
// forgets what the old one taught.
TEST(LearnedKanaWords, OnlyWhatAPathSpellsIsLearnedAndANewStateStartsEmpty) {
  SpanWords spans;
  LearnedKanaWords learned;
  EXPECT_TRUE(learned.stale(0, 0));
  learned.begin(1, 1);
  weighAndLearn(learned, spans, u"ついた", u"ツイタ");
  // に stands for itself where no word reads it, as in the lattice; no word spells it 二.
  weighAndLearn(learned, spans, u"いえにかえる", u"家二変える");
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
