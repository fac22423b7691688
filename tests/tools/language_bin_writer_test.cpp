// Runs language_bin_writer on language lists and reads its output back with the engine's reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/command/LanguageList.h"
#include "support/TempDir.h"

namespace {

class LanguageBinWriterTest : public ::testing::Test {
 protected:
  // Returns the raw status of std::system, not the exit code, so the tests compare it only with 0.
  // The quotes keep paths with spaces in one piece.
  int run(const std::string& input, const std::string& output) {
    const std::string command =
        std::string(LANGUAGE_BIN_WRITER) + " '" + input + "' '" + output + "' > /dev/null 2>&1";
    return std::system(command.c_str());
  }
  // LanguageList::load is given only the folder, so the file has to carry the name language.bin
  // for it to be found.
  std::string outputPath() const { return (dir_.path() / "language.bin").string(); }
  test::TempDir dir_;
};

TEST_F(LanguageBinWriterTest, DefaultLanguagesLoad) {
  ASSERT_EQ(run(std::string(IME_SOURCE_DIR) + "/tools/data/languages.txt", outputPath()), 0);
  LanguageList list;
  ASSERT_TRUE(list.load(dir_.path().c_str()));
  ASSERT_EQ(list.languageCount(), 6u);  // en-US, ko-KR, ja-JP, zh-CN, zh-TW, en-IN
  // The later lookups take a key, not the id from the list: id 69 is first turned into its key,
  // and both pairForKey and findCodeText use that.
  const uint32_t chinese = list.keyForLanguageId(69);
  TagPair pair{};
  ASSERT_TRUE(list.pairForKey(chinese, &pair));
  EXPECT_STREQ(pair.tag, "zh-TW-x-dict-general");
  EXPECT_STREQ(pair.secondText, "Hant");
  // Room for a code of five characters and the closing zero, as in "zh-TW". A six-character code
  // such as "en-US-1" minus its last sign would already not fit.
  char16_t code[6];
  ASSERT_TRUE(list.findCodeText(chinese, code, 6));
  EXPECT_EQ(std::u16string(code), u"zh-TW");
  // English shares its id with the English dictionary's id byte.
  ASSERT_TRUE(list.findCodeText(list.keyForLanguageId(2), code, 6));
  EXPECT_EQ(std::u16string(code), u"en-US");
  ASSERT_TRUE(list.findCodeText(list.keyForLanguageId(68), code, 6));
  EXPECT_EQ(std::u16string(code), u"zh-CN");
}

TEST_F(LanguageBinWriterTest, RecordsAreSortedAndLinesMayEndInCrLf) {
  // The higher id comes first in the text, so finding id 2 at index 0 shows that the records were
  // sorted. The comment and the blank line must not count as records. The vi-VN line ends right
  // after its tag, so a carriage return left on it would spoil the tag comparison, and its missing
  // fourth column has to read back as an empty string.
  const auto input = dir_.write("in.txt",
                                "# comment\r\n\r\n70\tvi-VN\tvi-VN-x-dict-general\r\n"
                                "2\ten-GB\ten-GB-x-dict-general\tLatn\r\n");
  ASSERT_EQ(run(input.string(), outputPath()), 0);
  LanguageList list;
  ASSERT_TRUE(list.load(dir_.path().c_str()));
  ASSERT_EQ(list.languageCount(), 2u);
  EXPECT_EQ(list.language(0).id, 2);
  EXPECT_STREQ(list.language(1).tag, "vi-VN-x-dict-general");
  EXPECT_STREQ(list.language(1).secondText, "");
}

TEST_F(LanguageBinWriterTest, RefusesListsItCannotWrite) {
  const char* lists[] = {
      "65\ten-US\ten\n65\ten-GB\ten\n",  // an id given twice
      "65\ten-US-1\ten\n",               // a code of six characters
      "256\ten\ten\n",                   // an id beyond a byte
      "65\ten\n",                        // no tag
  };
  // Every list has its own fault, and in.txt is overwritten on each turn, so the trace text is
  // what tells a failing list apart.
  for (const char* text : lists) {
    SCOPED_TRACE(text);
    const auto input = dir_.write("in.txt", text);
    EXPECT_NE(run(input.string(), outputPath()), 0);
  }
  // An input that does not exist must fail as well, not pass for an empty list.
  EXPECT_NE(run((dir_.path() / "missing.txt").string(), outputPath()), 0);
}

}  // namespace
