// The key input and composition commands over a scripted session whose input side is held in
// plain strings: what reaches the session, what comes back, and what is refused before anything
// changes.
#include "engine/command/KeyInputCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "support/FakeSessionInput.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Sends requests to keyInputCommand on a framework whose scripted session works on a
// FakeSessionInput, then compares the status, the result handle and the strings left in the fake.
// The fake logs session calls as text, such as "processKey a -1", which separates a request
// refused up front from one the session carried out, and its results map makes a named call fail.
// The inline text revision shows whether a request counted as a change. One fake serves a whole
// test, so what one pass of a case loop leaves behind reaches the next unless the loop sets it
// again.
constexpr CommandStatus kRefused = 0xC1060007;
constexpr CommandStatus kBadRecord = 0xC1060005;

class KeyInputCommandsTest : public ::testing::Test {
 protected:
  // input_ is declared after services_, so its address is stored in the body, once it has been
  // constructed and before SetUp initializes the framework.
  KeyInputCommandsTest()
      : services_(&script_), framework_((dir_.path().string() + "/").c_str(), false) {
    test::prepareEngineDataFolder(dir_.path());
    script_.input = &input_;
  }
  // Resets the engine state, which a test may have changed through setEngineStateBits, while
  // framework_ still exists.
  ~KeyInputCommandsTest() override { resetEngineState(); }
  void SetUp() override { ASSERT_EQ(framework_.initialize(), kCommandSuccess); }

  CommandStatus call(uint32_t opcode, const void* first, const void* second = nullptr) {
    return keyInputCommand(&framework_, opcode, reinterpret_cast<uintptr_t>(first),
                           reinterpret_cast<uintptr_t>(second));
  }
  // For requests whose arguments are numbers, such as a cursor origin and offset, or a pointer
  // followed by a number.
  CommandStatus callValues(uint32_t opcode, uintptr_t first, uintptr_t second) {
    return keyInputCommand(&framework_, opcode, first, second);
  }
  // Types one character. Without a handle the second argument is 0, and the command then has only
  // its status to report a refusal with; many tests compare the two ways.
  CommandStatus key(char16_t character, KeyResultHandle* handle = nullptr, uint32_t flags = 0) {
    const ZOMKeyRecord record = {character, flags, 0};
    return call(ZOM_CMD_PROCESS_KEY, &record, handle);
  }
  uint32_t revision() { return framework_.inlineText().revision(); }

  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  test::FakeSessionInput input_;
  EngineFramework framework_;
};

TEST_F(KeyInputCommandsTest, RequiredRecordsAreChecked) {
  // Each of these opcodes must answer a null first argument with kStatusNullArgument. The two
  // opcodes in the next loop differ: they report a bad record instead.
  for (const uint32_t opcode :
       {0x42u, 0x43u, 0x44u, 0x47u, 0x49u, 0x4Au, 0x4Cu, 0x4Eu, 0x4Fu, 0x50u,
        0x51u, 0x52u, 0x55u, 0x56u, 0x58u, 0x59u, 0x5Au, 0x60u, 0x62u, 0x63u}) {
    EXPECT_EQ(call(opcode, nullptr), kStatusNullArgument) << std::hex << opcode;
  }
  for (const uint32_t opcode : {0x53u, 0x54u}) {
    EXPECT_EQ(call(opcode, nullptr), kBadRecord) << std::hex << opcode;
  }
  const ZOMContextRecord badKind = {1, u"x"};
  EXPECT_EQ(call(ZOM_CMD_SET_CONTEXT_TEXT, &badKind), kBadRecord);
  // The log covers all the requests above, so an empty one shows that the checks come before any
  // session call.
  EXPECT_TRUE(input_.calls.empty());
}

