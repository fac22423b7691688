// A prediction core over the word and pair caches of a Chinese (68) and the Japanese (67)
// dictionary, written by a cache of their own and opened through the real dictionary manager, and
// a CJK bridge over a small Pinyin set written by the project's table writer. Every count is the
// test's own.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CjkTestData.h"
#include "JapaneseConverterFixtures.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryManager.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace conversiontest {

// These ids index the language tables and are also the slot byte of the WordIds built in the
// tests, so dictionaries, caches and pairs must agree on them.
inline constexpr uint8_t kChinese = 68;
inline constexpr uint8_t kJapanese = 67;
// The usage index of the one three-syllable phrase of the set, counted 7.
inline constexpr uint32_t kPhraseOfSeven = 1;

// The units are appended in order and counted as they go. The phrase index goes into the value
// field; 0, the default, serves candidates made from units alone.
inline WordCandidate phrase(std::initializer_list<uint32_t> units, uint32_t phraseIndex = 0) {
  WordCandidate c;
  c.init();
  for (uint32_t unit : units) c.unitIds[c.unitCount++] = unit;
  c.value = phraseIndex;
  return c;
}

// Null text is read as an empty string, since std::u16string must not be built from a null
// pointer.
inline std::u16string textOf(const RankedSuggestion* r) {
  return std::u16string(r->word.text.data() != nullptr ? r->word.text.data() : u"",
                        r->word.text.length());
}

// A bridge whose Japanese converter serves romaji input (512, or the service's 1024) over a small
// data set, loaded.
struct JapaneseInput {
  // The order matters: a converter is selected before it is set up, and the data is loaded last,
  // once folder and dictionary are known.
  explicit JapaneseInput(uint32_t type = kInputTypeJapanese) {
    EXPECT_EQ(bridge.selectConverter(type), kResultSuccess);
    EXPECT_EQ(bridge.setUp(type, NarrowString(data.folder().c_str()), kLanguageJapanese),
              kResultSuccess);
    EXPECT_EQ(bridge.setDictionary(data.dictionary()), kResultSuccess);
    EXPECT_EQ(bridge.reloadData(), kResultSuccess);
  }
  // Declared before the bridge, so it is destroyed after it; the bridge is given this set's
  // dictionary and folder.
  japanesetest::DataSet data;
  CjkBridge bridge;
};

// Builds the whole chain for each test: dictionaries, cache files written and reopened by the
// manager, then the core with its tables and bridge. Pair counts written through the helpers are
// therefore read back by the core through the same manager.
class ConversionCore : public testing::Test {
 protected:
  void SetUp() override {
    // The registry is one instance for the whole process, so caches registered by an earlier test
    // are cleared before new ones are opened.
    ContextCacheRegistry::instance().reset();
    manager_.reset(DictionaryManager::create(nullptr));
    for (test::MemoryLanguageDictionary* dictionary : {&chinese_, &japanese_}) {
      // Takes entry 1 in both dictionaries before the caches are made over them. Words that tests
      // add later therefore start at entry 2.
      dictionary->add(u"w");
      openCache(dictionary, kContextKindWords);
      openCache(dictionary, kContextKindPairs);
    }
    ASSERT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
    ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
    // The letters "xian" stand for one syllable, 先, and for two, 西安, so the set holds an ambiguous
    // reading. 中國人 is its one phrase of three syllables and has count 7.
    cjktest::writeSet(folder_.path(), "chicn_PY", 2,
                      {{"xian", {4}, u"先", 100},
                       {"xi", {2}, u"西", 10},
                       {"an", {2}, u"安", 10},
                       {"xian", {2, 2}, u"西安", 60},
                       {"zhongguoren", {5, 3, 3}, u"中國人", 7}});
    ASSERT_EQ(bridge_.selectConverter(kInputTypePinyin), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(kInputTypePinyin, NarrowString(folder_.path().c_str()),
                            kLanguageSimplifiedChinese),
              kResultSuccess);
    ASSERT_EQ(bridge_.setDictionary(&version_), kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    uint16_t seven = 0;
    // Proves that the index constant still points at the phrase counted 7, so a changed data set
    // fails here and not in some later test.
    ASSERT_EQ(bridge_.phraseCount(kPhraseOfSeven, &seven, 3), kResultSuccess);
    ASSERT_EQ(seven, 7);
    core_.setCjkBridge(&bridge_);
  }
  void TearDown() override {
    // The core lets go of the bridge first, then the manager goes, and the registry is cleared
    // after the manager that used it.
    core_.setCjkBridge(nullptr);
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }

  void openCache(DictionaryBase* dictionary, uint16_t kind) {
    uint8_t id = 0;
    dictionary->getDictionaryId(&id);
    // Dictionary id and kind are both in the name, so the four files, two kinds for two
    // dictionaries, do not overwrite each other.
    const std::string path = dir_ / ("cache_" + std::to_string(id) + "_" + std::to_string(kind));
    // This cache exists to write an empty file of the right kind. The manager then opens that file
    // by its path, so tests work on the manager's copy and not on this local.
    ContextCache cache(nullptr, id, 0, kind);
    if (kind == kContextKindWords) {
      ASSERT_EQ(cache.initDictionaryStore(dictionary, 300, 0), kResultSuccess);
    } else {
      ASSERT_EQ(cache.initFollowerStore(dictionary, 0), kResultSuccess);
    }
    ASSERT_EQ(cache.saveAs(path.c_str(), 0), kResultSuccess);
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    ASSERT_EQ(manager_->openContextFile(path.c_str(), dictionary, &first, &second, &third, &status),
              kResultSuccess);
  }
  void count(uint32_t entry, uint32_t value, uint8_t id = kChinese) {
    ASSERT_EQ(manager_->setWordCount(makeWordId(entry, id), value), kResultSuccess);
  }
  // Both words get the same language id, so a pair never crosses from Chinese to Japanese. The
  // value is the count from which the tests work out their expected scores.
  void pair(uint32_t a, uint32_t b, int32_t value, uint8_t id = kChinese) {
    ASSERT_EQ(manager_->updatePairCount(makeWordId(a, id), makeWordId(b, id), 1, 2, value, 1),
              kResultSuccess);
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  cjktest::TempFolder folder_;
  std::unique_ptr<DictionaryManager> manager_;
  test::MemoryLanguageDictionary chinese_{kChinese};
  test::MemoryLanguageDictionary japanese_{kJapanese};
  test::MemoryUserDictionary user_{kDictionaryUser};
  VersionDictionary version_{kLanguageSimplifiedChinese, 2};
  CjkBridge bridge_;
  // Declared last and so destroyed first, while the dictionaries and the bridge it was given still
  // exist.
  PredictionCore core_;
};

}  // namespace conversiontest
