// Pages of the user words' texts through the prediction core: the user dictionary's own pages for
// other languages, and for Japanese the conversions of a reading that span several words of a
// small Japanese dictionary made by the project's writer, on every page that holds the word.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "engine/cjk/JapaneseConverterFixtures.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/dictionary/UserDictionaryFixtures.h"

namespace {

// Owns the two blocks that a listing allocates and frees them when it goes out of scope. Copying
// is disabled because two copies would free the same blocks.
struct Page {
  uint32_t handle = 0;
  char16_t** pointers = nullptr;
  char16_t* buffer = nullptr;
  uint64_t count = 0;
  // Texts beyond one per word: a word with two conversions adds 1. The pointer array therefore
  // holds count plus extra entries.
  uint64_t extra = 0;

  Page() = default;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  // This also runs for pages that were never filled, so the release is called with null pointers
  // too.
  ~Page() { UserDictionary::releaseWordPage(pointers, buffer); }

  // The request carries the addresses of this page's fields, so the page must outlive it. The
  // extra count is not part of it and is passed separately.
  PageRequest request(uint64_t first, uint64_t last) {
    return {&handle, first, last, &pointers, &buffer, &count};
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (uint64_t i = 0; i < count + extra; ++i) out.emplace_back(pointers[i]);
    return out;
  }
};

// The core is declared after the files, data set, user dictionary and manager it works with, so it
// is destroyed before them.
class UserWordPageTest : public testing::Test {
 protected:
  void SetUp() override {
    files_.write(usertest::Contents{});
    files_.writeReadings({});
    user_ = files_.open();
    manager_.hold(data_.dictionary());
    ASSERT_EQ(core_.attachDictionaryManager(&manager_), kResultSuccess);
    ASSERT_EQ(core_.attachUserDictionary(user_.get()), kResultSuccess);
    DictionaryBase* modules[] = {data_.dictionary()};
    ASSERT_EQ(core_.setLanguageModules(modules, languages_, 1), kResultSuccess);
    // The reading "きょう" with one conversion of one word, and "とうきょうと" with two
    // conversions of two words each.
    addReading(u"きょう", {u"今日"}, false);
    addReading(u"とうきょうと", {u"東京", u"都"}, false);
    addReading(u"とうきょうと", {u"当協", u"都"}, true);
    // Added last although it sorts first by text, which lets the tests tell text order from added
    // order.
    ASSERT_EQ(user_->addWordText(u"zz", &plain_, 1), kResultSuccess);
  }

  // Stores one conversion of a reading as indexes into the Japanese dictionary, with the number of
  // reading units each word covers.
  void addReading(const std::u16string& reading, const std::vector<std::u16string>& words,
                  bool toExisting) {
    std::vector<int32_t> codes;
    std::vector<uint8_t> lengths;
    for (const std::u16string& word : words) {
      codes.push_back(static_cast<int32_t>(data_.indexOf(word)));
      lengths.push_back(1);
    }
    // The first word takes what the others leave, at one unit each. The six units of "とうきょうと" over
    // two words give 5 and 1, and the 0 added next ends the list.
    lengths.front() = static_cast<uint8_t>(reading.size() - (words.size() - 1));
    lengths.push_back(0);
    WordId id = 0;
    uint8_t found = 0;
    int32_t record = -1;
    // The lookup's found flag and record go on to the add, which is how a second conversion joins
    // the existing reading instead of making a new word.
    user_->findReading(reading.c_str(), lengths.data(), kDictionaryJapanese, codes.data(), &id,
                       &found, &record, 256);
    ASSERT_EQ(found != 0, toExisting);
    ASSERT_EQ(user_->addCjkWord(reading.c_str(), reading.size(), codes.data(), lengths.data(),
                                kDictionaryJapanese, static_cast<uint8_t>(codes.size()), found,
                                record, 256),
              kResultSuccess);
  }

