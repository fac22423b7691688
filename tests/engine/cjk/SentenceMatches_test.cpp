// The phrase readings of a start position and their scores in the sentence input types, over a
// Pinyin set written by the project's table writer (each character coded by a small entry index)
// and word and pair caches counted by the test; the corrected lookup also over key-prefix tables
// computed from the set's reading keys.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "CorrectionSetUp.h"
#include "engine/corebuilders/CoreSentenceConverter.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "engine/dictionary/DictionaryFixtures.h"
#include "engine/input/KeyedToken.h"
#include "engine/keyboard/KeyTable.h"
#include "engine/keyboard/TraceServices.h"

namespace conversiontest {
namespace {

// Entry indexes of the characters in the Chinese language dictionary.
constexpr uint32_t kXian = 2, kXi = 3, kAn = 4, kNi = 5, kHao = 6;

std::optional<uint16_t> entryOf(char16_t c) {
  const std::u16string characters = u"??先西安你好中国人二旭";
  const size_t at = characters.find(c, 2);
  if (at == std::u16string::npos) return std::nullopt;
  return static_cast<uint16_t>(at);
}

class SentenceMatchesTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    for (const char16_t* word : {u"先", u"西", u"安", u"你", u"好", u"中", u"国", u"人", u"二"}) {
      chinese_.add(word);
    }
    cjktable::ChineseTableWriter writer(2);
    const std::vector<cjktest::Row> rows = {
        {"xian", {4}, u"先", 100},      {"xian", {2, 2}, u"西安", 60},
        {"xi", {2}, u"西", 10},         {"an", {2}, u"安", 10},
        {"nihao", {2, 3}, u"你好", 50}, {"zhongguoren", {5, 3, 3}, u"中国人", 7},
        {"2", {1}, u"二", 5},           {"Xu", {2}, u"旭", 3},
    };
    for (const cjktest::Row& row : rows) {
      ASSERT_TRUE(writer.add({row.key, row.syllables, row.phrase, row.count})) << writer.error();
    }
    ASSERT_TRUE(writer.finish(entryOf));
    const std::string base = (own_.path() / "Dictionaries" / "chicn_PY").string();
    ASSERT_TRUE(writer.write(base, base + ".iv"));
    ASSERT_EQ(bridge_.selectConverter(kInputTypePinyinSentence), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(kInputTypePinyinSentence, NarrowString(own_.path().c_str()),
                            kLanguageSimplifiedChinese),
              kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    ASSERT_EQ(core_.currentInputType(), kInputTypePinyinSentence);
    count(kXian, 40);
    count(kXi, 15);
    count(kAn, 9);
    pair(kNi, kHao, 12);
    pair(kXi, kAn, 20);
  }

  double usage(const std::u16string& reading, uint8_t exact, EngineResult expected = 1) {
    ReadingScore score;
    EXPECT_EQ(CoreSentenceConverter(core_).scoreSentenceWord(reading.data(), reading.size(),
                                                             kChinese, 0, exact, &score),
              expected)
        << std::string(reading.begin(), reading.end());
    return score.score;
  }
  // The frequency class of each text for the correction and its frequency for a traced match,
  // through the engine's own builders, with the thresholds 40 (frequent) and 9 (rare).
  struct FrequencyCase {
    const char16_t* text;
    uint32_t wordClass;
    uint32_t frequency;
  };
  void expectFrequencyClasses(const std::vector<FrequencyCase>& cases, uint8_t languageId) {
    core_.setCandidateBuilders(&builders_);
    const uint32_t thresholds[2] = {40, 9};
    for (const FrequencyCase& c : cases) {
      const std::u16string text(c.text);
      SCOPED_TRACE(testing::Message() << "units " << text.size() << ", first " << int{text[0]});
      WordFrequencyRecord record;
      record.wordId = makeWordId(0x99, languageId);
      uint32_t wordClass = 0;
      EXPECT_EQ(core_.classifyWordFrequency(nullptr, 0, &record, c.text, languageId, thresholds[0],
                                            thresholds[1], &wordClass),
                kResultSuccess);
      EXPECT_EQ(wordClass, c.wordClass);
      TraceMatch match;
      match.wordId = makeWordId(0x99, languageId);
      ASSERT_EQ(core_.scoreTraceMatch(nullptr, 0, 0, 0, &match, c.text, languageId, thresholds),
                kResultSuccess);
      EXPECT_EQ(match.frequency, c.frequency);
    }
    core_.setCandidateBuilders(nullptr);
  }
  // The matches of the keys from the word start to their end.
  std::vector<std::u16string> find(const std::u16string& keys, uint64_t start, uint8_t first = 0,
                                   const KeyMapIndexEntry* key = nullptr) {
    input_->keyAlternatives.clear();
    std::copy(keys.begin(), keys.end(), input_->keyBuffer);
    input_->keyCount = keys.size();
    input_->prefixLength = start;
    if (key != nullptr) {
      input_->keyAlternatives.assign(keys.size(), nullptr);
      input_->keyAlternatives[start] = key;
    }
    matches_.clear();
    found_ = CoreSentenceConverter(core_).findSentenceWords(input_.get(), 10, &matches_, first);
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < matches_.count; ++i) texts.emplace_back(matches_.match[i].text);
    return texts;
  }

