/*
 * Checks the path object: a text with a fixed capacity that is joined, split, cut, resolved and
 * filled from system directories. Path owns one object per test, and the fixture provides a system
 * context whose directories the tests overwrite, with an error stack attached to it. Most tests
 * are tables of start text, call, expected status and resulting text, because many calls must
 * leave the path unchanged when they fail. The directory setters are the exception and may leave
 * it empty. Capacity is tested at its edges, where one character decides the outcome.
 */
#include "zomsystem/zomfilepath.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

extern "C" int zomsystemFilesHeadersWorkFromC(void);

namespace zomfilepathtest {
namespace {

TEST(PublicFileHeaders, WorkFromC) { EXPECT_EQ(zomsystemFilesHeadersWorkFromC(), 1); }

constexpr ZOMStatus kNotFound = 0xC00E0002;
constexpr ZOMStatus kDoesNotFit = 0xC00E0003;
constexpr ZOMStatus kNullArgument = 0xC00E000F;
constexpr ZOMStatus kBufferTooSmall = 0xC00E0011;
constexpr ZOMStatus kSystemCall = 0xC00E0022;
// Ends in 0011 like kBufferTooSmall but has another upper half, so the two failures can be told
// apart.
constexpr ZOMStatus kStringTooSmall = 0xC0160011;

// Owns a path object for one test.
class Path {
 public:
  // The start text is appended with separator 0 and so is taken as it stands. It must fit the
  // capacity, or the construction itself reports a test failure.
  explicit Path(const char* text = "", uint64_t capacity = kZOMFilePathCapacity,
                ZOMAllocator* allocator = nullptr) {
    EXPECT_EQ(ZOMFilePath_Create(&path_, allocator, capacity), ZOM_SUCCESS);
    if (*text != '\0') {
      EXPECT_EQ(ZOMFilePath_Append(path_, text, 0), ZOM_SUCCESS);
    }
  }
  ~Path() {
    // Creation may have failed and left the pointer null.
    if (path_ != nullptr) ZOMFilePath_Destroy(&path_);
  }
  // A copy would hold the same pointer and destroy the object twice.
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  ZOMFilePath* get() { return path_; }
  std::string text() const { return ZOMFilePath_GetText(path_); }
  uint64_t length() const {
    uint64_t length = 0;
    ZOMFilePath_GetLength(path_, &length);
    return length;
  }

