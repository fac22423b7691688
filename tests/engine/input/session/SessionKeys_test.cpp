// Keys, moves and deletions through the session on a recording core: the alphabetic mode's
// words, casing, key references and learning; the conversion modes' key buffer; the queries.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "SessionFixture.h"
#include "ToolKeyMaps.h"
#include "TraceOutput.h"
#include "engine/cjk/VietnameseComposer.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"

namespace {

using sessiontest::text;

// Gives a test a session on the scripted core over a three-key map that is written to a temporary
// folder and loaded from it. Tests replace session_ to start again from empty text, while script_
// and index_ stay shared by the sessions made from them.
class SessionKeysTest : public sessiontest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    // In the rows the first number is the key code and the last the group, as the key cases below
    // show: key code 2 carries d, while 2, a, b and c share group 0x31.
    const std::string path = keymapfiles::writeKeyMapFile(
        dir_, "keys.vqm", 1,
        {{1, 0, 0, u"2abc", 0x31}, {2, 0, 1, u"d", 0x32}, {3, 0, 2, u"*\u02CA", 0}});
    ASSERT_TRUE(index_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
    // The script holds the loaded and indexed key map before the session is made, so the session
    // has it from the start.
    script_.keyMapIndex = &index_;
    session_ = makeSession();
  }
  // Asks for no KeyInputResult; code is read as a key code or as a group, depending on the flag
  // that goes with it.
  EngineResult key(char16_t c, uint32_t flags = 0, uint32_t code = 0) {
    KeyEvent event{flags, c, 0, code};
    return session_->processKey(&event, kClassifyCharacter, nullptr);
  }
  std::u16string typed() {
    WideString s;
    session_->getInputText(&s);
    return text(s);
  }
  // Setting the mode empties the key buffer even when the mode stays the same, so a test can call
  // this repeatedly and count from zero: bcd typed in Zhuyin after five b keys leaves three keys.
  // A failed key ends this helper but not the calling test.
  void typeKeys(uint32_t mode, const std::u16string& keys) {
    session_->setInputMode(mode);
    for (char16_t c : keys) ASSERT_EQ(key(c), kResultSuccess);
  }

  zomtest::TempDir dir_;
  KeyMapIndex index_;
  // Declared last so that it is destroyed first, while the key map index and the temporary folder
  // still exist.
  std::unique_ptr<EngineSession> session_;
};

TEST_F(SessionKeysTest, TheCompositionFollowsTheWordAtTheCursor) {
  for (char16_t c : std::u16string(u"ab cd")) ASSERT_EQ(key(c), kResultSuccess);
  EXPECT_EQ(typed(), u"ab cd");
  EXPECT_EQ(text(session_->composition().text()), u"cd");
  // The start counts from the beginning of the text: a, b and the space come before the word,
  // hence 3.
  EXPECT_EQ(session_->composition().start(), 3u);
  ASSERT_EQ(key(u' '), kResultSuccess);
  EXPECT_EQ(session_->composition().length(), 0u) << "a space starts no word";
  // Position 1 lies inside ab, and the composition takes in the whole word, not just the part
  // before the cursor.
  ASSERT_EQ(session_->setCursorPosition(1), kResultSuccess);
  EXPECT_EQ(text(session_->composition().text()), u"ab");
  // One character before the cursor and none after it: a goes, and the cursor now stands before b,
  // which is still the composed word.
  ASSERT_EQ(session_->deleteAround(1, 0, 0), kResultSuccess);
  EXPECT_EQ(typed(), u"b cd ");
  EXPECT_EQ(text(session_->composition().text()), u"b");
}

