#include "trace/TraceSynthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KeymapDescription.h"

namespace tracesynthesistest {
namespace {

using tracesynthesis::kKeyWidth;
using tracesynthesis::Trace;

struct Point {
  double x;
  double y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

class TraceSynthesisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tracesynthesis::fillGeometry(
        readKeymapDescription(IME_SOURCE_DIR "/data/keyboard/en-US_QWERTY.txt"), &geometry_));
    ASSERT_EQ(geometry_.build(), kResultSuccess);
  }
  Point centre(char16_t letter) const {
    const KeyRect* key = geometry_.keyOfCharacter(letter, nullptr);
    return {key->left + key->width / 2.0, key->top + key->height / 2.0};
  }
  static Point at(const Trace& trace, size_t i) { return {trace.x[i], trace.y[i]}; }

  KeyboardGeometry geometry_;
};

// Without spread the trace runs straight from key centre to key centre, in steps of about a tenth
// of a key, whatever the seed.
TEST_F(TraceSynthesisTest, SpreadZeroJoinsTheKeyCentres) {
  const Trace trace = tracesynthesis::synthesise(geometry_, u"qbp", 0.0, 7);
  const Trace other = tracesynthesis::synthesise(geometry_, u"qbp", 0.0, 8);
  EXPECT_EQ(trace.x, other.x);
  EXPECT_EQ(trace.y, other.y);
  const Point q = centre(u'q'), b = centre(u'b'), p = centre(u'p');
  ASSERT_GE(trace.x.size(), 2u);
  EXPECT_EQ(distance(at(trace, 0), q), 0.0);
  EXPECT_EQ(distance(at(trace, trace.x.size() - 1), p), 0.0);
  for (size_t i = 0; i < trace.x.size(); ++i) {
    const Point point = at(trace, i);
    const double offFirst = distance(q, point) + distance(point, b) - distance(q, b);
    const double offSecond = distance(b, point) + distance(point, p) - distance(b, p);
    EXPECT_LT(std::min(offFirst, offSecond), 1e-3) << "point " << i;
    if (i > 0) {
      EXPECT_LE(distance(at(trace, i - 1), point), kKeyWidth * 0.11);
    }
  }
}

TEST_F(TraceSynthesisTest, SeedDecidesTheNoisyTrace) {
  const Trace one = tracesynthesis::synthesise(geometry_, u"there", 0.25, 3);
  const Trace again = tracesynthesis::synthesise(geometry_, u"there", 0.25, 3);
  const Trace other = tracesynthesis::synthesise(geometry_, u"there", 0.25, 4);
  EXPECT_EQ(one.x, again.x);
  EXPECT_EQ(one.y, again.y);
  EXPECT_NE(one.x, other.x);
}

// Over many seeds a noisy trace of q-b-p lands beside Q, passes near B and ends near P, its
// spread growing with the spread asked for, and its points bunch where the finger slows.
TEST_F(TraceSynthesisTest, NoisyTracesWanderAsAFingerDoes) {
  const Point q = centre(u'q'), b = centre(u'b'), p = centre(u'p');
  double previousStart = 0;
  for (const double spread : {0.15, 0.35}) {
    SCOPED_TRACE(spread);
    double start = 0, corner = 0, end = 0;
    const int traces = 200;
    for (int seed = 1; seed <= traces; ++seed) {
      const Trace trace = tracesynthesis::synthesise(geometry_, u"qbp", spread, seed);
      const size_t n = trace.x.size();
      ASSERT_GE(n, 10u);
      start += distance(at(trace, 0), q);
      end += distance(at(trace, n - 1), p);
      double nearest = 1e9, shortest = 1e9, longest = 0;
      for (size_t i = 0; i < n; ++i) {
        nearest = std::min(nearest, distance(at(trace, i), b));
        if (i == 0) continue;
        const double step = distance(at(trace, i - 1), at(trace, i));
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
      }
      corner += nearest;
      EXPECT_GT(longest, 3 * std::max(shortest, 1.0)) << "seed " << seed;
    }
    start /= traces * kKeyWidth;
    corner /= traces * kKeyWidth;
    end /= traces * kKeyWidth;
    // A 2-D Gaussian's mean distance from its centre is 1.25 times its spread; the ends miss by
    // more, the corner (cut towards the middle of Q and P) by about as much.
    EXPECT_GT(start, 1.25 * spread);
    EXPECT_LT(start, 3 * spread);
    EXPECT_GT(end, 0.8 * spread);
    EXPECT_LT(end, 3 * spread);
    EXPECT_GT(corner, 0.5 * spread);
    EXPECT_LT(corner, 2.5 * spread);
    EXPECT_GT(start, previousStart);
    previousStart = start;
  }
}

// The moving finger aims exactly at each key at spread 0 and still moves as a finger does: it
// lands on the first key, rounds the turn at B without running through its centre, lifts short
// of P while still approaching it, and the panel's samples lie far apart where the finger is fast
// and close together where it settles.
TEST_F(TraceSynthesisTest, MovingFingerRoundsTurnsAndLiftsEarly) {
  using tracesynthesis::Finger;
  const Point q = centre(u'q'), b = centre(u'b'), p = centre(u'p');
  const Trace again = tracesynthesis::synthesise(geometry_, u"qbp", 0.0, 5, Finger::kMoving);
  EXPECT_EQ(tracesynthesis::synthesise(geometry_, u"qbp", 0.0, 5, Finger::kMoving).x, again.x);
  double cornerMiss = 0;
  for (int seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE(seed);
    const Trace trace = tracesynthesis::synthesise(geometry_, u"qbp", 0.0, seed, Finger::kMoving);
    const size_t n = trace.x.size();
    ASSERT_GE(n, 10u);
    EXPECT_LT(distance(at(trace, 0), q), 0.35 * kKeyWidth);
    double nearest = 1e9, longest = 0, shortest = 1e9;
    for (size_t i = 0; i < n; ++i) {
      nearest = std::min(nearest, distance(at(trace, i), b));
      if (i == 0) continue;
      const double step = distance(at(trace, i - 1), at(trace, i));
      longest = std::max(longest, step);
      shortest = std::min(shortest, step);
    }
    EXPECT_LT(nearest, 0.6 * kKeyWidth);
    cornerMiss += nearest;
    EXPECT_GT(longest, 0.2 * kKeyWidth);
    EXPECT_LT(shortest, 0.05 * kKeyWidth);
    // The last point lies before P on the way from B and within the last key or just short of it.
    const Point last = at(trace, n - 1);
    const double along = ((last.x - b.x) * (p.x - b.x) + (last.y - b.y) * (p.y - b.y)) /
                         (distance(b, p) * distance(b, p));
    EXPECT_LT(along, 1.0);
    EXPECT_GT(distance(last, p), 0.05 * kKeyWidth);
    EXPECT_LT(distance(last, p), 0.8 * kKeyWidth);
  }
  EXPECT_GT(cornerMiss / 100, 0.05 * kKeyWidth);
}

}  // namespace
}  // namespace tracesynthesistest
