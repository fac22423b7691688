// The Japanese phrase segmentation over the default data set's Japanese dictionary and converter,
// typed in romaji through the engine's own core, and the kana builder's conversions of the same
// readings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreKanaCandidateBuilder.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/SuggestionEntry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

class JapaneseSegmentationDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ =
        std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
    ASSERT_EQ(session_->open(), kResultSuccess);
    ASSERT_EQ(session_->chooseLanguage(kLanguageJapanese), kResultSuccess);
    EngineCore* core = session_->session().engineCore();
    ASSERT_EQ(core->setInputMode(kInputTypeJapanese), kResultSuccess);
    prediction_ = core->predictionCore();
  }
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
  // The romaji typed, prepared (split into syllables) and read as kana as the builders do it.
  std::unique_ptr<InputRecord> typed(const std::u16string& keys) {
    auto record = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), record->keyBuffer);
    record->keyCount = record->keyCursor = keys.size();
    uint8_t needs = 0;
    EXPECT_EQ(coreInputKeyPreparation(*prediction_).prepareInputKeys(record.get(), &needs, 1),
              kResultSuccess);
    EXPECT_EQ(prediction_->cjkBridge()->buildKanaReading(record.get(), 0, true), kResultSuccess);
    return record;
  }
  // Matches the window that is the whole of a kana reading, a segment per kana as kana input makes
  // them, into the texts of its matches.
  EngineResult matchWindow(const std::u16string& reading, std::vector<std::u16string>* texts) {
    SegmentArray segments;
    for (char16_t kana : reading) {
      Segment& segment = segments.segment[segments.segmentCount];
      EXPECT_TRUE(segment.text.assign(&kana, 1));
      segment.flag = 1;
      segments.index[segments.segmentCount++] = 1;
    }
    SegmentWord matches[kJapaneseWindowMatches];
    uint8_t whole = 0;
    uint64_t count = 0;
    const EngineResult result =
        CoreKanaCandidateBuilder(*prediction_)
            .phraseSegmentation()
            .matchJapaneseWindow(&segments, 0, segments.segmentCount, matches, kLanguageJapanese,
                                 &whole, &count);
    texts->clear();
    for (uint64_t m = 0; m < count; ++m) texts->emplace_back(matches[m].text);
    return result;
  }
  // The texts of the kana builder's first page for the romaji typed.
  std::vector<std::u16string> romajiPage(const std::u16string& keys, uint32_t pageSize = 10) {
    auto input = typed(keys);
    prediction_->conversionWorkingState().resetConversionState();
    prediction_->sourceState().requestFlags = 0;
    CandidateRequest request;
    request.flags = 0x10000;  // build the list
    request.listLimit = request.wantedCount = pageSize;
    request.candidates = &list_;
    const EngineResult built = CoreKanaCandidateBuilder(*prediction_)
                                   .buildKanaCandidates(nullptr, nullptr, nullptr, input.get(),
                                                        kLanguageJapanese, &request, 0);
    EXPECT_TRUE(built == kResultSuccess || built == kResultNotFound) << built;
    const std::vector<std::u16string> page = texts();
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    return page;
  }
  // The first candidate the kana builder offers for the romaji typed: with the data set's word
  // costs, a conversion the lattice makes.
  std::u16string convertedFirst(const std::u16string& keys) {
    const std::vector<std::u16string> page = romajiPage(keys);
    return page.empty() ? u"" : page.front();
  }
  // The kana builder's first page for kana typed one key a character, in list_ (kana input).
  void buildKanaPage(const std::u16string& keys, uint32_t pageSize = 10) {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    ASSERT_EQ(session_->session().engineCore()->setInputMode(kInputTypeJapaneseKana),
              kResultSuccess);
    // A reading with marks has no kana reading of all its keys; the builder reads what it can.
    kanaInput_ = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), kanaInput_->keyBuffer);
    kanaInput_->keyCount = kanaInput_->keyCursor = keys.size();
    uint8_t needs = 0;
    ASSERT_EQ(coreInputKeyPreparation(*prediction_).prepareInputKeys(kanaInput_.get(), &needs, 1),
              kResultSuccess);
    prediction_->conversionWorkingState().resetConversionState();
    prediction_->sourceState().requestFlags = 0;
    CandidateRequest request;
    request.flags = 0x10000;  // build the list
    request.listLimit = request.wantedCount = pageSize;
    request.candidates = &list_;
    const EngineResult built = CoreKanaCandidateBuilder(*prediction_)
                                   .buildKanaCandidates(nullptr, nullptr, nullptr, kanaInput_.get(),
                                                        kLanguageJapanese, &request, 0);
    EXPECT_TRUE(built == kResultSuccess || built == kResultNotFound) << built;
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> session_;
  PredictionCore* prediction_ = nullptr;
  SuggestionEntryList list_;
  std::unique_ptr<InputRecord> kanaInput_;
};

