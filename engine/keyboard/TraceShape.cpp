// TraceShape: resampling, corners, key runs, anchors, start keys and length windows.
#include "TraceShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kLargestFloat = FLT_MAX;
constexpr float kSmallestNormal = FLT_MIN;
// A corner must turn more than this; a straight stretch gives -1.
constexpr float kCornerFloor = -0.9f;
// Cosines at or below this mean the path doubles back on itself.
constexpr double kDoublesBack = -0.9f;

// A finger's contact settles as it lands: the first samples while the trace stays within this
// share of the first key's width of its first point, when there are at least kLandingSamples of
// them, count as one point at their centre.
constexpr double kLandingReach = 0.2;
constexpr uint64_t kLandingSamples = 3;
// A sample this share of a key's width or nearer to the last one kept adds nothing: the finger
// rests or creeps, and what the panel reports is its jitter.
constexpr double kStillReach = 0.05;
// A finger lifts while it still moves, short of the last key. When it was slowing down at the
// lift, at between kMovingAtLift and kNearTopSpeed of the last stroke's top speed, the trace goes
// on along its heading (over the last kHeadingReach of a key) as far as the stroke's profile
// says it would have, at most kLongestLift key widths. A speed within kSpeedNoise of the next
// one still counts as rising.
constexpr double kMovingAtLift = 0.25;
constexpr double kNearTopSpeed = 0.9;
constexpr double kLongestLift = 0.6;
constexpr double kHeadingReach = 0.3;
constexpr double kSpeedNoise = 0.95;
// A gap between two samples longer than this many resampling steps (a fast stroke seen by a
// slow panel) is filled with the curve through the samples around it, in at most kMostGapSteps.
constexpr double kGapSpacings = 2.0;
constexpr double kMostGapSteps = 64.0;

// A finger slows into a turn: where its speed falls to a local low below this share of its top
// speed and its way turns (the cosine between the way back and the way on, over this share of
// a key's width each, is above the floor: about 35 degrees), the trace has a corner, however
// gently it was rounded.
constexpr float kSlowShare = 0.35f;
constexpr double kTurnReach = 0.6;
constexpr float kSlowTurnFloor = -0.82f;

// A finger that turns without stopping rounds the turn inside the key it aimed at. The key it
// aimed at lies where the straight strokes into and out of the turn meet: each stroke is read
// between kStrokeNear and kStrokeFar of a key's width from the corner (past the rounding), and
// their meeting point is taken when it lies ahead of the stroke in and behind the stroke out,
// within kMostRounding of a key's width of the corner. Strokes that run nearly parallel (a
// reversal, whose farthest point is already the aim, or no turn at all) meet nowhere useful:
// their sine must exceed kLeastStrokeSine.
constexpr double kStrokeNear = 0.4;
constexpr double kStrokeFar = 0.8;
constexpr double kMostRounding = 0.5;
constexpr double kLeastStrokeSine = 0.1;

constexpr size_t kPointReserve = 350;
constexpr size_t kKeyReserve = 255;

struct Vector2 {
  float x;
  float y;
};

Vector2 keyOffset(const KeyRect* from, const KeyRect* to) {
  return {static_cast<float>(to->left) - static_cast<float>(from->left),
          static_cast<float>(to->top) - static_cast<float>(from->top)};
}

}  // namespace

int64_t traceKeyCoordinate(float value) {
  constexpr float kReach = 2147483648.0f;
  if (!(value > -kReach)) return -(int64_t{1} << 31);
  if (!(value < kReach)) return int64_t{1} << 31;
  return static_cast<int64_t>(value);
}

// Whether the middle of three path positions stays when straight stretches are dropped: it
// stays unless the two offsets are collinear (their cross product truncates to 0) and run the
// same way. The same rule reduces the anchors and the word paths.
bool traceKeepsTurn(float prevX, float prevY, float dX, float dY) {
  const float cross = dX * prevY - dY * prevX;
  if (cross >= 1.0f || cross <= -1.0f) return true;
  const double dot = static_cast<double>(dX) * prevX + static_cast<double>(dY) * prevY;
  const double norms =
      std::sqrt(static_cast<double>(dX) * dX + static_cast<double>(dY) * dY) *
      std::sqrt(static_cast<double>(prevX) * prevX + static_cast<double>(prevY) * prevY);
  if (norms == 0.0) return false;
  return dot / norms <= kDoublesBack;
}

