/*
 * Checks how link files are read: a header followed by pairs of word ids that can be searched from
 * either side. The tests build an image with the project's writer, in some cases alter its bytes,
 * store it in a temporary directory and load it by path into a reader or a list of readers.
 * Results are compared as plain numbers: 1 is success, 3 an absent id, 13 a refused argument and
 * 15 a reader or list with nothing loaded. A test may load several files into its one reader, and
 * what a lookup then sees depends on the latest load, failed or not.
 */
#include "engine/context/LinkDataReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/LinkFileWriter.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

using linkfile::LinkFileContents;
using linkfile::LinkPair;

// Shorthands for word ids of dictionaries 3, 2 and 11. In the pairs below, ids of dictionary 3 are
// the forward keys and the others are the values.
constexpr WordId sms(uint32_t index) { return makeWordId(index, 3); }
constexpr WordId us(uint32_t index) { return makeWordId(index, 2); }
constexpr WordId usPhrase(uint32_t index) { return makeWordId(index, 11); }

LinkFileContents sample() {
  LinkFileContents contents;
  contents.kind = 7;
  contents.header[0] = 0x01020304;
  contents.header[1] = 5;
  contents.header[2] = 0xFFFFFFFF;
  // us(10) is the value of two keys, so a reverse lookup has to choose between sms(1) and sms(9).
  contents.pairs = {{sms(1), us(10)}, {sms(2), usPhrase(4)}, {sms(9), us(10)}};
  return contents;
}

std::string bytesOf(const std::vector<uint8_t>& image) { return {image.begin(), image.end()}; }

class LinkDataReaderTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ / name;
    zomtest::writeFile(path, bytes);
    return path;
  }
  std::string write(const std::string& name, const LinkFileContents& contents) {
    return write(name, bytesOf(linkfile::writeLinkImage(contents)));
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  LinkDataReader reader_;
};

TEST_F(LinkDataReaderTest, NumbersLieBigEndianOnDisk) {
  const std::string bytes = bytesOf(linkfile::writeLinkImage(sample()));
  // 21 bytes stand before the pairs: version (4), kind (1), three header values (12) and the pair
  // count (4). Two ids of 4 bytes make a pair, so three pairs bring the file to 45 bytes.
  ASSERT_EQ(bytes.size(), 21u + 3 * 8);
  EXPECT_EQ(bytes.substr(0, 5), std::string("\0\0\0\1\7", 5));
  // Offset 17 holds the count, 3, and offset 21 the first key. sms(1) lies there as 3, 0, 0, 1:
  // the dictionary id in the top byte, the index below it. The explicit length is needed because
  // the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(17, 8), std::string("\0\0\0\3\3\0\0\1", 8));
}

TEST_F(LinkDataReaderTest, LoadsHeaderAndPairs) {
  ASSERT_EQ(reader_.load(write("LinkFile_US.vql", sample()).c_str()), 1);
  EXPECT_TRUE(reader_.isLoaded());
  EXPECT_EQ(reader_.version(), 1u);
  EXPECT_EQ(reader_.kind(), 7);
  uint32_t header[3] = {};
  ASSERT_EQ(reader_.headerValues(&header[0], &header[1], &header[2]), 1);
  EXPECT_EQ(header[0], 0x01020304u);
  EXPECT_EQ(header[1], 5u);
  EXPECT_EQ(header[2], 0xFFFFFFFFu);
  std::vector<uint64_t> pairs;
  ASSERT_EQ(reader_.copyPairs(&pairs), 1);
  EXPECT_EQ(pairs,
            (std::vector<uint64_t>{makeLinkPair(sms(1), us(10)), makeLinkPair(sms(2), usPhrase(4)),
                                   makeLinkPair(sms(9), us(10))}));
}

TEST_F(LinkDataReaderTest, LooksUpBothWaysAndRefusesWrongDictionaries) {
  ASSERT_EQ(reader_.load(write("LinkFile_US.vql", sample()).c_str()), 1);
  // An id from the wrong side is an error (13), unlike an id that is merely absent (3): dictionary
  // 2 cannot be a forward key and dictionary 3 cannot be a value, while dictionary 9 is an
  // acceptable value that this file lacks.
  struct Case {
    const char* name;
    bool forward;
    WordId id;
    EngineResult expected;
    WordId answer;
  } cases[] = {
      {"forward to a word", true, sms(1), 1, us(10)},
      {"forward to a phrase", true, sms(2), 1, usPhrase(4)},
      {"forward, absent key", true, sms(3), 3, 0},
      {"forward, key of dictionary 2", true, us(1), 13, 0},
      {"reverse, first pair of the value", false, us(10), 1, sms(1)},
      {"reverse, phrase", false, usPhrase(4), 1, sms(2)},
      {"reverse, absent value", false, makeWordId(10, 9), 3, 0},
      {"reverse, value of dictionary 3", false, sms(1), 13, 0},
  };
  for (const Case& c : cases) {
    // Starts at 0 for each case, so the expected answer 0 shows that an unsuccessful lookup hands
    // out no id.
    WordId answer = 0;
    const EngineResult result =
        c.forward ? reader_.lookupForward(c.id, &answer) : reader_.lookupReverse(c.id, &answer);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
  }
}