// The keys a pick of the entry takes, as the session reads an entry: a conversion of the whole
// reading (kind 11) all of them, a reading range (kind 13) its reading length.
size_t keysTaken(const SuggestionEntry& entry, size_t keys) {
  return entry.kind == 13 ? std::min<size_t>(entry.readingLength, keys) : keys;
}

bool isKana(char16_t c) { return (c >= 0x3041 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF); }

// What of a text is neither kana nor kanji: its marks, digits and letters, in order.
std::u16string marksOf(const std::u16string& text) {
  std::u16string marks;
  for (char16_t c : text) {
    if (!isKana(c)) marks += c;
  }
  return marks;
}

// A reading of seven syllables gets at most three phrase-by-phrase conversions of kind 11, each a
// phrase text, the path of the fewest and most common words first (not one of single characters,
// which a product of bare word counts favoured); asked again, the slots are reused and the same
// paths come back.
TEST_F(JapaneseSegmentationDefaultDataTest, ASentenceReadingConvertsPhraseByPhrase) {
  auto input = typed(u"watashinonamae");
  ASSERT_EQ(std::u16string(input->kanaReading), u"わたしのなまえ");
  ASSERT_EQ(CoreKanaCandidateBuilder(*prediction_)
                .phraseSegmentation()
                .addJapaneseSegmentationCandidates(input.get(), kLanguageJapanese, &list_, 10),
            kResultSuccess);
  ASSERT_FALSE(list_.empty());
  EXPECT_LE(list_.size(), 3u);
  for (const SuggestionEntry* entry : list_) {
    EXPECT_EQ(entry->kind, 11);
    const std::u16string text(entry->text.data(), entry->text.length());
    EXPECT_TRUE(isConvertiblePhraseText(text.c_str()));
  }
  const std::vector<std::u16string> offered = texts();
  EXPECT_EQ(offered.front(), u"私の名前");

  for (SuggestionEntry* entry : list_) delete entry;
  list_.clear();
  ASSERT_EQ(CoreKanaCandidateBuilder(*prediction_)
                .phraseSegmentation()
                .addJapaneseSegmentationCandidates(input.get(), kLanguageJapanese, &list_, 10),
            kResultSuccess);
  EXPECT_EQ(texts(), offered);
}

// After the lattice's own conversions (kind 11) the converter's lists follow on the same cost, as
// one list: a completion the lattice costs cheap (日本語表記) goes before a dear conversion of the
// whole reading (日本後), which the counted order put first.
TEST_F(JapaneseSegmentationDefaultDataTest, TheListsFollowTheLatticesCostBeyondItsConversions) {
  ASSERT_NO_FATAL_FAILURE(buildKanaPage(u"にほんご", 30));
  std::vector<std::u16string> listed;
  for (const SuggestionEntry* entry : list_) {
    if (entry->kind != 11) listed.emplace_back(entry->text.data(), entry->text.length());
  }
  const auto place = [&](const std::u16string& text) {
    return std::find(listed.begin(), listed.end(), text) - listed.begin();
  };
  ASSERT_LT(place(u"日本後"), static_cast<std::ptrdiff_t>(listed.size()));
  EXPECT_LT(place(u"日本語表記"), place(u"日本後"));
}

// A word the cost table lacks (the open dictionary's names) is placed on the lattice's scale too,
// by what its count takes off a cost above the reading's cheapest path: a name counted a few times
// goes after the costed words it once went before. A width form of the reading, whose text no path
// holds, keeps its place, and the reading's katakana stays on the page.
TEST_F(JapaneseSegmentationDefaultDataTest, EntriesTheLatticeCannotReadFollowItsCostToo) {
  const auto place = [](const std::vector<std::u16string>& page, const std::u16string& text) {
    return std::find(page.begin(), page.end(), text) - page.begin();
  };
  const std::vector<std::u16string> nihon = romajiPage(u"nihon", 30);
  ASSERT_LT(place(nihon, u"日本史"), static_cast<std::ptrdiff_t>(nihon.size()));
  EXPECT_LT(place(nihon, u"日本史"), place(nihon, u"日本高速通信"));
  const std::vector<std::u16string> toukyou = romajiPage(u"toukyou", 30);
  EXPECT_LT(place(toukyou, u"ＴＯＫＹＯ"), 10);
  EXPECT_LT(place(toukyou, u"トウキョウ"), static_cast<std::ptrdiff_t>(toukyou.size()));
}