TEST_F(KeyInputCommandsTest, AlphabeticKeysEndTheWordOnBreakingCharacters) {
  struct Case {
    char16_t character;
    CommandStatus status;
    bool finishesWord;
  };
  // ~ < ^ $ and the middle dot are symbols or kana to the character classes, yet the typed input
  // list keeps each as a mark of its own, as it keeps the full stop. A space, also the ideographic
  // one, ends the word in the list by itself: the notice tells the caller to insert it, and the
  // word before it is left unfinished, as the context of the next one.
  for (const Case& c : std::vector<Case>{{u'a', kCommandSuccess, false},
                                         {u',', kStatusKeyEndedWord, true},
                                         {u'.', kStatusKeyEndedWord, true},
                                         {u'~', kStatusKeyEndedWord, true},
                                         {u'<', kStatusKeyEndedWord, true},
                                         {u'^', kStatusKeyEndedWord, true},
                                         {u'$', kStatusKeyEndedWord, true},
                                         {u'\u30FB', kStatusKeyEndedWord, true},
                                         {u' ', kStatusKeyEndedWord, false},
                                         {u'\u3000', kStatusKeyEndedWord, false},
                                         {u'\t', kStatusKeyEndedWord, false},
                                         {u'7', kCommandSuccess, false}}) {
    // Only the log is emptied for each character. The text keeps growing, which lets the last
    // check see all twelve characters in order, including those that returned the ended-word
    // notice.
    input_.calls.clear();
    const uint32_t before = revision();
    KeyResultHandle handle{};
    EXPECT_EQ(key(c.character, &handle), c.status) << static_cast<int>(c.character);
    EXPECT_EQ(handle.kind, 0x20u);
    // Each key raises the revision by exactly one, whether or not it ends the word.
    EXPECT_EQ(revision(), before + 1);
    EXPECT_EQ(input_.called("finishCurrentWord 1"), c.finishesWord)
        << static_cast<int>(c.character);
  }
  EXPECT_EQ(input_.text, u"a,.~<^$\u30FB \u3000\t7");
}

TEST_F(KeyInputCommandsTest, AlphabeticKeyFailureIsTheSessionsReason) {
  input_.results["processKey"] = kResultBadArgument;  // 13: reason 5
  EXPECT_EQ(key(u'a'), 0xC1060005u);
}

TEST_F(KeyInputCommandsTest, CallerLayoutKeysNeedAnActiveCallerLayout) {
  ZOMInsertTextRecord insert{};
  insert.text = u"ab";
  insert.length = 2;
  insert.flags = 0x1;
  // The 0x1 flag, on a key or on inserted text, is honoured only while the engine state has its
  // custom keymaps bit. Without the bit the request stops before the session is called or the text
  // changes.
  EXPECT_EQ(key(u'a', nullptr, 0x1), kRefused);
  EXPECT_EQ(call(ZOM_CMD_INSERT_TEXT, &insert), kRefused);
  const uint32_t flags[] = {1};
  const CompositionFlagsRecord attributes = {flags, nullptr, 1};
  EXPECT_EQ(call(kOpSetCompositionAttributes, &attributes), kRefused);
  EXPECT_TRUE(input_.calls.empty());
  EXPECT_TRUE(input_.text.empty());

  // The same key with the same flag now goes through, so the refusal depended on the engine state
  // and not on the record.
  setEngineStateBits(kEngineStateCustomKeymaps);
  EXPECT_EQ(key(u'a', nullptr, 0x1), kCommandSuccess);
  EXPECT_EQ(input_.text, u"a");
}

// Outside the alphabetic mode a key refused for length is reported in the handle, not as an error;
// a caller without a handle gets the warning of a key not taken.
TEST_F(KeyInputCommandsTest, ComposingKeysRefusedForLengthAreNotTaken) {
  struct Case {
    const char* name;
    size_t compositionUnits;
    uint64_t segments;
    char16_t character;
    std::u16string keys;
  };
  // Each case trips one limit alone: 255 units with no segments, 15 segments with an empty
  // composition, an apostrophe with no keys before it, and an apostrophe right after another.
  for (const Case& c : std::vector<Case>{{"full composition", 255, 0, u'a', u""},
                                         {"15 segments", 0, 15, u'a', u""},
                                         {"apostrophe first", 0, 0, u'\'', u""},
                                         {"apostrophe twice", 0, 0, u'\'', u"ab'"}}) {
    input_.mode = 4;
    input_.composition.assign(c.compositionUnits, u'x');
    input_.attributes.assign(c.compositionUnits, 1);
    input_.segments = c.segments;
    input_.spellingKeys = c.keys;
    input_.calls.clear();
    KeyResultHandle handle{};
    EXPECT_EQ(key(c.character, &handle), kCommandSuccess) << c.name;
    EXPECT_EQ(handle.kind, 0x20u) << c.name;
    // The refusal shows as kind 0x20 with no records, while the status stays success.
    EXPECT_EQ(handle.count, 0u) << c.name;
    EXPECT_FALSE(input_.called("processKey")) << c.name;
  }
  // The mode is still 4 from the last pass. With the composition emptied, the 15 segments are what
  // refuses the key.
  input_.composition.clear();
  input_.segments = 15;
  EXPECT_EQ(key(u'a'), 0x81060004u);
  EXPECT_FALSE(input_.called("processKey"));
}

