#include "engine/cjk/KanaLattice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cjk/JapaneseCostTableWriter.h"
#include "support/TempDir.h"

namespace kana_lattice_test {

using cjktable::ConnectionMatrix;

// Classes: 0 the edges, 1 a verb's stem before た, 2 the auxiliary た, 3 a noun, 4 an adverb,
// 5 the particle に.
enum Class : uint16_t { kEdge, kStem, kPast, kNoun, kAdverb, kTo };

ConnectionMatrix smallMatrix() {
  ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 6;
  //            edge  stem  past  noun  adverb  に
  matrix.costs = {0,    200,  9000, 300,  300,  2000,   // edge
                  9000, 9000, 0,    5000, 9000, 9000,   // stem
                  0,    9000, 9000, 800,  800,  800,    // past
                  100,  600,  9000, 400,  900,  100,    // noun
                  100,  300,  8000, 500,  900,  900,    // adverb
                  900,  400,  9000, 300,  900,  9000};  // に
  return matrix;
}

struct Word {
  std::u16string reading;
  std::u16string text;
  uint16_t left;
  uint16_t right;
  int32_t cost;
  uint32_t id;
};

const std::vector<Word> kWords = {
    {u"つい", u"付い", kStem, kStem, 3000, 1}, {u"つい", u"着い", kStem, kStem, 3200, 2},
    {u"つい", u"就い", kStem, kStem, 3500, 3}, {u"つい", u"つい", kAdverb, kAdverb, 2500, 4},
    {u"た", u"た", kPast, kPast, 100, 5},      {u"た", u"他", kNoun, kNoun, 4000, 6},
    {u"た", u"多", kNoun, kNoun, 4500, 7},     {u"えき", u"駅", kNoun, kNoun, 3000, 8},
    {u"に", u"に", kTo, kTo, 50, 9},           {u"に", u"二", kNoun, kNoun, 3500, 10},
    {u"いま", u"今", kNoun, kNoun, 2000, 11},  {u"いま", u"居間", kNoun, kNoun, 3300, 12},
    {u"つ", u"津", kNoun, kNoun, 5000, 13},    {u"い", u"胃", kNoun, kNoun, 5000, 14},
};

// The words above, and a step cost the test chooses.
class TableWords : public KanaLatticeWords {
 public:
  explicit TableWords(std::vector<Word> words) : words_(std::move(words)) {}
  size_t wordsOf(const char16_t* reading, size_t length, KanaLatticeWord* out,
                 size_t capacity) override {
    size_t n = 0;
    for (const Word& w : words_) {
      if (n == capacity || w.reading != std::u16string(reading, length)) continue;
      out[n].id = w.id;
      out[n].left = w.left;
      out[n].right = w.right;
      out[n].cost = w.cost;
      std::fill(std::begin(out[n].text), std::end(out[n].text), u'\0');
      std::copy_n(w.text.data(), std::min<size_t>(w.text.size(), kKanaLatticeWordUnits - 1),
                  out[n].text);
      ++n;
    }
    return n;
  }
  double stepCost(uint32_t previous, uint32_t word) override {
    return step ? step(previous, word) : 0.0;
  }
  double contextCost(uint32_t earlier, uint32_t previous, uint32_t word) override {
    return context ? context(earlier, previous, word) : 0.0;
  }
  uint64_t revision() override { return revision_; }
  std::function<double(uint32_t, uint32_t)> step;
  std::function<double(uint32_t, uint32_t, uint32_t)> context;
  // 0: each build asks everything afresh.
  uint64_t revision_ = 0;

