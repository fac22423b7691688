#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TraceDecoder.h"
#include "engine/keyboard/TraceTestSupport.h"

namespace {

using tracetest::FakeLexicon;

class TraceScoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tracetest::fillEnglish(&geometry_);
    decoder_.attach(&geometry_, &dictionaries_, &predictor_, &locales_);
  }

  // A new trace: a new request, so no rows of the last trace's words are reused.
  void analyse(const std::u16string& word) {
    decoder_.resetRequest();
    trace_ = tracetest::traceOf(geometry_, word);
    ASSERT_EQ(decoder_.shape().analyse(trace_.x.data(), trace_.y.data(), trace_.x.size(), false),
              kResultSuccess);
    ASSERT_EQ(decoder_.matrix().ensureColumns(decoder_.shape().anchorCount()), kResultSuccess);
  }
  std::u16string anchorLetters() {
    std::u16string letters;
    for (const TraceKeyPoint& anchor : decoder_.shape().anchors()) {
      letters += anchor.key->characters[0];
    }
    return letters;
  }
  // The word's score against the analysed trace; reuses rows of the word scored before.
  float score(TraceDecoder& decoder, const std::u16string& word, int mode = 0,
              int32_t* column = nullptr) {
    EXPECT_EQ(decoder.buildShortPath(word.data(), word.size(), &lexicon_), kResultSuccess);
    decoder.currentWord() = word;
    float result = -1;
    EXPECT_EQ(decoder.scoreWord(&result, &lexicon_, mode, column), kResultSuccess);
    return result;
  }
  const KeyRect* key(char16_t c) { return geometry_.keyOfCharacter(c, nullptr); }

  KeyboardGeometry geometry_;
  FakeLexicon lexicon_{2, {}};
  FakeLexicon user_{0xFF, {}};
  tracetest::FakeDictionaries dictionaries_{&lexicon_, &user_};
  tracetest::FakePredictor predictor_;
  tracetest::FakeLocales locales_;
  TraceDecoder decoder_;
  tracesynthesis::Trace trace_;
};

