/*
 * Checks the free-space queries, by directory and by file path, against what statvfs reports and
 * against bad arguments. Each test sets up a recording context first, and the last one also reads
 * the recorded error.
 */
#include "zomsystem/zomstorage.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <string>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// The result of statvfs is not checked; info starts zeroed, so a candidate that does not exist
// counts as 0 bytes and is not chosen.
uint64_t freeBytes(const std::string& path) {
  struct statvfs info {};
  statvfs(path.c_str(), &info);
  return static_cast<uint64_t>(info.f_bfree) * info.f_bsize;
}

TEST(ZOMStorage, FreeSpaceIsAFull64BitCount) {
  zomtest::RecordingContext context;
  // Of the file systems at hand, the one with the most room.
  std::string roomiest = "/";
  for (const char* candidate : {"/tmp", "/dev/shm"}) {
    if (freeBytes(candidate) > freeBytes(roomiest)) roomiest = candidate;
  }
  uint64_t bytes = 0;
  ASSERT_EQ(ZOMStorage_GetFreeSpace(roomiest.c_str(), &bytes), ZOM_SUCCESS);
  // A count cut to 32 bits could show itself only above UINT32_MAX, so a smaller file system
  // proves nothing.
  if (freeBytes(roomiest) <= UINT32_MAX) {
    GTEST_SKIP() << "no file system here has more than 4 GiB free";
  }
  EXPECT_GT(bytes, uint64_t{UINT32_MAX});
  // Free space moves while other processes write, so allow a little drift.
  const uint64_t expected = freeBytes(roomiest);
  // Subtracts the smaller from the larger, since an unsigned difference would wrap round.
  const uint64_t drift = bytes > expected ? bytes - expected : expected - bytes;
  EXPECT_LT(drift, uint64_t{1} << 30);
}

TEST(ZOMStorage, FreeSpaceForThePathsDirectory) {
  zomtest::RecordingContext context;
  zomtest::TempDir dir;
  ZOMFilePath* path = nullptr;
  ASSERT_EQ(ZOMFilePath_Create(&path, nullptr, kZOMFilePathCapacity), ZOM_SUCCESS);
  // The last part does not exist, so the query can succeed only by asking about the directory.
  ASSERT_EQ(ZOMFilePath_Join(path, dir.path().c_str(), "not-yet-a-file"), ZOM_SUCCESS);
  uint64_t bytes = 0;
  EXPECT_EQ(ZOMStorage_GetFreeSpaceForPath(path, &bytes), ZOM_SUCCESS);
  EXPECT_GT(bytes, 0u);
  ASSERT_EQ(ZOMFilePath_Clear(path), ZOM_SUCCESS);
  // A bare name has no directory part to ask about.
  ASSERT_EQ(ZOMFilePath_Append(path, "plain", 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMStorage_GetFreeSpaceForPath(path, &bytes), 0xC00E0002u)
      << "the path's own failure comes back unchanged";
  ZOMFilePath_Destroy(&path);
}

TEST(ZOMStorage, MissingOrEmptyPaths) {
  zomtest::RecordingContext context;
  zomtest::TempDir dir;
  uint64_t bytes = 0;
  EXPECT_EQ(ZOMStorage_GetFreeSpace((dir / "missing").c_str(), &bytes), 0xC0200002u);
  EXPECT_EQ(ZOMStorage_GetFreeSpace("", &bytes), 0xC0200002u);
  EXPECT_EQ(ZOMStorage_GetFreeSpace(nullptr, &bytes), 0xC020000Fu);
  EXPECT_EQ(ZOMStorage_GetFreeSpace("/", nullptr), 0xC020000Fu);
  ASSERT_FALSE(context.errors().entries().empty());
  EXPECT_EQ(context.errors().entries()[0].sourceFile,
            "../../../source/zomsystem/android/zomstorage_and.c");
}

}  // namespace