 private:
  std::vector<Word> words_;
};

class KanaLatticeTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(cjktable::writeJapaneseCostTable(smallMatrix(), {}, {}, 0, 0, &bytes, error))
        << error;
    ASSERT_EQ(
        table_.map(dir_.write("jpnjp_KN.cost", std::string(bytes.begin(), bytes.end())).c_str(), 0),
        kResultSuccess);
  }

  std::u16string text(const KanaLatticePath& path) const {
    char16_t out[64] = {};
    EXPECT_TRUE(lattice_->pathText(path, out, 64));
    return out;
  }
  std::vector<std::u16string> best(size_t n) const {
    std::vector<KanaLatticePath> paths(n);
    paths.resize(lattice_->bestPaths(paths.data(), n));
    std::vector<std::u16string> texts;
    for (const KanaLatticePath& p : paths) texts.push_back(text(p));
    return texts;
  }
  std::vector<std::u16string> firstWords(KanaLatticeWords& words, size_t n) const {
    std::vector<KanaLatticePath> paths(n);
    paths.resize(lattice_->firstWordPaths(words, paths.data(), n));
    std::vector<std::u16string> texts;
    for (const KanaLatticePath& p : paths) texts.push_back(text(p));
    return texts;
  }

  test::TempDir dir_;
  JapaneseCostTable table_;
  std::unique_ptr<KanaLattice> lattice_ = std::make_unique<KanaLattice>();
};

// Every path of a reading by brute force: the words of each span in turn, costed as the lattice
// documents (a pair-only step cost keeps the list Viterbi exact).
void allPaths(const std::u16string& reading, size_t at, TableWords& words,
              const JapaneseCostTable& joins, uint32_t previous, uint16_t right, double cost,
              std::vector<double>* out) {
  if (at == reading.size()) {
    out->push_back(cost + joins.joinCost(right, kJapaneseEdgeClass));
    return;
  }
  for (size_t span = 1; at + span <= reading.size(); ++span) {
    KanaLatticeWord found[kKanaLatticeSpanWords];
    const size_t n = words.wordsOf(reading.data() + at, span, found, kKanaLatticeSpanWords);
    for (size_t k = 0; k < n; ++k) {
      allPaths(reading, at + span, words, joins, found[k].id, found[k].right,
               cost + joins.joinCost(right, found[k].left) + found[k].cost +
                   words.stepCost(previous, found[k].id),
               out);
    }
  }
}

TEST_F(KanaLatticeTest, TheBestPathsAreTheCheapestOfAllPathsInOrder) {
  TableWords words(kWords);
  words.step = [](uint32_t previous, uint32_t word) {
    return static_cast<double>((previous * 37 + word * 11) % 700);
  };
  for (const std::u16string reading : {u"ついた", u"いまついた", u"えきについた", u"につい"}) {
    ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, words), kResultSuccess);
    std::vector<double> expected;
    allPaths(reading, 0, words, table_, 0, kJapaneseEdgeClass, 0.0, &expected);
    std::sort(expected.begin(), expected.end());
    std::vector<KanaLatticePath> paths(kKanaLatticeKeptPaths);
    paths.resize(lattice_->bestPaths(paths.data(), paths.size()));
    ASSERT_EQ(paths.size(), std::min(expected.size(), kKanaLatticeKeptPaths));
    for (size_t k = 0; k < paths.size(); ++k) EXPECT_DOUBLE_EQ(paths[k].cost, expected[k]) << k;
  }
}

TEST_F(KanaLatticeTest, AnInflectedFormIsItsStemAndEndingJoined) {
  TableWords words(kWords);
  const std::u16string reading = u"えきについた";
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, words), kResultSuccess);
  EXPECT_EQ(best(3), (std::vector<std::u16string>{u"駅に付いた", u"駅に着いた", u"駅に就いた"}));
}

TEST_F(KanaLatticeTest, EachFirstWordGivesTheCheapestPathThroughItCheapestFirst) {
  TableWords words(kWords);
  const std::u16string reading = u"ついた";
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, words), kResultSuccess);
  // The adverb's own best way on is the noun 他: it ranks by what that costs, after the verbs.
  EXPECT_EQ(firstWords(words, 8),
            (std::vector<std::u16string>{u"付いた", u"着いた", u"就いた", u"つい他", u"津胃他"}));
  EXPECT_EQ(firstWords(words, 2), (std::vector<std::u16string>{u"付いた", u"着いた"}));
}

