/*
 * Checks the export of UTF-16 and narrow text to a file through a writer that is opened, written
 * to and closed. The calls share one handle: open fills it in, the write calls use it, and close
 * commits the file and sets the handle back to null. Text is converted to UTF-8 in chunks and
 * collected aside, so an existing file keeps its content until a close succeeds. The one-call
 * forms, writeFile and writeNarrowFile, are checked against the same rules.
 */
#include "TextFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using paltest::entries;
using paltest::FaultInjector;
using zomtest::readFile;
using zomtest::writeFile;

// The UTF-8 byte order mark, which a file gets unless kTextFileNoMark is set.
const std::string kMark = "\xEF\xBB\xBF";

class TextFileWriterTest : public ::testing::Test {
 protected:
  // Closes a writer that a test left open, also when an ASSERT ended the test early. The body runs
  // before the members are destroyed, so the folder still exists at that point.
  ~TextFileWriterTest() override {
    if (writer_ != nullptr) TextFileWriter::close(&writer_);
  }
  zomtest::TempDir dir_;
  std::string path_ = dir_ / "export.txt";
  // Null means that nothing is open; the destructor relies on this.
  TextFileWriter* writer_ = nullptr;
};

TEST_F(TextFileWriterTest, NewFileStartsWithTheMarkUnlessAskedNotTo) {
  ASSERT_EQ(TextFileWriter::open(&writer_, 0, 0, path_.c_str()), 1);
  EXPECT_EQ(TextFileWriter::write(writer_, u"caf\u00E9"), 1);
  EXPECT_EQ(TextFileWriter::close(&writer_), 1);
  EXPECT_EQ(writer_, nullptr);
  EXPECT_EQ(readFile(path_), kMark + "caf\xC3\xA9");

  // The first part has left a file at this path, so opening it again needs the overwrite flag.
  ASSERT_EQ(TextFileWriter::open(&writer_, kTextFileOverwrite | kTextFileNoMark, 0, path_.c_str()),
            1);
  // The count limits the text: only two of the three characters are written.
  EXPECT_EQ(TextFileWriter::write(writer_, u"abc", 2), 1);
  EXPECT_EQ(TextFileWriter::close(&writer_), 1);
  EXPECT_EQ(readFile(path_), "ab");
}

TEST_F(TextFileWriterTest, ExistingFileIsNotTouchedWithoutTheOverwriteFlag) {
  writeFile(path_, "keep");
  // Refused already at the open, with 10, and no writer is handed out, so there is nothing to
  // close.
  EXPECT_EQ(TextFileWriter::open(&writer_, kTextFileNoMark, 0, path_.c_str()), 10);
  EXPECT_EQ(writer_, nullptr);
  EXPECT_EQ(readFile(path_), "keep");
  EXPECT_TRUE(TextFileWriter::fileExists(path_.c_str()));
  EXPECT_FALSE(TextFileWriter::fileExists((dir_ / "none").c_str()));
}

TEST_F(TextFileWriterTest, LinesEndWithCrLf) {
  ASSERT_EQ(TextFileWriter::open(&writer_, kTextFileNoMark, 0, path_.c_str()), 1);
  EXPECT_EQ(TextFileWriter::writeLine(writer_, u"one"), 1);
  EXPECT_EQ(TextFileWriter::writeLine(writer_, u"two\tthree", 3), 1);
  // No break follows this text, so the next line continues it and the file gets "x=" and the
  // character on one line.
  EXPECT_EQ(TextFileWriter::writeNarrow(writer_, "x="), 1);
  // The count of 7 is larger than the three bytes given. The text ends at its zero, so the count
  // is an upper limit and not an exact length.
  EXPECT_EQ(TextFileWriter::writeNarrowLine(writer_, "\xE4\xB8\xAD", 7), 1) << "bytes as they are";
  EXPECT_EQ(TextFileWriter::writeNarrowLine(writer_, ""), 1);
  EXPECT_EQ(TextFileWriter::close(&writer_), 1);
  EXPECT_EQ(readFile(path_), "one\r\ntwo\r\nx=\xE4\xB8\xAD\r\n\r\n");
}

