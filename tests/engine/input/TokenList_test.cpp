/*
 * Exercises the token list by linking and unlinking nodes at both ends and in the middle,
 * releasing nodes that do and do not live on the heap, and taking the text out as dump lines,
 * trace output or a collected string. The tests hand their tokens to a list and do not delete
 * them. Where output matters, a TraceRecorder catches it so that it can be compared whole.
 */
#include "input/TokenList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TraceOutput.h"
#include "support/TokenListChecks.h"
#include "support/TraceRecorder.h"

namespace {

Token* newToken(uint8_t kind, const std::u16string& text) {
  auto* token = new Token;
  token->assign(kind, text.data(), text.size());
  return token;
}

using test::TraceRecorder;

TEST(TokenListTest, LinksKeepTheInvariantsAtBothEnds) {
  TokenList list;
  ASSERT_TRUE(list.appendToken(newToken(kTokenWord, u"c")));
  ASSERT_TRUE(list.prependToken(newToken(kTokenWord, u"a")));
  TokenNode* c = list.lastNode();
  // c is the fixed point: b goes before it and d after it. A null node stands for the far end, so
  // "before null" puts e last and "after null" puts 0 first, which gives 0abcde.
  ASSERT_NE(list.insertTokenBefore(c, newToken(kTokenWord, u"b")), nullptr);
  ASSERT_NE(list.insertTokenAfter(c, newToken(kTokenWord, u"d")), nullptr);
  ASSERT_NE(list.insertTokenBefore(nullptr, newToken(kTokenWord, u"e")), nullptr) << "appends";
  ASSERT_NE(list.insertTokenAfter(nullptr, newToken(kTokenWord, u"0")), nullptr) << "prepends";
  EXPECT_EQ(textmodel::listProblem(list), "");
  EXPECT_EQ(textmodel::text(list), u"0abcde");
  EXPECT_FALSE(list.appendNode(nullptr));
  EXPECT_FALSE(list.removeNode(nullptr));

  // nodeAt walks from the nearer end; count is beyond the list.
  for (uint64_t i = 0; i < list.count(); ++i) {
    ASSERT_NE(list.nodeAt(i), nullptr);
    EXPECT_EQ(textmodel::text(*list.nodeAt(i)->token()), std::u16string(1, u"0abcde"[i]));
  }
  EXPECT_EQ(list.nodeAt(list.count()), nullptr);

  EXPECT_TRUE(list.removeFirst());
  EXPECT_TRUE(list.removeLast());
  // c still points into the list here, as only 0 and e have gone. Unlinking it from the middle of
  // abcd must join b to d.
  EXPECT_TRUE(list.removeNode(c));
  EXPECT_EQ(textmodel::text(list), u"abd");
  EXPECT_EQ(textmodel::listProblem(list), "");
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.count(), 0u);
  EXPECT_FALSE(list.removeFirst());
}

TEST(TokenListTest, PooledNodesSurviveTheirReleaseUnlessTheyCameFromTheHeap) {
  // Declared outside the inner block so that it outlives the list. With heap flag 0 the release
  // may only clear it, because deleting an object on the stack is undefined behaviour.
  PooledTokenNode pooled;
  pooled.setHeapFlag(0);
  pooled.embedded().assign(kTokenWord, u"kept", 4);
  pooled.embedded().setWordId(7);
  {
    TokenList list;
    list.appendNode(&pooled);
    list.appendNode(new PooledKeyedTokenNode);  // heap flag 1: deleted by its release
  }
  EXPECT_EQ(pooled.token(), &pooled.embedded());
  EXPECT_EQ(pooled.embedded().kind(), kTokenCleared);
  EXPECT_FALSE(pooled.embedded().hasText());
  EXPECT_EQ(pooled.embedded().wordId(), 0u);
  EXPECT_EQ(pooled.embedded().textCapacity(), 4u) << "the room stays for the next use";
}

TEST(TokenListTest, DumpWritesOneEscapedLinePerTokenOrNull) {
  TokenList list;
  {
    TraceRecorder trace;
    EXPECT_EQ(list.dump(), kResultSuccess);
    EXPECT_EQ(trace.text(), "{NULL}\n");
  }
  list.appendToken(newToken(kTokenWord, u"don't"));
  list.appendToken(newToken(kTokenSpace, u"\t\u2028"));
  list.firstNode()->token()->setWordId(0x0100002A);
  {
    TraceRecorder trace;
    EXPECT_EQ(list.dump(), kResultSuccess);
    // L is the stored length, T the kind and D the word id in hex. The tab and U+2028 count as one
    // unit each, hence L02, although they print as {T} and {LS}.
    EXPECT_EQ(trace.text(), "{L05 T01 D0100002A |don't|}\n{L02 T02 D00000000 |{T}{LS}|}\n");
  }
  setTracePrinter(nullptr, nullptr);
  EXPECT_EQ(list.dump(), kResultNoHandler);
  EXPECT_EQ(list.writeText(true, kTokenLineBreak), kResultNoHandler);
  // Selects a sink again, so that later tests do not inherit the null printer set above.
  selectTraceSink(kTraceSinkOutput);
}

TEST(TokenListTest, DumpCutsTheTextAt299Units) {
  TokenList list;
  // The text has 297 + 2 = 299 units. L reports this stored length, not the printed one, and the y
  // is dropped along with the line feed before it.
  list.appendToken(newToken(kTokenWord, std::u16string(297, u'x') + u"\ny"));
  list.appendToken(newToken(kTokenWord, std::u16string(400, u'z')));
  TraceRecorder trace;
  ASSERT_EQ(list.dump(), kResultSuccess);
  // 297 units, then "{N}" does not fit whole in the two units left.
  const std::string first = "{L299 T01 D00000000 |" + std::string(297, 'x') + "|}\n";
  const std::string second = "{L400 T01 D00000000 |" + std::string(299, 'z') + "|}\n";
  EXPECT_EQ(trace.text(), first + second);
}

TEST(TokenListTest, CollectTextStopsBeforeTheStopNodeAndExpandsOneKind) {
  TokenList list;
  list.appendToken(newToken(kTokenWord, u"a\u2028"));
  list.appendToken(newToken(kTokenLineBreak, u"\u2028"));
  list.appendToken(newToken(kTokenWord, u"b"));
  WideString out(u"old");
  // Stopping at the first node collects nothing, yet "old" must be gone: the output is emptied
  // even then.
  EXPECT_EQ(list.collectText(&out, true, kTokenLineBreak, list.firstNode()), kResultSuccess);
  EXPECT_EQ(out.length(), 0u);
  EXPECT_EQ(list.collectText(&out, true, kTokenLineBreak, nullptr), kResultSuccess);
  // Just the token of the requested kind is expanded. The U+2028 inside the word token stays as it
  // is, while the one in the line break token becomes CR LF.
  EXPECT_EQ(std::u16string(out.data(), out.length()), u"a\u2028\r\nb");
  EXPECT_EQ(list.collectText(&out, false, kTokenLineBreak, list.lastNode()), kResultSuccess);
  EXPECT_EQ(std::u16string(out.data(), out.length()), u"a\u2028\u2028");

  TraceRecorder trace;
  EXPECT_EQ(list.writeText(true, kTokenLineBreak), kResultSuccess);
  EXPECT_EQ(trace.text(), "a\xE2\x80\xA8\r\nb");
}

}  // namespace
