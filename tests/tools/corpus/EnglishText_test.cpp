/*
 * Checks how English text becomes counts of neighbouring words. Plain text or a help page is cut
 * into sentences, a sentence is split into chains of lower-case words, and pairs are counted
 * inside a chain only. The counts add up over the sentences given to one SequenceCounts and are
 * then written as a table.
 */
#include "corpus/EnglishText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace encorpus {
namespace {

using Chains = std::vector<std::vector<std::string>>;

// Cut at line ends and after . ! ? before a space; kept with three words or more.
TEST(EnglishSentences, CutsAtSentenceEndsBeforeASpace) {
  const std::string text =
      "Open the file. Is it saved? Yes it is!\n"
      "Two words.\n"
      "Version 7.4 of the suite, see www.example.org for more\n"
      "  spaces around the sentence  \n";
  const std::vector<std::string> expected = {
      "Open the file.", "Is it saved?", "Yes it is!",
      "Version 7.4 of the suite, see www.example.org for more", "spaces around the sentence"};
  EXPECT_EQ(englishSentences(text), expected);
}

TEST(EnglishSentences, ReadsTheDisplayAreaOfAHelpPage) {
  std::ifstream in(std::string(CORPUS_FIXTURE_DIR) + "/help_page_en.html", std::ios::binary);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A fixture that cannot be opened reads as empty, so the test stops here.
  ASSERT_FALSE(html.empty());
  const std::vector<std::string> expected = {
      "To open the search bar, press Ctrl+F.", "Don\u2019t close the dialog!", "Is it open?",
      "Choose Tools - Options.", "Press F5 to start the 3rd show of the slides."};
  EXPECT_EQ(helpPageEnglishSentences(html), expected);
}

// Words split as the English text context splits typed text: apostrophes and hyphens between
// letters join, other characters end the chain, letters glued to digits are no word.
TEST(EnglishWordChains, SplitsLikeTheTextContext) {
  // A dropped word still ends its chain: F5 parts "press" from "to". A no-break space joins words
  // as a plain one does, and the curly apostrophe comes out straight.
  const struct {
    const char* sentence;
    Chains chains;
  } cases[] = {
      {"The Cat sat.", {{"the", "cat", "sat"}}},
      {"Don't stop, it\u2019s a built-in tool", {{"don't", "stop"}, {"it's", "a", "built-in", "tool"}}},
      {"rock 'n' roll", {{"rock"}, {"n"}, {"roll"}}},
      {"Press F5 to start the 3rd show", {{"press"}, {"to", "start", "the"}, {"show"}}},
      {"Choose Tools - Options (the menu)", {{"choose", "tools"}, {"options"}, {"the", "menu"}}},
      {"a\u00A0word and caf\u00E9 here", {{"a", "word", "and"}, {"here"}}},
      {"trailing hyphen- and 'quote'", {{"trailing", "hyphen"}, {"and"}, {"quote"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(wordChains(c.sentence), c.chains) << c.sentence;
}

TEST(EnglishSequenceCounts, CountsPairsWithinChains) {
  SequenceCounts counts;
  counts.addSentence("You can open the file.");
  counts.addSentence("You can close the file, you can.");
  EXPECT_EQ(counts.pairs.at("you can"), 3u);
  EXPECT_EQ(counts.pairs.at("the file"), 2u);
  EXPECT_EQ(counts.pairs.count("file you"), 0u) << "no pair spans a comma";
  // Without a second argument, pairs seen once are left out; with 1 they are listed. Rows go by
  // text, not count: "the file" with 2 precedes "you can" with 3.
  EXPECT_EQ(sequenceTable(counts.pairs), "the\tfile\t2\nyou\tcan\t3\n");
  EXPECT_EQ(sequenceTable(counts.pairs, 1),
            "can\tclose\t1\ncan\topen\t1\nclose\tthe\t1\nopen\tthe\t1\nthe\tfile\t2\n"
            "you\tcan\t3\n");
}

}  // namespace
}  // namespace encorpus
