// The text scanning routines over a real TextScanner: chunks and their normalisation, link
// shortening and the collection of words that mix letters and digits.
#include "engine/command/TextScanning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountedWordList.h"
#include "WideString.h"
#include "input/TextScanner.h"
#include "input/Tokenizer.h"
#include "support/AllocationCounter.h"
#include "support/TokenListChecks.h"

namespace {

// U+2029, which stands in a chunk for a CR LF pair, an LF or a U+2028 of the source text.
constexpr char16_t kPS = 0x2029;

class TextScanningTest : public testing::Test {
 protected:
  // The scanner's token list gets its tokenizer before the reset, so each test starts from an
  // empty scanner that is ready to take text.
  TextScanningTest() {
    scanner_.inputTokenList().setTokenizer(&tokenizer_);
    scanner_.reset();
  }
  // The texts of the chunks the scanner takes from text one after another.
  std::vector<std::u16string> chunks(const std::u16string& text, uint32_t flags = 0) {
    std::vector<std::u16string> taken;
    const char16_t* position = text.data();
    const char16_t* end = text.data() + text.size();
    // feedTextChunk moves position past what it took, so the loop needs no arithmetic of its own;
    // the text list is read after each call, since the next chunk replaces it.
    while (position < end) {
      const char16_t* before = position;
      EXPECT_EQ(feedTextChunk(&scanner_, &position, end, kScanChunkLimit, flags), 0u);
      // A call that takes nothing would otherwise repeat forever, as position would never reach
      // end.
      if (position == before) break;
      taken.push_back(textmodel::text(scanner_.inputTokenList()));
    }
    return taken;
  }
  // Adds each word once, so a list filled here holds count 1 for distinct words.
  static void fill(CountedWordList* list, const std::vector<std::u16string>& words) {
    for (const std::u16string& word : words) {
      WideString text;
      EXPECT_TRUE(text.assign(word.data(), word.size()));
      EXPECT_EQ(list->addOrCount(text), kResultSuccess);
    }
  }
  // Reads the entries by index, so the result keeps the list's own order and a test can check
  // order as well as content.
  static std::vector<std::u16string> entries(const CountedWordList& list) {
    std::vector<std::u16string> words;
    WideString word;
    uint64_t count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list.getEntry(i, &word, &count), kResultSuccess);
      words.emplace_back(word.data(), word.length());
    }
    return words;
  }

  // Declared before scanner_, whose token list is given its address, so it is destroyed after the
  // scanner.
  Tokenizer tokenizer_;
  TextScanner scanner_{nullptr};
};

// Words and spaces, five units a word, with a line feed at break (when given).
std::u16string longText(size_t length, size_t lineBreakAt = SIZE_MAX) {
  std::u16string text;
  while (text.size() < length) text += u"word ";
  // Cuts off what the last "word " added beyond length: a length of 7 builds 10 units and keeps
  // "word wo".
  text.resize(length);
  if (lineBreakAt < length) text[lineBreakAt] = u'\n';
  return text;
}

TEST_F(TextScanningTest, ChunksEndAfterALineBreakPastTheLimit) {
  // The break at index 4100 lies past the limit and belongs to the first chunk: indexes 0 to 4100
  // make 4101 units, and 5000 - 4101 leaves 899 for the second.
  const std::vector<std::u16string> split = chunks(longText(5000, 4100));
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].size(), 4101u);
  EXPECT_EQ(split[0].back(), kPS);
  EXPECT_EQ(split[1].size(), 899u);

  const std::vector<std::u16string> whole = chunks(longText(5000));
  ASSERT_EQ(whole.size(), 1u) << "a text without line breaks is one chunk";
  EXPECT_EQ(whole[0].size(), 5000u);

  // Past the limit this text has no further break, so the chunk runs on to the end of the text.
  const std::vector<std::u16string> early = chunks(longText(5000, 100));
  ASSERT_EQ(early.size(), 1u) << "a line break before the limit does not end the chunk";
}

