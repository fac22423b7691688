/*
 * Writes a tiny Japanese cost table with the writer, maps the file through the engine's reader and
 * checks that the answers match what went in. The shared matrix, tokens and entry numbers become
 * one byte image, which the fixture saves to a temporary directory and maps. The read tests then
 * ask for join costs and word classes. The refusal test alters single header fields or the length
 * of a good image and expects a result code, a reason and an empty table. A last test gives the
 * writer itself a token it must reject.
 */
#include "engine/cjk/JapaneseCostTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cjk/JapaneseCostTableWriter.h"
#include "support/TempDir.h"

namespace {

using cjktable::ConnectionMatrix;
using cjktable::JapaneseToken;

// Three classes: 0 the edges, 1 nouns, 2 particles. Most joins of a row cost its commonest value.
ConnectionMatrix smallMatrix() {
  // Costs lie row by row, the right class of the earlier word choosing the row and the left class
  // of the next word the column: cost(1, 2) is costs[1 * 3 + 2], which is 200.
  ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 3;
  matrix.costs = {0,  100, 900,  //
                  50, 700, 200,  //
                  10, 300, 300};
  return matrix;
}

// The fingerprint of the dictionary the entries number, as the table records it.
constexpr uint32_t kFingerprint = 0x6A706E31;

// 端 is numbered but has no token below, which gives the tests a valid entry with no classes.
const std::map<std::u16string, uint32_t> kEntries = {
    {u"橋", 1}, {u"箸", 2}, {u"を", 3}, {u"端", 4}};

// 橋 appears twice under はし with the same classes, so only the cheaper 4516 may survive over 5000,
// and once more under きょう. 走 has no number in kEntries; the writer must still succeed with it
// present.
std::vector<JapaneseToken> smallTokens() {
  return {{u"はし", u"橋", 1, 1, 4516}, {u"はし", u"箸", 1, 1, 4714},   {u"を", u"を", 2, 2, 100},
          {u"はし", u"橋", 1, 1, 5000}, {u"きょう", u"橋", 1, 1, 9000}, {u"はし", u"走", 1, 1, 10}};
}

// A failed write is only recorded here, not fatal, so the mapping assertion of the calling test is
// what stops it.
std::string image(const std::vector<JapaneseToken>& tokens) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(cjktable::writeJapaneseCostTable(smallMatrix(), tokens, kEntries, 4, kFingerprint,
                                               &bytes, error))
      << error;
  return {bytes.begin(), bytes.end()};
}

class JapaneseCostTableTest : public testing::Test {
 protected:
  EngineResult mapImage(const std::string& bytes) {
    return table_.map(dir_.write("jpnjp_KN.cost", bytes).c_str(), kFingerprint);
  }
  // The buffer takes four classes, and the returned count is used as its end, so it must not
  // exceed the capacity passed.
  std::vector<JapaneseWordClass> classes(uint32_t entry, const std::u16string& reading) const {
    JapaneseWordClass out[4];
    const size_t n = table_.wordClasses(entry, reading.data(), reading.size(), out, 4);
    return {out, out + n};
  }

  test::TempDir dir_;
  // Declared after dir_, so it is destroyed first, before the directory its file lies in.
  JapaneseCostTable table_;
};

TEST_F(JapaneseCostTableTest, EveryJoinReadsBackAsTheMatrixGivesIt) {
  ASSERT_EQ(mapImage(image(smallTokens())), kResultSuccess);
  const ConnectionMatrix matrix = smallMatrix();
  for (uint16_t r = 0; r < 3; ++r) {
    // Row 2 holds 300 twice while rows 0 and 1 repeat no value, so both kinds of row are read
    // back.
    for (uint16_t l = 0; l < 3; ++l) EXPECT_EQ(table_.joinCost(r, l), matrix.cost(r, l)) << r << l;
  }
  // Class 3 is the first one past the matrix; each side is tried alone so that both bounds are
  // checked.
  EXPECT_EQ(table_.joinCost(3, 0), kJapaneseInvalidJoin);
  EXPECT_EQ(table_.joinCost(0, 3), kJapaneseInvalidJoin);
}

