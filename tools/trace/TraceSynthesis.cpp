/*
 * Builds the keyboard geometry from a layout description and makes synthetic finger traces of
 * words over it. A word becomes a list of key centres, and synthesise hands them on by finger and
 * spread: the moving finger is modelled elsewhere, no spread gives straight lines between the
 * centres, and otherwise a drawn finger scatters them, bends a spline through them and walks along
 * it at a varying speed. Coordinates are in keyboard units, with kKeyWidth to a key. All chance
 * comes from one seeded generator, so adding, dropping or reordering a draw changes the traces
 * that a seed gives.
 */
#include "trace/TraceSynthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>

#include "UnicodeCase.h"
#include "trace/PlanePoint.h"

namespace tracesynthesis {

bool fillGeometry(const KeymapDescription& layout, KeyboardGeometry* geometry) {
  const size_t count = layout.keys.size();
  if (count == 0) return false;
  // Zeroed memory is relied on: characterCount is counted up from 0 and edgeFlags are added by OR.
  // Both arrays are freed here on failure and handed to the geometry on success.
  auto* keys = static_cast<KeyRect*>(std::calloc(count, sizeof(KeyRect)));
  auto* rows = static_cast<GeometryRowRecord*>(std::calloc(1, sizeof(GeometryRowRecord)));
  if (keys == nullptr || rows == nullptr) {
    std::free(keys);
    std::free(rows);
    return false;
  }
  uint64_t width = 0, height = 0;
  for (size_t k = 0; k < count; ++k) {
    const KeymapDescription::Key& source = layout.keys[k];
    const uint32_t row = source.geometry[0];
    const uint32_t column = source.geometry[1];
    KeyRect& key = keys[k];
    // Each row is shifted half a key to the right of the one above: column 0 starts at 0 in row 0,
    // at half a width in row 1 and at a whole one in row 2.
    key.left = static_cast<int32_t>(column) * kKeyWidth + static_cast<int32_t>(row) * kKeyWidth / 2;
    key.top = static_cast<int32_t>(row) * kKeyHeight;
    key.width = static_cast<int32_t>(source.geometry[3]) * kKeyWidth;
    key.height = static_cast<int32_t>(source.geometry[2]) * kKeyHeight;
    key.gap = column == 0 ? 1 : 0;
    key.row = row;
    key.column = column;
    key.index = k;
    // The extra byte keeps the size above zero for a key without codes, since malloc(0) may return
    // null and would pass for a failure.
    key.characters =
        static_cast<char16_t*>(std::malloc(source.codes.size() * sizeof(char16_t) + 1));
    if (key.characters == nullptr) {
      // Runs up to and including k, whose pointer is null, which free accepts.
      for (size_t j = 0; j <= k; ++j) std::free(keys[j].characters);
      std::free(keys);
      std::free(rows);
      return false;
    }
    for (const LayoutCode& code : source.codes) {
      key.characters[key.characterCount++] = code.character;
    }
    // keyCentres looks letters up in lower case and keyPath spells a path with first characters,
    // so a layout that lists capitals is folded here. The other characters stay as given.
    if (key.characterCount != 0) key.characters[0] = unicodeToLowerChar(key.characters[0]);
    width = std::max<uint64_t>(width, static_cast<uint64_t>(key.left) + key.width);
    height = std::max<uint64_t>(height, static_cast<uint64_t>(key.top) + key.height);
  }
  // The first and last key of each row reach past the keyboard's side.
  for (size_t k = 0; k < count; ++k) {
    // Decided by comparing columns within the row, so the order of the keys in the layout does not
    // matter. A key alone in its row gets both flags.
    bool first = true, last = true;
    for (size_t j = 0; j < count; ++j) {
      if (keys[j].row != keys[k].row || j == k) continue;
      if (keys[j].column < keys[k].column) first = false;
      if (keys[j].column > keys[k].column) last = false;
    }
    if (first) keys[k].edgeFlags |= kKeyEdgeOpenLeft;
    if (last) keys[k].edgeFlags |= kKeyEdgeOpenRight;
  }
  rows[0] = {1, 2};
  // Reached only after every allocation has succeeded, so a failure leaves the geometry's earlier
  // content in place.
  geometry->reset();
  geometry->setDescription(width, height, 1, rows, count, keys, static_cast<float>(kKeyWidth));
  return true;
}

std::vector<KeyCentre> keyCentres(const KeyboardGeometry& geometry, const std::u16string& word) {
  std::vector<KeyCentre> centres;
  const KeyRect* last = nullptr;
  for (const char16_t letter : word) {
    const KeyRect* key = geometry.keyOfCharacter(unicodeToLowerChar(letter), nullptr);
    // A doubled letter gives one centre, as the finger does not leave the key, and a letter
    // without a key is passed over.
    if (key == nullptr || key == last) continue;
    last = key;
    centres.push_back({key->left + key->width / 2.0, key->top + key->height / 2.0});
  }
  return centres;
}

namespace {

double cosine(Point a, Point b) {
  // A zero displacement has no direction; it counts as straight on, which avoids dividing by zero
  // and gives no turn.
  const double n = length(a) * length(b);
  return n > 0 ? (a.x * b.x + a.y * b.y) / n : 1.0;
}

// How a finger moves, in key widths unless said otherwise. The figures are those of a
// deliberate but quick swipe; none of them comes from a decoder.
constexpr double kCornerCutLeast = 0.25;  // of the way to the neighbours' middle at a reversal
constexpr double kCornerCutMost = 0.6;
constexpr double kLandingLeast = 0.3;  // of the spread, beside the first aim point
constexpr double kLandingMost = 1.0;
constexpr double kLiftLeast = -0.3;  // of the spread, short of the last aim point (below 0: past)
constexpr double kLiftMost = 1.0;
constexpr double kTopSpeedLeast = 0.25;  // per sample
constexpr double kTopSpeedMost = 0.45;
constexpr double kFullSpeedStretch = 3.0;    // a stretch this long reaches the top speed
constexpr double kShortStretchSpeed = 0.35;  // of the top speed, the least a stretch reaches
constexpr double kTurnSpeed = 0.12;          // of the top speed, at a reversal or an end
// With the present figures the slowest speed is 0.12 x 0.25 = 0.03, above this floor. It keeps the
// walk in sample moving if those are lowered.
constexpr double kLeastStep = 0.02;
constexpr double kTremor = 0.01;
constexpr int kSplineSteps = 24;  // polyline points per spline piece

Trace idealTrace(std::vector<Point> centres) {
  Trace trace;
  if (centres.empty()) return trace;
  // A single key still needs a stroke, here a tenth of a key to the right.
  if (centres.size() == 1) centres.push_back(centres[0] + Point{kKeyWidth * 0.1, 0.0});
  const double step = kKeyWidth / 10.0;
  const auto add = [&](Point p) {
    trace.x.push_back(static_cast<float>(p.x));
    trace.y.push_back(static_cast<float>(p.y));
  };
  for (size_t i = 0; i + 1 < centres.size(); ++i) {
    const Point d = centres[i + 1] - centres[i];
    const int samples = std::max(1, static_cast<int>(length(d) / step));
    // Leaves out the end of each leg, which the next leg adds as its start, so no corner is
    // doubled. A leg of 2.55 widths gives 25 points.
    for (int s = 0; s < samples; ++s) add(centres[i] + (static_cast<double>(s) / samples) * d);
  }
  add(centres.back());
  return trace;
}

// Makes one trace: scatter the aim points, cut the corners, miss the ends, lay the spline, then
// sample it. The order matters, as each step works on the points the one before it left, and
// sampling reads the arc lengths that buildPath stores.
class DrawnFinger {
 public:
  DrawnFinger(double spread, uint64_t seed) : random_(seed), spread_(spread * kKeyWidth) {}