  cjktest::TempFolder own_;
  std::unique_ptr<InputRecord> input_ = std::make_unique<InputRecord>();
  SentenceMatchArray matches_;
  EngineResult found_ = 0;
  SuggestionBuilders builders_;
};

// One character by the word cache, two by the pair cache, three or more by the converter's
// phrase count under the usage index; the exact key alone, or every key the reading begins.
TEST_F(SentenceMatchesTest, UsageScoresComeFromCachesAndPhraseCounts) {
  struct Case {
    const char16_t* reading;
    uint8_t exact;
    double score;
  };
  const Case cases[] = {
      {u"xian", 1, 40},        // 先 in the word cache; the two-syllable 西安 is a later trie
      {u"xi", 1, 15},          // 西
      {u"xi", 0, 40},          // the keys xi and xian: the higher count
      {u"nihao", 1, 12},       // 你好 in the pair cache
      {u"zhongguoren", 1, 7},  // 中国人 by its phrase count
      {u"zh", 1, 0},           // no key
  };
  for (const Case& c : cases) {
    EXPECT_EQ(usage(c.reading, c.exact), c.score)
        << std::string(c.reading, c.reading + std::char_traits<char16_t>::length(c.reading))
        << " exact " << int{c.exact};
  }
  ReadingScore score;
  EXPECT_EQ(CoreSentenceConverter(core_).scoreSentenceWord(u"xian", 4, kLanguageTraditionalChinese,
                                                           0, 1, &score),
            kResultMissingObject)
      << "a language without loaded caches";
  EXPECT_EQ(score.score, 0);
}

// The frequency class of a Chinese word, for the correction and for a traced match, is read from
// its reading's usage count as a phrase of the converter, through the engine's own builders.
TEST_F(SentenceMatchesTest, ChineseFrequencyClassesComeFromThePhraseUsage) {
  expectFrequencyClasses(
      {
          {u"xian", 2, 40},  // 先: at the frequent threshold
          {u"xi", 3, 15},    // 西: between the thresholds
          {u"an", 4, 9},     // 安: at the rare threshold
          {u"zh", 4, 0},     // no key of the converter
      },
      kChinese);
}