TEST_F(JapaneseCostTableTest, AWordHasTheClassesOfItsOwnReadingOnly) {
  ASSERT_EQ(mapImage(image(smallTokens())), kResultSuccess);
  struct Case {
    const char* what;
    uint32_t entry;
    std::u16string reading;
    std::vector<int32_t> costs;
  };
  const Case cases[] = {
      {"the cheaper of two tokens of one class", 1, u"はし", {4516}},
      {"another reading of the same spelling", 1, u"きょう", {9000}},
      {"a reading the word lacks", 1, u"はじ", {}},
      {"a word without tokens", 4, u"はし", {}},
      {"an entry beyond the dictionary", 9, u"はし", {}},
      {"an entry of its own", 2, u"はし", {4714}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> costs;
    for (const JapaneseWordClass& k : classes(c.entry, c.reading)) costs.push_back(k.cost);
    EXPECT_EQ(costs, c.costs) << c.what;
  }
  const std::vector<JapaneseWordClass> particle = classes(3, u"を");
  ASSERT_EQ(particle.size(), 1u);
  EXPECT_EQ(particle[0].left, 2);
  EXPECT_EQ(particle[0].right, 2);
}

// What bounds a word's cost before its reading is known: the classes of every reading it has, so
// each reading's classes are among them; none for a word without tokens or beyond the dictionary.
TEST_F(JapaneseCostTableTest, AWordUnderAnyReadingHasTheClassesOfEachOfItsReadings) {
  ASSERT_EQ(mapImage(image(smallTokens())), kResultSuccess);
  // The costs are sorted because the test does not depend on the order of the classes. The
  // capacity must stay within the eight slots of out.
  const auto anyReading = [&](uint32_t entry, size_t capacity) {
    JapaneseWordClass out[8];
    std::vector<int32_t> costs;
    const size_t n = table_.wordClassesOfAnyReading(entry, out, capacity);
    for (size_t k = 0; k < n; ++k) costs.push_back(out[k].cost);
    std::sort(costs.begin(), costs.end());
    return costs;
  };
  // Both readings of 橋 share one class pair, yet 4516 and 9000 both come back: tokens merge within
  // a reading, not across readings. The 5000 token is gone, as it lost to 4516 under はし.
  EXPECT_EQ(anyReading(1, 8), (std::vector<int32_t>{4516, 9000}));
  EXPECT_EQ(anyReading(2, 8), (std::vector<int32_t>{4714}));
  EXPECT_EQ(anyReading(1, 1).size(), 1u) << "at most the capacity";
  EXPECT_TRUE(anyReading(4, 8).empty()) << "a word without tokens";
  EXPECT_TRUE(anyReading(9, 8).empty()) << "an entry beyond the dictionary";
}

// A u32 of the header replaced.
std::string withField(std::string bytes, size_t offset, uint32_t value) {
  // Least significant byte first, so the value 3 at offset 4 becomes the bytes 3, 0, 0, 0.
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

// A table that cannot serve the running engine is refused whole: its costs would rank words by
// another weight, or give words of another dictionary's numbering another word's costs.
TEST_F(JapaneseCostTableTest, ADamagedOrForeignFileIsRefusedAndLeavesTheTableUnloaded) {
  const std::string good = image(smallTokens());
  std::string foreign = good;
  foreign[0] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
    EngineResult result;
    const char* why;
  };
  // Each case keeps the fields before the damaged one intact, so that the expected reason is the
  // one reached. The header cut at 20 bytes still has its magic, version, count weight and
  // fingerprint, and so fails on sizes. One byte too few and one too many are both refused: the
  // length must match exactly. The join count is read from its lowest byte alone, which is enough
  // for a matrix of nine joins.
  const Case cases[] = {
      {"empty", "", kResultBadMagic, "not a cost table"},
      {"foreign magic", foreign, kResultBadMagic, "not a cost table"},
      {"magic alone", good.substr(0, 4), kResultBadMagic, "not a cost table"},
      {"the old version", withField(good, 4, 1), kResultWrongFileVersion, "another version"},
      {"a newer version", withField(good, 4, 3), kResultWrongFileVersion, "another version"},
      {"costs baked with another count weight", withField(good, 8, kJapaneseRecordedCountCost + 1),
       kResultBadFileHeader, "costs baked with another count weight"},
      {"another dictionary's entries", withField(good, 12, kFingerprint ^ 1), kResultBadFileHeader,
       "words indexed by another dictionary"},
      {"a header cut short", good.substr(0, 20), kResultBadFileHeader,
       "sizes the file cannot hold"},
      {"truncated", good.substr(0, good.size() - 1), kResultBadFileHeader,
       "sizes the file cannot hold"},
      {"one join more than the file holds", withField(good, 24, 1 + good[24]), kResultBadFileHeader,
       "sizes the file cannot hold"},
      {"bytes beyond the last word", good + "x", kResultBadFileHeader,
       "sizes the file cannot hold"},
  };
  // Zero is the number of an unloaded table, so the first good mapping differs from it as well.
  uint64_t mapping = 0;
  for (const Case& c : cases) {
    // A table that served before is given up by the refused one. Each mapping has a number of its
    // own, which the caches of the table's answers are kept by.
    ASSERT_EQ(mapImage(good), kResultSuccess) << c.what;
    EXPECT_NE(table_.mapping(), 0u) << c.what;
    EXPECT_NE(table_.mapping(), mapping) << c.what;
    mapping = table_.mapping();
    const char* why = "";
    EXPECT_EQ(table_.map(dir_.write("jpnjp_KN.cost", c.bytes).c_str(), kFingerprint, &why),
              c.result)
        << c.what;
    EXPECT_STREQ(why, c.why) << c.what;
    EXPECT_FALSE(table_.loaded()) << c.what;
    EXPECT_EQ(table_.mapping(), 0u) << c.what;
    // The good table mapped just before would answer 200 here, so this shows that nothing of it is
    // still served.
    EXPECT_EQ(table_.joinCost(1, 2), kJapaneseInvalidJoin) << c.what;
    EXPECT_TRUE(classes(1, u"はし").empty()) << c.what;
  }
  EXPECT_EQ(table_.map((dir_.path() / "missing").c_str(), kFingerprint), kResultFileOpenFailed);
  // Here the file is untouched and the caller's fingerprint differs, the reverse of the altered
  // header field above.
  EXPECT_EQ(table_.map(dir_.write("jpnjp_KN.cost", good).c_str(), kFingerprint + 1),
            kResultBadFileHeader)
      << "a good file of another dictionary";
  // The same object must map a good file again after all the refusals.
  EXPECT_EQ(mapImage(good), kResultSuccess);
  EXPECT_EQ(table_.joinCost(1, 2), 200);
}

// The matrix has classes 0 to 2, so a token of class 3 would index past it. 橋 is a numbered entry,
// which leaves the class as the reason to refuse, and the error text must name it.
TEST(JapaneseCostTableWriterTest, RefusesAClassBeyondTheMatrix) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(cjktable::writeJapaneseCostTable(smallMatrix(), {{u"はし", u"橋", 1, 3, 10}},
                                                kEntries, 4, kFingerprint, &bytes, error));
  EXPECT_NE(error.find("class"), std::string::npos);
}

}  // namespace
