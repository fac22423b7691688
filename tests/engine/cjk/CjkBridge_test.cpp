/*
 * Exercises the bridge that stands between callers and either a Chinese or a Japanese converter,
 * with GoogleTest. The tests follow the order that the bridge needs: select a converter for an
 * input type, set up the folder and language, give it a dictionary, then load the data. After that
 * they look up keys, build candidates, count usage and close. The fixtures write small table files
 * into temporary folders, so that reloads and saves go through real files. Other tests cover a
 * bridge without a converter, failed allocations and writes, and a converter lent to a second
 * dictionary and given back.
 */
#include "engine/cjk/CjkBridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ChineseUserReadings.h"
#include "CjkTestData.h"
#include "EngineAllocation.h"
#include "JapaneseConverterFixtures.h"
#include "SegmentTexts.h"
#include "engine/cjk/JapaneseConverter.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using namespace cjktest;

// Runs a selection while every engine allocation fails.
EngineResult selectStarved(CjkBridge& bridge, uint32_t inputType) {
  // The hook is set through a free function and not on the bridge, so it has to be cleared again
  // before returning: otherwise the allocations of later steps would fail too.
  setEngineAllocationHook([](size_t, void*) { return false; }, nullptr);
  const EngineResult result = bridge.selectConverter(inputType);
  setEngineAllocationHook(nullptr, nullptr);
  return result;
}

// What a call answered, as one number: a result, a bool, or whether a pointer was given.
using Call = std::function<int64_t(CjkBridge&)>;

// One row of the table below: the name is printed when a check fails, and the expected number is
// in whatever form the row's call packs its answer.
struct Answer {
  const char* name;
  Call call;
  int64_t expected;
};

// Lists one call per bridge method with the answer due when no converter serves it. The rows run
// in table order on the same bridge, so what an early row sets, such as the fuzzy mask 3, is still
// there when the caller checks the bridge afterwards. The locals are static because the lambdas
// capture nothing and run after this function has returned.
std::vector<Answer> missingConverterAnswers() {
  static char16_t text[kPhraseTextCapacity];
  static uint64_t length = 0;
  static uint16_t count = 0;
  // The dictionaryLanguage row packs two answers into one number: 18000 is 18 * 1000 + 0, the
  // result 18 with the language byte cleared. A byte left at 7 would give 18007.
  static uint8_t byte = 7;
  static uint32_t id = 0;
  static uint32_t flag = 0;
  static int32_t trie = 0;
  static int32_t signedFlag = 0;
  static uint16_t mark = 0;
  static std::vector<PhraseKeyRecord> phrases;
  static std::vector<TraceKeyRecord> traces;
  static std::vector<char16_t*> keys;
  static std::vector<uint32_t> words;
  static CjkWordList list;
  static SegmentArray segments;
  static PhraseTableEntry entry;
  static JapanesePhraseEntry japaneseEntry;
  static const uint16_t units[] = {1, 2, 3};
  static WordCandidateList candidates;
  static TrieKeyBatch batch;
  // The lookupPhrase row expects 0 * 10 + 5 = 5: no match, and the key id as it was.
  static uint64_t keyId = 5;
  static uint8_t out = 0;
  static int32_t more = 0;
  return {
      {"setFuzzySyllableMask", [](CjkBridge& b) { return b.setFuzzySyllableMask(3); }, 1},
      {"languageId", [](CjkBridge& b) { return b.languageId(); }, 0},
      {"attachDictionarySet",
       [](CjkBridge& b) { return b.attachDictionarySet(nullptr, kLanguageTraditionalChinese); },
       18},
      {"setUp",
       [](CjkBridge& b) {
         // Answers 1 even though no converter can take the folder. The caller checks afterwards
         // that the input type is still alphabetic, so this result alone does not tell that a type
         // was set.
         return b.setUp(kInputTypeZhuyin, NarrowString("/nonexistent"),
                        kLanguageTraditionalChinese);
       },
       1},
      {"loadLanguage", [](CjkBridge& b) { return b.loadLanguage(kInputTypeZhuyin, 69); }, 18},
      {"dictionaryLanguage", [](CjkBridge& b) { return b.dictionaryLanguage(&byte) * 1000 + byte; },
       18000},
      {"setDictionaryManager", [](CjkBridge& b) { return b.setDictionaryManager(nullptr); }, 18},
      {"setDictionary", [](CjkBridge& b) { return b.setDictionary(nullptr); }, 18},
      {"dictionary", [](CjkBridge& b) { return b.dictionary() != nullptr; }, 0},
      {"reloadData", [](CjkBridge& b) { return b.reloadData(); }, 18},
      {"isLoaded", [](CjkBridge& b) { return b.isLoaded(); }, 0},
      {"reloadFromFolder",
       [](CjkBridge& b) {
         return b.reloadFromFolder(kInputTypeZhuyin, NarrowString("/nonexistent"));
       },
       18},
      {"isLoadedFor", [](CjkBridge& b) { return b.isLoadedFor(kInputTypeZhuyin); }, 0},
      {"setDictionaryPaths", [](CjkBridge& b) { return b.setDictionaryPaths("chitw", 4); }, 1},
      {"incrementPhraseCount", [](CjkBridge& b) { return b.incrementPhraseCount(1, 3); }, 18},
      {"phraseCount", [](CjkBridge& b) { return b.phraseCount(1, &count, 3); }, 18},
      {"keyText", [](CjkBridge& b) { return b.keyText(0, 0, text, 255, &length, 0); }, 18},
      {"phraseText", [](CjkBridge& b) { return b.phraseText(0, 0, text, &length, 0); }, 18},
      {"findPhraseId", [](CjkBridge& b) { return b.findPhraseId(u"a", &id, &flag, &trie, 0); }, 18},
      {"predictPhrases", [](CjkBridge& b) { return b.predictPhrases(u"a", 1, &phrases, 0); }, 18},
      {"predictPhrasesForTrace",
       [](CjkBridge& b) { return b.predictPhrasesForTrace(u"a", 1, &traces, 0); }, 18},
      {"phraseAttributes", [](CjkBridge& b) { return b.phraseAttributes(0, 0, 0) != nullptr; }, 0},
      {"listAllKeys", [](CjkBridge& b) { return b.listAllKeys(&keys, &length); }, 18},
      {"collectAllWords", [](CjkBridge& b) { return b.collectAllWords(&list, 4); }, 18},
      {"splitSyllables", [](CjkBridge& b) { return b.splitSyllables(u"a", 1, &segments); }, 18},
      {"segmentByApostrophes",
       [](CjkBridge& b) { return b.segmentByApostrophes(u"a", 1, &segments); }, 18},
      {"phraseEntry", [](CjkBridge& b) { return b.phraseEntry(0, 0, &entry); }, 18},
      {"japanesePhraseEntry",
       [](CjkBridge& b) { return b.japanesePhraseEntry(u"a", 1, &japaneseEntry); }, 18},
      {"arrayContains", [](CjkBridge& b) { return b.arrayContains(units, 3, 2); }, 0},
      {"isTwoLetterInitial", [](CjkBridge& b) { return b.isTwoLetterInitial(u"zh", &signedFlag); },
       18},
      {"isEnglishMixActive", [](CjkBridge& b) { return b.isEnglishMixActive(); }, 0},
      {"setEnglishMix", [](CjkBridge& b) { return b.setEnglishMix(1); }, 18},
      {"setPassThrough", [](CjkBridge& b) { return b.setPassThrough(1); }, 1},
      {"buildKanaReading", [](CjkBridge& b) { return b.buildKanaReading(nullptr, 0, false); }, 18},
      {"isSymbolText", [](CjkBridge& b) { return b.isSymbolText(u"!"); }, 18},
      {"isWideSymbolText", [](CjkBridge& b) { return b.isWideSymbolText(u"!"); }, 18},
      {"buildJapaneseCandidates",
       [](CjkBridge& b) {
         // With null for every object, the row also demands that the missing converter is answered
         // before an argument is followed.
         return b.buildJapaneseCandidates(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 67, 0,
                                          nullptr, 0, 0, 0, 0, 0, 10);
       },
       18},
      {"buildPhraseCandidates",
       [](CjkBridge& b) {
         return b.buildPhraseCandidates(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 67, 0);
       },
       18},
      {"digitsToKanjiNumber", [](CjkBridge& b) { return b.digitsToKanjiNumber(u"1", text); }, 18},
      {"digitsToKanjiDigits", [](CjkBridge& b) { return b.digitsToKanjiDigits(u"1", text); }, 18},
      {"groupDigits", [](CjkBridge& b) { return b.groupDigits(u"1234", u',', text); }, 18},
      {"dateWordTable", [](CjkBridge& b) { return b.dateWordTable() != nullptr; }, 0},
      {"numberReadingTable", [](CjkBridge& b) { return b.numberReadingTable() != nullptr; }, 0},
      {"readingCache", [](CjkBridge& b) { return b.readingCache() != nullptr; }, 0},
      {"nextToneMark", [](CjkBridge& b) { return b.nextToneMark(u"a", 1, 0, &mark); }, 18},
      {"toneMarkForInput",
       [](CjkBridge& b) {
         static InputRecord record;
         return b.toneMarkForInput(&record, 0, 0, &mark);
       },
       18},
      {"selectionReading",
       [](CjkBridge& b) {
         uint32_t written = 0;
         return b.selectionReading(0, 0, text, 61, &written, 1, 256);
       },
       18},
      {"selectionKeyCounts", [](CjkBridge& b) { return b.selectionKeyCounts(0, 0, 0) != nullptr; },
       0},
      {"buildChineseCandidates",
       [](CjkBridge& b) {
         return b.buildChineseCandidates(nullptr, &candidates, &candidates, &out, 0, &out, 69, 0,
                                         &out, &more, 0);
       },
       18},
      {"convertSegmentation", [](CjkBridge& b) { return b.convertSegmentation({}); }, 18},
      {"lookupPhrase",
       [](CjkBridge& b) { return b.lookupPhrase(u"a", 1, &out, &keyId, &trie) * 10 + keyId; }, 5},
      {"prefixInTries", [](CjkBridge& b) { return b.prefixInTries(u"a", 1, &batch, &trie); }, 1},
      {"predictEnglishWords", [](CjkBridge& b) { return b.predictEnglishWords(u"a", 1, &words); },
       18},
      {"collectCorrectedCompletions",
       [](CjkBridge& b) {
         return b.collectCorrectedCompletions(u"a", 1, 1, nullptr, 0, &phrases, &phrases, nullptr,
                                              nullptr, nullptr, nullptr);
       },
       18},
      {"findPrefixCompletions",
       [](CjkBridge& b) { return b.findPrefixCompletions(nullptr, &phrases, 0, 0, nullptr, 0, 0); },
       18},
      {"containsPhrase",
       [](CjkBridge& b) {
         // Attribute bytes give one length per syllable or word and end with 0, so the one-letter
         // reading "a" is {1, 0}, with one code to go with it.
         const uint8_t attributes[] = {1, 0};
         const uint32_t codes[] = {1};
         uint8_t found = 0;
         return b.containsPhrase(u"a", 1, attributes, codes, &found);
       },
       18},
  };
}