// A Japanese word's class comes from the same usage counts over the Japanese converter's entries
// under the typed text's own key: the best row of a one-word entry by the word cache, a two-word
// phrase by the pair cache, a longer one by its phrase count; romaji input's segments are keys
// of their own.
TEST_F(SentenceMatchesTest, JapaneseFrequencyClassesComeFromThePhraseUsage) {
  JapaneseInput japanese;
  const japanesetest::DataSet& data = japanese.data;
  core_.setCjkBridge(&japanese.bridge);
  count(data.indexOf(u"東京"), 30, kJapanese);
  count(data.indexOf(u"当協"), 45, kJapanese);
  count(data.indexOf(u"今日"), 5, kJapanese);
  count(data.indexOf(u"と"), 15, kJapanese);
  pair(data.indexOf(u"東京"), data.indexOf(u"都"), 20, kJapanese);
  expectFrequencyClasses(
      {
          {u"とうきょう", 2, 45},      // 当協, the better of the two words
          {u"きょう", 4, 5},           // 今日; 京 never counted
          {u"とうきょうと", 3, 20},    // 東京都 by the pair cache
          {u"とうきょうとち", 2, 70},  // the three-word phrase by its count
          {u"to", 3, 15},              // the romaji segment's と
          {u"と", 4, 0},               // only the start of keys
      },
      kJapanese);
  double score = 1;
  core_.setCjkBridge(&bridge_);
  EXPECT_EQ(CoreSentenceConverter(core_).phraseScoreOfText(u"とう", 2, kJapanese, &score),
            kResultMissingObject)
      << "the Chinese converter holds no Japanese phrases";
  EXPECT_EQ(score, 0);
}

// Longer readings first, equal lengths lower score first; a two-letter initial is never a match
// but takes up one of the allowed items.
TEST_F(SentenceMatchesTest, ListIsOrderedAndInitialsUseUpRoom) {
  struct Case {
    uint64_t maximum;
    std::vector<std::u16string> matches;
    uint16_t visited;
  };
  const Case cases[] = {
      {1, {u"xian"}, 1},
      {3, {u"xian", u"an"}, 3},
      {10, {u"xian", u"an", u"xi"}, 4},
  };
  for (const Case& c : cases) {
    std::vector<TraceKeyRecord> list;
    for (const char16_t* text : {u"an", u"zh", u"xian", u"xi"}) {
      TraceKeyRecord r{};
      r.textLength = std::char_traits<char16_t>::length(text);
      std::copy_n(text, r.textLength, r.text);
      r.firstId = r.lastId = static_cast<uint32_t>(r.textLength);
      r.flags = r.textLength == 4 ? 1 : 0;
      r.trieIndex = 1;
      list.push_back(r);
    }
    uint16_t visited = 0;
    matches_.clear();
    ASSERT_EQ(
        CoreSentenceConverter(core_).collectSentenceWords(&list, c.maximum, &visited, &matches_, 0),
        kResultSuccess);
    std::vector<std::u16string> texts;
    for (int32_t i = 0; i < matches_.count; ++i) texts.emplace_back(matches_.match[i].text);
    EXPECT_EQ(texts, c.matches) << c.maximum;
    EXPECT_EQ(visited, c.visited) << c.maximum;
    EXPECT_EQ(matches_.match[0].score, 40);
    EXPECT_EQ(matches_.match[0].id, 4u);
    EXPECT_EQ(matches_.match[0].hasEntry, 1);
    EXPECT_EQ(matches_.match[0].trieIndex, 1);
    if (matches_.count > 1) {
      EXPECT_EQ(matches_.match[1].hasEntry, 0);
    }
  }
}

// A one-key rest: the codes of its key that begin a phrase key, digits and case twins skipped,
// scored only when the core asks for it.
TEST_F(SentenceMatchesTest, SingleKeySkipsDigitsAndCaseTwins) {
  char16_t codes[] = {u'2', u'x', u'X', u'a', u'q'};
  KeyRecord record{};
  record.codes = codes;
  record.codeCount = 5;
  KeyMapIndexEntry entry{};
  entry.key = &record;
  EXPECT_EQ(find(u"nx", 1, 0, &entry), (std::vector<std::u16string>{u"x", u"a"}));
  EXPECT_EQ(matches_.match[0].score, 0) << "not scored by default";
  EXPECT_EQ(matches_.match[0].id, kNoPhraseKey);

  core_.sentenceMatchState().scoreSingleKeys = 1;
  EXPECT_EQ(find(u"nx", 1, 0, &entry), (std::vector<std::u16string>{u"x", u"a"}));
  EXPECT_EQ(matches_.match[0].score, 40) << "xian, the best key beginning with x";
  EXPECT_EQ(matches_.match[1].score, 9);

  EXPECT_EQ(find(u"x", 0), (std::vector<std::u16string>{u"x"})) << "no key entry: the typed unit";
}

