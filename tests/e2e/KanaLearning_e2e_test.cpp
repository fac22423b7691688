// What a Japanese pick teaches, through the service on the real engine: a word picked once for a
// short reading comes first in later sentences that hold the reading as a segment of their own,
// and nowhere else (a reading where the same kana belong to another word converts as before); the
// same after the service starts again; and a factory reset forgets it. A picked word is also
// predicted from the start of its reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace kanalearning {
namespace {

using Lines = std::vector<std::string>;

constexpr int kJapanese = 1;

struct Sentence {
  const char* reading;
  const char* first;  // the first candidate once the pick is learned
};

struct Pick {
  const char* reading;
  const char* word;
  std::vector<Sentence> sentences;
  // Readings in which the picked reading's kana belong to other words: their first candidate is
  // the one they had before the pick.
  std::vector<const char*> untouched;
};

// Picked once each, in this order. The arrival carries to the sentences that hold ついた whole;
// the lattice knows つき of つきます as another word than つい, so もうすぐつきます is not taught.
// 変える and 聞く are the readings' first candidates already: picked, they teach nothing that
// takes over a sentence where another word is meant (家に帰る, 菊の花).
const Pick kPicks[] = {
    {"ついた",
     "着いた",
     {{"やっとついた", "やっと着いた"}, {"ぶじについた", "無事に着いた"}},
     {"おもいついた", "いついた", "きがついた"}},
    {"かえる",
     "変える",
     {{"よていをかえる", "予定を変える"}, {"いろをかえる", "色を変える"}},
     {"いえにかえる", "はやくかえる"}},
    {"きく", "聞く", {{"おとをきく", "音を聞く"}, {"はなしをきく", "話を聞く"}}, {"きくのはな"}},
    // A pick far down the page leads its reading and the sentences that hold it.
    {"こうえん", "講演", {{"こうえんをきく", "講演を聞く"}}, {}},
    // A reading with a mark is learned run by run: 箸 of はしを、 carries to はしを without it, and
    // 橋 stays where the bridge is crossed.
    {"はしを、",
     "箸を、",
     {{"はしをとって", "箸を取って"}, {"はしをください", "箸をください"}},
     {"はしをわたる"}},
    // A pick of several words is carried by its words, pairs and triples, with nothing that puts
    // it first: the reading itself without its 。 and sentences around the same words.
    {"あとでかけなおします。",
     "後でかけ直します。",
     {{"あとでかけなおします", "後でかけ直します"},
      {"またあとでかけなおします", "また後でかけ直します"},
      {"あとでかけなおしますね", "後でかけ直しますね"}},
     {}},
    // A reading that holds a digit leads with its pick, and teaches its words as any other: 階 of
    // 2かい carries to 4かい, and 買い stays where bread is bought.
    {"3じについた", "3時に着いた", {}, {}},
    {"2かいにいく", "2階に行く", {{"4かいにいく", "4階に行く"}}, {"ぱんをかいにいく"}},
};

class KanaLearningTest : public test::EngineServiceTest {
 protected:
  // The first candidate of the reading typed kana by kana (empty when there is none); the input
  // is cleared again.
  std::string firstCandidateOf(const std::string& reading) {
    type(test::characters(reading));
    const std::vector<std::string> words = candidates();
    repliesTo("clear");
    return words.empty() ? std::string() : words[0];
  }
  void pick(const std::string& reading, const std::string& word) {
    type(test::characters(reading));
    const std::vector<std::string> words = candidates();
    const auto at = std::find(words.begin(), words.end(), word);
    ASSERT_NE(at, words.end()) << word << " is a candidate of " << reading;
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
    repliesTo("clear");
  }
  // The first candidate of every sentence and untouched reading of the table.
  std::map<std::string, std::string> firstCandidates() {
    std::map<std::string, std::string> firsts;
    for (const Pick& p : kPicks) {
      firsts[p.reading] = firstCandidateOf(p.reading);
      for (const Sentence& s : p.sentences) firsts[s.reading] = firstCandidateOf(s.reading);
      for (const char* reading : p.untouched) firsts[reading] = firstCandidateOf(reading);
    }
    return firsts;
  }
  void expectLearned(const std::map<std::string, std::string>& fresh, const char* when) {
    const std::map<std::string, std::string> now = firstCandidates();
    for (const Pick& p : kPicks) {
      EXPECT_EQ(now.at(p.reading), p.word) << p.reading << " " << when;
      for (const Sentence& s : p.sentences) {
        EXPECT_EQ(now.at(s.reading), s.first) << s.reading << " " << when;
      }
      for (const char* reading : p.untouched) {
        EXPECT_EQ(now.at(reading), fresh.at(reading)) << reading << " " << when;
      }
    }
  }
};

TEST_F(KanaLearningTest, APickLeadsTheSegmentsOfLaterSentencesUntilAFactoryReset) {
  initialize(kJapanese);
  const std::map<std::string, std::string> fresh = firstCandidates();
  // Without the pick the arrival reads as something else: the reset below has something to forget.
  ASSERT_NE(fresh.at("ぶじについた"), "無事に着いた");
  for (const Pick& p : kPicks) ASSERT_NO_FATAL_FAILURE(pick(p.reading, p.word));

  expectLearned(fresh, "after the pick");
  restart();
  initialize(kJapanese);
  expectLearned(fresh, "after a restart");

  EXPECT_EQ(repliesTo("resetToFactorySettings"),
            (Lines{"resetToFactorySettingsResult (2017): result=0"}));
  initialize(kJapanese);
  EXPECT_EQ(firstCandidates(), fresh) << "after a factory reset";
}

// A word picked once is predicted from the start of its reading: among the first five after two
// kana, where it was not before the pick; the same after the service starts again.
TEST_F(KanaLearningTest, APickedWordIsPredictedFromTheStartOfItsReading) {
  initialize(kJapanese);
  const struct {
    const char* reading;
    const char* word;
    const char* start;
  } rows[] = {{"じゅうたい", "渋滞", "じゅ"}, {"へんしん", "返信", "へん"}};
  const auto firstFive = [&](const char* start) {
    type(test::characters(start));
    std::vector<std::string> words = candidates();
    repliesTo("clear");
    words.resize(std::min<size_t>(words.size(), 5));
    return words;
  };
  const auto predicted = [&](const char* when) {
    for (const auto& row : rows) {
      const std::vector<std::string> words = firstFive(row.start);
      EXPECT_NE(std::find(words.begin(), words.end(), row.word), words.end())
          << row.word << " after " << row.start << " " << when;
    }
  };
  for (const auto& row : rows) {
    const std::vector<std::string> words = firstFive(row.start);
    ASSERT_EQ(std::find(words.begin(), words.end(), row.word), words.end()) << row.word;
  }
  for (const auto& row : rows) ASSERT_NO_FATAL_FAILURE(pick(row.reading, row.word));
  predicted("after the pick");
  restart();
  initialize(kJapanese);
  predicted("after a restart");
}

}  // namespace
}  // namespace kanalearning
