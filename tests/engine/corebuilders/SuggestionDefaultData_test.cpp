// Suggestions over a copy of the default data set, through the core's build request with the
// engine's builders: the road an English word typed in the console takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../candidates/CandidateFixtures.h"
#include "../core/CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreSuggestionGeneration.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/LocaleRegistry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

class SuggestionDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    // The session lends the core its locale registry before the initialisation.
    ASSERT_EQ(core_.attachLocaleRegistry(&registry_), kResultSuccess);
    ASSERT_EQ(core_.initialize(nullptr, data_.c_str(), &settings_), kResultSuccess);
    ASSERT_EQ(core_.changeDataFolder(data_.c_str()), kResultSuccess);
    uint8_t opened = 0;
    ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
    prediction_ = core_.predictionCore();
    prediction_->setCandidateBuilders(&builders_);
  }
  void TearDown() override {
    for (SuggestionEntry* entry : output_) delete entry;
    core_.unloadLanguageData();
    core_.close();
  }

  // The entries of a build request for the chain's last token typed up to its end.
  // With reading keys the request asks for the typed text extended by one of them.
  std::vector<std::u16string> suggest(candidatetest::TokenChain& chain, uint64_t wanted = 5,
                                      const int16_t* readingKeys = nullptr) {
    for (SuggestionEntry* entry : output_) delete entry;
    output_.clear();
    CandidateRequest request;
    request.wantedCount = wanted;
    request.candidates = &output_;
    if (readingKeys != nullptr) {
      request.flags |= 0x100;  // the reading-key pass
      request.readingKeys = readingKeys;
    }
    TokenNode* node = chain.last();
    EXPECT_EQ(prediction_->buildCandidates(nullptr, &node, static_cast<int32_t>(node->length()),
                                           &request),
              kResultSuccess);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* entry : output_)
      texts.emplace_back(entry->text.data(), entry->text.length());
    return texts;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
  std::string lang_ = data_ + "/Lang";
  EngineCreateSettings settings_ = coretest::creationSettings();
  LocaleRegistry registry_;
  SuggestionBuilders builders_;
  EngineCore core_;
  PredictionCore* prediction_ = nullptr;
  SuggestionEntryList output_;
};

// The next words offered after the committed words (one or two), as the session asks for them
// once a word and its space are typed.
std::vector<std::u16string> nextWords(PredictionCore& core,
                                      const std::vector<std::u16string>& words) {
  std::vector<std::pair<uint8_t, std::u16string>> tokens;
  for (const std::u16string& word : words) {
    if (!tokens.empty()) tokens.push_back({2, u" "});
    tokens.push_back({1, word});
  }
  candidatetest::TokenChain chain(tokens);
  TokenNode* previous = chain.last();
  TokenNode* earlier = words.size() > 1 ? chain.node(0) : nullptr;
  for (TokenNode* node : {earlier, previous}) {
    if (node == nullptr) continue;
    WordId id = 0;
    uint8_t dictionary = 0;
    TokenNode* found = nullptr;
    EXPECT_EQ(coreContextWords(core).findPreviousWord(node, &id, &dictionary, &found),
              kResultSuccess);
  }
  SuggestionEntryList output;
  CandidateRequest request;
  request.wantedCount = 6;
  request.flags = 0x10000;  // suggest without a word being typed
  request.candidates = &output;
  EXPECT_EQ(CoreSuggestionGeneration(core).generateSuggestions(earlier, previous, nullptr, 0,
                                                               &request, 0, 0),
            kResultSuccess);
  std::vector<std::u16string> texts;
  for (SuggestionEntry* entry : output) {
    texts.emplace_back(entry->text.data(), entry->text.length());
    delete entry;
  }
  return texts;
}

bool holds(const std::vector<std::u16string>& texts, const std::u16string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool allStartWith(const std::vector<std::u16string>& texts, const std::u16string& prefix) {
  return std::all_of(texts.begin(), texts.end(), [&](const std::u16string& t) {
    std::u16string lowered = t.substr(0, prefix.size());
    for (char16_t& u : lowered) u = static_cast<char16_t>(std::tolower(u));
    return lowered == prefix;
  });
}

TEST_F(SuggestionDefaultDataTest, ATypedEnglishWordGetsItsCompletions) {
  candidatetest::TokenChain chain({{1, u"hel"}});
  const std::vector<std::u16string> texts = suggest(chain);
  ASSERT_FALSE(texts.empty());
  EXPECT_LE(texts.size(), 5u);
  EXPECT_TRUE(allStartWith(texts, u"hel"));
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"held"), texts.end()) << "the commonest";
}