  Trace trace(const std::vector<Point>& centres) {
    std::vector<Point> aims;
    // The braces fix the order of the two draws, x before y, which plain function arguments would
    // not.
    for (const Point& centre : centres)
      aims.push_back(centre + Point{gauss(spread_), gauss(spread_)});
    // The steps after this read a neighbour of the first and last points, so there must be at
    // least two.
    if (aims.size() == 1) {
      const double angle = uniform(0.0, 2.0 * std::numbers::pi);
      const double stroke = uniform(0.1, 0.2) * kKeyWidth;
      aims.push_back(aims[0] + Point{stroke * std::cos(angle), stroke * std::sin(angle)});
    }
    cutCorners(&aims);
    missEnds(&aims);
    buildPath(aims);
    return sample(aims);
  }

 private:
  double gauss(double sigma) {
    return sigma > 0 ? std::normal_distribution<double>(0.0, sigma)(random_) : 0.0;
  }
  double uniform(double least, double most) {
    return std::uniform_real_distribution<double>(least, most)(random_);
  }

  // The sharpness of the turn at aim point i: 0 straight on, 1 straight back.
  static double sharpness(const std::vector<Point>& aims, size_t i) {
    // Half of one minus the cosine: a right angle gives 0.5. Only for inner points, as both
    // neighbours are read.
    return (1.0 - cosine(aims[i] - aims[i - 1], aims[i + 1] - aims[i])) / 2.0;
  }