// A word stops growing at the longest text a candidate holds: the letter beyond it is refused as a
// composing key too long for its reading is, and a key that ends the word is still taken.
TEST_F(KeyInputCommandsTest, AlphabeticWordStopsAtTheLongestCandidate) {
  struct Case {
    const char* name;
    size_t textUnits;
    size_t wordUnits;
    char16_t character;
    bool taken;
  };
  // The limit is 254 units and applies to the word, not to the whole text. From 253 one more
  // letter gives 254 and is taken, from 254 it would give 255 and is not, while a 10-unit word at
  // the end of 300 units still grows.
  for (const Case& c : std::vector<Case>{{"one short of the longest", 253, 253, u'a', true},
                                         {"at the longest", 254, 254, u'a', false},
                                         {"a jamo at the longest", 254, 254, u'\u314E', false},
                                         {"a space at the longest", 254, 254, u' ', true},
                                         {"a full stop at the longest", 254, 254, u'.', true},
                                         {"a short word after a long text", 300, 10, u'a', true}}) {
    for (const bool withHandle : {false, true}) {
      input_.text.assign(c.textUnits, u'a');
      input_.cursor = c.textUnits;
      input_.composition.assign(c.wordUnits, u'a');
      input_.calls.clear();
      KeyResultHandle handle{};
      const CommandStatus status = key(c.character, withHandle ? &handle : nullptr);
      EXPECT_EQ(input_.called("processKey"), c.taken) << c.name;
      // Status is compared only for refused keys, because the taken ones differ among themselves:
      // a letter succeeds, while a space or full stop returns the ended-word notice.
      if (!c.taken) EXPECT_EQ(status, withHandle ? kCommandSuccess : 0x81060004u) << c.name;
      // In this mode the kind is 0x20 for taken and refused keys alike, so only the call log tells
      // them apart.
      if (withHandle) EXPECT_EQ(handle.kind, 0x20u) << c.name;
    }
  }
}

// A kana reading takes a segment per syllable: a Japanese sentence goes on past 15 of them.
TEST_F(KeyInputCommandsTest, KanaInputTakesSentenceLengthReadings) {
  // In mode 256 the bound lies between 28 and 29 segments, where the composing mode 4 already
  // refuses at 15.
  for (const auto& [segments, taken] :
       {std::pair<uint64_t, bool>{15, true}, {28, true}, {29, false}}) {
    input_.mode = 256;
    // The map must have an entry, since a kana mode with no map refuses keys for a different
    // reason.
    input_.kana = {{u'\u304B', u'\u304C'}};
    input_.segments = segments;
    input_.calls.clear();
    KeyResultHandle handle{};
    EXPECT_EQ(key(u'\u3042', &handle), kCommandSuccess) << segments;
    // Kind 0x20 marks the refusal here; a key that was taken must leave some other kind in the
    // handle.
    EXPECT_EQ(handle.kind == 0x20u, !taken) << segments;
    EXPECT_EQ(key(u'\u3042'), taken ? kCommandSuccess : 0x81060004u) << segments;
  }
}