// The user dictionary keeps a reading as converted: every Japanese input type under one type, and
// a romaji reading's final n that waits for its next key as ん, only where it stands alone.
TEST(CjkBridge, UserReadingsAreKeptAsConverted) {
  // The three Japanese values 256, 512 and 1024 fold into 256, while 4 stands for the types that
  // pass through unchanged.
  EXPECT_EQ(userReadingInputType(256), 256u);
  EXPECT_EQ(userReadingInputType(512), 256u);
  EXPECT_EQ(userReadingInputType(1024), 256u);
  EXPECT_EQ(userReadingInputType(4), 4u);

  // The final n counts in small, capital and full-width form, after kana or as the whole reading.
  // In ほkn it follows another letter and so does not stand alone, and ほk ends in a different
  // consonant; both stay as typed. A reading that already ends in ん and an empty one come back
  // unchanged.
  const struct {
    std::u16string typed;
    std::u16string kept;
  } cases[] = {
      {u"ほn", u"ほん"},  {u"あいませN", u"あいません"},
      {u"カｎ", u"カん"}, {u"n", u"ん"},
      {u"ほk", u"ほk"},   {u"ほkn", u"ほkn"},
      {u"ほん", u"ほん"}, {u"", u""},
  };
  for (const auto& c : cases) {
    // The conversion works in place and is given only a pointer and a length, so it runs on a
    // copy. One character replaces one character, which is why the string needs no resizing.
    std::u16string reading = c.typed;
    convertFinalRomajiN(reading.data(), reading.size());
    // The case number is the distance of c from the start of the array, which works only because
    // the loop takes c by reference.
    EXPECT_EQ(reading, c.kept) << "case " << &c - cases;
  }
}

// Runs the whole answer table on a bridge that never selected a converter and on one whose
// selection failed: a failed selection has to leave the bridge answering like a new one.
TEST(CjkBridge, AnswersWithoutAServingConverter) {
  // A new bridge has no converter; the other one's Japanese converter could not be made.
  CjkBridge fresh;
  CjkBridge japanese;
  // The starved selection reports the failed allocation, and the loop below then expects no trace
  // of a half-made Japanese converter.
  EXPECT_EQ(selectStarved(japanese, kInputTypeJapanese), kResultOutOfMemory);
  for (CjkBridge* bridge : {&fresh, &japanese}) {
    for (const Answer& answer : missingConverterAnswers()) {
      EXPECT_EQ(answer.call(*bridge), answer.expected) << answer.name;
    }
    EXPECT_EQ(bridge->inputType(), kInputTypeAlphabetic) << "setUp without a converter";
    // The mask comes from the first table row. The bridge holds it itself, as there is no
    // converter to take it.
    EXPECT_EQ(bridge->fuzzyMask(), 3u);
    EXPECT_EQ(bridge->chineseConverter(), nullptr);
    EXPECT_EQ(bridge->japaneseConverter(), nullptr);
    EXPECT_FALSE(bridge->isChineseActive());
    // Calls without a result do nothing.
    bridge->close();
    bridge->unloadData();
    // The text and the attribute start with values of their own, so that a call which clears them
    // can be told from one that leaves them alone.
    char16_t text[4] = {u'x'};
    uint8_t attribute = 9;
    bridge->englishWordText(1, text, &attribute);
    EXPECT_EQ(text[0], u'x');
    EXPECT_EQ(attribute, 9);
  }
}

// Follows one bridge through a chain of selections and tells keeping a converter from replacing it
// by comparing pointers. The steps build on each other: every selection starts from the converter
// that the one before it left.
TEST(CjkBridge, SelectionCreatesKeepsAndRefusesConverters) {
  CjkBridge bridge;
  EXPECT_EQ(bridge.selectConverter(kInputTypeAlphabetic), kResultNotServed);
  EXPECT_EQ(bridge.chineseConverter(), nullptr);

  ASSERT_EQ(bridge.selectConverter(kInputTypeZhuyin), kResultSuccess);
  // Borrowed from the bridge. It may be followed only until a Japanese type is selected below,
  // because that selection drops the Chinese converter.
  ChineseConverter* chinese = bridge.chineseConverter();
  ASSERT_NE(chinese, nullptr);
  EXPECT_TRUE(bridge.isChineseActive());
  EXPECT_EQ(bridge.inputType(), kInputTypeAlphabetic) << "selecting loads nothing";
  EXPECT_FALSE(chinese->loaded());

  // A selection that must leave the existing Chinese converter in place, whether it succeeds, is
  // not served or runs out of memory.
  struct Step {
    const char* name;
    uint32_t type;
    EngineResult result;
  };
  const Step steps[] = {
      {"alphabetic keeps the Chinese converter", kInputTypeAlphabetic, kResultNotServed},
      {"another Chinese type keeps the same converter", kInputTypePinyin, kResultSuccess},
      {"a Japanese type that cannot be made keeps it", kInputTypeJapaneseKana, kResultOutOfMemory},
      {"the service's Japanese mode too", kInputTypeJapaneseService, kResultOutOfMemory},
  };
  for (const Step& step : steps) {
    // The expected result also decides how the step is run: a row that expects kResultOutOfMemory
    // is executed with failing allocations, the others normally.
    const bool starve = step.result == kResultOutOfMemory;
    EXPECT_EQ(starve ? selectStarved(bridge, step.type) : bridge.selectConverter(step.type),
              step.result)
        << step.name;
    // The same address and not just a non-null pointer: a failed switch to Japanese must not have
    // dropped the old converter before the new one was made.
    EXPECT_EQ(bridge.chineseConverter(), chinese) << step.name;
    EXPECT_TRUE(bridge.isChineseActive()) << step.name;
  }
  // The mask reaches the converter that stayed.
  EXPECT_EQ(bridge.setFuzzySyllableMask(0x21), kResultSuccess);
  EXPECT_EQ(chinese->fuzzyMask(), 0x21u);

  // A Japanese type replaces the Chinese converter; a Chinese type then makes a fresh one with
  // nothing loaded and drops the Japanese converter.
  for (uint32_t type : {kInputTypeJapaneseKana, kInputTypeJapanese, kInputTypeJapaneseService}) {
    // The first round replaces the Chinese converter; the next two go from one Japanese type to
    // another.
    ASSERT_EQ(bridge.selectConverter(type), kResultSuccess) << type;
    EXPECT_EQ(bridge.chineseConverter(), nullptr) << type;
    EXPECT_NE(bridge.japaneseConverter(), nullptr) << type;
    EXPECT_FALSE(bridge.isChineseActive()) << type;
  }
  // Remembered for the same identity check on the Japanese side. It is only compared and goes out
  // of use once the Zhuyin selection drops this converter.
  JapaneseConverter* japanese = bridge.japaneseConverter();
  EXPECT_EQ(bridge.selectConverter(kInputTypeAlphabetic), kResultNotServed);
  EXPECT_EQ(bridge.japaneseConverter(), japanese) << "alphabetic keeps the Japanese converter";
  ASSERT_EQ(bridge.selectConverter(kInputTypeZhuyin), kResultSuccess);
  EXPECT_EQ(bridge.japaneseConverter(), nullptr);
  ASSERT_NE(bridge.chineseConverter(), nullptr);
  EXPECT_FALSE(bridge.chineseConverter()->loaded());
  EXPECT_TRUE(bridge.isChineseActive());

  // The Chinese converter cannot be made: 16, and nothing changes.
  CjkBridge starved;
  EXPECT_EQ(selectStarved(starved, kInputTypePinyin), kResultOutOfMemory);
  EXPECT_EQ(starved.chineseConverter(), nullptr);
  EXPECT_FALSE(starved.isChineseActive());
}