// A longer rest without key-prefix tables: the typed reading's own key, scored by usage counts
// (or, starting the sentence, by the reading scorer).
TEST_F(SentenceMatchesTest, LongerRestIsItsOwnKeyWithoutCorrectionTables) {
  EXPECT_EQ(find(u"xxnihao", 2), (std::vector<std::u16string>{u"nihao"}));
  EXPECT_EQ(found_, kResultSuccess);
  EXPECT_EQ(matches_.match[0].score, 12);
  EXPECT_EQ(matches_.match[0].hasEntry, 1) << "a key of the two-syllable trie";
  EXPECT_EQ(matches_.match[0].trieIndex, 1);
  EXPECT_EQ(find(u"xixi", 2), (std::vector<std::u16string>{u"xi"}));
  EXPECT_EQ(matches_.match[0].score, 15);
  EXPECT_TRUE(find(u"qq", 0).empty());
  EXPECT_EQ(found_, kResultNotFound);
  EXPECT_EQ(core_.sentenceMatchState().counter, 0) << "the counter is spent after each lookup";

  EXPECT_EQ(CoreSentenceConverter(core_).findSentenceWords(nullptr, 10, &matches_, 0),
            kResultMissingObject);
  input_->keyCount = 0;
  EXPECT_EQ(CoreSentenceConverter(core_).findSentenceWords(input_.get(), 10, &matches_, 0),
            kResultMissingObject);
}

// The reading scorer's kinds and what it keeps for the candidate building.
TEST_F(SentenceMatchesTest, ReadingScorerKindsAndKeptCandidates) {
  struct Case {
    const char16_t* reading;
    std::vector<std::u16string> segments;
    int32_t kind;
  };
  const Case cases[] = {
      {u"xian", {}, kLatticeWhole},                   // exact candidates
      {u"x", {}, kLatticePartial},                    // completions only
      {u"xi'an", {u"xi", u"an"}, kLatticeSeparated},  // a separator
  };
  for (const Case& c : cases) {
    const std::u16string reading(c.reading);
    auto segments = std::make_unique<SegmentArray>();
    for (const std::u16string& text : c.segments) {
      SegmentArray& a = *segments;
      ASSERT_TRUE(a.segment[a.segmentCount].text.assign(text.data(), text.size()));
      a.index[a.segmentCount++] = text.size();
    }
    segments->secondCount = segments->segmentCount;
    ReadingScore score;
    ASSERT_EQ(CoreSentenceConverter(core_).scoreSentenceReading(
                  reading.data(), reading.size(), kChinese, segments.get(), 0, 0, &score),
              kResultSuccess)
        << std::string(reading.begin(), reading.end());
    EXPECT_EQ(score.kind, c.kind) << std::string(reading.begin(), reading.end());
  }
  SentenceMatchState& kept = core_.sentenceMatchState();
  EXPECT_TRUE(kept.exact.empty()) << "nothing kept without the keep flag";
  EXPECT_TRUE(kept.completions.empty());

  kept.resultFlags = kCjkResultWhole | kCjkResultSixth;
  ReadingScore score;
  ASSERT_EQ(CoreSentenceConverter(core_).scoreSentenceReading(u"xian", 4, kChinese, nullptr, 1, 0,
                                                              &score),
            kResultSuccess);
  EXPECT_FALSE(kept.exact.empty());
  EXPECT_EQ(kept.resultFlags & (kCjkResultWhole | kCjkResultSixth), 0) << "bits 3 to 5 cleared";
  const size_t exact = kept.exact.count();
  ASSERT_EQ(CoreSentenceConverter(core_).scoreSentenceReading(u"xian", 4, kChinese, nullptr, 1, 0,
                                                              &score),
            kResultSuccess);
  EXPECT_EQ(kept.exact.count(), 2 * exact) << "appended, not replaced";
  EXPECT_EQ(CoreSentenceConverter(core_).scoreSentenceReading(nullptr, 4, kChinese, nullptr, 1, 0,
                                                              &score),
            kResultMissingObject);
}

