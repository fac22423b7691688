// The Chinese data sets of the default data set, as the converter reads them: each input method
// finds its well-known phrases, Pinyin readings split into the data's syllables, and the side
// roads (fuzzy Pinyin, stroke wildcards, following characters, English words) answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "SegmentTexts.h"
#include "WordId.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMTestContext.h"

namespace {

// Runs ChineseConverter on the default data instead of small made-up sets. A Language pairs the
// stem that picks the dictionary file with the id that goes into the converter and into word ids.
// DefaultSet opens that dictionary, sets up one input method and loads it; each test has to check
// opened() before it asks anything. From there a reading goes either straight to findPhraseId or
// through splitSyllables and buildChineseCandidates, and the character codes that come back are
// turned into text by the same dictionary.
struct Language {
  const char* stem;
  uint8_t id;
};

constexpr Language kTaiwan{"chitw", kLanguageTraditionalChinese};
constexpr Language kChina{"chicn", kLanguageSimplifiedChinese};

// A converter loaded with one input method of a default data set, over its language dictionary.
class DefaultSet {
 public:
  // A constructor cannot return a result, so the outcome is kept for opened(). If the dictionary
  // fails to open, the converter is left without setUp and loaded_ stays kResultNotInitialised.
  // The dictionary is handed over before loadData.
  DefaultSet(const Language& language, uint32_t inputType) : language_(language) {
    const std::string folder = IME_CHINESE_DATA_DIR;
    const std::string dictionary = folder + "/Dictionaries/" + language.stem + ".vqd";
    opened_ = dictionary_.open(dictionary.c_str());
    if (opened_ != kResultSuccess) return;
    EXPECT_EQ(converter.setUp(inputType, NarrowString(folder.c_str()), language.id),
              kResultSuccess);
    converter.setDictionary(&dictionary_);
    loaded_ = converter.loadData();
  }

  EngineResult opened() const { return opened_ != kResultSuccess ? opened_ : loaded_; }

  // The candidates of an exact key, most frequent first, with the trie that holds it.
  std::vector<std::u16string> candidates(const std::u16string& key, int32_t* trie) {
    int64_t id = -1;
    uint32_t flag = 0;
    *trie = -1;
    PhraseTableEntry entry{};
    if (converter.findPhraseId(key.c_str(), &id, &flag, trie) != kResultSuccess ||
        converter.phraseEntry(id, *trie, &entry) != kResultSuccess) {
      return {};
    }
    std::vector<std::u16string> phrases;
    for (uint16_t c = 0; c < entry.count; ++c) {
      std::u16string phrase;
      // codes is one flat array of count * length codes. With length 2 the third phrase, c = 2,
      // takes codes[4] and codes[5].
      for (uint8_t k = 0; k < entry.length; ++k) phrase += word(entry.codes[c * entry.length + k]);
      phrases.push_back(phrase);
    }
    return phrases;
  }

  // The text of a character code: its entry in the language dictionary.
  std::u16string word(uint32_t code) {
    char16_t text[kWordBufferUnits] = {};
    if (dictionary_.getWord(makeWordId(code, language_.id), text, nullptr) != kResultSuccess) {
      return u"?";
    }
    return text;
  }

  struct Converted {
    std::vector<std::u16string> exact;
    std::vector<std::u16string> completions;
  };

  // The candidates of a typed reading, split into syllables as the session does.
  Converted convert(const std::u16string& reading) {
    auto record = std::make_unique<InputRecord>();
    EXPECT_TRUE(record->keyText.assign(reading.c_str(), reading.size()));
    // The syllables are written into the record itself, because buildChineseCandidates gets the
    // reading and its split only through that record.
    EXPECT_EQ(converter.splitSyllables(reading.c_str(), reading.size(), &record->segments),
              kResultSuccess);
    WordCandidateList exact;
    WordCandidateList completions;
    uint8_t phraseFlag = 0, segmentedFlag = 0, extraFlag = 0;
    int32_t moreFlag = 0;
    EXPECT_EQ(
        converter.buildChineseCandidates(record.get(), &completions, &exact, &phraseFlag, 0,
                                         &segmentedFlag, language_.id, 0, &extraFlag, &moreFlag, 0),
        kResultSuccess);
    return {phrasesOf(exact), phrasesOf(completions)};
  }

