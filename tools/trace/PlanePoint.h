// A point or a displacement on the keyboard's plane, in key widths, with the few operations the
// finger models draw their strokes with.
#pragma once

#include <cmath>

namespace tracesynthesis {

struct Point {
  double x;
  double y;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(double f, Point a) { return {f * a.x, f * a.y}; }
inline double length(Point a) { return std::hypot(a.x, a.y); }
// The direction of `a`; a zero displacement points along the rows.
inline Point unit(Point a) {
  const double n = length(a);
  return n > 0 ? (1.0 / n) * a : Point{1.0, 0.0};
}

}  // namespace tracesynthesis