TEST_F(TextScanningTest, ChunksNormaliseLineBreaksAndTheAskedClasses) {
  struct Case {
    const char* name;
    std::u16string text;
    uint32_t flags;
    std::u16string chunk;
  };
  // CR LF shrinks to one unit while a CR without LF stays as it is. Flag value 4 turns U+2019 into
  // a plain apostrophe; with 0 it passes through unchanged.
  const Case cases[] = {
      {"CR LF is one line break", u"a\r\nb", 0, {u'a', kPS, u'b'}},
      {"a lone CR is kept", u"a\rb", 0, u"a\rb"},
      {"LF and U+2028 are line breaks", u"a\nb\u2028c", 0, {u'a', kPS, u'b', kPS, u'c'}},
      {"apostrophes only when asked", u"it\u2019s", 0, u"it\u2019s"},
      {"apostrophes when asked", u"it\u2019s", 4, u"it's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::u16string> got = chunks(c.text, c.flags);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.chunk);
  }
}

TEST_F(TextScanningTest, AScannerThatRefusesTextFailsTheChunk) {
  const std::u16string text = u"abc1 def";
  CommandStatus status = 0;
  {
    // Allocations fail only while the counter lives, so the status is compared after this block,
    // where the test itself can allocate again.
    alloccount::AllocationCounter counter;
    counter.failEngineAllocationsAfter(0);
    const char16_t* position = text.data();
    status = feedTextChunk(&scanner_, &position, text.data() + text.size(), kScanChunkLimit, 0);
    // An unmoved position is also what ends the loop in chunks() when a call fails.
    EXPECT_EQ(position, text.data()) << "nothing was taken";
  }
  EXPECT_EQ(status, statusFromResult(kTextScanningModule, kResultOutOfMemory));

  CountedWordList words;
  {
    alloccount::AllocationCounter counter;
    counter.failEngineAllocationsAfter(0);
    status = collectMixedWords(text.data(), text.size(), nullptr, &scanner_, &words);
  }
  EXPECT_EQ(status, statusFromResult(kTextScanningModule, kResultOutOfMemory))
      << "the failed chunk's status, not success";
  // The failure comes before any word is taken, so the caller's list stays empty.
  EXPECT_EQ(words.size(), 0u);
}

TEST_F(TextScanningTest, LinkWords) {
  CountedWordList sites;
  fill(&sites, {u"example.org"});
  struct Case {
    std::u16string word;
    bool link;
    std::u16string shortened;
  };
  const Case cases[] = {
      {u"www.", false, u"www."},
      {u"WWW.Example.com/page", true, u"WWW.Example.com"},
      {u"http://", false, u""},
      {u"http://host.net/a/b", true, u"host.net"},
      {u"HTTP://www.host.net", true, u"www.host.net"},
      {u"example.org/docs/x", true, u"example.org"},
      {u"example.org", false, u"example.org"},
      {u"other.org/docs", false, u"other.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(textmodel::toUtf8(c.word.data(), c.word.size()));
    EXPECT_EQ(isLinkWord(c.word.data(), c.word.size(), &sites), c.link);
    WideString word;
    ASSERT_TRUE(word.assign(c.word.data(), c.word.size()));
    // shortenLink does not ask whether the word is a link: "other.org/docs" is none here and still
    // loses its path.
    shortenLink(&word);
    EXPECT_EQ(std::u16string(word.data() != nullptr ? word.data() : u"", word.length()),
              c.shortened);
  }
  // Without a site list only the prefixes can make a link.
  EXPECT_FALSE(isLinkWord(u"example.org/x", 13, nullptr));
}

TEST_F(TextScanningTest, ShortenLinksKeepsEverythingButTheLinksPaths) {
  CountedWordList sites;
  fill(&sites, {u"example.org"});
  const std::u16string text = u"see http://a.b/c and\r\n example.org/p  www.x.y/z/w. end";
  // One unit longer than the text and filled with '#', so a unit written past the reported length
  // shows up.
  std::vector<char16_t> output(text.size() + 1, u'#');
  uint64_t length = 0;
  EXPECT_EQ(shortenLinks(text.data(), text.size(), output.data(), output.size(), &length, &sites),
            0u);
  // A link runs to the next white space, so the full stop after "/z/w" goes with the path. The CR
  // LF and the double space are copied unchanged.
  EXPECT_EQ(std::u16string(output.data(), length), u"see a.b and\r\n example.org  www.x.y end");
  EXPECT_EQ(output[length], u'#') << "no terminator";
}

TEST_F(TextScanningTest, MixedWordsSeenOnceAreCollected) {
  EXPECT_TRUE(mixesLettersAndDigits(u"a1", 2));
  EXPECT_TRUE(mixesLettersAndDigits(u"1a", 2));
  EXPECT_FALSE(mixesLettersAndDigits(u"123", 3));
  EXPECT_FALSE(mixesLettersAndDigits(u"abc", 3));
  EXPECT_FALSE(mixesLettersAndDigits(u"", 0));

  CountedWordList words;
  fill(&words, {u"site.org"});
  const std::u16string text = u"mp3 files and r2d2 robots\nmore mp3 here, b4 noon 42 times";
  EXPECT_EQ(collectMixedWords(text.data(), text.size(), nullptr, &scanner_, &words), 0u);
  // "mp3" occurs twice and is dropped, and "42" has no letter. The words found are appended behind
  // "site.org", which was in the list before the call.
  EXPECT_EQ(entries(words), (std::vector<std::u16string>{u"site.org", u"r2d2", u"b4"}));
  EXPECT_EQ(scanner_.textLength(), 0u) << "the scanner is left reset";
}

}  // namespace