// Where the three-word counts lift a step (着い after 駅 に), the cheapest path through a first
// word takes it, at the cost the best paths give the same path: both lists merge on one scale. The
// counts may lie inside the reading or reach back to the words before it.
TEST_F(KanaLatticeTest, AFirstWordsPathTakesTheThreeWordCountsAsTheBestPathsDo) {
  const struct {
    const char16_t* reading;
    uint32_t earlier;
    uint32_t previous;
    const char16_t* expected;
  } cases[] = {{u"えきについた", 0, 0, u"駅に着いた"}, {u"についた", 0, 8, u"に着いた"}};
  for (const auto& c : cases) {
    TableWords words(kWords);
    words.context = [](uint32_t earlier, uint32_t previous, uint32_t word) {
      return earlier == 8 && previous == 9 && word == 2 ? -900.0 : 0.0;
    };
    const std::u16string reading = c.reading;
    ASSERT_EQ(lattice_->build(reading.data(), reading.size(), c.earlier, c.previous, table_, words),
              kResultSuccess);
    KanaLatticePath best;
    ASSERT_EQ(lattice_->bestPaths(&best, 1), 1u);
    ASSERT_EQ(text(best), c.expected);
    std::vector<KanaLatticePath> paths(8);
    paths.resize(lattice_->firstWordPaths(words, paths.data(), paths.size()));
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(text(paths[0]), c.expected) << "the counted path leads the first words";
    EXPECT_DOUBLE_EQ(paths[0].cost, best.cost);
    for (const KanaLatticePath& path : paths) EXPECT_GE(path.cost, best.cost);
  }
}

// A context may take off as much as the model allows (a counted and a learned triple together):
// a path it lifts is found even where the node it reaches already keeps its fill of cheaper paths
// and the lift is more than a counted triple alone takes off.
TEST_F(KanaLatticeTest, AContextLiftsAPathByAllTheModelAllowsWhereTheKeptPathsAreFull) {
  std::vector<Word> words;
  for (uint32_t k = 1; k <= 9; ++k) {
    words.push_back({u"か", u"A" + std::u16string(1, static_cast<char16_t>(u'0' + k)), kNoun, kNoun,
                     static_cast<int32_t>(1000 + 10 * k), 100 + k});
  }
  // The eight paths through X1 fill the last node before X2's and X3's arrive.
  words.push_back({u"き", u"X1", kNoun, kNoun, 1000, 201});
  words.push_back({u"き", u"X2", kNoun, kNoun, 1100, 202});
  words.push_back({u"き", u"X3", kNoun, kNoun, 3100, 203});
  words.push_back({u"く", u"Y", kNoun, kNoun, 1000, 301});
  TableWords source(words);
  const double lift = kKanaCostModel.mostContextCost();
  ASSERT_GT(lift, kKanaCostModel.tripleCountCost + 1000.0);
  source.context = [&](uint32_t earlier, uint32_t previous, uint32_t word) {
    return earlier == 101 && previous == 203 && word == 301 ? -lift : 0.0;
  };
  const std::u16string reading = u"かきく";
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, source), kResultSuccess);
  EXPECT_EQ(best(2), (std::vector<std::u16string>{u"A1X3Y", u"A1X1Y"}));
}

