#include "TraceShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/keyboard/TraceTestSupport.h"

namespace traceshapetest {
namespace {

class TraceShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tracetest::fillEnglish(&geometry_);
    shape_.setGeometry(&geometry_);
  }

  EngineResult analyseWord(const std::u16string& word, bool korean = false) {
    trace_ = tracetest::traceOf(geometry_, word);
    return shape_.analyse(trace_.x.data(), trace_.y.data(), trace_.x.size(), korean);
  }
  std::u16string anchorLetters() const {
    std::u16string letters;
    for (const TraceKeyPoint& anchor : shape_.anchors()) letters += anchor.key->characters[0];
    return letters;
  }
  std::u16string runLetters() const {
    std::u16string letters;
    for (const TraceKeyRun& run : shape_.keyRuns()) letters += run.key->characters[0];
    return letters;
  }

  KeyboardGeometry geometry_;
  TraceShape shape_;
  tracesynthesis::Trace trace_;
};

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A finger's way from key centre to key centre in minimum-jerk strokes, each stopping at its key
// and sampled `samples` times; the last stroke ends at `lastDone` of its way, as a finger lifted
// early leaves it.
struct Strokes {
  std::vector<float> x;
  std::vector<float> y;
};

Strokes strokesThrough(const std::vector<std::pair<float, float>>& centres, int samples,
                       double lastDone = 1.0) {
  Strokes out;
  out.x.push_back(centres[0].first);
  out.y.push_back(centres[0].second);
  for (size_t k = 1; k < centres.size(); ++k) {
    const bool last = k + 1 == centres.size();
    for (int i = 1; i <= samples; ++i) {
      const double t = static_cast<double>(i) / samples;
      const double done = t * t * t * (10.0 + t * (-15.0 + 6.0 * t));
      if (last && done > lastDone) break;
      out.x.push_back(static_cast<float>(centres[k - 1].first +
                                         done * (centres[k].first - centres[k - 1].first)));
      out.y.push_back(static_cast<float>(centres[k - 1].second +
                                         done * (centres[k].second - centres[k - 1].second)));
    }
  }
  return out;
}

