// What a compressed dictionary holds for other parts of the engine: the attached CJK bridge and
// prefix index, and the character counts.
#include <gtest/gtest.h>

#include <vector>

#include "DictionaryFixtures.h"
#include "PrefixIndexFixtures.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace {

using dictionarytest::DictionaryFiles;

class CompressedDictionaryAttachmentsTest : public testing::Test {
 protected:
  DictionaryFiles files_;
};

// The two attachments differ in ownership: the bridge here is a local object that the dictionary
// must not delete, while a prefix index belongs to the dictionary once it is set.
TEST_F(CompressedDictionaryAttachmentsTest, HoldsTheBridgeAndOwnsThePrefixIndex) {
  CompressedDictionary dictionary;
  EXPECT_EQ(dictionary.cjkBridge(), nullptr);
  prefixtest::FakeCjkBridge bridge({});
  dictionary.setCjkBridge(&bridge);
  EXPECT_EQ(dictionary.cjkBridge(), &bridge);
  // The prediction core finds a conversion dictionary's bridge through the base class.
  const DictionaryBase& base = dictionary;
  EXPECT_EQ(base.cjkBridge(), &bridge);
  // Detached by hand because the bridge, declared after the dictionary, is destroyed before it.
  dictionary.setCjkBridge(nullptr);
  EXPECT_EQ(dictionary.cjkBridge(), nullptr);

  EXPECT_EQ(dictionary.prefixIndex(), nullptr);
  // Allocated with new since setPrefixIndex takes over the raw pointer; deleting it here as well
  // would free it twice.
  auto* first = new WordPrefixIndex;
  dictionary.setPrefixIndex(first);
  EXPECT_EQ(dictionary.prefixIndex(), first);
  auto* second = new WordPrefixIndex;
  dictionary.setPrefixIndex(second);  // the first one is destroyed here
  EXPECT_EQ(dictionary.prefixIndex(), second);
  // Setting null destroys the second index, so the test has nothing left to free.
  dictionary.setPrefixIndex(nullptr);
  EXPECT_EQ(dictionary.prefixIndex(), nullptr);
  dictionary.setPrefixIndex(new WordPrefixIndex);  // destroyed with the dictionary
}

TEST_F(CompressedDictionaryAttachmentsTest, NoWordHasCharacterCounts) {
  CompressedDictionary closed;
  std::vector<CharacterCountRecord> records;
  // A dictionary without a loaded file answers before it looks at the word id.
  EXPECT_EQ(closed.listCharacterCounts(makeWordId(1, 2), &records), kResultNotInitialised);
  auto dictionary = files_.load(
      dictionarytest::buildImage(dictionarytest::Source{.header = dictionarytest::header(),
                                                        .words = {{u"ab", 0}},
                                                        .rows = {},
                                                        .elisions = {},
                                                        .rule = {}})
          .bytes);
  // Counting a use reports success but stores nothing: the listing that follows still finds no
  // counts for the word.
  EXPECT_EQ(dictionary->countCharacterUse(makeWordId(1, 2), u'a'), kResultSuccess);
  EXPECT_EQ(dictionary->listCharacterCounts(makeWordId(1, 2), &records), kResultNotFound);
  // The id names entry 1 of dictionary 3 while the loaded one has the id 2, and this gives a
  // different result from a known word without counts.
  EXPECT_EQ(dictionary->listCharacterCounts(makeWordId(1, 3), &records), 2);
  // A missing target is refused even for a valid word; none of the calls may have added a record.
  EXPECT_EQ(dictionary->listCharacterCounts(makeWordId(1, 2), nullptr), kResultBadArgument);
  EXPECT_TRUE(records.empty());
}

}  // namespace
