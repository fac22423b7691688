/*
 * Drives text files through opening, writing, seeking and closing, then compares the raw bytes on
 * disk with what should be there. The mode given to open combines access, storage, line-end and
 * encoding bits, and decides where changes wait until the close: in memory for a buffered file, in
 * a replacement for one being created or emptied, or in the file itself for a direct update.
 * Closing with keep or discard settles whether they survive, so the tests look at the disk before
 * the close as well as after it. The fixture gives each test its own directory and error record.
 */
#include "zomsystem/zomtextfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ZOMTextFileTesting.h"
#include "support/ZOMFileTesting.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "zomsystem/zombinaryfile.h"

namespace {

using zomtest::encode;
using zomtest::TextFile;

// The modes the engine's callers use.
constexpr uint32_t kDebugLogMode = 271;     // UTF-8, buffered, access 7
// The modes are sums of bit groups: 8212 is 8192 + 16 + 4, and the low three bits hold the access.
constexpr uint32_t kStatusLogMode = 8212;   // detect, CR LF, append
constexpr uint32_t kDataReadMode = 8193;    // detect, read
constexpr uint32_t kDataUpdateMode = 8195;  // detect, read and write

class ZOMTextFileTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;
  // Built from dir_, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  std::string path_ = dir_ / "text.txt";
};

TEST_F(ZOMTextFileTest, OpenAcceptsOnlyValidModes) {
  struct Case {
    const char* name;
    uint32_t mode;
    bool withPath;
    ZOMStatus expected;
  };
  // The access must be a known value and the encoding exactly one, while the line-end bits may all
  // be set together. A path may be missing only for a buffered file, which can live in memory
  // alone.
  const Case cases[] = {
      {"access 0", kZOMTextEncodingUtf8, true, zomtest::kTextInvalid},
      {"access 5", 5 | kZOMTextEncodingUtf8, true, zomtest::kTextInvalid},
      {"access 6", 6 | kZOMTextEncodingUtf8, true, zomtest::kTextInvalid},
      {"no encoding", kZOMTextAccessWrite, true, zomtest::kTextInvalid},
      {"two encodings", kZOMTextAccessWrite | kZOMTextEncodingUtf8 | kZOMTextEncodingUtf16LE, true,
       zomtest::kTextInvalid},
      {"no path, direct", kZOMTextAccessWrite | kZOMTextEncodingUtf8, false, zomtest::kTextInvalid},
      {"no path, buffered", kZOMTextAccessWrite | kZOMTextBuffered | kZOMTextEncodingUtf8, false,
       ZOM_SUCCESS},
      {"every line-end value", kZOMTextAccessWrite | 0x70 | kZOMTextEncoding8Bit, true,
       ZOM_SUCCESS},
      {"the debug log's mode", kDebugLogMode, true, ZOM_SUCCESS},
  };
  for (const Case& c : cases) {
    // A new object for each case, because opening one that is already open fails with the
    // wrong-state status whatever the mode.
    TextFile file;
    EXPECT_EQ(ZOMTextFile_Open(file.get(), c.withPath ? path_.c_str() : nullptr, c.mode),
              c.expected)
        << c.name;
    EXPECT_EQ(file->open, c.expected == ZOM_SUCCESS ? 1u : 0u) << c.name;
    if (c.expected != ZOM_SUCCESS) {
      // A refused open must not leave half of the mode behind in the object.
      EXPECT_EQ(file->access, 0u) << c.name;
    }
  }
  TextFile file;
  // An empty path counts as no path. The failure leaves the object closed, which is why the next
  // open on it can succeed and the one after that cannot.
  EXPECT_EQ(file.open("", kZOMTextAccessWrite | kZOMTextEncodingUtf8), zomtest::kTextInvalid);
  ASSERT_EQ(file.open(path_, kZOMTextAccessWrite | kZOMTextEncodingUtf8), ZOM_SUCCESS);
  EXPECT_EQ(file.open(path_, kZOMTextAccessWrite | kZOMTextEncodingUtf8), zomtest::kTextWrongState);
  EXPECT_EQ(ZOMTextFile_Open(nullptr, path_.c_str(), kDebugLogMode), 0xC018001Fu);
  EXPECT_TRUE(context_.errors().entries().empty()) << "the module records nothing of its own";
}

