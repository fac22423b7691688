// The trie image in an engine data file: the same bytes as through stdio, read back at a
// position among other records, and failures of the data file passed on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZOMPal.h"
#include "engine/base/ZOMPalTestSupport.h"
#include "engine/base/trie/TrieTestSupport.h"
#include "support/ZOMTempDir.h"
#include "trie/SuccinctTrie.h"

namespace {

using trie_test::Model;
using zomtest::readFile;
using zomtest::writeFile;

// GoogleTest constructs the fixture anew for each test, so every test starts with its own trie,
// model and directory.
class TrieDataFileTest : public ::testing::Test {
 protected:
  TrieDataFileTest() {
    // The alphabet mixes letters with bytes above 0x7F.
    const trie_test::KeySetSpec words{"words", 7, 400, "abcdefgh\xe4\xb8\x80", 1, 12, 9};
    trie_test::buildTrie(trie_test::makeKeys(words), 0, trie_, model_);
  }

  // Every key of the model is found in trie with its id.
  void expectSameKeys(const SuccinctTrie& trie) {
    // Equal counts plus every model key found means that the trie holds no additional keys either.
    ASSERT_EQ(trie.numKeys(), trie_.numKeys());
    TrieCursor cursor;
    for (const auto& [text, id] : model_.ids) {
      cursor.setQuery(text.data(), text.size());
      ASSERT_TRUE(trie.lookup(cursor)) << text;
      EXPECT_EQ(cursor.key().id(), id);
    }
  }

  ZOMPalContext context_;
  zomtest::TempDir dir_;
  SuccinctTrie trie_;
  Model model_;
};

TEST_F(TrieDataFileTest, DataFileHoldsTheSameBytesAsTheStdioPath) {
  const std::string path = dir_ / "trie.bin";
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(trie_.write(file), kTrieSuccess);
  // Closing commits the file, so its bytes are compared only after the close has succeeded.
  ASSERT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  const std::string image = readFile(path);
  EXPECT_EQ(image, trie_test::imageOf(trie_));
  EXPECT_EQ(image.size(), trie_.ioSize());
}

TEST_F(TrieDataFileTest, ReadingAtAPositionConsumesExactlyTheImage) {
  const std::string path = dir_ / "records.bin";
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // Six bytes put the image at an offset that is not a multiple of 8, so reading must not depend
  // on an aligned file position.
  ASSERT_EQ(ZOMPal_Write(&context_, file, 6, "before"), 1);
  ASSERT_EQ(trie_.write(file), kTrieSuccess);
  ASSERT_EQ(ZOMPal_Write(&context_, file, 5, "after"), 1);
  ASSERT_EQ(ZOMPal_CloseFile(&context_, file), 1);

  file = ZOMPal_OpenFileForRead(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  char record[8] = {};
  ASSERT_EQ(ZOMPal_Read(&context_, file, 6, record), 1);
  SuccinctTrie read;
  ASSERT_EQ(read.read(file), kTrieSuccess);
  // Reading must stop right behind the image; one byte too many would spoil the record that
  // follows.
  EXPECT_EQ(file->position, 6 + trie_.ioSize());
  ASSERT_EQ(ZOMPal_Read(&context_, file, 5, record), 1);
  EXPECT_EQ(std::string(record, 5), "after");
  ZOMPal_CloseFileNoCommit(&context_, file);
  // Runs after the file is closed, so the trie must answer from its own memory.
  expectSameKeys(read);
}

TEST_F(TrieDataFileTest, HeaderlessImageReadsWithTheFlag) {
  const std::string path = dir_ / "headerless.bin";
  // The second argument leaves out the 16-byte header, and the flag passed to read below says that
  // none is there.
  writeFile(path, trie_test::imageOf(trie_, true));
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  SuccinctTrie read;
  ASSERT_EQ(read.read(file, 1), kTrieSuccess);
  ZOMPal_CloseFileNoCommit(&context_, file);
  expectSameKeys(read);
}

TEST_F(TrieDataFileTest, ShortImageIsRefusedAndTheTrieStays) {
  const std::string image = trie_test::imageOf(trie_);
  const std::string path = dir_ / "short.bin";
  SuccinctTrie kept;
  ASSERT_EQ(trie_test::readImage(image, kept), kTrieSuccess);
  // The lengths cut the image before its first byte, inside the header, right after it, within the
  // sections, and one byte before the end.
  for (size_t length : {size_t{0}, size_t{10}, size_t{16}, size_t{100}, image.size() - 1}) {
    SCOPED_TRACE(length);
    writeFile(path, image.substr(0, length));
    ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(kept.read(file), kTrieReadFailed);
    ZOMPal_CloseFileNoCommit(&context_, file);
    // Runs after each refusal, since a partly read image must not replace the contents the trie
    // had.
    expectSameKeys(kept);
  }
}

TEST_F(TrieDataFileTest, DataFileFailuresArePassedOn) {
  SuccinctTrie none;
  // The cast selects the data file overload, as read and write also accept a stdio stream.
  EXPECT_EQ(none.read(static_cast<ZOMPalFile*>(nullptr)), kTrieReadFailed);
  EXPECT_EQ(trie_.write(static_cast<ZOMPalFile*>(nullptr)), kTrieWriteFailed);
  // The null file is reported even though this trie has nothing built to write.
  EXPECT_EQ(none.write(static_cast<ZOMPalFile*>(nullptr)), kTrieWriteFailed);

  const std::string path = dir_ / "full.bin";
  writeFile(path, "old");
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // Past the first buffer, so that writing the image must grow it.
  std::vector<char> filler(kZOMPalFirstWriteBuffer - 8, 'x');
  ASSERT_EQ(ZOMPal_Write(&context_, file, static_cast<uint32_t>(filler.size()), filler.data()), 1);
  {
    // The scope limits the fault to the image write. The close below runs without it and still has
    // to fail, because an earlier write to the file did.
    paltest::FaultInjector injector({ZOMPalStep::kGrowBuffer});
    EXPECT_EQ(trie_.write(file), kResultWriteFailed);
  }
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 0);
  // The failed close commits nothing, so the previous content stays at the path.
  EXPECT_EQ(readFile(path), "old");
}

}  // namespace