TraceShape::TraceShape() {
  points_.reserve(kPointReserve);
  input_.reserve(kPointReserve);
  sampleArc_.reserve(kPointReserve);
  corners_.reserve(kKeyReserve);
  runs_.reserve(kKeyReserve);
  keyPoints_.reserve(kKeyReserve);
  anchors_.reserve(kKeyReserve);
}

void TraceShape::clear() {
  spacing_ = 0;
  points_.clear();
  x_ = nullptr;
  y_ = nullptr;
  count_ = 0;
  input_.clear();
  sampleArc_.clear();
  corners_.clear();
  briefFirstKey_ = 0;
  runs_.clear();
  keyPoints_.clear();
  anchors_.clear();
  startKeys_.clear();
  pathLength_ = 0;
  wholeLower_ = wholeUpper_ = partialLower_ = partialUpper_ = 0;
  runCount_ = 0;
  anchorCount_ = 0;
  korean_ = 0;
}

EngineResult TraceShape::analyse(const float* x, const float* y, uint64_t count, bool korean) {
  if (x == nullptr || y == nullptr || geometry_ == nullptr) return kResultMissingObject;
  if (count == 0) return kResultBadArgument;
  EngineResult result = geometry_->build();
  if (result != kResultSuccess) return result;
  clear();
  x_ = x;
  y_ = y;
  count_ = count;
  korean_ = korean ? 1 : 0;

  float minX = kLargestFloat, minY = kLargestFloat;
  float maxX = kSmallestNormal, maxY = kSmallestNormal;
  for (uint64_t i = 0; i < count; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return kResultBadArgument;
    minX = std::min(minX, x[i]);
    maxX = std::max(maxX, x[i]);
    minY = std::min(minY, y[i]);
    maxY = std::max(maxY, y[i]);
  }
  const float w = maxX - minX;
  const float h = maxY - minY;
  spacing_ = std::sqrt(w * w + h * h) / 40.0f;
  // Spacing 0 would resample for ever; a spacing that overflowed cannot be stepped.
  if (!(spacing_ > 0.0f) || !std::isfinite(spacing_)) return kResultBadArgument;

  result = prepareInput();
  if (result != kResultSuccess) return result;
  result = resample();
  if (result != kResultSuccess) return result;
  result = findCorners();
  if (result != kResultSuccess) return result;
  findSlowTurns();
  findBriefFirstKey();
  buildKeyRuns();
  chooseAnchors();
  collectStartKeys();
  points_.clear();
  corners_.clear();
  keyPoints_.clear();
  computeBounds();
  return kResultSuccess;
}

void TraceShape::setResampled(const std::vector<TracePoint>& points, float spacing, bool korean) {
  clear();
  points_ = points;
  spacing_ = spacing;
  korean_ = korean ? 1 : 0;
}

EngineResult TraceShape::prepareInput() {
  input_.clear();
  sampleArc_.clear();
  // The whole arc length bounds the resampled count before any point is made.
  double arc = 0;
  for (uint64_t i = 1; i < count_; ++i) {
    arc +=
        std::hypot(static_cast<double>(x_[i]) - x_[i - 1], static_cast<double>(y_[i]) - y_[i - 1]);
  }
  if (arc / spacing_ + 1.0 > static_cast<double>(kMaxResampledPoints)) return kResultBadArgument;
  const uint64_t first = settledLanding();
  const KeyRect* key = keyUnder({x_[0], y_[0]});
  const double still = key != nullptr ? kStillReach * static_cast<double>(key->width) : 0.0;
  double along = 0;
  for (uint64_t i = first; i < count_; ++i) {
    if (i > first) {
      along += std::hypot(static_cast<double>(x_[i]) - x_[i - 1],
                          static_cast<double>(y_[i]) - y_[i - 1]);
      fillGap(i);
    }
    sampleArc_.push_back(static_cast<float>(along));
    // A resting finger's reported position jitters; the jitter is no way travelled.
    if (!input_.empty() && i + 1 < count_ &&
        std::hypot(static_cast<double>(x_[i]) - input_.back().x,
                   static_cast<double>(y_[i]) - input_.back().y) < still) {
      continue;
    }
    input_.push_back({x_[i], y_[i]});
  }
  extendLift(still / kStillReach);
  return kResultSuccess;
}