// The path of a data file is the set-up folder, "Dictionaries/", the prefix, and a suffix chosen
// by the input type. Cangjie is only the type used to set up; each case then passes its own type
// to setDictionaryPaths.
TEST(CjkBridge, DataPathsFollowTheTypeAndEndWithThePrefixOtherwise) {
  TempFolder folder;
  CjkBridge bridge;
  ASSERT_EQ(bridge.selectConverter(kInputTypeCangjie), kResultSuccess);
  // Set-up comes before the paths because it supplies the folder they start with. It succeeds
  // although this test has written no data files, so success here does not mean that tables exist.
  ASSERT_EQ(bridge.setUp(kInputTypeCangjie, NarrowString(folder.path().c_str()), 69),
            kResultSuccess);
  EXPECT_EQ(bridge.inputType(), kInputTypeCangjie);
  EXPECT_EQ(bridge.languageId(), 69);
  // The slash belongs to the base because the expected paths are made by plain string joining:
  // base + "chitw_PY" has to end in "Dictionaries/chitw_PY".
  const std::string base = (folder.path() / "Dictionaries").string() + "/";
  struct Case {
    uint32_t type;
    const char* trie;
    const char* table;
  };
  // The trie path has no extension, while the table path adds ".iv". Type 3 has no suffix of its
  // own, so both paths end with the bare prefix, without "_" and without ".iv".
  const Case cases[] = {
      {kInputTypePinyinSentence, "chitw_PY", "chitw_PY.iv"},
      {kInputTypeStroke, "chitw_BH", "chitw_BH.iv"},
      {kInputTypeQuickCangjie, "chitw_QCJ", "chitw_QCJ.iv"},
      {3, "chitw", "chitw"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bridge.setDictionaryPaths("chitw", c.type), kResultSuccess);
    EXPECT_EQ(bridge.chineseConverter()->basePath(), base + c.trie) << c.type;
    EXPECT_EQ(bridge.chineseConverter()->tablePath(), base + c.table) << c.type;
  }
}

// The file's inode: a file written aside and renamed into place is another one.
ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  // A path that stat cannot read gives 0 instead of an error.
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A bridge with its Chinese converter loaded for Pinyin from a small Simplified set. The tests
// rely on the rows written here, on their number as well as on their keys.
class LoadedBridgeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each row has a key, its syllable lengths, the phrase and a count. "xian" is there twice: as
    // one syllable of 4 letters and as 2 + 2, which puts it into two tries, since the tries are
    // divided by the number of syllables. The only three-syllable row is "zhongguoren" (5 + 3 + 3
    // = 11 letters), so it is the phrase that the usage count tests reach with id 1 and word count
    // 3.
    writeSet(folder_.path(), "chicn_PY", 2,
             {{"xian", {4}, u"先", 100},
              {"xi", {2}, u"西", 10},
              {"an", {2}, u"安", 10},
              {"xian", {2, 2}, u"西安", 60},
              {"zhongguoren", {5, 3, 3}, u"中國人", 7}});
    // The converter must exist before set-up, which otherwise leaves the input type alphabetic,
    // and the dictionary is handed over before the data is read.
    ASSERT_EQ(bridge_.selectConverter(kInputTypePinyin), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(kInputTypePinyin, NarrowString(folder_.path().c_str()),
                            kLanguageSimplifiedChinese),
              kResultSuccess);
    ASSERT_EQ(bridge_.setDictionary(&dictionary_), kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  }

  // Members are destroyed in reverse order, so the bridge goes first, while the dictionary it
  // points to and the folder with its files still exist.
  TempFolder folder_;
  VersionDictionary dictionary_{kLanguageSimplifiedChinese, 2};
  CjkBridge bridge_;
};

// A user word's attribute bytes are the syllable lengths its reading was stored with, taken from
// the user dictionary of the converter's dictionary manager; both converters answer so.
TEST_F(LoadedBridgeTest, AUserWordsAttributesAreTheSyllableLengthsOfItsReading) {
  UserReadings user;
  user.add(u"xian", {u'西', u'安'}, {2, 2}, kInputTypePinyin, kLanguageSimplifiedChinese);
  // The same 2 + 2 split as in the stored reading, closed by 0. The lengths are part of the
  // search, as "xian" can also be read as one syllable.
  const uint8_t lengths[] = {2, 2, 0};
  const int32_t codes[] = {u'西', u'安'};
  // Attributes are asked for by word id, so the id that the user dictionary gave the reading has
  // to be found first.
  WordId id = 0;
  ASSERT_EQ(
      user.manager()->userDictionary()->findReading(u"xian", lengths, kLanguageSimplifiedChinese,
                                                    codes, &id, nullptr, nullptr, kInputTypePinyin),
      kResultSuccess);
  EXPECT_EQ(bridge_.phraseAttributes(id, 1, 0), nullptr) << "no dictionary manager yet";
  ASSERT_EQ(bridge_.setDictionaryManager(user.manager()), kResultSuccess);
  // This converter has no tables loaded; the dictionary manager alone has to be enough to answer
  // for a user word.
  JapaneseConverter japanese;
  japanese.setDictionaryManager(user.manager());
  // Both converters are wrapped in one signature to run the same checks. The 1 in the middle marks
  // the id as that of a user word; a word of the loaded tables is asked for with 0.
  const std::function<const uint8_t*(int64_t, int32_t)> converters[] = {
      [&](int64_t key, int32_t trie) { return bridge_.phraseAttributes(key, 1, trie); },
      [&](int64_t key, int32_t trie) { return japanese.phraseAttributes(key, 1, trie); },
  };
  for (const auto& attributesOf : converters) {
    const uint8_t* attributes = attributesOf(id, 1);
    ASSERT_NE(attributes, nullptr);
    // Building the string from a bare pointer reads up to the first 0 byte, so this checks the
    // closing 0 as well as the two lengths.
    EXPECT_EQ(std::basic_string<uint8_t>(attributes), (std::basic_string<uint8_t>{2, 2}));
    EXPECT_EQ(attributesOf(id, 5), nullptr) << "no such trie";
    EXPECT_EQ(attributesOf(-1, 1), nullptr);
  }
}

// Checks that lookups give the same answers through the bridge as the loaded rows demand, and that
// searches, texts, entries and attributes fit together by the id and trie number that a search
// returns.
TEST_F(LoadedBridgeTest, ForwardsLookupsToTheChineseConverter) {
  EXPECT_EQ(bridge_.isLoaded(), 1);
  EXPECT_TRUE(bridge_.isLoadedFor(kInputTypePinyin));
  EXPECT_FALSE(bridge_.isLoadedFor(kInputTypeZhuyin));
  EXPECT_EQ(bridge_.dictionary(), &dictionary_);
  uint8_t language = 0;
  EXPECT_EQ(bridge_.dictionaryLanguage(&language), kResultSuccess);
  EXPECT_EQ(language, kLanguageSimplifiedChinese);

  // Through the interface the key-prefix tables use.
  CjkPhraseLookup& lookup = bridge_;
  uint32_t id = 0;
  // Flag and trie start at 9 so that the zeros expected below must have been written by the
  // search.
  uint32_t flag = 9;
  int32_t trie = 9;
  ASSERT_EQ(lookup.findPhraseId(u"xian", &id, &flag, &trie, 0), kResultSuccess);
  // "xian" is stored in the one-syllable and in the two-syllable trie; the search reports the
  // first, number 0. The calls that follow need this number with the id, because an id means
  // something only within its trie.
  EXPECT_EQ(trie, 0);
  EXPECT_EQ(flag, 0u);
  // phraseText is given no capacity, unlike keyText, so the buffer has the full
  // kPhraseTextCapacity. The returned length leaves out the closing 0.
  char16_t text[kPhraseTextCapacity];
  uint64_t length = 0;
  ASSERT_EQ(bridge_.phraseText(id, 0, text, &length, trie), kResultSuccess);
  EXPECT_EQ(std::u16string(text, length), u"xian");
  ASSERT_EQ(bridge_.keyText(id, 0, text, kPhraseTextCapacity, &length, trie), kResultSuccess);
  EXPECT_EQ(std::u16string(text, length), u"xian");
  EXPECT_EQ(lookup.findPhraseId(u"xyz", &id, &flag, &trie, 0), kResultNotFound);
  // A failed search overwrites the id of the earlier match, so an id that is still needed has to
  // be copied before the next search.
  EXPECT_EQ(id, UINT32_MAX);

  std::vector<PhraseKeyRecord> phrases;
  // Of the five rows, three start with "xi": "xi" and the one-syllable "xian", plus "xian" once
  // more from the two-syllable trie. "an" and "zhongguoren" do not match.
  EXPECT_EQ(lookup.predictPhrases(u"xi", 2, &phrases, 0), kResultSuccess);
  std::vector<TraceKeyRecord> traces;
  EXPECT_EQ(bridge_.predictPhrasesForTrace(u"xi", 2, &traces, 0), kResultSuccess);
  EXPECT_EQ(traces.size(), phrases.size());
  EXPECT_EQ(phrases.size(), 3u) << "xi, xian, and xi'an in the two-syllable trie";

  PhraseTableEntry entry;
  // Searched again because the failed search for "xyz" replaced the id.
  ASSERT_EQ(bridge_.findPhraseId(u"xian", &id, &flag, &trie, 0), kResultSuccess);
  ASSERT_EQ(bridge_.phraseEntry(id, trie, &entry), kResultSuccess);
  EXPECT_EQ(entry.codes[0], u'先');
  const uint8_t* attributes = bridge_.phraseAttributes(id, 0, trie);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes[0], 4);
  // Only the first entry.count codes are valid. 先 is among them as the one-syllable word of
  // "xian"; 西 is not, since it belongs to "xi" and to the start of the two-syllable 西安.
  std::vector<uint16_t> firstCodes;
  for (uint16_t c = 0; c < entry.count; ++c) firstCodes.push_back(entry.codes[c]);
  EXPECT_TRUE(bridge_.arrayContains(firstCodes.data(), firstCodes.size(), u'先'));
  EXPECT_FALSE(bridge_.arrayContains(firstCodes.data(), firstCodes.size(), u'西'));

  SegmentArray segments{};
  EXPECT_EQ(bridge_.splitSyllables(u"xian", 4, &segments), kResultSuccess);
  // The answer comes through this variable, while the return value only tells whether the question
  // could be answered.
  int32_t twoLetters = 0;
  EXPECT_EQ(bridge_.isTwoLetterInitial(u"zh", &twoLetters), kResultSuccess);
  EXPECT_EQ(twoLetters, 1);
  EXPECT_EQ(bridge_.isEnglishMixActive(), 0u) << "no English data";
}

