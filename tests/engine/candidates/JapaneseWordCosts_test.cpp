// The whole-reading words ordered by a cost, over a small cost table the writer makes: the order
// among the places the words the table costs hold, and whether such a word leads the list.
#include "engine/candidates/JapaneseWordCosts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cjk/JapaneseCostTableWriter.h"
#include "engine/cjk/JapaneseCostTable.h"
#include "support/TempDir.h"

namespace {

// Entries 1 to 3 read はし; entry 4 has no tokens (a word only the counts know).
class JapaneseWordCostsTest : public testing::Test {
 protected:
  void SetUp() override {
    cjktable::ConnectionMatrix matrix;
    matrix.rights = matrix.lefts = 2;
    matrix.costs = {0, 100, 50, 700};
    const std::map<std::u16string, uint32_t> entries = {
        {u"橋", 1}, {u"箸", 2}, {u"端", 3}, {u"ハシ", 4}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(cjktable::writeJapaneseCostTable(
        matrix,
        {{u"はし", u"橋", 1, 1, 4516}, {u"はし", u"箸", 1, 1, 4714}, {u"はし", u"端", 1, 1, 5347}},
        entries, 4, 0, &bytes, error))
        << error;
    ASSERT_EQ(table_.map(dir_.write("jpnjp_KN.cost", {bytes.begin(), bytes.end()}).c_str(), 0),
              kResultSuccess);
  }
  // A list of the entries in the given order; a negative entry is a user's word.
  static WordCandidateList list(const std::vector<int>& order) {
    WordCandidateList out;
    for (const int e : order) {
      WordCandidate c;
      c.init();
      c.unitIds[0] = static_cast<uint32_t>(e < 0 ? -e : e);
      c.unitCount = 1;
      c.readingBacked = e < 0 ? 1 : 0;
      c.score = static_cast<float>(100 - out.count());
      EXPECT_TRUE(out.append(c));
    }
    return out;
  }
  static std::vector<int> entries(const WordCandidateList& words) {
    std::vector<int> out;
    for (size_t i = 0; i < words.count(); ++i) {
      const int e = static_cast<int>(words[i].unitIds[0]);
      out.push_back(words[i].readingBacked != 0 ? -e : e);
    }
    return out;
  }

  test::TempDir dir_;
  JapaneseCostTable table_;
};

TEST_F(JapaneseWordCostsTest, CostedWordsTakeTheirPlacesCheapestFirst) {
  struct Case {
    const char* what;
    std::vector<int> before;
    std::vector<int> after;
    bool costedFirst;
    std::map<uint32_t, double> prices;
  };
  const std::map<uint32_t, double> all = {{1, 10.0}, {2, 20.0}, {3, 30.0}};
  const Case cases[] = {
      {"costed words only", {3, 2, 1}, {1, 2, 3}, true, all},
      {"a word the table lacks stays first, after the paths", {4, 3, 1}, {4, 1, 3}, true, all},
      {"a user's word stays first, before the paths", {-2, 3, 1}, {-2, 1, 3}, false, all},
      {"a word the table lacks in a later place", {3, 4, 1}, {1, 4, 3}, true, all},
      {"the cost decides, not the table's own word cost", {1, 2, 3}, {3, 1, 2}, true,
       {{1, 10.0}, {2, 20.0}, {3, 5.0}}},
      {"a costed word without a price goes after the priced ones", {2, 3, 1}, {1, 3, 2}, true,
       {{1, 10.0}, {3, 30.0}}},
      {"a single costed word", {2}, {2}, true, all},
      {"no words", {}, {}, true, all},
  };
  const std::u16string reading = u"はし";
  for (const Case& c : cases) {
    WordCandidateList words = list(c.before);
    const auto price = [&](uint32_t entry, double* cost) {
      const auto found = c.prices.find(entry);
      if (found == c.prices.end()) return false;
      *cost = found->second;
      return true;
    };
    EXPECT_EQ(orderJapaneseWordsByCost(&words, table_, reading.data(), reading.size(), price),
              c.costedFirst)
        << c.what;
    EXPECT_EQ(entries(words), c.after) << c.what;
    for (size_t i = 0; i < words.count(); ++i) {
      EXPECT_EQ(words[i].score, static_cast<float>(100 - i)) << c.what << ": places keep scores";
    }
  }
}

}  // namespace