TEST_F(SessionKeysTest, KeysAreTypedAsTheirFlagsSay) {
  struct Case {
    const char* name;
    char16_t character;
    uint32_t flags;
    uint32_t code;
    char16_t typed;
    uint8_t attributes;  // bits that must be set
    // Chooses the record check further down: 0xFFFF makes none, 0x31 compares the group, and
    // another value compares the key code.
    char16_t keyCode;    // as getInputState reports it
  };
  const Case cases[] = {
      {"upper case", u'a', kKeyFlagUppercase, 0, u'A', kInputAttrUppercase, 0xFFFF},
      {"capitalised at the start", u'a', kKeyFlagCapitalizeAtStart, 0, u'A', kInputAttrUppercase,
       0xFFFF},
      {"a digit key types its letter", u'2', kKeyFlagAmbiguous, 0, u'a', kInputAttrAmbiguous,
       0xFFFF},
      {"a literal digit stays", u'2', kKeyFlagAmbiguous | kKeyFlagLiteral, 0, u'2',
       kInputAttrLiteral, 0xFFFF},
      {"by key code", u'd', kKeyFlagByKeyCode, 2, u'd', kInputAttrKeyCode, 2},
      {"by group", u'b', kKeyFlagByGroup, 0x31, u'b', kInputAttrKeyGroup, 0x31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session keeps the text empty for the row, which capitalising at the start and the
    // expected length of 1 both depend on.
    session_ = makeSession();
    ASSERT_EQ(key(c.character, c.flags, c.code), kResultSuccess);
    EXPECT_EQ(typed(), std::u16string(1, c.typed));
    const InputSequence& composition = session_->composition();
    ASSERT_EQ(composition.length(), 1u);
    EXPECT_EQ(composition.attribute(0) & c.attributes, c.attributes);
    const KeyMapIndexEntry* entry = composition.keyRecordAt(0);
    if (c.keyCode == 0x31) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->group, 0x31u);
    } else if (c.keyCode != 0xFFFF) {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->keyCode, c.keyCode);
    }
  }
  EXPECT_EQ(key(0), kResultBadArgument);
  EXPECT_EQ(session_->processKey(nullptr, kClassifyCharacter, nullptr), kResultBadArgument);
}

// The first row is the case that learns; the others change one condition against it, so a failure
// points to that condition.
TEST_F(SessionKeysTest, AWordIsLearnedOnlyWhenNothingForbidsIt) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool learning;
    bool learned;
  };
  const Case cases[] = {
      {"plain key", 0, true, true},
      {"ambiguous key", kKeyFlagAmbiguous, true, false},
      {"learning off", 0, false, false},
      {"no-learning key", kKeyFlagNoLearning, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The learn count belongs to the session, so a new one lets a row expect exactly 1 or 0.
    session_ = makeSession();
    session_->setOptionFlags(c.learning ? kSessionOptionLearning : 0);
    ASSERT_EQ(key(u'a', c.flags), kResultSuccess);
    EXPECT_EQ(session_->learnTextCount(), c.learned ? 1u : 0u);
    if (c.learned) {
      EXPECT_EQ(session_->lastLearnFlags(), EngineSession::kLearnCurrentWord);
    }
  }
}

TEST_F(SessionKeysTest, TheKeyBufferHoldsAtMost254Keys) {
  typeKeys(kModePinyinSentence, std::u16string(254, u'b'));
  EXPECT_EQ(key(u'b'), kResultBadArgument);
  EXPECT_EQ(session_->input().keyCount, 254u);

  typeKeys(kModeZhuyin, std::u16string(60, u'b'));
  // A key typed in the middle needs the keys after the cursor set aside. With 60 keys and the
  // cursor at 10 that is 50, too many, and the buffer stays as it was. With the cursor at 20 it is
  // 40, which fit, and c goes in at index 20.
  session_->setCompositionCursor(10);
  EXPECT_EQ(key(u'c'), kResultFalse) << "50 keys after the cursor do not fit aside";
  EXPECT_EQ(session_->input().keyCount, 60u);
  EXPECT_EQ(session_->input().keyBuffer[10], u'b');
  session_->setCompositionCursor(20);
  EXPECT_EQ(key(u'c'), kResultSuccess);
  EXPECT_EQ(session_->input().keyBuffer[20], u'c');
  // Units 19 to 21 show c between its neighbours, so the composed text was edited at the same
  // place as the key buffer.
  EXPECT_EQ(text(session_->input().compositionText).substr(19, 3), u"bcb");
}

