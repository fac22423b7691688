/*
 * Checks a list that counts how often each word was added, matching whole words without regard to
 * case and keeping them in the order they arrived. Words come in one at a time, where a repeat
 * raises the count of the existing entry, or from a UTF-16 file, where each line becomes an entry
 * of its own. Most checks read the list back through one helper and compare words and counts
 * together.
 */
#include "CountedWordList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ZOMTempDir.h"

namespace {

using zomtest::writeFile;

// Reads the entries by position, so comparing the result also checks their order.
std::vector<std::pair<std::u16string, uint64_t>> contents(const CountedWordList& list) {
  std::vector<std::pair<std::u16string, uint64_t>> out;
  for (size_t i = 0; i < list.size(); ++i) {
    WideString word;
    uint64_t count = 0;
    EXPECT_EQ(list.getEntry(i, &word, &count), 1);
    // The data pointer of an empty word may be null, and a u16string must not be built from a null
    // pointer, so an empty literal takes its place.
    out.emplace_back(std::u16string(word.data() != nullptr ? word.data() : u"", word.length()),
                     count);
  }
  return out;
}

// Takes the bytes as they lie in memory, which is low byte first only on a little-endian host, to
// match the FF FE mark written before them.
std::string le16(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

TEST(CountedWordListTest, WordsAreCountedByTheirWholeTextIgnoringCase) {
  CountedWordList list;
  EXPECT_EQ(list.addOrCount(u"Apple"), 1);
  EXPECT_EQ(list.addOrCount(u"app"), 1) << "a prefix of Apple is another word";
  EXPECT_EQ(list.addOrCount(u"APP"), 1);
  EXPECT_EQ(list.addOrCount(u"apples"), 1);
  EXPECT_EQ(list.addOrCount(u"hello"), 1);
  EXPECT_EQ(list.addOrCount(u"Hello"), 1);
  EXPECT_EQ(list.addOrCount(u"\u00C9T\u00C9"), 1);
  EXPECT_EQ(list.addOrCount(u"\u00E9t\u00E9"), 1);
  // The first spelling stays: APP raises the count of app to 2, and Hello that of hello.
  EXPECT_EQ(contents(list),
            (std::vector<std::pair<std::u16string, uint64_t>>{
                {u"Apple", 1}, {u"app", 2}, {u"apples", 1}, {u"hello", 2}, {u"\u00C9T\u00C9", 2}}));
  size_t position = 99;
  EXPECT_TRUE(list.find(u"APPLE", &position));
  EXPECT_EQ(position, 0u);
  EXPECT_FALSE(list.find(u"appl", &position));
  // A miss sets the position to the size of the list, one past the last entry, so it must not be
  // used as an index unchecked.
  EXPECT_EQ(position, list.size());
  EXPECT_FALSE(list.contains(u"Appl"));
  EXPECT_TRUE(list.contains(u"HELLO"));
}

TEST(CountedWordListTest, TwoListsCanBeSearchedTogether) {
  CountedWordList first;
  CountedWordList second;
  first.addOrCount(u"one");
  second.addOrCount(u"two");
  // A lookup in one list while the other's is under way keeps its own key.
  for (const char16_t* word : {u"one", u"two"}) {
    EXPECT_EQ(first.contains(word), std::u16string(word) == u"one");
    EXPECT_EQ(second.contains(word), std::u16string(word) == u"two");
  }
}

TEST(CountedWordListTest, EmptyWordIsAWordToo) {
  CountedWordList list;
  EXPECT_FALSE(list.contains(WideString()));
  EXPECT_EQ(list.addOrCount(WideString()), 1);
  // A default-constructed WideString and an empty literal are the same word, hence one entry with
  // count 2.
  EXPECT_EQ(list.addOrCount(u""), 1);
  EXPECT_FALSE(list.contains(u"a"));
  EXPECT_EQ(contents(list), (std::vector<std::pair<std::u16string, uint64_t>>{{u"", 2}}));
}

TEST(CountedWordListTest, LoadsEveryLineOfAWordFile) {
  zomtest::TempDir dir;
  const std::string path = dir / "words.txt";
  // Longer than one read takes: a line is cut after 254 units, so 300 become entries of 254 and
  // 46.
  const std::u16string longLine(300, u'x');
  // Mixes both line endings, an empty line and a last line without an ending; each must still give
  // its entry.
  writeFile(path, "\xFF\xFE" + le16(u"Alpha\r\n\r\nbeta\nalpha\n" + longLine + u"\ngamma"));
  CountedWordList list;
  EXPECT_EQ(list.loadFromFile(path.c_str()), 1);
  EXPECT_EQ(contents(list), (std::vector<std::pair<std::u16string, uint64_t>>{
                                {u"Alpha", 1},
                                {u"", 1},
                                {u"beta", 1},
                                {u"alpha", 1},  // no search for repeats while loading
                                {std::u16string(254, u'x'), 1},
                                {std::u16string(46, u'x'), 1},
                                {u"gamma", 1}}));
  // The file left both Alpha and alpha in the list. The search stops at the first match, so the
  // entry at position 0 goes from 1 to 2.
  EXPECT_EQ(list.addOrCount(u"ALPHA"), 1);
  EXPECT_EQ(contents(list)[0].second, 2u);
}

TEST(CountedWordListTest, MissingFileLeavesTheListAsItWas) {
  zomtest::TempDir dir;
  CountedWordList list;
  list.addOrCount(u"kept");
  EXPECT_EQ(list.loadFromFile((dir / "none.txt").c_str()), 11);
  EXPECT_EQ(list.loadFromFile(nullptr), 11);
  EXPECT_EQ(contents(list), (std::vector<std::pair<std::u16string, uint64_t>>{{u"kept", 1}}));
}

TEST(CountedWordListTest, GrowsPastItsReservedRoom) {
  CountedWordList list;
  for (int i = 0; i < 100; ++i) {
    // Letter and digit together make 100 different words, for example wB1 for i = 27, so none is
    // merged into another.
    std::u16string word = u"w";
    word += static_cast<char16_t>(u'A' + i % 26);
    word += static_cast<char16_t>(u'0' + i / 26);
    EXPECT_EQ(list.addOrCount(WideString(word.c_str())), 1);
  }
  EXPECT_EQ(list.size(), 100u);
}

TEST(CountedWordListTest, EntryAccessIsBounded) {
  CountedWordList list;
  list.addOrCount(u"one");
  WideString word;
  uint64_t count = 0;
  // With one entry, position 1 is already past the end.
  EXPECT_EQ(list.getEntry(1, &word, &count), 13);
  EXPECT_EQ(list.getEntry(0, nullptr, &count), 13);
  CountedWord* entry = nullptr;
  EXPECT_EQ(CountedWordList::newEntry(nullptr, u"x"), 13);
  EXPECT_EQ(CountedWordList::newEntry(&entry, nullptr), 13);
  // A new entry starts with count 1 and a length without the terminator. It belongs to the caller,
  // who gives it back through freeEntry.
  ASSERT_EQ(CountedWordList::newEntry(&entry, u"x"), 1);
  EXPECT_EQ(entry->count, 1u);
  EXPECT_EQ(entry->length, 1u);
  CountedWordList::freeEntry(entry);
}

}  // namespace