void TraceShape::extendLift(double keyWidth) {
  const size_t m = sampleArc_.size();
  if (m < 6 || !(keyWidth > 0.0)) return;
  const auto speed = [this](size_t i) { return (sampleArc_[i + 1] - sampleArc_[i - 1]) / 2.0; };
  const double last = speed(m - 2);
  // Back from the lift to the stroke's top speed, where half its way lay behind the finger.
  size_t top = m - 2;
  while (top > 1 && speed(top - 1) >= speed(top) * kSpeedNoise) --top;
  const double rise = speed(top);
  if (!(rise > 0.0)) return;
  const double share = last / rise;
  if (share < kMovingAtLift) return;
  double ahead = 0;
  if (share <= kNearTopSpeed) {
    // A minimum-jerk stroke's speed is 16 t^2 (1 - t)^2 of its top at phase t; past the top
    // that gives t, and the way still ahead is what the profile leaves after t.
    const double t = (1.0 + std::sqrt(1.0 - std::sqrt(share))) / 2.0;
    const double done = t * t * t * (10.0 + t * (-15.0 + 6.0 * t));
    ahead = (sampleArc_[m - 1] - sampleArc_[top]) * (1.0 - done) / (done - 0.5);
  } else {
    // Lifted about its top speed: about as much way lies ahead as behind, since the stroke set
    // out from where the finger was slow. A trace that was never slow shows no stroke.
    size_t start = m - 2;
    while (start > 1 && speed(start - 1) * kSpeedNoise <= speed(start)) --start;
    if (!(speed(start) < kSlowShare * last)) return;
    ahead = sampleArc_[m - 1] - sampleArc_[start];
  }
  ahead = std::min(ahead, kLongestLift * keyWidth);
  // The way the finger was heading: from a sample a little back to the last one.
  size_t from = m - 1;
  while (from > 0 && sampleArc_[m - 1] - sampleArc_[from] < kHeadingReach * keyWidth) --from;
  const uint64_t offset = count_ - m;
  const double hx = static_cast<double>(x_[count_ - 1]) - x_[offset + from];
  const double hy = static_cast<double>(y_[count_ - 1]) - y_[offset + from];
  const double norm = std::hypot(hx, hy);
  if (!(norm > 0.0) || !(ahead > 0.0)) return;
  const TracePoint end{static_cast<float>(x_[count_ - 1] + ahead * hx / norm),
                       static_cast<float>(y_[count_ - 1] + ahead * hy / norm)};
  if (std::isfinite(end.x) && std::isfinite(end.y)) input_.push_back(end);
}

uint64_t TraceShape::settledLanding() {
  const KeyRect* key = keyUnder({x_[0], y_[0]});
  if (key == nullptr || count_ < kLandingSamples) return 0;
  const double reach = kLandingReach * static_cast<double>(key->width);
  double sumX = 0, sumY = 0;
  uint64_t n = 0;
  while (n < count_ && std::hypot(static_cast<double>(x_[n]) - x_[0],
                                  static_cast<double>(y_[n]) - y_[0]) < reach) {
    sumX += x_[n];
    sumY += y_[n];
    ++n;
  }
  if (n < kLandingSamples) return 0;
  input_.push_back({static_cast<float>(sumX / n), static_cast<float>(sumY / n)});
  return n;
}

