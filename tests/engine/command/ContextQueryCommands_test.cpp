// The option and context query commands through ZOMEngine_Call on the real engine over a copy of
// the default data set: options by number and the core's option flags, word lookup, the tokens
// around the cursor and the reload of the dictionaries.
#include "engine/command/ContextQueryCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/command/KeyInputCommands.h"
#include "engine/core/EngineCreateSettings.h"
#include "support/CommandArgumentCases.h"
#include "support/DefaultDataEngine.h"

namespace {

constexpr uint32_t kOptionContextCandidates = 112;
constexpr uint8_t kWordToken = 1;
constexpr uint8_t kSpaceToken = 2;

class ContextQueryCommandsTest : public test::DefaultDataEngineTest {
 protected:
  // A failed ASSERT leaves this helper only, so the calling test would go on with the text it had
  // before.
  static void setText(const char16_t* text) {
    const ZOMContextRecord context = {0, text};
    ASSERT_EQ(call(ZOM_CMD_SET_CONTEXT_TEXT, &context), 0u);
  }
  // The command gets room for two values; the tests use the first one only.
  static uint64_t cursor() {
    uint64_t values[2] = {};
    EXPECT_EQ(call(kOpGetCursorPosition, values), 0u);
    return values[0];
  }
};

TEST_F(ContextQueryCommandsTest, OptionsAreSetAndReadByNumber) {
  // Writing both 0 and 1 makes sure that one round changes the option, whatever it held at the
  // start.
  for (const int32_t value : {0, 1}) {
    SCOPED_TRACE(value);
    int32_t in = value;
    ZOMOptionRequest set{kOptionContextCandidates, sizeof in, &in};
    EXPECT_EQ(call(kOpSetOptionValue, &set), 0u);
    // 7 is neither of the values written, so a read that fills nothing in is noticed.
    int32_t out = 7;
    ZOMOptionRequest get{kOptionContextCandidates, sizeof out, &out};
    EXPECT_EQ(call(kOpGetOptionValue, &get), 0u);
    EXPECT_EQ(out, value);
  }
  // The value 1 is valid, but the request gives a size of 2 bytes where 4 are expected, and the
  // size alone gets it refused.
  int16_t narrow = 1;
  ZOMOptionRequest wrongSize{kOptionContextCandidates, sizeof narrow, &narrow};
  EXPECT_EQ(call(kOpSetOptionValue, &wrongSize), kStatusContextQueryBadArgument);
}

TEST_F(ContextQueryCommandsTest, TheCoresOptionFlagsGoBothWays) {
  CoreOptionRecord record{};
  ASSERT_EQ(call(kOpGetOptionFlags, &record), 0u);
  const uint32_t before = record.flags;
  // Flipping the bit makes a real change whichever way it stood. The final check masks out the
  // other flags, so it says nothing about them.
  record.flags ^= kCoreOptionSaveProfile;
  ASSERT_EQ(call(kOpSetOptionFlags, &record), 0u);
  CoreOptionRecord after{};
  ASSERT_EQ(call(kOpGetOptionFlags, &after), 0u);
  EXPECT_EQ(after.flags & kCoreOptionSaveProfile,
            (before ^ kCoreOptionSaveProfile) & kCoreOptionSaveProfile);
}

TEST_F(ContextQueryCommandsTest, LookupGivesTheWordIdOrLeavesItAlone) {
  ZOMWordLookup known{u"the", 0};
  EXPECT_EQ(call(kOpLookupWordId, &known), 0u);
  EXPECT_NE(known.wordId, 0u);
  EXPECT_NE(known.wordId >> 24, 0xFFu);

  // The preset id shows that a failed lookup does not write to the record.
  ZOMWordLookup unknown{u"qzxqzxv", 0x12345678};
  const CommandStatus status = call(kOpLookupWordId, &unknown);
  // Only the upper half of the status is fixed. The lower half may be anything but 5, which keeps
  // an unknown word apart from that one code.
  EXPECT_EQ(status & 0xFFFF0000u, 0xC1180000u);
  EXPECT_NE(status, 0xC1180005u);
  EXPECT_EQ(unknown.wordId, 0x12345678u);

  ZOMWordLookup noText{nullptr, 5};
  EXPECT_EQ(call(kOpLookupWordId, &noText), kStatusContextQueryBadArgument);
}

TEST_F(ContextQueryCommandsTest, AnEmptyTokenGivesOnlyTheTerminator) {
  ZOMCurrentToken token{nullptr, 9};
  // With nothing typed the command still succeeds and hands over a buffer. The caller owns it and
  // releases it with std::free, not with ZOMEngine_FreeResult.
  ASSERT_EQ(call(kOpGetCurrentToken, &token), 0u);
  ASSERT_NE(token.text, nullptr);
  EXPECT_EQ(token.text[0], 0);
  std::free(token.text);
}

TEST_F(ContextQueryCommandsTest, TheTokenAtTheCursorIsCopiedWithItsKind) {
  // The letters go in one key at a time with no space after them, so the word is still the current
  // token when it is read.
  for (const char16_t key : std::u16string(u"good")) {
    const ZOMKeyRecord record = {key, 0, 0};
    ASSERT_EQ(call(ZOM_CMD_PROCESS_KEY, &record), 0u);
  }
  ZOMCurrentToken token{nullptr, 0};
  ASSERT_EQ(call(kOpGetCurrentToken, &token), 0u);
  ASSERT_NE(token.text, nullptr);
  EXPECT_EQ(std::u16string(token.text), u"good");
  EXPECT_EQ(token.kind, kWordToken);
  std::free(token.text);
}

TEST_F(ContextQueryCommandsTest, AutoCorrectionReachesTheCore) {
  int32_t editKind = 0;
  // The score starts at -1.0 to show that the command writes it. The edit kind is passed but not
  // checked.
  double score = -1.0;
  const ZOMAutoCorrectionRequest request{u"teh", 3, u"the", 3, &editKind, &score};
  EXPECT_EQ(call(kOpApplyAutoCorrection, &request), 0u);
  EXPECT_NE(score, -1.0);
  const ZOMAutoCorrectionRequest noTexts{nullptr, 0, nullptr, 0, nullptr, nullptr};
  EXPECT_EQ(call(kOpApplyAutoCorrection, &noTexts), kStatusContextQueryBadArgument);

  // The two texts point into the core's own buffers.
  static const char16_t kUntouched[] = u"untouched";
  const ZOMAutoCorrectionTextRequest text{u"teh", 3};
  ZOMAutoCorrectionTexts texts{kUntouched, kUntouched};
  EXPECT_EQ(call(kOpGetAutoCorrectionText, &text, &texts), 0u);
  EXPECT_NE(texts.first, kUntouched);
  EXPECT_NE(texts.second, kUntouched);
}

TEST_F(ContextQueryCommandsTest, ContextTokensComeInTextOrderAndTheCursorEndsAtTheStart) {
  setText(u"good morning");
  ZOMContextTokenList* list = nullptr;
  ASSERT_EQ(call(kOpGetContextTokens, &list), 0u);
  ASSERT_NE(list, nullptr);
  // Must be fatal, since the loop below reads three entries.
  ASSERT_EQ(list->count, 3u);
  const struct {
    std::u16string text;
    uint8_t kind;
  } expected[] = {{u"good", kWordToken}, {u" ", kSpaceToken}, {u"morning", kWordToken}};
  for (uint64_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::u16string(list->entries[i].text), expected[i].text);
    EXPECT_EQ(list->entries[i].length, expected[i].text.size());
    EXPECT_EQ(list->entries[i].kind, expected[i].kind);
  }
  freeContextTokenList(list);
  // Read after the listing, so this fixes where the command leaves the cursor.
  EXPECT_EQ(cursor(), 0u);
}

