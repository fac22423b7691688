/*
 * Runs the file adapter on real files in a temporary folder. Opening loads a file into a memory
 * image, reads and writes work on that image, and a committing close puts it on disk. Over an
 * existing file the close writes a temporary file, keeps the old one under a backup name, renames
 * the new one into place and deletes the backup. FaultInjector makes chosen steps fail and records
 * the steps reached, so the tests can check that a failed save leaves a whole file behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZOMPal.h"
#include "engine/base/ZOMPalTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using paltest::entries;
using paltest::FaultInjector;
using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;

class ZOMPalFileTest : public ::testing::Test {
 protected:
  ZOMPalFileTest() { ZOMPal_InitContext(&context_); }
  // The body runs before the members are destroyed, so the context is released while the temporary
  // folder still exists.
  ~ZOMPalFileTest() override { ZOMPal_ReleaseContext(&context_); }

  // Creates path with the text through the adapter; the result of the close.
  EngineResult save(const std::string& path, const std::string& text) {
    ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
    // No test expects -1 from a save, so a failed creation shows at the caller's comparison.
    if (file == nullptr) return -1;
    // Does not end the function on failure, so the file is still closed.
    EXPECT_EQ(ZOMPal_Write(&context_, file, static_cast<uint32_t>(text.size()), text.data()), 1);
    return ZOMPal_CloseFile(&context_, file);
  }

  ZOMPalContext context_;
  zomtest::TempDir dir_;
};

TEST_F(ZOMPalFileTest, ContextCallsHandTheContextBack) {
  ZOMPalContext other;
  EXPECT_EQ(ZOMPal_InitContext(&other), &other);
  EXPECT_EQ(ZOMPal_ReleaseContext(&other), &other);
}

// Traces the position through ten bytes. A read moves it past the bytes, a peek leaves it, ReadAt
// leaves it behind its range at 6 + 2 = 8, and PeekAt leaves it at the offset itself.
TEST_F(ZOMPalFileTest, ReadFileIsLoadedWholeAndServedFromMemory) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "0123456789");
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->bufferKind, kZOMPalReadBuffer);
  EXPECT_EQ(file->lineMode, 0u);
  uint32_t size = 0;
  EXPECT_EQ(ZOMPal_GetFileSize(&context_, file, &size), 1);
  EXPECT_EQ(size, 10u);
  EXPECT_TRUE(ZOMPal_IsFileOpen(&context_, file));

  char bytes[8] = {};
  EXPECT_EQ(ZOMPal_Read(&context_, file, 3, bytes), 1);
  EXPECT_EQ(std::string(bytes, 3), "012");
  EXPECT_EQ(ZOMPal_Peek(&context_, file, 2, bytes), 1);
  EXPECT_EQ(std::string(bytes, 2), "34");
  EXPECT_EQ(file->position, 3u) << "peek does not move";
  EXPECT_EQ(ZOMPal_ReadAt(&context_, file, 6, 2, bytes), 1);
  EXPECT_EQ(std::string(bytes, 2), "67");
  EXPECT_EQ(file->position, 8u);
  EXPECT_EQ(ZOMPal_PeekAt(&context_, file, 1, 2, bytes), 1);
  EXPECT_EQ(std::string(bytes, 2), "12");
  EXPECT_EQ(file->position, 1u) << "peek at leaves the position at the offset";
  const uint8_t* data = nullptr;
  // Offset 4 plus 6 bytes ends exactly at the size of 10, the largest range allowed.
  EXPECT_EQ(ZOMPal_GetDataAt(&context_, file, 4, 6, &data), 1);
  EXPECT_EQ(std::memcmp(data, "456789", 6), 0);

  // Ranges past the end are refused and change nothing.
  file->position = 8;
  // 8 + 3 = 11 is one byte past the end. The read is refused as a whole, not shortened to the two
  // bytes left.
  EXPECT_EQ(ZOMPal_Read(&context_, file, 3, bytes), 11);
  EXPECT_EQ(file->position, 8u);
  // An offset beyond the size is refused even when no byte is asked for.
  EXPECT_EQ(ZOMPal_ReadAt(&context_, file, 11, 0, bytes), 11);
  EXPECT_EQ(ZOMPal_ReadAt(&context_, file, 8, 3, bytes), 11);
  // In 32 bits the sum would wrap to 1 and seem to lie within the file.
  EXPECT_EQ(ZOMPal_ReadAt(&context_, file, 0xFFFFFFFFu, 2, bytes), 11) << "no wrap-around";
  // The same kind of overrun that gives 11 from a read gives 13 from this call.
  EXPECT_EQ(ZOMPal_GetDataAt(&context_, file, 5, 6, &data), 13);
  EXPECT_EQ(ZOMPal_Read(&context_, file, 1, nullptr), 13);
  EXPECT_EQ(ZOMPal_Read(&context_, nullptr, 1, bytes), 13);
  EXPECT_EQ(ZOMPal_CloseFileNoCommit(&context_, file), 1);
}

// With no bytes to load the buffer stays null, so each call has to manage without an image. The
// two line readers report the end differently: 11 for 16-bit text and 0 for 8-bit text.
TEST_F(ZOMPalFileTest, EmptyFileHasNoImageAndIsServedThroughItsHandle) {
  const std::string path = dir_ / "empty.bin";
  writeFile(path, "");
  ZOMPalFile* file = ZOMPal_OpenTextFileForRead(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->buffer, nullptr);
  // Starts nonzero so that the size of 0 must come from the call.
  uint32_t size = 7;
  EXPECT_EQ(ZOMPal_GetFileSize(&context_, file, &size), 1);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(ZOMPal_SkipByteOrderMark(&context_, file), 1);
  EXPECT_EQ(file->position, 0u);
  char16_t line[8];
  char line8[8];
  EXPECT_EQ(ZOMPal_ReadLine16(&context_, file, 8, line), 11);
  EXPECT_EQ(ZOMPal_ReadLine8(&context_, file, 8, line8), 0);
  char byte;
  EXPECT_EQ(ZOMPal_Read(&context_, file, 1, &byte), 11);
  const uint8_t* data = nullptr;
  // There is no image to point into, so even a range of 0 bytes at offset 0 is refused.
  EXPECT_EQ(ZOMPal_GetDataAt(&context_, file, 0, 0, &data), 15);
  EXPECT_EQ(ZOMPal_CloseFileNoCommit(&context_, file), 1);
}

TEST_F(ZOMPalFileTest, OpensRefuseWhatTheyCannotServe) {
  EXPECT_EQ(ZOMPal_OpenFileForRead(&context_, (dir_ / "missing").c_str()), nullptr);
  EXPECT_EQ(ZOMPal_OpenFileForUpdate(&context_, (dir_ / "missing").c_str()), nullptr);
  EXPECT_EQ(ZOMPal_OpenFileForRead(&context_, nullptr), nullptr);
  EXPECT_EQ(ZOMPal_CreateFile(&context_, nullptr), nullptr);
  // As many characters as the path buffer holds leave no room for the terminator.
  const std::string tooLong(kZOMPalPathCapacity, 'a');
  EXPECT_EQ(ZOMPal_CreateFile(&context_, tooLong.c_str()), nullptr);
  // Only binary modes are offered; nothing uses the text-handle modes.
  for (const char* mode : {"rt", "wt", "rt+", "", "xb"}) {
    EXPECT_EQ(ZOMPal_AllocFile(&context_, (dir_ / "a").c_str(), mode), nullptr) << mode;
  }
  // Allocation only prepares the file object: nothing is opened and no buffer is attached yet.
  ZOMPalFile* file = ZOMPal_AllocFile(&context_, (dir_ / "a").c_str(), "wb+");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->bufferKind, kZOMPalNoBuffer);
  EXPECT_FALSE(ZOMPal_IsFileOpen(&context_, file));
  // Takes the address of the pointer and clears it, so the second call sees null and is refused
  // instead of freeing twice.
  EXPECT_EQ(ZOMPal_FreeFile(&context_, &file), 1);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(ZOMPal_FreeFile(&context_, &file), 13);
}

TEST_F(ZOMPalFileTest, CreatedFileReachesTheDiskOnlyAtTheCommit) {
  const std::string path = dir_ / "new.dat";
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->bufferKind, kZOMPalWriteBuffer);
  EXPECT_EQ(file->capacity, kZOMPalFirstWriteBuffer);
  EXPECT_EQ(ZOMPal_Write(&context_, file, 5, "hello"), 1);
  // Replaces the first byte of the image; the other four stay, giving Hello.
  EXPECT_EQ(ZOMPal_WriteAt(&context_, file, 0, 1, "H"), 1);
  EXPECT_FALSE(pathExists(path));
  // Given no step to fail, the injector serves as a recorder. It is created before the close so
  // that it sees the whole commit.
  FaultInjector watch;
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  EXPECT_EQ(readFile(path), "Hello");
  // A new target is opened directly: no temporary file, no backup.
  EXPECT_FALSE(watch.saw(ZOMPalStep::kRenameToBackup));
  EXPECT_FALSE(watch.saw(ZOMPalStep::kRenameIntoPlace));
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"new.dat"});
}

// The image is dropped together with the change, so the old content stays and no temporary or
// backup file appears.
TEST_F(ZOMPalFileTest, ClosingWithoutCommitWritesNothing) {
  const std::string path = dir_ / "kept.dat";
  writeFile(path, "old");
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_Write(&context_, file, 3, "new"), 1);
  EXPECT_EQ(ZOMPal_CloseFileNoCommit(&context_, file), 1);
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"kept.dat"});
}

TEST_F(ZOMPalFileTest, WritingPastTheEndGrowsTheImageAndZeroesTheGap) {
  const std::string path = dir_ / "gap.dat";
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // Lies beyond the first buffer, so a single write has to grow the buffer and skip a gap.
  const uint32_t offset = kZOMPalFirstWriteBuffer + 10;
  EXPECT_EQ(ZOMPal_WriteAt(&context_, file, offset, 2, "xy"), 1);
  EXPECT_GE(file->capacity, offset + 2 + kZOMPalGrowthMargin);
  EXPECT_EQ(file->size, offset + 2);
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  const std::string written = readFile(path);
  ASSERT_EQ(written.size(), offset + 2u);
  EXPECT_EQ(written.substr(offset), "xy");
  // The first nonzero byte must be at the offset, which shows that the skipped bytes were cleared
  // and hold no leftover memory.
  EXPECT_EQ(written.find_first_not_of('\0'), offset);
}

// A context file of megabytes is written 64 KB at a time: the buffer grows by a share of itself, a
// few times, where growing by the margin alone copied the image once for every 100 KB.
TEST_F(ZOMPalFileTest, AnImageWrittenInPiecesGrowsItsBufferAFewTimes) {
  const std::string path = dir_ / "large.dat";
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  std::string piece(64 * 1024, 'p');
  int growths = 0;
  for (char mark = 'a'; mark < 'a' + 64; ++mark) {  // 4 MB
    piece[0] = mark;
    const uint32_t capacity = file->capacity;
    ASSERT_EQ(ZOMPal_Write(&context_, file, static_cast<uint32_t>(piece.size()), piece.data()), 1);
    // Counts a changed capacity once per write, whatever its new size.
    if (file->capacity != capacity) ++growths;
    EXPECT_GE(file->capacity, file->size);
  }
  EXPECT_LE(growths, 8);
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  const std::string written = readFile(path);
  ASSERT_EQ(written.size(), 64 * piece.size());
  EXPECT_EQ(written[63 * piece.size()], 'a' + 63);
  EXPECT_EQ(written[63 * piece.size() + 1], 'p');
}

TEST_F(ZOMPalFileTest, SavingOverAFileKeepsABackupOnlyDuringTheClose) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "old content");
  std::vector<std::string> duringDelete;
  // Lists the folder at the moment the backup is about to be deleted, the one point where the new
  // file and the backup can be seen side by side.
  FaultInjector watch({}, [&](ZOMPalStep step) {
    if (step == ZOMPalStep::kDeleteBackup) duringDelete = entries(dir_.path());
  });
  EXPECT_EQ(save(path, "new"), 1);
  EXPECT_EQ(duringDelete, (std::vector<std::string>{"data.bin", "databbin"}));
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"data.bin"});
}

// The last dot of the name becomes b. A name without a dot has its last character replaced, so
// data gives datb; if that is already b, one is appended, since lib would otherwise be its own
// backup. A dot in the folder part must not be used, as this would lead to another folder.
TEST_F(ZOMPalFileTest, BackupNameNeverLeavesTheFolderOrNamesTheTarget) {
  struct Case {
    std::string folder;
    std::string name;
    std::string backup;
  };
  const std::vector<Case> cases = {
      {"plain", "data.bin", "databbin"},
      {"dotted.dir", "data", "datb"},  // the folder's '.' is not the name's
      {"dotted2.dir", "archive.tar.gz", "archive.tarbgz"},
      {"plain2", "lib", "libb"},  // last character already 'b'
      {"plain3", ".profile", "bprofile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + "/" + c.name);
    const std::string folder = dir_ / c.folder;
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/" + c.name;
    writeFile(path, "old");
    std::vector<std::string> duringDelete;
    FaultInjector watch({}, [&](ZOMPalStep step) {
      if (step == ZOMPalStep::kDeleteBackup) duringDelete = entries(folder);
    });
    EXPECT_EQ(save(path, "new"), 1);
    std::vector<std::string> expected = {c.backup, c.name};
    // The listing is compared as a sorted one, so the expected names are put in the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(duringDelete, expected);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(entries(folder), std::vector<std::string>{c.name});
  }
}

TEST_F(ZOMPalFileTest, UpdateFileCommitsItsChangedImage) {
  const std::string path = dir_ / "user.dat";
  writeFile(path, "abcdef");
  // Takes away write permission before the file is opened for update.
  ASSERT_EQ(chmod(path.c_str(), 0440), 0);
  ZOMPalFile* file = ZOMPal_OpenFileForUpdate(&context_, path.c_str());
  ASSERT_NE(file, nullptr) << "a read-only file is made writable first";
  // The position is then 4, so the following write replaces ef and runs two bytes past the old
  // end: abXYef becomes abXY1234.
  EXPECT_EQ(ZOMPal_WriteAt(&context_, file, 2, 2, "XY"), 1);
  EXPECT_EQ(ZOMPal_Write(&context_, file, 4, "1234"), 1);
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  EXPECT_EQ(readFile(path), "abXY1234");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"user.dat"});
}

TEST_F(ZOMPalFileTest, UnchangedUpdateFileIsClosedAsItWas) {
  const std::string path = dir_ / "user.dat";
  writeFile(path, "abc");
  ZOMPalFile* file = ZOMPal_OpenFileForUpdate(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  FaultInjector watch;
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  // An image that was not changed must not start a rewrite at all; equal content afterwards would
  // not show this.
  EXPECT_FALSE(watch.saw(ZOMPalStep::kWriteImage));
  EXPECT_EQ(readFile(path), "abc");
}

// An empty file has no image, so the write goes to the handle. Size, peek and close have to follow
// that path too and see the three new bytes.
TEST_F(ZOMPalFileTest, EmptyUpdateFileIsWrittenThroughItsHandle) {
  const std::string path = dir_ / "empty.dat";
  writeFile(path, "");
  ZOMPalFile* file = ZOMPal_OpenFileForUpdate(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->buffer, nullptr);
  EXPECT_EQ(ZOMPal_Write(&context_, file, 3, "abc"), 1);
  uint32_t size = 0;
  EXPECT_EQ(ZOMPal_GetFileSize(&context_, file, &size), 1);
  EXPECT_EQ(size, 3u);
  char bytes[2];
  EXPECT_EQ(ZOMPal_PeekAt(&context_, file, 1, 2, bytes), 1);
  EXPECT_EQ(std::string(bytes, 2), "bc");
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  EXPECT_EQ(readFile(path), "abc");
}

TEST_F(ZOMPalFileTest, ReadFileChangedInMemoryIsNotWrittenBack) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "abc");
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ZOMPal_Write(&context_, file, 1, "X"), 1);
  // The change in memory is accepted, but the commit is refused with 12, as the file was opened
  // for reading.
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 12);
  EXPECT_EQ(readFile(path), "abc");
}

TEST_F(ZOMPalFileTest, CloseOfAReadFileWithoutItsHandleIsRefused) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "abc");
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // A shallow copy shares the image with the original, so it is closed with neither commit nor
  // release, the two zeros below. The original stays usable and is closed at the end.
  ZOMPalFile copy = *file;
  copy.binaryFile = nullptr;
  EXPECT_EQ(ZOMPal_CloseFileEx(&context_, &copy, 0, 0), 13);
  EXPECT_EQ(ZOMPal_CloseFileEx(&context_, nullptr, 1, 1), 13);
  EXPECT_EQ(ZOMPal_CloseFileNoCommit(&context_, file), 1);
}

// The safe rewrite: a failure injected at each step of a commit over an existing file.
struct RewriteFault {
  ZOMPalStep step;
  // What the close returns. 0 stands for an image that failed earlier and is not committed.
  EngineResult result;
  bool newFileInPlace;  // only a failed delete of the backup comes after the swap
};

// Each test of this class runs once for each step in the list at the instantiation, with a fresh
// folder every time.
class ZOMPalRewriteTest : public ZOMPalFileTest,
                          public ::testing::WithParamInterface<RewriteFault> {
 protected:
  // Beyond the first buffer, so that the writes grow it.
  const std::string newText = std::string(kZOMPalFirstWriteBuffer + 100, 'n');
  const std::string oldText = "the old file, whole";
};

TEST_P(ZOMPalRewriteTest, CreatedFileOverAnExistingOne) {
  const RewriteFault fault = GetParam();
  const std::string path = dir_ / "data.bin";
  writeFile(path, oldText);
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // Set up after the file was created, so that the failure meets the write or the close and not
  // the opening.
  FaultInjector injector({fault.step});
  const EngineResult written =
      ZOMPal_Write(&context_, file, static_cast<uint32_t>(newText.size()), newText.data());
  // Growing the buffer is the one step in the list that the write itself reaches; the others
  // belong to the close.
  if (fault.step == ZOMPalStep::kGrowBuffer) {
    EXPECT_EQ(written, 10);
    EXPECT_EQ(ZOMPal_Write(&context_, file, 1, "x"), 10) << "later writes fail too";
  }
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), fault.result);
  // Without this a step that was not reached would pass unnoticed, as the old file would be intact
  // anyway.
  ASSERT_TRUE(injector.saw(fault.step));
  if (fault.newFileInPlace) {
    EXPECT_EQ(readFile(path), newText);
    EXPECT_EQ(readFile(dir_ / "databbin"), oldText) << "the old file survives as the backup";
  } else {
    EXPECT_EQ(readFile(path), oldText);
    // The temporary file and the backup must be gone too, not just the old content kept.
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"data.bin"});
  }
}

TEST_P(ZOMPalRewriteTest, UpdateFileIsNeverWrittenInPlace) {
  const RewriteFault fault = GetParam();
  const std::string path = dir_ / "user.dat";
  writeFile(path, oldText);
  ZOMPalFile* file = ZOMPal_OpenFileForUpdate(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  FaultInjector injector({fault.step});
  // The result is left unchecked because it depends on the step: a buffer that cannot grow fails
  // here, and the close then reports 0.
  ZOMPal_WriteAt(&context_, file, 0, static_cast<uint32_t>(newText.size()), newText.data());
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), fault.result);
  ASSERT_TRUE(injector.saw(fault.step));
  if (fault.newFileInPlace) {
    EXPECT_EQ(readFile(path), newText);
  } else {
    EXPECT_EQ(readFile(path), oldText);
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"user.dat"});
  }
}

// Follows the order of a commit. Failures while the temporary file is opened, written or closed
// give 12 and those while renaming give 62, in both cases with the old file in place. A backup
// that cannot be deleted gives 13, although the new file is already there.
INSTANTIATE_TEST_SUITE_P(EachStep, ZOMPalRewriteTest,
                         ::testing::Values(RewriteFault{ZOMPalStep::kGrowBuffer, 0, false},
                                           RewriteFault{ZOMPalStep::kOpenHandle, 12, false},
                                           RewriteFault{ZOMPalStep::kWriteImage, 12, false},
                                           RewriteFault{ZOMPalStep::kCloseHandle, 12, false},
                                           RewriteFault{ZOMPalStep::kRenameToBackup, 62, false},
                                           RewriteFault{ZOMPalStep::kRenameIntoPlace, 62, false},
                                           RewriteFault{ZOMPalStep::kDeleteBackup, 13, true}),
                         [](const ::testing::TestParamInfo<RewriteFault>& info) {
                           // Names each run after its step; the framework needs these names to be
                           // unique and free of special characters.
                           return std::string(paltest::stepName(info.param.step));
                         });

// A file that did not exist is written in place; a failure removes what was written, so nothing
// half-written passes for a saved file.
TEST_F(ZOMPalFileTest, NewFileLeavesNothingHalfWritten) {
  // Ends before the renaming steps, since a target that did not exist has no backup and no swap.
  const std::vector<std::pair<ZOMPalStep, EngineResult>> faults = {{ZOMPalStep::kGrowBuffer, 0},
                                                                   {ZOMPalStep::kOpenHandle, 12},
                                                                   {ZOMPalStep::kWriteImage, 12},
                                                                   {ZOMPalStep::kCloseHandle, 12}};
  // One byte more than the first buffer holds, so that the write reaches the growing step.
  const std::string text(kZOMPalFirstWriteBuffer + 1, 'n');
  for (const auto& [step, result] : faults) {
    SCOPED_TRACE(paltest::stepName(step));
    // The same name serves each round, which works because the round before must have left the
    // folder empty.
    const std::string path = dir_ / "fresh.bin";
    ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
    ASSERT_NE(file, nullptr);
    FaultInjector injector({step});
    ZOMPal_Write(&context_, file, static_cast<uint32_t>(text.size()), text.data());
    EXPECT_EQ(ZOMPal_CloseFile(&context_, file), result);
    EXPECT_TRUE(injector.saw(step));
    EXPECT_TRUE(entries(dir_.path()).empty());
  }
}

// The backup is a second link to the old file, so the target never leaves its name: a swap that
// fails, even when nothing can be renamed back, leaves the old file in place.
TEST_F(ZOMPalFileTest, FailedSwapLeavesTheOldFileUnderItsName) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "old");
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_Write(&context_, file, 3, "new"), 1);
  // Restoring is set to fail as well, but the check below shows that it is not even tried: the old
  // file still has its own name.
  FaultInjector injector({ZOMPalStep::kRenameIntoPlace, ZOMPalStep::kRestoreBackup});
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 62);
  EXPECT_FALSE(injector.saw(ZOMPalStep::kRestoreBackup));
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"data.bin"});
  EXPECT_EQ(readFile(path), "old");
}

TEST_F(ZOMPalFileTest, WithoutHardLinksTheTargetIsRenamedToItsBackup) {
  const std::string path = dir_ / "data.bin";
  {
    writeFile(path, "old");
    // A failed link makes the commit fall back to renaming the target to the backup name. The save
    // still succeeds and leaves no backup.
    FaultInjector injector({ZOMPalStep::kLinkBackup});
    EXPECT_EQ(save(path, "new"), 1);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"data.bin"});
  }
  {
    // Nothing renamed back: the old file stays whole under the backup name.
    writeFile(path, "old");
    ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(ZOMPal_Write(&context_, file, 3, "new"), 1);
    // After this fallback the target has no name of its own during the swap. When both the swap
    // and the rename back fail, the backup is the one copy left, so it must not be cleaned up.
    FaultInjector injector(
        {ZOMPalStep::kLinkBackup, ZOMPalStep::kRenameIntoPlace, ZOMPalStep::kRestoreBackup});
    EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 62);
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"databbin"}) << "no temporary file";
    EXPECT_EQ(readFile(dir_ / "databbin"), "old");
  }
}

TEST_F(ZOMPalFileTest, AStaleBackupDoesNotStopACommit) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "old");
  // Occupies the very name the commit needs for its backup; the leftover has to give way and is
  // gone afterwards.
  writeFile(dir_ / "databbin", "stale");
  EXPECT_EQ(save(path, "new"), 1);
  EXPECT_EQ(readFile(path), "new");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"data.bin"});
}

TEST_F(ZOMPalFileTest, FailedCommitWithoutReleaseStillRestoresTheTarget) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "old");
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_Write(&context_, file, 3, "new"), 1);
  {
    // The block ends the injected failure before the second close, which then goes through.
    FaultInjector injector({ZOMPalStep::kRenameIntoPlace});
    // The flags ask for a commit but no release, so the file object and its image outlive the
    // failed close.
    EXPECT_EQ(ZOMPal_CloseFileEx(&context_, file, 1, 0), 62);
  }
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"data.bin"});
  // The file object stayed; a second close commits.
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  EXPECT_EQ(readFile(path), "new");
}

TEST_F(ZOMPalFileTest, FailedFileIsNotCommitted) {
  const std::string path = dir_ / "data.bin";
  writeFile(path, "old");
  ZOMPalFile* file = ZOMPal_CreateFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // Set by hand to stand in for an earlier write that went wrong. The close then returns 0 and
  // leaves the target alone, because the image may be incomplete.
  file->failed = 1;
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 0);
  EXPECT_EQ(readFile(path), "old");
}

}  // namespace