// Straight, turning and lingering swipes: the key runs and the anchors they reduce to.
TEST_F(TraceShapeTest, AnchorsMarkStartTurnsAndEnd) {
  struct Case {
    const char* name;
    const char16_t* word;
    const char* runs;
    const char* anchors;
  };
  const Case cases[] = {
      {"StraightRowGivesTwo", u"qwertyuiop", "qwertyuiop", "qp"},
      {"VShapeGivesThree", u"qbp", "qwsdfvbnjkop", "qbp"},
      {"OneKeyOneRunOneAnchor", u"g", "g", "g"},
      {"DoublingBackKeepsTheTurn", u"asdfghjkld", "asdfghjklkjhgfd", "ald"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(analyseWord(c.word), kResultSuccess);
    EXPECT_EQ(narrow(runLetters()), c.runs);
    EXPECT_EQ(narrow(anchorLetters()), c.anchors);
    EXPECT_EQ(shape_.keyRunCount(), shape_.keyRuns().size());
    EXPECT_EQ(shape_.anchorCount(), shape_.anchors().size());
    EXPECT_EQ(shape_.anchors().front().weight, 1.0f);
    EXPECT_EQ(shape_.anchors().back().weight, 1.0f);
    // The work state of the analysis does not outlive it.
    EXPECT_TRUE(shape_.resampledPoints().empty());
    EXPECT_TRUE(shape_.corners().empty());
  }
}

TEST_F(TraceShapeTest, TwoAnchorsOnOneRowAreKnown) {
  ASSERT_EQ(analyseWord(u"qwertyuiop"), kResultSuccess);
  EXPECT_TRUE(shape_.hasTwoAnchors());
  EXPECT_TRUE(shape_.hasTwoAnchorsInOneRow());
  ASSERT_EQ(analyseWord(u"vp"), kResultSuccess);
  EXPECT_TRUE(shape_.hasTwoAnchors());
  EXPECT_FALSE(shape_.hasTwoAnchorsInOneRow());
}

// A horizontal swipe along the top row from start over length units (spacing = length / 40):
// how many spacings it stays on Q decides the flag against 20 % (10 % Korean) of the key width.
TEST_F(TraceShapeTest, BriefFirstKeyFlag) {
  struct Case {
    const char* name;
    float start;
    float length;
    bool korean;
    bool brief;
  };
  const Case cases[] = {
      {"LeavesAtOnce", 80, 900, false, true},
      {"LeavesAtOnceKorean", 80, 900, true, true},
      {"StaysOneSpacingOf22", 60, 900, false, false},
      {"StaysOneSpacingOf15", 80, 600, false, true},
      {"StaysOneSpacingOf15Korean", 80, 600, true, false},
      {"StaysTwoSpacingsOf15", 65, 600, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float x[2] = {c.start, c.start + c.length};
    const float y[2] = {75, 75};
    ASSERT_EQ(shape_.analyse(x, y, 2, c.korean), kResultSuccess);
    EXPECT_EQ(shape_.briefFirstKey(), c.brief);
    EXPECT_EQ(shape_.keyRuns().front().key->characters[0], u'q');
  }
}

// The word windows: 10 anchors keep the wide window, 11 narrow it (8 in Korean mode).
TEST_F(TraceShapeTest, LengthWindowsNarrowForManyAnchors) {
  struct Case {
    const char* name;
    const char16_t* word;
    bool korean;
    uint64_t anchors;
    float wholeLow, wholeHigh, partLow, partHigh;
  };
  const Case cases[] = {
      {"TenAnchors", u"qzwxecrvtb", false, 10, 0.5f, 1.25f, 0.75f, 1.2f},
      {"ElevenAnchors", u"qzwxecrvtby", false, 11, 0.8f, 1.2f, 0.75f, 1.2f},
      {"ElevenAnchorsKorean", u"qzwxecrvtby", true, 11, 0.85f, 1.15f, 0.85f, 1.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(analyseWord(c.word, c.korean), kResultSuccess);
    ASSERT_EQ(shape_.anchorCount(), c.anchors);
    float length = 0;
    for (size_t i = 0; i + 1 < shape_.anchors().size(); ++i) {
      length += geometry_.pairInfo(shape_.anchors()[i].key, shape_.anchors()[i + 1].key)->distance;
    }
    const float k = geometry_.keyRadius();
    EXPECT_FLOAT_EQ(shape_.pathLength(), length);
    EXPECT_FLOAT_EQ(shape_.wholeLowerBound(), length * c.wholeLow);
    EXPECT_FLOAT_EQ(shape_.wholeUpperBound(), length * c.wholeHigh + k);
    EXPECT_FLOAT_EQ(shape_.partialLowerBound(), length * c.partLow);
    EXPECT_FLOAT_EQ(shape_.partialUpperBound(), length * c.partHigh + k);
  }
}

TEST_F(TraceShapeTest, StartKeysAreNearTheFirstAnchors) {
  ASSERT_EQ(analyseWord(u"qwertyuiop"), kResultSuccess);
  EXPECT_TRUE(shape_.isStartKey(geometry_.keyOfCharacter(u'q', nullptr)));
  EXPECT_TRUE(shape_.isStartKey(geometry_.keyOfCharacter(u'w', nullptr)));
  EXPECT_FALSE(shape_.isStartKey(geometry_.keyOfCharacter(u'm', nullptr)));
  EXPECT_FALSE(shape_.isStartKey(nullptr));
}

// Corners from resampled points given directly.
TEST_F(TraceShapeTest, CornersFromKCosines) {
  struct Case {
    const char* name;
    std::vector<TracePoint> points;
    std::vector<int32_t> corners;
  };
  std::vector<TracePoint> zigzag;
  for (int i = 0; i < 12; ++i) zigzag.push_back({10.0f * i, i % 2 == 0 ? 0.0f : 10.0f});
  const Case cases[] = {
      // Nine points: K = 1, so only the -0.9 threshold decides.
      {"NinePointsV",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 10}, {60, 20}, {70, 30}, {80, 40}},
       {4}},
      {"NinePointsRoundTurnGivesTwo",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {47, 7}, {47, 17}, {47, 27}, {47, 37}},
       {4, 5}},
      {"StraightLineNone", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}}, {}},
      // Every inner point turns sharply, yet 0, 1 and the last point are never corners.
      {"ZigzagEndsExcluded", zigzag, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shape_.setResampled(c.points, 10.0f, false);
    ASSERT_EQ(shape_.findCorners(), kResultSuccess);
    std::vector<int32_t> found;
    for (const TraceCorner& corner : shape_.corners()) found.push_back(corner.index);
    if (std::string(c.name) == "ZigzagEndsExcluded") {
      ASSERT_FALSE(found.empty());
      for (const int32_t index : found) {
        EXPECT_NE(index, 0);
        EXPECT_NE(index, 1);
        EXPECT_NE(index, 11);
      }
    } else {
      EXPECT_EQ(found, c.corners);
    }
  }
}

