// Corrected completions of typed kana through the bridge: the Japanese dictionary with a kana key
// map and the key-prefix table of its readings, the phrases reached through the bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CorrectionSetUp.h"
#include "JapaneseConverterFixtures.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/JapaneseConverter.h"
#include "input/KeyMapIndex.h"
#include "support/CorrectionFakes.h"
#include "support/KeyMapFiles.h"
#include "support/KeyPrefixFiles.h"

namespace {

constexpr uint16_t kKanaKeyboard = 5;

// Joins the bridge, the data set's dictionary, a kana key map and a distance matrix. SetUp leaves
// out the key-prefix table, so each test chooses when to call attachRules, and one can check the
// answer without it.
class JapaneseCorrectionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(bridge_.selectConverter(kInputTypeJapanese), kResultSuccess);
    ASSERT_EQ(
        bridge_.setUp(kInputTypeJapanese, NarrowString(data_.folder().c_str()), kLanguageJapanese),
        kResultSuccess);
    ASSERT_EQ(bridge_.setDictionary(data_.dictionary()), kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    dictionary_ = static_cast<CompressedDictionary*>(data_.dictionary());
    // The link runs both ways: the bridge was given the dictionary above, and the dictionary now
    // gets the bridge.
    dictionary_->setCjkBridge(&bridge_);

    // う and き stand side by side in the first row, which the mistyped input below relies on.
    cjktest::setUpKeys((data_.folder() / "kana.vqm").string(), kKanaKeyboard,
                       keymapfiles::letterRows({u"とうきょ", u"ちみ"}), &keyMap_, &matrix_);
    ASSERT_EQ(whole_.create(50), kResultSuccess);
    ASSERT_EQ(completions_.create(50), kResultSuccess);
  }

  // The key-prefix table of the readings, written for the kana keys and attached.
  void attachRules() {
    std::vector<std::u16string> readings;
    for (const japanesetest::KanaRow& row : japanesetest::kKana) {
      readings.push_back(*cjktable::decodeUtf8(row.key));
    }
    // kKana repeats a reading for each conversion, and std::unique drops only adjacent equals, so
    // the sort must come first. The seven rows leave five readings.
    std::sort(readings.begin(), readings.end());
    readings.erase(std::unique(readings.begin(), readings.end()), readings.end());
    keyprefixfiles::Image image = keyprefixfiles::fromWords(readings, keyMap_, kLanguageJapanese);
    image.dataVersion = 2;
    cjktest::attachKeyPrefixImage(image, (data_.folder() / "kana.vqn").string(), dictionary_,
                                  &keyMap_);
  }

  EngineResult find(const std::u16string& typed, uint8_t* ready) {
    // The ranked lists are members and would carry over results from an earlier call. filter_ and
    // ready are left alone, so a test can pass a collected filter on to its next search.
    whole_.clear();
    completions_.clear();
    return bridge_.collectCorrectedCompletions(typed.data(), typed.size(), 0, matrix_.get(), 0,
                                               &filter_, &results_, &whole_, &completions_,
                                               &counts_, ready);
  }

  // The key texts of a ranked list's key ids, in rank order.
  std::vector<std::u16string> ranked(const RankedList& list) {
    std::vector<std::u16string> texts;
    const RankedListNode* node = list.head;
    // The walk is bounded by count and does not look for a null link.
    for (uint16_t i = 0; i < list.count; ++i, node = node->next) {
      char16_t text[kPhraseTextCapacity] = {};
      uint64_t length = 0;
      // A node's secondaryKey is one above the index that keyText takes, so 1 becomes 0 and 0
      // becomes -1.
      EXPECT_EQ(bridge_.keyText(static_cast<uint32_t>(node->item), 0, text, kPhraseTextCapacity,
                                &length, static_cast<int32_t>(node->secondaryKey) - 1),
                kResultSuccess);
      texts.emplace_back(text, length);
    }
    return texts;
  }

  static std::vector<std::u16string> textsOf(const std::vector<PhraseKeyRecord>& records) {
    std::vector<std::u16string> texts;
    for (const PhraseKeyRecord& record : records)
      texts.emplace_back(record.text, record.textLength);
    return texts;
  }