 private:
  ZOMFilePath* path_ = nullptr;
};

template <size_t N>
void setContextDirectory(char (&field)[N], const std::string& text) {
  // Bounded by the field's own size, which is deduced from the array: a longer text is cut and
  // still terminated.
  std::snprintf(field, N, "%s", text.c_str());
}

class ZOMFilePathTest : public ::testing::Test {
 protected:
  zomtest::ScopedSystemContext context_;
  // Built from context_, so it must stay declared after it.
  zomtest::RecordingErrorStack errors_{context_.get()};
};

TEST_F(ZOMFilePathTest, AppendInsertsASlashOnlyWhereOneIsMissing) {
  struct Case {
    const char* start;
    const char* text;
    uint32_t separator;
    uint64_t capacity;
    ZOMStatus expected;
    const char* result;
  };
  // Capacity counts characters without the terminator: "abcdef" and "ghij" make 10 and fit in 10,
  // but a slash would make 11. Only separator value 1 adds a slash, and not on an empty path or
  // after an existing slash or backslash. An empty text still gets its slash, so a full path fails
  // even then. Every row that does not fit keeps the start text.
  const Case cases[] = {
      {"abcdef", "ghij", 1, 10, kDoesNotFit, "abcdef"},
      {"abcdef", "ghij", 0, 10, ZOM_SUCCESS, "abcdefghij"},
      {"abcdef", "ghi", 1, 10, ZOM_SUCCESS, "abcdef/ghi"},
      {"abcdef", "ghijk", 0, 10, kDoesNotFit, "abcdef"},
      {"", "x", 1, 10, ZOM_SUCCESS, "x"},
      {"a/", "x", 1, 10, ZOM_SUCCESS, "a/x"},
      {"a", "x", 1, 10, ZOM_SUCCESS, "a/x"},
      {"a\\", "x", 1, 10, ZOM_SUCCESS, "a\\x"},
      {"a", "x", 2, 10, ZOM_SUCCESS, "ax"},
      {"a", "", 1, 10, ZOM_SUCCESS, "a/"},
      {"abcdefghij", "", 0, 10, ZOM_SUCCESS, "abcdefghij"},
      {"abcdefghij", "", 1, 10, kDoesNotFit, "abcdefghij"},
  };
  for (const Case& c : cases) {
    Path path(c.start, c.capacity);
    EXPECT_EQ(ZOMFilePath_Append(path.get(), c.text, c.separator), c.expected)
        << c.start << " + " << c.text;
    EXPECT_EQ(path.text(), c.result) << c.start << " + " << c.text;
    EXPECT_EQ(path.length(), std::strlen(c.result));
  }
}

TEST_F(ZOMFilePathTest, JoinsPutTheirPartsTogetherOrNothing) {
  Path path("/data");
  // A null directory means that the path's present text is the directory. The name gets a slash
  // before it, the extension does not.
  ASSERT_EQ(ZOMFilePath_Join3(path.get(), nullptr, "User", ".vqu"), ZOM_SUCCESS);
  EXPECT_EQ(path.text(), "/data/User.vqu");

  Path joined;
  ASSERT_EQ(ZOMFilePath_Join(joined.get(), "/dir", "name"), ZOM_SUCCESS);
  EXPECT_EQ(joined.text(), "/dir/name");
  ASSERT_EQ(ZOMFilePath_Join(joined.get(), nullptr, "more"), ZOM_SUCCESS);
  EXPECT_EQ(joined.text(), "/dir/name/more");

  // With room for 6, "cd" fits after "ab" but "ef" does not, so the failure comes after the path
  // has already grown.
  Path small("ab", 6);
  EXPECT_EQ(ZOMFilePath_Join(small.get(), "cd", "ef"), kDoesNotFit);
  EXPECT_EQ(small.text(), "ab") << "the first part is taken back";
  // The first two parts give at most "ab/c/d", which is 6, so the third is the one that overflows.
  EXPECT_EQ(ZOMFilePath_Join3(small.get(), "c", "d", "efg"), kDoesNotFit);
  EXPECT_EQ(small.text(), "ab");

  EXPECT_EQ(ZOMFilePath_Join(small.get(), nullptr, nullptr), kNullArgument);
  EXPECT_EQ(ZOMFilePath_Join3(small.get(), nullptr, nullptr, nullptr), kNullArgument);
  // The directory may be null, the name may not.
  EXPECT_EQ(ZOMFilePath_Join3(small.get(), "a", nullptr, ".x"), kNullArgument);
  EXPECT_EQ(ZOMFilePath_Append(small.get(), nullptr, 1), kNullArgument);
  // A missing path object has its own code, distinct from that of a missing text.
  EXPECT_EQ(ZOMFilePath_Append(nullptr, "x", 1), 0xC00E001Fu);
}

using Getter = ZOMStatus (*)(const ZOMFilePath*, char*, uint64_t*);

// One row for any of the four getters, which share a signature. The size goes in as the buffer's
// size. It comes back as the copied length without the terminator, as the size needed with the
// terminator when the buffer is too small, or as 0 when the part does not exist.
struct SplitCase {
  const char* getterName;
  Getter getter;
  const char* path;
  uint64_t bufferSize;
  ZOMStatus expected;
  const char* part;  // the text copied, when it succeeds
  uint64_t size;     // *size afterwards
};

TEST_F(ZOMFilePathTest, SplitsFollowTheSizeProtocol) {
  const Getter dir = ZOMFilePath_GetDirectory;
  const Getter name = ZOMFilePath_GetName;
  const Getter base = ZOMFilePath_GetBaseName;
  const Getter ext = ZOMFilePath_GetExtension;
  // The buffer must hold the whole path, not just the part: "a/b" needs 4 although its directory
  // is "a". This is checked before the search, so an empty path with size 0 is too small, not
  // unsplittable. The directory ends at the last slash, and a backslash counts only when there is
  // no slash: "a/b\c" gives "a". The base name looks for its dot within the name, while the
  // extension starts at the last dot of the whole path, as in ".d/file".
  const SplitCase cases[] = {
      {"directory", dir, "abc", 64, kNotFound, "", 0},
      {"directory", dir, "a/b", 3, kBufferTooSmall, "", 4},
      {"directory", dir, "a/b", 4, ZOM_SUCCESS, "a", 1},
      {"directory", dir, "a//b", 64, ZOM_SUCCESS, "a", 1},
      {"directory", dir, "abc/", 64, ZOM_SUCCESS, "abc", 3},
      {"directory", dir, "/b", 64, ZOM_SUCCESS, "/", 1},
      {"directory", dir, "/", 64, ZOM_SUCCESS, "/", 1},
      {"directory", dir, "a/b\\c", 64, ZOM_SUCCESS, "a", 1},
      {"directory", dir, "a\\b\\c", 64, ZOM_SUCCESS, "a\\b", 3},
      {"directory", dir, "", 64, kNotFound, "", 0},
      {"directory", dir, "", 0, kBufferTooSmall, "", 1},
      {"name", name, "dir/file.txt", 64, ZOM_SUCCESS, "file.txt", 8},
      {"name", name, "dir\\file", 64, ZOM_SUCCESS, "file", 4},
      {"name", name, "file", 64, ZOM_SUCCESS, "file", 4},
      {"name", name, "dir/", 64, kNotFound, "", 0},
      {"name", name, "dir/file.txt", 12, kBufferTooSmall, "", 13},
      {"base name", base, "d/archive.tar.gz", 64, ZOM_SUCCESS, "archive.tar", 11},
      {"base name", base, "dir.d/file", 64, ZOM_SUCCESS, "file", 4},
      {"base name", base, "d/.profile", 64, kNotFound, "", 0},
      {"base name", base, "d/", 64, kNotFound, "", 0},
      {"extension", ext, "dir.d/file", 64, ZOM_SUCCESS, ".d/file", 7},
      {"extension", ext, "a/b.txt", 64, ZOM_SUCCESS, ".txt", 4},
      {"extension", ext, "a/b", 64, kNotFound, "", 0},
  };
  for (const SplitCase& c : cases) {
    Path path(c.path);
    char buffer[64];
    // A known filler makes an untouched buffer recognisable after a failure.
    std::memset(buffer, '#', sizeof buffer);
    uint64_t size = c.bufferSize;
    EXPECT_EQ(c.getter(path.get(), buffer, &size), c.expected) << c.getterName << " " << c.path;
    EXPECT_EQ(size, c.size) << c.getterName << " " << c.path;
    if (c.expected == ZOM_SUCCESS) {
      EXPECT_STREQ(buffer, c.part) << c.getterName << " " << c.path;
    } else {
      EXPECT_EQ(buffer[0], '#') << "nothing copied: " << c.getterName << " " << c.path;
    }
  }
}

TEST_F(ZOMFilePathTest, ExtensionsAndNamesAreCutInPlace) {
  struct Case {
    const char* start;
    const char* extension;  // null: remove the extension
    ZOMStatus expected;
    const char* result;
  };
  // The cut is made at the last dot of the whole path, even one in a directory name: "dir.d/file"
  // with ".x" becomes "dir.x". Setting an extension where there is none appends it, but removing
  // one there fails.
  const Case cases[] = {
      {"a/b", ".txt", ZOM_SUCCESS, "a/b.txt"},     {"a/b.bin", ".txt", ZOM_SUCCESS, "a/b.txt"},
      {"dir.d/file", ".x", ZOM_SUCCESS, "dir.x"},  {"a/b.bin", nullptr, ZOM_SUCCESS, "a/b"},
      {"dir.d/file", nullptr, ZOM_SUCCESS, "dir"}, {"a/b", nullptr, kNotFound, "a/b"},
  };
  for (const Case& c : cases) {
    Path path(c.start);
    const ZOMStatus status = c.extension != nullptr
                                 ? ZOMFilePath_SetExtension(path.get(), c.extension)
                                 : ZOMFilePath_RemoveExtension(path.get());
    EXPECT_EQ(status, c.expected) << c.start;
    EXPECT_EQ(path.text(), c.result) << c.start;
  }
  // "ab.def" needs 6 characters and there is room for 5, so the fit must be settled before the old
  // extension is lost.
  Path small("ab.c", 5);
  EXPECT_EQ(ZOMFilePath_SetExtension(small.get(), ".def"), kDoesNotFit);
  EXPECT_EQ(small.text(), "ab.c") << "the old extension stays";

  // The separator before the name stays, so another name can be appended directly.
  const std::pair<const char*, const char*> names[] = {{"a/b/c", "a/b/"}, {"c", ""}};
  for (const auto& [start, result] : names) {
    Path path(start);
    EXPECT_EQ(ZOMFilePath_RemoveName(path.get()), ZOM_SUCCESS);
    EXPECT_EQ(path.text(), result);
  }
  // Nothing follows the last separator, so there is no name to remove and the text stays.
  for (const char* start : {"", "a/b/"}) {
    Path path(start);
    EXPECT_EQ(ZOMFilePath_RemoveName(path.get()), kNotFound) << start;
    EXPECT_EQ(path.text(), start);
  }
  Path path("x");
  ASSERT_EQ(ZOMFilePath_Clear(path.get()), ZOM_SUCCESS);
  EXPECT_EQ(path.text(), "");
  EXPECT_EQ(ZOMFilePath_AddSeparator(path.get()), ZOM_SUCCESS);
  EXPECT_EQ(path.text(), "") << "no separator on an empty path";
}

TEST_F(ZOMFilePathTest, WildcardAndTails) {
  Path pattern("dir/*.txt");
  uint64_t prefix = 0;
  uint64_t rest = 0;
  // The star is at index 4. The prefix of 5 includes it, and the rest of 4 is ".txt".
  ASSERT_EQ(ZOMFilePath_FindLastWildcard(pattern.get(), &prefix, &rest), ZOM_SUCCESS);
  EXPECT_EQ(prefix, 5u);
  EXPECT_EQ(rest, 4u);
  Path plain("dir/a.txt");
  EXPECT_EQ(ZOMFilePath_FindLastWildcard(plain.get(), &prefix, &rest), kNotFound);

  Path other("OTHER/A.TXT");
  struct Case {
    uint64_t n;
    uint32_t equal;
  };
  // Compared without regard to case. The last 7 characters, "r/a.txt", match; the eighth from the
  // end is i against E. A count of 0 is not equal, and neither is 10, which exceeds the 9
  // characters of the shorter path.
  for (const Case& c : {Case{5, 1}, Case{7, 1}, Case{8, 0}, Case{0, 0}, Case{10, 0}}) {
    uint32_t equal = 7;
    EXPECT_EQ(ZOMFilePath_TailsEqual(plain.get(), other.get(), c.n, &equal), ZOM_SUCCESS);
    EXPECT_EQ(equal, c.equal) << c.n;
  }
}

TEST_F(ZOMFilePathTest, ObjectsComeFromTheirAllocator) {
  zomtest::CountingAllocator allocator;
  ZOMFilePath* path = nullptr;
  EXPECT_EQ(ZOMFilePath_Create(&path, allocator.get(), 0), 0xC00E0005u);
  EXPECT_EQ(ZOMFilePath_Create(nullptr, allocator.get(), 10), 0xC00E001Fu);
  ASSERT_EQ(ZOMFilePath_Create(&path, allocator.get(), 10), ZOM_SUCCESS);
  uint64_t capacity = 0;
  ASSERT_EQ(ZOMFilePath_GetCapacity(path, &capacity), ZOM_SUCCESS);
  EXPECT_EQ(capacity, 10u);
  EXPECT_STREQ(ZOMFilePath_GetText(path), "");
  ASSERT_EQ(ZOMFilePath_Destroy(&path), ZOM_SUCCESS);
  EXPECT_EQ(path, nullptr);
  // Whatever Create took from the allocator must have gone back to it.
  EXPECT_EQ(allocator.live(), 0u);
  // From here the allocator refuses, so Create has to report the failure instead of returning an
  // object.
  allocator.refuseAfter(0);
  EXPECT_EQ(ZOMFilePath_Create(&path, allocator.get(), 10), 0xC00E000Au);
  EXPECT_EQ(ZOMFilePath_Create(&path, allocator.get(), UINT64_MAX), 0xC00E000Au);
  EXPECT_EQ(ZOMFilePath_GetText(nullptr), nullptr);
}

TEST_F(ZOMFilePathTest, SystemDirectoriesComeFromTheContext) {
  setContextDirectory(context_.get()->tempDirectory, "/data/tmp");
  setContextDirectory(context_.get()->workingDirectory, "/data/work");
  Path path("old");
  ASSERT_EQ(ZOMFilePath_SetTempDirectory(path.get()), ZOM_SUCCESS);
  EXPECT_EQ(path.text(), "/data/tmp");
  ASSERT_EQ(ZOMFilePath_SetSystemDirectory(path.get(), kZOMSystemDirectoryWorking), ZOM_SUCCESS);
  EXPECT_EQ(path.text(), "/data/work");
  // An unknown directory kind is refused before the path is touched, unlike the failures below
  // that empty it.
  EXPECT_EQ(ZOMFilePath_SetSystemDirectory(path.get(), 1), 0xC00E0006u);
  EXPECT_EQ(path.text(), "/data/work");

  // "/data/tmp" would fit easily, yet 4094 is refused: the capacity is judged by the longest
  // directory possible, not by the actual text.
  Path small("old", 4094);
  EXPECT_EQ(ZOMFilePath_SetSystemDirectory(small.get(), kZOMSystemDirectoryTemp), kDoesNotFit);

  context_.get()->tempDirectory[0] = '\0';
  EXPECT_EQ(ZOMFilePath_SetSystemDirectory(path.get(), kZOMSystemDirectoryTemp), kNullArgument);
  EXPECT_EQ(path.text(), "") << "a failing directory setter empties the path";

  // The longest case: 4095 characters and the terminator.
  std::memset(context_.get()->workingDirectory, 'w', 4095);
  context_.get()->workingDirectory[4095] = '\0';
  // A capacity of 4095 passes the first check, but the text then fills it completely and the copy
  // fails. The path with the default capacity takes the same text below.
  Path exact("old", 4095);
  EXPECT_EQ(ZOMFilePath_SetSystemDirectory(exact.get(), kZOMSystemDirectoryWorking),
            kStringTooSmall);
  EXPECT_EQ(exact.text(), "");
  ASSERT_EQ(ZOMFilePath_SetSystemDirectory(path.get(), kZOMSystemDirectoryWorking), ZOM_SUCCESS);
  EXPECT_EQ(path.length(), 4095u);
}

TEST_F(ZOMFilePathTest, AbsolutePathsAreResolved) {
  zomtest::TempDir dir;
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_symlink(dir / "real", dir / "link");
  char canonical[PATH_MAX];
  // The temporary directory may itself lie behind a link, so the expected text is built from its
  // resolved name.
  ASSERT_NE(realpath(dir.path().c_str(), canonical), nullptr);
  const std::string expected = std::string(canonical) + "/real";

  Path path("old");
  // Needs real resolution: the link leads to "real", ".." goes back up from there, and the second
  // link leads to "real" again.
  ASSERT_EQ(ZOMFilePath_SetAbsolute(path.get(), (dir / "link/../link/.").c_str()), ZOM_SUCCESS);
  EXPECT_EQ(path.text(), expected);
  EXPECT_EQ(ZOMFilePath_SetAbsolute(path.get(), (dir / "missing").c_str()), 0xC00E0001u);
  EXPECT_EQ(path.text(), expected) << "a failure keeps the old text";

  // For a result of length L, both L - 1 and L are too small, each with its own status, so the
  // capacity must be larger than the result.
  Path shorter("old", expected.size() - 1);
  EXPECT_EQ(ZOMFilePath_SetAbsolute(shorter.get(), expected.c_str()), kDoesNotFit);
  Path exact("old", expected.size());
  EXPECT_EQ(ZOMFilePath_SetAbsolute(exact.get(), expected.c_str()), kStringTooSmall);
  EXPECT_EQ(exact.text(), "old");
}

TEST_F(ZOMFilePathTest, TempNamesAreUniqueAndLeaveNoFile) {
  zomtest::TempDir dir;
  zomtest::writeFile(dir / "file", "x");
  // Points elsewhere on purpose: the directory passed in must win, and the variable must survive
  // the call unchanged.
  setenv("TMPDIR", "/somewhere/else", 1);

  Path first;
  Path second;
  ASSERT_EQ(ZOMFilePath_MakeTempFileName(first.get(), dir.path().c_str(), "QVR"), ZOM_SUCCESS);
  ASSERT_EQ(ZOMFilePath_MakeTempFileName(second.get(), dir.path().c_str(), "QVR"), ZOM_SUCCESS);
  const std::string prefix = dir / "QVR";
  // The name is the directory, the prefix and six generated characters.
  ASSERT_EQ(first.text().size(), prefix.size() + 6);
  EXPECT_EQ(first.text().substr(0, prefix.size()), prefix);
  EXPECT_EQ(first.text().find("XXXXXX"), std::string::npos);
  EXPECT_NE(first.text(), second.text());
  EXPECT_FALSE(zomtest::pathExists(first.text()));
  EXPECT_FALSE(zomtest::pathExists(second.text()));
  ASSERT_NE(getenv("TMPDIR"), nullptr) << "TMPDIR was removed from the environment";
  EXPECT_STREQ(getenv("TMPDIR"), "/somewhere/else");
  // The environment is shared by the whole process, so the variable must not reach later tests.
  unsetenv("TMPDIR");

  setContextDirectory(context_.get()->tempDirectory, dir.path().c_str());
  Path fromContext;
  // A null directory falls back on the context's temporary directory.
  ASSERT_EQ(ZOMFilePath_MakeTempFileName(fromContext.get(), nullptr, "QVR"), ZOM_SUCCESS);
  EXPECT_EQ(fromContext.text().substr(0, prefix.size()), prefix);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "only the file made by the test";
}

TEST_F(ZOMFilePathTest, TempNameFailuresKeepThePath) {
  zomtest::TempDir dir;
  zomtest::writeFile(dir / "file", "x");
  struct Case {
    const char* name;
    std::string directory;
    std::string prefix;
    ZOMStatus expected;
    uint32_t error;
  };
  // The last column is the errno recorded with the failure. It is 0 for the prefix that is too
  // long, because no system call has failed there.
  const Case cases[] = {
      {"a regular file", dir / "file", "QVR", kSystemCall, ENOTDIR},
      {"a missing directory", dir / "missing", "QVR", kSystemCall, ENOENT},
      {"a directory where nothing can be made", "/proc", "QVR", kSystemCall, ENOENT},
      {"a template that does not fit", dir.path(), std::string(4096, 'p'), kStringTooSmall, 0},
  };
  for (const Case& c : cases) {
    // The stack is shared by all rows, so an earlier row's error could otherwise pass for this
    // one's.
    errors_.clear();
    Path path("old");
    EXPECT_EQ(ZOMFilePath_MakeTempFileName(path.get(), c.directory.c_str(), c.prefix.c_str()),
              c.expected)
        << c.name;
    EXPECT_EQ(path.text(), "old") << c.name;
    ASSERT_FALSE(errors_.entries().empty()) << c.name;
    EXPECT_EQ(errors_.entries().back().extra, c.error) << c.name;
  }
  Path path("old");
  EXPECT_EQ(ZOMFilePath_MakeTempFileName(path.get(), nullptr, "QVR"), kNullArgument)
      << "no temporary directory in the context";
  EXPECT_EQ(ZOMFilePath_MakeTempFileName(path.get(), dir.path().c_str(), nullptr), kNullArgument);
}

}  // namespace
}  // namespace zomfilepathtest