TEST_F(KeyInputCommandsTest, ComposingKeyGoesIntoTheComposition) {
  input_.mode = 4;
  KeyResultHandle handle{};
  EXPECT_EQ(key(u'a', &handle), kCommandSuccess);
  // Kind 1 reports a key that joined the composition, in contrast to the 0x20 of a refused key.
  EXPECT_EQ(handle.kind, 1u);
  EXPECT_EQ(input_.composition, u"a");
}

// In Zhuyin a space is the first tone: it joins the reading and ends no word.
TEST_F(KeyInputCommandsTest, ZhuyinSpaceIsATone) {
  input_.mode = 4;
  KeyResultHandle handle{};
  EXPECT_EQ(key(u'\u3107', &handle), kCommandSuccess);
  EXPECT_EQ(key(u'\u311A', &handle), kCommandSuccess);
  // The space returns plain success, whereas in the alphabetic mode it returns
  // kStatusKeyEndedWord. The log is never emptied in this test, so the last check covers all three
  // keys.
  EXPECT_EQ(key(u' ', &handle), kCommandSuccess);
  EXPECT_EQ(handle.kind, 1u);
  EXPECT_EQ(input_.composition, u"\u3107\u311A ");
  EXPECT_FALSE(input_.called("finishCurrentWord 1"));
}

// Outside the alphabetic mode a key that brings a key-driven candidate commits it: the handle
// holds the committed text and the commit is noted. A selection that fails is the key's status,
// and no commit is noted then.
TEST_F(KeyInputCommandsTest, AKeyWithAKeyDrivenCandidateCommitsIt) {
  input_.mode = 4;
  // The comma's spacing entry supplies the candidate text, a comma followed by a space. That is
  // why the committed text is two units long although one key was pressed.
  input_.spacing[u','] = u", ";
  framework_.configuration().inputManager.InpMgrConfig_spaceCorrectionOn = 1;
  framework_.configuration().inputManager.InpMgrConfig_composeWindowMode = 4;
  struct Case {
    const char* name;
    EngineResult prepared;
    CommandStatus status;
    std::u16string text;
  };
  // Both cases start from the same input and differ only in whether prepareCandidateCommit
  // succeeds. The failure carries the suggestion module's status, not the 0xC106 prefix of the key
  // input refusals.
  for (const Case& c :
       std::vector<Case>{{"committed", kResultSuccess, kCommandSuccess, u", "},
                         {"refused", kResultBadArgument,
                          statusFromResult(kCommandModuleSuggestion, kResultBadArgument), u""}}) {
    SCOPED_TRACE(c.name);
    input_.results["prepareCandidateCommit"] = c.prepared;
    input_.calls.clear();
    input_.text.clear();
    input_.cursor = 0;
    const uint32_t before = revision();
    KeyResultHandle handle{};
    EXPECT_EQ(key(u',', &handle), c.status);
    EXPECT_EQ(input_.text, c.text);
    EXPECT_FALSE(input_.called("processKey")) << "the key itself is not typed";
    // Noting the commit means ending the composition if it is empty, clearing the segments and
    // raising the revision. These three must happen together after a success, and none of them
    // after a failure.
    const bool committed = c.status == kCommandSuccess;
    EXPECT_EQ(input_.called("endIfEmpty"), committed);
    EXPECT_EQ(input_.called("clearSegments"), committed);
    EXPECT_EQ(revision() != before, committed);
    if (committed) {
      EXPECT_EQ(handle.kind, 4u);
      EXPECT_EQ(handle.count, 1u);
      ASSERT_NE(handle.record, nullptr);
      EXPECT_EQ(std::u16string(handle.record->text), u", ");
    }
    // Called in the refused pass too, where the handle started out zeroed and no committed text is
    // expected.
    ZOMEngine_FreeResult(&handle);
  }
}