TEST_F(SessionKeysTest, ZhuyinToneKeysAndToneState) {
  session_->setInputMode(kModeZhuyinSentence);
  ASSERT_EQ(key(u'b', kKeyFlagAmbiguous), kResultSuccess);
  // Two marks for the two presses below. The second press puts U+02C7 over U+02CA instead of
  // adding it, so the buffer and its alternatives stay at two entries and toneState follows the
  // mark to 3.
  script_.toneMarks = {0x02CA, 0x02C7};
  ASSERT_EQ(key(u'*', kKeyFlagAmbiguous), kResultSuccess);
  ASSERT_EQ(key(u'*', kKeyFlagAmbiguous), kResultSuccess);
  EXPECT_EQ(std::u16string(session_->input().keyBuffer), u"b\u02C7") << "the mark replaced";
  EXPECT_EQ(session_->input().toneState, 3);
  EXPECT_EQ(session_->input().keyAlternatives.size(), 2u);

  session_->setInputMode(kModeZhuyin);
  // Set by hand to reach the case where a key is answered with success but not stored.
  session_->input().toneState = 5;
  EXPECT_EQ(key(u'b'), kResultSuccess);
  EXPECT_EQ(session_->input().keyCount, 0u) << "swallowed";
  EXPECT_EQ(session_->getCompositionState(), kCompositionTyping);
}

TEST_F(SessionKeysTest, RomajiKeepsATypedCapital) {
  session_->setInputMode(kModeJapaneseRomaji);
  KeyInputResult result;
  result.init();
  // The core answers with a small k, so the capital in the reading and in the result text has to
  // come from the typed key.
  script_.kanaReading = u"k";
  KeyEvent event{0, u'K', 0, 0};
  ASSERT_EQ(session_->processKey(&event, kClassifyCharacter, &result), kResultSuccess);
  EXPECT_EQ(session_->input().kanaReading[0], u'K');
  EXPECT_EQ(text(result.text), u"K");
  script_.kanaReading = u"か";
  KeyEvent vowel{0, u'a', 0, 0};
  ASSERT_EQ(session_->processKey(&vowel, kClassifyCharacter, &result), kResultSuccess);
  EXPECT_EQ(std::u16string(session_->input().keyBuffer), u"か");
  EXPECT_EQ(result.compositionState, kCompositionReplacedByReading);
  result.release();
}

TEST_F(SessionKeysTest, ConversionEditsKeepTheirBounds) {
  typeKeys(kModeZhuyin, u"bbbbb");
  // The reference is used across the later mode changes too, which reset this same record in
  // place.
  InputRecord& in = session_->input();
  // A composition longer than its keys puts the key cursor at 0, never below.
  ASSERT_TRUE(in.compositionText.assign(u"xxxxxxxx", 8));
  in.compositionLength = 8;
  // Seven of the eight composed units lie after the cursor, more than the five keys there are, so
  // counting back that far would pass the start of the buffer.
  session_->setCompositionCursor(1);
  EXPECT_EQ(in.keyCursor, 0u);
  EXPECT_EQ(in.compositionCursor, 1u);

  typeKeys(kModeZhuyin, u"bcd");
  // The record holds two characters and three are deleted, so nothing of it is left to keep.
  ASSERT_EQ(session_->pushCommitRecord(1, u"ab", 2, 1, 1), kResultSuccess);
  ASSERT_EQ(session_->deleteAroundCursor(3, 0), kResultSuccess);
  EXPECT_EQ(in.commitCount, 0u) << "a record shorter than the deletion is dropped";
  EXPECT_EQ(in.keyCount, 0u);

  typeKeys(kModeZhuyin, u"bcd");
  // Here one of four characters goes: the record loses its last character and stays in the history
  // with length 3.
  ASSERT_EQ(session_->pushCommitRecord(1, u"abcd", 4, 1, 1), kResultSuccess);
  ASSERT_EQ(session_->deleteAroundCursor(1, 0), kResultSuccess);
  EXPECT_EQ(in.commitHistory[0].length, 3u);
  EXPECT_EQ(std::u16string(in.commitHistory[0].text), u"abc");

  KeyInputResult result;
  result.init();
  typeKeys(kModeZhuyin, std::u16string(60, u'b'));
  session_->setCompositionCursor(5);
  // With the cursor at 5, 55 of the 60 keys follow it, too many to set aside. The refusal has to
  // come first, since a replacement stopped halfway would lose the old reading.
  EXPECT_EQ(session_->replaceReading(&result, 0, u"xy"), kResultFalse);
  EXPECT_EQ(in.keyCount, 60u) << "refused before any key was deleted";
  EXPECT_EQ(session_->replaceReading(&result, 0, std::u16string(254, u'x').c_str()),
            kResultBadBuffer);
  EXPECT_EQ(result.consumed, 0u);
  result.release();
}

