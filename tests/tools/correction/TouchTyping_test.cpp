/*
 * Checks a simulated typist on a touch keyboard: which key a tap reaches, and how scatter and
 * slips turn a word into typos. The keyboard maps a point, measured in keys, to a letter; a typist
 * takes a keyboard, a set of rates and a seed, and returns the typed text with a tally of slips by
 * kind. Most tests start from rates of zero and turn on a single one, so that any change in the
 * text has one cause. Exact texts are compared where a rate is 0 or 1, and shares of many trials
 * where it lies between.
 */
#include "correction/TouchTyping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace touchtypingtest {
namespace {

using touchtyping::Keyboard;
using touchtyping::Rates;
using touchtyping::Typing;
using touchtyping::Typist;

Keyboard qwerty() {
  return Keyboard::fromDescription(
      readKeymapDescription(std::string(IME_KEYBOARD_DATA_DIR) + "/en-US_QWERTY.txt"));
}

// No scatter and no slips, for a test to turn one on.
Rates none() {
  // Designated initializers must follow the order in which Rates declares its members, so
  // reordering that struct breaks this line.
  return Rates{.scatterX = 0, .scatterY = 0, .deletion = 0, .insertion = 0, .transposition = 0};
}

TEST(TouchKeyboardTest, TapsLandOnTheKeyWithTheNearestCentre) {
  const Keyboard keyboard = qwerty();
  // The layout file yields the letter keys alone, which is why é further down has no key.
  ASSERT_EQ(keyboard.keys().size(), 26u);
  // Centres lie at half units: q at (0.5, 0.5), w at (1.5, 0.5), a at (1.0, 1.5). The tap at (0.5,
  // 1.2) is 0.7 from q but about 0.58 from a, so a wins although the tap is straight below q.
  struct Case {
    const char* what;
    double x;
    double y;
    char16_t key;
  } cases[] = {
      {"the centre of q", 0.5, 0.5, u'q'},
      {"just left of the q-w border", 0.99, 0.5, u'q'},
      {"just right of the q-w border", 1.01, 0.5, u'w'},
      {"below q, on a (rows set in by half a key)", 0.5, 1.2, u'a'},
      {"between the centres of a and s", 1.49, 1.5, u'a'},
      {"beside the keyboard on the left", -5.0, 0.5, u'q'},
      {"beside the keyboard on the right", 20.0, 0.5, u'p'},
      {"below and left of the keyboard", -3.0, 5.0, u'z'},
      {"below m", 8.0, 6.0, u'm'},
  };
  // A tap outside the keyboard still gives a letter, that of the closest key, so callers get no
  // "missed" result for such points.
  for (const Case& c : cases) EXPECT_EQ(keyboard.nearest(c.x, c.y), c.key) << c.what;
}

TEST(TouchTypistTest, WithoutScatterOrSlipsEveryWordComesOutAsItIs) {
  const Keyboard keyboard = qwerty();
  Typist typist(keyboard, none(), 1);
  // The é of café has no key on this layout and must pass through unchanged.
  for (const char16_t* word : {u"a", u"queue", u"zebra", u"keyboard", u"café"}) {
    const Typing typing = typist.type(word);
    EXPECT_EQ(typing.text, std::u16string(word));
    EXPECT_EQ(typing.total(), 0u);
  }
}

TEST(TouchTypistTest, EachSlipChangesTheWordAsItsKindSays) {
  const Keyboard keyboard = qwerty();
  // At a rate of 1 every chance is taken, so the texts can be worked out by hand. In "cart", c and
  // a swap and are both used up, then r and t swap: "actr", two slips. In "aab" the equal pair is
  // passed over, the first a stays, and the second swaps with b: "aba", one slip.
  struct Case {
    const char* what;
    // A pointer to member lets each row of the table name the one rate it raises.
    double Rates::*rate;
    const char16_t* word;
    const char16_t* typed;
    touchtyping::Slip kind;
    size_t count;
  } cases[] = {
      {"every letter dropped", &Rates::deletion, u"cat", u"", touchtyping::kDeletion, 3},
      {"every letter doubled without scatter", &Rates::insertion, u"cat", u"ccaatt",
       touchtyping::kInsertion, 3},
      {"pairs swapped, each letter once", &Rates::transposition, u"cart", u"actr",
       touchtyping::kTransposition, 2},
      {"a letter is not swapped with its double", &Rates::transposition, u"aab", u"aba",
       touchtyping::kTransposition, 1},
      {"a letter without a key takes no slip", &Rates::deletion, u"éé", u"éé",
       touchtyping::kDeletion, 0},
  };
  for (const Case& c : cases) {
    Rates rates = none();
    rates.*c.rate = 1.0;
    Typist typist(keyboard, rates, 3);
    const Typing typing = typist.type(c.word);
    EXPECT_EQ(typing.text, std::u16string(c.typed)) << c.what;
    EXPECT_EQ(typing.slips[c.kind], c.count) << c.what;
    // The total must equal the count of the one kind, so no slip is booked under another kind as
    // well.
    EXPECT_EQ(typing.total(), c.count) << c.what;
  }
}

TEST(TouchTypistTest, ASeedGivesTheSameTyposAndAnotherSeedOthers) {
  const Keyboard keyboard = qwerty();
  Rates rates;
  rates.deletion = rates.insertion = rates.transposition = 0.05;
  // Each run builds a fresh typist, since the random sequence moves on from word to word within
  // one typist.
  auto run = [&](uint64_t seed) {
    Typist typist(keyboard, rates, seed);
    std::vector<std::u16string> out;
    for (int i = 0; i < 200; ++i) out.push_back(typist.type(u"keyboards").text);
    return out;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
  // The numbers come from the standard's fixed sequence: the first uniform of seed 7 is that
  // sequence's first value scaled into [0, 1).
  Typist typist(keyboard, rates, 7);
  // The shift keeps the top 53 of 64 bits, as many as a double holds exactly, and the factor 2^-53
  // brings them below 1. The equality also needs the constructor to draw nothing from the
  // sequence.
  EXPECT_EQ(typist.uniform(), static_cast<double>(std::mt19937_64(7)() >> 11) * 0x1.0p-53);
}

// The share of n events seen, against the probability, within four standard errors.
void expectRate(size_t seen, size_t n, double p, const char* what) {
  // The standard error of a share is sqrt(p(1-p)/n). For deletions, p = 0.02 and n = 40000 give
  // 0.0007, so shares from 0.0172 to 0.0228 pass.
  const double tolerance = 4 * std::sqrt(p * (1 - p) / static_cast<double>(n));
  EXPECT_NEAR(static_cast<double>(seen) / static_cast<double>(n), p, tolerance) << what;
}

TEST(TouchTypistTest, SlipsHappenAtTheirRates) {
  const Keyboard keyboard = qwerty();
  struct Case {
    const char* what;
    double Rates::*rate;
    double p;
    touchtyping::Slip kind;
    const char16_t* word;
    // Ten letters give ten chances to drop or double one, so 4000 words make 40000 trials. A swap
    // uses up two letters, which would make the chances in a longer word depend on earlier swaps;
    // "qw" has exactly one.
    size_t chances;  // per word
  } cases[] = {
      {"deletion", &Rates::deletion, 0.02, touchtyping::kDeletion, u"qwertyuiop", 10},
      {"insertion", &Rates::insertion, 0.03, touchtyping::kInsertion, u"qwertyuiop", 10},
      // Only the first letter of two has a next one to swap with.
      {"transposition", &Rates::transposition, 0.05, touchtyping::kTransposition, u"qw", 1},
  };
  for (const Case& c : cases) {
    Rates rates = none();
    rates.*c.rate = c.p;
    Typist typist(keyboard, rates, 11);
    const size_t words = 4000;
    size_t seen = 0;
    for (size_t i = 0; i < words; ++i) {
      const Typing typing = typist.type(c.word);
      seen += typing.slips[c.kind];
      EXPECT_EQ(typing.total(), typing.slips[c.kind]) << c.what;
    }
    expectRate(seen, words * c.chances, c.p, c.what);
  }
}

TEST(TouchTypistTest, ScatterIsMeasuredInKeyWidthsAcrossAndKeyHeightsDown) {
  // Off the middle key of three, a tap lands on a neighbour when it strays more than half a key:
  // with a deviation of 0.3 keys that is 2 x P(Z > 5/3) = 0.0956 of the taps.
  const double offKey = 2 * 0.5 * std::erfc((0.5 / 0.3) / std::sqrt(2.0));
  struct Case {
    const char* what;
    // Three keys in one line leave a single axis to matter. A tap that strays past an outer key
    // still counts for that key, so everything beyond half a key from b is a substitution.
    Keyboard keyboard;
    double Rates::*scatter;
  } cases[] = {
      {"a row", Keyboard({{u'a', 0.5, 0.5}, {u'b', 1.5, 0.5}, {u'c', 2.5, 0.5}}), &Rates::scatterX},
      {"a column", Keyboard({{u'a', 0.5, 0.5}, {u'b', 0.5, 1.5}, {u'c', 0.5, 2.5}}),
       &Rates::scatterY},
  };
  for (const Case& c : cases) {
    Rates rates = none();
    rates.*c.scatter = 0.3;
    Typist typist(c.keyboard, rates, 5);
    const size_t taps = 20000;
    size_t substituted = 0;
    size_t before = 0;
    for (size_t i = 0; i < taps; ++i) {
      const Typing typing = typist.type(u"b");
      substituted += typing.slips[touchtyping::kSubstitution];
      // Counting the strays to a alone checks that the scatter is centred: half of the 0.0956,
      // about 0.0478, must fall on that side.
      if (typing.text == u"a") ++before;
    }
    expectRate(substituted, taps, offKey, c.what);
    expectRate(before, taps, offKey / 2, c.what);
  }
}

}  // namespace
}  // namespace touchtypingtest
