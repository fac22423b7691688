// The suggestion pass's dumps on the debug output: exact header and row texts, the source and
// correction labels, an unknown word's empty column and rows cut to the line buffer.
#include <gtest/gtest.h>

#include <string>

#include "CandidateFixtures.h"
#include "engine/corebuilders/CoreSuggestionPass.h"
#include "support/ZOMTestContext.h"
#include "zomsysmem/zomout.h"

namespace {

// Captures what the suggestion pass writes to the debug output and compares it with literal text.
// The fixture opens an output stream, hooks a callback to it and makes it the system context's
// output, so each message lands as one string in a vector. Tests fill prediction entries or the
// core's working candidates, call a dump and check both its return value and the collected
// strings.
class SuggestionDumpsTest : public candidatetest::CoreWithLanguages {
 protected:
  void SetUp() override {
    CoreWithLanguages::SetUp();
    ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
    ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
    ZOMOut_Create(&stream_, nullptr, 0, 1024);
    uint32_t id = 0;
    ZOMOut_AddSink(stream_, kZOMOutSinkCallback, &SuggestionDumpsTest::onOutput, this, &id);
    context_.get()->output = stream_;
    hello_ = english_.add(u"hello");
  }
  void TearDown() override {
    // Unhooked before the stream is destroyed, so the context never points at a freed stream.
    context_.get()->output = nullptr;
    ZOMOut_Destroy(&stream_);
    CoreWithLanguages::TearDown();
  }
  // A static function has no fixture of its own; it gets it back from the context pointer, which
  // is the `this` registered with the sink.
  static ZOMStatus onOutput(const ZOMOutMessage* message, void* context) {
    static_cast<SuggestionDumpsTest*>(context)->output_.push_back(message->text);
    return ZOM_SUCCESS;
  }

  zomtest::ScopedSystemContext context_;
  ZOMOutput* stream_ = nullptr;
  std::vector<std::string> output_;
  WordId hello_ = 0;
};

TEST_F(SuggestionDumpsTest, PredictionRowsPrintTheWordAsUtf8) {
  NextWordPrediction entries[2] = {};
  entries[0] = {hello_, 7, 0.5, 0.25, nullptr, 0};
  // No word was added under index 99. The id prints in decimal with the language in the top byte:
  // 0x02000000 + 99 = 33554531.
  entries[1] = {makeWordId(99, candidatetest::kEnglish), -3, 1.0, 0.0, nullptr, 0};
  EXPECT_EQ(CoreSuggestionPass(core_).dumpSamData(entries, 2, "after go"), 2);
  // Values print with 30 decimals: 0.5 needs 29 more zeros, 0.25 only 28, hence the substr(1).
  // Both are exact in binary, so no rounding digits appear.
  const std::string zeros(29, '0');
  EXPECT_EQ(
      output_,
      (std::vector<std::string>{
          "SAMData:after go 2\n",
          "33554433\t07\t               hello\t0.5" + zeros + "\t0.25" + zeros.substr(1) + "\n",
          "33554531\t-3\t                    \t1.0" + zeros + "\t0.0" + zeros + "\n"}))
      << "an unknown WordId still prints its row, the text column padded";

  // The vector keeps growing across dumps, so it is emptied before the header of an empty table is
  // checked.
  output_.clear();
  EXPECT_EQ(CoreSuggestionPass(core_).dumpSamData(entries, 0, "none"), 0);
  EXPECT_EQ(output_, std::vector<std::string>{"SAMData:none 0\n"});
}

TEST_F(SuggestionDumpsTest, SuggestionRowsNameTheSourceAndTheCorrection) {
  RankedSuggestion** candidates = core_.workingCandidates();
  candidates[0]->position = 4;
  // Only the id is set here, not the text or its length; the dump still prints length 05 and the
  // word.
  candidates[0]->word.wordId = hello_;
  candidates[0]->word.flags = 0x11;
  candidates[0]->word.score = 0.75;
  ASSERT_TRUE(candidates[1]->word.text.assign(u"typed", 5));
  candidates[1]->word.textLength = 5;
  candidates[1]->word.wordId = 0xFF000002;
  // Scores have 20 decimals in this dump, so two written digits are followed by 18 zeros.
  const std::string zeros(18, '0');
  EXPECT_EQ(CoreSuggestionPass(core_).dumpSuggestions(candidates, 2, "pass"), 2);
  EXPECT_EQ(output_, (std::vector<std::string>{"Suggestions:pass\n",
                                               "00\t04\t05\t02000001\t               hello\t0.75" +
                                                   zeros + "\t0x11\tContext\tErrorCorrection\n",
                                               "01\t00\t05\tFF000002\t               typed\t0.00" +
                                                   zeros + "\t0x00\tUniFreq\tNormal\n"}));
  EXPECT_EQ(std::u16string(candidates[0]->word.text.data()), u"hello") << "an empty text is filled";

  output_.clear();
  EXPECT_EQ(CoreSuggestionPass(core_).dumpSuggestions(candidates, 0, "empty"), 0);
  EXPECT_EQ(output_, std::vector<std::string>{"Suggestions:empty\n"});
}

// The id, the count and their tabs take 12 bytes and the word 180, which leaves 7 of the 199 for a
// tab and the start of the first value. The closing newline is lost, yet the row still counts in
// the return value.
TEST_F(SuggestionDumpsTest, ALongRowIsCutAt199Bytes) {
  const WordId longWord = english_.add(std::u16string(180, u'w'));
  NextWordPrediction entry = {longWord, 1, 0.0, 0.0, nullptr, 0};
  EXPECT_EQ(CoreSuggestionPass(core_).dumpSamData(&entry, 1, "long"), 1);
  ASSERT_EQ(output_.size(), 2u);
  EXPECT_EQ(output_[1].size(), 199u);
  EXPECT_EQ(output_[1].substr(0, 12), "33554434\t01\t");
  EXPECT_EQ(output_[1].substr(12, 180), std::string(180, 'w'));
}

}  // namespace
