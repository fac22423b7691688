// The autocorrect statistics: probabilities, learning, the file with its learned counts, the
// options, the classification of edits on a QWERTY key map; and the replacement-pair table.
#include "engine/dictionary/AutoCorrectList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileScrambler.h"
#include "engine/dictionary/ReplacementPairTable.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// These tests drive one list of edit-kind counts through learning, saving, reloading, option
// setting and scoring. The fixture loads it from an empty temporary folder; tests then either
// change it through its methods or put a hand-made scrambled file in that folder and load again.
// What a save wrote is judged by a second list that knows nothing but the file. A derived fixture
// adds a key map and a dictionary, which the scoring needs to tell near keys from far ones. The
// cost adjustment and the replacement-pair table are tested without a fixture.
class AutoCorrectTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(list_.load(dir_.path().c_str(), 0), kResultSuccess); }
  std::string file() const { return dir_ / "AutoCorrect.vqac"; }
  // The bytes are taken by value because the scrambler works in place; the caller's plain image
  // stays as it was.
  void writePlain(std::vector<uint8_t> plain) {
    FileScrambler scrambler;
    scrambler.rollingXor(plain.data(), plain.size());
    std::ofstream out(file(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(plain.data()),
              static_cast<std::streamsize>(plain.size()));
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  AutoCorrectList list_;
};

// Builds the unscrambled file: 32-bit words with the highest byte first, so the magic 0x98761234
// becomes the bytes 98 76 12 34. The number of counts is not checked here, which lets a test build
// a file that ends too early.
std::vector<uint8_t> image(uint32_t magic, uint32_t version, std::vector<uint32_t> counts) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  put(magic);
  put(version);
  for (uint32_t c : counts) put(c);
  return out;
}

TEST_F(AutoCorrectTest, DefaultsAndLearning) {
  EXPECT_EQ(list_.counts(), AutoCorrectList::defaultCounts());
  // The fifteen default counts add up to 43.
  EXPECT_DOUBLE_EQ(list_.probabilities()[0], 4.0 / 43.0 * 0.7);
  // Learning raises the live probability of the kind by 0.1 at once, while the base probabilities
  // stay as they were computed from the counts.
  list_.learnKind(3);
  for (size_t k = 0; k < kEditKindCount; ++k) {
    EXPECT_DOUBLE_EQ(list_.probabilities()[k], list_.baseProbabilities()[k] + (k == 3 ? 0.1 : 0.0))
        << k;
  }
  // Kinds run from 0 to kEditKindCount - 1, so this is the first value out of range. The pending
  // total stays at the 1 that kind 3 brought.
  list_.learnKind(kEditKindCount);  // ignored
  EXPECT_EQ(list_.pendingTotal(), 1u);
}

TEST_F(AutoCorrectTest, LearnedCountsSurviveSaveAndLoad) {
  // Learned kinds wait as pending until a save adds them to the counts: 5 for kind 3 and 1 for
  // kind 10, which takes the sum from 43 to 49.
  for (int n = 0; n < 5; ++n) list_.learnKind(3);
  list_.learnKind(10);
  ASSERT_EQ(list_.save(), kResultSuccess);
  EXPECT_EQ(list_.pendingTotal(), 0u);
  AutoCorrectList again;
  ASSERT_EQ(again.load(dir_.path().c_str(), 0), kResultSuccess);
  AutoCorrectList::Counts expected = AutoCorrectList::defaultCounts();
  expected[3] += 5;
  expected[10] += 1;
  EXPECT_EQ(again.counts(), expected);
  // The list that saved must agree with one that only read the file, so a save also recomputes the
  // probabilities from the merged counts instead of keeping the 0.1 steps.
  EXPECT_EQ(again.probabilities(), list_.probabilities());

  // A second argument of 1 moves the file into the Context subfolder. Nothing has been saved there
  // yet, and the load still succeeds.
  std::filesystem::create_directories(dir_ / "Context");
  AutoCorrectList inContext;
  ASSERT_EQ(inContext.load(dir_.path().c_str(), 1), kResultSuccess);
  EXPECT_EQ(inContext.path(), dir_ / "Context/AutoCorrect.vqac");
}

TEST_F(AutoCorrectTest, CountsAbove24BitsAreRescaledBeforeTheyAreStored) {
  std::vector<uint32_t> counts(kEditKindCount, 10);
  // This is the largest value 24 bits hold. The single learned edit below makes it 0x1000000,
  // which forces the rescaling at the save.
  counts[0] = 0xFFFFFF;
  writePlain(image(0x98761234, 1, counts));
  ASSERT_EQ(list_.load(dir_.path().c_str(), 0), kResultSuccess);
  list_.learnKind(0);
  ASSERT_EQ(list_.save(), kResultSuccess);
  // ln(0x1000000 + 1) * 100 = 1663, ln(11) * 100 = 239; the smallest less one is taken off.
  AutoCorrectList again;
  ASSERT_EQ(again.load(dir_.path().c_str(), 0), kResultSuccess);
  // 1663 - 238 is 1425, and the counts of 10 become 239 - 238 = 1. Taking off one less than the
  // smallest keeps every kind above zero and the order of the kinds unchanged.
  EXPECT_EQ(again.counts()[0], 1663u - 238u);
  EXPECT_EQ(again.counts()[1], 1u);
  for (uint64_t count : again.counts()) EXPECT_LE(count, 0xFFFFFFu);
}