TEST_F(ZOMTextFileTest, MissingFilesFailForReadingAndAreCreatedForAppending) {
  for (uint32_t storage : zomtest::kStorages) {
    const std::string missing = dir_ / "missing.txt";
    // Both kinds of reading need an existing file, and the failed attempt must not create one as a
    // side effect.
    for (uint32_t access : {kZOMTextAccessRead, kZOMTextAccessReadWrite}) {
      TextFile file;
      EXPECT_EQ(file.open(missing, access | storage | kZOMTextEncodingDetect),
                zomtest::kTextOpenFailed);
      EXPECT_FALSE(zomtest::pathExists(missing));
    }
    {
      TextFile file;
      ASSERT_EQ(file.open(missing, kZOMTextAccessAppend | storage | kZOMTextEncodingUtf16LE),
                ZOM_SUCCESS);
      ASSERT_EQ(file.writeLine(u"first"), ZOM_SUCCESS);
      ASSERT_EQ(file.close(), ZOM_SUCCESS);
    }
    // The mode names no line end, so the line closes with a plain LF: a two-byte mark and six
    // two-byte units, 14 bytes in all.
    EXPECT_EQ(zomtest::readFile(missing), encode(u"first\n", kZOMTextEncodingUtf16LE))
        << zomtest::storageName(storage);
    // The next storage kind has to start with the file missing again.
    unlink(missing.c_str());
  }
}

TEST_F(ZOMTextFileTest, AppendingKeepsTheFileAndItsEncoding) {
  for (uint32_t storage : zomtest::kStorages) {
    zomtest::writeFile(path_, encode(u"old\r\n", kZOMTextEncodingUtf8));
    {
      TextFile file;
      // The mode asks for detection, so the encoding comes from the mark already in the file and
      // the new text has to follow it.
      ASSERT_EQ(file.open(path_, kStatusLogMode | storage), ZOM_SUCCESS);
      EXPECT_EQ(file->encoding, static_cast<ZOMTextEncoding>(kZOMTextEncodingUtf8));
      EXPECT_EQ(file.position(), 8u) << "appending starts at the end";
      ASSERT_EQ(ZOMTextFile_Seek(file.get(), kZOMSeekBegin, 0), ZOM_SUCCESS);
      // The file holds a 3-byte mark and the 5 bytes of "old\r\n". A direct file can seek back to
      // just after the mark, at 3. A buffered one holds only what is being appended, so its lowest
      // position is the old end, 8.
      const uint64_t lowest = storage == kZOMTextBuffered ? 8 : 3;
      EXPECT_EQ(file.position(), lowest) << zomtest::storageName(storage);
      // The seek above moved the direct file to offset 3; going back to the end first keeps the
      // new line from landing on the old text.
      ASSERT_EQ(ZOMTextFile_Seek(file.get(), kZOMSeekEnd, 0), ZOM_SUCCESS);
      ASSERT_EQ(file.writeLine(u"new \u00E9"), ZOM_SUCCESS);
      ASSERT_EQ(file.close(), ZOM_SUCCESS);
    }
    EXPECT_EQ(zomtest::readFile(path_), encode(u"old\r\nnew \u00E9\r\n", kZOMTextEncodingUtf8))
        << zomtest::storageName(storage);
  }

  // A missing status log is created without a mark: 8192 gives the 8-bit encoding.
  const std::string log = dir_ / "status.log";
  TextFile file;
  ASSERT_EQ(file.open(log, kStatusLogMode), ZOM_SUCCESS);
  EXPECT_EQ(file->encoding, static_cast<ZOMTextEncoding>(kZOMTextEncoding8Bit));
  ASSERT_EQ(file.writeLine(u"started"), ZOM_SUCCESS);
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(log), "started\r\n");
}