  japanesetest::DataSet data_;
  CjkBridge bridge_;
  // Borrowed from data_, which owns the dictionary.
  CompressedDictionary* dictionary_ = nullptr;
  KeyMapIndex keyMap_;
  // Declared after keyMap_ so that it is destroyed first, as the matrix is given a pointer to that
  // map.
  cjktest::MatrixPtr matrix_;
  correctiontest::WordCountTable counts_;
  RankedList whole_;
  RankedList completions_;
  std::vector<PhraseKeyRecord> filter_;
  std::vector<PhraseKeyRecord> results_;
};

TEST_F(JapaneseCorrectionTest, ShortInputRanksTheTablesPhrases) {
  attachRules();
  uint8_t ready = 0;
  ASSERT_EQ(find(u"きょう", &ready), kResultSuccess);
  // きょう has two rows, 今日 and 京, but the list ranks key texts, so the reading appears once.
  EXPECT_EQ(ranked(whole_), (std::vector<std::u16string>{u"きょう"}));
  EXPECT_EQ(ready, 0) << "no phrase record of three keys to keep";
}

TEST_F(JapaneseCorrectionTest, LongerInputRescoresTheThreeKeyFilter) {
  attachRules();
  uint8_t ready = 0;
  ASSERT_EQ(find(u"とうきょう", &ready), kResultSuccess);
  EXPECT_EQ(ready, 1);
  const std::vector<std::u16string> kept = textsOf(filter_);
  // The filter also keeps readings longer than the typed text, here by one kana.
  EXPECT_NE(std::find(kept.begin(), kept.end(), u"とうきょうと"), kept.end());
  std::vector<std::u16string> found = ranked(whole_);
  const std::vector<std::u16string> longer = ranked(completions_);
  // Whole matches go first and completions after them, so front() is the best whole match whenever
  // there is one. Together the two lists must account for each record in results_.
  found.insert(found.end(), longer.begin(), longer.end());
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), u"とうきょう") << "the typed reading costs least";
  EXPECT_EQ(textsOf(results_).size(), found.size());

  // A mistyped neighbour key still reaches the reading.
  ready = 0;
  ASSERT_EQ(find(u"とうきょき", &ready), kResultSuccess);
  EXPECT_EQ(ranked(whole_).front(), u"とうきょう");

  // While the caller keeps the filter ready it is not collected again.
  filter_.clear();
  // ready still holds what the last search set, so the emptied filter is used as it stands and
  // nothing is found. find doesn't clear results_, so its being empty shows that the search did.
  EXPECT_EQ(find(u"とうきょう", &ready), kResultNotFound);
  EXPECT_TRUE(results_.empty());
}

TEST_F(JapaneseCorrectionTest, AnswersWithoutWhatTheCorrectionNeeds) {
  uint8_t ready = 0;
  // This check has to come before attachRules, since the fixture has no step that takes a loaded
  // table away again.
  EXPECT_EQ(find(u"とう", &ready), kResultBadArgument) << "no key-prefix table";
  attachRules();
  struct Case {
    const char* name;
    std::u16string typed;
    std::vector<PhraseKeyRecord>* filter;
    std::vector<PhraseKeyRecord>* results;
    EngineResult expected;
  };
  // Each case changes one thing about a valid call. A missing filter for longer input counts as
  // nothing found, while a missing out list, or one list used for both roles, is a bad argument.
  const Case cases[] = {
      {"nothing typed", u"", &filter_, &results_, kResultNotFound},
      {"no out list", u"とう", &filter_, nullptr, kResultBadArgument},
      {"no filter for longer input", u"とうきょう", nullptr, &results_, kResultNotFound},
      {"the filter is the out list", u"とうきょう", &results_, &results_, kResultBadArgument},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that no filter counts as ready because of the case before.
    ready = 0;
    // The bridge is called directly because find always passes filter_ and results_.
    EXPECT_EQ(bridge_.collectCorrectedCompletions(c.typed.data(), c.typed.size(), 0, matrix_.get(),
                                                  0, c.filter, c.results, &whole_, &completions_,
                                                  &counts_, &ready),
              c.expected)
        << c.name;
  }
  // A converter with no set-up and no dictionary answers kResultFalse, which differs from both the
  // not-found and the bad-argument results above.
  JapaneseConverter unbound;
  EXPECT_EQ(unbound.collectCorrectedCompletions(u"と", 1, 0, matrix_.get(), &filter_, &results_,
                                                &whole_, &completions_, &counts_, &ready),
            kResultFalse);
}

}  // namespace
