// The reader of the open Japanese dictionary inside mozc-server, over small data sets written in
// its layout by tests/support/OpenDictionaryImages: every kind of token and spelling code, the
// connection matrix at both resolutions, the data set found inside an executable, and the refusal
// of damaged, truncated and foreign data.
#include "cjk/OpenJapaneseDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cjk/Utf16Text.h"
#include "support/Bytes.h"
#include "support/OpenDictionaryImages.h"

namespace openjapanesedictionarytest {
namespace {

using test::bytes;
using test::ClassForm;
using test::OpenDictionarySpec;
using test::OpenTokenSpec;
using test::SpellingForm;

using Chunks = std::vector<std::pair<std::string, std::string>>;

// Builds small data sets from specs, passes their bytes to the reader and compares what comes out
// with the values that went in. Specs describe tokens, chunksOf puts them beside a version, a
// connection matrix and phrase edge costs, and the support code lays the chunks out as one file.
// The refusal cases damage either one chunk before the file is assembled or the finished file,
// depending on which check they are meant to reach. The view returned here does not own its bytes,
// so the string must outlive it.
std::span<const uint8_t> asBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A matrix of `size` ids whose costs differ from row to row and column to column, a multiple
// of `resolution`, with the last id connecting to nothing.
std::vector<int16_t> sampleCosts(uint16_t size, uint16_t resolution) {
  std::vector<int16_t> costs(size_t{size} * size);
  for (uint16_t r = 0; r < size; ++r) {
    for (uint16_t l = 0; l < size; ++l) {
      // The row and column factors differ, so a transposed matrix would not compare equal. Row 1,
      // column 1 gives 20, a multiple of 5, so its cost is 1 + 1 = 2; row 0, column 1 gives 13 and
      // takes the default 40. The remainder by 200 keeps unscaled costs below 255, which means no
      // connection in the byte form.
      int cost = (r * 7 + l * 13) % 5 == 0 ? (r + l) % 200 : 40;
      if (r + 1 == size || l + 1 == size) cost = 30000;
      // The no-connection value 30000 is a marker and is not scaled; at resolution 4 an ordinary
      // 40 becomes 160.
      costs[size_t{r} * size + l] = static_cast<int16_t>(cost == 30000 ? cost : cost * resolution);
    }
  }
  return costs;
}

// The phrase edge costs of `classes` classes: class c begins a phrase at 3c - 5 (the first ones
// below zero) and ends one at 7000 - c.
cjktable::PhraseEdgeCosts sampleEdge(uint16_t c) {
  // Class 0 gives -5 and 7000, class 1 gives -2 and 6999, so a shift by one class or a swap of
  // start and end shows up.
  return {static_cast<int16_t>(3 * c - 5), static_cast<int16_t>(7000 - c)};
}

// Writes 4 bytes for each class, start before end and the low byte of each first. The cast to
// unsigned makes the shift well behaved for negative costs: -5 is 0xFFFB and is written as FB FF.
std::string phraseEdgeChunk(uint16_t classes) {
  std::string chunk;
  for (uint16_t c = 0; c < classes; ++c) {
    const cjktable::PhraseEdgeCosts edge = sampleEdge(c);
    for (int16_t cost : {edge.start, edge.end}) {
      chunk += static_cast<char>(static_cast<uint16_t>(cost) & 0xFF);
      chunk += static_cast<char>(static_cast<uint16_t>(cost) >> 8);
    }
  }
  return chunk;
}

// The matrix and the phrase edge costs are given the same number of classes, since the reader
// refuses a set where they differ. matrixSize must also be above the class ids in the spec, or the
// tokens are refused as outside the matrix.
Chunks chunksOf(const OpenDictionarySpec& spec, uint16_t matrixSize,
                const std::string& version = "24.11.oss") {
  return {{"version", version},
          {"conn", test::openConnectionChunk(matrixSize, sampleCosts(matrixSize, 1))},
          {"dict", test::openDictionaryChunk(spec)},
          {"bdry", phraseEdgeChunk(matrixSize)}};
}

std::string tokenText(const cjktable::OpenDictionaryToken& token) {
  return token.surface + " " + std::to_string(token.leftId) + "/" + std::to_string(token.rightId) +
         " " + std::to_string(token.cost) + (token.correction ? " correction" : "");
}

// Tokens of one reading keep the order in which the reader gave them, so the comparisons also
// check that order.
std::map<std::string, std::vector<std::string>> byReading(
    const std::vector<cjktable::OpenDictionaryToken>& tokens) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& token : tokens) out[token.reading].push_back(tokenText(token));
  return out;
}

