/*
 * Simulates typing a word on a touch keyboard. For each position in the word, type() draws which
 * slips are due, and tap() scatters a point around the aimed key and asks the keyboard which
 * centre is nearest. Every draw comes from the typist's one generator, so the result depends on
 * the seed, on the words typed before and on the order of the draws.
 */
#include "TouchTyping.h"

#include <cmath>
#include <limits>

#include "UnicodeCase.h"

namespace touchtyping {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

Keyboard Keyboard::fromDescription(const KeymapDescription& layout) {
  std::vector<KeyCentre> keys;
  for (const KeymapDescription::Key& key : layout.keys) {
    if (key.codes.empty()) continue;
    const double row = key.geometry[0];
    const double column = key.geometry[1];
    const double height = key.geometry[2];
    const double width = key.geometry[3];
    // A key at row 1, column 0 with height and width 1 gets x = 0 + 0.5 + 0.5 = 1 and y = 1.5.
    keys.push_back({unicodeToLowerChar(key.codes.front().character), column + width / 2 + row / 2,
                    row + height / 2});
  }
  return Keyboard(std::move(keys));
}

const KeyCentre* Keyboard::keyOf(char16_t c) const {
  for (const KeyCentre& key : keys_) {
    if (key.character == c) return &key;
  }
  return nullptr;
}

char16_t Keyboard::nearest(double x, double y) const {
  char16_t found = 0;
  double best = std::numeric_limits<double>::infinity();
  for (const KeyCentre& key : keys_) {
    const double dx = key.x - x;
    const double dy = key.y - y;
    const double distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      found = key.character;
    }
  }
  return found;
}

double Typist::uniform() {
  // The top 53 bits, so that every value is exact in a double.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

double Typist::gaussian() {
  // Box-Muller; 1 - u keeps the logarithm's argument above 0.
  const double u = 1.0 - uniform();
  const double v = uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(kTwoPi * v);
}

char16_t Typist::tap(char16_t letter, double spread, Typing* typing, bool countSubstitution) {
  const KeyCentre* key = keyboard_.keyOf(letter);
  if (key == nullptr) return letter;
  // Two statements fix the order of the draws, x before y; as arguments of one call their order
  // would be unspecified.
  const double x = key->x + gaussian() * rates_.scatterX * spread;
  const double y = key->y + gaussian() * rates_.scatterY * spread;
  const char16_t landed = keyboard_.nearest(x, y);
  if (countSubstitution && landed != letter) ++typing->slips[kSubstitution];
  return landed;
}

Typing Typist::type(const std::u16string& word) {
  Typing typing;
  size_t i = 0;
  while (i < word.size()) {
    const char16_t letter = word[i];
    const bool hasKey = keyboard_.keyOf(letter) != nullptr;
    // All three are drawn before any branch, even for a letter without a key. Moving a draw into a
    // branch would change the typos that a seed gives.
    const bool swap = uniform() < rates_.transposition;
    const bool omit = uniform() < rates_.deletion;
    const bool insert = uniform() < rates_.insertion;
    if (!hasKey) {
      typing.text += letter;
      ++i;
      continue;
    }
    // When the swap is not possible, as for the first l of "ll", the letter goes on to the
    // omission and insertion below.
    if (swap && i + 1 < word.size() && word[i + 1] != letter &&
        keyboard_.keyOf(word[i + 1]) != nullptr) {
      ++typing.slips[kTransposition];
      typing.text += tap(word[i + 1], 1.0, &typing, true);
      typing.text += tap(letter, 1.0, &typing, true);
      i += 2;
      continue;
    }
    ++i;
    if (omit) {
      ++typing.slips[kDeletion];
      continue;
    }
    typing.text += tap(letter, 1.0, &typing, true);
    if (insert) {
      ++typing.slips[kInsertion];
      // The extra tap aims at the intended letter, not at the key the first tap hit. It is already
      // counted as an insertion, so landing on a neighbour adds no substitution.
      typing.text += tap(letter, rates_.insertionSpread, &typing, false);
    }
  }
  return typing;
}

}  // namespace touchtyping