TEST_F(AutoCorrectTest, BadFilesGiveTheDefaults) {
  // Fifteen nines add up to 135, not 43, so a wrongly accepted file could not pass for the
  // defaults.
  const std::vector<uint32_t> fifteen(kEditKindCount, 9);
  struct Case {
    const char* name;
    std::vector<uint8_t> plain;
  } cases[] = {
      {"empty", {}},
      {"header only", image(0x98761234, 1, {})},
      {"cut in the counts", image(0x98761234, 1, {9, 9, 9})},
      {"another magic", image(0x12345678, 1, fifteen)},
      {"another version", image(0x98761234, 2, fifteen)},
  };
  // A damaged or foreign file is not reported: load returns success and falls back to the
  // defaults. In this test only the folder argument makes it fail.
  for (const Case& c : cases) {
    writePlain(c.plain);
    AutoCorrectList list;
    EXPECT_EQ(list.load(dir_.path().c_str(), 0), kResultSuccess) << c.name;
    EXPECT_EQ(list.counts(), AutoCorrectList::defaultCounts()) << c.name;
  }
  AutoCorrectList list;
  EXPECT_EQ(list.load(nullptr, 0), 18);
  EXPECT_EQ(list.load("", 0), kResultBadArgument);
  EXPECT_EQ(list.load(std::string(5000, 'a').c_str(), 0), kResultPathTooLong);
}

TEST_F(AutoCorrectTest, OptionsSetOneKindEach) {
  list_.setOptionValue(207, 40);
  AutoCorrectList::Counts expected = AutoCorrectList::defaultCounts();
  expected[5] = 40;
  EXPECT_EQ(list_.counts(), expected) << "the other seven kinds keep their counts";
  // The eight options 206 to 213 map to these kinds in order, with kind 8 left out: 209 sets kind
  // 7 and 210 sets kind 9.
  const uint32_t kinds[] = {4, 5, 6, 7, 9, 10, 11, 12};
  // Each option gets its own id as its value, so two options mapped to the same or to swapped
  // kinds would show.
  for (uint32_t id = 206; id <= 213; ++id) list_.setOptionValue(id, id);
  for (uint32_t id = 206; id <= 213; ++id) {
    EXPECT_EQ(list_.counts()[kinds[id - 206]], id);
    EXPECT_EQ(list_.optionValue(id), id);
  }
  uint64_t total = 0;
  for (uint64_t c : list_.counts()) total += c;
  // Setting an option changes the total as well, so the probabilities must be recomputed for all
  // kinds.
  EXPECT_DOUBLE_EQ(list_.probabilities()[4], 206.0 / static_cast<double>(total) * 0.7);
  list_.setOptionValue(300, 5);
  EXPECT_EQ(list_.optionValue(300), 0u);
}

