#include "corpus/HelpCorpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/HelpPageText.h"

namespace jacorpus {
namespace helpcorpustest {
namespace {

namespace fs = std::filesystem;

class HelpCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              ("help_corpus_" + std::string(
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void writePage(const std::string& path, const std::string& paragraphs) {
    fs::create_directories((folder_ / path).parent_path());
    std::ofstream(folder_ / path) << "<html><body>" << paragraphs << "</body></html>";
  }

  fs::path folder_;
};

// Pages go by the hash of their path; a counted sentence is in neither set, and a set sentence
// only once. A sentence of other text counted with the pages leaves the sets too.
TEST_F(HelpCorpusTest, SplitsPagesAndKeepsSetSentencesOnce) {
  writePage("shared/01/01010000.html", "<p>数えるページです。</p><p>共通の文があります。</p>");
  writePage("sbasic/guide/basic_2_python.html",
            "<p>共通の文があります。</p><p>開発の文があります。</p><p>両方の文があります。</p>");
  writePage("sbasic/python/python_handler.html",
            "<p>両方の文があります。</p><p>試験の文があります。</p>");
  HelpCorpus corpus;
  std::string error;
  ASSERT_TRUE(readHelpCorpus(folder_, helpPageSentences, &corpus, &error)) << error;
  EXPECT_EQ(corpus.pages, 3u);
  EXPECT_EQ(corpus.counted,
            (std::vector<std::string>{"数えるページです。", "共通の文があります。"}));
  EXPECT_EQ(corpus.development,
            (std::vector<std::string>{"開発の文があります。", "両方の文があります。"}));
  EXPECT_EQ(corpus.test, std::vector<std::string>{"試験の文があります。"});
  addCountedText(&corpus, {"両方の文があります。", "画面の文です。"});
  EXPECT_EQ(corpus.counted.size(), 4u);
  EXPECT_EQ(corpus.development, std::vector<std::string>{"開発の文があります。"});

  std::ostringstream log;
  ASSERT_TRUE(writeHelpCorpus(corpus, folder_ / "out", log, &error)) << error;
  std::string dev;
  ASSERT_TRUE(readTextFile(folder_ / "out" / "dev.txt", dev));
  EXPECT_EQ(dev, "開発の文があります。\n");
  EXPECT_FALSE(fs::exists(folder_ / "out" / "dev.txt.part"));
}

// Everyday text keeps a line unless it holds a phrase written for an evaluation (with more words
// or its punctuation around it) or is one of the sets' sentences; a sentence only holding one of
// the sets' sentences stays, and so do lines of a phrase's words apart.
TEST(LinesOutsideEvaluationTest, LeavesOutTheLinesAnEvaluationReaches) {
  const std::string text =
      "早くお風呂に入りなさい。\n\n今日は雨です。\n駅まで歩きます。\n"
      "今日は雨です。明日は晴れます。\nお風呂に早く入りなさい。\n";
  EXPECT_EQ(linesOutsideEvaluation(text, {"早くお風呂に入りなさい"}, {"今日は雨です。"}),
            (std::vector<std::string>{"駅まで歩きます。", "今日は雨です。明日は晴れます。",
                                      "お風呂に早く入りなさい。"}));
}

// An outside set: only the pages of its language, in the order of their names; every third block
// that holds a sentence goes to the test set with all its sentences, blocks without one do not
// count, and a sentence repeated later is left out.
TEST_F(HelpCorpusTest, SplitsAnOutsideSetByBlock) {
  std::ofstream(folder_ / "ch02.ja.html")
      << "<body><p>四つ目の段落です。</p><p>五つ目の段落です。二つ目の文もあります。</p>"
         "<p>六つ目の段落です。</p></body>";
  std::ofstream(folder_ / "ch01.ja.html")
      << "<body><p>最初の段落です。</p><p>English only.</p><p>二つ目の段落です。</p>"
         "<p>三つ目の段落です。</p><p>最初の段落です。</p></body>";
  std::ofstream(folder_ / "ch01.zh-tw.html") << "<body><p>別の言語のページです。</p></body>";
  HelpCorpus corpus;
  std::string error;
  ASSERT_TRUE(readOutsideSet(folder_, ".ja.html", manualPageText, textSentences, &corpus, &error))
      << error;
  EXPECT_EQ(corpus.pages, 2u);
  EXPECT_TRUE(corpus.counted.empty());
  EXPECT_EQ(corpus.development,
            (std::vector<std::string>{"最初の段落です。", "二つ目の段落です。",
                                      "四つ目の段落です。", "六つ目の段落です。"}));
  EXPECT_EQ(corpus.test, (std::vector<std::string>{"三つ目の段落です。", "五つ目の段落です。",
                                                   "二つ目の文もあります。"}));

  std::ostringstream log;
  ASSERT_TRUE(writeOutsideSet(corpus, folder_ / "out", log, &error)) << error;
  std::string test;
  ASSERT_TRUE(readTextFile(folder_ / "out" / "test.txt", test));
  EXPECT_EQ(test, "三つ目の段落です。\n五つ目の段落です。\n二つ目の文もあります。\n");
  EXPECT_FALSE(fs::exists(folder_ / "out" / "count.txt"));

  EXPECT_FALSE(readOutsideSet(folder_, ".ko.html", manualPageText, textSentences, &corpus, &error));
  EXPECT_NE(error.find("no .ko.html pages"), std::string::npos) << error;
}

TEST_F(HelpCorpusTest, RefusesAFolderWithoutPages) {
  HelpCorpus corpus;
  std::string error;
  EXPECT_FALSE(readHelpCorpus(folder_ / "missing", helpPageSentences, &corpus, &error));
  EXPECT_NE(error.find("cannot list"), std::string::npos) << error;
  std::ofstream(folder_ / "notes.txt") << "no pages";
  EXPECT_FALSE(readHelpCorpus(folder_, helpPageSentences, &corpus, &error));
  EXPECT_NE(error.find("no .html pages"), std::string::npos) << error;
}

TEST_F(HelpCorpusTest, AFailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(writeTextAside(folder_ / "set.txt", "old\n"));
  fs::create_directories(folder_ / "set.txt.part" / "blocked");  // the aside file cannot be made
  EXPECT_FALSE(writeTextAside(folder_ / "set.txt", "new\n"));
  std::string text;
  ASSERT_TRUE(readTextFile(folder_ / "set.txt", text));
  EXPECT_EQ(text, "old\n");
}

TEST_F(HelpCorpusTest, AFailedRenameFailsTheWrite) {
  fs::create_directories(folder_ / "set.txt" / "held");  // nothing can be renamed over it
  EXPECT_FALSE(writeTextAside(folder_ / "set.txt", "new\n"));
  EXPECT_TRUE(fs::is_directory(folder_ / "set.txt" / "held"));
  EXPECT_FALSE(fs::exists(folder_ / "set.txt.part"));
}

}  // namespace
}  // namespace helpcorpustest
}  // namespace jacorpus