// A trace that comes down from I, turns on S, grazes A and turns on S again (eight points, so
// every turn of more than about 25 degrees is a corner; the strokes around each turn meet far
// off it): S is one place and stays one anchor, with the turns at C and the end at K after it.
TEST_F(TraceShapeTest, TwoCornersOnOneKeyGiveOneAnchor) {
  const std::vector<TracePoint> points = {{700, 100}, {600, 130}, {155, 200}, {148, 245},
                                          {155, 290}, {350, 380}, {780, 225}, {820, 225}};
  shape_.setResampled(points, 50.0f, false);
  ASSERT_EQ(shape_.findCorners(), kResultSuccess);
  shape_.buildKeyRuns();
  shape_.chooseAnchors();
  EXPECT_EQ(narrow(runLetters()), "iusasck");
  EXPECT_EQ(narrow(anchorLetters()), "isck");
  EXPECT_EQ(shape_.anchors()[1].runIndex, 2);
  EXPECT_EQ(shape_.anchors().back().runIndex, 6);
}

// Points come from outside: each of these is refused before any table is made.
TEST_F(TraceShapeTest, RefusesUnusableTraces) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float huge = 3.0e38f;
  std::vector<float> longX, longY;
  for (int i = 0; i < 200; ++i) {
    longX.push_back(i % 2 == 0 ? 0.0f : 900.0f);
    longY.push_back(75);
  }
  struct Case {
    const char* name;
    std::vector<float> x;
    std::vector<float> y;
    EngineResult expected;
  };
  const Case cases[] = {
      {"NotANumber", {10, nan}, {10, 20}, kResultBadArgument},
      {"Infinite", {10, 20}, {inf, 20}, kResultBadArgument},
      {"AllOnOneSpot", {50, 50, 50}, {75, 75, 75}, kResultBadArgument},
      {"SpacingOverflows", {-huge, huge}, {-huge, huge}, kResultBadArgument},
      {"ResamplesPastTheLimit", longX, longY, kResultBadArgument},
      {"HugeButUsable", {0, 1.0e18f}, {0, -1.0e18f}, kResultSuccess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shape_.analyse(c.x.data(), c.y.data(), c.x.size(), false), c.expected);
  }
  const float x = 1, y = 1;
  EXPECT_EQ(shape_.analyse(nullptr, &y, 1, false), kResultMissingObject);
  EXPECT_EQ(shape_.analyse(&x, &y, 0, false), kResultBadArgument);
  TraceShape unattached;
  EXPECT_EQ(unattached.analyse(&x, &y, 1, false), kResultMissingObject);
}

TEST_F(TraceShapeTest, TraceOffTheKeysHasNoRuns) {
  const float x[3] = {-5000, -4500, -4000};
  const float y[3] = {-5000, -4800, -4000};
  ASSERT_EQ(shape_.analyse(x, y, 3, false), kResultSuccess);
  EXPECT_EQ(shape_.keyRunCount(), 0u);
  EXPECT_EQ(shape_.anchorCount(), 0u);
}

// How a finger moves on glass, and what the shape makes of it: a lift while the finger still
// moves goes on to the key it was heading for, a stop or a trace that never slowed ends where it
// ends, and the contact settling as it lands (here crossing onto H and back) stays on its key.
TEST_F(TraceShapeTest, FingerMovementsGiveTheKeysAimedAt) {
  const std::pair<float, float> g{500, 225}, h{600, 225}, l{900, 225}, p{950, 75}, t{450, 75};
  Strokes settling = strokesThrough({g, t}, 12);
  const std::vector<float> wobbleX = {545, 556, 541, 552, 546};
  settling.x.insert(settling.x.begin(), wobbleX.begin(), wobbleX.end());
  settling.y.insert(settling.y.begin(), wobbleX.size(), 225.0f);
  const tracesynthesis::Trace ideal = tracetest::traceOf(geometry_, u"fg");
  struct Case {
    const char* name;
    Strokes trace;
    const char* runs;
    const char* anchors;
  };
  const Case cases[] = {
      {"LiftedEarlyHeadsOnToTheKey", strokesThrough({h, l, p}, 12, 0.45), "hjklp", "hlp"},
      {"StoppedOnTheLastKey", strokesThrough({h, l, p}, 12), "hjklp", "hlp"},
      {"NeverSlowedEndsWhereItEnds", {ideal.x, ideal.y}, "fg", "fg"},
      {"LandingSettlesOnItsKey", settling, "gt", "gt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(shape_.analyse(c.trace.x.data(), c.trace.y.data(), c.trace.x.size(), false),
              kResultSuccess);
    EXPECT_EQ(narrow(runLetters()), c.runs);
    EXPECT_EQ(narrow(anchorLetters()), c.anchors);
  }
}