// Scoring on a QWERTY layout with key positions: one step in a row weighs 2.0, the key below
// 1.5, a diagonal 1.2.
class ScoreEditTest : public AutoCorrectTest {
 protected:
  // The base set-up has to come first because it loads the list. The key map's indexes are built
  // after its file is loaded and before the dictionary is given the map.
  void SetUp() override {
    AutoCorrectTest::SetUp();
    const std::string path = keymapfiles::writeKeyMapFile(
        dir_, "qwerty.vqm", 1, keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"}));
    ASSERT_TRUE(keyMap_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(keyMap_.buildIndexes(nullptr), kResultSuccess);
    dictionary_.setKeyMap(&keyMap_);
  }
  // Declared before the dictionary, and so destroyed after it, because the dictionary is handed
  // its address.
  KeyMapIndex keyMap_;
  test::MemoryDictionary dictionary_{2};
};

TEST_F(ScoreEditTest, EditKinds) {
  const auto& p = list_.probabilities();
  // The expected score is the probability of the reported kind, with one exception: "bok" for
  // "book" is reported as kind 1 but scored with the probability of kind 0.
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string candidate;
    uint32_t kind;
    double score;
  } cases[] = {
      {"swapped neighbours", u"hte", u"the", 3, p[3]},
      {"extra middle character one step from its left neighbour", u"cast", u"cat", 5, p[5]},
      {"extra last character on the key below", u"catg", u"cat", 6, p[6]},
      {"extra character far from everything", u"cpat", u"cat", 8, p[8]},
      {"substitution one step in the row", u"cst", u"cat", 10, p[10]},
      {"substitution by the key below", u"czt", u"cat", 11, p[11]},
      {"substitution far away", u"cpt", u"cat", 13, p[13]},
      {"a swap at the end stays inside both texts", u"ab", u"ba", 3, p[3]},
      {"left-out character", u"ct", u"cat", 0, p[0]},
      {"left-out repeated character", u"bok", u"book", 1, p[0]},
      {"not an omission", u"xyz", u"cats", 14, p[14]},
  };
  for (const Case& c : cases) {
    // 99 is no edit kind, so a call that left the output untouched would fail the check.
    uint32_t kind = 99;
    uint64_t cost = 100000;
    double score = 0.0;
    EXPECT_EQ(list_.scoreEdit(c.typed.data(), c.typed.size(), c.candidate.data(),
                              c.candidate.size(), &kind, &cost, &dictionary_, &score),
              kResultSuccess);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_DOUBLE_EQ(score, c.score) << c.name;
  }
  uint32_t kind = 0;
  uint64_t cost = 0;
  double score = 0.0;
  // The same texts gave kind 10 above. Without a layout nothing tells that s lies beside a, so the
  // edit counts as a far substitution.
  list_.scoreEdit(u"cst", 3, u"cat", 3, &kind, &cost, nullptr, &score);
  EXPECT_EQ(kind, 13u) << "no dictionary, no key map";
}

TEST_F(ScoreEditTest, ManySubstitutionsScoreNothingRatherThanLessThanNothing) {
  // 30 substitutions one step in the row, at a cost below 30 edits.
  const std::u16string typed(30, u's');
  std::u16string candidate;
  // The typed s lies between a and d in its row, so each of the 30 positions is a substitution by
  // a direct neighbour.
  for (int i = 0; i < 30; ++i) candidate += i % 2 == 0 ? u'a' : u'd';
  uint32_t kind = 0;
  uint64_t cost = 0;
  double score = 0.0;
  list_.scoreEdit(typed.data(), typed.size(), candidate.data(), candidate.size(), &kind, &cost,
                  &dictionary_, &score);
  EXPECT_EQ(kind, 10u);
  EXPECT_EQ(score, 0.0);
}

TEST(SubstitutionCostTest, PairsExplainADifference) {
  // Each pair gives the typed side, then the candidate side, both with explicit lengths. "phone"
  // and "fone" differ by the first pair only, which takes 1000 off the cost: 3000 becomes 2000.
  const SubstitutionPair pairs[] = {{u"ph", 2, u"f", 1}, {u"ks", 2, u"x", 1}};
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string candidate;
    uint64_t cost;
    uint64_t expected;
  } cases[] = {
      {"ph for f", u"phone", u"fone", 3000, 2000},
      {"no pair applies", u"abc", u"abd", 3000, 3000},
      {"a cost would turn negative", u"phone", u"fone", 0, 0},
  };
  for (const Case& c : cases) {
    // The cost is adjusted in place. It is unsigned, so a reduction starting from 0 has to stop
    // there instead of wrapping round to a huge value.
    uint64_t cost = c.cost;
    EXPECT_EQ(AutoCorrectList::adjustCostForSubstitutions(&cost, c.typed.data(), c.typed.size(),
                                                          c.candidate.data(), c.candidate.size(),
                                                          pairs, 2),
              kResultSuccess);
    EXPECT_EQ(cost, c.expected) << c.name;
  }
}

TEST(ReplacementPairTest, FillsAndFinds) {
  ReplacementPairTable table;
  table.init();
  uint64_t position = 9;
  EXPECT_EQ(table.find(0, 0, &position), 0) << "empty";
  const char16_t* first[] = {u"colour", u"color"};
  const char16_t* second[] = {u"grey", u"gray"};
  const ReplacementGroup groups[] = {{2, first, nullptr}, {2, second, nullptr}};
  ASSERT_TRUE(table.fillFromGroups({2, groups}));
  ASSERT_EQ(table.count(), 4u);
  // The table is ordered by item first and by group second: colour, grey, color, gray. Each find
  // must return the index at which the entry stands.
  const std::pair<int64_t, uint32_t> order[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (uint64_t i = 0; i < 4; ++i) {
    EXPECT_EQ(table.at(i).group, order[i].first) << i;
    EXPECT_EQ(table.at(i).item, order[i].second) << i;
    ASSERT_EQ(table.find(order[i].first, order[i].second, &position), 1);
    EXPECT_EQ(position, i);
  }
  EXPECT_EQ(std::u16string(table.at(1).text), u"grey");
  EXPECT_EQ(table.find(2, 0, &position), 0);

  // Both pairs have item 3, so the group decides and -1 sorts before 7; groups are compared as
  // signed numbers.
  const ReplacementPair pairs[] = {{7, 3, u"seven", 0}, {-1, 3, u"minus", 3}};
  ASSERT_TRUE(table.fillFromPairs(pairs, 2));
  ASSERT_EQ(table.count(), 2u) << "a fill replaces the content";
  EXPECT_EQ(table.at(0).group, -1);
  EXPECT_EQ(std::u16string(table.at(0).text), u"min") << "copied with its given length";
  EXPECT_EQ(table.at(1).length, 5u) << "length 0 takes the text's own";
  const ReplacementPair nullText[] = {{0, 0, nullptr, 1}};
  EXPECT_FALSE(table.fillFromPairs(nullText, 1));
  // Clearing gives the storage back too, hence a capacity of 0 and not just a count of 0.
  table.clear();
  EXPECT_EQ(table.count(), 0u);
  EXPECT_EQ(table.capacity(), 0u);
}

}  // namespace
