// What every dictionary shares, shown on a compressed dictionary: type tags, the bisection over the
// special-character rows, the key sequence text and the answers of the operations that have no
// data behind them yet.
#include "engine/dictionary/DictionaryBase.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DictionaryFixtures.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"
#include "support/MemoryDictionary.h"

namespace dictionarytest {
namespace {

// Loads a three-word dictionary with id 4 and three rows of alternatives. The bases c, m and u
// ascend, as a bisection needs, and leave gaps below, between and above them for the misses in
// RowSearch.
class DictionaryBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    Source source;
    source.header = header(4);
    source.words = {{u"cat", 0x02}, {u"m\u00FCde", 0x02}, {u"yes", 0x02}};
    source.rows = {{u'c', u"\u00E7"}, {u'm', u"\u1E3F"}, {u'u', u"\u00FC\u00FA\u00F9"}};
    dictionary_ = files_.load(buildImage(source).bytes);
  }
  // Declared before dictionary_, so the temporary folder and the system context outlive the open
  // dictionary.
  DictionaryFiles files_;
  std::unique_ptr<CompressedDictionary> dictionary_;
};

// typeTag is asked through the interface and must name the concrete class, while baseTypeTag on
// the same object names the shared base. The two tags have to differ, or a check by tag could not
// tell the classes apart.
TEST_F(DictionaryBaseTest, TypeTags) {
  DictionaryInterface* any = dictionary_.get();
  EXPECT_EQ(any->typeTag(), CompressedDictionary::classTag());
  EXPECT_NE(CompressedDictionary::classTag(), DictionaryBase::classTag());
  EXPECT_EQ(static_cast<DictionaryBase*>(dictionary_.get())->baseTypeTag(),
            DictionaryBase::classTag());
}

TEST_F(DictionaryBaseTest, RowSearch) {
  struct Case {
    char16_t character;
    uint8_t found;
    uint16_t count;
  } cases[] = {{u'a', 0, 0},                                            // below the first row
               {u'c', 1, 1}, {u'm', 1, 1}, {u'u', 1, 3}, {u'd', 0, 0},  // between rows
               {u'z', 0, 0}};                                           // above the last row
  for (const Case& c : cases) {
    // 99 is no valid answer for any of these characters, so a count that a successful search fails
    // to write shows up below.
    uint16_t count = 99;
    uint16_t row = 99;
    EXPECT_EQ(dictionary_->findAlternatives(c.character, &count, &row), c.found)
        << char(c.character);
    EXPECT_EQ(dictionary_->isSpecialCharacter(c.character), c.found);
    EXPECT_EQ(dictionary_->findSpecialCharacter(c.character, &row), c.count);
    // On a miss the count is not compared, so callers may rely on it only after a return of 1.
    // findSpecialCharacter differs: it returns the number of alternatives itself, 3 for u and 0
    // for a miss.
    if (c.found != 0) {
      EXPECT_EQ(count, c.count);
    }
  }
  uint16_t row = 0;
  // The count pointer may be null when just the row is wanted. The row of u holds three
  // alternatives at positions 0 to 2, so position 2 is the last one, U+00F9.
  ASSERT_EQ(dictionary_->findAlternatives(u'u', nullptr, &row), 1);
  EXPECT_EQ(dictionary_->alternativeAt(row, 2), u'\u00F9');
  EXPECT_EQ(dictionary_->activeAlternativeCount(row), 3u);

  // Releasing the rows takes both directions away: u no longer has alternatives, and U+00FC maps
  // to itself instead of to its base u.
  dictionary_->releaseSpecialCharacters();
  EXPECT_EQ(dictionary_->findAlternatives(u'u', nullptr, &row), 0);
  char16_t base = 0;
  dictionary_->mapCharacter(u'\u00FC', &base);
  EXPECT_EQ(base, u'\u00FC');
}

