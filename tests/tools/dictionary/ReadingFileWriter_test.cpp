// The reading file writer: what it refuses, and the layout of what it writes.
#include "dictionary/ReadingFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dictionaryfile {
namespace {

// Copies four bytes with memcpy, so offset need not be aligned, and reads them in the host's own
// byte order, as the tests expect the list values to be stored. Nothing checks the range: offset +
// 4 must lie within bytes.
uint32_t host32(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

TEST(ReadingFileWriterTest, RefusesWordsItCannotStore) {
  ReadingFileWriter writer;
  // This word has to be accepted first, or the u"wORD" case below would have no earlier word to
  // clash with.
  EXPECT_TRUE(writer.addWord(u"Word", {u'w'}));
  struct Case {
    const char* name;
    std::u16string word;
    size_t readings;
  };
  const Case cases[] = {
      {"an empty word", u"", 1},
      {"a word of 255 units", std::u16string(255, u'a'), 1},
      {"a lone surrogate", u"a\xD800", 1},
      {"a word given before in another case", u"wORD", 1},
      {"more readings than a list counts", u"other", kMaxReadingsPerWord + 1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(writer.addWord(c.word, std::vector<char32_t>(c.readings, u'x'))) << c.name;
    EXPECT_FALSE(writer.error().empty()) << c.name;
  }
  // 254 units is the longest length accepted here, one below the refused 255. Accepting it also
  // shows that refused words leave the writer usable. One successful finish then closes it to
  // further words and to a second finish.
  EXPECT_TRUE(writer.addWord(std::u16string(254, u'a'), std::vector<char32_t>(255, u'x')));
  std::vector<uint8_t> image;
  EXPECT_TRUE(writer.finish(&image));
  EXPECT_FALSE(writer.addWord(u"late", {}));
  EXPECT_FALSE(writer.finish(&image));
  ReadingFileWriter empty;
  EXPECT_FALSE(empty.finish(&image));
}

TEST(ReadingFileWriterTest, WritesOneListPerTrieKeyInKeyIdOrder) {
  ReadingFileWriter writer;
  ASSERT_TRUE(writer.addWord(u"b", {0x1F600, u'y'}));
  ASSERT_TRUE(writer.addWord(u"a", {}));
  std::vector<uint8_t> image;
  ASSERT_TRUE(writer.finish(&image));
  const size_t lists = writer.listsOffset();
  ASSERT_EQ(std::string(image.begin(), image.begin() + 15), "QUORVEL CHINESE");
  ASSERT_EQ(host32(image, lists), 2u);
  // 20 bytes follow the lists offset: a 4-byte count, a 4-byte head for each of the two lists, and
  // b's two 4-byte values.
  ASSERT_EQ(image.size(), lists + 4 + 4 + 4 + 2 * 4);
  const std::vector<uint32_t>& ids = writer.keyIds();
  ASSERT_EQ(ids.size(), 2u);
  // b's list holds two values, a's none; each stands where its key id puts it.
  const size_t first = lists + 4;
  // The ids follow the order of the addWord calls, so ids[0] belongs to b. A head carries its
  // list's count in the top byte: two values give 2u << 24 = 0x02000000, and a's empty list is a
  // head of zero.
  if (ids[0] == 0) {
    EXPECT_EQ(host32(image, first), 2u << 24);
    EXPECT_EQ(host32(image, first + 4), 0x1F600u);
    EXPECT_EQ(host32(image, first + 8), uint32_t{u'y'});
    EXPECT_EQ(host32(image, first + 12), 0u);
  } else {
    EXPECT_EQ(host32(image, first), 0u);
    EXPECT_EQ(host32(image, first + 4), 2u << 24);
    EXPECT_EQ(host32(image, first + 8), 0x1F600u);
  }
}

}  // namespace
}  // namespace dictionaryfile