// Sentences convert whole, particles and inflections as what they are: the counted pairs and the
// word counts carry the path, never a sum that favours more pieces. Each is typed syllable by
// syllable and converted after every one, as the HMI asks, so that the slots of the shorter
// readings are reused: no slot may fill up with copies of one path and push the right one out.
TEST_F(JapaneseSegmentationDefaultDataTest, SentencesConvertWhole) {
  const struct {
    std::vector<std::u16string> syllables;
    std::u16string first;
  } cases[] = {
      {{u"se", u"xtu", u"te", u"i", u"wo", u"he", u"nn", u"ko", u"u", u"shi", u"na", u"i", u"de",
        u"ku", u"da", u"sa", u"i"},
       u"設定を変更しないでください"},
      {{u"o", u"nn", u"ga", u"ku", u"wo", u"sa", u"i", u"se", u"i", u"shi", u"ma", u"su"},
       u"音楽を再生します"},
      {{u"wa", u"ta", u"shi", u"ha", u"ga", u"ku", u"se", u"i", u"de", u"su"}, u"私は学生です"},
      {{u"kyo", u"u", u"ha", u"i", u"i", u"te", u"nn", u"ki", u"de", u"su", u"ne"},
       u"今日はいい天気ですね"},
      {{u"tsu", u"gi", u"no", u"ko", u"u", u"sa", u"te", u"nn", u"wo", u"mi", u"gi", u"ni", u"ma",
        u"ga", u"ri", u"ma", u"su"},
       u"次の交差点を右に曲がります"},
      {{u"mo", u"ku", u"te", u"ki", u"chi", u"ni", u"to", u"u", u"cha", u"ku", u"shi", u"ma",
        u"shi", u"ta"},
       u"目的地に到着しました"},
      {{u"fa", u"i", u"ru", u"ga", u"mi", u"tsu", u"ka", u"ri", u"ma", u"se", u"nn", u"de", u"shi",
        u"ta"},
       u"ファイルが見つかりませんでした"},
  };
  for (const auto& c : cases) {
    std::u16string keys;
    for (const std::u16string& syllable : c.syllables) {
      keys += syllable;
      auto input = typed(keys);
      const EngineResult result =
          CoreKanaCandidateBuilder(*prediction_)
              .phraseSegmentation()
              .addJapaneseSegmentationCandidates(input.get(), kLanguageJapanese, &list_, 10);
      ASSERT_TRUE(result == kResultSuccess || result == kResultNotFound);
      if (&syllable != &c.syllables.back()) {
        for (SuggestionEntry* entry : list_) delete entry;
        list_.clear();
      }
    }
    const std::string name(keys.begin(), keys.end());
    ASSERT_FALSE(list_.empty()) << name;
    EXPECT_EQ(texts().front(), c.first) << name;
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
}

// After a particle the noun before it decides the homophone: the three-word cache the data set
// ships holds 写真 を 撮っ, so しゃしんをとって takes 撮って where 取って is the commoner word,
// while かみをとって keeps 取って until a three-word context 髪 を 撮っ is counted. The counted
// path counts even where a homophone is cheaper up to the particle (皮 の before 川 の, 派 が
// before 歯 が).
TEST_F(JapaneseSegmentationDefaultDataTest, ACountedTripleDecidesTheWordAfterAParticle) {
  EXPECT_EQ(convertedFirst(u"shashinwototte"), u"写真を撮って");
  EXPECT_EQ(convertedFirst(u"kamiwototte"), u"髪を取って");
  EXPECT_EQ(convertedFirst(u"kawanomukouni"), u"川の向こうに");
  EXPECT_EQ(convertedFirst(u"hagaitakute"), u"歯が痛くて");
  const auto word = [&](const std::u16string& text) {
    WordId id = 0;
    uint8_t language = kLanguageJapanese;
    EXPECT_EQ(prediction_->words().lookupWordIdInDictionary(text.c_str(), &id, &language),
              kResultSuccess);
    return id;
  };
  DictionaryManager* manager = prediction_->dictionaryManager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->updateTripleCount(word(u"髪"), word(u"を"), word(u"撮っ"), 1,
                                       kContextKindTriples, 1, 1),
            kResultSuccess);
  EXPECT_EQ(convertedFirst(u"shashinwototte"), u"写真を撮って");
  EXPECT_EQ(convertedFirst(u"kamiwototte"), u"髪を撮って");
}

