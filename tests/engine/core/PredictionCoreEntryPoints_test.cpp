// The prediction core's entry points for the engine core: stored capitals from the user
// dictionary's bitmaps and the mixed-case pattern files, the pattern folder, recent words and the
// input type.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "CoreFakes.h"
#include "dictionary/MixedCasePatternWriter.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/dictionary/UserDictionaryFixtures.h"
#include "support/MemoryDictionary.h"

namespace {

// The ids serve three purposes here: the dictionary a word belongs to, the language in use and the
// slot of a pattern file.
constexpr uint8_t kEnglish = 2;
constexpr uint8_t kTaiwan = 69;

// core_ is declared after the dictionaries and the manager it is attached to, so it is destroyed
// before them. Every test starts with English as the only language.
class EntryPointsTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.reset(PredictionCore::create());
    ASSERT_NE(core_, nullptr);
    user_ = files_.open();
    ASSERT_EQ(core_->attachUserDictionary(user_.get()), kResultSuccess);
    manager_.hold(&english_);
    manager_.hold(&taiwan_);
    ASSERT_EQ(core_->attachDictionaryManager(&manager_), kResultSuccess);
    useLanguage(kEnglish);
  }
  void useLanguage(uint8_t id) {
    // The list is passed as an address and a count of 1. Keeping the id in a member gives an
    // address that is still valid after this function returns, which the parameter's would not be.
    language_ = id;
    ASSERT_EQ(core_->setLanguageList(&language_, 1, 0), kResultSuccess);
  }
  void writePatterns(uint8_t slot, std::vector<mixedcasefile::Record> records) {
    mixedcasefile::Contents contents;
    contents.slot = slot;
    contents.records = std::move(records);
    const std::vector<uint8_t> image = mixedcasefile::fileImage(contents);
    // The name depends on the slot alone, so writing the same slot again replaces its file. The
    // stream closes when the function returns, which puts the whole image on disk before a test
    // loads the folder.
    std::ofstream out(files_.dir() / ("slot" + std::to_string(slot) + ".mcp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }

  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  coretest::TestDictionaryManager manager_;
  test::MemoryLanguageDictionary english_{kEnglish};
  test::MemoryLanguageDictionary taiwan_{kTaiwan};
  std::unique_ptr<PredictionCore> core_;
  uint8_t language_ = 0;
};

TEST_F(EntryPointsTest, StoredCase) {
  WordId phone = 0;
  ASSERT_EQ(user_->addWordText(u"iphone", &phone, 1), kResultSuccess);
  // The bitmap is stored under the index part of the WordId, without the dictionary id. It
  // remembers where the capitals are, so "iphone" can later be turned into "iPhone".
  ASSERT_EQ(user_->storeCapsBitmap(u"iPhone", 6, wordIdIndex(phone)), kResultSuccess);
  WordId plain = 0;
  ASSERT_EQ(user_->addWordText(u"plain", &plain, 1), kResultSuccess);
  mixedcasefile::Record sharp;
  sharp.entryIndex = 5;
  sharp.unitCount = 2;
  sharp.bitmap = {0x03};
  writePatterns(kEnglish, {mixedcasefile::recordOf(4, u"McDonald"), sharp});
  ASSERT_EQ(core_->loadMixedCasePatterns(files_.dir().path().c_str(), nullptr), kResultSuccess);

  // The WordId chooses the source: a user word looks for its bitmap, another word for a pattern in
  // its dictionary's slot. Word 6 of English has no pattern in a loaded slot, while slot 7 was
  // never loaded, and the two give different results.
  struct Case {
    const char* name;
    uint8_t language;
    WordId word;
    const char16_t* source;
    EngineResult result;
    std::u16string out;
  } cases[] = {
      {"a user word's bitmap", kEnglish, phone, u"iphone", kResultSuccess, u"iPhone"},
      {"a user word without one", kEnglish, plain, u"plain", kResultNotFound, u"?"},
      {"a dictionary word's pattern", kEnglish, makeWordId(4, kEnglish), u"mcdonald",
       kResultSuccess, u"McDonald"},
      {"a capital of two units stays", kEnglish, makeWordId(5, kEnglish), u"\u00dfa",
       kResultSuccess, u"\u00dfA"},
      {"a word without a pattern", kEnglish, makeWordId(6, kEnglish), u"x", kResultNotFound, u"?"},
      {"a slot without patterns", kEnglish, makeWordId(4, 7), u"x", kResultFalse, u"?"},
      {"slot 0", kEnglish, makeWordId(4, 0), u"x", kPatternSlotZero, u"?"},
      {"Chinese, even for a user word", kTaiwan, phone, u"iphone", kResultNotFound, u"?"},
  };
  for (const Case& c : cases) {
    useLanguage(c.language);
    // The output starts as "?" so that a call without a stored case can be seen to leave it
    // untouched.
    char16_t out[kWordTextUnits] = {u'?', 0};
    EXPECT_EQ(core_->applyStoredCase(c.word, out, c.source), c.result) << c.name;
    EXPECT_EQ(std::u16string(out), c.out) << c.name;
  }
}

TEST_F(EntryPointsTest, PatternFolderAndSwitches) {
  EXPECT_EQ(core_->loadMixedCasePatterns(nullptr, nullptr), kResultNullText);
  EXPECT_EQ(core_->loadMixedCasePatterns(files_.dir().path().c_str(), nullptr), kResultSuccess)
      << "a folder without pattern files";
  writePatterns(kEnglish, {mixedcasefile::recordOf(4, u"McDonald")});
  // This creates an empty file, which is no valid pattern file. The sound file for English lies
  // beside it, and its success must not replace the error.
  std::ofstream(files_.dir() / "a_damaged.mcp").flush();
  EXPECT_EQ(core_->loadMixedCasePatterns(files_.dir().path().c_str(), nullptr), kResultBadData)
      << "a damaged file is not hidden by a sound one after it";

  core_->sourceState().recentWords.push_back(3);
  EXPECT_EQ(core_->clearRecentWords(), kResultSuccess);
  EXPECT_TRUE(core_->sourceState().recentWords.empty());

  EXPECT_EQ(core_->currentInputType(), kInputTypeAlphabetic) << "no bridge";
  std::unique_ptr<CjkBridge> zhuyin = coretest::bridgeOfType(4);
  ASSERT_NE(zhuyin, nullptr);
  core_->setCjkBridge(zhuyin.get());
  EXPECT_EQ(core_->currentInputType(), 4u);
  // The bridge is a local of this test and is destroyed before the fixture's core, so it is
  // detached first.
  core_->setCjkBridge(nullptr);
}

}  // namespace