  std::vector<std::u16string> exactPhrases(const std::u16string& reading) {
    return convert(reading).exact;
  }

  std::vector<std::u16string> phrasesOf(const WordCandidateList& list) {
    std::vector<std::u16string> phrases;
    for (const WordCandidate& candidate : list) {
      std::u16string phrase;
      for (uint8_t k = 0; k < candidate.unitCount; ++k) phrase += word(candidate.unitIds[k]);
      phrases.push_back(phrase);
    }
    return phrases;
  }

  // The entry index of a character in the language dictionary: the code the tables hold.
  uint32_t codeOf(char16_t character) {
    const char16_t text[] = {character, 0};
    WordId id = 0;
    EXPECT_EQ(dictionary_.findWord(text, &id), kResultSuccess);
    // Keeps the low 24 bits, the entry index, and drops the language id above them: 0x12000345
    // becomes 0x345. makeWordId in word() puts the two together again.
    return id & 0xFFFFFF;
  }

  uint8_t languageId() const { return language_.id; }

  ChineseConverter converter;

 private:
  // The engine reads its data files with the system context's byte-order flag set.
  zomtest::ScopedSystemContext context_;
  Language language_;
  CompressedDictionary dictionary_;
  EngineResult opened_ = kResultNotInitialised;
  EngineResult loaded_ = kResultNotInitialised;
};

struct LookupCase {
  const char* name;
  Language language;
  uint32_t inputType;
  std::u16string key;
  int32_t trie;
  std::u16string phrase;
  // The phrase stands first among the key's candidates (else anywhere among them).
  bool first;
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class ChineseDefaultDataLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(ChineseDefaultDataLookup, KeyHoldsPhrase) {
  const LookupCase& c = GetParam();
  DefaultSet set(c.language, c.inputType);
  ASSERT_EQ(set.opened(), kResultSuccess);
  // Phrases are spread over the tries by length: the cases below find single characters in trie 0
  // and two-character words in trie 1.
  EXPECT_EQ(set.converter.trieCount(), 5);
  int32_t trie = -1;
  const std::vector<std::u16string> phrases = set.candidates(c.key, &trie);
  // Has to be fatal: front() on an empty vector is undefined.
  ASSERT_FALSE(phrases.empty());
  EXPECT_EQ(trie, c.trie);
  if (c.first) {
    EXPECT_EQ(phrases.front(), c.phrase);
  } else {
    EXPECT_NE(std::find(phrases.begin(), phrases.end(), c.phrase), phrases.end());
  }
}

// The names become part of the gtest test names, so each must be unique and hold only letters,
// digits or underscores. The flag is true where the phrase has to lead its key's list and false
// where homophones may stand before it, as with 綠 under lv.
INSTANTIATE_TEST_SUITE_P(
    DefaultData, ChineseDefaultDataLookup,
    testing::Values(
        // Two syllables, each with its tone mark (none for the first tone): the second trie.
        LookupCase{"ZhuyinWord", kTaiwan, kInputTypeZhuyin, u"ㄓㄨㄥㄍㄨㄛˊ", 1, u"中國", true},
        LookupCase{"ZhuyinCharacter", kTaiwan, kInputTypeZhuyin, u"ㄓㄨㄥ", 0, u"中", true},
        // A polyphone under its second reading.
        LookupCase{"ZhuyinSecondReading", kTaiwan, kInputTypeZhuyin, u"ㄏㄤˊ", 0, u"行", false},
        LookupCase{"ZhuyinNeutralTone", kTaiwan, kInputTypeZhuyin, u"ㄇㄚ˙", 0, u"嗎", false},
        // The word as Taiwan writes it, not only character by character.
        LookupCase{"ZhuyinTaiwanWord", kTaiwan, kInputTypeZhuyin, u"ㄖㄨㄢˇㄊㄧˇ", 1, u"軟體",
                   true},
        LookupCase{"PinyinWord", kTaiwan, kInputTypePinyin, u"zhongguo", 1, u"中國", true},
        LookupCase{"PinyinUmlautAsV", kTaiwan, kInputTypePinyin, u"lv", 0, u"綠", false},
        // Unihan's kCangjie WIRM: 田 戈 口 一.
        LookupCase{"Cangjie", kTaiwan, kInputTypeCangjie, u"田戈口一", 0, u"國", true},
        LookupCase{"QuickCangjie", kTaiwan, kInputTypeQuickCangjie, u"田一", 0, u"國", false},
        LookupCase{"Stroke", kTaiwan, kInputTypeStroke, u"丨乛一丨", 0, u"中", true},
        LookupCase{"SimplifiedPinyin", kChina, kInputTypePinyin, u"zhongguo", 1, u"中国", true},
        LookupCase{"SimplifiedPinyinCharacter", kChina, kInputTypePinyin, u"guo", 0, u"国", false}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(ChineseDefaultData, PinyinSplitsIntoSyllables) {
  struct Case {
    Language language;
    std::u16string reading;
    std::vector<std::u16string> syllables;
  };
  // fangan can be read as fan + gan or fang + an; the splitter must settle on fan + gan. The
  // language and input type are fixed when a DefaultSet is built, so each case loads its own.
  const Case cases[] = {
      {kTaiwan, u"zhongguo", {u"zhong", u"guo"}},
      {kChina, u"zhongguo", {u"zhong", u"guo"}},
      {kChina, u"xianzai", {u"xian", u"zai"}},
      {kChina, u"fangan", {u"fan", u"gan"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language.stem) + " " +
                 std::string(c.reading.begin(), c.reading.end()));
    DefaultSet set(c.language, kInputTypePinyin);
    ASSERT_EQ(set.opened(), kResultSuccess);
    auto segments = std::make_unique<SegmentArray>();
    ASSERT_EQ(set.converter.splitSyllables(c.reading.data(), c.reading.size(), segments.get()),
              kResultSuccess);
    EXPECT_EQ(segmentTexts(*segments), c.syllables);
  }
}

TEST(ChineseDefaultData, TypedZhuyinReadingsConvertToTheirWords) {
  struct Case {
    const char* name;
    std::u16string reading;
    std::u16string phrase;
  };
  // The data keys carry tone marks: the lookup above finds 中國 under ㄓㄨㄥㄍㄨㄛˊ. Here the closing ˊ is
  // left out, and the word must still come among the exact candidates, not just the completions.
  const Case cases[] = {
      {"both tone marks typed", u"ㄋㄧˇㄏㄠˇ", u"你好"},
      {"a character without its tone mark", u"ㄋㄧ", u"你"},
      {"a word without its last tone mark", u"ㄓㄨㄥㄍㄨㄛ", u"中國"},
  };
  DefaultSet set(kTaiwan, kInputTypeZhuyin);
  ASSERT_EQ(set.opened(), kResultSuccess);
  for (const Case& c : cases) {
    const std::vector<std::u16string> exact = set.exactPhrases(c.reading);
    EXPECT_NE(std::find(exact.begin(), exact.end(), c.phrase), exact.end()) << c.name;
  }
}

bool holds(const std::vector<std::u16string>& phrases, const std::u16string& phrase) {
  return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
}

TEST(ChineseDefaultData, FuzzyPinyinFindsTheConfusedInitial) {
  DefaultSet set(kTaiwan, kInputTypePinyin);
  ASSERT_EQ(set.opened(), kResultSuccess);
  // 是 is read shi. The check without the mask shows that si alone does not reach it, so the hit
  // below comes from kFuzzyS. The mask takes effect on the loaded data, with no reload.
  EXPECT_FALSE(holds(set.convert(u"si").exact, u"是"));
  set.converter.setFuzzyMask(kFuzzyS);
  EXPECT_TRUE(holds(set.convert(u"si").exact, u"是"));
}

TEST(ChineseDefaultData, StrokesWithAndWithoutWildcards) {
  DefaultSet set(kTaiwan, kInputTypeStroke);
  ASSERT_EQ(set.opened(), kResultSuccess);
  EXPECT_TRUE(holds(set.convert(u"丿丶").exact, u"人"));
  // The question mark stands for one unknown stroke, so ?丶 covers 丿丶, the strokes of 人.
  EXPECT_TRUE(holds(set.convert(u"?丶").exact, u"人"));
}

TEST(ChineseDefaultData, CharactersFollowACommittedCharacter) {
  struct Case {
    uint32_t inputType;
    const char16_t* key;
  };
  for (const Case& c : {Case{kInputTypeZhuyin, u"ㄓㄨㄥ"}, Case{kInputTypePinyin, u"zhong"}}) {
    DefaultSet set(kTaiwan, c.inputType);
    ASSERT_EQ(set.opened(), kResultSuccess);
    int64_t keyId = -1;
    uint32_t flag = 0;
    int32_t trie = -1;
    ASSERT_EQ(set.converter.findPhraseId(c.key, &keyId, &flag, &trie), kResultSuccess);
    const uint32_t code = set.codeOf(u'中');
    // The history holds full word ids, with the language id joined in, while
    // predictFollowingPhrases takes the bare code and the language id as separate arguments.
    // contextWordCount is 1 for the one entry given.
    const uint32_t history[] = {makeWordId(code, set.languageId())};
    InputRecord record;
    record.contextWordCount = 1;
    // The cast would turn the initial -1 into 2^64 - 1; the ASSERT on findPhraseId has already
    // ended the test if the key was not found.
    const std::vector<uint64_t> keys = {static_cast<uint64_t>(keyId)};
    WordCandidateList next, longer;
    ASSERT_EQ(set.converter.predictFollowingPhrases(&keys, history, &record, &next, &longer, code,
                                                    set.languageId(), 1),
              kResultSuccess)
        << c.inputType;
    // next holds what comes after 中, so the entry to look for is 國 and not the whole word 中國.
    EXPECT_TRUE(holds(set.phrasesOf(next), u"國")) << c.inputType;
  }
}

TEST(ChineseDefaultData, EnglishWordsInPinyinListTheTypedWordFirst) {
  DefaultSet set(kTaiwan, kInputTypePinyin);
  ASSERT_EQ(set.opened(), kResultSuccess);
  ASSERT_EQ(set.converter.setEnglishMix(1), kResultSuccess);
  // setEnglishMix also returns success when the English dictionary or context model cannot be
  // loaded, so this check is the one that shows that mixing is on.
  ASSERT_EQ(set.converter.isEnglishMixActive(), 1u);
  std::vector<uint32_t> ids;
  set.converter.predictEnglishWords(u"hello", 5, &ids);
  ASSERT_FALSE(ids.empty());
  EXPECT_LE(ids.size(), 5u);
  char16_t text[kWordBufferUnits] = {};
  uint8_t attribute = 0;
  ASSERT_EQ(set.converter.englishWordText(ids.front(), text, &attribute), kResultSuccess);
  EXPECT_EQ(std::u16string(text), u"hello");
}

// The Zhuyin set holds at least 100,000 words of two or more characters.
TEST(ChineseDefaultData, ZhuyinSetHoldsManyWords) {
  DefaultSet set(kTaiwan, kInputTypeZhuyin);
  ASSERT_EQ(set.opened(), kResultSuccess);
  uint64_t words = 0;
  // Starts at 1 because trie 0 holds the single characters. Each entry is one key and count the
  // phrases under it, so a word with two readings counts twice.
  for (size_t t = 1; t < set.converter.trieCount(); ++t) {
    for (const PhraseTableEntry& entry : *set.converter.phraseTable(t)) words += entry.count;
  }
  EXPECT_GE(words, 100000u);
}

}  // namespace
