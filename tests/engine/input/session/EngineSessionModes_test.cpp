/*
 * Checks what a change of input mode does to a session, and how a kana before the cursor is
 * replaced in place. A change drops the keys typed so far and, for a Japanese mode, fills the kana
 * and bracket tables that nextKanaVariant and the bracket lookups depend on. The tests therefore
 * set the mode first and type afterwards. Typing is done by typeKeys, which writes the session's
 * input record directly and so must leave the buffer, both texts, the lengths and the cursors in
 * agreement.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SessionFixture.h"

namespace {

using EngineSessionModesTest = sessiontest::SessionFixture;

// Keys typed in a conversion mode: the key buffer, the key text and the composition hold them,
// both cursors after them.
void typeKeys(EngineSession* session, const std::u16string& keys) {
  InputRecord& input = session->input();
  // Copies without a length check and adds no terminator, so the keys have to fit keyBuffer; the
  // callers pass one or two.
  std::memcpy(input.keyBuffer, keys.data(), keys.size() * sizeof(char16_t));
  // A failing ASSERT returns from this helper only, before the counts and cursors below are set;
  // the calling test runs on.
  ASSERT_TRUE(input.keyText.assign(keys.data(), keys.size()));
  ASSERT_TRUE(input.compositionText.assign(keys.data(), keys.size()));
  input.keyCount = input.keyCursor = keys.size();
  input.compositionLength = input.compositionCursor = keys.size();
}

using sessiontest::text;

TEST_F(EngineSessionModesTest, ASwitchDropsAHalfTypedComposition) {
  auto session = makeSession();
  typeKeys(session.get(), u"ㄅㄆ");
  InputRecord& input = session->input();
  // These fields are given values a fresh record would not have, so the expectations below can
  // tell a reset from a field that was not touched.
  input.selectedSegment = 1;
  input.commitCount = 2;
  ASSERT_TRUE(input.committedText.assign(u"x", 1));
  script_.results["setInputMode 4"] = 23;

  EXPECT_EQ(session->setInputMode(4), 23) << "the core's answer, whatever it is";
  EXPECT_EQ(session->compositionMode(), 4u);
  EXPECT_EQ(session->getCompositionState(), kCompositionEmptied)
      << "the drop deletes the keys, which leaves the composition emptied";
  EXPECT_EQ(input.keyCount, 0u);
  EXPECT_EQ(input.keyCursor, 0u);
  EXPECT_EQ(input.compositionCursor, 0u);
  EXPECT_EQ(input.keyBuffer[0], 0);
  EXPECT_EQ(input.keyBuffer[1], 0);
  EXPECT_EQ(input.selectedSegment, -1);
  EXPECT_EQ(input.commitCount, 0u);
  EXPECT_TRUE(input.compositionText.isEmpty());
  EXPECT_TRUE(input.committedText.isEmpty());
  EXPECT_TRUE(session->kanaVariantsMissing()) << "no tables outside the Japanese modes";
  // The core hears of the new mode last, once the old composition is gone.
  EXPECT_EQ(script_.calls.back(), "setInputMode 4");
  EXPECT_EQ(script_.count("setInputMode 4"), 1);
}

TEST_F(EngineSessionModesTest, TheJapaneseTablesAreFilledOnceAndKept) {
  struct Case {
    const char* name;
    std::vector<uint32_t> modes;
    size_t kana;
    size_t brackets;
  };
  // Kana mode twice gives 65 and 17 entries rather than double, and the alphabetic mode that
  // follows does not empty the tables.
  const Case cases[] = {
      {"alphabetic only", {1}, 0, 0},
      {"kana twice, then alphabetic", {256, 256, 1}, 65, 17},
      {"the service's Japanese mode", {1024}, 65, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = makeSession();
    for (uint32_t mode : c.modes) session->setInputMode(mode);
    EXPECT_EQ(session->compositionMode(), c.modes.back()) << "kept as set";
    EXPECT_EQ(session->kanaVariantsTable().size(), c.kana);
    EXPECT_EQ(session->bracketPairs().size(), c.brackets);
  }
  auto session = makeSession();
  session->setInputMode(512);
  // The pairs lead from the opening bracket to the closing one: 「 is 0x300C and 」 is 0x300D.
  EXPECT_EQ(session->bracketPairs().at(0x300C), 0x300D);
  EXPECT_EQ(session->bracketPairs().at(u'('), u')');
}

// Segments past the twentieth are cleared only in the Japanese modes, where 1024 counts as one.
TEST_F(EngineSessionModesTest, TheServicesJapaneseModeClearsSegmentsAsRomaji) {
  for (uint32_t mode : {1u, 512u, 1024u}) {
    SCOPED_TRACE(mode);
    auto session = makeSession();
    session->setInputMode(mode);
    SegmentArray& segments = session->input().segments;
    // One segment on either side of the twentieth: 10 is cleared in all three modes, while 30
    // keeps its flag in mode 1.
    segments.segment[30].flag = 1;
    segments.segment[10].flag = 1;
    session->clearSegments();
    EXPECT_EQ(segments.segment[10].flag, 0);
    EXPECT_EQ(segments.segment[30].flag, mode == 1 ? 1 : 0);
  }
}

TEST_F(EngineSessionModesTest, VoicedSoundMarkCyclesTheKanaBeforeTheCursor) {
  struct Case {
    std::u16string typed;
    std::u16string after;  // the character after each press
  };
  // Three presses walk the whole ring and end on the typed character: は becomes ば, then ぱ, then は
  // again. A character without variants is its own successor, so it is replaced by itself.
  const Case cases[] = {
      {u"は", u"ばぱは"},
      {u"つ", u"っづつ"},
      {u"ハ", u"ハハハ"},  // katakana have no variants
      {u"a", u"aaa"},
  };
  for (const Case& c : cases) {
    auto session = makeSession();
    session->setInputMode(256);
    // The "x" in front puts the kana at index 1, which separates a correct index from a default 0
    // and shows that the neighbour is left alone.
    typeKeys(session.get(), u"x" + c.typed);
    for (char16_t expected : c.after) {
      const uint64_t at = session->input().keyCursor - 1;
      uint64_t index = 99;
      const char16_t variant = session->nextKanaVariant(session->input().keyBuffer[at]);
      EXPECT_EQ(session->replaceKeyBeforeCursor(&index, variant), variant);
      EXPECT_EQ(index, 1u);
      EXPECT_EQ(session->input().keyBuffer[1], expected);
      EXPECT_EQ(text(session->input().keyText), std::u16string(u"x") + expected);
      EXPECT_EQ(text(session->input().compositionText), std::u16string(u"x") + expected);
    }
  }
}

TEST_F(EngineSessionModesTest, ReplacingBeforeTheStartWritesNothing) {
  auto session = makeSession();
  session->setInputMode(256);
  typeKeys(session.get(), u"か");
  session->input().keyCursor = 0;
  session->input().compositionCursor = 0;
  script_.calls.clear();
  // 99 is no valid position here, so the 0 below must have been written by the call.
  uint64_t index = 99;
  EXPECT_EQ(session->replaceKeyBeforeCursor(&index, u'が'), u'が');
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(session->input().keyBuffer[0], u'か');
  EXPECT_EQ(text(session->input().compositionText), u"か");
  // Although no key changes, the core is still told to reset its request state.
  EXPECT_EQ(script_.calls, std::vector<std::string>{"resetRequestState"});
}

}  // namespace