// A space after kana keys commits them as typed only to a caller that takes the committed text
// from the handle; without a handle (the service's way) the keys would be lost, so the space goes
// into the reading like any other key.
TEST_F(KeyInputCommandsTest, ASpaceInAKanaReadingCommitsOnlyWhatTheCallerTakes) {
  for (const bool withHandle : {true, false}) {
    SCOPED_TRACE(withHandle ? "with a handle" : "without a handle");
    input_.calls.clear();
    input_.mode = 256;
    input_.kana = {{u'か', u'が'}};
    input_.spellingKeys = u"さむい";
    input_.composition = u"さむい";
    // The attributes are kept parallel to the composition, one value per unit, so three kana need
    // three values.
    input_.attributes = {1, 1, 1};
    input_.compositionCursor = 3;
    KeyResultHandle handle{};
    ASSERT_EQ(key(u' ', withHandle ? &handle : nullptr), kCommandSuccess);
    EXPECT_EQ(input_.called("processKey"), !withHandle);
    // State 4 is set only on the path that hands the kana back through the handle; the space
    // itself is then not typed.
    EXPECT_EQ(input_.called("setCompositionState 4"), withHandle);
    if (withHandle) {
      EXPECT_EQ(handle.kind, 4u);
      ASSERT_NE(handle.record, nullptr);
      EXPECT_EQ(std::u16string(handle.record->text), u"さむい");
      EXPECT_EQ(ZOMEngine_FreeResult(&handle), kCommandSuccess);
    } else {
      EXPECT_EQ(input_.composition, u"さむい ");
    }
  }
}

TEST_F(KeyInputCommandsTest, VoicedMarkReplacesTheKanaBeforeTheCursor) {
  struct Case {
    char16_t before;
    char16_t expected;
  };
  // か has a voiced form in the map, あ has none and stays.
  for (const Case& c : std::vector<Case>{{u'か', u'が'}, {u'あ', u'あ'}}) {
    input_.mode = 256;
    input_.kana = {{u'か', u'が'}};
    // The cursor stands after the second unit, so only the kana at index 1 is a candidate for
    // replacement and the x before it must not matter.
    input_.composition = {u'x', c.before};
    input_.attributes = {1, 1};
    input_.compositionCursor = 2;
    KeyResultHandle handle{};
    // U+309B is the voiced sound mark. It is consumed and never typed as a character; kind 0x40
    // reports the replacement even when the kana has no voiced form and comes back unchanged.
    ASSERT_EQ(key(0x309B, &handle), kCommandSuccess);
    EXPECT_EQ(handle.kind, 0x40u);
    EXPECT_EQ(handle.count, 1u);
    ASSERT_NE(handle.record, nullptr);
    EXPECT_EQ(handle.record->text[0], c.expected);
    EXPECT_EQ(handle.record->textUnits, 2u);
    EXPECT_EQ(handle.record->values[4], 1u);
    EXPECT_EQ(input_.composition[1], c.expected);
    EXPECT_FALSE(input_.called("processKey"));
    EXPECT_EQ(ZOMEngine_FreeResult(&handle), kCommandSuccess);
  }
}

TEST_F(KeyInputCommandsTest, KanaModeWithoutKanaMapIsRefused) {
  // Mode 512 is used with the map left as the fake creates it. The key is refused with its own
  // status before processKey is reached.
  input_.mode = 512;
  EXPECT_EQ(key(u'a'), 0xC1060008u);
  EXPECT_FALSE(input_.called("processKey"));
}

TEST_F(KeyInputCommandsTest, DeletionRangesOutsideTheTextAreRefused) {
  struct Case {
    const char* name;
    std::u16string text;
    uint64_t cursor;
    ZOMDeleteRecord deletion;
    uint64_t emoji;
    CommandStatus status;
    std::u16string left;
    uint64_t writtenBefore;
  };
  // Ranges are measured from the cursor. In abcde at 3, two before and one after remove bc and d
  // and leave ae; at 4, only one unit follows, so two after are refused. The emoji is a surrogate
  // pair, so deleting one before the cursor at 3 must widen to two units, or half a pair would be
  // left.
  for (const Case& c : std::vector<Case>{
           {"one before", u"abcde", 3, {1, 0}, 0, kCommandSuccess, u"abde", 1},
           {"before and after", u"abcde", 3, {2, 1}, 0, kCommandSuccess, u"ae", 2},
           {"more before than the cursor", u"abcde", 2, {3, 0}, 0, kRefused, u"abcde", 3},
           {"more after than the text", u"abcde", 4, {0, 2}, 0, kRefused, u"abcde", 0},
           {"emoji sequence", u"a\U0001F600", 3, {1, 0}, 2, kCommandSuccess, u"a", 2}}) {
    input_.text = c.text;
    input_.cursor = c.cursor;
    input_.emojiLength = c.emoji;
    // The command writes the number of units it really deletes back into before, so it gets a copy
    // and the case stays unchanged. The emoji case goes in with 1 and comes back with 2.
    ZOMDeleteRecord deletion = c.deletion;
    EXPECT_EQ(call(ZOM_CMD_DELETE_AROUND_CURSOR, &deletion), c.status) << c.name;
    EXPECT_EQ(input_.text, c.left) << c.name;
    EXPECT_EQ(deletion.before, c.writtenBefore) << c.name;
  }
}