TEST_F(TraceScoringTest, WordOnTheAnchorsScoresZero) {
  struct Case {
    const char16_t* trace;
    const char16_t* word;
  };
  const Case cases[] = {
      {u"qbp", u"qbp"}, {u"qwertyuiop", u"qp"}, {u"zvp", u"zvp"}, {u"qzwxe", u"qzwxe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
    analyse(c.trace);
    EXPECT_EQ(score(decoder_, c.word), 0.0f);
  }
}

// Cells outside the band or behind a total above the tolerance are not evaluated: 1.0, kind 0.
TEST_F(TraceScoringTest, CellsOutsideBandOrToleranceCostOne) {
  struct Case {
    const char* name;
    float tolerance;
    int32_t band;
  };
  const Case cases[] = {{"Band5", 3.0f, 5}, {"Band3", 1.001f, 3}, {"LowTolerance", 0.05f, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analyse(u"qp");
    decoder_.setTolerance(c.tolerance, c.band);
    score(decoder_, u"qzwxecrvtb", 1);
    const uint64_t rows = decoder_.reducedPath().size();
    ASSERT_EQ(rows, 10u);
    uint64_t unevaluated = 0;
    for (uint64_t r = 1; r <= rows; ++r) {
      for (uint64_t col = 1; col <= decoder_.shape().anchorCount(); ++col) {
        const DtwCell& cell = decoder_.matrix().at(col, r);
        const int64_t distance = static_cast<int64_t>(col) - static_cast<int64_t>(r);
        if (distance > c.band || -distance > c.band || cell.bestNeighbour > c.tolerance) {
          ++unevaluated;
          EXPECT_EQ(cell.localCost, 1.0f);
          EXPECT_EQ(cell.kind, 0);
          EXPECT_EQ(cell.total, static_cast<float>(static_cast<double>(cell.bestNeighbour) + 1.0));
        }
      }
    }
    EXPECT_GT(unevaluated, 0u);
  }
}

// Z-V-P turns shallowly at V (cosine near -0.86): B, V's row neighbour, costs 0.1 there.
TEST_F(TraceScoringTest, RowNeighbourAtWeakCornerCostsLess) {
  analyse(u"zvp");
  ASSERT_EQ(anchorLetters(), u"zvp");
  ASSERT_LT(decoder_.shape().anchors()[1].weight, -0.75f);
  score(decoder_, u"zbp");
  const DtwCell& cell = decoder_.matrix().at(2, 2);
  EXPECT_EQ(cell.kind, 4);
  EXPECT_FLOAT_EQ(cell.localCost, 0.1f);
  // The same letter at a sharp corner costs more, up to the ordinary 0.2 (less as the corner lies
  // nearer N).
  analyse(u"qbp");
  score(decoder_, u"qnp");
  EXPECT_EQ(decoder_.matrix().at(2, 2).kind, 2);
  EXPECT_GT(decoder_.matrix().at(2, 2).localCost, 0.1f);
  EXPECT_LE(decoder_.matrix().at(2, 2).localCost, 0.2f);
}

// The corner of Q-B-P placed within B: towards N it makes N cheaper, the nearer the cheaper; on
// B's far side N costs its whole step. The anchor lies on the resampled point nearest the turn,
// up to a resampling step (about a quarter key here) from it.
TEST_F(TraceScoringTest, NeighbourCostFollowsWhereTheCornerLies) {
  struct Case {
    const char* name;
    float shift;  // of the corner from B's centre towards N, in units (a key is 100 wide)
    float low;
    float high;
  };
  const Case cases[] = {{"Centred", 0.0f, 0.15f, 0.2f},
                        {"TowardsN", 25.0f, 0.09f, 0.15f},
                        {"AtTheEdge", 45.0f, 0.04f, 0.09f},
                        {"AwayFromN", -40.0f, 0.2f, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto centre = [this](char16_t letter) {
      const KeyRect* k = key(letter);
      return TracePoint{static_cast<float>(k->left) + static_cast<float>(k->width) / 2.0f,
                        static_cast<float>(k->top) + static_cast<float>(k->height) / 2.0f};
    };
    TracePoint corner = centre(u'b');
    corner.x += c.shift;
    const TracePoint ends[3] = {centre(u'q'), corner, centre(u'p')};
    std::vector<float> x, y;
    for (int leg = 0; leg < 2; ++leg) {
      for (int step = 0; step < 40; ++step) {
        const float t = static_cast<float>(step) / 40.0f;
        x.push_back(ends[leg].x + (ends[leg + 1].x - ends[leg].x) * t);
        y.push_back(ends[leg].y + (ends[leg + 1].y - ends[leg].y) * t);
      }
    }
    x.push_back(ends[2].x);
    y.push_back(ends[2].y);
    decoder_.resetRequest();
    ASSERT_EQ(decoder_.shape().analyse(x.data(), y.data(), x.size(), false), kResultSuccess);
    ASSERT_EQ(decoder_.matrix().ensureColumns(decoder_.shape().anchorCount()), kResultSuccess);
    ASSERT_EQ(anchorLetters(), u"qbp");
    score(decoder_, u"qnp");
    const DtwCell& cell = decoder_.matrix().at(2, 2);
    EXPECT_EQ(cell.kind, 2);
    EXPECT_GE(cell.localCost, c.low);
    EXPECT_LE(cell.localCost, c.high);
  }
}

// Words in dictionary order reuse the rows of their common prefix; the scores are those of a
// fresh fill.
TEST_F(TraceScoringTest, ReusedRowsScoreAsAFreshFill) {
  const std::vector<std::u16string> words = {u"god",  u"gold", u"golf", u"good",
                                             u"goof", u"grid", u"hold", u"hole"};
  for (const char16_t* trace : {u"gold", u"hole", u"grid"}) {
    analyse(trace);
    for (const std::u16string& word : words) {
      const float reused = score(decoder_, word);
      TraceDecoder fresh;
      fresh.attach(&geometry_, &dictionaries_, &predictor_, &locales_);
      ASSERT_EQ(fresh.shape().analyse(trace_.x.data(), trace_.y.data(), trace_.x.size(), false),
                kResultSuccess);
      ASSERT_EQ(fresh.matrix().ensureColumns(fresh.shape().anchorCount()), kResultSuccess);
      EXPECT_EQ(reused, score(fresh, word)) << std::string(word.begin(), word.end());
    }
  }
}

// The apostrophe key lies beside L, away from the trace of "dont": dropping it is cheaper.
TEST_F(TraceScoringTest, UntouchedApostropheIsRemovedAndRescored) {
  analyse(u"dont");
  const float plain = score(decoder_, u"dont");
  const float apostrophe = score(decoder_, u"don't");
  EXPECT_EQ(apostrophe, plain);
  EXPECT_LT(apostrophe, 0.5f);
}

TEST_F(TraceScoringTest, ModeOneReportsWhereTheWordEnds) {
  analyse(u"qzwxe");
  ASSERT_EQ(decoder_.shape().anchorCount(), 5u);
  int32_t column = -7;
  EXPECT_EQ(score(decoder_, u"qzw", 1, &column), 0.0f);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(score(decoder_, u"qzwx", 1, &column), 0.0f);
  EXPECT_EQ(column, 3);
  // Without anchors nothing aligns: no column, a score past the tolerance.
  decoder_.shape().clear();
  EXPECT_GT(score(decoder_, u"qzw", 1, &column), 3.0f);
  EXPECT_EQ(column, -1);
}

// In mode 0 a row whose every total passes the tolerance ends the fill at tolerance + 1.
TEST_F(TraceScoringTest, WholeWordStopsPastTolerance) {
  analyse(u"qp");
  decoder_.setTolerance(1.001f, 3);
  EXPECT_FLOAT_EQ(score(decoder_, u"mnbvcx"), 2.001f);
}

}  // namespace