// A word read by the whole reading costs what its one-word path costs, the words before the
// reading included, so that it ranks among the paths by the same cost.
TEST_F(KanaLatticeTest, AWholeReadingWordCostsItsOneWordPath) {
  TableWords words(kWords);
  words.step = [](uint32_t previous, uint32_t word) {
    return previous == 9 && word == 2 ? -900.0 : 0.0;
  };
  const std::u16string reading = u"つい";
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 9, table_, words), kResultSuccess);
  std::vector<KanaLatticePath> paths(8);
  paths.resize(lattice_->firstWordPaths(words, paths.data(), paths.size()));
  size_t checked = 0;
  for (const KanaLatticePath& path : paths) {
    if (path.nodeCount != 1) continue;
    double cost = 0.0;
    ASSERT_TRUE(lattice_->wholeReadingCost(lattice_->word(path.nodes[0]).id, &cost));
    EXPECT_DOUBLE_EQ(cost, path.cost) << "word " << lattice_->word(path.nodes[0]).id;
    ++checked;
  }
  EXPECT_EQ(checked, 4u);
  double attached = 0.0;
  double stuck = 0.0;
  ASSERT_TRUE(lattice_->wholeReadingCost(2, &attached));
  ASSERT_TRUE(lattice_->wholeReadingCost(1, &stuck));
  EXPECT_LT(attached, stuck) << "the step after the word before counts";
  double none = 0.0;
  EXPECT_FALSE(lattice_->wholeReadingCost(5, &none)) << "た does not read つい";
  const std::u16string longer = u"ついた";
  ASSERT_EQ(lattice_->build(longer.data(), longer.size(), 0, 9, table_, words), kResultSuccess);
  EXPECT_FALSE(lattice_->wholeReadingCost(4, &none)) << "つい reads only part of ついた";
}

// The words of a completion, read by a longer reading than the lattice's, cost what the lattice
// of that longer reading costs their path: completions and paths rank on one scale.
TEST_F(KanaLatticeTest, AGivenPathOfWordsCostsWhatTheLatticeOfItsReadingCostsIt) {
  TableWords words(kWords);
  words.step = [](uint32_t previous, uint32_t word) {
    return static_cast<double>((previous * 37 + word * 11) % 700);
  };
  // The counts favour 今 after the two words before the reading, and 着い after 今 に.
  words.context = [](uint32_t earlier, uint32_t previous, uint32_t word) {
    if (earlier == 8 && previous == 9 && word == 11) return -200.0;
    return earlier == 11 && previous == 9 && word == 2 ? -300.0 : 0.0;
  };
  const std::u16string whole = u"いまについた";
  ASSERT_EQ(lattice_->build(whole.data(), whole.size(), 8, 9, table_, words), kResultSuccess);
  std::vector<KanaLatticePath> paths(kKanaLatticeKeptPaths);
  paths.resize(lattice_->bestPaths(paths.data(), paths.size()));
  ASSERT_FALSE(paths.empty());
  std::vector<std::vector<KanaLatticeWord>> pathWords;
  for (const KanaLatticePath& path : paths) {
    pathWords.emplace_back();
    for (uint8_t k = 0; k < path.nodeCount; ++k)
      pathWords.back().push_back(lattice_->word(path.nodes[k]));
  }
  const std::u16string prefix = u"いまに";
  ASSERT_EQ(lattice_->build(prefix.data(), prefix.size(), 8, 9, table_, words), kResultSuccess);
  for (size_t k = 0; k < paths.size(); ++k) {
    EXPECT_DOUBLE_EQ(lattice_->wordsPathCost(pathWords[k].data(), pathWords[k].size(), words),
                     paths[k].cost)
        << k;
  }
  EXPECT_EQ(lattice_->wordsPathCost(nullptr, 0, words), 0.0);
}

TEST_F(KanaLatticeTest, TheWordsBeforeTheReadingAndTheContextCountsMoveTheSteps) {
  TableWords words(kWords);
  // The counts favour 着い after に, and after the words に and 着い, the ending た.
  words.step = [](uint32_t previous, uint32_t word) {
    return previous == 9 && word == 2 ? -900.0 : 0.0;
  };
  words.context = [](uint32_t earlier, uint32_t previous, uint32_t word) {
    return earlier == 9 && previous == 2 && word == 5 ? -100.0 : 0.0;
  };
  const std::u16string reading = u"ついた";
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 9, table_, words), kResultSuccess);
  EXPECT_EQ(best(2), (std::vector<std::u16string>{u"着いた", u"付いた"}));
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, words), kResultSuccess);
  EXPECT_EQ(best(1), (std::vector<std::u16string>{u"付いた"}));
}

