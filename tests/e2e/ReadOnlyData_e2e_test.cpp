// The service on a data directory that cannot be written (a read-only mount of it, as when the
// partition is mounted read-only or the service may not write there): the engine is created from
// the data as they are, every language converts and learns in memory, a failing save is logged
// once, and once the directory can be written again the next save keeps what was learned
// meanwhile, in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineServiceTest.h"
#include "support/ReadOnlyFolder.h"

namespace {

using Lines = std::vector<std::string>;

struct Pick {
  int language;
  std::vector<std::string> keys;
  const char* word;  // not the first candidate of the keys before it is picked
};

const Pick kPicks[] = {
    {0, {"ㄇ", "ㄚ", "ˇ"}, "螞"},
    {1, test::characters("こうえん"), "講演"},
    {2, {"ㅎ", "ㅏ"}, "한국"},
    {3, {"h", "i"}, "High"},
};

class ReadOnlyDataTest : public test::EngineServiceTest {
 protected:
  void SetUp() override {
    if (!readOnly_.active()) GTEST_SKIP() << readOnly_.reason();
    EngineServiceTest::SetUp();
  }

  // The place of the word among the candidates of the keys (the page's size when it is not
  // there); the input is cleared again.
  size_t placeOf(const Pick& pick) {
    initialize(pick.language);
    type(pick.keys);
    const std::vector<std::string> words = candidates();
    repliesTo("clear");
    return static_cast<size_t>(std::find(words.begin(), words.end(), pick.word) - words.begin());
  }

  void select(const Pick& pick) {
    initialize(pick.language);
    type(pick.keys);
    const std::vector<std::string> words = candidates();
    const auto at = std::find(words.begin(), words.end(), pick.word);
    ASSERT_NE(at, words.end()) << pick.word;
    const std::string index = std::to_string(at - words.begin());
    EXPECT_EQ(repliesTo("selectCandidate " + index),
              (Lines{"selectedCandidate (2014): index=" + index + " result=0"}));
    repliesTo("clear");
  }

  test::ReadOnlyFolder readOnly_{dataDir()};
};

TEST_F(ReadOnlyDataTest, EveryLanguageTypesAndWhatItLearnedIsSavedOnceItCanBe) {
  std::vector<size_t> before;
  for (const Pick& pick : kPicks) {
    before.push_back(placeOf(pick));
    ASSERT_GT(before.back(), 0u) << pick.word << " is first already: its pick would show nothing";
  }
  for (const Pick& pick : kPicks) ASSERT_NO_FATAL_FAILURE(select(pick));
  EXPECT_TRUE(service_->waitForLine("cannot save the learned data (ret -7)"));
  for (size_t i = 0; i < std::size(kPicks); ++i) {
    EXPECT_LT(placeOf(kPicks[i]), before[i]) << kPicks[i].word << ", learned in memory";
  }
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "ime_service.lock"));

  ASSERT_TRUE(readOnly_.makeWritable());
  repliesTo("clear");
  EXPECT_TRUE(service_->waitForLine("the learned data are saved again"));
  restart();
  for (size_t i = 0; i < std::size(kPicks); ++i) {
    EXPECT_LT(placeOf(kPicks[i]), before[i]) << kPicks[i].word << ", after the restart";
  }
}

}  // namespace
