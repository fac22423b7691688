// Listings of the user's words: handles that tell a pager whether the words changed, pages of
// display texts that never write past their buffer, and the plain word lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserDictionaryFixtures.h"

namespace usertest {
namespace {

class ListsTest : public testing::Test {
 protected:
  // Ids follow the order of the list from 1, so the last one given is also the file's last word
  // id. Calling it again would replace the dictionary in d_.
  void load(const std::vector<std::pair<std::u16string, uint8_t>>& words) {
    Contents contents;
    uint32_t id = 1;
    for (const auto& [text, flags] : words) {
      contents.first.push_back({.id = id++, .text = text, .flags = flags});
    }
    contents.lastWordId = id - 1;
    d_ = files_.load(contents);
  }

  // The page's texts; result in *result.
  std::vector<std::u16string> page(uint32_t* handle, uint64_t first, uint64_t last,
                                   EngineResult* result, bool byId = false) {
    char16_t** pointers = nullptr;
    char16_t* buffer = nullptr;
    // The 99 can't be mistaken for a real answer here: a successful listing that left the count
    // unset would make the loop read past the page's pointers.
    uint64_t count = 99;
    const PageRequest request{handle, first, last, &pointers, &buffer, &count};
    *result = byId ? d_->listWordTextsById(request) : d_->listWordTextsByText(request);
    std::vector<std::u16string> out;
    for (uint64_t i = 0; *result == kResultSuccess && i < count; ++i) out.emplace_back(pointers[i]);
    // The page belongs to the caller and is released in one call after the texts are copied out.
    // This also runs after a refused listing, when both pointers may still be null.
    UserDictionary::releaseWordPage(pointers, buffer);
    return out;
  }

  UserFiles files_;
  std::unique_ptr<UserDictionary> d_;
};

// Handle 1 is taken before the word is added and handle 2 after it, so only handle 1 reports a
// change. Handle 3 was never given out, and a handle can be released once.
TEST_F(ListsTest, HandlesTellWhetherTheWordsChanged) {
  load({{u"one", 0x02}});
  EXPECT_EQ(d_->newListHandle(), 1u);
  WordId id = 0;
  d_->addWordText(u"two", &id, 0);
  EXPECT_EQ(d_->newListHandle(), 2u);
  uint8_t changed = 9;
  ASSERT_EQ(d_->hasChangedSince(1, &changed), kResultSuccess);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(d_->hasChangedSince(2, &changed), kResultSuccess);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(d_->hasChangedSince(3, &changed), kResultBadArgument);
  EXPECT_EQ(d_->releaseListHandle(0), kResultBadArgument);
  EXPECT_EQ(d_->releaseListHandle(1), kResultSuccess);
  EXPECT_EQ(d_->releaseListHandle(1), kResultBadArgument);
  EXPECT_EQ(d_->releaseListHandle(2), kResultSuccess);
  EXPECT_EQ(d_->releaseListHandle(2), kResultBadArgument);
  // All released: numbering starts again and no change is recorded.
  EXPECT_EQ(d_->newListHandle(), 1u);
  ASSERT_EQ(d_->hasChangedSince(1, &changed), kResultSuccess);
  EXPECT_EQ(changed, 0);
  while (d_->liveListHandles() < kUserListHandleCapacity) ASSERT_NE(d_->newListHandle(), 0u);
  // With kUserListHandleCapacity handles alive, 0 means that none is left. A page request whose
  // handle is 0 needs a new one, so it fails with its own result.
  EXPECT_EQ(d_->newListHandle(), 0u);
  uint32_t handle = 0;
  EngineResult result = 0;
  page(&handle, 0, 0, &result);
  EXPECT_EQ(result, kUserResultNoneAvailable);
}

// Both ends of a page are included, and a first above the last lists downward. Five words have
// positions 0 to 4, so position 5 is refused at either end rather than cut to fit. The stored
// texts are lower case; the flags decide the capitals shown.
TEST_F(ListsTest, Pages) {
  load({{u"alpha", 0x02}, {u"beta", 0x04}, {u"gamma", 0x80}, {u"iphone", 0x06}, {u"zeta", 0x02}});
  struct Case {
    const char* name;
    uint64_t first;
    uint64_t last;
    EngineResult result;
    std::vector<std::u16string> texts;
  } cases[] = {
      {"upward", 0, 2, kResultSuccess, {u"alpha", u"Beta", u"GAMMA"}},
      {"downward", 4, 0, kResultSuccess, {u"zeta", u"iphone", u"GAMMA", u"Beta", u"alpha"}},
      {"one word", 3, 3, kResultSuccess, {u"iphone"}},
      {"last past the vector", 0, 5, kResultBadArgument, {}},
      {"first past the vector", 9, 0, kResultBadArgument, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t handle = 0;
    EngineResult result = 0;
    EXPECT_EQ(page(&handle, c.first, c.last, &result), c.texts);
    EXPECT_EQ(result, c.result);
  }
}

// The display text can be longer than the stored one: each of the 200 ß becomes SS, giving 400
// units, so a page buffer sized by stored lengths would be too small. Two stored jamo go the other
// way and join into one syllable.
TEST_F(ListsTest, APageOfCapitalsLongerThanTheirStoredFormAndOfHangul) {
  const std::u16string sharp(200, u'\u00DF');
  load({{sharp, kUserWordNoLower},
        {u"gro\u00DF", kUserWordNoLower},
        {u"\u3131\u314F", kUserWordJamo}});
  WordId id = 0;
  // The mode in force when a word is added marks the word, so it is set back to 0 before the page
  // is listed. By text, navi lies at position 1, between groß and the row of ß.
  d_->setNavigationMode(1);
  d_->addWordText(u"navi", &id, 0);
  d_->setNavigationMode(0);
  uint32_t handle = 0;
  EngineResult result = 0;
  const auto texts = page(&handle, 0, 3, &result);
  ASSERT_EQ(result, kResultSuccess);
  // The navigation word is passed over; the count says so.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], u"GROSS");
  EXPECT_EQ(texts[1], std::u16string(400, u'S'));
  EXPECT_EQ(texts[2], u"\uAC00");
}

// listWords covers the first set: from position 1 it yields beta alone, and position 2 is past the
// end although a second-set word exists. listAllWords adds that word last, its id marked with
// kUserWordSecondSet. listWordDetails replaces the vector's content, which shrinks from three
// entries to one.
TEST_F(ListsTest, PlainLists) {
  load({{u"alpha", 0x02}, {u"beta", 0x04}});
  d_->addWord(u"second", 6, nullptr, 0, kUserWordKindSecondSet);
  std::vector<UserWordListRecord> words;
  ASSERT_EQ(d_->listWords(&words, 1, 5), kResultSuccess);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(std::u16string(words[0].text), u"beta");
  EXPECT_EQ(d_->listWords(&words, 2, 5), kResultNotFound);
  std::vector<UserWordDetail> all;
  ASSERT_EQ(d_->listAllWords(&all), kResultSuccess);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].id & kUserWordSecondSet, kUserWordSecondSet);
  EXPECT_EQ(d_->listWordDetails(&all, 0, 1), kResultSuccess);
  EXPECT_EQ(all.size(), 1u);
}

}  // namespace
}  // namespace usertest