TEST_F(KeyInputCommandsTest, DeletionInTheCompositionDropsAnEmptiedComposition) {
  struct Case {
    const char* name;
    uint64_t before;
    uint64_t after;
    CommandStatus status;
    std::u16string left;
    bool dropped;
  };
  // While a composition exists, the range is checked against it and not against the text. With the
  // cursor at 2 of ab, two before are allowed, three are not, and nothing lies after it.
  for (const Case& c : std::vector<Case>{{"one", 1, 0, kCommandSuccess, u"a", false},
                                         {"all", 2, 0, kCommandSuccess, u"", true},
                                         {"past the start", 3, 0, kRefused, u"ab", false},
                                         {"past the end", 0, 1, kRefused, u"ab", false}}) {
    input_.composition = u"ab";
    input_.attributes = {1, 1};
    input_.compositionCursor = 2;
    input_.compositionState = 1;
    ZOMDeleteRecord deletion = {c.before, c.after};
    EXPECT_EQ(call(ZOM_CMD_DELETE_AROUND_CURSOR, &deletion), c.status) << c.name;
    EXPECT_EQ(input_.composition, c.left) << c.name;
    // State 8 marks a dropped composition and must appear only when the deletion empties it. The
    // state is put back to 1 in each pass, so an earlier drop cannot be mistaken for a new one.
    EXPECT_EQ(input_.compositionState == 8, c.dropped) << c.name;
  }
}

TEST_F(KeyInputCommandsTest, InsertTextStopsOnAFailedDeletion) {
  input_.text = u"ab";
  input_.cursor = 1;
  ZOMInsertTextRecord insert{};
  insert.text = u"xy";
  insert.length = 2;
  // Two units are asked for but only one lies before the cursor. The deletion runs first and its
  // refusal ends the request, so neither the deletion nor the insertion changes the text.
  insert.deleteBefore = 2;
  EXPECT_EQ(call(ZOM_CMD_INSERT_TEXT, &insert), kRefused);
  EXPECT_EQ(input_.text, u"ab");
  EXPECT_FALSE(input_.called("processKey"));
}