// Compares two ways of listing the keys: listAllKeys gives pointers that go back through
// freeKeyList, and collectAllWords fills a list that is given back through releaseWordList.
TEST_F(LoadedBridgeTest, HandsOutEveryKeyAndTakesTheListBack) {
  std::vector<char16_t*> keys;
  uint64_t count = 0;
  ASSERT_EQ(bridge_.listAllKeys(&keys, &count), kResultSuccess);
  // Copied into strings before the list is given back, as the pointers must not be followed after
  // freeKeyList.
  std::vector<std::u16string> listed(keys.begin(), keys.end());
  bridge_.freeKeyList(&keys);
  EXPECT_TRUE(keys.empty());

  CjkWordList words;
  ASSERT_EQ(bridge_.collectAllWords(&words, kInputTypePinyin), kResultSuccess);
  // An assertion and not an expectation, because the next line uses the count as the end of a
  // range.
  ASSERT_EQ(words.count, count);
  std::vector<std::u16string> collected(words.words, words.words + words.count);
  EXPECT_EQ(collected, listed);
  // Sorted only after the comparison above, which also demands the same order from both listings.
  // "xian" appears twice, once for each trie that holds it, so the five rows give five keys.
  std::sort(collected.begin(), collected.end());
  EXPECT_EQ(collected,
            (std::vector<std::u16string>{u"an", u"xi", u"xian", u"xian", u"zhongguoren"}));
  // The list outlives the converter that made it.
  bridge_.close();
  EXPECT_EQ(bridge_.isLoaded(), 0);
  bridge_.releaseWordList(&words);
  EXPECT_EQ(words.words, nullptr);
  EXPECT_EQ(words.count, 0u);
  // Releasing twice has to be harmless: the first release left a null pointer and a count of 0,
  // which leaves the second nothing to free.
  bridge_.releaseWordList(&words);
  // After closing there are no tables to list. The refused call must leave the list empty, so that
  // there is nothing to release.
  EXPECT_EQ(bridge_.collectAllWords(&words, kInputTypePinyin), kResultNotInitialised);
  EXPECT_EQ(words.words, nullptr);
}

// Only phrases of three syllables have usage counts in this set. The word count has to be checked
// at its full width: 259 is 256 + 3 and 0x10003 is 65536 + 3, so both would look like 3 once cut
// down to a byte.
TEST_F(LoadedBridgeTest, UsageCountsRefuseWordCountsBeyondAByte) {
  struct Case {
    const char* name;
    uint32_t wordCount;
    EngineResult result;
  };
  const Case cases[] = {
      {"three syllables", 3, kResultSuccess},
      {"two syllables have no counts", 2, kResultCountOutOfRange},
      {"259 is not three", 259, kResultCountOutOfRange},
      {"a large count", 0x10003, kResultCountOutOfRange},
  };
  for (const Case& c : cases) {
    uint16_t before = 0;
    // Read before the increment, so that before and after are one use apart. Reading and
    // incrementing must accept or refuse the same word counts.
    const EngineResult read = bridge_.phraseCount(1, &before, c.wordCount);
    EXPECT_EQ(bridge_.incrementPhraseCount(1, c.wordCount), c.result) << c.name;
    EXPECT_EQ(read, c.result) << c.name;
    if (c.result == kResultSuccess) {
      uint16_t after = 0;
      ASSERT_EQ(bridge_.phraseCount(1, &after, c.wordCount), kResultSuccess);
      EXPECT_EQ(after, before + 1) << c.name;
    }
  }
}

// The converter's own refusals have to come back through the bridge unchanged, with outputs
// cleared. Each call here gets an answer that differs from a plain success.
TEST_F(LoadedBridgeTest, ConverterAnswersReachTheCaller) {
  char16_t buffer[61] = {};
  // Starts with one entry to show that a refused prediction empties the list instead of leaving
  // old words in it.
  std::vector<uint32_t> words{1};
  // English words reach the Chinese converter, which has no English data here.
  EXPECT_EQ(bridge_.predictEnglishWords(u"a", 1, &words), kResultNoForm);
  EXPECT_TRUE(words.empty());
  // The corrected searches reach the Chinese converter, whose dictionary here has no key map
  // and no key-prefix tables; the word check finds no key "a".
  std::vector<PhraseKeyRecord> phrases;
  EXPECT_EQ(bridge_.collectCorrectedCompletions(u"a", 1, 1, nullptr, 0, &phrases, &phrases, nullptr,
                                                nullptr, nullptr, nullptr),
            kResultBadArgument);
  EXPECT_EQ(bridge_.findPrefixCompletions(nullptr, &phrases, 0, 0, nullptr, 0, 0),
            kResultBadArgument);
  const uint8_t attributes[] = {1, 0};
  const uint32_t codes[] = {1};
  // The 9 must become 0: a word that is not found has to be written as such, not only reported by
  // the result.
  uint8_t found = 9;
  EXPECT_EQ(bridge_.containsPhrase(u"a", 1, attributes, codes, &found), kResultNotFound);
  EXPECT_EQ(found, 0);
  InputRecord record;
  WordCandidateList next, longer;
  // A list of keys alone is not enough here, as the following phrases also depend on what the
  // record holds.
  const std::vector<uint64_t> keys = {0};
  // Following phrases reach the Chinese converter, which refuses a record without history.
  EXPECT_EQ(bridge_.buildPhraseCandidates(&keys, nullptr, &record, &next, &longer, 0, 68, 0),
            kResultNotServed);
  // The Japanese tables and numerals are not served while the Chinese converter is active.
  EXPECT_EQ(bridge_.dateWordTable(), nullptr);
  EXPECT_EQ(bridge_.digitsToKanjiDigits(u"1", buffer), kResultMissingObject);
  // So are the readings of Japanese conversions.
  EXPECT_EQ(bridge_.selectionKeyCounts(0, 0, 1), nullptr);
  // Buffer and count start filled so that the refused call can be seen to clear them: the caller
  // gets an empty text and a length of 0, not its old contents.
  buffer[0] = u'x';
  uint32_t written = 5;
  EXPECT_EQ(bridge_.selectionReading(0, 1, buffer, 61, &written, 2, 256), kResultMissingObject);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(written, 0u);
}

// The bridge's Chinese converter loaded in a Zhuyin type with the small Traditional set.
void loadZhuyinBridge(const TempFolder& folder, uint32_t inputType, DictionaryBase* dictionary,
                      CjkBridge* bridge) {
  writeSet(folder.path(), "chitw_ZY", 2, zhuyinConversionRows());
  // ASSERT macros return only from the function they stand in, so this helper is void, and after a
  // failure here the calling test still goes on with its next line.
  ASSERT_EQ(bridge->selectConverter(inputType), kResultSuccess);
  ASSERT_EQ(
      bridge->setUp(inputType, NarrowString(folder.path().c_str()), kLanguageTraditionalChinese),
      kResultSuccess);
  ASSERT_EQ(bridge->setDictionary(dictionary), kResultSuccess);
  ASSERT_EQ(bridge->reloadData(), kResultSuccess);
}

