// The engine adapter's key input, prediction context, spelling, inline text and buffer text over
// the fake engine.
#include <string>

#include "AdapterTest.h"
#include "ime_kj/ZOMWrapEngine.h"

namespace {

using test::AdapterTest;
using test::utf16;

// Each test picks a language, calls one or more adapter functions and compares both the result
// code and the command lines the fake engine recorded in fake.calls. The fake also supplies the
// answers: a status planted in fake.statuses makes that command fail until it is cleared, and keys
// or inline text can be set directly. The language is chosen before the calls under test, because
// that step empties the record. Failures come back as negative results, and the output strings are
// checked to keep their old text.
constexpr ZOMCommandStatus kNullArgument = 0xC1010005;

// `count` copies of `unit`.
std::string repeated(const std::string& unit, size_t count) {
  std::string text;
  // A unit may be several bytes: 254 copies of a three-byte character make 762 bytes but 254
  // UTF-16 units.
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

class InputTest : public AdapterTest {
 protected:
  // The dictionaries go in after the base set-up, so nothing it does to the fake can undo them.
  void SetUp() override {
    AdapterTest::SetUp();
    installDictionaries();
  }

  // The language cached as IMELib's initialisation leaves it, with its method of input.
  void useLanguage(int32_t language) {
    ZOMWrap_SetLanguage(language);
    // Languages 0 and 1 get method 4, languages 2 and 3 get method 1. The fake's field is set
    // directly, so no command is recorded for it.
    fake.inputMode.InpMgrConfig_composeWindowMode = language <= 1 ? 4 : 1;
    // Expectations compare the whole record, so it must hold only what follows the choice of
    // language.
    fake.calls.clear();
  }
};

// The code unit goes to the engine unchanged as one number: 0x3105 is logged as 12549. Even 0xFFFF
// passes, so the adapter filters no values here.
TEST_F(InputTest, ASymbolIsOneKeyOfTheInput) {
  useLanguage(0);
  EXPECT_EQ(ZOMWrap_AddSymbol(0x3105), 0);
  EXPECT_EQ(ZOMWrap_AddSymbol(0xFFFF), 0);
  EXPECT_EQ(fake.calls, (Lines{"PROCESS_KEY character=12549 flags=0 keyId=0",
                               "PROCESS_KEY character=65535 flags=0 keyId=0"}));
  EXPECT_EQ(fake.keys, u"\u3105\uFFFF");
}

TEST_F(InputTest, AKeyThatEndsTheWordAnswersMinus19) {
  useLanguage(3);
  EXPECT_EQ(ZOMWrap_AddSymbol('a'), 0);
  // The space ends the word, which the adapter reports as -19. It is a notice and not a failure,
  // since the text has been committed.
  EXPECT_EQ(ZOMWrap_AddSymbol(' '), -19);
  EXPECT_EQ(fake.committed, u"a ") << "the key was processed all the same";
  fake.statuses[ZOM_CMD_PROCESS_KEY] = 0xC106000A;
  // The low 16 bits of the status are 0x000A, which map to -27, so a real failure stays distinct
  // from -19.
  EXPECT_EQ(ZOMWrap_AddSymbol('b'), -27);
}

TEST_F(InputTest, RemovingASymbol) {
  useLanguage(0);
  EXPECT_EQ(ZOMWrap_RemoveSymbol(), -14) << "nothing before the cursor: reason 7";
  ZOMWrap_AddSymbol(0x3105);
  ZOMWrap_AddSymbol(0x3106);
  EXPECT_EQ(ZOMWrap_RemoveSymbol(), 0);
  EXPECT_EQ(fake.keys, u"\u3105");
  // One unit before the cursor and none after it, so of the two keys only the later one goes.
  EXPECT_EQ(fake.calls.back(), "DELETE_AROUND_CURSOR before=1 after=0");
}

// Languages 0 and 1 commit the composition before the context is cleared, while 2 and 3 go
// straight to clearing. In both cases the typed key must be gone afterwards.
TEST_F(InputTest, RemovingAllSymbolsCommitsFirstForChineseAndJapanese) {
  const struct {
    int32_t language;
    Lines calls;
  } cases[] = {
      {0, {"COMMIT_COMPOSITION action=8", "SET_CONTEXT_TEXT none flag=0"}},
      {1, {"COMMIT_COMPOSITION action=8", "SET_CONTEXT_TEXT none flag=0"}},
      {2, {"SET_CONTEXT_TEXT none flag=0"}},
      {3, {"SET_CONTEXT_TEXT none flag=0"}},
  };
  for (const auto& c : cases) {
    useLanguage(c.language);
    ZOMWrap_AddSymbol('k');
    // Drops the PROCESS_KEY line of the key typed above, which is there only so that the removal
    // has something to remove.
    fake.calls.clear();
    EXPECT_EQ(ZOMWrap_RemoveAllSymbols(), 0) << c.language;
    EXPECT_EQ(fake.calls, c.calls) << c.language;
    EXPECT_TRUE(fake.keys.empty()) << c.language;
  }
}

TEST_F(InputTest, RemovingAllSymbolsAsksTheEngineForAnUnknownLanguage) {
  ZOMWrap_CreateFramework("/d", "/b");  // forgets the language
  // The single dictionary is Japanese, so the language resolves to 1 and the commit is expected.
  fake.dictionaries = {{"ja-JP-x-dict-general", 1}};
  fake.calls.clear();
  EXPECT_EQ(ZOMWrap_RemoveAllSymbols(), 0);
  EXPECT_EQ(fake.calls, (Lines{"GET_DICTIONARY_LIST", "COMMIT_COMPOSITION action=8",
                               "SET_CONTEXT_TEXT none flag=0"}));
}

// The context is cleared only after a successful commit. When the commit fails, its status becomes
// the result and SET_CONTEXT_TEXT is not sent.
TEST_F(InputTest, AFailedCommitEndsRemovingAllSymbols) {
  useLanguage(1);
  fake.statuses[ZOM_CMD_COMMIT_COMPOSITION] = 0xC106000A;
  EXPECT_EQ(ZOMWrap_RemoveAllSymbols(), -27);
  EXPECT_EQ(fake.calls, (Lines{"COMMIT_COMPOSITION action=8"}));
}

TEST_F(InputTest, ClearingSavesTheUserDataFirst) {
  useLanguage(2);
  // Starts as 1 so that a written 0 can be told from a variable left alone.
  int saved = 1;
  EXPECT_EQ(ZOMWrap_Clear(&saved), 0);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(fake.calls, (Lines{"SAVE_STATE", "SET_CONTEXT_TEXT none flag=0"}));
  fake.calls.clear();
  // A save that fails (a data folder that cannot be written) does not keep the input.
  fake.statuses[ZOM_CMD_SAVE_STATE] = 0xC1020012;
  EXPECT_EQ(ZOMWrap_Clear(&saved), 0);
  // The two outcomes are kept apart: the return value is that of the removal, the out parameter
  // that of the save. Here 0xC1020012 ends in 0x0012, which gives -22.
  EXPECT_EQ(saved, -22);
  EXPECT_EQ(fake.calls, (Lines{"SAVE_STATE", "SET_CONTEXT_TEXT none flag=0"}));
}

TEST_F(InputTest, ClearingWithoutEngineOrLanguageData) {
  useLanguage(1);
  fake.languageLoaded = false;  // the save needs only a created engine
  // A null pointer for the save's result is accepted. The commit fails for want of language data,
  // so the sequence ends there with -14.
  EXPECT_EQ(ZOMWrap_Clear(nullptr), -14);
  EXPECT_EQ(fake.calls, (Lines{"SAVE_STATE", "COMMIT_COMPOSITION action=8"}));
  ZOMWrap_DestroyFramework();
  EXPECT_EQ(ZOMWrap_Clear(nullptr), -14);
}

// Languages 2 and 3 get one space appended, so five letters are sent as 6 units; languages 0 and 1
// send the 5 as they are.
TEST_F(InputTest, ThePredictionContextEndsWithASpaceForKoreanAndEnglish) {
  const struct {
    int32_t language;
    const char* sent;
    size_t units;
  } cases[] = {
      {0, "hello", 5},
      {1, "hello", 5},
      {2, "hello ", 6},
      {3, "hello ", 6},
  };
  for (const auto& c : cases) {
    useLanguage(c.language);
    // Built anew in each round, because the call may append to it and a second round would start
    // from "hello ".
    std::string text = "hello";
    EXPECT_EQ(ZOMWrap_SetPredictionContext(text, 5), 0) << c.language;
    EXPECT_EQ(fake.calls.back(), "SET_CONTEXT_TEXT kind=0 text=\"" + std::string(c.sent) +
                                     "\" units=" + std::to_string(c.units) + " flag=1")
        << c.language;
    EXPECT_EQ(text, c.sent) << "the caller's string carries the space as well";
  }
}

// The limit is 254 UTF-16 units, counted after conversion and with the appended space. So 253
// letters plus a space fit and 254 plus a space make 255 and fail; 127 surrogate pairs are 254
// units and fit, and one more letter does not. Text that is not valid UTF-8 gives the same -99.
TEST_F(InputTest, PredictionContextLengthLimits) {
  const struct {
    const char* name;
    int32_t language;
    std::string text;
    int result;
  } cases[] = {
      {"254 units", 1, repeated("\xE3\x81\x82", 254), 0},
      {"255 units", 1, repeated("\xE3\x81\x82", 255), -99},
      {"253 letters and the space", 3, repeated("a", 253), 0},
      {"254 letters and the space", 3, repeated("a", 254), -99},
      {"127 surrogate pairs", 0, repeated("\xF0\x9F\x98\x80", 127), 0},
      {"127 pairs and a letter", 0, repeated("\xF0\x9F\x98\x80", 127) + "a", -99},
      {"invalid UTF-8", 1, "ab\xC3", -99},
      {"a surrogate in UTF-8", 1, "\xED\xA0\x80", -99},
      {"empty", 1, "", 0},
  };
  for (const auto& c : cases) {
    useLanguage(c.language);
    std::string text = c.text;
    EXPECT_EQ(ZOMWrap_SetPredictionContext(text, text.size()), c.result) << c.name;
    // A refused text must not reach the engine at all, not even shortened.
    EXPECT_EQ(fake.called("SET_CONTEXT_TEXT"), c.result == 0) << c.name;
  }
}

// The length is capped by the string's own size, so 50 on "hi" takes two bytes. The space is added
// after the cut: 2 on "hello" gives "he ".
TEST_F(InputTest, AContextLongerThanItsStringIsCut) {
  useLanguage(3);
  std::string text = "hi";
  EXPECT_EQ(ZOMWrap_SetPredictionContext(text, 50), 0);
  EXPECT_EQ(fake.contextText, u"hi ");
  text = "hello";
  EXPECT_EQ(ZOMWrap_SetPredictionContext(text, 2), 0);
  EXPECT_EQ(fake.contextText, u"he ");
}

TEST_F(InputTest, ContactSearchRemembersTheContextUntilItIsCleared) {
  useLanguage(2);
  // Search mode 2 is the one in which the adapter keeps its own copy of the context.
  fake.searchMode = 2;
  std::string text = "\xEA\xB9\x80";  // a Hangul syllable
  EXPECT_EQ(ZOMWrap_SetPredictionContext(text, text.size()), 0);
  EXPECT_EQ(zomwrap::contactContext(), "\xEA\xB9\x80") << "without the space";
  fake.searchMode = 1;
  EXPECT_EQ(ZOMWrap_ClearPredictionContext(), 0);
  EXPECT_EQ(zomwrap::contactContext(), "\xEA\xB9\x80") << "kept outside contact search";
  text = "other";
  // Outside mode 2 a new context goes to the engine but does not replace the remembered one.
  ZOMWrap_SetPredictionContext(text, text.size());
  EXPECT_EQ(zomwrap::contactContext(), "\xEA\xB9\x80");
  fake.searchMode = 2;
  EXPECT_EQ(ZOMWrap_ClearPredictionContext(), 0);
  EXPECT_EQ(zomwrap::contactContext(), "");
  EXPECT_EQ(fake.calls.back(), "SET_CONTEXT_TEXT none flag=0");
}

// The search mode is asked first, and its failure ends both operations before anything else
// happens. That is why the English text has no space appended and no SET_CONTEXT_TEXT is recorded.
TEST_F(InputTest, AFailedSearchModeQueryEndsTheContextOperations) {
  useLanguage(3);
  fake.statuses[ZOM_CMD_GET_SEARCH_MODE] = 0xC1120007;
  std::string text = "hello";
  EXPECT_EQ(ZOMWrap_SetPredictionContext(text, 5), -14);
  EXPECT_EQ(ZOMWrap_ClearPredictionContext(), -14);
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(fake.calls, (Lines{"GET_SEARCH_MODE value=0", "GET_SEARCH_MODE value=0"}));
}

TEST_F(InputTest, TheSpellingIsTheTypedKeySequence) {
  useLanguage(1);
  std::string spelling = "old";
  EXPECT_EQ(ZOMWrap_GetSpelling(&spelling), 0);
  EXPECT_EQ(spelling, "") << "an empty key sequence";
  for (char16_t key : u"\u304B\u3093") {
    // The loop runs over the literal's array, whose last element is the terminating zero; that
    // must not be typed as a key.
    if (key != 0) ZOMWrap_AddSymbol(key);
  }
  EXPECT_EQ(ZOMWrap_GetSpelling(&spelling), 0);
  EXPECT_EQ(spelling, "\xE3\x81\x8B\xE3\x82\x93");
}

// The first two cases fail in the engine, the last two in the adapter after the engine has
// answered. The size limit is in UTF-8 bytes: 341 characters of three bytes are 1023 and fit, one
// more letter makes 1024 and fails.
TEST_F(InputTest, SpellingFailures) {
  const struct {
    const char* name;
    std::u16string keys;
    ZOMCommandStatus status;
    int result;
  } cases[] = {
      {"refused", u"ab", 0xC1060003, -99},
      {"out of memory", u"ab", 0xC106000A, -27},
      {"unpaired surrogate", u"a\xD800", 0, -99},
      {"1024 bytes of UTF-8", std::u16string(341, u'\u3042') + u"a", 0, -99},
  };
  for (const auto& c : cases) {
    useLanguage(0);
    fake.keys = c.keys;
    // A status planted for the previous case would otherwise hide the failure this one is about.
    fake.statuses.clear();
    if (c.status != 0) fake.statuses[ZOM_CMD_GET_SPELLING] = c.status;
    std::string spelling = "kept";
    EXPECT_EQ(ZOMWrap_GetSpelling(&spelling), c.result) << c.name;
    EXPECT_EQ(spelling, "kept") << c.name;
  }
  fake.keys = std::u16string(341, u'\u3042');
  std::string spelling;
  EXPECT_EQ(ZOMWrap_GetSpelling(&spelling), 0) << "1023 bytes fit";
  EXPECT_EQ(spelling.size(), 1023u);
}

TEST_F(InputTest, TheInlineTextIsTheTextBeforeTheCursor) {
  useLanguage(3);
  ZOMWrap_AddSymbol('h');
  ZOMWrap_AddSymbol('i');
  std::string text;
  EXPECT_EQ(ZOMWrap_GetInlineText(&text), 0);
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(fake.calls.back(), "GET_INLINE_TEXT mask=7 compositionMask=15");
  // An empty answer counts as success and replaces the earlier "hi".
  fake.keys.clear();
  EXPECT_EQ(ZOMWrap_GetInlineText(&text), 0);
  EXPECT_EQ(text, "") << "no text before the cursor";
}

// The engine composes Korean jamo into syllables in the text before the cursor and keeps the
// length of the jamo.
TEST_F(InputTest, ComposedKoreanTextEndsAtItsTerminator) {
  useLanguage(2);
  // Four units: the syllable, a zero and two jamo. The left operand must be a u16string, as adding
  // a character to a bare literal would move a pointer instead.
  fake.inlineBefore = std::u16string(u"\uD55C") + u'\0' + u"\u314E\u314F";
  // The length reported reaches past the zero, so a reader that trusted it would take the
  // terminator and a jamo as text.
  fake.inlineBeforeLength = 3;
  std::string text;
  EXPECT_EQ(ZOMWrap_GetInlineText(&text), 0);
  EXPECT_EQ(text, "\xED\x95\x9C");
}

TEST_F(InputTest, InlineTextFailures) {
  useLanguage(2);
  std::string text = "kept";
  fake.statuses[ZOM_CMD_GET_INLINE_TEXT] = 0xC106000A;
  EXPECT_EQ(ZOMWrap_GetInlineText(&text), -27);
  // With the planted status gone, the next failure can come only from converting the lone
  // surrogate.
  fake.statuses.clear();
  fake.inlineBefore = u"\xDC00";
  EXPECT_EQ(ZOMWrap_GetInlineText(&text), -99);
  EXPECT_EQ(text, "kept");
}

TEST_F(InputTest, TheBufferTextIsTheWholeInput) {
  useLanguage(3);
  std::string text = "kept";
  EXPECT_EQ(ZOMWrap_GetBufferText(&text), 0);
  EXPECT_EQ(text, "") << "an empty buffer leaves the record empty";
  std::string context = "well";
  ZOMWrap_SetPredictionContext(context, context.size());
  ZOMWrap_AddSymbol('d');
  EXPECT_EQ(ZOMWrap_GetBufferText(&text), 0);
  // The context was sent as "well " with its appended space, and the typed key follows it.
  EXPECT_EQ(text, "well d");
  fake.keys = u"\xD800";
  EXPECT_EQ(ZOMWrap_GetBufferText(&text), -99);
  fake.statuses[ZOM_CMD_GET_BUFFER_TEXT] = kNullArgument;
  // The keys still hold the lone surrogate, yet the result is -1 and not -99: the engine's status
  // is looked at before the text is converted.
  EXPECT_EQ(ZOMWrap_GetBufferText(&text), -1);
  EXPECT_EQ(text, "well d");
}

TEST_F(InputTest, WithoutAnEngineKeyInputReportsItMissing) {
  useLanguage(2);
  ZOMWrap_DestroyFramework();
  // One string serves as input and output, so the last check shows both that no space was appended
  // and that no getter wrote to it.
  std::string text = "x";
  EXPECT_EQ(ZOMWrap_AddSymbol('a'), -14);
  EXPECT_EQ(ZOMWrap_RemoveSymbol(), -14);
  EXPECT_EQ(ZOMWrap_RemoveAllSymbols(), -14);
  EXPECT_EQ(ZOMWrap_SetPredictionContext(text, 1), -14);
  EXPECT_EQ(ZOMWrap_ClearPredictionContext(), -14);
  EXPECT_EQ(ZOMWrap_GetSpelling(&text), -14);
  EXPECT_EQ(ZOMWrap_GetInlineText(&text), -14);
  EXPECT_EQ(ZOMWrap_GetBufferText(&text), -14);
  EXPECT_EQ(text, "x");
}

}  // namespace