// The tokens follow the rules of the active language: English keeps an apostrophe inside a word,
// Korean, leading once English is switched off, never does.
TEST_F(ContextQueryCommandsTest, ContextTokensFollowTheActiveLanguage) {
  setText(u"don't");
  // English has to come first: the second round switches its dictionaries off, and nothing in this
  // test switches them on again. The text is set once and split anew in each round.
  for (const bool english : {true, false}) {
    SCOPED_TRACE(english);
    if (!english) {
      ZOMDictionaryListHandle handle{};
      ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), 0u);
      for (uint64_t i = 0; i < handle.count; ++i) {
        const char* tag = handle.entries[i].language.tag;
        // rfind with position 0 is a prefix test, so a longer tag that starts with en-US matches
        // as well. The null check comes first because a std::string must not be built from null.
        if (tag == nullptr || std::string(tag).rfind("en-US", 0) != 0) continue;
        // states runs parallel to entries, so the same index gives the state of the matched
        // dictionary. The change is made on a copy and sent as a list of one.
        ZOMDictionaryState state = handle.states[i];
        state.fieldMask = 1;
        state.enabled = 0;
        EXPECT_EQ(callWith(ZOM_CMD_SET_DICTIONARY_STATES, reinterpret_cast<uintptr_t>(&state), 1),
                  0u);
      }
      EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
    }
    ZOMContextTokenList* list = nullptr;
    ASSERT_EQ(call(kOpGetContextTokens, &list), 0u);
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> texts;
    // The texts are copied because the list is freed before they are compared.
    for (uint64_t i = 0; i < list->count; ++i) texts.emplace_back(list->entries[i].text);
    freeContextTokenList(list);
    const std::vector<std::u16string> expected =
        english ? std::vector<std::u16string>{u"don't"}
                : std::vector<std::u16string>{u"don", u"'", u"t"};
    EXPECT_EQ(texts, expected);
  }
}