TEST_F(ZOMTextFileTest, BufferedFileReachesTheDiskOnlyWhenClosedWithItsChanges) {
  zomtest::writeFile(path_, "old contents");
  {
    TextFile file;
    ASSERT_EQ(file.open(path_, kDebugLogMode), ZOM_SUCCESS);
    ASSERT_EQ(file.writeLine(u"entry"), ZOM_SUCCESS);
    // Flushing a buffered file succeeds but writes nothing to the path; only a close that keeps
    // the changes does.
    ASSERT_EQ(ZOMTextFile_Flush(file.get()), ZOM_SUCCESS);
    EXPECT_EQ(zomtest::readFile(path_), "old contents");
    ASSERT_EQ(file.close(kZOMTextCloseDiscard), ZOM_SUCCESS);
  }
  EXPECT_EQ(zomtest::readFile(path_), "old contents");
  {
    TextFile file;
    ASSERT_EQ(file.open(path_, kDebugLogMode), ZOM_SUCCESS);
    ASSERT_EQ(file.writeLine(u"entry"), ZOM_SUCCESS);
    EXPECT_EQ(zomtest::readFile(path_), "old contents");
    ASSERT_EQ(file.close(kZOMTextCloseKeep), ZOM_SUCCESS);
    EXPECT_EQ(file->open, 0u);
  }
  // The old contents are gone rather than extended: this access starts with empty text, and the
  // mark is written with it.
  EXPECT_EQ(zomtest::readFile(path_),
            "\xEF\xBB\xBF"
            "entry\n");
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), std::set<std::string>{"text.txt"});

  // A file read and rewritten in memory.
  {
    TextFile file;
    ASSERT_EQ(file.open(path_, kDataUpdateMode | kZOMTextBuffered), ZOM_SUCCESS);
    // Reading all lines leaves the position at the end, so the line written next follows "entry"
    // instead of replacing it.
    EXPECT_EQ(file.lines16(), std::vector<std::u16string>{u"entry"});
    ASSERT_EQ(file.writeLine(u"more"), ZOM_SUCCESS);
    ASSERT_EQ(file.close(), ZOM_SUCCESS);
  }
  EXPECT_EQ(zomtest::readFile(path_),
            "\xEF\xBB\xBF"
            "entry\nmore\n");
}

// One object goes through several failing closes in a row. Each must leave the path as it was, add
// no stray file to the directory and keep the text in memory, or the last close would have nothing
// to write.
TEST_F(ZOMTextFileTest, FailedWriteBackLeavesTheOldFileAndKeepsTheTextOpen) {
  const std::string old(5000, 'o');
  zomtest::writeFile(path_, old);
  TextFile file;
  ASSERT_EQ(file.open(path_, kDebugLogMode), ZOM_SUCCESS);
  const std::u16string line(6000, u'n');  // more than stdio buffers: the write itself fails
  ASSERT_EQ(file.writeLine(line), ZOM_SUCCESS);

  {  // The disk fills up while the new file is written.
    // The new file needs 3 + 6000 + 1 = 6004 bytes, so a limit of 1000 stops it partway.
    zomtest::FileSizeLimit limit(1000);
    EXPECT_EQ(file.close(), 0xC018001Au);
  }
  EXPECT_EQ(file->open, 1u);
  EXPECT_EQ(zomtest::readFile(path_), old);
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), std::set<std::string>{"text.txt"});

  {  // Another holder keeps the file locked.
    // The reader opened here holds a lock on the path, and the close has to respect it. Destroying
    // the holder releases the lock for the steps that follow.
    ZOMBinaryFile* holder = nullptr;
    ASSERT_EQ(ZOMBinaryFile_CreateAndOpen(&holder, nullptr, path_.c_str(), kZOMBinaryFileRead),
              ZOM_SUCCESS);
    EXPECT_EQ(file.close(), 0xC0180022u);
    ZOMBinaryFile_Destroy(&holder);
  }
  EXPECT_EQ(zomtest::readFile(path_), old);

  // Permission bits do not stop a privileged user, for whom the close would succeed, so this step
  // runs only where they apply. Mode 0500 takes away the right to create entries in the directory;
  // 0700 gives it back for the final close.
  if (zomtest::permissionBitsBindUs(dir_)) {  // No room beside the file for the new one.
    chmod(dir_.path().c_str(), 0500);
    EXPECT_EQ(file.close(), 0xC0180022u);
    chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(zomtest::readFile(path_), old);
  }
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), std::set<std::string>{"text.txt"});

  // Once the trouble is gone the same close succeeds.
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_), "\xEF\xBB\xBF" + std::string(6000, 'n') + "\n");
}

