// Synthetic finger traces over a keyboard layout, for the trace tool, the decoder's tests and
// its evaluation.
//
// A layout description (data/keyboard/) gives each key's row and column in key units; the
// geometry places key (row, column) at left = column x width + row x width / 2 (each row set in
// by half a key, as on a staggered keyboard) and top = row x height, with the outer edges of each
// row open.
//
// At spread 0 a word's trace is the ideal one: straight segments through the centres of its
// letters' keys, sampled every tenth of a key width. At a spread above 0 it is drawn as a finger
// moves, knowing nothing of how a decoder reads traces:
//  - the finger aims at a point around each key's centre, a 2-D Gaussian of that spread (in key
//    widths) in each direction;
//  - it cuts each corner, pulling the aim point towards the middle of its neighbours the more the
//    path turns there, by at most one spread;
//  - it lands beside the first aim point and lifts short of (now and then past) the last one;
//  - its path is a centripetal Catmull-Rom spline through the aim points, so it bends smoothly
//    and never loops on itself between two of them;
//  - it is sampled at a fixed rate while its speed varies: slow where it starts, turns and ends,
//    fast between keys (the faster, the longer the stretch), with a top speed drawn per trace;
//  - each sample carries a slight tremor and is rounded to whole units, as a touch panel reports.
// The same word, spread and seed always give the same trace.
//
// Beside it stands the moving finger (MotorFinger.cpp), which moves as a finger on glass moves,
// from published models of aimed movement and touch: minimum-jerk strokes timed by Fitts' law
// that round the turns, a stop and now and then an overshoot at a sharp turn, a settling landing,
// a lift short of the last key, touches below and around the aim, and a panel sampling at 60 to
// 100 Hz. It aims exactly at each key at spread 0 and still moves as a finger does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KeyboardGeometry.h"
#include "KeymapDescription.h"

namespace tracesynthesis {

inline constexpr int32_t kKeyWidth = 100;
inline constexpr int32_t kKeyHeight = 150;

// Fills the geometry with the layout's keys (each key's characters as the layout lists them;
// the first lower-cased); false when the layout has no keys or memory runs out.
bool fillGeometry(const KeymapDescription& layout, KeyboardGeometry* geometry);

struct Trace {
  std::vector<float> x;
  std::vector<float> y;
};

enum class Finger {
  kDrawn,   // straight lines at spread 0, splines through scattered aim points above it
  kMoving,  // the moving finger
};

// The trace of a word over the geometry (built) at the spread (in key widths). Letters without a
// key are left out; letters on the key just visited add nothing. A word of one key gives a short
// stroke on that key; a word of no key, no points.
Trace synthesise(const KeyboardGeometry& geometry, const std::u16string& word, double spread,
                 uint64_t seed, Finger finger = Finger::kDrawn);
Trace synthesiseMoving(const KeyboardGeometry& geometry, const std::u16string& word, double spread,
                       uint64_t seed);

struct KeyCentre {
  double x;
  double y;
};

// The centres of the keys a word's trace passes, each run of letters on one key once.
std::vector<KeyCentre> keyCentres(const KeyboardGeometry& geometry, const std::u16string& word);

}  // namespace tracesynthesis