void TraceShape::fillGap(uint64_t i) {
  const auto at = [this](int64_t k) { return TracePoint{x_[k], y_[k]}; };
  const TracePoint p1 = at(i - 1), p2 = at(i);
  const double gap = std::hypot(static_cast<double>(p2.x) - p1.x, static_cast<double>(p2.y) - p1.y);
  if (!(gap > kGapSpacings * spacing_) || i < 2 || i + 1 >= count_) return;
  // A centripetal Catmull-Rom piece through the samples around the gap: the finger's way
  // between two samples bends as it bent before and after them.
  const TracePoint p[4] = {at(i - 2), p1, p2, at(i + 1)};
  double t[4] = {0, 0, 0, 0};
  for (int j = 1; j < 4; ++j) {
    const double d = std::hypot(static_cast<double>(p[j].x) - p[j - 1].x,
                                static_cast<double>(p[j].y) - p[j - 1].y);
    t[j] = t[j - 1] + std::max(std::sqrt(d), 1e-3);
  }
  const int steps = static_cast<int>(std::min(gap / spacing_, kMostGapSteps));
  for (int s = 1; s < steps; ++s) {
    const double u = t[1] + (t[2] - t[1]) * s / steps;
    const auto mix = [](double a, double b, double ta, double tb, double at) {
      return ((tb - at) * a + (at - ta) * b) / (tb - ta);
    };
    TracePoint q{};
    for (int axis = 0; axis < 2; ++axis) {
      const auto c = [&](int j) { return static_cast<double>(axis == 0 ? p[j].x : p[j].y); };
      const double a1 = mix(c(0), c(1), t[0], t[1], u);
      const double a2 = mix(c(1), c(2), t[1], t[2], u);
      const double a3 = mix(c(2), c(3), t[2], t[3], u);
      const double b1 = mix(a1, a2, t[0], t[2], u);
      const double b2 = mix(a2, a3, t[1], t[3], u);
      (axis == 0 ? q.x : q.y) = static_cast<float>(mix(b1, b2, t[1], t[2], u));
    }
    // Near the float range's end the curve can bend past it; the samples still hold.
    if (std::isfinite(q.x) && std::isfinite(q.y)) input_.push_back(q);
  }
}

EngineResult TraceShape::resample() {
  const uint64_t count = input_.size();
  if (points_.capacity() < count) points_.reserve(std::min<uint64_t>(count, kMaxResampledPoints));

  TracePoint previous = input_[0];
  points_.push_back(previous);
  float accumulated = 0;
  uint64_t i = 1;
  while (i < count) {
    const TracePoint point = input_[i];
    const float dx = point.x - previous.x;
    const float dy = point.y - previous.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (accumulated + d < spacing_) {
      accumulated += d;
      previous = point;
      ++i;
      continue;
    }
    // Rounding can step a little short of the estimate; the bound holds regardless.
    if (points_.size() >= kMaxResampledPoints) return kResultBadArgument;
    const float t = (spacing_ - accumulated) / d;
    const TracePoint q{previous.x + t * dx, previous.y + t * dy};
    points_.push_back(q);
    previous = q;
    accumulated = 0;
  }
  return kResultSuccess;
}

EngineResult TraceShape::findCorners() {
  corners_.clear();
  const int64_t n = static_cast<int64_t>(points_.size());
  if (n == 0) return kResultSuccess;
  const int64_t kMax = n / 10 + 1;
  float* table = static_cast<float*>(std::malloc(sizeof(float) * n * kMax));
  int64_t* widths = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * n));
  float* selected = static_cast<float*>(std::malloc(sizeof(float) * n));
  if (table == nullptr || widths == nullptr || selected == nullptr) {
    std::free(table);
    std::free(widths);
    std::free(selected);
    return kResultOutOfMemory;
  }
  const auto cosineAt = [&](int64_t i, int64_t k) -> float {
    if (k >= 1 && k <= kMax) return table[i * kMax + (k - 1)];
    return -1.0f;
  };
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t k = 1; k <= kMax; ++k) {
      float c = -1.0f;
      if (i - k >= 1 && i + k < n) {
        const float ax = points_[i].x - points_[i + k].x;
        const float ay = points_[i].y - points_[i + k].y;
        const float bx = points_[i].x - points_[i - k].x;
        const float by = points_[i].y - points_[i - k].y;
        const float na = static_cast<float>(
            std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay));
        const float nb = static_cast<float>(
            std::sqrt(static_cast<double>(bx) * bx + static_cast<double>(by) * by));
        const float norms = na * nb;
        if (norms > 0.0f) c = (ax * bx + ay * by) / norms;
      }
      table[i * kMax + (k - 1)] = c;
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    int64_t k = 1;
    bool stopped = false;
    while (k < kMax && i + k < n) {
      if (std::fabs(cosineAt(i, k)) <= std::fabs(cosineAt(i, k + 1))) {
        stopped = true;
        break;
      }
      ++k;
    }
    widths[i] = stopped ? k : k - 1;
    selected[i] = cosineAt(i, k);
  }
  for (int64_t i = 0; i < n; ++i) {
    if (!(selected[i] > kCornerFloor)) continue;
    const int64_t half = widths[i] / 2;
    bool corner = true;
    for (int64_t j = std::max<int64_t>(0, i - half); j < i && corner; ++j) {
      if (selected[j] > selected[i]) corner = false;
    }
    for (int64_t j = i + 1; j <= std::min(n - 1, i + half) && corner; ++j) {
      if (selected[j] > selected[i]) corner = false;
    }
    if (corner) corners_.push_back({static_cast<int32_t>(i), selected[i]});
  }
  std::free(table);
  std::free(widths);
  std::free(selected);
  return kResultSuccess;
}

