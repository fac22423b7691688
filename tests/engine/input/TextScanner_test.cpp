/*
 * Takes one scanner through its life: refused without a tokenizer, wired up, filled, marked,
 * rebuilt into a context, extended by one character and reset.
 */
#include "input/TextScanner.h"

#include <gtest/gtest.h>

#include <string>

#include "support/DefaultLocaleData.h"
#include "support/TokenListChecks.h"

namespace {

TEST(TextScannerTest, ReadsTheWordsOfAWholeText) {
  Tokenizer tokenizer;
  TextScanner scanner(nullptr);
  EXPECT_EQ(scanner.addText(u"x", 1), 18) << "no tokenizer yet";
  scanner.inputTokenList().setTokenizer(&tokenizer);
  scanner.textContext().setLocaleRegistry(&textmodel::defaultLocales());
  scanner.reset();

  const std::u16string text = u"Don't stop. Go on";
  ASSERT_EQ(scanner.addText(text.data(), text.size()), kResultSuccess);
  EXPECT_EQ(scanner.textLength(), text.size());
  ASSERT_EQ(scanner.markWholeText(), kResultSuccess);
  TextContext& context = scanner.textContext();
  context.exchangeOption(kContextOptionLearning);
  ASSERT_EQ(context.rebuild(nullptr, false), kResultSuccess);
  EXPECT_EQ(textmodel::picture(context), "Don't/1 ' '/2 stop/1 ./6 ' '/2 Go/1 ' '/2 on/1");
  EXPECT_EQ(context.sequence(), &scanner);

  // The character has to show in the token list at once, with no second markWholeText or rebuild.
  ASSERT_EQ(scanner.addCharacter(u'!'), kResultSuccess);
  EXPECT_EQ(textmodel::text(scanner.inputTokenList()), text + u"!");
  scanner.reset();
  EXPECT_EQ(scanner.textLength(), 0u);
  // context is a reference to the scanner's own context, so it sees the scanner's reset.
  EXPECT_TRUE(context.isEmpty());
  EXPECT_EQ(scanner.start(), kInputUnset);
}

}  // namespace