TEST_F(LinkDataReaderTest, DamagedFilesAreRefusedAndLeaveTheReaderEmpty) {
  const std::string whole = bytesOf(linkfile::writeLinkImage(sample()));
  LinkFileContents versionTwo = sample();
  versionTwo.version = 2;
  std::string countBeyond = whole;
  // Offset 17 is the high byte of the count, which turns 3 into 0x7F000003. At eight bytes a pair
  // that size no longer fits in 32 bits, so the case also covers a size calculation that would
  // wrap round.
  countBeyond[17] = '\x7F';  // a count of about two thousand million pairs
  struct Case {
    const char* name;
    std::string bytes;
    EngineResult expected;
  } cases[] = {
      {"version 2", bytesOf(linkfile::writeLinkImage(versionTwo)), 25},
      {"cut inside the pairs", whole.substr(0, whole.size() - 3), 11},
      {"cut inside the header", whole.substr(0, 19), 11},
      {"empty", "", 11},
      {"a count beyond the file", countBeyond, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good file is loaded before each bad one, so the checks below prove that a failed load
    // drops the earlier pairs and not just that a fresh reader is empty.
    ASSERT_EQ(reader_.load(write("good.vql", sample()).c_str()), 1);
    EXPECT_EQ(reader_.load(write("bad.vql", c.bytes).c_str()), c.expected);
    EXPECT_FALSE(reader_.isLoaded());
    WordId answer = 0;
    EXPECT_EQ(reader_.lookupForward(sms(1), &answer), 15);
    std::vector<uint64_t> pairs;
    EXPECT_EQ(reader_.copyPairs(&pairs), 15);
    EXPECT_TRUE(pairs.empty());
  }
  EXPECT_EQ(reader_.load((dir_ / "missing.vql").c_str()), 12);
  EXPECT_EQ(reader_.load(nullptr), 13);
}

TEST_F(LinkDataReaderTest, EmptyAndUnsortedFilesLoad) {
  LinkFileContents empty;
  ASSERT_EQ(reader_.load(write("empty.vql", empty).c_str()), 1);
  WordId answer = 0;
  // A file without pairs still counts as loaded: the lookups answer 3 for absent, not 15.
  EXPECT_EQ(reader_.lookupForward(sms(1), &answer), 3);
  EXPECT_EQ(reader_.lookupReverse(us(1), &answer), 3);

  // The writer sorts; these pairs are written as they come, keys descending.
  std::string unsorted = bytesOf(linkfile::writeLinkImage(empty));
  // Offset 20 is the low byte of the count, and the other three are 0 in an empty image, so this
  // announces the forty pairs appended below.
  unsorted[20] = 40;
  for (uint32_t i = 40; i >= 1; --i) {
    for (WordId id : {sms(i), us(100 + i)}) {
      for (int shift = 24; shift >= 0; shift -= 8)
        unsorted.push_back(static_cast<char>(id >> shift));
    }
  }
  ASSERT_EQ(reader_.load(write("unsorted.vql", unsorted).c_str()), 1);
  // Keys lie in the file from 40 down to 1, so a search that took the file's order as ascending
  // would miss some of them.
  for (uint32_t i = 1; i <= 40; ++i) {
    ASSERT_EQ(reader_.lookupForward(sms(i), &answer), 1) << i;
    EXPECT_EQ(answer, us(100 + i));
  }
}

TEST_F(LinkDataReaderTest, ListAsksEveryReaderInOrder) {
  LinkFileContents second;
  second.header[0] = 99;
  // sms(1) is a key in both files and sms(5) in this one alone, which tells merged answers from
  // those of a single reader.
  second.pairs = {{sms(1), makeWordId(20, 9)}, {sms(5), makeWordId(21, 4)}};
  const std::string paths[] = {write("a.vql", sample()), write("b.vql", second)};
  const char* names[] = {paths[0].c_str(), paths[1].c_str()};
  LinkDataReaderList list;
  uint32_t header[3] = {};
  EXPECT_EQ(list.headerValues(&header[0], &header[1], &header[2]), 15);
  ASSERT_EQ(list.addFiles(names, 2), 1);
  ASSERT_EQ(list.size(), 2u);
  ASSERT_EQ(list.headerValues(&header[0], &header[1], &header[2]), 1);
  EXPECT_EQ(header[0], 0x01020304u) << "the first reader's";

  // The leftover value shows that a lookup replaces the contents of the vector and does not append
  // to them.
  std::vector<WordId> found = {12345};
  EXPECT_EQ(list.lookupForward(sms(1), &found), 1);
  EXPECT_EQ(found, (std::vector<WordId>{us(10), makeWordId(20, 9)}));
  EXPECT_EQ(list.lookupForward(sms(5), &found), 1);
  EXPECT_EQ(found, (std::vector<WordId>{makeWordId(21, 4)}));
  EXPECT_EQ(list.lookupForward(sms(77), &found), 3);
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(list.lookupReverse(us(10), &found), 1);
  EXPECT_EQ(found, (std::vector<WordId>{sms(1)}));

  const std::string missing = dir_ / "missing.vql";
  const char* withMissing[] = {paths[1].c_str(), missing.c_str(), paths[0].c_str()};
  // A new addFiles() call drops the two readers of the earlier one and stops at the first file
  // that fails: b.vql is loaded, the missing file gives 12, and a.vql after it is not reached.
  EXPECT_EQ(list.addFiles(withMissing, 3), 12);
  ASSERT_EQ(list.size(), 1u) << "the readers loaded before the failure stay";
  EXPECT_EQ(list.lookupForward(sms(1), &found), 1);
  EXPECT_EQ(found, (std::vector<WordId>{makeWordId(20, 9)}));
  EXPECT_EQ(list.addFiles(nullptr, 1), 13);
  EXPECT_EQ(list.addFiles(names, 0), 13);
}

}  // namespace