TEST_F(TextFileWriterTest, LongTextIsConvertedChunkByChunk) {
  // 341 characters of three bytes fill a 1024-byte chunk (1023 bytes); 3000 make eight full
  // chunks and one of 272 characters. A lone high surrogate at the end stops the last chunk, so
  // exactly the eight full chunks reach the file.
  std::u16string text(3000, u'\u4E00');
  text.push_back(0xD800);
  ASSERT_EQ(TextFileWriter::open(&writer_, kTextFileNoMark, 1024, path_.c_str()), 1);
  EXPECT_EQ(TextFileWriter::write(writer_, text.data(), text.size()), 107);
  // The failed write does not spoil the file: the close succeeds and keeps the 8184 bytes
  // converted before the error.
  EXPECT_EQ(TextFileWriter::close(&writer_), 1);
  EXPECT_EQ(readFile(path_).size(), 8u * 1023u);

  text.pop_back();
  EXPECT_EQ(TextFileWriter::writeFile(kTextFileOverwrite | kTextFileNoMark, 1024, path_.c_str(),
                                      text.data(), text.size()),
            1);
  const std::string written = readFile(path_);
  ASSERT_EQ(written.size(), 9000u);
  // Looking at every group of three bytes shows that no character was split or lost where two
  // chunks meet.
  for (size_t i = 0; i < written.size(); i += 3) ASSERT_EQ(written.substr(i, 3), "\xE4\xB8\x80");
}

TEST_F(TextFileWriterTest, SmallChunksAreRaisedToTheSmallest) {
  const std::u16string text(600, u'a');
  // A chunk of one byte could not hold a character of three, so the size is raised. The length 0
  // stands for the whole text up to its zero, which is why all 600 characters arrive.
  ASSERT_EQ(TextFileWriter::writeFile(kTextFileNoMark, 1, path_.c_str(), text.data(), 0), 1);
  EXPECT_EQ(readFile(path_), std::string(600, 'a'));
}

TEST_F(TextFileWriterTest, ExistingFileIsReplacedOnlyByAFinishedWrite) {
  writeFile(path_, "old export");
  ASSERT_EQ(TextFileWriter::open(&writer_, kTextFileOverwrite, 0, path_.c_str()), 1);
  EXPECT_EQ(TextFileWriter::writeLine(writer_, u"new"), 1);
  EXPECT_EQ(readFile(path_), "old export") << "written aside until the close";
  {
    // The fault comes at the last moment, after the text was written, and the close must still
    // report 12 and keep the old file.
    FaultInjector injector({ZOMPalStep::kCloseHandle});
    EXPECT_EQ(TextFileWriter::close(&writer_), 12);
  }
  EXPECT_EQ(readFile(path_), "old export");
  // The file written aside is removed after the failure, so only the old export is in the folder.
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"export.txt"});

  EXPECT_EQ(TextFileWriter::writeNarrowFile(kTextFileOverwrite, 0, path_.c_str(), "new", 0), 1);
  EXPECT_EQ(readFile(path_), kMark + "new");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"export.txt"});
}

TEST_F(TextFileWriterTest, BadArguments) {
  EXPECT_EQ(TextFileWriter::open(&writer_, 0, 0, nullptr), 13);
  EXPECT_EQ(TextFileWriter::open(nullptr, 0, 0, path_.c_str()), 13);
  EXPECT_EQ(TextFileWriter::open(&writer_, 0, 0, (dir_ / "no/such/folder.txt").c_str()), 12);
  // The opens above all failed, so writer_ is still null, and closing it is an error instead of a
  // silent success.
  EXPECT_EQ(TextFileWriter::close(&writer_), 13);
  EXPECT_EQ(TextFileWriter::close(nullptr), 13);
  EXPECT_EQ(TextFileWriter::write(nullptr, u"a"), 13);
  EXPECT_EQ(TextFileWriter::writeNarrow(nullptr, "a"), 13);
  // A real writer is needed now, so that the null text is the only reason left for the 13 below.
  // The destructor closes it.
  ASSERT_EQ(TextFileWriter::open(&writer_, 0, 0, path_.c_str()), 1);
  EXPECT_EQ(TextFileWriter::writeLine(writer_, nullptr), 13);
  EXPECT_EQ(TextFileWriter::writeNarrowLine(writer_, nullptr), 13);
}

}  // namespace