TEST_F(ZOMTextFileTest, FileCreatedOrEmptiedReplacesTheOldOneOnlyWhenKept) {
  for (uint32_t access : {kZOMTextAccessWrite, kZOMTextAccessReadWriteNew}) {
    zomtest::writeFile(path_, "precious");
    // An unusual mode, so that the check at the end can tell kept permission bits from those a
    // newly created file would get by default.
    chmod(path_.c_str(), 0640);
    {
      TextFile file;
      ASSERT_EQ(file.open(path_, access | kZOMTextEncoding8Bit), ZOM_SUCCESS);
      ASSERT_EQ(file.writeLine(u"draft"), ZOM_SUCCESS);
      EXPECT_EQ(zomtest::readFile(path_), "precious") << "nothing is emptied in place";
      // The path still names the old file, yet a second open must fail, or a reader could hold
      // contents that are about to be replaced.
      TextFile second;
      EXPECT_EQ(second.open(path_, kDataReadMode), zomtest::kTextOpenFailed)
          << "the file is locked while it is being replaced";
      ASSERT_EQ(file.close(kZOMTextCloseDiscard), ZOM_SUCCESS);
    }
    EXPECT_EQ(zomtest::readFile(path_), "precious");
    EXPECT_EQ(zomtest::entriesOf(dir_.path()), std::set<std::string>{"text.txt"});
    {
      TextFile file;
      ASSERT_EQ(file.open(path_, access | kZOMTextEncoding8Bit), ZOM_SUCCESS);
      ASSERT_EQ(file.writeLine(u"final"), ZOM_SUCCESS);
      // Only this access can also read. The seek is needed because the position stands after the
      // line just written.
      if (access == kZOMTextAccessReadWriteNew) {
        ASSERT_EQ(ZOMTextFile_Seek(file.get(), kZOMSeekBegin, 0), ZOM_SUCCESS);
        EXPECT_EQ(file.lines16(), std::vector<std::u16string>{u"final"}) << "the new text reads";
      }
      ASSERT_EQ(file.close(), ZOM_SUCCESS);
    }
    EXPECT_EQ(zomtest::readFile(path_), "final\n");
    struct stat info {};
    stat(path_.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replacement keeps the permission bits";
  }

  // A symbolic link stays a link to the replaced file.
  const std::string target = dir_ / "target.txt";
  const std::string link = dir_ / "link.txt";
  zomtest::writeFile(target, "old");
  // The replacement has to go to the file the link names. Putting it at the link's own path would
  // turn the link into a plain file and leave the target with "old".
  std::filesystem::create_symlink(target, link);
  TextFile file;
  ASSERT_EQ(file.open(link, kZOMTextAccessWrite | kZOMTextEncoding8Bit), ZOM_SUCCESS);
  ASSERT_EQ(file.write(u"new"), ZOM_SUCCESS);
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(zomtest::readFile(target), "new");
}

TEST_F(ZOMTextFileTest, DirectUpdateWorksInPlace) {
  zomtest::writeFile(path_, "first\nsecond\n");
  TextFile file;
  ASSERT_EQ(file.open(path_, kDataUpdateMode), ZOM_SUCCESS);
  char buffer[16];
  uint64_t count = 0;
  ASSERT_EQ(ZOMTextFile_ReadLine8(file.get(), buffer, sizeof buffer, &count), ZOM_SUCCESS);
  // The flush stands between reading and writing on the same file. Reading consumed "first\n", so
  // the write begins at offset 6 and its six bytes cover "second" exactly, leaving the line end
  // after it alone.
  ASSERT_EQ(ZOMTextFile_Flush(file.get()), ZOM_SUCCESS);
  uint64_t written = 0;
  ASSERT_EQ(ZOMTextFile_WriteChars8(file.get(), "SECOND", 6, &written), ZOM_SUCCESS);
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_), "first\nSECOND\n");
}