// What candidate selection asks around a commit: an open composition (a composed word in a word
// state other than 0), closing it in the state its record names, and removing composed keys.
TEST_F(SessionKeysTest, TheCompositionIsReportedOpenClosedAndShortened) {
  EXPECT_EQ(session_->hasOpenComposition(), 0u) << "nothing typed";
  for (char16_t c : std::u16string(u"ab")) ASSERT_EQ(key(c), kResultSuccess);
  EXPECT_EQ(session_->hasOpenComposition(), 0u) << "a word of a spaced language is state 0";
  TokenNode* node = nullptr;
  ASSERT_EQ(session_->getCurrentNode(&node), kResultSuccess);
  ASSERT_NE(node, nullptr);
  // Typing leaves the word in state 0, which does not count as open, so the state is set on the
  // node directly to get the other answer.
  node->setState(kWordStateAtCursor);
  EXPECT_NE(session_->hasOpenComposition(), 0u);
  ASSERT_EQ(session_->finishCurrentWord(0), kResultSuccess);
  EXPECT_EQ(session_->hasOpenComposition(), 0u) << "a finished word composes nothing";

  EXPECT_EQ(session_->closeComposition(nullptr), kResultBadArgument);
  typeKeys(kModeZhuyin, u"bcd");
  uint64_t length = 0;
  // Two of three composed keys leave both the composition and the key buffer. Asking for five when
  // one is left removes that one and still succeeds.
  ASSERT_EQ(session_->removeComposedCharacters(2), kResultSuccess);
  ASSERT_EQ(session_->getCompositionLength(&length), kResultSuccess);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(session_->input().keyCount, 1u);
  ASSERT_EQ(session_->removeComposedCharacters(5), kResultSuccess) << "more than there is";
  ASSERT_EQ(session_->getCompositionLength(&length), kResultSuccess);
  EXPECT_EQ(length, 0u);

  typeKeys(kModeZhuyin, u"bc");
  // closeComposition takes a pointer, and the first value behind it is the state to close in.
  const uint32_t close[1] = {8};
  ASSERT_EQ(session_->closeComposition(close), kResultSuccess);
  ASSERT_EQ(session_->getCompositionLength(&length), kResultSuccess);
  EXPECT_EQ(length, 0u) << "state 8 lets the composition's keys go";
  EXPECT_EQ(session_->input().keyCount, 0u);
}

TEST_F(SessionKeysTest, RefusedArguments) {
  EXPECT_EQ(session_->getPrefixLength(nullptr), kResultBadArgument);
  // One break past the limit, so a check that is off by one would show.
  EXPECT_EQ(session_->padToPosition(0, EngineSession::kMaxPaddingBreaks + 1), kResultBadArgument);
  char16_t small[3] = {};
  EXPECT_FALSE(session_->punctuationSpacing(u',', small, 3, nullptr));
  char16_t keys[2] = {};
  char16_t composition[2] = {};
  typeKeys(kModeZhuyin, u"bcd");
  EXPECT_EQ(session_->getSpelling(keys, 2, composition, 2, nullptr, nullptr), kResultBadBuffer)
      << "three keys do not fit two units";
  EXPECT_EQ(session_->getInputState(nullptr), kResultBadArgument);
}

TEST_F(SessionKeysTest, StateQueriesAnswerWhatIsAsked) {
  for (char16_t c : std::u16string(u"ab")) ASSERT_EQ(key(c), kResultSuccess);
  // This record keeps its default, empty request mask, so its cursor stays 0 although the real one
  // is at 2.
  InputStateRecord none;
  ASSERT_EQ(session_->getInputState(&none), kResultSuccess);
  EXPECT_EQ(none.answeredMask, 0u);
  EXPECT_EQ(none.cursor, 0u);
  InputStateRecord record;
  record.requestMask = kStateCursor | kStateComposition;
  ASSERT_EQ(session_->getInputState(&record), kResultSuccess);
  EXPECT_EQ(record.answeredMask, kStateCursor | kStateComposition);
  EXPECT_EQ(record.cursor, 2u);
  EXPECT_EQ(record.textLength, 2u);
  // The printer is shared beyond this session, so it is cleared before the first dump and again at
  // the end to leave nothing behind for other tests.
  setTracePrinter(nullptr, nullptr);
  EXPECT_EQ(session_->dump(64), kResultNoHandler);
  setTracePrinter([](int, const void*, void*) { return 1; }, nullptr);
  // A missing printer and an unknown dump number give the same code, so number 3 is tried with a
  // printer in place to tell the two apart.
  EXPECT_EQ(session_->dump(3), kResultNoHandler) << "no such dump";
  EXPECT_EQ(session_->dump(64), kResultSuccess);
  setTracePrinter(nullptr, nullptr);
}