void TraceShape::findSlowTurns() {
  const size_t m = sampleArc_.size();
  const int64_t n = static_cast<int64_t>(points_.size());
  const KeyRect* key = n > 0 ? keyUnder(points_[0]) : nullptr;
  if (m < 5 || n < 3 || key == nullptr) return;
  // The samples come at a steady rate, so the arc between two neighbours is the finger's speed.
  const auto speed = [this](size_t i) { return (sampleArc_[i + 1] - sampleArc_[i - 1]) / 2.0f; };
  float fastest = 0;
  for (size_t i = 1; i + 1 < m; ++i) fastest = std::max(fastest, speed(i));
  const float slow = kSlowShare * fastest;
  // The reach in resampled points, at most the whole trace (a tiny trace makes it huge).
  const double reach = kTurnReach * static_cast<double>(key->width) / spacing_;
  const int64_t k = reach < static_cast<double>(n) ? std::max<int64_t>(1, std::lround(reach)) : n;
  for (size_t i = 2; i + 2 < m; ++i) {
    const float v = speed(i);
    if (!(v < slow) || v > speed(i - 1) || !(v < speed(i + 1))) continue;
    const int64_t j = std::lround(static_cast<double>(sampleArc_[i]) / spacing_);
    if (j - k < 1 || j + k >= n) continue;
    const auto near = std::find_if(corners_.begin(), corners_.end(), [&](const TraceCorner& c) {
      return c.index >= j - k && c.index <= j + k;
    });
    if (near != corners_.end()) continue;
    const double ax = points_[j].x - points_[j + k].x, ay = points_[j].y - points_[j + k].y;
    const double bx = points_[j].x - points_[j - k].x, by = points_[j].y - points_[j - k].y;
    const double norms = std::hypot(ax, ay) * std::hypot(bx, by);
    if (!(norms > 0.0)) continue;
    const float cosine = static_cast<float>((ax * bx + ay * by) / norms);
    if (!(cosine > kSlowTurnFloor)) continue;
    const auto at =
        std::lower_bound(corners_.begin(), corners_.end(), j,
                         [](const TraceCorner& c, int64_t index) { return c.index < index; });
    corners_.insert(at, {static_cast<int32_t>(j), cosine});
  }
}

const KeyRect* TraceShape::keyUnder(const TracePoint& point) const {
  return geometry_->nearestKey(traceKeyCoordinate(point.x), traceKeyCoordinate(point.y));
}

void TraceShape::findBriefFirstKey() {
  briefFirstKey_ = 0;
  size_t first = 0;
  const KeyRect* key = nullptr;
  for (; first < points_.size(); ++first) {
    key = keyUnder(points_[first]);
    if (key != nullptr) break;
  }
  if (key == nullptr) return;
  uint64_t stay = 0;
  for (size_t i = first + 1; i < points_.size(); ++i) {
    const KeyRect* next = keyUnder(points_[i]);
    if (next == nullptr || next->left != key->left || next->top != key->top) break;
    ++stay;
  }
  const float share = korean_ != 0 ? 0.1f : 0.2f;
  briefFirstKey_ = static_cast<float>(stay) * spacing_ < static_cast<float>(key->width) * share;
}