  void cutCorners(std::vector<Point>* aims) {
    // Written to a copy, so that each corner is measured on the uncut points and not on a
    // neighbour already moved.
    std::vector<Point> cut = *aims;
    for (size_t i = 1; i + 1 < aims->size(); ++i) {
      const Point middle = 0.5 * ((*aims)[i - 1] + (*aims)[i + 1]);
      Point pull =
          uniform(kCornerCutLeast, kCornerCutMost) * sharpness(*aims, i) * (middle - (*aims)[i]);
      // A pull is never longer than the spread. For a reversal after a stroke of two widths it
      // would be 0.5 to 1.2 widths; at a spread of 0.3 it is cut to 0.3.
      if (length(pull) > spread_) pull = (spread_ / length(pull)) * pull;
      cut[i] = (*aims)[i] + pull;
    }
    *aims = cut;
  }

  void missEnds(std::vector<Point>* aims) {
    Point& first = aims->front();
    const double angle = uniform(0.0, 2.0 * std::numbers::pi);
    const double landing = uniform(kLandingLeast, kLandingMost) * spread_;
    first = first + Point{landing * std::cos(angle), landing * std::sin(angle)};
    Point& last = aims->back();
    // With just two points the one before the last is the landing point moved above, so the
    // approach follows the path as it will be drawn.
    const Point approach = unit(last - (*aims)[aims->size() - 2]);
    last = last - (uniform(kLiftLeast, kLiftMost) * spread_) * approach;
  }

  // Repeated linear mixing of four points, which passes through p[1] at t[1] and p[2] at t[2]. The
  // knots must strictly increase, since each mix divides by a difference of them.
  static Point catmullRom(const Point p[4], const double t[4], double at) {
    const auto mix = [](Point a, Point b, double ta, double tb, double u) {
      return ((tb - u) / (tb - ta)) * a + ((u - ta) / (tb - ta)) * b;
    };
    const Point a1 = mix(p[0], p[1], t[0], t[1], at);
    const Point a2 = mix(p[1], p[2], t[1], t[2], at);
    const Point a3 = mix(p[2], p[3], t[2], t[3], at);
    const Point b1 = mix(a1, a2, t[0], t[2], at);
    const Point b2 = mix(a2, a3, t[1], t[3], at);
    return mix(b1, b2, t[1], t[2], at);
  }

  // The spline through the aim points as a fine polyline, with the arc length at each of its
  // points and at each aim point.
  void buildPath(const std::vector<Point>& aims) {
    const size_t n = aims.size();
    // Beyond either end a neighbour is made by mirroring: with the first points at 0 and 3 the one
    // before them is at -3. This gives the outer pieces their four points.
    const auto at = [&](ptrdiff_t i) {
      if (i < 0) return 2.0 * aims[0] - aims[1];
      if (i >= static_cast<ptrdiff_t>(n)) return 2.0 * aims[n - 1] - aims[n - 2];
      return aims[i];
    };
    path_.assign(1, aims[0]);
    arc_.assign(1, 0.0);
    aimArc_.assign(1, 0.0);
    for (size_t i = 0; i + 1 < n; ++i) {
      const ptrdiff_t k = static_cast<ptrdiff_t>(i);
      const Point p[4] = {at(k - 1), at(k), at(k + 1), at(k + 2)};
      // The knots are spaced by the square root of the distance, which keeps the curve from
      // looping between close points. The floor of 0.001 keeps them apart when two points
      // coincide.
      double t[4] = {0, 0, 0, 0};
      for (int j = 1; j < 4; ++j)
        t[j] = t[j - 1] + std::max(std::sqrt(length(p[j] - p[j - 1])), 1e-3);
      // Starts at 1 because the piece's first point is already on the path. The last step takes
      // the aim point itself, so rounding cannot move it.
      for (int s = 1; s <= kSplineSteps; ++s) {
        const Point q =
            s == kSplineSteps ? p[2] : catmullRom(p, t, t[1] + (t[2] - t[1]) * s / kSplineSteps);
        arc_.push_back(arc_.back() + length(q - path_.back()));
        path_.push_back(q);
      }
      aimArc_.push_back(arc_.back());
    }
  }