OpenTokenSpec token(std::string surface, uint16_t left, uint16_t right, uint16_t cost,
                    ClassForm classes, SpellingForm spelling) {
  // Flags that are not parameters, such as oneByteCost, crammed and correction, keep their
  // defaults; callers set them on the returned spec.
  OpenTokenSpec spec;
  spec.surface = std::move(surface);
  spec.leftId = left;
  spec.rightId = right;
  spec.cost = cost;
  spec.classes = classes;
  spec.spelling = spelling;
  return spec;
}

// Every way a token stores its classes, cost and spelling, and every code of the spellings and
// readings; 66,000 more spellings push the ids of the longest past 16 bits.
OpenDictionarySpec everyKindOfToken() {
  OpenDictionarySpec spec;
  // The kFrequent tokens below use exactly these two pairs of left and right ids.
  spec.frequentClasses = {{5, 6}, {421, 77}};
  const auto add = [&](std::string reading, std::vector<OpenTokenSpec> tokens) {
    spec.readings.push_back({std::move(reading), std::move(tokens), {}});
  };
  // 0x1500 is 5376 and its low byte is zero, so a cost stored as one byte can still give it back
  // whole.
  OpenTokenSpec shortCost =
      token("端", 300, 300, 0x1500, ClassForm::kSameIds, SpellingForm::kStored);
  shortCost.oneByteCost = true;
  // The order matters. 箸 takes its classes from 橋 just before it, and the last ハシ takes its
  // spelling from the ハシ before it while having classes of its own.
  add("はし",
      {token("橋", 0x1A5, 0x2B6, 4516, ClassForm::kFull, SpellingForm::kStored),
       token("箸", 0x1A5, 0x2B6, 4714, ClassForm::kAsPrevious, SpellingForm::kStored), shortCost,
       token("はし", 421, 77, 3000, ClassForm::kFrequent, SpellingForm::kReading),
       token("ハシ", 5, 6, 6000, ClassForm::kFrequent, SpellingForm::kKatakana),
       token("ハシ", 301, 301, 100, ClassForm::kSameIds, SpellingForm::kAsPrevious)});
  add("ゔぁいおりん",
      {token("ヴァイオリン", 7, 7, 5000, ClassForm::kSameIds, SpellingForm::kKatakana)});
  // The katakana form turns いす into イス but leaves the iteration mark ゞ as it is, so the expected
  // surface mixes the two scripts.
  add("いすゞ", {token("イスゞ", 8, 9, 7000, ClassForm::kFull, SpellingForm::kKatakana)});
  OpenTokenSpec crammed =
      token("東京都庁舎前駅前", 5, 6, 9000, ClassForm::kFrequent, SpellingForm::kStored);
  crammed.crammed = true;
  add("とうきょうとちょうしゃまええき",
      {token("東京都庁舎前駅", 2, 2, 8000, ClassForm::kSameIds, SpellingForm::kStored), crammed});
  OpenTokenSpec correction =
      token("雰囲気", 10, 10, 4000, ClassForm::kSameIds, SpellingForm::kStored);
  correction.correction = true;
  add("ふいんき", {correction});
  add("らーめん", {token("ラーメン", 11, 11, 3500, ClassForm::kSameIds, SpellingForm::kKatakana)});
  add("abcxyz", {token("ABCxyz", 12, 12, 6500, ClassForm::kSameIds, SpellingForm::kStored)});
  std::vector<OpenTokenSpec> symbols;
  // The surfaces are spread over distant parts of Unicode. The ideographic space is U+3000 and 𠀀
  // is U+20000, both with a zero low byte, and the last three characters lie beyond the BMP.
  for (const char* surface : {"丼", "龍", "ヽ", "é", "　", "€", "𠮷", "𠀀", "😀"}) {
    symbols.push_back(token(surface, 13, 13, 100, ClassForm::kSameIds, SpellingForm::kStored));
  }
  add("きごう", symbols);
  // The quotient and remainder by 256 make each pair of characters unique. The last one, i =
  // 65999, gives 257 and 207, that is U+4F01 and U+4ECF.
  for (char32_t i = 0; i < 66000; ++i) {
    std::string pair;
    for (char32_t code : {0x4E00 + i / 256, 0x4E00 + i % 256}) cjktable::appendUtf8(pair, code);
    spec.moreSurfaces.push_back(pair);
  }
  return spec;
}