TEST_F(KeyInputCommandsTest, InsertTextTypesUnitsWithEmojiHints) {
  struct Case {
    std::u16string text;
    std::vector<std::string> keys;
  };
  // The number after the character is the hint passed with it: -1 for plain letters, 9 for both
  // units of the digit and its variation selector. The log writes the selector in decimal, 65039
  // being 0xFE0F.
  for (const Case& c :
       std::vector<Case>{{u"ab", {"processKey a -1", "processKey b -1"}},
                         {u"1\uFE0F", {"processKey 1 9", "processKey U+65039 9"}}}) {
    input_.calls.clear();
    ZOMInsertTextRecord insert{};
    insert.text = c.text.data();
    insert.length = c.text.size();
    EXPECT_EQ(call(ZOM_CMD_INSERT_TEXT, &insert), kCommandSuccess);
    std::vector<std::string> keys;
    // Other session calls may be logged as well, so only the processKey entries are compared, in
    // order.
    for (const std::string& made : input_.calls) {
      if (made.rfind("processKey", 0) == 0) keys.push_back(made);
    }
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(KeyInputCommandsTest, InsertTextReportsAFailedKeyAndANullText) {
  ZOMInsertTextRecord insert{};
  // The text pointer is null while the length claims three units, which must be rejected before
  // anything is read.
  insert.length = 3;
  EXPECT_EQ(call(ZOM_CMD_INSERT_TEXT, &insert), kBadRecord);

  input_.results["processKey"] = kResultOutOfMemory;
  insert.text = u"abc";
  EXPECT_EQ(call(ZOM_CMD_INSERT_TEXT, &insert), 0xC106000Au);
}

TEST_F(KeyInputCommandsTest, ReplaceTextChecksItsRange) {
  struct Case {
    int32_t first;
    int32_t last;
    CommandStatus status;
    std::u16string result;
  };
  // Both ends are inclusive and -1 as the last index means the end of the text. In abcde, 1 to 2
  // replaces bc and gives aXde, and 2 to -1 gives abX. The highest valid index is 4, so 5 is
  // refused, as are a reversed range and a negative start.
  for (const Case& c : std::vector<Case>{{2, -1, kCommandSuccess, u"abX"},
                                         {1, 2, kCommandSuccess, u"aXde"},
                                         {3, 1, kBadRecord, u"abcde"},
                                         {0, 5, kBadRecord, u"abcde"},
                                         {-1, 2, kBadRecord, u"abcde"}}) {
    input_.text = u"abcde";
    input_.cursor = 5;
    const ZOMReplaceRecord record = {c.first, c.last, u"X", 1};
    EXPECT_EQ(call(kOpReplaceText, &record), c.status) << c.first << "," << c.last;
    EXPECT_EQ(input_.text, c.result) << c.first << "," << c.last;
  }
}

TEST_F(KeyInputCommandsTest, CursorMovesStayInsideTheText) {
  struct Case {
    uint32_t opcode;
    uint32_t origin;
    int32_t offset;
    CommandStatus status;
    uint64_t cursor;
  };
  // Origin 0 counts from the start, 1 from the end and 2 from the cursor. In the five-unit text,
  // the end minus 1 is 4, and from 2 an offset of 3 reaches 5 while 4 is refused. The composition
  // cursor is more lenient at the far end: an offset of 100 stops at its length, 3.
  for (const Case& c : std::vector<Case>{{kOpSetCursorPosition, 1, -1, kCommandSuccess, 4},
                                         {kOpSetCursorPosition, 0, -1, kRefused, 2},
                                         {kOpSetCursorPosition, 7, 0, kRefused, 2},
                                         {kOpSetCursorPosition, 2, 3, kCommandSuccess, 5},
                                         {kOpSetCursorPosition, 2, 4, kRefused, 2},
                                         {kOpMoveCompositionCursor, 2, 100, kCommandSuccess, 3},
                                         {kOpMoveCompositionCursor, 0, -1, kRefused, 1},
                                         {kOpMoveCompositionCursor, 5, 0, kRefused, 1}}) {
    input_.text = u"abcde";
    input_.cursor = 2;
    input_.composition = u"xyz";
    input_.compositionCursor = 1;
    // An offset of -1 travels as 0xFFFFFFFF, zero-extended where uintptr_t is wider, so the
    // command has to read the low 32 bits as a signed number.
    EXPECT_EQ(callValues(c.opcode, c.origin, static_cast<uint32_t>(c.offset)), c.status)
        << std::hex << c.opcode << " " << c.origin << " " << std::dec << c.offset;
    const uint64_t where =
        c.opcode == kOpSetCursorPosition ? input_.cursor : input_.compositionCursor;
    EXPECT_EQ(where, c.cursor) << std::hex << c.opcode << " " << c.origin;
  }
}

TEST_F(KeyInputCommandsTest, ContextTextInKanaModeDeletesInsteadOfReloading) {
  struct Case {
    const char16_t* given;
    std::u16string text;
    bool reloaded;
  };
  // When the given context is the beginning of the text before the cursor, the surplus is deleted:
  // abc to ab loses one unit. An equal text needs no reload either, and only the unrelated xy
  // replaces the context through setContextText.
  for (const Case& c :
       std::vector<Case>{{u"abc", u"abc", false}, {u"ab", u"ab", false}, {u"xy", u"xy", true}}) {
    input_.mode = 256;
    input_.text = u"abc";
    input_.cursor = 3;
    input_.calls.clear();
    const ZOMContextRecord record = {0, c.given};
    EXPECT_EQ(callValues(ZOM_CMD_SET_CONTEXT_TEXT, reinterpret_cast<uintptr_t>(&record), 1),
              kCommandSuccess);
    EXPECT_EQ(input_.text, c.text);
    EXPECT_EQ(input_.called("setContextText"), c.reloaded);
  }
}

TEST_F(KeyInputCommandsTest, SpellingHoldsBothTextsInOneBlock) {
  input_.spellingKeys = u"han";
  input_.composition = u"ha";
  ZOMSpellingResult result{};
  ASSERT_EQ(call(ZOM_CMD_GET_SPELLING, &result), kCommandSuccess);
  EXPECT_EQ(std::u16string(result.keySequence), u"han");
  EXPECT_EQ(std::u16string(result.composition), u"ha");
  // The key sequence takes three units and a terminator, so the composition starts four units into
  // the same block. One call to ZOMEngine_FreeResult therefore releases both.
  EXPECT_EQ(result.composition, result.keySequence + 4);
  EXPECT_EQ(ZOMEngine_FreeResult(&result), kCommandSuccess);
  EXPECT_EQ(result.keySequence, nullptr);

  input_.results["getSpelling"] = kResultBadArgument;
  EXPECT_EQ(call(ZOM_CMD_GET_SPELLING, &result), 0xC1060003u);
}

TEST_F(KeyInputCommandsTest, UnselectableCandidatesAreRefusedWithoutTouchingTheSession) {
  struct Case {
    const char* name;
    uint32_t listId;
    uint32_t candidateId;
    CommandStatus status;
  };
  const uint32_t current = revision();
  // The top byte of a candidate id is its kind and the low part a slot, while the list id must
  // equal the current revision. Kind 9 is unknown, current + 1 names another list, and slot 3 is
  // empty because no list was fetched here.
  for (const Case& c : std::vector<Case>{{"unknown id kind", current, 9u << 24, 0xC1120005},
                                         {"stale list", current + 1, 1u << 24, 0xC1120009},
                                         {"empty slot", current, (1u << 24) | 3, 0xC1120009}}) {
    const ZOMSelectionRequest request = {c.listId, c.candidateId, 0, 0};
    KeyResultHandle handle{};
    EXPECT_EQ(call(ZOM_CMD_SELECT_CANDIDATE, &request, &handle), c.status) << c.name;
    // The selection is checked completely before the session is used, so a refusal makes no call
    // and leaves the revision, and with it any list the caller holds, as it was.
    EXPECT_TRUE(input_.calls.empty()) << c.name;
    EXPECT_EQ(revision(), current) << c.name;
  }
}

TEST_F(KeyInputCommandsTest, CompositionQueriesReadTheSessionWithoutBumping) {
  input_.text = u"abc";
  input_.cursor = 1;
  input_.composition = u"xy";
  input_.compositionCursor = 2;
  input_.commits = true;
  input_.compositionState = 4;
  const uint32_t before = revision();
  uint64_t cursor[2] = {};
  EXPECT_EQ(call(kOpGetCursorPosition, cursor), kCommandSuccess);
  // The first value is the cursor, the second the length of the whole text.
  EXPECT_EQ(cursor[0], 1u);
  EXPECT_EQ(cursor[1], 3u);
  uint64_t info[3] = {};
  EXPECT_EQ(call(kOpGetCompositionInfo, info), kCommandSuccess);
  EXPECT_EQ(info[0], 2u);
  EXPECT_EQ(info[1], 2u);
  uint32_t state = 0;
  uint32_t flag = 0;
  EXPECT_EQ(call(kOpGetCompositionState, &state, &flag), kCommandSuccess);
  EXPECT_EQ(state, 4u);
  EXPECT_EQ(flag, 1u);
  // List ids are compared with the revision, so a query that raised it would make the caller's
  // candidate list stale.
  EXPECT_EQ(revision(), before);
}

}  // namespace
