// The Chinese word check and the error-tolerant key searches: a Pinyin set with its language
// dictionary of reading keys, a key map on which one key types both n and m, and the key-prefix
// table of the readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "CorrectionSetUp.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/dictionary/DictionaryFixtures.h"
#include "engine/input/KeyedToken.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/KeyMapIndex.h"
#include "support/CorrectionFakes.h"
#include "support/KeyMapFiles.h"
#include "support/KeyPrefixFiles.h"

namespace {

using namespace cjktest;

// Writes a small Pinyin set, a language dictionary of its readings and a key map, joins them
// through a CjkBridge, and checks the phrase check and the searches that allow for a wrong key.
// correctionRows feeds the set, the dictionary and the key-prefix table, so all three hold the
// same readings. SetUp loads everything but the key-prefix table. Tests of the tolerant searches
// first expect kResultBadArgument without it, then call attachRules and search again.
constexpr uint8_t kTaiwan = kLanguageTraditionalChinese;

// The added row gives the set a reading of a single letter, which the one-key case of the
// corrected search needs: typing e must find exactly e.
std::vector<Row> correctionRows() {
  std::vector<Row> rows = pinyinConversionRows();
  rows.push_back({"e", {1}, u"餓", 10});
  return rows;
}

// Several rows can share a reading, as xian does for a character and for a two-syllable phrase,
// while the dictionary and the key-prefix table take each reading once. std::unique drops only
// neighbouring duplicates, so the sort has to come first.
std::vector<std::u16string> readingKeys() {
  std::vector<std::u16string> keys;
  for (const Row& row : correctionRows()) keys.push_back(*cjktable::decodeUtf8(row.key));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// bridge_ receives the raw pointer of dictionary_ and is declared after it, so it is destroyed
// first and the dictionary outlives it. Keep that order when adding members.
class ChineseCorrectionTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can rely on a loaded bridge.
  // The converter is selected before it is set up, and the dictionary is handed over before
  // reloadData.
  void SetUp() override {
    writeSet(folder_.path(), "chitw_PY", 2, correctionRows());
    dictionarytest::Source source;
    source.header = dictionarytest::header(kTaiwan, u"chitw");
    source.header.dataVersion = 2u << 16;
    for (const std::u16string& key : readingKeys()) source.words.push_back({key, 0});
    EngineResult opened = 0;
    dictionary_ = files_.open(files_.write(dictionarytest::buildImage(source).bytes), &opened);
    ASSERT_EQ(opened, kResultSuccess);
    ASSERT_EQ(bridge_.selectConverter(kInputTypePinyin), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(kInputTypePinyin, NarrowString(folder_.path().c_str()), kTaiwan),
              kResultSuccess);
    ASSERT_EQ(bridge_.setDictionary(dictionary_.get()), kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    dictionary_->setCjkBridge(&bridge_);

    // The last row stops at b because n and m go on one key, added by hand below. With that key a
    // typed m also stands for n, and xiam can be corrected to xian.
    std::vector<keymapfiles::Key> keys =
        keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvb"});
    keys.push_back({40, 2, 5, u"nm"});
    setUpKeys((folder_.path() / "keys.vqm").string(), 1, keys, &keyMap_, &matrix_);
    ASSERT_EQ(whole_.create(50), kResultSuccess);
    ASSERT_EQ(longer_.create(50), kResultSuccess);
  }

  // Needs keyMap_ from SetUp, since the table is built from the readings through that map. Being a
  // separate step, it lets a test call the searches both without and with the table.
  void attachRules() {
    keyprefixfiles::Image image = keyprefixfiles::fromWords(readingKeys(), keyMap_, kTaiwan);
    image.dataVersion = 2;
    attachKeyPrefixImage(image, (folder_.path() / "chitw.vqn").string(), dictionary_.get(),
                         &keyMap_);
  }

  // A typed token whose key entries are looked up in the key map.
  static std::unique_ptr<KeyedToken> typed(const std::u16string& text) {
    auto token = std::make_unique<KeyedToken>();
    ByteArray attributes;
    const std::vector<uint8_t> bytes(text.size(), 1);
    attributes.append(bytes.data(), bytes.size());
    KeyRecordPtrVector keys(text.size(), nullptr);
    EXPECT_TRUE(
        token->assignTail(kTokenComposition, WideString(text.c_str()), 0, attributes, 0, keys, 0));
    return token;
  }

  static std::vector<std::u16string> textsOf(const std::vector<TraceKeyRecord>& records) {
    std::vector<std::u16string> texts;
    for (const TraceKeyRecord& r : records) texts.emplace_back(r.text, r.textLength);
    return texts;
  }

  // Dereferences without a check: it is valid only once selectConverter has chosen a Chinese input
  // type, as SetUp does.
  ChineseConverter& converter() { return *bridge_.chineseConverter(); }

  zomtest::ScopedSystemContext context_;
  TempFolder folder_;
  dictionarytest::DictionaryFiles files_;
  std::unique_ptr<CompressedDictionary> dictionary_;
  CjkBridge bridge_;
  KeyMapIndex keyMap_;
  MatrixPtr matrix_;
  correctiontest::WordCountTable counts_;
  RankedList whole_;
  RankedList longer_;
};

TEST_F(ChineseCorrectionTest, WordCheck) {
  struct Case {
    const char* name;
    const char16_t* reading;
    std::vector<uint8_t> attributes;
    std::u16string word;
    EngineResult result;
  };
  // The attributes are the letters of each syllable in turn. For fangan, {3, 3} reads fan + gan
  // and finds 反感, while {4, 2} reads fang + an and finds 方案. For xian, {3, 1} would be xia + n, a
  // split under which 西安 is not stored, so the right letters alone are not enough for a match.
  const Case cases[] = {
      {"a single character", u"xian", {4}, u"先", kResultSuccess},
      {"a phrase", u"zhongguo", {5, 3}, u"中國", kResultSuccess},
      {"both splits of one key, one through the extra link",
       u"fangan",
       {3, 3},
       u"反感",
       kResultSuccess},
      {"the other split", u"fangan", {4, 2}, u"方案", kResultSuccess},
      {"other characters", u"xian", {4}, u"西", kResultNotFound},
      {"another split", u"xian", {3, 1}, u"西安", kResultNotFound},
      {"no such reading", u"xiang", {5}, u"先", kResultNotFound},
      {"one syllable more than the longest phrase",
       u"xian",
       {1, 1, 1, 1, 1, 1},
       u"先西安方案反",
       kResultNotFound},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> attributes = c.attributes;
    // The call takes no count of syllables, so a zero ends the list: {5, 3} goes in as {5, 3, 0}.
    attributes.push_back(0);
    std::vector<uint32_t> codes(c.word.begin(), c.word.end());
    const std::u16string reading = c.reading;
    // 9 is neither answer, so the check below also proves that found is written when the phrase is
    // missing.
    uint8_t found = 9;
    EXPECT_EQ(bridge_.containsPhrase(reading.c_str(), reading.size(), attributes.data(),
                                     codes.data(), &found),
              c.result)
        << c.name;
    EXPECT_EQ(found, c.result == kResultSuccess ? 1 : 0) << c.name;
  }
  uint8_t found = 0;
  const uint8_t attributes[] = {4, 0};
  EXPECT_EQ(converter().containsPhrase(u"xian", 4, attributes, nullptr, &found), kResultNotServed);
}

TEST_F(ChineseCorrectionTest, ExactKeyMatchesByTrieSelection) {
  struct Case {
    const char16_t* text;
    uint32_t selection;
    EngineResult result;
    std::vector<uint32_t> tries;
  };
  // The selection works as bits: 1 searches trie 0, 2 searches trie 1, and 0 sets no limit, so
  // xian comes back from both. xia only begins longer keys and is no exact match.
  const Case cases[] = {
      {u"xian", 1, kResultSuccess, {0}},
      {u"xian", 2, kResultSuccess, {1}},
      {u"xian", 0, kResultSuccess, {0, 1}},
      {u"xia", 0, kResultNotFound, {}},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    std::vector<TraceKeyRecord> list;
    EXPECT_EQ(converter().exactKeyMatches(text.c_str(), text.size(), &list, c.selection), c.result);
    std::vector<uint32_t> tries;
    for (const TraceKeyRecord& r : list) {
      tries.push_back(r.trieIndex);
      EXPECT_EQ(r.firstId, r.lastId);
      EXPECT_EQ(std::u16string(r.text), text);
    }
    EXPECT_EQ(tries, c.tries) << c.selection;
  }
}

TEST_F(ChineseCorrectionTest, TypedKeysAndCorrectedPhrases) {
  std::vector<TraceKeyRecord> list;
  EXPECT_EQ(converter().matchTypedKeys(typed(u"xiam").get(), u"xia", 3, 4, &list, 0),
            kResultBadArgument)
      << "no key-prefix tables yet";
  attachRules();
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string prefix;
    uint64_t wanted;
    std::vector<std::u16string> keys;
  };
  const Case cases[] = {
      // m and n share a key: the key's other character continues the reading.
      // The search stops after the first trie with a hit: xian of the phrase trie is not reached.
      {"the typed key's other character", u"xiam", u"xia", 4, {u"xian"}},
      {"prefix as long as the key", u"xi", u"xi", 2, {u"xi"}},
      // Past the token's end there is no key to compare: nothing qualifies.
      {"wanted past the typed keys", u"xi", u"xi", 4, {}},
  };
  for (const Case& c : cases) {
    list.clear();
    auto token = typed(c.typed);
    converter().matchTypedKeys(token.get(), c.prefix.c_str(), c.prefix.size(), c.wanted, &list, 3);
    EXPECT_EQ(textsOf(list), c.keys) << c.name;
  }

  struct Corrected {
    const char* name;
    std::u16string typed;
    uint8_t exact;
    uint64_t wanted;
    EngineResult result;
    std::vector<std::u16string> keys;
  };
  // A result of success does not promise a hit: x has a key but is no reading, so it succeeds with
  // an empty list. x1 fails because the key map has no key for 1.
  const Corrected corrected[] = {
      {"one key, exact keys of the first trie", u"e", 0, 1, kResultSuccess, {u"e"}},
      {"one key that begins longer keys only", u"x", 0, 1, kResultSuccess, {}},
      {"two keys with the exact flag", u"xi", 1, 2, kResultSuccess, {u"xi"}},
      {"four keys: three for the prefix, the first trie with a hit",
       u"xiam",
       0,
       4,
       kResultSuccess,
       {u"xian"}},
      {"six keys: a reading of two syllables", u"fangam", 0, 6, kResultSuccess, {u"fangan"}},
      {"a character without a key", u"x1", 0, 2, kResultNotFound, {}},
  };
  for (const Corrected& c : corrected) {
    std::vector<TraceKeyRecord> found;
    auto token = typed(c.typed);
    EXPECT_EQ(bridge_.collectCorrectedPhrases(token.get(), &found, c.exact, 0, c.wanted, 0, 0),
              c.result)
        << c.name;
    EXPECT_EQ(textsOf(found), c.keys) << c.name;
  }
  std::vector<PhraseKeyRecord> copied;
  auto token = typed(u"xiam");
  EXPECT_EQ(bridge_.findPrefixCompletions(token.get(), &copied, 0, 0, nullptr, 0, 0),
            kResultSuccess);
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(std::u16string(copied[0].text), u"xian");
}

TEST_F(ChineseCorrectionTest, TheThreeKeyListIsBuiltOnceAndReused) {
  std::vector<PhraseKeyRecord> threeKeys;
  std::vector<PhraseKeyRecord> results;
  uint8_t ready = 0;
  // Clears only the ranked lists. threeKeys, results and ready stay as the last call left them, so
  // a step that wants a fresh three-key list must set ready to 0 itself.
  const auto find = [&](const std::u16string& keys) {
    whole_.clear();
    longer_.clear();
    return bridge_.collectCorrectedCompletions(keys.c_str(), keys.size(), 0, matrix_.get(), 0,
                                               &threeKeys, &results, &whole_, &longer_, &counts_,
                                               &ready);
  };
  EXPECT_EQ(find(u"zhon"), kResultBadArgument) << "no key-prefix tables yet";
  attachRules();
  // Three keys: the table's corrections; xian extends xia by one key.
  ASSERT_EQ(find(u"xia"), kResultSuccess);
  EXPECT_EQ(ready, 1);
  ready = 0;
  ASSERT_EQ(find(u"zhon"), kResultSuccess);
  EXPECT_EQ(ready, 1);
  ASSERT_FALSE(threeKeys.empty());
  EXPECT_FALSE(results.empty());
  // A record the scoring skips: it survives only when the list is not built again.
  PhraseKeyRecord marker{};
  marker.flags = kPhraseKeyByDistance;
  threeKeys.push_back(marker);
  // kept counts the marker too. If zhon gave 3 records, kept is 4; the size stays 4 while ready is
  // 1 and falls back to 3 once the list is rebuilt.
  const size_t kept = threeKeys.size();
  ASSERT_EQ(find(u"zhong"), kResultSuccess);
  EXPECT_EQ(threeKeys.size(), kept);
  EXPECT_GT(whole_.count + longer_.count, 0u);
  for (const PhraseKeyRecord& r : results) EXPECT_LE(r.firstId, r.lastId);
  // A record of one id ranks that id once.
  std::vector<std::pair<int32_t, uint64_t>> ranked;
  for (const RankedList* list : {&whole_, &longer_}) {
    const RankedListNode* node = list->head;
    for (uint16_t i = 0; i < list->count; ++i, node = node->next) {
      ranked.emplace_back(node->item, node->secondaryKey);
    }
  }
  std::sort(ranked.begin(), ranked.end());
  EXPECT_EQ(std::adjacent_find(ranked.begin(), ranked.end()), ranked.end());
  // With the flag cleared the list is built anew.
  ready = 0;
  ASSERT_EQ(find(u"zhong"), kResultSuccess);
  EXPECT_EQ(threeKeys.size(), kept - 1);
  EXPECT_EQ(find(u""), kResultNotFound);
}

}  // namespace