// The help pages' three-word sequences are a manual's phrasing: after everyday words the next
// words are the language model's.
TEST_F(SuggestionDefaultDataTest, EverydayWordsAreFollowedByEverydayWords) {
  const std::vector<std::u16string> texts = nextWords(*prediction_, {u"choose", u"the"});
  ASSERT_FALSE(texts.empty());
  for (const char16_t* manual : {u"option", u"desired", u"macro"})
    EXPECT_FALSE(holds(texts, manual));
  EXPECT_TRUE(holds(texts, u"best"));
}

// The language model's followers of words beyond the commonest few thousand.
TEST_F(SuggestionDefaultDataTest, LessCommonWordsHaveTheirFollowers) {
  EXPECT_TRUE(holds(nextWords(*prediction_, {u"apologize"}), u"for"));
  EXPECT_TRUE(holds(nextWords(*prediction_, {u"embarrassed"}), u"about"));
}

TEST_F(SuggestionDefaultDataTest, AReadingsKeysExtendTheTypedText) {
  candidatetest::TokenChain chain({{1, u"hel"}});
  const int16_t keys[] = {u'p', 0};
  const std::vector<std::u16string> texts = suggest(chain, 5, keys);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const std::u16string& t) { return t.substr(0, 4) == u"help"; }));
  for (const std::u16string& text : texts) {
    if (text != u"hel") {
      EXPECT_EQ(text.substr(0, 4), u"help") << "the typed word aside";
    }
  }
}

TEST_F(SuggestionDefaultDataTest, TypedDigitsGetTheirNumberForms) {
  candidatetest::TokenChain chain({{1, u"12345"}});
  const std::vector<std::u16string> texts = suggest(chain, 10);
  const auto grouped = std::find(texts.begin(), texts.end(), u"12,345");
  ASSERT_NE(grouped, texts.end());
  EXPECT_NE(std::find(grouped, texts.end(), u"1:23:45"), texts.end())
      << "the grouped number comes before the time";
  candidatetest::TokenChain zero({{1, u"0123"}});
  const std::vector<std::u16string> zeroTexts = suggest(zero, 10);
  EXPECT_EQ(std::count_if(zeroTexts.begin(), zeroTexts.end(),
                          [](const std::u16string& t) {
                            return t.find(u',') != t.npos && t.find(u' ') == t.npos;
                          }),
            0)
      << "no separator form for a leading 0";
}

// With error correction on and the key map chosen (which loads the dictionaries' correction
// rules), mistyped English words find the words their keys are near.
class CorrectionDefaultDataTest : public SuggestionDefaultDataTest {
 protected:
  void SetUp() override {
    SuggestionDefaultDataTest::SetUp();
    CustomKeyMapRecord defaultKeyMap{};
    ASSERT_EQ(core_.setOption(kOptionCustomKeyMapRecord, sizeof defaultKeyMap, &defaultKeyMap),
              kResultSuccess);
    const uint32_t on = 1;
    ASSERT_EQ(core_.setOption(140, sizeof on, &on), kResultSuccess);
  }
  bool offers(const char16_t* typed, const char16_t* word) {
    candidatetest::TokenChain chain({{1, typed}});
    const std::vector<std::u16string> texts = suggest(chain);
    return std::find(texts.begin(), texts.end(), word) != texts.end();
  }
  std::u16string searched() {
    const SuggestionPassState& state = prediction_->passState();
    return std::u16string(state.lastInput, state.lastLength);
  }
};

std::string narrow(const char16_t* text) {
  return std::string(text, text + std::char_traits<char16_t>::length(text));
}

TEST_F(CorrectionDefaultDataTest, MistypedWordsFindTheWordsTheirKeysAreNear) {
  const struct {
    const char16_t* typed;
    const char16_t* corrected;
  } cases[] = {
      {u"thw", u"the"},
      {u"hwllo", u"hello"},
      {u"morninf", u"morning"},
      // Two keys wrong, more than the edit distance of three keys tolerates: only the layout's
      // neighbour test finds it.
      {u"rhw", u"the"},
  };
  for (const auto& c : cases) EXPECT_TRUE(offers(c.typed, c.corrected)) << narrow(c.typed);
}