TEST_F(KanaLatticeTest, AKanaNoWordReadsPassesAtTheUnknownWordCost) {
  TableWords words(kWords);
  const std::u16string reading = u"ぬた";
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, words), kResultSuccess);
  std::vector<KanaLatticePath> paths(1);
  ASSERT_EQ(lattice_->bestPaths(paths.data(), 1), 1u);
  EXPECT_EQ(text(paths[0]), u"ぬ他");
  EXPECT_GE(paths[0].cost, kKanaCostModel.unknownWordCost);
  EXPECT_EQ(lattice_->word(paths[0].nodes[0]).id, 0u);
}

// A mark typed inside a reading stands for itself, in its place; the runs on either side convert
// as readings of their own. No word spans a mark, even one the source reads across it (煮津 for
// に、つ), and the counts of the words before a mark do not move the word after it (着い follows
// に cheaply only where nothing stands between them).
TEST_F(KanaLatticeTest, AMarkIsAFixedWordBetweenTheRunsItSeparates) {
  std::vector<Word> table = kWords;
  table.push_back({u"に、つ", u"煮津", kNoun, kNoun, 0, 20});
  TableWords words(table);
  words.step = [](uint32_t previous, uint32_t word) {
    return previous == 9 && word == 2 ? -900.0 : 0.0;
  };
  const struct {
    std::u16string reading;
    std::u16string first;
    std::vector<std::u16string> firstWords;  // the first word of each first-word path
  } cases[] = {
      {u"えきについた", u"駅に着いた", {u"駅"}},
      {u"えきに、ついた", u"駅に、付いた", {u"駅"}},
      {u"いまついた。", u"今付いた。", {u"今", u"居間", u"胃"}},
      {u"、えきについた", u"、駅に着いた", {u"、"}},
      {u"いま,ついた!", u"今,付いた!", {u"今", u"居間", u"胃"}},
      {u"えき　に(^^)", u"駅　に(^^)", {u"駅"}},
      {u"Ab。", u"Ab。", {u"A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reading.begin(), c.reading.end()));
    ASSERT_EQ(lattice_->build(c.reading.data(), c.reading.size(), 0, 0, table_, words),
              kResultSuccess);
    EXPECT_EQ(best(1), (std::vector<std::u16string>{c.first}));
    for (size_t v = 0; v < lattice_->nodeCount(); ++v) {
      const auto node = static_cast<uint16_t>(v);
      EXPECT_NE(lattice_->word(node).id, 20u) << "a word across a mark";
      if (lattice_->isMark(node)) {
        EXPECT_EQ(lattice_->word(node).text,
                  std::u16string(1, c.reading[lattice_->wordEnd(node) - 1]));
      }
    }
    std::vector<KanaLatticePath> paths(8);
    paths.resize(lattice_->firstWordPaths(words, paths.data(), paths.size()));
    std::vector<std::u16string> firsts;
    for (const KanaLatticePath& p : paths) {
      const std::u16string word = lattice_->word(p.nodes[0]).text;
      if (std::find(firsts.begin(), firsts.end(), word) == firsts.end()) firsts.push_back(word);
    }
    for (const std::u16string& word : c.firstWords)
      EXPECT_NE(std::find(firsts.begin(), firsts.end(), word), firsts.end());
  }
  for (const char16_t mark : std::u16string(u"、。，．？！「」（）〜　 ,.?!~@(^)aZ")) {
    EXPECT_TRUE(isKanaLatticeMark(mark)) << static_cast<int>(mark);
  }
  for (const char16_t kana : std::u16string(u"あんアンー・ｱ09０９")) {
    EXPECT_FALSE(isKanaLatticeMark(kana)) << static_cast<int>(kana);
  }
}

TEST_F(KanaLatticeTest, AReadingBeyondTheLimitIsRefusedAndLeavesNoPaths) {
  TableWords words(kWords);
  const std::u16string fits(kKanaLatticeLongestReading, u'た');
  ASSERT_EQ(lattice_->build(fits.data(), fits.size(), 0, 0, table_, words), kResultSuccess);
  const std::u16string over(kKanaLatticeLongestReading + 1, u'た');
  EXPECT_EQ(lattice_->build(over.data(), over.size(), 0, 0, table_, words), kResultBadArgument);
  EXPECT_EQ(lattice_->build(over.data(), 0, 0, 0, table_, words), kResultBadArgument);
  KanaLatticePath path;
  EXPECT_EQ(lattice_->bestPaths(&path, 1), 0u);
  EXPECT_EQ(lattice_->firstWordPaths(words, &path, 1), 0u);
}

// The lattice is kept from keystroke to keystroke: a build must see what the counts give now
// (a word or a sequence learned since the last build) and the joins of the table it is given now
// (another file mapped into the same table object: a new data set), never what it kept before.
TEST_F(KanaLatticeTest, AKeptLatticeSeesNewCountsAndANewlyMappedTable) {
  TableWords words(kWords);
  const std::u16string reading = u"ついた";
  const auto rebuild = [&] {
    EXPECT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, words), kResultSuccess);
    return best(1);
  };
  ASSERT_EQ(rebuild(), (std::vector<std::u16string>{u"付いた"}));
  words.step = [](uint32_t previous, uint32_t word) {
    return previous == 0 && word == 2 ? -900.0 : 0.0;
  };
  EXPECT_EQ(rebuild(), (std::vector<std::u16string>{u"着いた"})) << "a learned word";
  words.context = [](uint32_t, uint32_t previous, uint32_t word) {
    return previous == 1 && word == 5 ? -1000.0 : 0.0;
  };
  EXPECT_EQ(rebuild(), (std::vector<std::u16string>{u"付いた"})) << "a learned sequence";

  ConnectionMatrix dear = smallMatrix();
  dear.costs[kStem * dear.lefts + kPast] = 20000;  // a stem no longer takes た cheaply
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(cjktable::writeJapaneseCostTable(dear, {}, {}, 0, 0, &bytes, error)) << error;
  ASSERT_EQ(
      table_.map(dir_.write("new_KN.cost", std::string(bytes.begin(), bytes.end())).c_str(), 0),
      kResultSuccess);
  const std::vector<std::u16string> kept = rebuild();
  lattice_ = std::make_unique<KanaLattice>();
  EXPECT_NE(kept, (std::vector<std::u16string>{u"付いた"}));
  EXPECT_EQ(kept, rebuild()) << "the kept lattice and a new one over the new table";
}