TEST_F(SessionKeysTest, ReplaceTextEndsWithTheNewText) {
  struct Case {
    const char* name;
    std::u16string before;
    std::u16string after;
  };
  // In the second row the texts agree around the change and just cd gives way to xy. In the last,
  // both have 1501 characters and share neither the first nor the last, so nothing can be trimmed
  // from the ends.
  const Case cases[] = {
      {"the same text", u"ab cd", u"ab cd"},
      {"a middle changed", u"ab cd ef", u"ab xy ef"},
      {"grown at both ends", u"cd", u"ab cd ef"},
      {"emptied", u"ab", u""},
      {"middles too large for the table", std::u16string(1500, u'a') + u"x",
       u"y" + std::u16string(1500, u'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session_ = makeSession();
    for (char16_t u : c.before) ASSERT_EQ(key(u, kKeyFlagNoLearning), kResultSuccess);
    WideString target(c.after.data(), c.after.size());
    EXPECT_EQ(session_->replaceText(target, c.after.size(), 0), kResultSuccess);
    EXPECT_EQ(typed(), c.after);
    uint64_t cursor = 0;
    session_->getCursorPosition(&cursor);
    // The cursor ends behind the new text wherever the change was: at 8 in the second row, though
    // the change ends at 5.
    EXPECT_EQ(cursor, c.after.size());
  }
  // The length may not exceed the string: 2 is refused for a text of one character.
  EXPECT_EQ(session_->replaceText(WideString(u"a"), 2, 0), kResultNotInitialised);
}

// A composer whose tables turn a doubled "aa" before the cursor into "â"; it notes every word
// it was asked about as prefix|word.
struct ComposerLog {
  std::vector<std::u16string> asked;
  // Counts calls to invalidateTables, including one made while a session closes.
  int invalidated = 0;
};
// The factory function takes no arguments, so composers reach the log of the running test through
// this pointer. It has to stay set while a composer is in use, the closing of its session
// included.
ComposerLog* gComposerLog = nullptr;

// Setting a mode counts as building the tables and invalidating drops them, so a test can follow
// when the session does either.
class DoubledVowelComposer final : public VietnameseComposer {
 public:
  uint32_t mode() const override { return mode_; }
  void setMode(uint32_t mode) override {
    mode_ = mode;
    built_ = true;
  }
  uint32_t pendingState() const override { return pending_; }
  void setPendingState(uint32_t state) override { pending_ = state; }
  bool tablesBuilt() const override { return built_; }
  void invalidateTables() override {
    built_ = false;
    ++gComposerLog->invalidated;
  }
  // Gets the word up to the cursor as prefix and the whole word, which it rewrites in place. For
  // prefix caa of caan it cuts aa, adds â and appends the rest from index 3, giving cân. On false
  // the word is untouched. prefixLength must not exceed wordLength, or substr throws.
  bool compose(const char16_t* prefix, size_t prefixLength, size_t wordLength,
               char16_t* word) override {
    const std::u16string typed(prefix, prefixLength);
    const std::u16string whole(word, wordLength);
    // Noted before the check for aa, so that words left alone are in the log too.
    gComposerLog->asked.push_back(typed + u"|" + whole);
    if (typed.size() < 2 || typed.substr(typed.size() - 2) != u"aa") return false;
    const std::u16string composed =
        typed.substr(0, typed.size() - 2) + u"\u00E2" + whole.substr(prefixLength);
    std::copy(composed.begin(), composed.end(), word);
    // The result is one unit shorter than the old word, so the terminator falls within the old
    // length.
    word[composed.size()] = 0;
    return true;
  }

 private:
  uint32_t mode_ = 1;
  uint32_t pending_ = 0;
  bool built_ = false;
};

VietnameseComposer* createDoubledVowelComposer() { return new DoubledVowelComposer; }

class SessionVietnameseTest : public SessionKeysTest {
 protected:
  void SetUp() override {
    SessionKeysTest::SetUp();
    gComposerLog = &log_;
    factories_ = test::recordingFactories(&script_);
    factories_.createComposer = createDoubledVowelComposer;
    session_ = std::make_unique<EngineSession>(nullptr, "/data", &settings_, factories_);
    // Language 42 and composer mode 2 are both needed before a word is recomposed.
    script_.languageId = 42;
    ASSERT_EQ(session_->setVietnameseMode(2), kResultSuccess);
  }
  // The session goes first: closing it can still drop the composer's tables, which writes to the
  // log through the pointer cleared next.
  void TearDown() override {
    session_.reset();
    gComposerLog = nullptr;
    SessionKeysTest::TearDown();
  }
  uint64_t cursor() {
    uint64_t at = 0;
    session_->getCursorPosition(&at);
    return at;
  }

  ComposerLog log_;
};

TEST_F(SessionVietnameseTest, TheWordIsRecomposedAroundTheCursor) {
  for (char16_t c : std::u16string(u"caa")) ASSERT_EQ(key(c), kResultSuccess);
  EXPECT_EQ(typed(), u"c\u00E2");
  EXPECT_EQ(text(session_->composition().text()), u"c\u00E2");
  EXPECT_EQ(cursor(), 2u);
  EXPECT_EQ(log_.asked, (std::vector<std::u16string>{u"ca|ca", u"caa|caa"}))
      << "asked only from the second character of the word on";

  session_ = std::make_unique<EngineSession>(nullptr, "/data", &settings_, factories_);
  ASSERT_EQ(session_->setVietnameseMode(2), kResultSuccess);
  for (char16_t c : std::u16string(u"cn")) ASSERT_EQ(key(c), kResultSuccess);
  // The letters go in between c and n, making caan with the cursor at 3. The composer turns prefix
  // caa into câ, so the cursor has to move back to 2.
  ASSERT_EQ(session_->setCursorPosition(1), kResultSuccess);
  for (char16_t c : std::u16string(u"aa")) ASSERT_EQ(key(c), kResultSuccess);
  EXPECT_EQ(typed(), u"c\u00E2n");
  EXPECT_EQ(cursor(), 2u) << "back before the characters that followed the cursor";
  EXPECT_EQ(text(session_->composition().text()), u"c\u00E2n");
}

TEST_F(SessionVietnameseTest, NothingIsRecomposedWhenTheComposerMayNotAsk) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t language;
    uint32_t flags;
    bool learning;
  };
  const Case cases[] = {
      {"composer mode 1", 1, 42, 0, true},
      {"another language", 2, 2, 0, true},
      {"a key that must not be learned", 2, 42, kKeyFlagNoLearning, true},
      {"learning off", 2, 42, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old session closes before the log is cleared; otherwise the tables it drops on closing
    // would count for this row.
    session_.reset();
    log_ = ComposerLog{};
    session_ = std::make_unique<EngineSession>(nullptr, "/data", &settings_, factories_);
    ASSERT_EQ(session_->setVietnameseMode(c.mode), kResultSuccess);
    session_->setOptionFlags(c.learning ? kSessionOptionLearning : 0);
    // Set after the mode, so the tables are already built when the first key meets another
    // language.
    script_.languageId = c.language;
    for (char16_t u : std::u16string(u"caa")) ASSERT_EQ(key(u, c.flags), kResultSuccess);
    EXPECT_EQ(typed(), u"caa");
    EXPECT_TRUE(log_.asked.empty());
    session_->setOptionFlags(kSessionOptionLearning);
    session_.reset();
    // With language 42 the tables last until the session closes, and that drop is taken off: 1 - 1
    // = 0. With language 2 they go during typing and closing finds none, so three keys give 1 - 0
    // = 1.
    const int closing = c.language == 42 ? 1 : 0;  // the tables were still built
    EXPECT_EQ(log_.invalidated - closing, c.language != 42 ? 1 : 0)
        << "another language drops the built tables once";
  }
}

// The engine's own composer in Telex: the undo memory of a word ends with the word, so a key of
// the last word is never taken as a repetition in the next.
class SessionComposerTest : public SessionKeysTest {
 protected:
  void SetUp() override {
    SessionKeysTest::SetUp();
    script_.languageId = 42;
    ASSERT_EQ(session_->setVietnameseMode(4), kResultSuccess);
  }
};

TEST_F(SessionComposerTest, TheUndoMemoryDoesNotReachTheNextWord) {
  // The second a makes â and f adds the grave tone, giving U+1EA7.
  for (char16_t c : std::u16string(u"aaf")) ASSERT_EQ(key(c), kResultSuccess);
  EXPECT_EQ(typed(), u"\u1EA7");
  EXPECT_NE(session_->vietnameseComposer()->pendingState(), 0u) << "f made a second mark";
  ASSERT_EQ(key(u' '), kResultSuccess);
  EXPECT_EQ(session_->vietnameseComposer()->pendingState(), 0u);
  // A vowel with two marks typed as it is, then the tone key of the last word.
  for (char16_t c : std::u16string(u"t\u1EA5f")) ASSERT_EQ(key(c), kResultSuccess);
  // If the memory of the first word were still there, f would count as a repeated key. Instead the
  // acute tone of U+1EA5 gives way to the grave.
  EXPECT_EQ(typed(), u"\u1EA7 t\u1EA7") << "f changes the tone instead of undoing a mark";
}

// Random keys of the English key map (by character and by key code), spaces, punctuation, moves
// and deletions: after each step the composition is exactly the word a fresh rebuild finds at
// the cursor, and the input record's positions hold.
TEST_F(SessionKeysTest, RandomScriptsKeepTheCompositionOnTheCursorWord) {
  KeyMapIndex english;
  ASSERT_TRUE(sessiontest::loadToolKeyMap(dir_, IME_SOURCE_DIR "/data/keyboard/en-US_QWERTY.txt",
                                          "english.vqm", &english));
  script_.keyMapIndex = &english;
  // The fixed seed gives the same 40 scripts of 60 steps on each run, so a failure can be
  // repeated.
  std::mt19937 random(37);
  const std::u16string letters = u"qwertyuiopasdfghjklzxcvbnm";
  const std::u16string others = u" ,.'";
  for (int script = 0; script < 40; ++script) {
    SCOPED_TRACE("script " + std::to_string(script));
    session_ = makeSession();
    for (int step = 0; step < 60; ++step) {
      // Of twelve values, six type a letter, two a space or punctuation, two delete and two move
      // the cursor.
      const int action = random() % 12;
      if (action < 6) {
        const char16_t c = letters[random() % letters.size()];
        uint64_t count = 0;
        const KeyMapIndexEntry* entry = english.findByCharacter(c, &count);
        ASSERT_NE(entry, nullptr);
        const bool byCode = random() % 2 == 0;
        key(c, kKeyFlagNoLearning | (byCode ? kKeyFlagByKeyCode : 0), byCode ? entry->keyCode : 0);
      } else if (action < 8) {
        key(others[random() % others.size()], kKeyFlagNoLearning);
      } else if (action < 10) {
        // Deletes up to two characters before the cursor and one after, also where fewer exist;
        // what counts is the state checked below.
        session_->deleteAround(random() % 3, random() % 2, 0);
      } else {
        uint64_t length = 0;
        session_->getTextLength(&length);
        // The added 1 makes the end of the text a possible position and keeps the divisor above
        // zero when the text is empty.
        session_->setCursorPosition(random() % (length + 1));
      }
      const InputRecord& in = session_->input();
      EXPECT_LE(in.keyCursor, in.keyCount);
      EXPECT_LE(in.compositionCursor, in.compositionLength);
      const InputSequence& composition = session_->composition();
      const std::u16string kept = text(composition.text());
      // composition refers to the session's own sequence, which the rebuild changes, so text and
      // start are copied first; otherwise the new state would be compared with itself.
      const uint64_t keptStart = composition.start();
      if (kept.empty()) continue;
      ASSERT_EQ(session_->rebuildComposition(), kResultSuccess);
      EXPECT_EQ(text(composition.text()), kept) << "after step " << step;
      EXPECT_EQ(composition.start(), keptStart) << "after step " << step;
    }
  }
}

}  // namespace