void TraceShape::buildKeyRuns() {
  runs_.clear();
  keyPoints_.clear();
  size_t cursor = 0;
  const auto lastRun = [this] { return static_cast<int32_t>(runs_.size()) - 1; };
  // One key point a place: a corner aimed at the key of the last key point, even in a later run
  // (the trace left the key briefly and came back), adds nothing. Two key points on one key would
  // give the anchors a zero offset, which reads as a straight stretch and drops both.
  const auto needsPoint = [this](int32_t run, const KeyRect* key) {
    return keyPoints_.empty() ||
           (keyPoints_.back().runIndex != run && keyPoints_.back().key != key);
  };
  for (size_t i = 0; i < points_.size(); ++i) {
    const KeyRect* key = keyUnder(points_[i]);
    const bool atCorner =
        cursor < corners_.size() && corners_[cursor].index == static_cast<int32_t>(i);
    if (key == nullptr) {
      if (atCorner) {
        const int32_t r = lastRun();
        if (r >= 0 && needsPoint(r, runs_[r].key)) {
          keyPoints_.push_back({runs_[r].key, r, 1.0f, points_[i]});
        }
        ++cursor;
      }
      continue;
    }
    if (runs_.empty() || runs_.back().key != key) {
      runs_.push_back({key, static_cast<int32_t>(i)});
      if (runs_.size() == 1) keyPoints_.push_back({key, 0, 1.0f, points_[i]});
    } else {
      runs_.back().lastIndex = static_cast<int32_t>(i);
    }
    if (atCorner) {
      const int32_t r = lastRun();
      TracePoint aim = points_[i];
      const KeyRect* aimed = key;
      if (roundedTurnAim(i, key, &aim)) {
        const KeyRect* under = keyUnder(aim);
        if (under != nullptr) aimed = under;
      }
      if (needsPoint(r, aimed)) keyPoints_.push_back({aimed, r, corners_[cursor].cosine, aim});
      ++cursor;
    }
  }
  const int32_t r = lastRun();
  if (r >= 1 && !keyPoints_.empty()) {
    if (keyPoints_.back().runIndex == r) {
      keyPoints_.back().weight = 1.0f;
    } else {
      keyPoints_.push_back({runs_[r].key, r, 1.0f, points_[runs_[r].lastIndex]});
    }
  }
  runCount_ = runs_.size();
}