// Everything a build answers, for comparing a kept lattice with a new one.
struct Answers {
  std::vector<std::pair<std::u16string, double>> best;
  std::vector<std::pair<std::u16string, double>> firstWords;
  bool operator==(const Answers&) const = default;
};

// A kept lattice goes on from its last build: typed kana by kana, with a mark, a digit and a kana
// no word reads among them, taken back and typed again, after other words and over a source of a
// new revision, it answers what a new lattice answers for each reading, costs included.
TEST_F(KanaLatticeTest, AKeptLatticeGoingOnFromItsLastBuildAnswersAsANewOne) {
  std::vector<Word> table = kWords;
  table.push_back({u"2", u"2", kNoun, kNoun, 0, 30});
  TableWords words(table);
  words.revision_ = 1;
  words.step = [](uint32_t previous, uint32_t word) {
    return static_cast<double>((previous * 37 + word * 11) % 700);
  };
  words.context = [](uint32_t earlier, uint32_t previous, uint32_t word) {
    return earlier == 8 && previous == 9 && word == 2 ? -900.0 : 0.0;
  };
  const auto answers = [&](KanaLattice& lattice, const std::u16string& reading, uint32_t previous) {
    Answers out;
    EXPECT_EQ(lattice.build(reading.data(), reading.size(), 0, previous, table_, words),
              kResultSuccess);
    KanaLatticePath paths[kKanaLatticeKeptPaths];
    char16_t text[64] = {};
    for (size_t k = 0, n = lattice.bestPaths(paths, std::size(paths)); k < n; ++k) {
      EXPECT_TRUE(lattice.pathText(paths[k], text, std::size(text)));
      out.best.emplace_back(text, paths[k].cost);
    }
    for (size_t k = 0, n = lattice.firstWordPaths(words, paths, std::size(paths)); k < n; ++k) {
      EXPECT_TRUE(lattice.pathText(paths[k], text, std::size(text)));
      out.firstWords.emplace_back(text, paths[k].cost);
    }
    return out;
  };
  const struct {
    std::u16string reading;
    uint32_t previous;
  } typed[] = {{u"え", 0},        {u"えき", 0},         {u"えきに", 0},       {u"えきにつ", 0},
               {u"えきについ", 0}, {u"えきについた", 0},  {u"えきについた、", 0}, {u"えきについた、2", 0},
               {u"えきについた、2ぬ", 0}, {u"えきについ", 0}, {u"えきについた", 0},
               {u"えきについた", 11}, {u"えきについたい", 11}, {u"いま", 11}, {u"いまついた", 11}};
  for (const auto& t : typed) {
    SCOPED_TRACE(std::string(t.reading.begin(), t.reading.end()));
    const Answers expected = answers(*std::make_unique<KanaLattice>(), t.reading, t.previous);
    ASSERT_FALSE(expected.best.empty());
    EXPECT_TRUE(answers(*lattice_, t.reading, t.previous) == expected);
  }
  // New counts under a new revision are seen at once.
  words.step = [](uint32_t previous, uint32_t word) {
    return previous == 11 && word == 2 ? -5000.0 : 0.0;
  };
  ++words.revision_;
  const Answers expected = answers(*std::make_unique<KanaLattice>(), u"いまついた", 11);
  ASSERT_EQ(expected.best.front().first, u"今着いた");
  EXPECT_TRUE(answers(*lattice_, u"いまついた", 11) == expected);
}

