#include "engine/cjk/JapaneseCostTable.h"

#include <gtest/gtest.h>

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
  ConnectionMatrix matrix;
  matrix.rights = matrix.lefts = 3;
  matrix.costs = {0,  100, 900,  //
                  50, 700, 200,  //
                  10, 300, 300};
  return matrix;
}

const std::map<std::u16string, uint32_t> kEntries = {
    {u"橋", 1}, {u"箸", 2}, {u"を", 3}, {u"端", 4}};

std::vector<JapaneseToken> smallTokens() {
  return {{u"はし", u"橋", 1, 1, 4516}, {u"はし", u"箸", 1, 1, 4714},   {u"を", u"を", 2, 2, 100},
          {u"はし", u"橋", 1, 1, 5000}, {u"きょう", u"橋", 1, 1, 9000}, {u"はし", u"走", 1, 1, 10}};
}

std::string image(const std::vector<JapaneseToken>& tokens) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(cjktable::writeJapaneseCostTable(smallMatrix(), tokens, kEntries, 4, &bytes, error))
      << error;
  return {bytes.begin(), bytes.end()};
}

class JapaneseCostTableTest : public testing::Test {
 protected:
  EngineResult mapImage(const std::string& bytes) {
    return table_.map(dir_.write("jpnjp_KN.cost", bytes).c_str());
  }
  std::vector<JapaneseWordClass> classes(uint32_t entry, const std::u16string& reading) const {
    JapaneseWordClass out[4];
    const size_t n = table_.wordClasses(entry, reading.data(), reading.size(), out, 4);
    return {out, out + n};
  }

  test::TempDir dir_;
  JapaneseCostTable table_;
};

TEST_F(JapaneseCostTableTest, EveryJoinReadsBackAsTheMatrixGivesIt) {
  ASSERT_EQ(mapImage(image(smallTokens())), kResultSuccess);
  const ConnectionMatrix matrix = smallMatrix();
  for (uint16_t r = 0; r < 3; ++r) {
    for (uint16_t l = 0; l < 3; ++l) EXPECT_EQ(table_.joinCost(r, l), matrix.cost(r, l)) << r << l;
  }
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

TEST_F(JapaneseCostTableTest, ADamagedFileIsRefusedAndLeavesTheTableUnloaded) {
  const std::string good = image(smallTokens());
  std::string foreign = good;
  foreign[0] = 'X';
  std::string version = good;
  version[4] = 2;
  std::string sizes = good;
  sizes[16] = static_cast<char>(sizes[16] + 1);  // one join more than the file holds
  struct Case {
    const char* what;
    std::string bytes;
    EngineResult result;
  };
  const Case cases[] = {
      {"empty", "", kResultBadMagic},
      {"foreign", foreign, kResultBadMagic},
      {"another version", version, kResultWrongFileVersion},
      {"truncated", good.substr(0, good.size() - 1), kResultBadFileHeader},
      {"a size the file cannot hold", sizes, kResultBadFileHeader},
      {"bytes beyond the last word", good + "x", kResultBadFileHeader},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapImage(c.bytes), c.result) << c.what;
    EXPECT_FALSE(table_.loaded()) << c.what;
    EXPECT_EQ(table_.joinCost(1, 2), kJapaneseInvalidJoin) << c.what;
    EXPECT_TRUE(classes(1, u"はし").empty()) << c.what;
  }
  EXPECT_EQ(table_.map((dir_.path() / "missing").c_str()), kResultFileOpenFailed);
}

TEST(JapaneseCostTableWriterTest, RefusesAClassBeyondTheMatrix) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(cjktable::writeJapaneseCostTable(smallMatrix(), {{u"はし", u"橋", 1, 3, 10}},
                                                kEntries, 4, &bytes, error));
  EXPECT_NE(error.find("class"), std::string::npos);
}

}  // namespace