  // Moves segment_ forward only, so s must not fall from one call to the next until segment_ is
  // reset.
  Point pointAt(double s) {
    while (segment_ + 2 < arc_.size() && arc_[segment_ + 1] < s) ++segment_;
    const double span = arc_[segment_ + 1] - arc_[segment_];
    const double f = span > 0 ? std::clamp((s - arc_[segment_]) / span, 0.0, 1.0) : 0.0;
    return path_[segment_] + f * (path_[segment_ + 1] - path_[segment_]);
  }

  // The finger's speed at each aim point: slow at the ends and where the path turns sharply.
  std::vector<double> aimSpeeds(const std::vector<Point>& aims, double top) const {
    std::vector<double> speeds(aims.size(), kTurnSpeed * top);
    for (size_t i = 1; i + 1 < aims.size(); ++i) {
      // The square makes the finger slow early: a right angle leaves 0.5, squared 0.25, for 0.12 +
      // 0.88 x 0.25 = 0.34 of the top speed.
      const double straight = 1.0 - sharpness(aims, i);
      speeds[i] = top * (kTurnSpeed + (1.0 - kTurnSpeed) * straight * straight);
    }
    return speeds;
  }

  Trace sample(const std::vector<Point>& aims) {
    const double top = uniform(kTopSpeedLeast, kTopSpeedMost) * kKeyWidth;
    const std::vector<double> speeds = aimSpeeds(aims, top);
    Trace trace;
    const auto add = [&](Point p) {
      trace.x.push_back(static_cast<float>(std::round(p.x + gauss(kTremor * kKeyWidth))));
      trace.y.push_back(static_cast<float>(std::round(p.y + gauss(kTremor * kKeyWidth))));
    };
    segment_ = 0;
    size_t piece = 0;
    const double total = arc_.back();
    double s = 0;
    add(pointAt(0));
    // Each turn is one sample, and the distance covered is the speed at the place it starts from.
    // The pieces are those between aim points, not the finer steps of the polyline.
    while (s < total) {
      while (piece + 2 < aimArc_.size() && aimArc_[piece + 1] <= s) ++piece;
      const double from = aimArc_[piece], to = aimArc_[piece + 1];
      const double f = to > from ? (s - from) / (to - from) : 0.0;
      const double base = speeds[piece] + (speeds[piece + 1] - speeds[piece]) * f;
      // Short stretches do not reach the top speed: one key width allows the root of 1/3, about
      // 0.58 of it. Below some 0.37 widths the floor of 0.35 holds.
      const double reach = std::clamp(std::sqrt((to - from) / (kFullSpeedStretch * kKeyWidth)),
                                      kShortStretchSpeed, 1.0);
      // Half a sine wave lifts the speed between the two aim speeds: nothing is added at either
      // end, and in the middle it reaches the stretch's own top unless the base is already above
      // it.
      const double speed =
          base + std::max(0.0, top * reach - base) * std::sin(std::numbers::pi * f);
      // Held at the total, so the last sample falls on the path's end before tremor and rounding.
      s = std::min(total, s + std::max(speed, kLeastStep * kKeyWidth));
      add(pointAt(s));
    }
    return trace;
  }

  std::mt19937_64 random_;
  double spread_;  // in keyboard units
  // path_ and arc_ run in parallel, with 24 entries a piece and one for the start; aimArc_ has one
  // for each aim point. Three aim points give 49, 49 and 3.
  std::vector<Point> path_;
  std::vector<double> arc_;
  std::vector<double> aimArc_;
  size_t segment_ = 0;
};

}  // namespace

Trace synthesise(const KeyboardGeometry& geometry, const std::u16string& word, double spread,
                 uint64_t seed, Finger finger) {
  // Tested before the spread, so the moving finger keeps its own motion even at a spread of 0.
  if (finger == Finger::kMoving) return synthesiseMoving(geometry, word, spread, seed);
  std::vector<Point> centres;
  for (const KeyCentre& c : keyCentres(geometry, word)) centres.push_back({c.x, c.y});
  // Also takes the word without a key, for which the trace is empty, so DrawnFinger is given at
  // least one centre and a spread above 0.
  if (spread <= 0 || centres.empty()) return idealTrace(centres);
  return DrawnFinger(spread, seed).trace(centres);
}

}  // namespace tracesynthesis
