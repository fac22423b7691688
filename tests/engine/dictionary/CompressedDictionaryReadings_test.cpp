// The readings of a compressed dictionary's words from a reading file (".imv") made by the
// project's writer: lookups in any case, the list count and headers, and the refusal of damaged
// and hostile files without losing the readings already there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "dictionary/ReadingFileWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomunicodebinarydata.h"

namespace {

using dictionarytest::Bytes;
using dictionarytest::DictionaryFiles;

// The readings are code points in char32_t, so a test can also ask for values that are no
// character at all. A list of these words goes through readingImage() to become the bytes of a
// file, load() puts those bytes on disk and into the dictionary, and reading() queries the result.
struct ReadingWord {
  std::u16string word;
  std::vector<char32_t> readings;
};

// A written reading file with where the writer put its parts.
struct ReadingImage {
  Bytes bytes;
  // The 32-bit list count K stands here, and the header of the first list follows four bytes
  // later; the tests patch both places.
  size_t listsOffset = 0;
  // Entry i belongs to word i. The ids come from the writer, so a test looks them up instead of
  // assuming that the first word has id 0.
  std::vector<uint32_t> keyIds;  // of the words, in order
};

// Uses EXPECT and not ASSERT because a fatal assertion can only return from a void function; after
// a failed write the caller still gets an image and the test runs on.
ReadingImage readingImage(const std::vector<ReadingWord>& words) {
  dictionaryfile::ReadingFileWriter writer;
  for (const ReadingWord& word : words) {
    EXPECT_TRUE(writer.addWord(word.word, word.readings)) << writer.error();
  }
  ReadingImage image;
  EXPECT_TRUE(writer.finish(&image.bytes)) << writer.error();
  image.listsOffset = writer.listsOffset();
  image.keyIds = writer.keyIds();
  return image;
}

// Overwrites four bytes in the byte order of the host. The offset is not checked, so offset + 4
// must lie within the bytes; memcpy lets it be unaligned.
void putHost32(Bytes& bytes, size_t offset, uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Readings are looked up in lower case: the case tables of the Unicode data file the build
// generated are installed in the test's system context.
class ReadingFileTest : public testing::Test {
 protected:
  ReadingFileTest() { EXPECT_EQ(unicode_.loadStatus(), ZOM_SUCCESS); }

  // Loads into the one dictionary_ of the test, so successive calls show what a later file does to
  // the readings of an earlier one.
  EngineResult load(const Bytes& image, const std::string& name = "test.imv") {
    const std::string path = files_.dir() / name;
    // Built from the iterator range, so zero bytes within the image do not end the string.
    zomtest::writeFile(path, std::string(image.begin(), image.end()));
    return dictionary_.loadImvFile(path.c_str());
  }

  // The reading of the word as text, with its count; "-" when nothing was written.
  std::u16string reading(const std::u16string& word, uint64_t* count = nullptr) {
    // The zeros after the dash keep the buffer a terminated string even if the lookup writes
    // nothing.
    char16_t text[kReadingTextUnits] = {u'-', 0, 0, 0};
    // Starts at a value no test expects, so a lookup that leaves the count unset cannot pass for
    // one that reports 0.
    uint64_t found = 99;
    EXPECT_EQ(dictionary_.lookupReading(word.c_str(), text, &found), kResultSuccess);
    if (count != nullptr) *count = found;
    return text;
  }

  // Members are destroyed in reverse order: the dictionary goes first, before the Unicode data its
  // lookups need and the directory its files were loaded from.
  DictionaryFiles files_;
  zomtest::LoadedUnicodeData unicode_;
  CompressedDictionary dictionary_;
};

TEST_F(ReadingFileTest, FindsTheFirstReadingOfAWordInAnyCase) {
  ASSERT_EQ(load(readingImage({{u"Apple", {0xE4, u'b'}},
                               {u"zoo", {0x1F600}},
                               {u"bar", {}},
                               {u"\u00C9clair", {u'x'}}})
                     .bytes),
            kResultSuccess);
  struct Case {
    const char16_t* word;
    const char16_t* text;
    uint64_t count;
  };
  // The count covers the whole list while the text is its first reading only: "apple" has two and
  // gives U+00E4. A word with an empty list answers like an absent one, and "appl", a mere prefix
  // of a word, has no reading.
  const Case cases[] = {
      {u"APPLE", u"\u00E4", 2},  {u"apple", u"\u00E4", 2}, {u"ZoO", u"\U0001F600", 1},
      {u"\u00E9CLAIR", u"x", 1}, {u"bar", u"-", 0},        {u"absent", u"-", 0},
      {u"appl", u"-", 0},
  };
  for (const Case& c : cases) {
    uint64_t count = 99;
    EXPECT_EQ(reading(c.word, &count), c.text);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(ReadingFileTest, AWordWhoseKeyIdIsNotBelowTheListCountHasNoReading) {
  ReadingImage image = readingImage({{u"a", {u'1'}}, {u"b", {u'2'}}, {u"c", {u'3'}}});
  // Lowers K from 3 to 1 with all three lists still in the file. The load must succeed, and only
  // key id 0 remains below the count.
  putHost32(image.bytes, image.listsOffset, 1);
  ASSERT_EQ(load(image.bytes), kResultSuccess);
  const char16_t* words[] = {u"a", u"b", u"c"};
  for (size_t i = 0; i < 3; ++i) {
    uint64_t count = 99;
    const std::u16string text = reading(words[i], &count);
    if (image.keyIds[i] == 0) {
      EXPECT_EQ(count, 1u);
      // Word i was given the digit '1' + i, so the expected text follows from its place: i = 2
      // gives "3".
      EXPECT_EQ(text, std::u16string(1, static_cast<char16_t>(u'1' + i)));
    } else {
      EXPECT_EQ(count, 0u) << "key id " << image.keyIds[i];
      EXPECT_EQ(text, u"-");
    }
  }
}

TEST_F(ReadingFileTest, AListHeaderCountsByItsHighByteAlone) {
  ReadingImage image = readingImage({{u"word", {u'r', u's', u't'}}});
  // The high byte 0x03 is the count of three values; the lower 24 bits are filled with a pattern
  // that must not change it.
  putHost32(image.bytes, image.listsOffset + 4, 0x03ABCDEF);
  ASSERT_EQ(load(image.bytes), kResultSuccess);
  uint64_t count = 0;
  EXPECT_EQ(reading(u"word", &count), u"r");
  EXPECT_EQ(count, 3u);
}

TEST_F(ReadingFileTest, ASecondFileReplacesTheReadingsOfTheFirst) {
  const Bytes first = readingImage({{u"cat", {u'k'}}, {u"dog", {u'd'}}}).bytes;
  const Bytes second = readingImage({{u"dog", {u'g', u'h'}}, {u"emu", {u'e'}}}).bytes;
  ASSERT_EQ(load(first, "first.imv"), kResultSuccess);
  ASSERT_EQ(load(second, "second.imv"), kResultSuccess);
  // Loading the same file again must leave "dog" with its two readings; appending would make them
  // four.
  ASSERT_EQ(load(second, "second.imv"), kResultSuccess);
  uint64_t count = 0;
  EXPECT_EQ(reading(u"cat", &count), u"-");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(reading(u"dog", &count), u"g");
  EXPECT_EQ(count, 2u) << "the values of a list are not appended twice";
  EXPECT_EQ(reading(u"emu", &count), u"e");
  EXPECT_EQ(count, 1u);
}

TEST_F(ReadingFileTest, ADamagedFileKeepsTheReadingsThatWereThere) {
  ASSERT_EQ(load(readingImage({{u"cat", {u'k'}}}).bytes, "good.imv"), kResultSuccess);
  // "cat" has other readings here than in the good file, so a refused load that still changed
  // something would show in the last lookup.
  const ReadingImage image =
      readingImage({{u"cat", {u'x', u'y'}}, {u"cow", {u'c', u'd', u'e'}}, {u"ox", {u'o'}}});
  // Cuts inside the trie (some sixty of them), and every cut from K on: inside K, a list header
  // and a list's values.
  const size_t trieStep = std::max<size_t>(1, image.listsOffset / 61);
  // Starts with an empty file and stops one byte short of the whole, which would load. The min()
  // makes the coarse steps land exactly on the list count, from where each size is tried.
  for (size_t size = 0; size < image.bytes.size();
       size = size < image.listsOffset ? std::min(size + trieStep, image.listsOffset) : size + 1) {
    const EngineResult result = load(Bytes(image.bytes.begin(), image.bytes.begin() + size));
    EXPECT_NE(result, kResultSuccess) << size;
    // A cut inside the trie may fail with any error, but once the trie is whole the result must be
    // bad data.
    if (size >= image.listsOffset) {
      EXPECT_EQ(result, kResultBadData) << size;
    }
  }
  // The largest count 32 bits can hold, and one more than the three lists of the file.
  for (const uint32_t lists : {0xFFFFFFFFu, 4u}) {
    Bytes hostile = image.bytes;
    putHost32(hostile, image.listsOffset, lists);
    EXPECT_EQ(load(hostile), kResultBadData) << "K = " << lists;
  }
  Bytes longList = image.bytes;
  // The high byte 0xFF claims 255 values for the first list, while the whole file holds six.
  putHost32(longList, image.listsOffset + 4, 0xFF000000);
  EXPECT_EQ(load(longList), kResultBadData) << "a list of 255 values";
  uint64_t count = 0;
  EXPECT_EQ(reading(u"cat", &count), u"k");
  EXPECT_EQ(count, 1u);
}

TEST_F(ReadingFileTest, AReadingThatIsNoCodePointIsReported) {
  // The load succeeds although no first value is usable: a surrogate, one past U+10FFFF, and zero.
  // The error appears only at lookup, and the valid second value of "nul" does not stand in for
  // the first.
  ASSERT_EQ(
      load(readingImage({{u"half", {0xD800}}, {u"past", {0x110000}}, {u"nul", {0, u'n'}}}).bytes),
      kResultSuccess);
  // U+0000 would be an empty reading.
  for (const char16_t* word : {u"half", u"past", u"nul"}) {
    char16_t text[kReadingTextUnits] = {u'-', u'-', u'-', u'-'};
    uint64_t count = 0;
    EXPECT_EQ(dictionary_.lookupReading(word, text, &count), kResultBufferTooSmall)
        << std::string(word, word + std::char_traits<char16_t>::length(word));
    // Compares the full buffer by length, because it has no terminator; a single unit written by
    // the failed lookup would show.
    EXPECT_EQ(std::u16string(text, kReadingTextUnits), u"----");
  }
}

TEST_F(ReadingFileTest, RefusesMissingFilesAndBadWords) {
  EXPECT_EQ(dictionary_.loadImvFile((files_.dir() / "absent.imv").c_str()), kResultFileOpenFailed);
  EXPECT_EQ(dictionary_.loadImvFile(nullptr), kResultFileOpenFailed);
  char16_t text[kReadingTextUnits] = {};
  uint64_t count = 7;
  EXPECT_EQ(dictionary_.lookupReading(nullptr, text, &count), kResultBadArgument);
  EXPECT_EQ(dictionary_.lookupReading(u"a", nullptr, &count), kResultBadArgument);
  EXPECT_EQ(dictionary_.lookupReading(u"a", text, nullptr), kResultBadArgument);
  // Fills a word buffer completely and leaves no room for the terminator. Such a word is answered
  // as not found, with the count set to 0, and not as a bad argument.
  const std::u16string tooLong(kWordBufferUnits, u'a');
  EXPECT_EQ(dictionary_.lookupReading(tooLong.c_str(), text, &count), kResultFalse);
  EXPECT_EQ(count, 0u);
  // A high surrogate with no low one after it.
  EXPECT_EQ(dictionary_.lookupReading(u"a\xD800", text, &count), kResultFalse)
      << "not valid UTF-16";
  EXPECT_EQ(dictionary_.lookupReading(u"word", text, &count), kResultSuccess)
      << "no reading file loaded";
  EXPECT_EQ(count, 0u);
}

}  // namespace