// With no key map each character has key index -1, and the sequence text writes that number for
// each character, joined by colons.
TEST_F(DictionaryBaseTest, KeySequenceWithoutAKeyMap) {
  EXPECT_EQ(dictionary_->keyMap(), nullptr);
  EXPECT_EQ(dictionary_->keyIndexOf(u'c'), -1);
  char buffer[16];
  dictionary_->formatKeySequence(u"cat", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "-1:-1:-1");
  // Cut at the buffer's end and still terminated.
  std::memset(buffer, 'x', sizeof buffer);
  // Eight bytes hold seven characters and the terminator. Two entries with their colons take six;
  // a third -1 would bring the text to eight and leave no room for the terminator, so it is
  // dropped whole and not cut to a lone minus sign.
  dictionary_->formatKeySequence(u"catcatcat", buffer, 8);
  EXPECT_EQ(std::strlen(buffer), 6u);
  EXPECT_EQ(std::string(buffer), "-1:-1:");
  // An empty text must still write a terminator, because the buffer holds the previous result.
  dictionary_->formatKeySequence(u"", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  // Starts as a nonzero value so that the result has to be assigned and not merely have bits added
  // to it.
  uint32_t attributes = 7;
  EXPECT_EQ(dictionary_->computeCharacterAttributes(u"cat", 3, &attributes), kResultSuccess);
  EXPECT_EQ(attributes, kCharAttrHasAlpha) << "no character is on a missing key map";
}

class DictionaryBaseKeyMapTest : public DictionaryBaseTest {
 protected:
  void SetUp() override {
    // The base setup comes first because it creates dictionary_, which receives the key map at the
    // end of this one.
    DictionaryBaseTest::SetUp();
    // t on two keys, E on a key of its own, no key for x or m.
    const std::string path = keymapfiles::writeKeyMapFile(keyMapDir_, "keys.vqm", 1,
                                                          {{1, 0, 0, u"ca"},
                                                           {2, 0, 1, u"t"},
                                                           {3, 0, 2, u"e"},
                                                           {4, 0, 3, u"E"},
                                                           {5, 0, 4, u"1,"},
                                                           {6, 1, 0, u"t"},
                                                           {7, 1, 1, u"\u00E6"},
                                                           {8, 1, 2, u"u"}});
    // The map is loaded in full and its indexes are built before the dictionary gets to see it.
    ASSERT_TRUE(keyMap_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(keyMap_.buildIndexes(nullptr), kResultSuccess);
    dictionary_->setKeyMap(&keyMap_);
  }
  // keyMap_ belongs to the derived fixture and is destroyed before the base's dictionary_.
  // Detaching it here keeps the dictionary from holding a pointer to a destroyed map.
  void TearDown() override { dictionary_->setKeyMap(nullptr); }

  zomtest::TempDir keyMapDir_;
  KeyMapIndex keyMap_;
};

TEST_F(DictionaryBaseKeyMapTest, KeySequenceUsesTheBaseCharacterOfAnAlternative) {
  // The index returned is the first number of the key's row in the fixture: a stands on key 1 and
  // u on key 8. An alternative without a row of its own is looked up through its base, so U+00FC
  // gives 8 as well.
  EXPECT_EQ(dictionary_->keyIndexOf(u'a'), 1);
  EXPECT_EQ(dictionary_->keyIndexOf(u'\u00E7'), 1) << "through its base c";
  EXPECT_EQ(dictionary_->keyIndexOf(u'\u00FC'), 8);
  EXPECT_EQ(dictionary_->keyIndexOf(u'x'), -1);
  char buffer[32];
  // Keys are written with at least two digits and a missing key as -1: the alternative of c and a
  // both give 01, e gives 03, and x has no key.
  dictionary_->formatKeySequence(u"\u00E7aex", buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "01:01:03:-1");
}

// Each alternative takes the key of its base character; one whose base has no key keeps its own.
TEST_F(DictionaryBaseKeyMapTest, CharacterMapEntriesTakeTheKeyOfTheirBase) {
  // The key that the alternative of m has before the assignment. The key map has no m, so the same
  // value must still be there afterwards.
  uint8_t unkeyed = 99;
  ASSERT_EQ(dictionary_->keyOfAlternative(u'\u1E3F', &unkeyed), 1);
  EXPECT_EQ(dictionary_->assignCharacterMapKeys(), kResultSuccess);
  const struct {
    char16_t alternative;
    uint8_t key;
  } cases[] = {{u'\u00E7', 1}, {u'\u00FC', 8}, {u'\u00F9', 8}, {u'\u1E3F', unkeyed}};
  for (const auto& c : cases) {
    uint8_t key = 99;
    ASSERT_EQ(dictionary_->keyOfAlternative(c.alternative, &key), 1);
    EXPECT_EQ(key, c.key) << static_cast<int>(c.alternative);
  }
  // x is not an alternative in any row, so there is no entry to read and the call returns 0.
  uint8_t key = 0;
  EXPECT_EQ(dictionary_->keyOfAlternative(u'x', &key), 0);
}

// HasMap means that no character lacks a key, which is why the empty text has it and xe does not.
// HasMultiMap comes from t, which stands on keys 2 and 6. HasMultiMapCase comes from e, whose
// capital is on key 4 while e itself is on key 3. Digits and punctuation keep HasMap here because
// key 5 carries both 1 and the comma.
TEST_F(DictionaryBaseKeyMapTest, CharacterAttributes) {
  struct Case {
    const char16_t* text;
    uint32_t attributes;
  } cases[] = {
      {u"", kCharAttrHasMap},
      {u"ca", kCharAttrHasAlpha | kCharAttrHasMap},
      {u"\u00E7at",
       kCharAttrHasAlpha | kCharAttrHasSpecial | kCharAttrHasMap | kCharAttrHasMultiMap},
      {u"e", kCharAttrHasAlpha | kCharAttrHasMap | kCharAttrHasMultiMapCase},
      // Once a character has several keys the upper-case test is skipped for the rest.
      {u"te", kCharAttrHasAlpha | kCharAttrHasMap | kCharAttrHasMultiMap},
      {u"a1,", kCharAttrHasAlpha | kCharAttrHasDigits | kCharAttrHasPunct | kCharAttrHasMap},
      // x has no key: no HasMap, and e after it adds no HasMultiMapCase.
      {u"xe", kCharAttrHasAlpha},
      {u"x\u00FC", kCharAttrHasAlpha | kCharAttrHasSpecial},
      {u"\u00E6", kCharAttrHasAlpha | kCharAttrHasLigatures | kCharAttrHasMap},
      {u"\uFB01", kCharAttrHasAlpha | kCharAttrHasLigatures},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    // All low bits are set beforehand, so any flag the call leaves over from the old value breaks
    // the comparison.
    uint32_t attributes = 0xFFFF;
    EXPECT_EQ(dictionary_->computeCharacterAttributes(text.data(), text.size(), &attributes),
              kResultSuccess);
    EXPECT_EQ(attributes, c.attributes) << std::string(text.begin(), text.end());
  }
}

TEST_F(DictionaryBaseTest, OperationsWithoutData) {
  WordId id = 0;
  ASSERT_EQ(dictionary_->findWord(u"cat", &id), kResultSuccess);
  EXPECT_EQ(dictionary_->wordClass(id), 0u);
  std::vector<WordAssociation> associations;
  EXPECT_EQ(dictionary_->collectAssociations(id, &associations), kResultNotFound);
  EXPECT_TRUE(associations.empty());
  EXPECT_EQ(dictionary_->countAssociationUse(id, 1, 0), kResultNotFound);
  // This id does not belong to dictionary 4, and the answer is 2, distinct from the
  // kResultNotFound that a word of this dictionary gets when it has no associations.
  EXPECT_EQ(dictionary_->countAssociationUse(makeWordId(1, 9), 1, 0), 2);
  char16_t replacement[255] = {u'x'};
  // The count and the first unit are filled beforehand. Success with no replacement means that
  // both are reset, so a caller has to look at the count and not just at the result.
  uint32_t count = 5;
  EXPECT_EQ(dictionary_->findReplacement(u"cat", replacement, &count), kResultSuccess);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(replacement[0], 0);
  EXPECT_EQ(dictionary_->loadImvFile("x.imv"), kResultFileOpenFailed) << "no such reading file";
  EXPECT_EQ(dictionary_->dumpSummary(nullptr, 0), kResultBadArgument) << "no writer";
  EXPECT_EQ(dictionary_->openUserFiles(nullptr, nullptr, nullptr), kResultSuccess);
}

// Activity is a flag that starts at 0 and follows setActive; it does not depend on the dictionary
// having been loaded.
TEST_F(DictionaryBaseTest, RegularIdsAndActivity) {
  EXPECT_EQ(dictionary_->isRegularDictionaryId(), 0);  // id 4
  EXPECT_EQ(dictionary_->isActive(), 0);
  dictionary_->setActive(1);
  EXPECT_EQ(dictionary_->isActive(), 1);
  EXPECT_EQ(dictionary_->isChinese(), 0);
  EXPECT_EQ(dictionary_->isJapanese(), 0);
}

// The length-aware lookup every dictionary answers: only the first length units count, and a
// text that is not a word of at most 254 units is absent.
TEST(DictionaryBaseLookupTest, LookupOfLengthReadsOnlyTheLengthGiven) {
  test::MemoryDictionary dictionary(12);
  const WordId cat = dictionary.add(u"cat");
  const WordId longest = dictionary.add(std::u16string(254, u'w'));
  // One buffer of 255 units serves two cases. Read at length 254 it equals the longest word; at
  // 255 it is over the limit and absent, although its first 254 units are a word.
  const std::u16string tooLong(255, u'w');
  struct Case {
    const char* name;
    const char16_t* text;
    uint64_t length;
    EngineResult result;
    // Compared only when the lookup succeeds; the 0 in the failing cases is a filler.
    WordId word;
  } cases[] = {
      {"the first units of a longer text", u"category", 3, kResultSuccess, cat},
      {"a NUL within the length", u"ca\0t", 4, kResultNotFound, 0},
      {"254 units", tooLong.c_str(), 254, kResultSuccess, longest},
      {"255 units", tooLong.c_str(), 255, kResultNotFound, 0},
      {"no units", u"cat", 0, kResultBadArgument, 0},
      {"no text", nullptr, 3, kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    WordId id = 0;
    EXPECT_EQ(dictionary.lookupWordOfLength(c.text, c.length, &id), c.result) << c.name;
    if (c.result == kResultSuccess) {
      EXPECT_EQ(id, c.word) << c.name;
    }
  }
  WordId id = 0;
  // A null place for the id is refused even though the word exists; the same call with a valid
  // pointer succeeds on the next line.
  EXPECT_EQ(dictionary.lookupWordOfLength(u"cat", 3, nullptr), kResultBadArgument);
  EXPECT_EQ(dictionary.lookupWordOfLength(u"cat", 3, &id), kResultSuccess);
  EXPECT_EQ(dictionary.cjkBridge(), nullptr);
}

}  // namespace
}  // namespace dictionarytest