bool TraceShape::roundedTurnAim(size_t corner, const KeyRect* key, TracePoint* aim) const {
  const double width = static_cast<double>(key->width);
  const int64_t n = static_cast<int64_t>(points_.size());
  const int64_t c = static_cast<int64_t>(corner);
  // In resampled points; a tiny trace makes the reach huge, and then no stroke fits.
  const double reach = kStrokeFar * width / spacing_;
  if (!(reach < static_cast<double>(n))) return false;
  const int64_t near = std::max<int64_t>(1, std::lround(kStrokeNear * width / spacing_));
  const int64_t far = std::max<int64_t>(near + 1, std::lround(reach));
  if (c - far < 0 || c + far >= n) return false;
  const TracePoint& inFrom = points_[c - far];
  const TracePoint& inTo = points_[c - near];
  const TracePoint& outFrom = points_[c + near];
  const TracePoint& outTo = points_[c + far];
  const double ux = static_cast<double>(inTo.x) - inFrom.x;
  const double uy = static_cast<double>(inTo.y) - inFrom.y;
  const double vx = static_cast<double>(outTo.x) - outFrom.x;
  const double vy = static_cast<double>(outTo.y) - outFrom.y;
  const double cross = ux * vy - uy * vx;
  const double norms = std::hypot(ux, uy) * std::hypot(vx, vy);
  if (!(norms > 0.0) || !(std::fabs(cross) > kLeastStrokeSine * norms)) return false;
  // inFrom + s u = outFrom + t v: s > 1 is ahead of the stroke in, t < 0 behind the stroke out.
  const double wx = static_cast<double>(outFrom.x) - inFrom.x;
  const double wy = static_cast<double>(outFrom.y) - inFrom.y;
  const double s = (wx * vy - wy * vx) / cross;
  const double t = (wx * uy - wy * ux) / cross;
  if (!(s > 1.0) || !(t < 0.0)) return false;
  const double x = inFrom.x + s * ux;
  const double y = inFrom.y + s * uy;
  const TracePoint& at = points_[corner];
  if (!(std::hypot(x - at.x, y - at.y) <= kMostRounding * width) ||
      !(std::fabs(x) <= kLargestFloat && std::fabs(y) <= kLargestFloat)) {
    return false;
  }
  *aim = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

void TraceShape::chooseAnchors() {
  anchors_.clear();
  const size_t m = keyPoints_.size();
  if (m == 0) {
    anchorCount_ = 0;
    return;
  }
  anchors_.push_back(keyPoints_[0]);
  if (m >= 2) {
    Vector2 d = keyOffset(keyPoints_[0].key, keyPoints_[1].key);
    for (size_t i = 0; i + 1 < m; ++i) {
      const Vector2 prev = d;
      d = keyOffset(keyPoints_[i].key, keyPoints_[i + 1].key);
      if (i >= 1 && traceKeepsTurn(prev.x, prev.y, d.x, d.y)) anchors_.push_back(keyPoints_[i]);
    }
    anchors_.push_back(keyPoints_[m - 1]);
  }
  anchorCount_ = anchors_.size();
}

void TraceShape::collectStartKeys() {
  startKeys_.assign(geometry_->keyCount(), 0);
  if (anchors_.empty() || points_.empty()) return;
  const size_t a = std::min<size_t>(anchors_.size() - 1, 3);
  const int32_t run = anchors_[a].runIndex;
  size_t end = static_cast<size_t>(runs_[run].lastIndex);
  end = std::min(end, points_.size() - 1);
  for (size_t i = 0; i <= end; ++i) {
    const KeyRect* keys[2] = {nullptr, nullptr};
    geometry_->keysAtPoint(traceKeyCoordinate(points_[i].x), traceKeyCoordinate(points_[i].y),
                           &keys[0], &keys[1]);
    for (const KeyRect* key : keys) {
      if (key != nullptr && key->index < startKeys_.size()) startKeys_[key->index] = 1;
    }
  }
}

void TraceShape::computeBounds() {
  float length = 0;
  for (size_t i = 0; i + 1 < anchors_.size(); ++i) {
    const KeyPairInfo* info = geometry_->pairInfo(anchors_[i].key, anchors_[i + 1].key);
    if (info != nullptr) length += info->distance;
  }
  pathLength_ = length;
  float wholeLow = 0.5f, wholeHigh = 1.25f, partLow = 0.75f, partHigh = 1.2f;
  if (anchorCount_ > (korean_ != 0 ? 7u : 10u)) {
    if (korean_ != 0) {
      wholeLow = 0.85f;
      wholeHigh = 1.15f;
      partHigh = 1.15f;
      partLow = 0.85f;
    } else {
      wholeLow = 0.8f;
      wholeHigh = 1.2f;
    }
  }
  const float radius = geometry_->keyRadius();
  wholeLower_ = length * wholeLow;
  wholeUpper_ = length * wholeHigh + radius;
  partialLower_ = length * partLow;
  partialUpper_ = length * partHigh + radius;
}

float TraceShape::travelledLength() const {
  if (runs_.empty()) return 0.0f;
  return static_cast<float>(runs_.back().lastIndex) * spacing_;
}

bool TraceShape::isStartKey(const KeyRect* key) const {
  return key != nullptr && key->index < startKeys_.size() && startKeys_[key->index] != 0;
}

bool TraceShape::hasTwoAnchorsInOneRow() const {
  return anchorCount_ == 2 && anchors_[0].key->row == anchors_[1].key->row;
}

double traceReachShare(const TraceKeyPoint& point, const KeyRect* w) {
  const auto centre = [](const KeyRect* key, double* x, double* y) {
    *x = static_cast<double>(key->left) + static_cast<double>(key->width) / 2.0;
    *y = static_cast<double>(key->top) + static_cast<double>(key->height) / 2.0;
  };
  double kx = 0, ky = 0, wx = 0, wy = 0;
  centre(point.key, &kx, &ky);
  centre(w, &wx, &wy);
  const double apart = (kx - wx) * (kx - wx) + (ky - wy) * (ky - wy);
  if (!(apart > 0.0)) return 1.0;
  const double px = static_cast<double>(point.point.x) - wx;
  const double py = static_cast<double>(point.point.y) - wy;
  return std::min(1.0, (px * px + py * py) / apart);
}
