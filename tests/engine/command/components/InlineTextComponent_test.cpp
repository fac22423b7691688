// The inline text component over a scripted session whose input side is held in plain strings:
// the snapshot it splits, the input-mode record it stores and applies, its buffer texts and its
// revision.
#include "engine/command/components/InlineTextComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "support/FakeSessionInput.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Shows a null pointer as "(null)", so the cases can tell an absent part from an empty one. The
// length is passed because a part may end in the middle of a longer text.
std::u16string text(const char16_t* units, uint64_t length) {
  return units != nullptr ? std::u16string(units, length) : std::u16string(u"(null)");
}

class InlineTextComponentTest : public ::testing::Test {
 protected:
  InlineTextComponentTest()
      : services_(&script_), framework_((dir_.path().string() + "/").c_str(), false) {
    // The folder must be ready before SetUp() initialises the framework, and the script gets its
    // input side before then too.
    test::prepareEngineDataFolder(dir_.path());
    script_.input = &input_;
  }
  // Runs before the members are destroyed, so the framework still exists when the engine state is
  // reset.
  ~InlineTextComponentTest() override { resetEngineState(); }
  // Initialising here and not in the constructor allows ASSERT, which returns from the function
  // and cannot be used in a constructor.
  void SetUp() override { ASSERT_EQ(framework_.initialize(), kCommandSuccess); }

  InlineTextComponent& component() { return framework_.inlineText(); }
  ZOMInlineTextRequest snapshot() {
    ZOMInlineTextRequest request{};
    request.mask = 7;
    request.compositionMask = 15;
    EXPECT_EQ(component().getInlineText(&request), kCommandSuccess);
    return request;
  }

  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  test::FakeSessionInput input_;
  EngineFramework framework_;
};

TEST_F(InlineTextComponentTest, SnapshotSplitsAroundTheComposition) {
  struct Case {
    const char* name;
    std::u16string word;
    std::vector<uint8_t> attributes;
    uint64_t cursorOffset;
    std::u16string before;
    std::u16string composition;
    std::u16string after;
    std::vector<uint32_t> flags;
  };
  // The units with a nonzero attribute form the composition. In the first row units 1 and 2 are
  // marked, so "abcd" splits into "a", "bc" and "d", and attributes 0x01 and 0x05 become flags 1
  // and 3. In the second row 0x80 belongs to the composition and gives flag 4. With no marked unit
  // the text is split at the cursor, here after 2 units.
  for (const Case& c : std::vector<Case>{
           {"composition in the middle", u"abcd", {0, 0x01, 0x05, 0}, 1, u"a", u"bc", u"d", {1, 3}},
           {"literal continues it", u"abc", {0x01, 0x80, 0}, 0, u"(null)", u"ab", u"c", {1, 4}},
           {"no composition", u"abcd", {0, 0, 0, 0}, 2, u"ab", u"(null)", u"cd", {}}}) {
    input_.composition = c.word;
    input_.attributes = c.attributes;
    // One key code for each unit, all '0', which is the 0x30 read back below.
    input_.keyCodes = std::u16string(c.word.size(), u'\x0030');
    input_.markedOffset = c.cursorOffset;
    const ZOMInlineTextRequest r = snapshot();
    EXPECT_EQ(text(r.before, r.beforeLength), c.before) << c.name;
    EXPECT_EQ(text(r.composition, r.compositionLength), c.composition) << c.name;
    EXPECT_EQ(text(r.after, r.afterLength), c.after) << c.name;
    EXPECT_EQ(r.compositionLength, c.flags.size()) << c.name;
    EXPECT_EQ(r.cursorOffset, c.cursorOffset) << c.name;
    // Without a composition both arrays must be null; a length of 0 is not enough.
    if (c.flags.empty()) {
      EXPECT_EQ(r.compositionFlags, nullptr) << c.name;
      EXPECT_EQ(r.compositionKeys, nullptr) << c.name;
    } else {
      EXPECT_EQ(std::vector<uint32_t>(r.compositionFlags, r.compositionFlags + c.flags.size()),
                c.flags)
          << c.name;
      EXPECT_EQ(r.compositionKeys[0], 0x30u) << c.name;
    }
  }
}