TEST_F(ZOMTextFileTest, SizesPositionsAndMode) {
  zomtest::writeFile(path_, encode(u"abc", kZOMTextEncodingUtf16BE));
  TextFile file;
  uint64_t value = 0;
  EXPECT_EQ(ZOMTextFile_GetSize(file.get(), &value), zomtest::kTextWrongState);
  EXPECT_EQ(ZOMTextFile_GetMode(file.get()), 0u);
  ASSERT_EQ(file.open(path_, kDataReadMode), ZOM_SUCCESS);
  ASSERT_EQ(ZOMTextFile_GetSize(file.get(), &value), ZOM_SUCCESS);
  // The full size counts the two-byte mark, 2 + 3 * 2 = 8, the text size leaves it out, 6, and the
  // position starts just behind it, at 2.
  EXPECT_EQ(value, 8u);
  ASSERT_EQ(ZOMTextFile_GetTextSize(file.get(), &value), ZOM_SUCCESS);
  EXPECT_EQ(value, 6u);
  EXPECT_EQ(file.position(), 2u);
  // The mode reports the encoding that was found instead of the request to detect it, along with
  // an 8 that the opening mode, 8193, did not contain.
  EXPECT_EQ(ZOMTextFile_GetMode(file.get()), 1u + 8u + kZOMTextEncodingUtf16BE);
  EXPECT_EQ(ZOMTextFile_GetPosition(file.get(), nullptr), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_GetSize(nullptr, &value), 0xC018001Fu);
  EXPECT_EQ(ZOMTextFile_GetMode(nullptr), 0u);
}

TEST_F(ZOMTextFileTest, CloseAndDestroyFollowTheLifecycle) {
  TextFile file;
  EXPECT_EQ(file.close(), zomtest::kTextWrongState);
  ASSERT_EQ(ZOMTextFile_Open(file.get(), nullptr, kDebugLogMode), ZOM_SUCCESS);
  // The low two bits must choose exactly one of keep and discard, so 0 and 3 are both refused and
  // the file stays open.
  EXPECT_EQ(file.close(0), zomtest::kTextInvalid);
  EXPECT_EQ(file.close(3), zomtest::kTextInvalid);
  // Destroy takes the address of a pointer, so it gets a copy here. Since an open file is refused,
  // the wrapper still owns a live object afterwards.
  ZOMTextFile* raw = file.get();
  EXPECT_EQ(ZOMTextFile_Destroy(&raw), zomtest::kTextWrongState);
  EXPECT_EQ(file.close(kZOMTextCloseKeep), zomtest::kTextWrongState)
      << "a buffered file without a path cannot keep its changes";
  EXPECT_EQ(file->open, 1u);
  EXPECT_EQ(file.close(kZOMTextCloseDiscard | 4), ZOM_SUCCESS) << "only the low two bits count";
  // A closed object opens again with another path and mode.
  ASSERT_EQ(file.open(path_, kZOMTextAccessWrite | kZOMTextEncodingUtf8), ZOM_SUCCESS);
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_EQ(ZOMTextFile_Destroy(nullptr), 0xC018001Fu);
}

// Unlike a plain open, which records nothing, this call adds its failure to the context's errors.
// It also hands back a closed object that the caller must destroy.
TEST_F(ZOMTextFileTest, CreateAndOpenRecordsItsFailureAndHandsBackTheObject) {
  ZOMTextFile* file = nullptr;
  EXPECT_EQ(ZOMTextFile_CreateAndOpen(&file, nullptr, (dir_ / "missing").c_str(), kDataReadMode),
            zomtest::kTextOpenFailed);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->open, 0u);
  ASSERT_FALSE(context_.errors().entries().empty());
  const zomtest::RecordedError& last = context_.errors().entries().back();
  EXPECT_EQ(last.code, zomtest::kTextOpenFailed);
  EXPECT_EQ(last.sourceFile, "../../../source/zomsystem/zomtextfile.c");
  EXPECT_EQ(ZOMTextFile_Destroy(&file), ZOM_SUCCESS);
  EXPECT_EQ(file, nullptr);
}

}  // namespace
