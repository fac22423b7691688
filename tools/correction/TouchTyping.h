// A model of finger slips on a touch keyboard, for measuring typing-error correction with typos
// that do not come from the corrector's own notion of which keys are near.
//
// Geometry. A layout description gives each key's row, column, height and width in key units.
// Key (row, column) is centred at x = column + width / 2 + row / 2 (each row set in by half a key,
// as the trace synthesis draws the same layouts) and y = row + height / 2, in key widths across
// and key heights down. A tap lands on the key whose centre is nearest (Euclidean, in those
// units); a tap beside the keyboard lands on the outermost key nearest to it.
//
// Slips, for each intended letter in order:
// - transposition: with probability `transposition`, when a next letter exists and differs, the
//   two are tapped in swapped order (each tap scattered as usual) and both are consumed;
// - deletion: with probability `deletion`, the letter is not tapped;
// - otherwise the letter's key is tapped at a point drawn from a 2-D Gaussian around its centre
//   (standard deviations `scatterX` key widths and `scatterY` key heights); a tap nearest another
//   key is a substitution;
// - insertion: after a tapped letter, with probability `insertion`, an extra tap scattered around
//   the same key with `insertionSpread` times the deviations (a doubled letter or a brushed
//   neighbour).
//
// The default rates: 4% of the taps of a key with neighbours all round land on another key
// (deviations of 0.22 key units each way; about 3.2% of the letters of English words, as the
// outermost keys keep the taps that stray outwards), 1% of letters are dropped, 1% gain an extra
// tap and 0.5% of letters are swapped with the next. Over English words that makes substitutions
// a little over half of the slips, deletions and insertions under a fifth each and transpositions
// under a tenth, the order in which slips on touch keyboards are usually reported. The rates are
// chosen, not fitted to the corrector.
//
// The random numbers are drawn from std::mt19937_64, whose sequence the standard fixes, and
// turned into uniform and Gaussian numbers here, so that a seed gives the same typos everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KeymapDescription.h"

namespace touchtyping {

struct KeyCentre {
  char16_t character;  // the key's first character, lower-cased
  double x;            // key widths
  double y;            // key heights
};

class Keyboard {
 public:
  explicit Keyboard(std::vector<KeyCentre> keys) : keys_(std::move(keys)) {}
  // The keys of a layout that produce a character, placed as described above.
  static Keyboard fromDescription(const KeymapDescription& layout);

  // The first key producing c as its character; null when none does.
  const KeyCentre* keyOf(char16_t c) const;
  // The character of the key whose centre is nearest to the point (the first of equals); 0 for a
  // keyboard without keys.
  char16_t nearest(double x, double y) const;
  const std::vector<KeyCentre>& keys() const { return keys_; }

 private:
  std::vector<KeyCentre> keys_;
};

struct Rates {
  double scatterX = 0.22;
  double scatterY = 0.22;
  double deletion = 0.01;
  double insertion = 0.01;
  double insertionSpread = 2.0;
  double transposition = 0.005;
};

enum Slip : size_t { kSubstitution, kInsertion, kDeletion, kTransposition, kSlipKinds };

struct Typing {
  std::u16string text;
  std::array<size_t, kSlipKinds> slips{};  // how many of each kind happened
  size_t total() const { return slips[0] + slips[1] + slips[2] + slips[3]; }
};

class Typist {
 public:
  Typist(const Keyboard& keyboard, const Rates& rates, uint64_t seed)
      : keyboard_(keyboard), rates_(rates), random_(seed) {}

  // The word as typed. Letters without a key are typed as they are, without slips.
  Typing type(const std::u16string& word);

  // A uniform number in [0, 1) and a standard Gaussian one, from the typist's sequence.
  double uniform();
  double gaussian();

 private:
  // A tap aimed at the letter's key; counts a substitution when it lands elsewhere.
  char16_t tap(char16_t letter, double spread, Typing* typing, bool countSubstitution);

  const Keyboard& keyboard_;
  Rates rates_;
  std::mt19937_64 random_;
};

}  // namespace touchtyping