TEST_F(ContextQueryCommandsTest, AnEmptyTextHasNoContextTokens) {
  ZOMContextTokenList* list = nullptr;
  ASSERT_EQ(call(kOpGetContextTokens, &list), 0u);
  // No tokens still means an allocated list, which the caller has to free like a full one.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 0u);
  freeContextTokenList(list);
}

TEST_F(ContextQueryCommandsTest, TheDictionariesReloadAndStillAnswer) {
  EXPECT_EQ(call(kOpReloadDictionaries), 0u);
  ZOMWordLookup known{u"the", 0};
  // Looks up a word because a successful status alone would not show that the dictionaries can be
  // searched again.
  EXPECT_EQ(call(kOpLookupWordId, &known), 0u);
}

TEST_F(ContextQueryCommandsTest, MissingRecordsAreRefused) {
  ZOMAutoCorrectionTexts texts{};
  const ZOMAutoCorrectionTextRequest request{u"teh", 3};
  // The correction-text command takes two records, so it has two rows, each with one record
  // missing and the other valid.
  test::expectEachRefused(
      {
          {"set option", kOpSetOptionValue, nullptr, nullptr},
          {"get option", kOpGetOptionValue, nullptr, nullptr},
          {"lookup", kOpLookupWordId, nullptr, nullptr},
          {"set flags", kOpSetOptionFlags, nullptr, nullptr},
          {"get flags", kOpGetOptionFlags, nullptr, nullptr},
          {"auto-correction", kOpApplyAutoCorrection, nullptr, nullptr},
          {"current token", kOpGetCurrentToken, nullptr, nullptr},
          {"context tokens", kOpGetContextTokens, nullptr, nullptr},
          {"correction text without request", kOpGetAutoCorrectionText, nullptr, &texts},
          {"correction text without texts", kOpGetAutoCorrectionText, &request, nullptr},
      },
      kStatusContextQueryBadArgument, [](uint32_t opcode, const void* first, const void* second) {
        return call(opcode, first, second);
      });
}

}  // namespace