TEST(OpenJapaneseDictionaryTest, ReadsEveryKindOfToken) {
  // The matrix needs 700 ids because the largest class used is 0x2B6, which is 694.
  const std::string file =
      test::embedInExecutable(test::openDataSet(chunksOf(everyKindOfToken(), 700)));
  cjktable::OpenDictionary dictionary;
  std::string error;
  ASSERT_TRUE(cjktable::readOpenDictionary(asBytes(file), &dictionary, error)) << error;
  EXPECT_EQ(dictionary.readings, 8u);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"はし",
       {"橋 421/694 4516", "箸 421/694 4714", "端 300/300 5376", "はし 421/77 3000",
        "ハシ 5/6 6000", "ハシ 301/301 100"}},
      {"ゔぁいおりん", {"ヴァイオリン 7/7 5000"}},
      {"いすゞ", {"イスゞ 8/9 7000"}},
      {"とうきょうとちょうしゃまええき", {"東京都庁舎前駅 2/2 8000", "東京都庁舎前駅前 5/6 9000"}},
      {"ふいんき", {"雰囲気 10/10 4000 correction"}},
      {"らーめん", {"ラーメン 11/11 3500"}},
      {"abcxyz", {"ABCxyz 12/12 6500"}},
      {"きごう",
       {"丼 13/13 100", "龍 13/13 100", "ヽ 13/13 100", "é 13/13 100", "　 13/13 100",
        "€ 13/13 100", "𠮷 13/13 100", "𠀀 13/13 100", "😀 13/13 100"}},
  };
  const auto read = byReading(dictionary.tokens);
  for (const auto& [reading, tokens] : expected) {
    SCOPED_TRACE(reading);
    ASSERT_EQ(read.count(reading), 1u);
    EXPECT_EQ(read.at(reading), tokens);
  }
  // Equal sizes rule out extra readings, so the 66,000 added spellings must not appear as tokens
  // of their own.
  EXPECT_EQ(read.size(), expected.size());
  EXPECT_EQ(dictionary.connections.rights, 700);
  EXPECT_EQ(dictionary.connections.costs, sampleCosts(700, 1));
  ASSERT_EQ(dictionary.phraseEdges.size(), 700u);
  // The first two classes have start costs below zero, which checks the sign, and 699 is the last
  // entry.
  for (uint16_t c : {0, 1, 699}) {
    EXPECT_EQ(dictionary.phraseEdges[c].start, sampleEdge(c).start) << c;
    EXPECT_EQ(dictionary.phraseEdges[c].end, sampleEdge(c).end) << c;
  }
}