// A source that gives every span more words than the arena holds: the cheapest fit, the
// reading still has paths, and nothing is written beyond the arrays (the sanitizers watch).
TEST_F(KanaLatticeTest, ASpanOfMoreWordsThanTheArenaHoldsKeepsTheCheapest) {
  struct Flood : KanaLatticeWords {
    size_t wordsOf(const char16_t*, size_t length, KanaLatticeWord* out, size_t capacity) override {
      for (size_t k = 0; k < capacity; ++k) {
        out[k] = KanaLatticeWord{};
        out[k].id = static_cast<uint32_t>(length * 100 + k + 1);
        out[k].left = out[k].right = kNoun;
        out[k].cost = static_cast<int32_t>(1000 + (capacity - k) * 10);
        out[k].text[0] = u'語';
      }
      return capacity + 5;  // claims more than it wrote
    }
    double stepCost(uint32_t, uint32_t) override { return 0.0; }
    double contextCost(uint32_t, uint32_t, uint32_t) override { return 0.0; }
  } flood;
  const std::u16string reading(kKanaLatticeLongestReading, u'あ');
  ASSERT_EQ(lattice_->build(reading.data(), reading.size(), 0, 0, table_, flood), kResultSuccess);
  EXPECT_LE(lattice_->nodeCount(), kKanaLatticeNodes);
  KanaLatticePath paths[kKanaLatticeKeptPaths];
  EXPECT_EQ(lattice_->bestPaths(paths, kKanaLatticeKeptPaths), kKanaLatticeKeptPaths);
  for (const KanaLatticePath& p : paths) EXPECT_LT(p.cost, 30000.0 * kKanaLatticeLongestReading);
  EXPECT_GT(lattice_->firstWordPaths(flood, paths, kKanaLatticeKeptPaths), 0u);
}

}  // namespace kana_lattice_test