  usertest::UserFiles files_;
  japanesetest::DataSet data_;
  std::unique_ptr<UserDictionary> user_;
  coretest::TestDictionaryManager manager_;
  PredictionCore core_;
  uint8_t languages_[1] = {kDictionaryJapanese};
  WordId plain_ = 0;
};

// A reading converted by a single word is listed as the reading itself, while one that spans
// several words is replaced by its joined conversions. A page's first and last count words, not
// texts, so words 0 to 2 give four texts.
TEST_F(UserWordPageTest, JapaneseWordsOfSeveralDictionaryWordsListTheirConversions) {
  const std::vector<std::u16string> all = {u"zz", u"きょう", u"東京都", u"当協都"};
  struct Case {
    const char* name;
    uint64_t first;
    uint64_t last;
    std::vector<std::u16string> texts;
    uint64_t extra;
  };
  const Case cases[] = {
      {"the whole list", 0, 2, all, 1},
      {"a page starting at the word", 2, 2, {u"東京都", u"当協都"}, 1},
      {"a page without it", 0, 1, {u"zz", u"きょう"}, 0},
      {"walking backward", 2, 0, {u"東京都", u"当協都", u"きょう", u"zz"}, 1},
  };
  for (const Case& c : cases) {
    Page page;
    ASSERT_EQ(core_.listUserWordTextsByText(page.request(c.first, c.last), &page.extra),
              kResultSuccess)
        << c.name;
    // Two texts with one extra make one word, as on the page that starts at 2.
    EXPECT_EQ(page.count, c.texts.size() - c.extra) << c.name << ": words";
    EXPECT_EQ(page.extra, c.extra) << c.name;
    EXPECT_EQ(page.texts(), c.texts) << c.name;
  }
  Page byId;
  ASSERT_EQ(core_.listUserWordTextsById(byId.request(0, 2), &byId.extra), kResultSuccess);
  EXPECT_EQ(byId.texts(), (std::vector<std::u16string>{u"きょう", u"東京都", u"当協都", u"zz"}))
      << "added order";
}

// Whichever engine allocation of the listing fails, the answer is 16 with no page left behind
// (the leak checker sees the rest); once none fails the page is whole.
TEST_F(UserWordPageTest, AFailedAllocationLeavesNoPage) {
  // The loop has no fixed end. It stops in the first round whose refused number is higher than the
  // allocations seen, since nothing was refused then.
  for (int refuse = 1;; ++refuse) {
    Page page;
    EngineResult result = 0;
    int seen = 0;
    {
      coretest::AllocationCounter counter(refuse);
      result = core_.listUserWordTextsByText(page.request(0, 2), &page.extra);
      seen = counter.seen();
    }
    if (refuse > seen) {
      // Ending in round 1 would mean that no failure had been tried at all.
      ASSERT_GT(refuse, 1) << "the listing allocates";
      ASSERT_EQ(result, kResultSuccess);
      EXPECT_EQ(page.texts().size(), 4u);
      break;
    }
    EXPECT_EQ(result, kResultOutOfMemory) << "allocation " << refuse;
    EXPECT_EQ(page.pointers, nullptr) << "allocation " << refuse;
    EXPECT_EQ(page.buffer, nullptr) << "allocation " << refuse;
    EXPECT_EQ(page.extra, 0u) << "allocation " << refuse;
    // The handle is separate from the page's memory and is given back after each failed round.
    ASSERT_EQ(user_->releaseListHandle(page.handle), kResultSuccess);
  }
}

// With English as the only listed language the same data gives one text per word: the two
// conversions of "とうきょうと" fall back to their reading and nothing is extra.
TEST_F(UserWordPageTest, OtherLanguagesListTheReadings) {
  const uint8_t english[] = {'E'};
  ASSERT_EQ(core_.setLanguageList(english, 1, 1), kResultSuccess);
  Page page;
  ASSERT_EQ(core_.listUserWordTextsByText(page.request(0, 2), &page.extra), kResultSuccess);
  EXPECT_EQ(page.extra, 0u);
  EXPECT_EQ(page.texts(), (std::vector<std::u16string>{u"zz", u"きょう", u"とうきょうと"}));
}

// Both listings fail before they touch the page, so its pointers stay null for the destructor.
TEST_F(UserWordPageTest, WithoutAUserDictionaryNothingIsListed) {
  PredictionCore bare;
  Page page;
  EXPECT_EQ(bare.listUserWordTextsByText(page.request(0, 0), &page.extra), kResultMissingObject);
  EXPECT_EQ(bare.listUserWordTextsById(page.request(0, 0), &page.extra), kResultMissingObject);
  EXPECT_EQ(page.pointers, nullptr);
}

}  // namespace
