// Synthetic finger traces over a keyboard layout, for the trace tool, the decoder's tests and
// its evaluation.
//
// A layout description (data/keyboard/) gives each key's row and column in key units; the
// geometry places key (row, column) at left = column x width + row x width / 2 (each row set in
// by half a key, as on a staggered keyboard) and top = row x height, with the outer edges of each
// row open. A word's trace joins the centres of its letters' keys by straight segments sampled
// every tenth of a key width; seeded Gaussian noise (in key widths) moves each key centre and
// then each point.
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

// The trace of a word over the geometry (built). Letters without a key are left out; letters on
// the key just visited add nothing. A word of one key gives a short stroke on that key.
Trace synthesise(const KeyboardGeometry& geometry, const std::u16string& word, double noise,
                 uint64_t seed);

}  // namespace tracesynthesis