// The keys of every trie of the bridge's converter.
std::vector<std::u16string> allKeys(CjkBridge& bridge) {
  std::vector<char16_t*> keys;
  uint64_t count = 0;
  EXPECT_EQ(bridge.listAllKeys(&keys, &count), kResultSuccess);
  std::vector<std::u16string> listed(keys.begin(), keys.end());
  bridge.freeKeyList(&keys);
  // Sorted so that two listings can be compared by content, whatever order the tries give their
  // keys in.
  std::sort(listed.begin(), listed.end());
  return listed;
}

// A dictionary whose word prefix index is built from its readings borrows the converter that
// serves the Traditional dictionary: it loads the Simplified tables for the build, and afterwards
// the converter serves the Traditional tables again, also when the Simplified ones are missing.
TEST(ZhuyinBridge, ALentConverterGoesBackToTheDictionaryItServed) {
  TempFolder folder;
  VersionDictionary traditional{kLanguageTraditionalChinese, 2};
  VersionDictionary simplified{kLanguageSimplifiedChinese, 2};
  CjkBridge bridge;
  loadZhuyinBridge(folder, kInputTypeZhuyin, &traditional, &bridge);
  // Taken before the first lend, as the reference for what must be served again after each return.
  const std::vector<std::u16string> traditionalKeys = allKeys(bridge);
  EXPECT_TRUE(bridge.isReadyForInputType(&traditional));
  // Readiness depends on the dictionary and not only on the input type: the same loaded converter
  // is ready for one and not for the other.
  EXPECT_FALSE(bridge.isReadyForInputType(&simplified));

  // No Simplified Zhuyin tables yet.
  ASSERT_EQ(bridge.attachDictionary(&simplified), kResultSuccess);
  // The lend goes in three steps: attach the dictionary, load its tables, and unload them to
  // return the converter. The load fails here, yet the return still follows, since the other
  // dictionary was already attached.
  EXPECT_NE(bridge.loadForInputType(folder.path().c_str()), kResultSuccess);
  bridge.unloadTables();
  EXPECT_EQ(bridge.dictionary(), &traditional);
  EXPECT_TRUE(bridge.isReadyForInputType(&traditional));
  EXPECT_EQ(allKeys(bridge), traditionalKeys);

  // With this file in place the same three steps succeed. It has a single key, so the key list
  // shows at once which tables are being served.
  writeSet(folder.path(), "chicn_ZY", 2, {{"ㄓㄨㄥ", {3}, u"中", 100}});
  ASSERT_EQ(bridge.attachDictionary(&simplified), kResultSuccess);
  ASSERT_EQ(bridge.loadForInputType(folder.path().c_str()), kResultSuccess);
  EXPECT_TRUE(bridge.isReadyForInputType(&simplified));
  // During the lend only the borrowed tables answer; none of the Traditional keys may show
  // through.
  EXPECT_EQ(allKeys(bridge), std::vector<std::u16string>{u"ㄓㄨㄥ"});
  bridge.unloadTables();
  EXPECT_EQ(bridge.dictionary(), &traditional);
  EXPECT_TRUE(bridge.isReadyForInputType(&traditional));
  EXPECT_EQ(allKeys(bridge), traditionalKeys);
}

// A dictionary without tables for the input type is refused before the tables in use are
// dropped: giving the converter back reads nothing again, and the tables stay served even when
// their files are gone meanwhile.
TEST(ZhuyinBridge, ALendRefusedForMissingTablesKeepsTheTablesInUse) {
  TempFolder folder;
  VersionDictionary traditional{kLanguageTraditionalChinese, 2};
  VersionDictionary simplified{kLanguageSimplifiedChinese, 2};
  // Korean: a language without Chinese data.
  VersionDictionary korean{66, 2};
  CjkBridge bridge;
  loadZhuyinBridge(folder, kInputTypeZhuyin, &traditional, &bridge);
  const std::vector<std::u16string> traditionalKeys = allKeys(bridge);
  // Deleting the files after loading means that the keys compared below can come only from tables
  // still in memory. The empty folder is put back, so that just the files are gone.
  fs::remove_all(folder.path() / "Dictionaries");
  fs::create_directories(folder.path() / "Dictionaries");

  // The two refusals have different causes: Simplified has Chinese data but no table file here,
  // and Korean has no Chinese data at all.
  const struct {
    const char* name;
    DictionaryBase* dictionary;
    EngineResult refusal;
  } cases[] = {{"no Simplified Zhuyin tables", &simplified, kResultKeyTrieMissing},
               {"no Chinese data for the language", &korean, kResultNotServed}};
  // Both cases run on one bridge, so the second also shows that a refused and returned lend leaves
  // it ready for another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(bridge.attachDictionary(c.dictionary), kResultSuccess);
    EXPECT_EQ(bridge.loadForInputType(folder.path().c_str()), c.refusal);
    bridge.unloadTables();
    EXPECT_EQ(bridge.dictionary(), &traditional);
    EXPECT_TRUE(bridge.isReadyForInputType(&traditional));
    EXPECT_EQ(allKeys(bridge), traditionalKeys);
  }
}

// The tone key of Zhuyin sentence input marks the syllable that ends at the key position, not
// the whole input: after ㄓㄨㄥ the reading ㄍㄨㄛ takes ˊ, the first mark of the cycle that makes
// a key, where the whole input would take the light tone of the phrase ㄓㄨㄥㄍㄨㄛˊ. A mark
// already in place ends the syllable before it, and the tone state goes on with the cycle.
TEST(ZhuyinBridge, TheToneKeyMarksTheSyllableBeforeThePosition) {
  TempFolder folder;
  VersionDictionary dictionary{kLanguageTraditionalChinese, 2};
  CjkBridge bridge;
  loadZhuyinBridge(folder, kInputTypeZhuyinSentence, &dictionary, &bridge);
  // The position counts keys from the start of the input and points just behind the syllable to
  // mark; toneState is where the cycle of marks goes on from.
  struct Case {
    const char* name;
    std::u16string keys;
    uint64_t position;
    uint32_t toneState;
    EngineResult result;
    char16_t mark;
  };
  // In the first case position 6 ends ㄍㄨㄛ, keys 3 to 5. In the second, ㄍㄨㄛˊ takes four keys and ㄇㄚ
  // two, so position 6 ends ㄇㄚ, and state 2 leads to the third tone. In the third, position 3
  // picks the first syllable although more keys follow. In the last, position 4 is right behind a
  // mark, which leaves no syllable to take one.
  const Case cases[] = {
      {"the last syllable of several", u"ㄓㄨㄥㄍㄨㄛ", 6, 0, kResultSuccess, kToneSecond},
      {"a syllable after a marked one", u"ㄍㄨㄛˊㄇㄚ", 6, 2, kResultSuccess, kToneThird},
      {"the position inside the keys", u"ㄍㄨㄛㄓㄨㄥ", 3, 0, kResultSuccess, kToneSecond},
      {"no syllable before the position", u"ㄍㄨㄛˊ", 4, 0, kResultNotFound, 0},
  };
  for (const Case& c : cases) {
    auto record = std::make_unique<InputRecord>();
    std::copy(c.keys.begin(), c.keys.end(), record->keyBuffer);
    // The buffer is closed with 0, which keyCount does not include: six keys fill places 0 to 5,
    // and the 0 stands at 6.
    record->keyBuffer[c.keys.size()] = 0;
    record->keyCount = c.keys.size();
    // Starts at a value that no case expects, so that the 0 of the case without a syllable must
    // have been written.
    uint16_t mark = 0xFFFF;
    EXPECT_EQ(bridge.toneMarkForInput(record.get(), c.position, c.toneState, &mark), c.result)
        << c.name;
    EXPECT_EQ(mark, c.mark) << c.name;
  }
  uint16_t mark = 0xFFFF;
  EXPECT_EQ(bridge.toneMarkForInput(nullptr, 0, 0, &mark), kResultMissingObject);
  EXPECT_EQ(mark, 0);
}

// Checks the calls of Chinese conversion on the Pinyin set, from the tone mark to the candidates.
// The tone mark is compared with a direct call to the converter, the others with what the rows
// hold.
TEST_F(LoadedBridgeTest, ChineseConversionRowsForwardToTheConverter) {
  // The two marks start out different, so they can agree at the end only if the calls wrote them.
  uint16_t viaBridge = 7;
  uint16_t direct = 9;
  EXPECT_EQ(bridge_.nextToneMark(u"xian", 4, 1, &viaBridge),
            bridge_.chineseConverter()->nextToneMark(u"xian", 4, 1, &direct));
  EXPECT_EQ(viaBridge, direct);
  uint8_t flag = 0;
  uint64_t id = 0;
  int32_t trie = -1;
  // "xian" is a whole key, which answers 1, and it is reported in trie 0, where the one-syllable
  // keys are.
  EXPECT_EQ(bridge_.lookupPhrase(u"xian", 4, &flag, &id, &trie), 1);
  EXPECT_EQ(trie, 0);
  TrieKeyBatch batch;
  EXPECT_TRUE(bridge_.prefixInTries(u"xi", 2, &batch, &trie));
  // The record is filled by hand to look like finished segmentation: one segment that covers all
  // the keys. The index 4 is the length of "xian" and has to agree with the text of the segment.
  InputRecord record;
  ASSERT_TRUE(record.keyText.assign(u"xian"));
  ASSERT_TRUE(record.segments.segment[0].text.assign(u"xian"));
  record.segments.segment[0].flag = 1;
  record.segments.index[0] = 4;
  record.segments.segmentCount = 1;
  WordCandidateList exact, completions;
  uint8_t phrase = 0, segmented = 0, extra = 0;
  int32_t more = 0;
  // The list of completions is passed before the list of exact matches. Both have the same type,
  // so a swap would compile.
  EXPECT_EQ(bridge_.buildChineseCandidates(&record, &completions, &exact, &phrase, 0, &segmented,
                                           68, 0, &extra, &more, 0),
            kResultSuccess);
  EXPECT_FALSE(exact.empty());
  const uint16_t units[] = {u'a', u'\'', u'c'};
  EXPECT_TRUE(bridge_.arrayContains(units, 3, u'\''));
  // With a count of 1 only the 'a' may be looked at. The apostrophe is the second unit and lies
  // outside, although the array goes on.
  EXPECT_FALSE(bridge_.arrayContains(units, 1, u'\''));
}