// A finger that swipes from C up to the bottom of T and down to M without stopping rounds the
// turn, and the rounding dips onto G: the strokes into and out of the turn still meet on T, the
// key it aimed at. A polyline with its vertex on G turns on G, and there it stays.
TEST_F(TraceShapeTest, RoundedTurnGivesTheKeyAimedAt) {
  const TracePoint c{350, 375}, aim{450, 140}, m{750, 375};
  const auto along = [](TracePoint from, TracePoint to, double cut) {
    const double dx = to.x - from.x, dy = to.y - from.y, d = std::hypot(dx, dy);
    return TracePoint{static_cast<float>(to.x - cut * dx / d),
                      static_cast<float>(to.y - cut * dy / d)};
  };
  const auto line = [](std::vector<float>* x, std::vector<float>* y, TracePoint from,
                       TracePoint to) {
    for (int i = 0; i < 40; ++i) {
      x->push_back(from.x + (to.x - from.x) * i / 40.0f);
      y->push_back(from.y + (to.y - from.y) * i / 40.0f);
    }
  };
  std::vector<float> roundX, roundY;
  const TracePoint in = along(c, aim, 35.0), out = along(m, aim, 35.0);
  line(&roundX, &roundY, c, in);
  for (int i = 0; i < 20; ++i) {
    const float t = i / 20.0f, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), e = t * t;
    roundX.push_back(a * in.x + b * aim.x + e * out.x);
    roundY.push_back(a * in.y + b * aim.y + e * out.y);
  }
  line(&roundX, &roundY, out, m);
  roundX.push_back(m.x);
  roundY.push_back(m.y);
  std::vector<float> sharpX, sharpY;
  const TracePoint onG{454, 154};
  line(&sharpX, &sharpY, c, onG);
  line(&sharpX, &sharpY, onG, m);
  sharpX.push_back(m.x);
  sharpY.push_back(m.y);
  struct Case {
    const char* name;
    const std::vector<float>& x;
    const std::vector<float>& y;
    const char* anchors;
  };
  const Case cases[] = {{"Rounded", roundX, roundY, "ctm"}, {"Sharp", sharpX, sharpY, "cgm"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(shape_.analyse(k.x.data(), k.y.data(), k.x.size(), false), kResultSuccess);
    EXPECT_NE(narrow(runLetters()).find('g'), std::string::npos);
    EXPECT_EQ(narrow(anchorLetters()), k.anchors);
  }
}

// A resting finger's jitter is no way travelled: a pause on L adds nothing to the length.
TEST_F(TraceShapeTest, RestingJitterTravelsNowhere) {
  const std::pair<float, float> h{600, 225}, l{900, 225}, p{950, 75};
  const Strokes moving = strokesThrough({h, l, p}, 12);
  ASSERT_EQ(shape_.analyse(moving.x.data(), moving.y.data(), moving.x.size(), false),
            kResultSuccess);
  const float travelled = shape_.travelledLength();
  const float spacing = shape_.spacing();
  Strokes resting = moving;
  const auto atL = resting.x.begin() + 13;
  ASSERT_FLOAT_EQ(*(atL - 1), 900.0f);
  const std::vector<float> jitterX = {902, 898, 901, 903, 899, 900, 902, 898};
  const std::vector<float> jitterY = {224, 221, 223, 225, 222, 224, 223, 221};
  resting.y.insert(resting.y.begin() + 13, jitterY.begin(), jitterY.end());
  resting.x.insert(atL, jitterX.begin(), jitterX.end());
  ASSERT_EQ(shape_.analyse(resting.x.data(), resting.y.data(), resting.x.size(), false),
            kResultSuccess);
  EXPECT_EQ(shape_.spacing(), spacing);
  EXPECT_NEAR(shape_.travelledLength(), travelled, spacing);
}

// A fast stroke seen by a slow panel: samples 40 degrees apart on a circle. The way between two
// of them follows the circle, not its chord.
TEST_F(TraceShapeTest, SamplingGapsFollowTheCurve) {
  std::vector<float> x, y;
  for (int degrees = 180; degrees >= 0; degrees -= 40) {
    const double angle = degrees * std::numbers::pi / 180.0;
    x.push_back(static_cast<float>(500 + 300 * std::cos(angle)));
    y.push_back(static_cast<float>(375 - 300 * std::sin(angle)));
  }
  ASSERT_EQ(shape_.analyse(x.data(), y.data(), x.size(), false), kResultSuccess);
  ASSERT_EQ(shape_.prepareInput(), kResultSuccess);
  ASSERT_EQ(shape_.resample(), kResultSuccess);
  ASSERT_GT(shape_.resampledPoints().size(), 20u);
  size_t inner = 0;
  for (const TracePoint& point : shape_.resampledPoints()) {
    // Between the inner samples (the gaps with a sample on either side); a chord's middle lies
    // 282 from the centre.
    const double degrees = std::atan2(375.0 - point.y, point.x - 500.0) * 180.0 / std::numbers::pi;
    if (degrees < 60.0 || degrees > 140.0) continue;
    ++inner;
    EXPECT_NEAR(std::hypot(point.x - 500.0, point.y - 375.0), 300.0, 6.0);
  }
  EXPECT_GT(inner, 8u);
}

}  // namespace
}  // namespace traceshapetest