// Each keystroke's extension keeps the candidates of its own reading only.
TEST_F(SentenceMatchesTest, KeptCandidatesDescribeTheLatestKeystroke) {
  ASSERT_EQ(core_.conversionWorkingState().createSentenceLattice(), kResultSuccess);
  SentenceCandidateList sentences;
  const std::u16string keys = u"xian";
  std::copy(keys.begin(), keys.end(), input_->keyBuffer);
  input_->keyCount = input_->keyCursor = keys.size();
  ASSERT_TRUE(input_->compositionText.assign(keys.data(), keys.size()));
  input_->compositionLength = keys.size();
  ASSERT_EQ(CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), &sentences),
            kResultSuccess);
  const size_t kept = core_.sentenceMatchState().exact.count();
  EXPECT_NE(kept, 0u) << "the whole reading's candidates are kept";
  ASSERT_EQ(core_.conversionWorkingState().resetSentenceLattice(0), kResultSuccess);
  std::copy(keys.begin(), keys.end(), input_->keyBuffer);  // the write-back capitalised them
  ASSERT_EQ(CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), &sentences),
            kResultSuccess);
  EXPECT_EQ(core_.sentenceMatchState().exact.count(), kept);
  clearSentenceList(&sentences);
}

// Zhuyin sentence input: a rest ending in a tone mark is the one match, the whole rest, when it is
// a key of the tries, and then it carries the key for its syllables; a light tone typed last
// matches the key without it. A rest that starts inside a syllable, or is no key, gives none.
TEST_F(SentenceMatchesTest, ToneMarkRestIsOneMatchWhenItIsAKey) {
  cjktest::writeSet(own_.path(), "chitw_ZY", 2, cjktest::kZhuyinRows);
  ASSERT_EQ(bridge_.selectConverter(kInputTypeZhuyinSentence), kResultSuccess);
  ASSERT_EQ(bridge_.setUp(kInputTypeZhuyinSentence, NarrowString(own_.path().c_str()),
                          kLanguageTraditionalChinese),
            kResultSuccess);
  ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  ASSERT_EQ(core_.currentInputType(), kInputTypeZhuyinSentence);
  enum Expect { kNone, kKey, kLight };
  struct Case {
    std::u16string keys;
    uint64_t start;
    Expect expect;
  };
  for (const Case& c : {Case{u"ㄓㄨㄥㄍㄨㄛˊ", 3, kKey}, Case{u"ㄓㄨㄥㄍㄨㄛˊ", 0, kKey},
                        Case{u"ㄓㄨㄥㄍㄨㄛˊ", 4, kNone}, Case{u"ㄓㄨㄥㄍㄨㄛˊ", 6, kNone},
                        Case{u"ㄓㄨㄥㄅㄚˇ", 3, kNone}, Case{u"ㄍㄨㄛˊㄓㄨㄥ˙", 4, kLight}}) {
    const std::u16string rest = c.keys.substr(c.start);
    const std::string label =
        "keys " + std::to_string(c.keys.size()) + " from " + std::to_string(c.start);
    const std::vector<std::u16string> found = find(c.keys, c.start);
    if (c.expect == kNone) {
      EXPECT_TRUE(found.empty()) << label;
      continue;
    }
    EXPECT_EQ(found, (std::vector<std::u16string>{rest})) << label;
    EXPECT_EQ(matches_.match[0].length, rest.size()) << label;
    EXPECT_EQ(matches_.match[0].id != kNoPhraseKey, c.expect == kKey) << label;
    if (c.expect == kKey) {
      EXPECT_EQ(matches_.match[0].hasEntry, 1) << label;
    }
  }
}