// A window's matches are distinct words: the converter finds some words by more than one table,
// and a copy would take the place of another phrase (みぎ: 右 once, みぎ once).
TEST_F(JapaneseSegmentationDefaultDataTest, AWindowsMatchesAreDistinct) {
  for (const std::u16string reading : {u"みぎ", u"に", u"まがり", u"きょう"}) {
    SCOPED_TRACE(reading.size());
    std::vector<std::u16string> matches;
    ASSERT_EQ(matchWindow(reading, &matches), kResultSuccess);
    EXPECT_EQ(std::set<std::u16string>(matches.begin(), matches.end()).size(), matches.size());
  }
}

// A match converts the whole reading of its window. A reading that no word spells takes the words
// that begin with it; read one character per word, そうですね would keep only its そ for the
// window そうです, and the phrase-by-phrase candidate that ends with it would commit the reading
// all the same, its うです lost.
TEST_F(JapaneseSegmentationDefaultDataTest, AWindowsMatchesConvertItsWholeReading) {
  ASSERT_EQ(session_->session().engineCore()->setInputMode(kInputTypeJapaneseKana), kResultSuccess);
  const struct {
    std::u16string reading;
    std::u16string cut;
  } cases[] = {{u"そうです", u"そ"}, {u"ですか", u"で"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading.size());
    std::vector<std::u16string> matches;
    const EngineResult result = matchWindow(c.reading, &matches);
    ASSERT_TRUE(result == kResultSuccess || result == kResultNotFound) << result;
    for (const std::u16string& match : matches) EXPECT_NE(match, c.cut);
  }
}

// Marks typed inside a kana reading (、。, ASCII symbols, Latin letters, a full-width space) are
// fixed words: the first candidate converts the runs between them and keeps each mark in its
// place. Every candidate stands for the keys a pick takes: its marks and digits are those of the
// keys it takes, a word of the start takes only its reading and a leading mark or digit only
// itself, so that what follows stays in the spelling.
TEST_F(JapaneseSegmentationDefaultDataTest, KanaMarksAreFixedWordsAndEachCandidateTakesItsKeys) {
  const struct {
    std::u16string keys;
    std::u16string first;
  } firsts[] = {
      {u"あついね。", u"暑いね。"},
      {u"ありがとう、たすかった", u"ありがとう、助かった"},
      {u"さむい,ね", u"寒い,ね"},
      {u"かお(^^)", u"顔(^^)"},
      {u"さむいabc", u"寒いabc"},
      {u"メールはtaro@mailです", u"メールはtaro@mailです"},
      {u"いま、えきについたよ！", u"今、駅に着いたよ！"},
      {u"あした　あおう", u"明日　会おう"},
  };
  for (const auto& c : firsts) {
    SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()));
    ASSERT_NO_FATAL_FAILURE(buildKanaPage(c.keys));
    ASSERT_FALSE(list_.empty());
    EXPECT_EQ(texts().front(), c.first);
    for (const SuggestionEntry* entry : list_) {
      // The reading in the other width (kinds 27 and 29) stands for all of it, its marks too.
      if (entry->kind == 27 || entry->kind == 29) continue;
      const std::u16string text(entry->text.data(), entry->text.length());
      const size_t taken = keysTaken(*entry, c.keys.size());
      EXPECT_EQ(marksOf(text), marksOf(c.keys.substr(0, taken)))
          << std::string(text.begin(), text.end()) << " takes " << taken;
    }
  }
  const struct {
    std::u16string keys;
    std::u16string candidate;
    size_t taken;
  } picks[] = {
      {u"さむい,ね", u"寒い", 3}, {u"かお(^^)", u"顔", 2},
      {u"、さむいね", u"、", 1},  {u"3じにあいましょう", u"3", 1},
      {u"さむいabc", u"寒い", 3}, {u"メールはtaro@mailです", u"メール", 3},
  };
  for (const auto& c : picks) {
    SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()));
    ASSERT_NO_FATAL_FAILURE(buildKanaPage(c.keys));
    const std::vector<std::u16string> offered = texts();
    const auto at = std::find(offered.begin(), offered.end(), c.candidate);
    ASSERT_NE(at, offered.end());
    EXPECT_EQ(keysTaken(*list_[static_cast<size_t>(at - offered.begin())], c.keys.size()), c.taken);
  }
}

}  // namespace