// A typed text that is itself a word of the language is completed, not corrected.
TEST_F(CorrectionDefaultDataTest, ATypedWordIsCompletedNotCorrected) {
  for (const char16_t* typed : {u"t", u"h", u"best"}) {
    candidatetest::TokenChain chain({{1, typed}});
    const std::vector<std::u16string> texts = suggest(chain, 10);
    ASSERT_FALSE(texts.empty()) << narrow(typed);
    EXPECT_TRUE(allStartWith(texts, typed)) << narrow(typed);
    for (const SuggestionEntry* entry : output_)
      EXPECT_EQ(entry->flags & kCandidateCorrection, 0u) << narrow(typed);
  }
}

// A mistyped common word comes before the rare words that merely begin with the typed letters, and
// a frequent completion before a rarer one.
TEST_F(CorrectionDefaultDataTest, ALikelyWordRanksBeforeRareOnesTheLettersBegin) {
  const struct {
    const char16_t* typed;
    const char16_t* likely;
    const char16_t* rarer;
  } cases[] = {
      {u"helo", u"hello", u"helots"},
      {u"helo", u"hello", u"helot"},
      {u"wor", u"word", u"worn"},
  };
  for (const auto& c : cases) {
    candidatetest::TokenChain chain({{1, c.typed}});
    const std::vector<std::u16string> texts = suggest(chain, 10);
    const auto likely = std::find(texts.begin(), texts.end(), c.likely);
    EXPECT_NE(likely, texts.end()) << narrow(c.typed) << " offers " << narrow(c.likely);
    EXPECT_EQ(std::find(texts.begin(), likely, c.rarer), likely)
        << narrow(c.typed) << ": " << narrow(c.rarer) << " before " << narrow(c.likely);
  }
}

// The search continues from the runs of the input it extends; a repeated, shorter or changed
// input must still find what a fresh search finds.
TEST_F(CorrectionDefaultDataTest, TypingKeyByKeyKeepsFindingTheCorrections) {
  const struct {
    const char16_t* typed;
    const char16_t* offered;
    const char16_t* searched;
  } steps[] = {
      {u"hw", u"he", u"hw"},
      {u"hwl", u"howl", u"hwl"},
      {u"hwll", u"hell", u"hwll"},
      {u"hwllo", u"hello", u"hwllo"},
      {u"hwllo", u"hello", u"hwllo"},  // the same input asked again
      {u"hwllox", u"hello", u"hwllox"},
      {u"hwll", u"hall", u"hwll"},  // a deletion: hall is no correction of hwllox
      {u"hwllo", u"hello", u"hwllo"},
      // Trailing punctuation is searched without; a full stop the locale lets follow a word
      // follows the correction.
      {u"hwllo?!", u"hello", u"hwllo"},
      {u"hwllo.", u"hello.", u"hwllo"},
      {u"hqllo", u"hello", u"hqllo"},
  };
  for (const auto& step : steps) {
    EXPECT_TRUE(offers(step.typed, step.offered)) << narrow(step.typed);
    EXPECT_EQ(searched(), step.searched) << narrow(step.typed);
  }
}

TEST_F(SuggestionDefaultDataTest, PhraseCompletionPredictsFromWhatIsTypedBeyondTheCandidate) {
  WordId the = 0;
  ASSERT_EQ(prediction_->words().lookupWordId(u"the", 3, &the), kResultSuccess);
  RankedSuggestion* candidate = prediction_->workingCandidates()[0];
  const auto reset = [&] {
    candidate->reset();
    candidate->word.wordId = the;
    candidate->word.text.assign(u"the");
    candidate->word.textLength = 3;
  };
  reset();
  candidatetest::TokenChain longer({{1, u"thebest"}});
  SuggestionPassRequest request;
  request.typedToken = longer.last();
  ASSERT_EQ(CoreCandidateReranking(*prediction_).completePhrase(request, candidate),
            kResultSuccess);
  EXPECT_EQ(candidate->freeFollowingWord, 0);
  const std::u16string second(candidate->followingWord.text.data(),
                              candidate->followingWord.text.length());
  EXPECT_EQ(second.substr(0, 4), u"best") << "predicted from the four letters after the candidate";
  prediction_->releasePhrasePairs();

  reset();
  candidatetest::TokenChain exact({{1, u"the"}});
  request.typedToken = exact.last();
  ASSERT_EQ(CoreCandidateReranking(*prediction_).completePhrase(request, candidate),
            kResultSuccess);
  EXPECT_EQ(candidate->freeFollowingWord, 1) << "a plain continuation of the typed word";
  prediction_->releasePhrasePairs();
}

}  // namespace