// Goes through the life of a usage count on disk: a repeated set-up leaves the file alone, closing
// after an increment writes it, and a reload reads the new count back.
TEST_F(LoadedBridgeTest, SetUpTwiceKeepsTheDataAndCloseWritesCountsBack) {
  const fs::path table = folder_.path() / "Dictionaries" / "chicn_PY.iv";
  const auto before = readBytes(table);
  // The same type, folder and language as in the fixture. The loaded data has to stay, without a
  // reload and without a write.
  ASSERT_EQ(bridge_.setUp(kInputTypePinyin, NarrowString(folder_.path().c_str()),
                          kLanguageSimplifiedChinese),
            kResultSuccess);
  EXPECT_TRUE(bridge_.isLoadedFor(kInputTypePinyin));
  EXPECT_EQ(readBytes(table), before) << "nothing written on a repeated set-up";
  ASSERT_EQ(bridge_.incrementPhraseCount(1, 3), kResultSuccess);
  bridge_.close();
  EXPECT_FALSE(bridge_.isLoadedFor(kInputTypePinyin));
  const auto after = readBytes(table);
  // A count is replaced by another of the same width, so the file changes in content but not in
  // size.
  EXPECT_EQ(after.size(), before.size());
  EXPECT_NE(after, before);
  // Closing dropped the data but kept the type, the folder and the dictionary, so loading again
  // needs no new set-up. The count now comes from the file: 7 + 1 = 8.
  ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  uint16_t count = 0;
  ASSERT_EQ(bridge_.phraseCount(1, &count, 3), kResultSuccess);
  EXPECT_EQ(count, 8) << "7 seeded, one use";
}

// The usage counts are written back only when one changed: otherwise the whole table file would
// be copied for nothing at every close.
TEST_F(LoadedBridgeTest, CountsAreWrittenBackOnlyWhenOneChanged) {
  const fs::path table = folder_.path() / "Dictionaries" / "chicn_PY.iv";
  const ino_t loaded = inodeOf(table);
  // Nothing has been counted yet, so the save succeeds without replacing the file, and neither
  // does the close after it.
  ASSERT_EQ(bridge_.saveUserData(), kResultSuccess);
  bridge_.close();
  EXPECT_EQ(inodeOf(table), loaded);
  // The close above dropped the tables, so they have to be loaded again before a phrase can be
  // counted.
  ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  ASSERT_EQ(bridge_.incrementPhraseCount(1, 3), kResultSuccess);
  ASSERT_EQ(bridge_.saveUserData(), kResultSuccess);
  const ino_t saved = inodeOf(table);
  EXPECT_NE(saved, loaded);
  // The save has already taken care of the change, so closing finds nothing left to write and the
  // inode stays that of the saved file.
  bridge_.close();
  EXPECT_EQ(inodeOf(table), saved) << "written once";
}

}  // namespace

namespace {

// A bridge whose Japanese converter is loaded on a small data set in the romaji mode (512).
class JapaneseBridgeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(bridge_.selectConverter(kInputTypeJapanese), kResultSuccess);
    // Kept so that the tests can call the converter directly and compare its answers with those of
    // the bridge.
    japanese_ = bridge_.japaneseConverter();
    ASSERT_NE(japanese_, nullptr);
    ASSERT_EQ(
        bridge_.setUp(kInputTypeJapanese, NarrowString(data_.folder().c_str()), kLanguageJapanese),
        kResultSuccess);
    ASSERT_EQ(bridge_.setDictionary(data_.dictionary()), kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  }

  // Declared before the bridge and so destroyed after it: the bridge points to the dictionary of
  // this data set and reads from its folder.
  japanesetest::DataSet data_;
  CjkBridge bridge_;
  // Belongs to the bridge. It survives close() but not the selection of a Chinese type, after
  // which it must not be used.
  JapaneseConverter* japanese_ = nullptr;
};

// Checks the calls that both kinds of converter serve and those of the Japanese one alone, with
// the romaji keys as the tables that answer first.
TEST_F(JapaneseBridgeTest, ForwardsToTheJapaneseConverter) {
  EXPECT_EQ(bridge_.inputType(), kInputTypeJapanese);
  EXPECT_EQ(bridge_.isLoaded(), 1);
  EXPECT_TRUE(bridge_.isLoadedFor(kInputTypeJapanese));
  EXPECT_FALSE(bridge_.isLoadedFor(kInputTypeZhuyin));
  EXPECT_EQ(bridge_.languageId(), kLanguageJapanese);
  EXPECT_EQ(bridge_.dictionary(), data_.dictionary());
  uint8_t language = 0;
  EXPECT_EQ(bridge_.dictionaryLanguage(&language), kResultSuccess);
  EXPECT_EQ(language, kLanguageJapanese);

  SegmentArray segments;
  ASSERT_EQ(bridge_.splitSyllables(u"toukyou", 7, &segments), kResultSuccess);
  // The segments cover all seven letters: 2 + 1 + 3 + 1. A long vowel is a segment of its own, so
  // "tou" gives "to" and "u".
  EXPECT_EQ(segmentTexts(segments), (std::vector<std::u16string>{u"to", u"u", u"kyo", u"u"}));

  // The romaji set serves type 512: "kyo" is a key whose text comes back by its id.
  uint32_t id = 0;
  uint32_t flag = 9;
  int32_t trie = -1;
  ASSERT_EQ(bridge_.findPhraseId(u"kyo", &id, &flag, &trie, 0), kResultSuccess);
  ASSERT_EQ(trie, 1);
  char16_t text[kPhraseTextCapacity] = {};
  uint64_t length = 0;
  ASSERT_EQ(bridge_.keyText(id, 0, text, kPhraseTextCapacity, &length, trie), kResultSuccess);
  EXPECT_EQ(std::u16string(text, length), u"kyo");
  EXPECT_EQ(bridge_.findPhraseId(u"qqq", &id, &flag, &trie, 0), kResultNotFound);

  std::vector<char16_t*> keys;
  uint64_t count = 0;
  ASSERT_EQ(bridge_.listAllKeys(&keys, &count), kResultSuccess);
  // Only the romaji keys are listed in this mode; the kana readings that are loaded as well are
  // not part of the count.
  EXPECT_EQ(count, japanesetest::kRomaji.size());
  bridge_.freeKeyList(&keys);
  EXPECT_TRUE(keys.empty());

  EXPECT_EQ(bridge_.setPassThrough(1), kResultSuccess);
  EXPECT_EQ(japanese_->passThrough(), 1u);
  // The expected value is what the converter itself answers, so this checks the forwarding and not
  // which texts count as symbols.
  EXPECT_EQ(bridge_.isSymbolText(u"!?"), japanese_->isSymbolText(u"!?"));
  EXPECT_EQ(bridge_.isWideSymbolText(u"！"), japanese_->isWideSymbolText(u"！"));
}

// The Japanese converter has no tables for a Chinese dictionary: lending it one leaves the kana
// and romaji tables loaded, without reading them again.
TEST_F(JapaneseBridgeTest, ALendToAChineseDictionaryKeepsTheTablesInUse) {
  VersionDictionary chinese{kLanguageTraditionalChinese, 2};
  // With this file gone the romaji tables could not be read a second time, so being ready at the
  // end shows that they never left memory.
  fs::remove_all(data_.folder() / "Dictionaries" / "jpnjp_RJ.iv");
  ASSERT_EQ(bridge_.attachDictionary(&chinese), kResultSuccess);
  EXPECT_EQ(bridge_.loadForInputType(data_.folder().c_str()), kResultNotServed);
  bridge_.unloadTables();
  EXPECT_EQ(bridge_.dictionary(), data_.dictionary());
  EXPECT_TRUE(bridge_.isReadyForInputType(data_.dictionary()));
}

