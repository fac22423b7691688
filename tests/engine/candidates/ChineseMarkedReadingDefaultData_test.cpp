// Zhuyin readings with marks, digits and Latin letters on a copy of the default data set: the runs
// of syllables convert around the marks, each mark stays as typed, and every candidate stands for
// an exact part of the keys, which a pick consumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/input/session/DefaultDataSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace chinesemarkedreadingtest {
namespace {

constexpr uint32_t kConversionRequest = 0x80000 | 0x10000;

std::string utf8(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A candidate of the first page and the keys it stands for.
struct Offered {
  std::u16string text;
  uint64_t readingLength = 0;
};

class ChineseMarkedReadingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(engine_->open(), kResultSuccess);
    ASSERT_EQ(engine_->chooseLanguage(kLanguageTraditionalChinese), kResultSuccess);
    EngineCore* core = engine_->session().engineCore();
    ASSERT_EQ(core->setInputMode(kInputTypeZhuyin), kResultSuccess);
    prediction_ = core->predictionCore();
    ASSERT_NE(prediction_, nullptr);
  }
  void TearDown() override {
    clear();
    engine_.reset();
  }
  void clear() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }

  // The first page of the keys as the session records them.
  std::vector<Offered> firstPage(const std::u16string& keys) {
    clear();
    // A new reading, as the session's next key makes it: the pages of the last one go.
    EXPECT_EQ(prediction_->conversionWorkingState().resetConversionState(), kResultSuccess);
    auto input = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), input->keyBuffer);
    input->keyCount = input->keyCursor = keys.size();
    EXPECT_TRUE(input->compositionText.assign(keys.data(), keys.size()));
    input->compositionLength = keys.size();
    input->compositionType = 1;
    CandidateRequest request;
    request.wantedCount = 10;
    request.listLimit = 10;
    request.flags = kConversionRequest;
    request.candidates = &list_;
    TokenNode* node = nullptr;
    EXPECT_EQ(prediction_->buildCandidates(input.get(), &node, 0, &request), kResultSuccess);
    EXPECT_EQ(input->keyCursor, keys.size()) << "the build leaves the cursor where it was";
    std::vector<Offered> page;
    for (const SuggestionEntry* entry : list_)
      page.push_back(
          {std::u16string(entry->text.data(), entry->text.length()), entry->readingLength});
    return page;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> engine_ =
      std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
  PredictionCore* prediction_ = nullptr;
  SuggestionEntryList list_;
};

// The keys a reading's pieces cover: syllables with their tone marks and first-tone spaces, and
// marks (anything else, a space after a mark or a tone mark among them).
TEST(ChineseMarkedPieces, SplitAtEveryKeyThatIsNoPartOfASyllable) {
  const struct {
    std::u16string keys;
    std::vector<MarkedPiece> pieces;
  } cases[] = {
      {u"ㄋㄧˇㄏㄠˇ", {{0, 6, false}}},
      {u"ㄋㄧˇㄏㄠˇ，ㄇㄚ˙", {{0, 6, false}, {6, 7, true}, {7, 10, false}}},
      {u"，！ㄇㄚ", {{0, 2, true}, {2, 4, false}}},
      {u"ㄇㄚ ，", {{0, 3, false}, {3, 4, true}}},
      {u"ㄏㄠˇ ，", {{0, 3, false}, {3, 5, true}}},
      {u"ㄉㄚˋ10ㄈㄣ OK", {{0, 3, false}, {3, 5, true}, {5, 8, false}, {8, 10, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8(c.keys));
    const std::vector<MarkedPiece> pieces = splitAtMarks(c.keys.data(), c.keys.size());
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].begin, c.pieces[i].begin) << i;
      EXPECT_EQ(pieces[i].end, c.pieces[i].end) << i;
      EXPECT_EQ(pieces[i].mark, c.pieces[i].mark) << i;
    }
  }
}

// Reading -> first candidate and the keys it consumes; a second candidate of the page and its
// keys: the first run alone, or the leading mark alone.
TEST_F(ChineseMarkedReadingTest, MarksStayInPlaceAndEveryCandidateStandsForItsKeys) {
  const struct {
    const char* name;
    std::u16string keys;
    std::u16string first;
    uint64_t firstKeys;
    std::u16string part;  // another candidate of the page
    uint64_t partKeys;
  } cases[] = {
      {"a comma between two runs", u"ㄋㄧˇㄏㄠˇ，ㄇㄚ˙", u"你好，嗎", 10, u"你好", 6},
      {"the rest after a pick", u"，ㄇㄚ˙", u"，嗎", 4, u"，", 1},
      {"a closing mark", u"ㄒㄧㄝˋㄒㄧㄝ˙！", u"謝謝！", 9, u"謝謝", 8},
      {"two marks in a row", u"ㄒㄧㄝˋㄒㄧㄝ˙！！", u"謝謝！！", 10, u"謝謝", 8},
      // The first-tone space after a run's last syllable is taken along with it at a pick, as
      // the space after any syllable of the first tone.
      {"a first-tone space before the mark", u"ㄐㄧㄣ ㄊㄧㄢ ，", u"今天，", 9, u"今天", 7},
      {"digits", u"ㄉㄚˋㄍㄞˋ10ㄈㄣ ㄓㄨㄥ ", u"大概10分鐘", 15, u"大概", 6},
      {"a leading Latin word", u"OK，ㄏㄠˇ", u"OK，好", 6, u"OK，", 3},
      {"no mark", u"ㄋㄧˇㄏㄠˇ", u"你好", 6, u"你", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Offered> page = firstPage(c.keys);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(utf8(page[0].text), utf8(c.first));
    EXPECT_EQ(page[0].readingLength, c.firstKeys);
    const auto part =
        std::find_if(page.begin(), page.end(), [&](const Offered& o) { return o.text == c.part; });
    std::string shown;
    for (const Offered& o : page)
      shown += utf8(o.text) + "/" + std::to_string(o.readingLength) + " ";
    ASSERT_NE(part, page.end()) << utf8(c.part) << " not on " << shown;
    EXPECT_EQ(part->readingLength, c.partKeys);
    for (const Offered& o : page) EXPECT_LE(o.readingLength, c.keys.size()) << utf8(o.text);
  }
}

// While the syllable after a mark is still being typed, nothing stands for it: the first run
// leads and no candidate reaches past the mark.
TEST_F(ChineseMarkedReadingTest, ASyllableBeingTypedAfterAMarkIsLeftInTheSpelling) {
  const std::vector<Offered> page = firstPage(u"ㄋㄧˇㄏㄠˇ，ㄇ");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(utf8(page[0].text), "你好");
  for (const Offered& o : page) EXPECT_LE(o.readingLength, 6u) << utf8(o.text);
}

}  // namespace
}  // namespace chinesemarkedreadingtest