TEST_F(InlineTextComponentTest, ACompositionWithASpaceClearsTheRequestButItsMasks) {
  input_.composition = u"a b";
  input_.attributes = {1, 1, 1};
  ZOMInlineTextRequest request{};
  request.mask = 7;
  request.compositionMask = 15;
  // Old values are put in first, so that finding null and 0 afterwards proves the request was
  // cleared. The call still succeeds.
  request.cursorValue = 9;
  request.before = u"stale";
  ASSERT_EQ(component().getInlineText(&request), kCommandSuccess);
  EXPECT_EQ(request.mask, 7u);
  EXPECT_EQ(request.compositionMask, 15u);
  EXPECT_EQ(request.before, nullptr);
  EXPECT_EQ(request.cursorValue, 0u);
}

TEST_F(InlineTextComponentTest, KoreanBeforeIsComposedOnlyWhenItFits) {
  input_.languageId = 66;
  input_.composition = u"\u314E\u314F\u3134";  // ㅎ ㅏ ㄴ typed before the cursor
  input_.attributes = {0, 0, 0};
  input_.markedOffset = 3;
  ZOMInlineTextRequest r = snapshot();
  // The three letters combine into one syllable, but beforeLength goes on counting the 3 typed
  // units. The composed text therefore has to be read up to its terminator and not by that length.
  EXPECT_EQ(std::u16string(r.before), u"\uD55C");
  EXPECT_EQ(r.beforeLength, 3u);

  // 300 units are too many to compose, and the text then comes back as typed, not cut short.
  input_.composition = std::u16string(300, u'\u314E');
  input_.attributes.assign(300, 0);
  input_.markedOffset = 300;
  r = snapshot();
  EXPECT_EQ(text(r.before, r.beforeLength), input_.composition);
}

TEST_F(InlineTextComponentTest, RevisionWrapsAt24Bits) {
  // Starts from the current value, since initialising may already have raised it. The loop stops
  // at 0xFFFFFF, and one more step must give 0 and not 0x1000000.
  const uint32_t start = component().revision();
  for (uint32_t i = start; i < 0xFFFFFF; ++i) component().bumpRevision();
  EXPECT_EQ(component().revision(), 0xFFFFFFu);
  component().bumpRevision();
  EXPECT_EQ(component().revision(), 0u);
}

TEST_F(InlineTextComponentTest, LanguageOptionIsKeptOnlyForItsLanguages) {
  struct Case {
    uint8_t languageId;
    uint32_t stored;
  };
  // The rows share one stored configuration. The last one finds the 5 kept for language 156 and
  // must end with 0, so the option is reset for other languages and not merely left unwritten.
  for (const Case& c : std::vector<Case>{{65, 0}, {52, 5}, {156, 5}, {193, 0}}) {
    input_.languageId = c.languageId;
    ZOMInputManagerConfig record{};
    record.InpMgrConfig_fieldMask = kInpMgrLanguageOption;
    record.InpMgrConfig_languageOption = 5;
    EXPECT_EQ(component().setConfig(&record, nullptr), kCommandSuccess);
    EXPECT_EQ(framework_.configuration().inputManager.InpMgrConfig_languageOption, c.stored)
        << int{c.languageId};
  }
}

