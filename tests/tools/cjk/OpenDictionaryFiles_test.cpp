// The token table, connection file and phrase edge costs the build keeps of the open Japanese
// dictionary: written and read back whole, spelling corrections left out, and bad files refused.
#include "cjk/OpenDictionaryFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ZOMTempDir.h"

namespace opendictionaryfilestest {
namespace {

// Builds a four-token dictionary in memory, writes it to a temporary directory with the build's
// writer and reads each of the three files back with its own reader. The sample is made so that
// mistakes show: one token is a correction, one id is the largest 16-bit value, and some costs are
// negative. The refusal tests start from the same sample or from short hand-written tables, and
// check both the failure and the text of the error.
cjktable::OpenDictionary sample() {
  cjktable::OpenDictionary dictionary;
  dictionary.tokens = {{"はし", "橋", 1847, 1847, 4516, false},
                       {"はし", "箸", 1847, 1847, 4714, false},
                       {"ふいんき", "雰囲気", 1847, 1847, 4000, true},
                       {"えき", "駅", 0, 65535, 0, false}};
  dictionary.readings = 3;
  // Two rows of three columns, so that rows and columns cannot trade places unnoticed.
  dictionary.connections.rights = 2;
  dictionary.connections.lefts = 3;
  // Costs are stored row by row, so the cost for right id 1 and left id 1 is at index 1 * 3 + 1 =
  // 4, which is 440.
  dictionary.connections.costs = {0, 1021, -5, 30000, 440, 1598};
  dictionary.phraseEdges = {{0, 0}, {2499, 214}, {-5, 7000}};
  return dictionary;
}

TEST(OpenDictionaryFilesTest, WrittenAndReadBackWithoutCorrections) {
  zomtest::TempDir dir;
  std::string error;
  ASSERT_TRUE(cjktable::writeOpenDictionaryFiles(sample(), dir.path(), error)) << error;
  std::vector<cjktable::OpenDictionaryToken> tokens;
  ASSERT_TRUE(
      cjktable::readOpenDictionaryTokens(dir / cjktable::kOpenDictionaryTokensFile, &tokens, error))
      << error;
  // Four tokens go in and the correction ふいんき is dropped, so えき moves from index 3 to index 2.
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].surface, "箸");
  EXPECT_EQ(tokens[1].cost, 4714);
  EXPECT_EQ(tokens[2].reading, "えき");
  // The largest unsigned 16-bit id has to survive; a signed reading would turn it into -1.
  EXPECT_EQ(tokens[2].rightId, 65535);
  cjktable::ConnectionMatrix matrix;
  ASSERT_TRUE(cjktable::readOpenDictionaryConnections(
      dir / cjktable::kOpenDictionaryConnectionsFile, &matrix, error))
      << error;
  EXPECT_EQ(matrix.rights, 2);
  EXPECT_EQ(matrix.lefts, 3);
  EXPECT_EQ(matrix.costs, sample().connections.costs);
  EXPECT_EQ(matrix.cost(1, 1), 440);
  std::vector<cjktable::PhraseEdgeCosts> edges;
  ASSERT_TRUE(cjktable::readOpenDictionaryPhraseEdges(
      dir / cjktable::kOpenDictionaryPhraseEdgesFile, &edges, error))
      << error;
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(edges[1].start, 2499);
  EXPECT_EQ(edges[1].end, 214);
  EXPECT_EQ(edges[2].start, -5);
  EXPECT_EQ(edges[2].end, 7000);
}

TEST(OpenDictionaryFilesTest, TokenThatTheTableCannotHoldWritesNothing) {
  zomtest::TempDir dir;
  cjktable::OpenDictionary dictionary = sample();
  // A tab separates the fields of the table, so a surface containing one would read back as an
  // extra field. The writer must refuse before it leaves any file behind.
  dictionary.tokens[1].surface = "箸\tはし";
  std::string error;
  EXPECT_FALSE(cjktable::writeOpenDictionaryFiles(dictionary, dir.path(), error));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // The writer does not create the missing directory; it reports that it cannot write.
  EXPECT_FALSE(cjktable::writeOpenDictionaryFiles(sample(), dir / "missing", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(OpenDictionaryFilesTest, BadTablesAndConnectionFilesAreRefused) {
  struct Case {
    const char* shows;
    std::string table;
  };
  const Case cases[] = {
      {"four fields", "はし\t橋\t1847\t1847\n"},
      {"a cost that is no number", "はし\t橋\t1847\t1847\tcheap\n"},
      {"an id past 16 bits", "はし\t橋\t65536\t1847\t4516\n"},
      {"an empty surface", "はし\t\t1847\t1847\t4516\n"},
  };
  zomtest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    std::ofstream(dir / "tokens.tsv", std::ios::trunc) << "えき\t駅\t0\t0\t0\n" << c.table;
    std::vector<cjktable::OpenDictionaryToken> tokens;
    std::string error;
    EXPECT_FALSE(cjktable::readOpenDictionaryTokens(dir / "tokens.tsv", &tokens, error));
    EXPECT_NE(error.find(":2: bad line"), std::string::npos) << error;
  }
  std::string error;
  ASSERT_TRUE(cjktable::writeOpenDictionaryFiles(sample(), dir.path(), error)) << error;
  const auto connections = dir / cjktable::kOpenDictionaryConnectionsFile;
  // The whole file is 4 bytes of header and 2 * 6 bytes of costs, 16 in all; cutting it to 15
  // leaves the last cost with half its bytes.
  std::filesystem::resize_file(connections, 4 + 2 * 6 - 1);
  cjktable::ConnectionMatrix matrix;
  EXPECT_FALSE(cjktable::readOpenDictionaryConnections(connections, &matrix, error));
  EXPECT_NE(error.find("not the size its header gives"), std::string::npos) << error;
  // One field, three fields, a word in place of a number, and 40000, which is past the signed
  // 16-bit maximum of 32767.
  for (const char* line : {"2499\n", "2499\t214\t0\n", "2499\tmany\n", "40000\t214\n"}) {
    SCOPED_TRACE(line);
    std::ofstream(dir / "edges.tsv", std::ios::trunc) << "0\t0\n" << line;
    std::vector<cjktable::PhraseEdgeCosts> edges;
    EXPECT_FALSE(cjktable::readOpenDictionaryPhraseEdges(dir / "edges.tsv", &edges, error));
    EXPECT_NE(error.find(":2: bad line"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace opendictionaryfilestest
