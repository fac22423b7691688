#include "corpus/HelpPageText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jacorpus {
namespace {

std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(CORPUS_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The display area only; the Windows/Linux key of a switch, not the Mac one; no program text,
// script or keywords; entities decoded; one sentence per block, cut after 。！？; sentences with
// fewer than three hiragana dropped.
TEST(HelpPageText, TakesTheSentencesOfTheDisplayArea) {
  const std::string page = readFixture("help_page.html");
  ASSERT_FALSE(page.empty());
  const std::vector<std::string> expected = {
      "ページの見出しです",
      "検索バーを開くには コントロールキーを押します。",
      "二つ目の文です！",
      "三つ目はどうですか？",
      "A & B <C> と \"D\" あいうえお。",
      "表のセルにある文",
      "隣のセルにある文",
      "改行の後にある文",
      "かなの文。",
  };  // "短い文" and "ABCです。" hold fewer than three hiragana.
  EXPECT_EQ(helpPageSentences(page), expected);
}

TEST(HelpPageText, ReadsTheWholePageWithoutADisplayArea) {
  EXPECT_EQ(helpPageSentences("<html><body><p>これはページです。</p></body></html>"),
            std::vector<std::string>{"これはページです。"});
}

TEST(HelpPageText, KeepsSwitchTextOutsideTheAlternatives) {
  // An application switch without a "default" alternative leaves only the text around it.
  const std::string html =
      "<p>メニュー<span class=\"switchinline\"><span id=\"WRITERtext_1\" class=\"WRITER\">"
      "書式の</span></span>オプションを選びます。</p>";
  EXPECT_EQ(helpPageSentences(html), std::vector<std::string>{"メニューオプションを選びます。"});
}

// A DocBook manual's page: its body without navigation, table of contents or listings; inline
// program text stays, so that a command ends the phrase around it instead of joining it.
TEST(ManualPageText, KeepsInlineCodeAndDropsNavigation) {
  const std::string html =
      "<html><head><title>第2章 パッケージ管理のこと</title></head><body>"
      "<div class=\"navheader\"><table><tr><th>第2章 パッケージ管理のこと</th></tr></table></div>"
      "<div class=\"chapter\"><div class=\"toc\"><dl class=\"toc\"><dt><span class=\"section\">"
      "<a href=\"#a\">2.1. 基本的なパッケージの操作について</a></span></dt></dl></div>"
      "<p>本章はコード名 <code class=\"literal\">bookworm</code> を前提にしています。</p>"
      "<pre class=\"screen\">$ これはコマンドの例です</pre>"
      "<p>次のように入力します。</p></div>"
      "<div class=\"navfooter\"><p>目次に戻ってください。</p></div></body></html>";
  EXPECT_EQ(textSentences(manualPageText(html)),
            (std::vector<std::string>{"本章はコード名 bookworm を前提にしています。",
                                      "次のように入力します。"}));
}

TEST(CorpusSplit, SplitsPagesByTheHashOfTheirPath) {
  EXPECT_EQ(fnv1a32(""), 0x811c9dc5u);
  EXPECT_EQ(fnv1a32("a"), 0xe40c292cu);
  EXPECT_EQ(fnv1a32("shared/01/01010000.html"), 0xabe2bccau);
  const struct {
    const char* path;
    CorpusPart part;
  } cases[] = {
      {"shared/01/01010000.html", CorpusPart::kCounted},
      {"sbasic/python/python_handler.html", CorpusPart::kTest},
      {"sbasic/guide/basic_2_python.html", CorpusPart::kDevelopment},
  };
  for (const auto& c : cases) EXPECT_EQ(corpusPartOf(c.path), c.part) << c.path;
}

}  // namespace
}  // namespace jacorpus