// Follows the kana table file by its inode: a save without changes leaves the file, a save after
// an increment replaces it, and a second save has nothing left to write.
TEST_F(JapaneseBridgeTest, CountsAreSavedOnlyWhenOneChanged) {
  const fs::path table = data_.folder() / "Dictionaries" / "jpnjp_KN.iv";
  const ino_t loaded = inodeOf(table);
  ASSERT_EQ(japanese_->saveUsageCounts(), kResultSuccess);
  EXPECT_EQ(inodeOf(table), loaded);
  ASSERT_EQ(bridge_.incrementPhraseCount(1, 3), kResultSuccess);
  ASSERT_EQ(japanese_->saveUsageCounts(), kResultSuccess);
  const ino_t saved = inodeOf(table);
  EXPECT_NE(saved, loaded);
  ASSERT_EQ(japanese_->saveUsageCounts(), kResultSuccess);
  EXPECT_EQ(inodeOf(table), saved) << "written once";
}

// Kana counts that cannot be written outlive their converter, which a Chinese type drops: the next
// save that can write puts them into the file.
TEST_F(JapaneseBridgeTest, CountsThatCouldNotBeSavedOutliveTheConverter) {
  uint32_t before = 0;
  // The converter counts in 32 bits, while phraseCount of the bridge fills a 16-bit variable;
  // hence the type of before and after.
  ASSERT_EQ(japanese_->phraseCount(1, &before, 3), kResultSuccess);
  ASSERT_EQ(bridge_.incrementPhraseCount(1, 3), kResultSuccess);
  {
    // Replacing a file fails at its first step for as long as this object lives, and the braces
    // end that before the save that has to succeed.
    zomtest::FaultInjector faults({ZOMReplaceStep::kOpenHandle});
    EXPECT_NE(japanese_->saveUsageCounts(), kResultSuccess);
    // Drops the Japanese converter while its count is still unsaved; japanese_ is not used in this
    // test from here on.
    ASSERT_EQ(bridge_.selectConverter(kInputTypeZhuyin), kResultSuccess);
    // The failure shows that the unsaved counts are still known to the save, although the bridge
    // now has a Chinese converter: with nothing to write it would have succeeded.
    EXPECT_NE(bridge_.saveUserData(), kResultSuccess);
  }
  EXPECT_EQ(bridge_.saveUserData(), kResultSuccess);

  // A second bridge loads the tables from the folder, so the count is checked by a converter that
  // never saw the increment.
  CjkBridge fresh;
  ASSERT_EQ(fresh.selectConverter(kInputTypeJapanese), kResultSuccess);
  ASSERT_EQ(
      fresh.setUp(kInputTypeJapanese, NarrowString(data_.folder().c_str()), kLanguageJapanese),
      kResultSuccess);
  ASSERT_EQ(fresh.setDictionary(data_.dictionary()), kResultSuccess);
  ASSERT_EQ(fresh.reloadData(), kResultSuccess);
  uint32_t after = 0;
  ASSERT_EQ(fresh.japaneseConverter()->phraseCount(1, &after, 3), kResultSuccess);
  EXPECT_EQ(after, before + 1);
  for (const auto& entry : fs::directory_iterator(data_.folder() / "Dictionaries")) {
    // rfind with the start position 0 can match only at the very beginning, so the result 0 means
    // that the name starts with "QVR". No such file may be left behind by the failed and repeated
    // saves.
    EXPECT_NE(entry.path().filename().string().rfind("QVR", 0), 0u) << "left aside: " << entry;
  }
}

// Counts go to the Japanese converter, but calls that only a Chinese converter serves must answer
// as if no converter were there, even though a loaded one is.
TEST_F(JapaneseBridgeTest, UsageCountsReachTheConverterAndChineseCallsAnswerMissing) {
  uint16_t count = 0;
  ASSERT_EQ(bridge_.incrementPhraseCount(1, 3), kResultSuccess);
  ASSERT_EQ(bridge_.phraseCount(1, &count, 3), kResultSuccess);
  uint32_t direct = 0;
  ASSERT_EQ(japanese_->phraseCount(1, &direct, 3), kResultSuccess);
  EXPECT_EQ(count, direct);
  EXPECT_GT(count, 0);
  EXPECT_EQ(bridge_.phraseCount(1, &count, 2), kResultCountOutOfRange);
  // 256 has a low byte of 0 and is refused at its full width, like the 2 before it.
  EXPECT_EQ(bridge_.phraseCount(1, &count, 256), kResultCountOutOfRange);

  int32_t signedFlag = 0;
  uint16_t mark = 0;
  SegmentArray segments;
  EXPECT_EQ(bridge_.isTwoLetterInitial(u"zh", &signedFlag), kResultMissingObject);
  EXPECT_EQ(bridge_.segmentByApostrophes(u"a'b", 3, &segments), kResultMissingObject);
  EXPECT_EQ(bridge_.nextToneMark(u"a", 1, 0, &mark), kResultMissingObject);
  WordCandidateList candidates;
  uint8_t out = 0;
  int32_t more = 0;
  EXPECT_EQ(bridge_.buildChineseCandidates(nullptr, &candidates, &candidates, &out, 0, &out, 67, 0,
                                           &out, &more, 0),
            kResultMissingObject);
  EXPECT_EQ(bridge_.setEnglishMix(1), kResultMissingObject);
  EXPECT_EQ(bridge_.isEnglishMixActive(), 0u);

  bridge_.close();
  EXPECT_EQ(bridge_.isLoaded(), 0);
  // Closing unloads the tables but keeps the converter object, which is why the pointer can still
  // be asked.
  EXPECT_FALSE(japanese_->loaded());
}

// Checks what the bridge hands out for Japanese input: candidates from a segmented record,
// numerals in three forms, and the converter's own tables.
TEST_F(JapaneseBridgeTest, HandsOutCandidatesNumeralsAndTables) {
  InputRecord record;
  // The four segments read とうきょう, which the data set holds as 東京.
  setSegments(&record, {u"to", u"u", u"kyo", u"u"});
  WordCandidateList predictions, conversions, user;
  uint8_t more = 0, longMatch = 0;
  ASSERT_EQ(bridge_.buildJapaneseCandidates(&record, &predictions, &conversions, &user, &more, 1, 0,
                                            kLanguageJapanese, 0, &longMatch, 1, 0, 1, 0, 1, 20),
            kResultSuccess);
  ASSERT_FALSE(conversions.empty());
  // A candidate carries word numbers and not text, so the word has to be looked up in the data
  // set.
  EXPECT_EQ(data_.wordOf(conversions[0].unitIds[0]), u"東京");

  char16_t out[50] = {};
  // The digits are the parts of the numeral written one after another, not a single value: 2,
  // 1000, 10 and 5 give 二, 千, 十 and 五. The next call instead turns each digit of 2024 into its own
  // sign, with 〇 for 0.
  ASSERT_EQ(bridge_.digitsToKanjiNumber(u"21000105", out), kResultSuccess);
  EXPECT_EQ(std::u16string(out), u"二千十五");
  ASSERT_EQ(bridge_.digitsToKanjiDigits(u"2024", out), kResultSuccess);
  EXPECT_EQ(std::u16string(out), u"二〇二四");
  ASSERT_EQ(bridge_.groupDigits(u"1234", u',', out), kResultSuccess);
  EXPECT_EQ(std::u16string(out), u"1,234");

  // Addresses are compared because the bridge hands out the converter's own tables, not copies;
  // they are valid no longer than the converter.
  EXPECT_EQ(bridge_.dateWordTable(), &japanese_->dateWordMap());
  EXPECT_EQ(bridge_.numberReadingTable(), &japanese_->numberWordMap());
  EXPECT_EQ(bridge_.readingCache(), &japanese_->readingCache());
  EXPECT_FALSE(bridge_.readingCache()->empty()) << "the reading above was learned";
}

