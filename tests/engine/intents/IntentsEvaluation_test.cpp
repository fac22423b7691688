// Accuracy of the default English (India) data on held-out sentences (data/intents/eval/), which
// were written before the sentiment lists and the rules' later additions and never used to tune
// them. A fall below the floor fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DefaultIntentsData.h"

namespace {

constexpr double kAccuracyFloor = 0.75;

std::vector<std::vector<std::string>> rowsOf(const std::string& name) {
  std::ifstream in(std::string(IME_INTENTS_EVAL_DIR) + "/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

std::u16string widen(const std::string& text) { return {text.begin(), text.end()}; }

class IntentsEvaluationTest : public ::testing::Test, public intentstest::DefaultIntents {
 protected:
  void SetUp() override { ASSERT_TRUE(ready()); }
};

TEST_F(IntentsEvaluationTest, SentimentOfHeldOutSentences) {
  const auto rows = rowsOf("sentiment_eval.tsv");
  ASSERT_GE(rows.size(), 90u);
  size_t right = 0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 2u);
    const double value = sentiment(widen(row[1]));
    const bool correct = row[0] == "positive" ? value > 0.5 : value < 0.5;
    if (correct) ++right;
  }
  const double accuracy = static_cast<double>(right) / static_cast<double>(rows.size());
  std::printf("sentiment accuracy %zu/%zu = %.3f\n", right, rows.size(), accuracy);
  EXPECT_GE(accuracy, kAccuracyFloor);
}

TEST_F(IntentsEvaluationTest, IntentsOfHeldOutSentences) {
  const auto rows = rowsOf("intents_eval.tsv");
  ASSERT_GE(rows.size(), 55u);
  size_t right = 0;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 3u);
    engine_.resetIntents();
    commit(widen(row[2]));
    const std::vector<IntentResult> out = intents();
    bool correct = false;
    if (row[0] == "none") {
      correct = out.empty();
    } else if (!out.empty()) {
      correct = out[0].intentName == widen(row[0]) && out[0].categoryName == widen(row[1]);
    }
    if (correct) ++right;
  }
  const double accuracy = static_cast<double>(right) / static_cast<double>(rows.size());
  std::printf("intent accuracy %zu/%zu = %.3f\n", right, rows.size(), accuracy);
  EXPECT_GE(accuracy, kAccuracyFloor);
}

}  // namespace
