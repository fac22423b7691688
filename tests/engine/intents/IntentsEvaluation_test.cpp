// Accuracy of the default English (India) data on the sentences of data/intents/eval/. The
// development sets (*_dev.tsv) are the sentences the rules and sentiment lists were fitted to: a
// fall below their floor fails. The test sets (*_test.tsv) were never used to change the data;
// their figures are printed apart and only checked to be better than a data set that answers
// nothing, so that nobody is drawn to fit the data to them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DefaultIntentsData.h"

namespace {

constexpr double kDevelopmentFloor = 0.75;

using Rows = std::vector<std::vector<std::string>>;

Rows rowsOf(const std::string& name) {
  std::ifstream in(std::string(IME_INTENTS_EVAL_DIR) + "/" + name);
  Rows rows;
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

// The share of the rows of the file that judge finds right, printed; every row must have the
// number of fields.
template <typename Judge>
double accuracy(const char* what, const std::string& name, size_t fields, size_t least,
                Judge judge) {
  const Rows rows = rowsOf(name);
  EXPECT_GE(rows.size(), least) << name;
  size_t right = 0;
  for (const auto& row : rows) {
    EXPECT_EQ(row.size(), fields) << name;
    if (row.size() == fields && judge(row)) ++right;
  }
  const double share = rows.empty() ? 0.0 : static_cast<double>(right) / rows.size();
  std::printf("%s accuracy on %s: %zu/%zu = %.3f\n", what, name.c_str(), right, rows.size(), share);
  return share;
}

class IntentsEvaluationTest : public ::testing::Test, public intentstest::DefaultIntents {
 protected:
  void SetUp() override { ASSERT_TRUE(ready()); }

  // Rows labelled positive or negative, right when the score leans the labelled way.
  double sentimentAccuracy(const std::string& name, size_t least) {
    return accuracy("sentiment", name, 2, least, [&](const std::vector<std::string>& row) {
      const double value = sentiment(widen(row[1]));
      return row[0] == "positive" ? value > 0.5 : value < 0.5;
    });
  }

  // Rows of intent, category and sentence: right when the first intent found has both names, or
  // when none is found for a row of "none".
  double intentAccuracy(const std::string& name, size_t least) {
    return accuracy("intent", name, 3, least, [&](const std::vector<std::string>& row) {
      engine_.resetIntents();
      commit(widen(row[2]));
      const std::vector<IntentResult> out = intents();
      if (row[0] == "none") return out.empty();
      return !out.empty() && out[0].intentName == widen(row[0]) &&
             out[0].categoryName == widen(row[1]);
    });
  }
};

TEST_F(IntentsEvaluationTest, SentimentOfDevelopmentAndTestSentences) {
  EXPECT_GE(sentimentAccuracy("sentiment_dev.tsv", 90), kDevelopmentFloor);
  // Half the rows lean each way: a score that never leans gets none right.
  EXPECT_GT(sentimentAccuracy("sentiment_test.tsv", 90), 0.5);
}

TEST_F(IntentsEvaluationTest, IntentsOfDevelopmentAndTestSentences) {
  EXPECT_GE(intentAccuracy("intents_dev.tsv", 55), kDevelopmentFloor);
  // A fifth of the rows expect no intent.
  EXPECT_GT(intentAccuracy("intents_test.tsv", 55), 0.25);
}

}  // namespace
