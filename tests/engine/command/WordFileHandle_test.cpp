/*
 * Checks WordFileHandle on real files in a temporary folder: 32-bit words written and read with
 * and without byte swapping, and the edges of opening, closing and deleting. A handle has one file
 * open at a time, for writing or for reading, and must be closed before it can open another.
 * Closing with true commits what was written, closing with false drops it. The helpers that test
 * for or delete files and folders take a path and need no handle.
 */
#include "engine/command/WordFileHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

class WordFileHandleTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_.path() / name).string(); }
  test::TempDir dir_;
};

TEST_F(WordFileHandleTest, WordsReadBackInEitherByteOrder) {
  const std::string file = path("words.dat");
  {
    WordFileHandle writer;
    ASSERT_EQ(writer.openForWriting(file.c_str()), kCommandSuccess);
    ASSERT_EQ(writer.writeU32(0x11223344), kCommandSuccess);
    // The swap acts on the words that follow, so the file holds the same value once in the
    // machine's order and once reversed.
    writer.toggleByteSwap();
    ASSERT_EQ(writer.writeU32(0x11223344), kCommandSuccess);
    ASSERT_EQ(writer.close(true), kCommandSuccess);
  }
  const std::string bytes = test::readFile(file);
  ASSERT_EQ(bytes.size(), 8u);
  uint32_t first = 0;
  std::memcpy(&first, bytes.data(), 4);
  EXPECT_EQ(first, 0x11223344u);  // the machine's own order

  WordFileHandle reader;
  ASSERT_EQ(reader.openForReading(file.c_str()), kCommandSuccess);
  EXPECT_EQ(reader.remainingBytes(), 8u);
  uint32_t plain = 0;
  uint32_t reversed = 0;
  ASSERT_EQ(reader.readU32(&plain), kCommandSuccess);
  ASSERT_EQ(reader.readU32(&reversed), kCommandSuccess);
  EXPECT_EQ(plain, 0x11223344u);
  EXPECT_EQ(reversed, 0x44332211u);
  EXPECT_EQ(reader.remainingBytes(), 0u);
  uint32_t past = 7;
  // At the end of the file a read fails and leaves the caller's variable as it was, here 7.
  EXPECT_EQ(reader.readU32(&past), kStatusWordFileShort);
  EXPECT_EQ(past, 7u);
  ASSERT_EQ(reader.close(false), kCommandSuccess);

  WordFileHandle swapping;
  ASSERT_EQ(swapping.openForReading(file.c_str()), kCommandSuccess);
  // Swapping while reading turns the picture round: the first word comes out reversed and the
  // second, written swapped, is restored.
  swapping.toggleByteSwap();
  ASSERT_EQ(swapping.readU32(&plain), kCommandSuccess);
  ASSERT_EQ(swapping.readU32(&reversed), kCommandSuccess);
  EXPECT_EQ(plain, 0x44332211u);
  EXPECT_EQ(reversed, 0x11223344u);
}

TEST_F(WordFileHandleTest, OpeningClosingAndDeletingEdges) {
  WordFileHandle handle;
  // Closing a handle that was never opened succeeds, with or without a commit.
  EXPECT_EQ(handle.close(true), kCommandSuccess);
  EXPECT_EQ(handle.close(false), kCommandSuccess);
  EXPECT_EQ(handle.remainingBytes(), 0u);
  // A failed open leaves the handle free, so the next open on it succeeds.
  EXPECT_EQ(handle.openForReading(path("missing.dat").c_str()), kStatusWordFileCannotOpen);

  const std::string file = path("one.dat");
  ASSERT_EQ(handle.openForWriting(file.c_str()), kCommandSuccess);
  // Both refusals leave the open file alone, as the write after them shows.
  EXPECT_EQ(handle.openForWriting(file.c_str()), kStatusWordFileAlreadyOpen);
  EXPECT_EQ(handle.openForReading(file.c_str()), kStatusWordFileAlreadyOpen);
  ASSERT_EQ(handle.writeU32(5), kCommandSuccess);
  // Dropped without a commit: nothing reaches the disk.
  EXPECT_EQ(handle.close(false), kCommandSuccess);
  EXPECT_FALSE(WordFileHandle::fileExists(file.c_str()));

  // Deleting a file that does not exist counts as success.
  EXPECT_EQ(WordFileHandle::deleteFile(path("never.dat").c_str()), kCommandSuccess);
  dir_.write("gone.dat", "x");
  EXPECT_TRUE(WordFileHandle::fileExists(path("gone.dat").c_str()));
  EXPECT_EQ(WordFileHandle::deleteFile(path("gone.dat").c_str()), kCommandSuccess);
  EXPECT_FALSE(WordFileHandle::fileExists(path("gone.dat").c_str()));

  std::filesystem::create_directories(dir_.path() / "empty");
  EXPECT_EQ(WordFileHandle::removeEmptyFolder(path("empty").c_str()), kCommandSuccess);
  dir_.write("full/a.dat", "x");
  // Takes the folder together with the file in it, whereas removeEmptyFolder is given an empty one
  // above.
  EXPECT_EQ(WordFileHandle::deleteFolder(path("full").c_str()), kCommandSuccess);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "full"));
}

}  // namespace