// The language's Chinese dictionary of reading keys with its key-prefix tables, over a key map on
// which n and m share a key; it takes the language dictionary's place in the manager.
class SentenceKeyPrefixTest : public SentenceMatchesTest {
 protected:
  void SetUp() override {
    SentenceMatchesTest::SetUp();
    dictionarytest::Source source;
    source.header = dictionarytest::header(kChinese, u"chicn");
    source.header.dataVersion = 2u << 16;
    for (const std::u16string& key : kReadings) source.words.push_back({key, 0});
    EngineResult opened = 0;
    dictionary_ = files_.open(files_.write(dictionarytest::buildImage(source).bytes), &opened);
    ASSERT_EQ(opened, kResultSuccess);
    ASSERT_EQ(manager_->removeDictionary(&chinese_), kResultSuccess);
    ASSERT_EQ(manager_->addDictionary(dictionary_.get()), kResultSuccess);
    dictionary_->setCjkBridge(&bridge_);
    ASSERT_EQ(bridge_.setDictionary(dictionary_.get()), kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    std::vector<keymapfiles::Key> keys =
        keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvb"});
    keys.push_back({40, 2, 5, u"nm"});
    ASSERT_NO_FATAL_FAILURE(
        cjktest::setUpKeys((own_.path() / "keys.vqm").string(), 1, keys, &keyMap_, &matrix_));
  }
  void attachTables() {
    keyprefixfiles::Image image = keyprefixfiles::fromWords(kReadings, keyMap_, kChinese);
    image.dataVersion = 2;
    cjktest::attachKeyPrefixImage(image, (own_.path() / "chicn.vqn").string(), dictionary_.get(),
                                  &keyMap_);
  }

  const std::vector<std::u16string> kReadings = {u"an", u"nihao", u"xi", u"xian", u"zhongguoren"};
  dictionarytest::DictionaryFiles files_;
  KeyMapIndex keyMap_;  // outlives the dictionary and the matrix that read it
  std::unique_ptr<CompressedDictionary> dictionary_;
  cjktest::MatrixPtr matrix_;
};

// Through the key-prefix tables the typed keys' prefix leads to the phrase keys the keys may have
// meant: "xiam", typed with n's key, finds xian, as a rest of its own or starting the sentence.
// Without the tables the corrected search has nothing to go on and the reading's own key, which
// xiam is not, is all there is.
TEST_F(SentenceKeyPrefixTest, LongerRestFoundThroughTheTables) {
  std::vector<uint32_t> words;
  KeyedToken token;
  ASSERT_TRUE(token.assign(1, u"xiam", 4));
  EXPECT_EQ(manager_->collectKeySequenceWords(&token, 0, core_.sentenceMatchState().lists.data(),
                                              &words, kChinese, 4, 0, 1),
            kResultBadArgument)
      << "no tables yet";
  EXPECT_TRUE(find(u"xiam", 0).empty());
  EXPECT_EQ(find(u"nixian", 2), std::vector<std::u16string>{u"xian"}) << "the own key";

  ASSERT_NO_FATAL_FAILURE(attachTables());
  EXPECT_EQ(manager_->collectKeySequenceWords(&token, 0, core_.sentenceMatchState().lists.data(),
                                              &words, kChinese, 4, 0, 1),
            kResultSuccess);
  EXPECT_EQ(find(u"nixiam", 2), std::vector<std::u16string>{u"xian"});
  EXPECT_EQ(found_, kResultSuccess);
  EXPECT_EQ(matches_.match[0].score, 40) << "先 in the word cache";
  EXPECT_EQ(find(u"xiam", 0, 1), std::vector<std::u16string>{u"xian"}) << "starting the sentence";

  // The lattice takes the phrase and writes its reading back over the typed keys.
  ASSERT_EQ(core_.conversionWorkingState().createSentenceLattice(), kResultSuccess);
  const std::u16string keys = u"xiam";
  std::copy(keys.begin(), keys.end(), input_->keyBuffer);
  input_->keyCount = input_->keyCursor = keys.size();
  input_->prefixLength = 0;
  ASSERT_TRUE(input_->compositionText.assign(keys.data(), keys.size()));
  input_->compositionLength = keys.size();
  SentenceCandidateList sentences;
  ASSERT_EQ(CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), &sentences),
            kResultSuccess);
  ASSERT_FALSE(core_.sentenceList().empty());
  const WideString& best = core_.sentenceList().front()->text;
  EXPECT_EQ(std::u16string(best.data(), best.length()), u"xian");
  EXPECT_EQ(std::u16string(input_->keyBuffer, keys.size()), u"Xian");
  clearSentenceList(&sentences);
}

}  // namespace
}  // namespace conversiontest
