// Runs dictionary_tool on small descriptions and word lists and checks the files it writes
// against the writer library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dictionary/DictionaryWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "support/TempDir.h"
#include "support/ZOMTestContext.h"

namespace dictionaryfile {
namespace {

using Bytes = std::vector<uint8_t>;

class DictionaryToolTest : public ::testing::Test {
 protected:
  // Returns the tool's exit code, taken out of the wait status that std::system gives. The
  // arguments go to the shell unquoted, so a path with a space in it would be split in two. The
  // tool's own messages are discarded; a failing test shows only the code.
  int run(const std::string& arguments) {
    const std::string command =
        std::string(DICTIONARY_TOOL) + " build " + arguments + " > /dev/null 2>&1";
    return WEXITSTATUS(std::system(command.c_str()));
  }
  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  // Applying scrambleImage with 0 to the scrambled file gives back the plain image, so the result
  // can be compared directly with what DictionaryWriter::finish produces, or read at fixed
  // offsets.
  Bytes readImage(const std::string& name) const {
    const std::string text = test::readFile(dir_.path() / name);
    return scrambleImage(Bytes(text.begin(), text.end()), 0);
  }
  test::TempDir dir_;
};

TEST_F(DictionaryToolTest, WritesTheWriterImageScrambledWithCountsAndDependencies) {
  // The list is deliberately out of order, and only cab names its own flags after a TAB. The other
  // three words get the default, which the expected image below sets as 0x02.
  dir_.write("words.txt", "cab\t0x80\nab\nabc\na\n");
  const auto description =
      dir_.write("fraFR.txt",
                 "id 9\nname Test\nlanguage fraFR\ndata-version 2.1\nsource words words.txt\n"
                 "count 7\n");
  ASSERT_EQ(run("--counts " + path("counts.tsv") + " --depfile " + path("fraFR.d") + " " +
                description.string() + " " + path("fraFR.vqd")),
            0);

  // The description's "2.1" becomes 0x00020001: 2 in the upper 16 bits and 1 in the lower 16. It
  // names no format version, so the tool has to pick 3 by itself for the images to match.
  DictionaryWriter writer({.formatVersion = 3,
                           .dataVersion = 0x00020001,
                           .dictionaryId = 9,
                           .displayName = u"Test",
                           .languageCode = u"fraFR"});
  // These words are added in another order than words.txt gives them, where cab comes first. The
  // images can only be equal if the order of adding does not show in the file.
  for (const char16_t* word : {u"ab", u"abc", u"a"}) ASSERT_TRUE(writer.addWord(word, 0x02));
  ASSERT_TRUE(writer.addWord(u"cab", 0x80));
  Bytes expected;
  ASSERT_TRUE(writer.finish(&expected));
  EXPECT_EQ(readImage("fraFR.vqd"), expected);
  // Each line is word id, word and count. The ids run from 1 in sorted order, so cab, first in the
  // list, gets 4; "count 7" applies to every word of the source.
  EXPECT_EQ(test::readFile(dir_.path() / "counts.tsv"),
            "1\ta\t7\n2\tab\t7\n3\tabc\t7\n4\tcab\t7\n");
  const std::string depfile = test::readFile(dir_.path() / "fraFR.d");
  // rfind with position 0 can match only at the very start, so this checks that the rule's target
  // comes first in the dependency file.
  EXPECT_EQ(depfile.rfind(path("fraFR.vqd") + ":", 0), 0u) << depfile;
  EXPECT_NE(depfile.find("words.txt"), std::string::npos) << depfile;
}

TEST_F(DictionaryToolTest, WritesThePrefixIndexTheEngineWouldBuild) {
  // The literal is split after \xA0 because a hex escape takes in all hex digits that follow, and
  // the b would otherwise become part of it. The word is "àb", the only one outside ASCII, in a
  // list for which one special row is expected below.
  dir_.write("words.txt",
             "ab\nabc\na\nb\n\xC3\xA0"
             "b\n");
  const auto description =
      dir_.write("d.txt", "id 3\nlanguage engGB\nsource words words.txt\nrows decomposition\n");
  ASSERT_EQ(
      run("--prefix-index " + path("d.itn") + " " + description.string() + " " + path("d.vqd")), 0);
  // Declared before the dictionary and the indexes so that it is destroyed after them.
  zomtest::ScopedSystemContext context;
  CompressedDictionary dictionary;
  ASSERT_EQ(dictionary.open(path("d.vqd").c_str()), kResultSuccess);
  WordPrefixIndex shipped;
  ASSERT_EQ(shipped.loadFile(path("d.itn").c_str()), kResultSuccess);
  EXPECT_EQ(shipped.checkAgainstDictionary(&dictionary), kResultSuccess);
  WordPrefixIndex built;
  ASSERT_EQ(built.build(&dictionary), kResultSuccess);
  ASSERT_EQ(built.saveFile(path("built.itn").c_str()), kResultSuccess);
  EXPECT_EQ(test::readFile(dir_.path() / "d.itn"), test::readFile(dir_.path() / "built.itn"));
  EXPECT_EQ(shipped.specialRowCount(), 1u);

  // The description is good here; only the index path cannot be written, and that alone must give
  // exit code 2.
  EXPECT_EQ(run("--prefix-index " + path("no/such/folder/d.itn") + " " + description.string() +
                " " + path("e.vqd")),
            2);
}

TEST_F(DictionaryToolTest, ForcesACodecAndAFormatVersion) {
  dir_.write("words.txt", "alpha\nalphabet\nalpine\nbeta\n");
  const auto description = dir_.write("d.txt", "id 3\nlanguage engGB\nsource words words.txt\n");
  ASSERT_EQ(run("--codec 10 --format 1 " + description.string() + " " + path("d.vqd")), 0);
  const Bytes image = readImage("d.vqd");
  // Makes sure the image reaches past the header and two block records before fixed positions in
  // it are read.
  ASSERT_GE(image.size(), kHeaderBytes + 2 * kBlockRecordBytes);
  EXPECT_EQ(image[3], 1) << "format version 1";
  // Puts together a 32-bit offset stored with its high byte first: the bytes 00 00 01 20 give
  // 0x120 = 288. The first byte is widened to size_t before the shift, since a value of 128 or
  // more shifted by 24 would not fit an int.
  const size_t firstBlock =
      (size_t{image[76]} << 24) | (image[77] << 16) | (image[78] << 8) | image[79];
  // The second byte of the block is read next, so firstBlock + 1 itself has to lie inside the
  // image. That byte holds the number of the codec the block was packed with.
  ASSERT_LT(firstBlock + 1, image.size());
  EXPECT_EQ(image[firstBlock + 1], 10);
}

TEST_F(DictionaryToolTest, ExitsWithOneForBadInputAndTwoForBadUsage) {
  dir_.write("twice.txt", "ab\nab\n");
  const auto twice = dir_.write("twice.d", "id 3\nlanguage engGB\nsource words twice.txt\n");
  const auto noId = dir_.write("noid.d", "language engGB\nsource words twice.txt\n");
  const auto reserved = dir_.write("reserved.d", "id 255\nlanguage engGB\nsource words w.txt\n");
  dir_.write("w.txt", "a\n");
  const auto missing = dir_.write("missing.d", "id 3\nlanguage engGB\nsource words none.txt\n");
  // Faults in what the description says or in the word lists it names give 1, even when a list is
  // missing. A description that cannot be read, an unknown option or a missing output argument
  // gives 2.
  EXPECT_EQ(run(twice.string() + " " + path("out.vqd")), 1) << "a word given twice";
  EXPECT_EQ(run(noId.string() + " " + path("out.vqd")), 1);
  EXPECT_EQ(run(reserved.string() + " " + path("out.vqd")), 1);
  EXPECT_EQ(run(missing.string() + " " + path("out.vqd")), 1);
  EXPECT_EQ(run("--codec 3 " + twice.string() + " " + path("out.vqd")), 1);
  EXPECT_EQ(run(path("absent.d") + " " + path("out.vqd")), 2);
  EXPECT_EQ(run("--colour red " + twice.string() + " " + path("out.vqd")), 2);
  EXPECT_EQ(run(twice.string()), 2);
  // None of the failed runs above may leave an output behind. The check has to come after all of
  // them, as they share the one output name.
  EXPECT_FALSE(std::filesystem::exists(path("out.vqd")));
  const auto good = dir_.write("good.d", "id 3\nlanguage engGB\nsource words w.txt\n");
  EXPECT_EQ(run(good.string() + " " + path("no/such/folder/out.vqd")), 2);
}

}  // namespace
}  // namespace dictionaryfile