TEST_F(InlineTextComponentTest, RefusedFieldEndsTheSetKeepingEarlierOnes) {
  ZOMInputManagerConfig record{};
  record.InpMgrConfig_fieldMask = kInpMgrMergeCRLF | kInpMgrErrorCorrectionMode |
                                  kInpMgrComposeWindowMode | kInpMgrLearnNumbers;
  record.InpMgrConfig_mergeCRLFOn = 0;
  // 3 is not accepted. Merging of line ends is handled before this field and is already stored and
  // sent; the compose mode comes after it and keeps its 1.
  record.InpMgrConfig_errorCorrectionMode = 3;
  record.InpMgrConfig_composeWindowMode = 4;
  ZOMInputManagerConfig previous{};
  EXPECT_EQ(component().setConfig(&record, &previous), 0xC1060005u);
  const ZOMInputManagerConfig& stored = framework_.configuration().inputManager;
  EXPECT_EQ(stored.InpMgrConfig_mergeCRLFOn, 0u);
  // The previous value is handed back even though the call as a whole fails.
  EXPECT_EQ(previous.InpMgrConfig_mergeCRLFOn, 1u);
  EXPECT_EQ(stored.InpMgrConfig_errorCorrectionMode, 1u);
  EXPECT_EQ(stored.InpMgrConfig_composeWindowMode, 1u);
  EXPECT_TRUE(input_.called("setCrLfMode 0"));
  EXPECT_FALSE(input_.called("setInputMode"));

  // Now the value is valid but the session refuses the input mode, which has its own code ending
  // in 7. The correction mode, handled earlier, stays at 2, while the refused compose mode is not
  // stored and the set stops there.
  input_.results["setInputMode"] = kResultBadArgument;
  record.InpMgrConfig_errorCorrectionMode = 2;
  EXPECT_EQ(component().setConfig(&record, nullptr), 0xC1060007u);
  EXPECT_EQ(stored.InpMgrConfig_errorCorrectionMode, 2u);
  EXPECT_EQ(stored.InpMgrConfig_composeWindowMode, 1u);
  EXPECT_FALSE(script_.called("session.setOption 250"));
}

// The service sets method 1024 for Japanese and 1 for Korean, and reads back 1024 and 2048.
TEST_F(InlineTextComponentTest, InputMethodRoundTripsAsTheServiceExpects) {
  struct Case {
    uint8_t languageId;
    uint32_t set;
    uint32_t reported;
  };
  // Method 1 is reported as 2048 for languages 66 and 83 but unchanged for language 2. Method 4
  // comes back as 4 even for 66, so the translation depends on both language and method.
  for (const Case& c :
       std::vector<Case>{{67, 1024, 1024}, {66, 1, 2048}, {83, 1, 2048}, {2, 1, 1}, {66, 4, 4}}) {
    input_.languageId = c.languageId;
    ZOMInputManagerConfig record{};
    record.InpMgrConfig_fieldMask = kInpMgrComposeWindowMode;
    record.InpMgrConfig_composeWindowMode = c.set;
    ASSERT_EQ(component().setConfig(&record, nullptr), kCommandSuccess);
    ZOMInputManagerConfig read{};
    // A value set by the caller, to show that getConfig() leaves the mask as it was.
    read.InpMgrConfig_fieldMask = 0x1234;
    EXPECT_EQ(component().getConfig(&read), kCommandSuccess);
    EXPECT_EQ(read.InpMgrConfig_composeWindowMode, c.reported) << c.set;
    EXPECT_EQ(read.InpMgrConfig_fieldMask, 0x1234u);
  }
}

TEST_F(InlineTextComponentTest, BufferTextLeavesTheRecordAloneWhenEmpty) {
  const char16_t mine[] = u"mine";
  ZOMTextRecord record = {mine, 4};
  // With no text in the buffer the call succeeds, and the record keeps the caller's own pointer
  // and length.
  EXPECT_EQ(component().getBufferText(&record), kCommandSuccess);
  EXPECT_EQ(record.text, mine);
  EXPECT_EQ(record.length, 4u);

  input_.text = u"hello";
  input_.cursor = 2;
  EXPECT_EQ(component().getBufferText(&record), kCommandSuccess);
  EXPECT_EQ(text(record.text, record.length), u"hello");
  // Gives the text up to the cursor, here the first 2 of 5 units.
  EXPECT_EQ(component().getCompositionText(&record), kCommandSuccess);
  EXPECT_EQ(text(record.text, record.length), u"he");
}

TEST_F(InlineTextComponentTest, CompositionFlagsBecomeSetAndClearMasks) {
  const uint32_t flags[] = {0, 1, 2, 3};
  const uint32_t before = component().revision();
  EXPECT_EQ(component().setCompositionFlags({flags, nullptr, 4}), kCommandSuccess);
  // Each pair is the bits to set and the bits to clear. Flag bit 1 maps to attribute 1 and flag
  // bit 2 to attribute 4, so flag 2 sets 4 and clears 1. Together the two masks make up 5.
  EXPECT_TRUE(input_.called("applyAttributeMasks 0/5 1/4 4/1 5/0"));
  // One step for the whole call, not one for each flag.
  EXPECT_EQ(component().revision(), before + 1);
}

}  // namespace