// What a phrase-by-phrase commit learns of a selected conversion: from the key id of its phrase,
// the kana reading of its words and the reading length of each word.
TEST_F(JapaneseBridgeTest, ASelectedConversionGivesItsReadingAndWordLengths) {
  InputRecord record;
  setSegments(&record, {u"to", u"u", u"kyo", u"u", u"to"});
  WordCandidateList predictions, conversions, user;
  uint8_t more = 0, longMatch = 0;
  ASSERT_EQ(bridge_.buildJapaneseCandidates(&record, &predictions, &conversions, &user, &more, 1, 0,
                                            kLanguageJapanese, 0, &longMatch, 1, 0, 1, 0, 1, 20),
            kResultSuccess);
  // 東京都 is a phrase of two words, so it is recognised by both word numbers in order and not by its
  // text.
  const uint32_t tokyoTo[] = {data_.indexOf(u"東京"), data_.indexOf(u"都")};
  const WordCandidate* phrase =
      std::find_if(conversions.begin(), conversions.end(), [&](const WordCandidate& c) {
        // The unit count is tested first, so a longer conversion that merely starts with the same
        // two words does not match.
        return c.unitCount == 2 && c.unitIds[0] == tokyoTo[0] && c.unitIds[1] == tokyoTo[1];
      });
  ASSERT_NE(phrase, conversions.end());
  const auto id = static_cast<uint32_t>(phrase->wordId);

  char16_t reading[61] = {};
  uint32_t written = 0;
  // Phrases of n words are in trie n - 1, counted from 0: the two words of 東京都 go with trie 1, and
  // the single word further down with trie 0.
  ASSERT_EQ(bridge_.selectionReading(id, 1, reading, 61, &written, 2, 256), kResultSuccess);
  EXPECT_EQ(std::u16string(reading, written), u"とうきょうと");
  const uint8_t* counts = bridge_.selectionKeyCounts(id, 0, 1);
  ASSERT_NE(counts, nullptr);
  // とうきょう has five kana and と has one, so the counts are 5 and 1 with a closing 0, and they add up
  // to the six kana of the reading above.
  EXPECT_EQ(std::vector<uint8_t>(counts, counts + 3), (std::vector<uint8_t>{5, 1, 0}));
  // A user word's counts come from a user dictionary, which this bridge has not; seven words are
  // more than a phrase holds.
  EXPECT_EQ(bridge_.selectionKeyCounts(id, 1, 1), nullptr);
  EXPECT_EQ(bridge_.selectionKeyCounts(id, 0, 6), nullptr);

  uint8_t flag = 0;
  uint64_t wordKey = 0;
  int32_t trie = -1;
  ASSERT_EQ(bridge_.lookupPhrase(u"きょう", 3, &flag, &wordKey, &trie), 1);
  // lookupPhrase numbers the first kana trie 1, while selectionReading counts from 0, so the trie
  // is given as 0 here and not taken from the lookup.
  ASSERT_EQ(
      bridge_.selectionReading(static_cast<uint32_t>(wordKey), 0, reading, 61, &written, 1, 256),
      kResultSuccess);
  EXPECT_EQ(std::u16string(reading, written), u"きょう");
  // A reading longer than the buffer is cut, never written past it.
  char16_t small[3] = {u'x', u'x', u'x'};
  // The six kana of とうきょうと do not fit into three units. The answer is kResultFalse with an empty
  // text and a length of 0, so a caller has to look at the result and cannot count on a partial
  // reading.
  ASSERT_EQ(bridge_.selectionReading(id, 1, small, 3, &written, 2, 256), kResultFalse);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(written, 0u);
}

TEST_F(JapaneseBridgeTest, LooksPhrasesUpInTheRomajiThenTheKanaTries) {
  struct Case {
    std::u16string text;
    uint8_t result;
    int32_t trieNumber;
    uint8_t flag;
  };
  // A result of 0 has two meanings that only the trie number separates: "ky" is the start of a key
  // and names trie 1, while ぬ is in no trie and gives -1. The flag becomes 1 for the phrase of two
  // words, which is found in the second trie.
  const Case cases[] = {
      {u"kyo", 1, 1, 0},           // a romaji key comes first in the romaji mode
      {u"ky", 0, 1, 0},            // the start of a romaji key
      {u"とうきょう", 1, 1, 0},    // a reading of the first kana trie
      {u"とうきょうと", 1, 2, 1},  // a phrase of two words
      {u"ぬ", 0, -1, 0},           // no trie
  };
  for (const Case& c : cases) {
    uint8_t flag = 9;
    uint64_t id = 0;
    int32_t trie = -1;
    EXPECT_EQ(bridge_.lookupPhrase(c.text.data(), c.text.size(), &flag, &id, &trie), c.result);
    EXPECT_EQ(trie, c.trieNumber);
    EXPECT_EQ(flag, c.flag);
    // The converter uses a signed id and the bridge an unsigned one, hence the cast below. The
    // trie number is not wanted from this call, so null is passed for it.
    int64_t direct = 0;
    uint8_t directFlag = 0;
    japanese_->lookupPhrase(c.text.data(), c.text.size(), &directFlag, &direct, nullptr);
    EXPECT_EQ(id, static_cast<uint64_t>(direct));
  }
}

TEST_F(JapaneseBridgeTest, ChecksWhetherTheKanaTablesHoldAWord) {
  // The lengths are kana per word: 5 for とうきょう and 1 for と. The codes name the words in the same
  // order, so both lists have to describe the same split.
  const uint8_t phrase[] = {5, 1, 0};
  const uint8_t word[] = {5, 0};
  const uint8_t tooMany[] = {1, 1, 1, 1, 1, 1, 0};
  const uint32_t tokyoTo[] = {data_.indexOf(u"東京"), data_.indexOf(u"都")};
  const uint32_t tokyo[] = {data_.indexOf(u"東京")};
  // 今日 is a word of the data set, but not under とうきょう. The case shows that the reading and the
  // word have to belong together.
  const uint32_t today[] = {data_.indexOf(u"今日")};
  struct Case {
    const char* name;
    std::u16string reading;
    const uint8_t* attributes;
    const uint32_t* codes;
    EngineResult result;
    uint8_t found;
  };
  // Missing codes are a different refusal from a word that is not there: kResultNotServed against
  // kResultNotFound, and found is 0 in both.
  const Case cases[] = {
      {"a phrase of two words", u"とうきょうと", phrase, tokyoTo, kResultSuccess, 1},
      {"a word under its reading", u"とうきょう", word, tokyo, kResultSuccess, 1},
      {"a word under another reading", u"とうきょう", word, today, kResultNotFound, 0},
      {"a reading no table holds", u"ぬ", word, tokyo, kResultNotFound, 0},
      {"more words than tries", u"とう", tooMany, tokyo, kResultNotFound, 0},
      {"no codes", u"とう", word, nullptr, kResultNotServed, 0},
  };
  for (const Case& c : cases) {
    uint8_t found = 0;
    EXPECT_EQ(
        bridge_.containsPhrase(c.reading.data(), c.reading.size(), c.attributes, c.codes, &found),
        c.result)
        << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
}

// Both predictions have to give the same keys in the same order, differing only in the record
// type; the trace records carry no flags here.
TEST_F(JapaneseBridgeTest, TracePredictionListsWhatPhrasePredictionLists) {
  for (uint32_t selection : {0u, 1u, 2u}) {
    SCOPED_TRACE(selection);
    std::vector<PhraseKeyRecord> phrases;
    std::vector<TraceKeyRecord> traces;
    const EngineResult phrased = bridge_.predictPhrases(u"k", 1, &phrases, selection);
    // The result is compared with that of the phrase prediction and not with success, so a
    // selection that is refused passes only if both calls refuse it alike.
    ASSERT_EQ(bridge_.predictPhrasesForTrace(u"k", 1, &traces, selection), phrased);
    // Checked with an assertion because the loop uses one index for both lists.
    ASSERT_EQ(traces.size(), phrases.size());
    for (size_t i = 0; i < traces.size(); ++i) {
      EXPECT_EQ(std::u16string(traces[i].text), std::u16string(phrases[i].text));
      EXPECT_EQ(traces[i].firstId, phrases[i].firstId);
      EXPECT_EQ(traces[i].trieIndex, phrases[i].trieIndex);
      EXPECT_EQ(traces[i].flags, 0u);
    }
  }
  std::vector<TraceKeyRecord> traces;
  ASSERT_EQ(bridge_.predictPhrasesForTrace(u"きょう", 3, &traces, 0), kResultSuccess);
  // A reading that is itself a key comes first in its own prediction.
  EXPECT_EQ(std::u16string(traces.front().text), u"きょう");
  EXPECT_EQ(bridge_.predictPhrasesForTrace(nullptr, 0, &traces, 0), kResultNotServed);
}

// The service's Japanese mode 1024 is kept as the type set and converts as the romaji mode 512;
// like 512, closing it never writes the usage counts back.
TEST(JapaneseBridge, TheServiceModeConvertsAsTheRomajiMode) {
  japanesetest::DataSet data;
  const std::vector<uint8_t> before = readBytes(data.knTable());
  CjkBridge bridge;
  ASSERT_EQ(bridge.selectConverter(kInputTypeJapaneseService), kResultSuccess);
  ASSERT_EQ(bridge.setUp(kInputTypeJapaneseService, NarrowString(data.folder().c_str()),
                         kLanguageJapanese),
            kResultSuccess);
  ASSERT_EQ(bridge.setDictionary(data.dictionary()), kResultSuccess);
  ASSERT_EQ(bridge.reloadData(), kResultSuccess);
  EXPECT_EQ(bridge.inputType(), kInputTypeJapaneseService);
  EXPECT_TRUE(bridge.isLoadedFor(kInputTypeJapaneseService));

  InputRecord record;
  // The "n" stands before "ka", not before a vowel, so it becomes ん: ka, n, ka give かんか.
  setSegments(&record, {u"ka", u"n", u"ka"});
  ASSERT_EQ(bridge.buildKanaReading(&record, 1, false), kResultSuccess);
  EXPECT_EQ(std::u16string(record.kanaReading), u"かんか") << "kana, as in 512";
  uint32_t id = 0;
  uint32_t flag = 0;
  int32_t trie = -1;
  EXPECT_EQ(bridge.findPhraseId(u"kyo", &id, &flag, &trie, 0), kResultSuccess)
      << "the romaji keys answer first, as in 512";
  // Gives the close something it could write. Closing a Pinyin converter after the same step
  // changes its table file, so the equal bytes below show that this mode does not write back.
  ASSERT_EQ(bridge.incrementPhraseCount(1, 3), kResultSuccess);
  bridge.close();
  EXPECT_EQ(readBytes(data.knTable()), before);
}

}  // namespace
