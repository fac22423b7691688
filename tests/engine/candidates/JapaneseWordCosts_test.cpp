// Both conversion lists placed by the kana lattice's cost as one page order: every entry the cost
// prices, cheapest first, whichever list it comes from, among the places they hold; a user's word
// and an entry the cost cannot price keep their places.
#include "engine/candidates/JapaneseWordCosts.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// An entry of a list: its dictionary entry (negative: a user's word) and its counted score.
struct Entry {
  int entry;
  float score;
};

WordCandidateList listOf(const std::vector<Entry>& entries) {
  WordCandidateList out;
  for (const Entry& e : entries) {
    WordCandidate c;
    c.init();
    c.unitIds[0] = static_cast<uint32_t>(e.entry < 0 ? -e.entry : e.entry);
    c.unitCount = 1;
    c.readingBacked = e.entry < 0 ? 1 : 0;
    c.score = e.score;
    EXPECT_TRUE(out.append(c));
  }
  return out;
}

std::vector<int> entriesOf(const WordCandidateList& list) {
  std::vector<int> out;
  for (const WordCandidate& c : list) {
    const int e = static_cast<int>(c.unitIds[0]);
    out.push_back(c.readingBacked != 0 ? -e : e);
  }
  return out;
}

TEST(JapaneseWordCostsTest, BothListsArePlacedAsOneByCost) {
  struct Case {
    const char* what;
    std::vector<Entry> primary;
    std::vector<Entry> secondary;
    std::vector<int> placed;
  };
  // Entries 1 to 3 are words of the whole reading, 5 to 7 completions; 4 and 8 have no price.
  const std::map<uint32_t, double> prices = {{1, 300.0}, {2, 100.0}, {3, 500.0},
                                             {5, 200.0}, {6, 600.0}, {7, 100.0}};
  const Case cases[] = {
      {"a cheap completion goes before a dear word of the whole reading, whatever the scores",
       {{1, 90}, {2, 80}, {3, 70}},
       {{5, 10}, {6, 95}},
       {2, 5, 1, 3, 6}},
      {"the user's words keep their places in either list",
       {{3, 90}, {-3, 50}},
       {{-6, 60}, {5, 95}},
       {5, -3, -6, 3}},
      {"entries without a price keep their places",
       {{4, 99}, {1, 90}},
       {{8, 98}, {5, 10}, {4, 97}},
       {4, 5, 8, 1, 4}},
      {"an equal cost keeps the lists' order, the primary list first",
       {{2, 10}},
       {{7, 90}},
       {2, 7}},
      {"a completion alone", {}, {{6, 1}, {5, 1}}, {5, 6}},
      {"nothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    WordCandidateList primary = listOf(c.primary);
    WordCandidateList secondary = listOf(c.secondary);
    const auto price = [&](const WordCandidate& entry, double* cost) {
      const auto found = prices.find(entry.unitIds[0]);
      if (found == prices.end()) return false;
      *cost = found->second;
      return true;
    };
    ASSERT_TRUE(placeJapaneseEntriesByCost(&primary, &secondary, price)) << c.what;
    EXPECT_EQ(entriesOf(primary), c.placed) << c.what;
    EXPECT_TRUE(secondary.empty()) << c.what;
  }
}

}  // namespace
