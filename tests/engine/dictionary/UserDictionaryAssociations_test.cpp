// Word associations of the user dictionary: following words kept in memory per word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"

namespace usertest {
namespace {

TEST(UserAssociationsTest, RecordingAndCollecting) {
  UserFiles files;
  auto dictionary = files.open();
  // With 0 as the fifth argument the word comes from its text and x receives the id; later calls
  // pass 1 with that x, and the text may then be null.
  WordId x = 0;
  // X is added first when it is not known yet.
  ASSERT_EQ(dictionary->addWordAssociation(u"next", u"Word", &x, 5, 0, 3, 0), kResultSuccess);
  EXPECT_EQ(wordText(*dictionary, x), u"word");
  ASSERT_EQ(dictionary->addWordAssociation(u"next", u"word", &x, 5, 1, 9, 0), kResultSuccess);
  // 50 units are one too many: the association is kept but its text comes back empty, while 49
  // units are stored in full.
  const std::u16string fifty(50, u'y');
  ASSERT_EQ(dictionary->addWordAssociation(fifty.c_str(), nullptr, &x, 6, 1, 1, 0), kResultSuccess);
  ASSERT_EQ(
      dictionary->addWordAssociation(std::u16string(49, u'z').c_str(), nullptr, &x, 8, 1, 2, 0),
      kResultSuccess);

  std::vector<WordAssociation> list;
  // Index 8 is listed beforehand, so the stored association with that index is skipped and only 5
  // and 6 are appended.
  list.push_back({8, 4, 0, {}});
  ASSERT_EQ(dictionary->collectAssociations(x, &list), kResultSuccess);
  ASSERT_EQ(list.size(), 3u);
  // Y twice: listed once, with the first element's count; an index already listed is skipped.
  EXPECT_EQ(list[1].followingIndex, 5);
  EXPECT_EQ(list[1].useCount, 3);
  EXPECT_EQ(list[1].inlineFlag, 1);
  EXPECT_EQ(std::u16string(list[1].text), u"next");
  EXPECT_EQ(list[2].followingIndex, 6);
  EXPECT_EQ(std::u16string(list[2].text), u"");
  EXPECT_TRUE(UserDictionary::associationListContains(6, list));
  EXPECT_FALSE(UserDictionary::associationListContains(7, list));

  EXPECT_EQ(dictionary->countAssociationUse(x, 5, 0), kResultSuccess);
  // Counting for a word without associations is no error; the count of index 5 rises only for x,
  // from 3 to 4.
  EXPECT_EQ(dictionary->countAssociationUse(userId(77), 5, 0), kResultSuccess);
  list.clear();
  ASSERT_EQ(dictionary->collectAssociations(x, &list), kResultSuccess);
  EXPECT_EQ(list[0].useCount, 4);
  EXPECT_EQ(std::u16string(list[2].text), std::u16string(49, u'z'));
}

TEST(UserAssociationsTest, Refusals) {
  UserFiles files;
  auto dictionary = files.open();
  std::vector<WordAssociation> list = {{1, 1, 1, {}}};
  EXPECT_EQ(dictionary->collectAssociations(userId(1), &list), kResultNotFound);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(dictionary->collectAssociations(userId(1), nullptr), kResultBadArgument);
  WordId x = userId(1);
  // An inactive dictionary refuses new associations unless the last argument is 1. Even then a
  // fifth argument of 0 without a word text fails, as there is nothing to find the word by.
  dictionary->setActive(0);
  EXPECT_EQ(dictionary->addWordAssociation(u"y", nullptr, &x, 1, 1, 1, 0), kResultRefused);
  EXPECT_EQ(dictionary->addWordAssociation(u"y", nullptr, &x, 1, 1, 1, 1), kResultSuccess);
  EXPECT_EQ(dictionary->addWordAssociation(u"y", nullptr, &x, 1, 0, 1, 1), kResultBadArgument);
  UserDictionary unloaded;
  EXPECT_EQ(unloaded.collectAssociations(x, &list), kResultNotInitialised);
}

}  // namespace
}  // namespace usertest
