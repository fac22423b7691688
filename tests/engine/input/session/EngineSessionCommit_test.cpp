// Candidate commit and undo over the recording core, with scripted conversions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommitCore.h"

namespace sessiontest {
namespace {

// Builds candidates and commits them through the session, then checks what was typed, what is left
// of the composition, what can be undone and what the core was told to learn. A commit has two
// steps over one KeyInputResult: prepareCandidateCommit works out the consumed keys and the
// replacement text, and commitCandidate applies them. The record holds a plain pointer to the
// entry, so the entry must outlive both steps. Partial commits pile up on the input record and
// undoLastCommit takes them back last first, while learning a converted reading waits until the
// composition is finished.
std::unique_ptr<SuggestionEntry> makeEntry(int32_t kind, const std::u16string& text,
                                           const std::u16string& reading = u"",
                                           const std::vector<uint8_t>& counts = {}) {
  auto entry = std::make_unique<SuggestionEntry>(kind, text.data(), text.size(), 0);
  entry->readingLength = static_cast<uint8_t>(reading.size());
  std::copy(reading.begin(), reading.end(), entry->reading);
  std::copy(counts.begin(), counts.end(), entry->readingKeyCounts);
  return entry;
}

class CommitTest : public CommitFixture {
 protected:
  // Prepares and commits entry; the results of both steps.
  std::pair<EngineResult, EngineResult> commit(SuggestionEntry* entry, uint32_t flags,
                                               KeyInputResult* out = nullptr) {
    // A caller that passes its own record can inspect it afterwards and has to release it; the
    // local one is released before returning.
    KeyInputResult local;
    KeyInputResult& result = out != nullptr ? *out : local;
    // Comes before the entry and the flags are stored, since init puts the record into its
    // starting state.
    result.init();
    result.entry = entry;
    result.commitFlags = flags;
    const EngineResult prepared = session_->prepareCandidateCommit(&result);
    // Runs even if preparing failed, so the caller sees both results.
    const EngineResult committed = session_->commitCandidate(&result);
    if (out == nullptr) result.release();
    return {prepared, committed};
  }
  bool anyLearning() const {
    // Matches by prefix because recorded calls carry arguments. Plain addUserWord and
    // learnWordTriple calls do not count here.
    for (const std::string& call : script_.calls) {
      if (call.rfind("learnCjkWord", 0) == 0 || call.rfind("addCjkUserWord", 0) == 0 ||
          call.rfind("learnCommittedWord", 0) == 0 || call.rfind("cjkBridgeConvert", 0) == 0) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(CommitTest, PrepareFillsTheRecordByEntryAndFlags) {
  // end and state are the compositionEnd and compositionState that preparing writes. A
  // readingLength of 0 gives the entry no reading.
  struct Case {
    const char* name;
    uint32_t mode;
    std::u16string keys;
    uint64_t keyCursor;
    int32_t kind;
    uint32_t flags;
    uint8_t readingLength;
    uint64_t consumed;
    uint64_t end;
    int32_t state;
  };
  // With "abcd" a reading of 2 consumes 2 keys and gives state 2, one of 4 gives state 4, and one
  // of 9 over two keys is cut to 2. Without a reading the key cursor decides. A tone mark, an
  // apostrophe or a first-tone space straight after the reading is taken too, so 2 becomes 3.
  const Case cases[] = {
      {"no composition", kModeZhuyin, u"ab", 2, 1, 0, 0, 0, 0, kCompositionNothing},
      {"key sequence, alphabetic", kModeZhuyin, u"abc", 3, 11, 0x40, 0, 3, 3, 4},
      {"reading range, partial", kModeZhuyin, u"abcd", 4, 13, 0x40, 2, 2, 2, 2},
      {"reading range, whole", kModeZhuyin, u"abcd", 4, 13, 0x40, 4, 4, 4, 4},
      {"a reading longer than the keys", kModeZhuyin, u"ab", 2, 13, 0x40, 9, 2, 2, 4},
      {"up to the key cursor", kModeZhuyin, u"abcd", 3, 1, 0x840, 0, 3, 3, 4},
      {"before the key end", kModeZhuyin, u"abcd", 2, 1, 0x40, 0, 2, 2, 2},
      {"at the key end", kModeZhuyin, u"abcd", 4, 1, 0x40, 0, 4, 4, 8},
      {"sentence mode syllables", kModeZhuyinSentence, u"abcd", 4, 1, 0x40, 2, 2, 2, 2},
      {"tone mark consumed", kModeZhuyinSentence, u"ab\u02CAcd", 5, 1, 0x40, 2, 3, 3, 2},
      {"apostrophe consumed", kModeZhuyinSentence, u"ab'cd", 5, 1, 0x40, 2, 3, 3, 2},
      // A space after a Zhuyin syllable is its first tone: left behind, the rest would not convert.
      {"first-tone space consumed", kModeZhuyin, u"ab cd", 5, 13, 0x40, 2, 3, 3, 2},
      {"first-tone space consumed in sentences", kModeZhuyinSentence, u"ab cd", 5, 1, 0x40, 2, 3, 3,
       2},
      {"a space after a Pinyin reading stays", kModePinyinSentence, u"ab cd", 5, 1, 0x40, 2, 2, 2,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(c.mode, c.keys);
    // Set after setKeys, so that the row's own cursor is the one that counts.
    session_->input().keyCursor = c.keyCursor;
    // The reading is a run of "a" that need not match the keys: what matters in these rows is its
    // length.
    auto entry = makeEntry(c.kind, u"X", std::u16string(c.readingLength, u'a'), {1});
    KeyInputResult result;
    result.init();
    result.entry = entry.get();
    result.commitFlags = c.flags;
    EXPECT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
    EXPECT_EQ(result.consumed, c.consumed);
    EXPECT_EQ(result.compositionEnd, c.end);
    EXPECT_EQ(result.compositionState, c.state);
    EXPECT_EQ(std::u16string(result.text.data(), result.text.length()), u"X");
    result.release();
  }
  KeyInputResult result;
  result.init();
  // A missing record and a record without an entry are refused as bad arguments, while an entry
  // with no text gives kResultFalse.
  EXPECT_EQ(session_->prepareCandidateCommit(nullptr), kResultBadArgument);
  EXPECT_EQ(session_->prepareCandidateCommit(&result), kResultBadArgument);
  EXPECT_EQ(session_->commitCandidate(&result), kResultBadArgument);
  auto empty = makeEntry(1, u"");
  result.entry = empty.get();
  result.commitFlags = 0x40;
  EXPECT_EQ(session_->prepareCandidateCommit(&result), kResultFalse);
  result.release();
}

TEST_F(CommitTest, PartialCommitsUndoInOrderAndLearnOnlyWhenTheCompositionEnds) {
  setKeys(kModeZhuyinSentence, u"abcdef");
  // X stands for the keys "ab" and Y for "cd", two keys each, so after both commits "ef" is still
  // unconverted and the commit count is 2.
  auto first = makeEntry(1, u"X", u"ab", {2});
  auto second = makeEntry(1, u"Y", u"cd", {2});
  EXPECT_EQ(commit(first.get(), 0x40), std::make_pair(kResultSuccess, kResultSuccess));
  EXPECT_EQ(commit(second.get(), 0x40), std::make_pair(kResultSuccess, kResultSuccess));
  EXPECT_EQ(composition(), u"XYef");
  EXPECT_EQ(keys(), u"ef");
  EXPECT_EQ(session_->input().commitCount, 2u);
  EXPECT_FALSE(anyLearning());

  // What each undo gives back, latest commit first. Its keys return in front of those left, so
  // "ef" becomes "cdef" and then "abcdef".
  const struct {
    std::u16string text;
    std::u16string composition;
    std::u16string keys;
  } undone[] = {{u"cd", u"Xcdef", u"cdef"}, {u"ab", u"abcdef", u"abcdef"}};
  for (const auto& u : undone) {
    KeyInputResult result;
    result.init();
    ASSERT_EQ(session_->undoLastCommit(&result), kResultSuccess);
    EXPECT_EQ(std::u16string(result.text.data(), result.text.length()), u.text);
    EXPECT_EQ(composition(), u.composition);
    EXPECT_EQ(keys(), u.keys);
    result.release();
  }
  EXPECT_EQ(session_->input().compositionState, kCompositionTyping);
  KeyInputResult result;
  result.init();
  // With the last commit taken back there is nothing to undo, which gives a different result from
  // a missing record.
  EXPECT_EQ(session_->undoLastCommit(&result), kResultNotInitialised);
  EXPECT_EQ(session_->undoLastCommit(nullptr), kResultBadBuffer);
  result.release();
  EXPECT_FALSE(anyLearning());

  // Convert again, take the second piece back, then finish: the reading is learned once.
  EXPECT_EQ(commit(first.get(), 0x40).second, kResultSuccess);
  EXPECT_EQ(commit(second.get(), 0x40).second, kResultSuccess);
  result.init();
  ASSERT_EQ(session_->undoLastCommit(&result), kResultSuccess);
  result.release();
  // Finishes the composition: one entry covers the four keys left, two for Y and two for Z.
  auto rest = makeEntry(1, u"YZ", u"cdef", {2, 2});
  EXPECT_EQ(commit(rest.get(), 0x40), std::make_pair(kResultSuccess, kResultSuccess));
  EXPECT_EQ(script_.count("learnCjkWord"), 1);
  // Three lengths of 2, one each for X, Y and Z. Had the Y that was taken back kept its length,
  // there would be four.
  EXPECT_EQ(script_.count("addCjkUserWord \x02\x02\x02"), 1);
  EXPECT_EQ(composition(), u"");
  // The finished composition leaves no commit to undo and no key lengths that could mix with the
  // next reading.
  EXPECT_EQ(session_->input().commitCount, 0u);
  EXPECT_EQ(session_->input().pieceLengths.lastPiece, 0u);
}

TEST_F(CommitTest, KeyLengthsStayWithinTheirTable) {
  // A partial commit that would pass 19 key lengths records nothing but still converts.
  setKeys(kModeZhuyinSentence, u"abcdef");
  // 18 lengths are taken and the entry brings two more, which would make 20. The table stays at
  // 18, and the commit count of 0 means this commit cannot be undone.
  session_->input().pieceLengths.lastPiece = 18;
  auto two = makeEntry(1, u"XY", u"ab", {1, 1});
  EXPECT_EQ(commit(two.get(), 0x40).second, kResultSuccess);
  EXPECT_EQ(session_->input().pieceLengths.lastPiece, 18u);
  EXPECT_EQ(session_->input().commitCount, 0u);
  EXPECT_EQ(composition(), u"XYcdef");

  // Whatever the bridge answers, a segment commit writes at most up to the 19th entry.
  setKeys(kModeZhuyin, u"abcdef");
  InputRecord& in = session_->input();
  // With 17 lengths taken, the 40 counts the bridge is told to answer would run far past the
  // table. The count stops at 19, and the slot at index 19 stays 0.
  in.pieceLengths.lastPiece = 17;
  in.segments.segmentCount = 3;
  for (int i = 0; i < 3; ++i) in.segments.index[i] = 2;
  commit_.keyCounts.assign(40, 1);
  KeyInputResult result;
  result.init();
  result.entry = two.get();
  // The reading now spans four keys, in step with the key cursor set below.
  two->readingLength = 4;
  result.commitFlags = 0x40;
  session_->input().keyCursor = 4;
  // Preparing alone already writes the lengths, so no commit follows.
  EXPECT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
  EXPECT_EQ(in.pieceLengths.lastPiece, 19u);
  EXPECT_EQ(in.pieceLengths.length[19], 0u);
  result.release();
}

TEST_F(CommitTest, PinyinSyllablesUpperCaseOnlyLowerCaseLetters) {
  // Each character has a key count of 1, so each is a syllable of its own, but "é" and "1" stay as
  // they are and only "b" becomes "B". The change is made in the entry's own reading.
  setKeys(kModePinyinSentence, u"\u00e9b1c");
  auto entry = makeEntry(1, u"XYZ", u"\u00e9b1", {1, 1, 1});
  KeyInputResult result;
  result.init();
  result.entry = entry.get();
  result.commitFlags = 0x40;
  ASSERT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
  EXPECT_EQ(std::u16string(entry->reading, 3), u"\u00e9B1");
  result.release();
}

TEST_F(CommitTest, UndoRefusesWhatDoesNotAddUp) {
  // In the second row the 250 keys present and the 5 in the record make 255, one over the limit.
  // In the first the record claims 3 characters where 1 is committed.
  struct Case {
    const char* name;
    uint8_t recordCount;
    uint8_t committed;
    size_t keys;
  };
  const Case cases[] = {
      {"more characters than committed", 3, 1, 4},
      {"restored keys beyond 254", 1, 1, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(kModeZhuyinSentence, std::u16string(c.keys, u'k'));
    InputRecord& in = session_->input();
    in.pieceLengths.length[0] = 5;
    in.pieceLengths.lastPiece = 1;
    in.pieceLengths.count = c.committed;
    // Pushed by hand to get a record whose counts disagree with the input.
    ASSERT_EQ(session_->pushCommitRecord(7, u"abcde", 5, c.recordCount, 1), kResultSuccess);
    const std::u16string before = composition();
    KeyInputResult result;
    result.init();
    EXPECT_EQ(session_->undoLastCommit(&result), kResultFalse);
    // A refused undo must change nothing: composition, keys and commit count are as before.
    EXPECT_EQ(composition(), before);
    EXPECT_EQ(in.keyCount, c.keys);
    EXPECT_EQ(in.commitCount, 1u);
    result.release();
    // The refused undo left its record in place, so it is taken off here; the next row expects a
    // count of 1 again.
    session_->popCommitRecord();
  }
}

TEST_F(CommitTest, JapaneseReadingsAreLearnedOnceUnlessTheHistoryOverflowed) {
  for (const bool overflow : {false, true}) {
    SCOPED_TRACE(overflow ? "overflowed" : "within the history");
    setKeys(kModeJapaneseRomaji, u"abcd");
    auto first = makeEntry(13, u"\u4e9c", u"ab", {});
    // A single key count fits the history, while 120 of them in the first pick overflow it.
    std::fill(first->readingKeyCounts, first->readingKeyCounts + (overflow ? 120 : 1), 1);
    // The selection values tell the two picks apart in the recorded bridge calls, where 7 is the
    // first one.
    first->selectionValue = 7;
    auto last = makeEntry(13, u"\u6c17", u"cd", {1, 1});
    last->selectionValue = 8;
    EXPECT_EQ(commit(first.get(), 0x40).second, kResultSuccess);
    EXPECT_EQ(commit(last.get(), 0x40).second, kResultSuccess);
    // The recorded call may end in either number, so both forms are added up: the first pick is
    // converted once within the history and not at all after an overflow.
    EXPECT_EQ(script_.count("cjkBridgeConvert 7 1") + script_.count("cjkBridgeConvert 7 120"),
              overflow ? 0 : 1);
    EXPECT_EQ(script_.count("learnCjkWord"), overflow ? 0 : 1);
    // The history is emptied in both cases, so an overflow does not carry over to the next
    // reading.
    EXPECT_TRUE(session_->japaneseHistory().empty());
    session_->resetTextState();
  }
}

TEST_F(CommitTest, TypedCommitsEditTheTextAndLearn) {
  // Alphabetic commits: the typed word is replaced, a space follows with 0x04.
  session_->setInputMode(kModeAlphabetic);
  for (char16_t c : std::u16string(u"hel")) ASSERT_EQ(session_->typeCharacter(c), kResultSuccess);
  auto hello = makeEntry(1, u"hello");
  KeyInputResult result;
  result.init();
  result.entry = hello.get();
  result.commitFlags = 0x20 | 0x04;
  ASSERT_EQ(session_->prepareCandidateCommit(&result), kResultSuccess);
  // "hel" is shared with "hello", so nothing is deleted and just "lo" and the space are inserted.
  // The flag for the automatic space is set by preparing, before the commit runs.
  EXPECT_EQ(result.commonPrefix, 3u);
  EXPECT_EQ(result.deleteBefore, 0u);
  EXPECT_EQ(std::u16string(result.text.data(), result.text.length()), u"lo ");
  EXPECT_EQ(autoSpaceFlag(), 1);
  ASSERT_EQ(session_->commitCandidate(&result), kResultSuccess);
  EXPECT_EQ(typed(), u"hello ");
  result.release();
}

TEST_F(CommitTest, ACorrectionKeepsTheReplacedWordInAMark) {
  session_->setInputMode(kModeAlphabetic);
  for (char16_t c : std::u16string(u"helo")) ASSERT_EQ(session_->typeCharacter(c), kResultSuccess);
  auto hello = makeEntry(1, u"hello");
  KeyInputResult result;
  EXPECT_EQ(commit(hello.get(), 0x10, &result), std::make_pair(kResultSuccess, kResultSuccess));
  // "helo" and "hello" share "hel": the final "o" is deleted and "lo" is typed in its place.
  EXPECT_EQ(result.deleteBefore, 1u);
  EXPECT_EQ(result.deleteAfter, 0u);
  EXPECT_EQ(result.commonPrefix, 3u);
  result.release();
  EXPECT_EQ(typed(), u"hello");
  Mark* mark = nullptr;
  // The word as it was typed survives in a mark on the corrected node.
  ASSERT_TRUE(session_->inputList()->findMark(session_->inputList()->firstNode(), &mark));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(std::u16string(mark->text->data(), mark->text->length()), u"helo");
  // Looks at the low three bits alone; the mark may carry others.
  EXPECT_EQ(mark->flags & 0x07u, 0x01u);
}

// ZZ was picked for the start of the reading before: it stands ahead of the keys left.
TEST_F(CommitTest, AWholeJapaneseCommitTypesNoMoreThanItsText) {
  setKeys(kModeJapaneseRomaji, u"abcd");
  InputRecord& in = session_->input();
  // The composition is set by hand, with its length and cursor at 6 to match: two characters
  // already converted and four keys left.
  in.compositionText.assign(u"ZZabcd");
  in.compositionLength = in.compositionCursor = 6;
  auto entry = makeEntry(1, u"XY");
  EXPECT_EQ(commit(entry.get(), 0x40 | 0x80), std::make_pair(kResultSuccess, kResultSuccess));
  // spareText gets the earlier ZZ together with the new text, while the typed text gets XY alone.
  EXPECT_EQ(std::u16string(in.spareText.data(), in.spareText.length()), u"ZZXY");
  EXPECT_EQ(typed(), u"XY");
  EXPECT_EQ(in.keyCount, 0u);
}

// A whole Japanese reading typed in kana has no key lengths to pair its keys with the words: it
// is not learned, and the selection that committed it stands (the core refuses such a word).
TEST_F(CommitTest, AJapaneseReadingWithoutKeyLengthsIsNotLearned) {
  setKeys(kModeJapaneseRomaji, u"あいうえ");
  // Names the call as it would be recorded with no key lengths behind it; the count of 0 below
  // shows that it is not made.
  script_.results["addCjkUserWord "] = kResultBadArgument;
  auto entry = makeEntry(kSuggestionKeySequence, u"XY");
  EXPECT_EQ(commit(entry.get(), 0x40 | 0x80), std::make_pair(kResultSuccess, kResultSuccess));
  // learnCjkWord still runs once; the step left out is adding the user word.
  EXPECT_EQ(script_.count("learnCjkWord"), 1);
  EXPECT_EQ(script_.count("addCjkUserWord "), 0);
  EXPECT_EQ(typed(), u"XY");
}

// A kind-0 entry (a place name of the navigation list, a date) committed in Japanese is added as a
// user word; one the dictionaries already know has nothing to add, and its commit stands.
TEST_F(CommitTest, AJapaneseCommitOfAWordAlreadyKnownStands) {
  // The session turns the core's 111 into a success, while running out of memory is passed on to
  // the caller.
  const struct {
    const char* name;
    EngineResult added;
    EngineResult committed;
  } cases[] = {
      {"added", kResultSuccess, kResultSuccess},
      {"already known", 111, kResultSuccess},
      {"no memory", kResultOutOfMemory, kResultOutOfMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(kModeJapaneseRomaji, u"pari");
    // Cleared after setKeys, so the count below belongs to this row alone.
    script_.calls.clear();
    script_.results["addUserWord Paris"] = c.added;
    auto entry = makeEntry(kSuggestionUnset, u"Paris");
    EXPECT_EQ(commit(entry.get(), 0x40).second, c.committed);
    EXPECT_EQ(script_.count("addUserWord Paris"), 1);
    // The text is typed in all three rows, also where the commit reports a failure.
    EXPECT_EQ(typed(), u"Paris");
    session_->resetTextState();
  }
}

TEST_F(CommitTest, AnAutoTextIsLearnedAfterTheTwoWordsBeforeIt) {
  ASSERT_EQ(session_->setContextText(u"good morning x", 0, 0), kResultSuccess);
  // The words before "x" get the id 7 before the context is refreshed. The triple recorded later
  // is the auto text's id followed by 7 7.
  session_->inputList()->setAllWordIds(7);
  ASSERT_EQ(session_->refreshContext(), kResultSuccess);
  script_.calls.clear();
  const WordId autoText = (125u << 24) | 1;
  auto entry = makeEntry(kSuggestionAutoText, u"x");
  entry->sourceDetail = autoText;
  KeyInputResult result;
  result.init();
  result.entry = entry.get();
  // Committed without preparing, so the flags stay as init left them.
  EXPECT_EQ(session_->commitCandidate(&result), kResultSuccess);
  result.release();
  EXPECT_EQ(script_.count("learnWordTriple " + std::to_string(autoText) + " 7 7"), 1);
  EXPECT_EQ(session_->learnAutoTextContext(5), kResultSuccess);
  // No triple is recorded with zeros in place of the two words, although the call answers success.
  EXPECT_EQ(script_.count("learnWordTriple 5 0 0"), 0);
}

}  // namespace
}  // namespace sessiontest

namespace sessiontest {
namespace {

// A Japanese pick takes the part of the reading its candidate stands for, whatever list the
// candidate came from and whatever its text ends in; the keys after it stay the spelling.
TEST_F(CommitTest, AJapanesePickLeavesTheKeysAfterItsReading) {
  // left holds the keys that must remain. In the first row a reading of three out of five keys
  // leaves the mark and the kana after it. In the third the reading includes the mark, so one key
  // remains. In the last an empty reading with 0xC0 takes all the keys.
  const struct {
    const char* name;
    uint32_t mode;
    std::u16string keys;
    int32_t kind;
    std::u16string text;
    std::u16string reading;
    uint32_t flags;
    std::u16string left;
  } cases[] = {
      {"a word of the list before a mark", kModeJapaneseKana, u"さむい;ね", 1, u"寒い", u"さむい",
       0x40, u";ね"},
      {"romaji letters after a mark", kModeJapaneseRomaji, u"さむい;ne", 1, u"寒い", u"さむい",
       0x40, u";ne"},
      {"a text that ends in the mark it reads", kModeJapaneseKana, u"さむい、ね", 13, u"寒い、",
       u"さむい、", 0x40, u"ね"},
      {"a segmented word before a comma", kModeJapaneseRomaji, u"ありがとう,たすかった", 12,
       u"ありがとう", u"ありがとう", 0x40, u",たすかった"},
      {"a space after the word", kModeJapaneseRomaji, u"きょう は", 1, u"今日", u"きょう", 0x40,
       u" は"},
      {"a word of the whole reading", kModeJapaneseKana, u"さむい", 1, u"寒い", u"さむい", 0x40,
       u""},
      {"the reading as typed takes it all", kModeJapaneseKana, u"さむい;ね", kSuggestionKeySequence,
       u"さむい;ね", u"", 0xC0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(c.mode, c.keys);
    // The whole reading is given as one key count, so it is not split by character.
    auto entry = makeEntry(c.kind, c.text, c.reading, {static_cast<uint8_t>(c.reading.size())});
    EXPECT_EQ(commit(entry.get(), c.flags), std::make_pair(kResultSuccess, kResultSuccess));
    EXPECT_EQ(keys(), c.left);
    EXPECT_EQ(typed(), c.text);
    // Drops the typed text, so that the next row's check of typed() sees its own candidate alone.
    session_->resetTextState();
  }
}

// A reading with a mark, a Latin letter or a space in it is learned as the words it was
// converted to, never whole: its runs of kana pair with the runs of the text between the marks.
TEST_F(CommitTest, AReadingWithMarksIsLearnedAsTheWordsOfItsConversion) {
  // cjkWords lists pairs written as reading=text, and userWords lists plain texts. In these rows
  // the mask has as many low bits set as there are key counts.
  const struct {
    const char* name;
    uint32_t mode;
    std::u16string keys;
    int32_t kind;
    std::u16string text;
    std::vector<uint8_t> keyCounts;
    uint32_t characterMask;
    uint32_t flags;
    std::vector<std::u16string> cjkWords;
    std::vector<std::u16string> userWords;
  } cases[] = {
      // clang-format off
      {"a plain reading, whole", kModeJapaneseKana, u"きょうは", 13, u"今日は", {3, 1}, 0x3,
       0x40, {u"きょうは=今日は"}, {}},
      {"converted around a mark", kModeJapaneseKana, u"さむい、ね", 13, u"寒い、ね", {3, 1, 1},
       0x7, 0x40, {u"さむい=寒い"}, {}},
      {"converted around a space", kModeJapaneseRomaji, u"きょう さむい", 13, u"今日 寒い",
       {3, 1, 3}, 0x7, 0x40, {u"きょう=今日", u"さむい=寒い"}, {}},
      {"key lengths that do not pair with the runs", kModeJapaneseKana, u"さむい、ね", 13,
       u"寒い、ね", {2, 3}, 0x3, 0x40, {}, {}},
      {"the reading as typed, with a mark", kModeJapaneseKana, u"きょうは、さむいね",
       kSuggestionKeySequence, u"きょうは、さむいね", {}, 0, 0xC0, {}, {}},
      {"the page's reading as typed, with a mark", kModeJapaneseKana, u"きょうは、さむいね",
       kSuggestionUnset, u"きょうは、さむいね", {}, 0, 0x40, {}, {}},
      {"kana and Latin letters as typed", kModeJapaneseRomaji, u"ありがとう,TASUKATTA",
       kSuggestionKeySequence, u"ありがとう,TASUKATTA", {}, 0, 0xC0, {}, {}},
      {"a Latin word as typed", kModeJapaneseRomaji, u"tokyo", kSuggestionKeySequence, u"TOKYO",
       {}, 0, 0xC0, {}, {u"TOKYO"}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setKeys(c.mode, c.keys);
    // commit_ collects words across commits, so both lists are emptied before each row.
    commit_.cjkWords.clear();
    commit_.userWords.clear();
    // A key sequence entry is given no reading of its own; the other kinds get all the keys as
    // theirs.
    auto entry =
        makeEntry(c.kind, c.text, c.kind == kSuggestionKeySequence ? u"" : c.keys, c.keyCounts);
    entry->characterMask = c.characterMask;
    // Take "さむい、ね" with counts {3, 1, 1}: the three keys of the first run pair with "寒い", the mark
    // takes one, and the last kana, the same in reading and text, is not learned. With {2, 3} the
    // first count ends inside the run, so nothing is learned, yet the commit succeeds.
    EXPECT_EQ(commit(entry.get(), c.flags), std::make_pair(kResultSuccess, kResultSuccess));
    // Compared as whole lists, so an extra learned word fails the row just as a missing one does.
    EXPECT_EQ(commit_.cjkWords, c.cjkWords);
    EXPECT_EQ(commit_.userWords, c.userWords);
    session_->resetTextState();
  }
}

}  // namespace
}  // namespace sessiontest