TEST(OpenJapaneseDictionaryTest, ConnectionMatrixAtEitherResolution) {
  struct Case {
    const char* shows;
    uint16_t size;
    uint16_t resolution;
  };
  const Case cases[] = {
      {"an odd size pads the default costs", 11, 1},
      {"more than 256 ids take two words of chunk bits", 300, 1},
      {"byte costs are scaled, 255 is no connection", 37, 4},
  };
  OpenDictionarySpec spec;
  // The token uses class 1, which is inside even the smallest matrix below, so only the matrix
  // varies between the cases.
  spec.readings.push_back(
      {"えき", {token("駅", 1, 1, 0, ClassForm::kSameIds, SpellingForm::kStored)}, {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    const std::vector<int16_t> costs = sampleCosts(c.size, c.resolution);
    // The dictionary comes before the matrix here, the reverse of chunksOf, so the reader cannot
    // depend on the order of the chunks.
    const std::string file =
        test::openDataSet({{"version", "24.11.oss"},
                           {"dict", test::openDictionaryChunk(spec)},
                           {"conn", test::openConnectionChunk(c.size, costs, c.resolution)},
                           {"bdry", phraseEdgeChunk(c.size)}});
    cjktable::OpenDictionary dictionary;
    std::string error;
    ASSERT_TRUE(cjktable::readOpenDictionary(asBytes(file), &dictionary, error)) << error;
    EXPECT_EQ(dictionary.connections.rights, c.size);
    EXPECT_EQ(dictionary.connections.lefts, c.size);
    EXPECT_EQ(dictionary.connections.costs, costs);
    // The last id joins nothing. In the byte-cost case this shows that 255 comes back as the full
    // no-connection value and not as 255 * 4 = 1020.
    EXPECT_EQ(dictionary.connections.cost(c.size - 1, 0), cjktable::kNoConnection);
  }
}

// The small data set the refusals start from.
OpenDictionarySpec smallSpec() {
  OpenDictionarySpec spec;
  spec.frequentClasses = {{1, 2}};
  spec.readings.push_back(
      {"えき", {token("駅", 3, 3, 0, ClassForm::kFull, SpellingForm::kStored)}, {}});
  spec.readings.push_back(
      {"はし", {token("橋", 1, 2, 4516, ClassForm::kFrequent, SpellingForm::kStored)}, {}});
  return spec;
}

// Adds a reading whose token bytes are given literally, which allows token data that a spec of
// well-formed tokens would not describe. The matrix has 12 classes, so ids from 12 up are outside
// it.
std::string withRawReading(const std::string& raw, OpenDictionarySpec spec = smallSpec()) {
  spec.readings.push_back({"きょう", {}, raw});
  return test::openDataSet(chunksOf(spec, 12));
}

// The change is made before the file is assembled around the chunk, so the refusal comes from the
// reader of that chunk and not from the checksum. A name that matches no chunk leaves the data set
// unchanged.
std::string withChunk(const std::string& name, const std::function<void(std::string&)>& change) {
  Chunks chunks = chunksOf(smallSpec(), 12);
  for (auto& [chunkName, bytes] : chunks) {
    if (chunkName == name) change(bytes);
  }
  return test::openDataSet(chunks);
}

// Edits the finished file, so its magic, footer and checksum are what gets tested, unless the
// change signs the data again.
std::string changed(const std::function<void(std::string&)>& change) {
  std::string file = test::openDataSet(chunksOf(smallSpec(), 12));
  change(file);
  return file;
}

TEST(OpenJapaneseDictionaryTest, RefusesDamagedTruncatedAndForeignData) {
  struct Case {
    const char* shows;
    std::string file;
    const char* message;
  };
  OpenDictionarySpec noClasses = smallSpec();
  noClasses.withPosTable = false;
  OpenDictionarySpec fewClasses = smallSpec();
  fewClasses.posTableEntries = 4;
  // Only four entries are kept, so the raw token in the frequent-class case below names one that
  // is not there.
  OpenDictionarySpec badSpelling = smallSpec();
  badSpelling.rawSurfaces = {"\xFE\x41"};
  test::OpenLayout pastMetadata = test::layOutChunks(chunksOf(smallSpec(), 12));
  // The last chunk's entry claims 200 more bytes than were laid out, which makes it reach past the
  // chunks of the image.
  pastMetadata.entries.back().size += 200;
  const Case cases[] = {
      {"no magic", changed([](std::string& f) { f[0] = 'X'; }), "magic is missing"},
      {"a changed byte", changed([](std::string& f) { f[f.size() / 2] ^= 0x20; }), "SHA-1"},
      {"the last byte cut off", changed([](std::string& f) { f.pop_back(); }), "no footer"},
      {"cut in half", changed([](std::string& f) { f.resize(f.size() / 2); }), "no footer"},
      {"a size one too large", changed([](std::string& f) { f.back() += 1; }), "no footer"},
      {"metadata larger than the data set", changed([](std::string& f) {
         f[f.size() - 32] = 0x7F;  // the metadata size's fifth byte
         // Without signing again, the checksum would refuse the file first and the metadata size
         // would never be looked at.
         test::resignDataSet(f);
       }),
       "metadata size"},
      {"a chunk past the metadata", test::openDataSet(pastMetadata), "outside the image's chunks"},
      {"another engine version", test::openDataSet(chunksOf(smallSpec(), 12, "25.3.oss")),
       "not engine version 24"},
      {"no version",
       test::openDataSet({{"conn", test::openConnectionChunk(12, sampleCosts(12, 1))},
                          {"dict", test::openDictionaryChunk(smallSpec())}}),
       "names no version"},
      {"no dictionary",
       test::openDataSet(
           {{"version", "24.11.oss"}, {"conn", test::openConnectionChunk(12, sampleCosts(12, 1))}}),
       "no dictionary"},
      {"a foreign dictionary magic", withChunk("dict", [](std::string& b) { b[0] ^= 1; }),
       "not a dictionary of this layout"},
      {"no frequent classes", test::openDataSet(chunksOf(noClasses, 12)), "lacks"},
      {"a reading trie that is no tree",
       withChunk("dict", [](std::string& b) { b[test::kReadingLoudsOffset] = 0; }), "reading trie"},
      {"a spelling not in the code", test::openDataSet(chunksOf(badSpelling, 12)),
       "not in the spelling code"},
      {"a dictionary chunk cut short", withChunk("dict", [](std::string& b) { b.resize(60); }),
       "a dictionary section runs past the chunk"},
      {"a token without an end", withRawReading(bytes({0x09, 0x05, 0x00, 0x10, 0x00})),
       "runs past its element"},
      {"a first token as the previous", withRawReading(bytes({0x8D, 0x10, 0x00})),
       "no previous token"},
      {"a frequent class not listed", withRawReading(bytes({0x81, 0x07, 0x10, 0x00}), fewClasses),
       "missing frequent class"},
      {"a spelling id past the trie",
       withRawReading(bytes({0x88, 0x05, 0x00, 0x10, 0x00, 0xFF, 0xFF, 0x00})), "missing spelling"},
      {"a class outside the matrix", withRawReading(bytes({0x89, 0x14, 0x00, 0x10, 0x00})),
       "outside the connection matrix"},
      {"a foreign matrix magic", withChunk("conn", [](std::string& b) { b[0] ^= 1; }),
       "not a connection matrix"},
      {"a matrix of more classes than a token can name",
       withChunk("conn", [](std::string& b) { b[5] = 0x20; }), "larger than 4096 x 4096"},
      {"a matrix cut short", withChunk("conn", [](std::string& b) { b.resize(b.size() / 2); }),
       "runs past the chunk"},
      {"a matrix longer than its rows",
       withChunk("conn", [](std::string& b) { b += std::string(4, '\0'); }),
       "bytes before its chunk"},
      {"no phrase edge costs",
       test::openDataSet({{"version", "24.11.oss"},
                          {"conn", test::openConnectionChunk(12, sampleCosts(12, 1))},
                          {"dict", test::openDictionaryChunk(smallSpec())}}),
       "phrase edge costs (\"bdry\")"},
      {"phrase edge costs for fewer classes than the matrix's",
       withChunk("bdry", [](std::string& b) { b.resize(b.size() - 4); }),
       "not 4 for each of the matrix's 12 classes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    cjktable::OpenDictionary dictionary;
    // A marker value the reader would not produce from these sets; finding it afterwards shows
    // that a refusal did not write into the caller's dictionary.
    dictionary.readings = 99;
    std::string error;
    EXPECT_FALSE(cjktable::readOpenDictionary(asBytes(c.file), &dictionary, error));
    // The message is checked as well as the failure, since a file refused for some other reason
    // would otherwise pass for the case being shown.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(dictionary.readings, 99u) << "a refused data set leaves the result as it was";
  }
}

// The start of the input joins each class at its join from the start of the sentence and a share
// of the class's phrase start cost; a class the start never joins stays so, a join never comes to
// mean "no connection", and the other rows stay as they were.
TEST(OpenJapaneseDictionaryTest, PhraseStartCostsJoinTheStartOfTheInput) {
  cjktable::ConnectionMatrix joins;
  joins.rights = joins.lefts = 5;
  joins.costs.assign(25, 700);
  // Row 0 holds the joins from the start of the sentence, and the other four rows stay at 700.
  // Each column is a case: class 0, an ordinary cost, no connection, a cost just under the limit,
  // and one whose start cost is negative.
  const std::vector<int16_t> start = {0, 1021, cjktable::kNoConnection, 29990, 3000};
  std::copy(start.begin(), start.end(), joins.costs.begin());
  const std::vector<cjktable::PhraseEdgeCosts> edges = {
      {9000, 9000}, {2499, 214}, {4000, 0}, {4000, 0}, {-2000, 0}};
  const cjktable::ConnectionMatrix before = joins;
  // Four entries for five classes must be refused before any cost has been changed.
  EXPECT_FALSE(cjktable::addPhraseStartCosts(
      &joins, std::vector<cjktable::PhraseEdgeCosts>(edges.begin(), edges.end() - 1)));
  EXPECT_EQ(joins.costs, before.costs) << "costs for another number of classes change nothing";
  ASSERT_TRUE(cjktable::addPhraseStartCosts(&joins, edges));
  // The share is rounded to the nearest integer before it is added, so the expected sums are
  // exact.
  const auto share = [](int cost) { return std::lround(cjktable::kPhraseStartShare * cost); };
  // Class 0 stays at 0 despite its start cost of 9000. Class 3 starts at 29990, and its share of
  // 4000 would carry it to 30000 or beyond, so it stops at 29999, one below the no-connection
  // value.
  const std::vector<int16_t> expected = {0, static_cast<int16_t>(1021 + share(2499)),
                                         cjktable::kNoConnection, cjktable::kNoConnection - 1,
                                         static_cast<int16_t>(3000 + share(-2000))};
  EXPECT_EQ(std::vector<int16_t>(joins.costs.begin(), joins.costs.begin() + 5), expected);
  EXPECT_TRUE(std::equal(joins.costs.begin() + 5, joins.costs.end(), before.costs.begin() + 5));
}

TEST(OpenJapaneseDictionaryTest, FileThatCannotBeReadIsNamed) {
  cjktable::OpenDictionary dictionary;
  std::string error;
  EXPECT_FALSE(cjktable::readOpenDictionaryFile("/nonexistent/mozc_server", &dictionary, error));
  EXPECT_NE(error.find("/nonexistent/mozc_server"), std::string::npos) << error;
  // The root directory exists but cannot be read as a file, so a check that the path exists would
  // not be enough to refuse it.
  EXPECT_FALSE(cjktable::readOpenDictionaryFile("/", &dictionary, error));
}

}  // namespace
}  // namespace openjapanesedictionarytest
