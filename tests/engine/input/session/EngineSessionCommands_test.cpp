// The session's dictionary, user-word, auto-text, package and navigation commands over the
// recording core.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommitCore.h"
#include "EngineStatus.h"
#include "engine/core/CandidateRequest.h"

namespace sessiontest {
namespace {

// Runs the session's word, package, dictionary and linking commands and checks the result code
// handed back, the calls the core recorded and what happened to the session's own text. script_
// holds the recorded calls and the results the core is told to give, while commit_ holds data it
// reports, such as a deleted word's id or a new language. Where a command touches the text, a test
// loads some, gives it a known word id or cursor, runs the command and reads the same state again.
// Several commands are run against both a succeeding and a failing core, because the text may have
// to change or be restored either way.
class CommandsTest : public CommitFixture {
 protected:
  std::vector<uint32_t> wordIds() const {
    std::vector<uint32_t> ids;
    // Reads through each node's token, so the list must hold no node without one.
    for (TokenNode* n = session_->inputList()->firstNode(); n != nullptr; n = n->next()) {
      ids.push_back(n->token()->wordId());
    }
    return ids;
  }
};

TEST_F(CommandsTest, EveryForwarderAnswers18WithoutACore) {
  // Has to be set before the constructor on the next line runs. The fixture's own session_ is not
  // used in this test.
  script_.failCreate = true;
  EngineSession session(nullptr, "/data", &settings_, factories_);
  WordId id = 0;
  WordListRequest list;
  // The commands are wrapped so that the loop can run them one at a time and name a failing one by
  // its index.
  const std::vector<std::function<EngineResult()>> calls = {
      [&] { return session.storeWordPair(u"a", u"b"); },
      [&] { return session.learnKeySubstitution(u"a", 1, u"b", 1); },
      [&] { return session.addNaviSelection(1, u"a"); },
      [&] { return session.removeLastNaviCharacter(); },
      [&] { return session.clearNaviEntries(); },
      [&] { return session.fillWordList(&list); },
      [&] { return session.getDictionaryList(nullptr, nullptr); },
      [&] { return session.deleteUserWordById(5); },
      [&] { return session.deleteUserWord(u"a", &id); },
      [&] { return session.addUserWord(u"a", &id); },
      [&] { return session.addUserWordChecked(u"a", &id, 4); },
      [&] { return session.removeUserWords(1); },
      [&] { return session.removeUserWordByIdUnsupported(5); },
      [&] { return session.installData("/p"); },
      [&] { return session.removePackage(3, 0); },
      [&] { return session.setDictionaryStates(nullptr, 0); },
      [&] { return session.linkWords(0, 1, 0, 0, nullptr); },
      [&] { return session.setInputTypeOption(1); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i](), kResultMissingObject);
  }
}

TEST_F(CommandsTest, ArgumentsAreCheckedBeforeTheCore) {
  WordListRequest list;
  EXPECT_EQ(session_->fillWordList(nullptr), kResultBadArgument);
  // A request left at its defaults is refused just like a null one.
  EXPECT_EQ(session_->fillWordList(&list), kResultBadArgument);
  EXPECT_EQ(session_->storeWordPair(u"word", u""), kResultBadArgument);
  // Word id 0 with no output is answered with success and, as the next check shows, without a call
  // to the core.
  EXPECT_EQ(session_->getWordDetails(0, nullptr), kResultSuccess);
  EXPECT_TRUE(script_.calls.empty());
  EXPECT_EQ(session_->storeWordPair(u"word", u"companion"), kResultSuccess);
  // With a core present this command reports that it has no handler; without one it gives
  // kResultMissingObject like the rest, as the test above shows.
  EXPECT_EQ(session_->removeUserWordByIdUnsupported(5), kResultNoHandler);
}

TEST_F(CommandsTest, DeletedWordsLeaveNoTokenWithTheirWordId) {
  // Deleting by id clears the tokens whatever the core answers. Deleting by text clears them if
  // the core succeeded; otherwise the tokens keep their 7.
  struct Case {
    const char* name;
    EngineResult core;
    bool byText;
    bool cleared;
  };
  const Case cases[] = {
      {"by id", kResultSuccess, false, true},
      {"by id, core failed", kResultNotFound, false, true},
      {"by text", kResultSuccess, true, true},
      {"by text, core failed", kResultNotFound, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setText(u"hello world");
    session_->inputList()->setAllWordIds(7);
    commit_.deletedWord = 7;
    // Each row writes the result for the call it uses, so one left from an earlier row has no
    // effect.
    script_.results[c.byText ? "deleteUserWord" : "deleteUserWordById"] = c.core;
    WordId id = 0;
    EXPECT_EQ(c.byText ? session_->deleteUserWord(u"hello", &id) : session_->deleteUserWordById(7),
              c.core);
    for (uint32_t word : wordIds()) EXPECT_EQ(word, c.cleared ? 0u : 7u);
  }
  // This command is given no word id, and the tokens still lose theirs.
  setText(u"hello world");
  session_->inputList()->setAllWordIds(9);
  EXPECT_EQ(session_->removeUserWords(2), kResultSuccess);
  for (uint32_t word : wordIds()) EXPECT_EQ(word, 0u);
}

TEST_F(CommandsTest, InstallResultsAreMapped) {
  // A success turns into 75 if the reopened flag is set; the other results pass through unchanged.
  struct Case {
    EngineResult core;
    uint8_t reopened;
    EngineResult mapped;
    bool error;
  };
  const Case cases[] = {
      {kResultSuccess, 1, 75, false},
      {kResultSuccess, 0, kResultSuccess, false},
      {75, 0, 75, false},
      {40, 0, 40, false},
      {103, 0, 103, false},
      {kResultBadData, 0, kResultBadData, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.core);
    // Resets the status record, so a row that records nothing reads back 1 and not the code of the
    // row before. Success and 75 record nothing, 40 and 103 are recorded without the error bit,
    // and kResultBadData sets it.
    setEngineResult(kResultSuccess);
    EXPECT_EQ(EngineSession::mapInstallResult(c.core, c.reopened), c.mapped);
    EngineStatusRecord record{};
    lastStatusReport(&record);
    const bool recorded = c.core != kResultSuccess && c.core != 75;
    EXPECT_EQ(record.resultCode, recorded ? static_cast<uint32_t>(c.core) : 1u);
    EXPECT_EQ((record.flags & 4) != 0, c.error);
  }
  setText(u"hello");
  session_->inputList()->setAllWordIds(3);
  commit_.reopened = 1;
  // The whole path: the core answers success, the scripted reopened flag turns it into 75, and the
  // word id of "hello" is cleared as well.
  EXPECT_EQ(session_->installData("/pkg"), 75);
  EXPECT_EQ(script_.calls, std::vector<std::string>{"installData 1"});
  EXPECT_EQ(wordIds(), std::vector<uint32_t>{0});
  EXPECT_EQ(session_->removePackage(4, 0), kResultSuccess);
}

TEST_F(CommandsTest, ALanguageChangeMarksTheRefresh) {
  for (const uint32_t mode : {kModeAlphabetic, kModeZhuyinSentence}) {
    SCOPED_TRACE(mode);
    session_->setInputMode(mode);
    setText(u"hello ");
    // The two language ids differ, which is the change under test.
    commit_.languageId = 2;
    script_.languageId = 1;
    EXPECT_EQ(session_->setDictionaryStates(nullptr, 0), kResultSuccess);
    EXPECT_EQ(session_->refreshPending(), 1u);
    EXPECT_EQ(session_->inputList()->firstNode()->token()->refreshFlag(), 1u);
    // The lattice is reset in the sentence mode but not in the alphabetic one.
    EXPECT_EQ(script_.count("resetSentenceLattice"), mode == kModeAlphabetic ? 0 : 1);
    EXPECT_EQ(script_.calls.back(), "setLanguageOption 0");
  }
  // Clears the log so that the count below covers the failed call alone: after a failure the
  // language option must not be set.
  script_.calls.clear();
  script_.results["setDictionaryStates"] = kResultBadData;
  EXPECT_EQ(session_->setDictionaryStates(nullptr, 0), kResultBadData);
  EXPECT_EQ(script_.count("setLanguageOption 0"), 0);
}

TEST_F(CommandsTest, LinkingWordsRestoresTheCursor) {
  for (const EngineResult core : {kResultSuccess, kResultBadData}) {
    SCOPED_TRACE(core);
    setText(u"one two three");
    // Position 5 lies inside "two", after its "t", so a cursor left at a word edge by the linking
    // would show up.
    ASSERT_EQ(session_->setCursorPosition(5), kResultSuccess);
    script_.results["buildLinkFiles"] = core;
    EXPECT_EQ(session_->linkWords(2, 6, 0, 0, nullptr), core);
    EXPECT_EQ(session_->inputList()->cursor(), 5u);
    EXPECT_EQ(session_->textContext()->option(), 0u);
  }
  // buildLinkFiles is still scripted to give kResultBadData, so the different result shows that
  // the missing text state takes precedence.
  session_->resetTextState();
  EXPECT_EQ(session_->linkWords(0, 1, 0, 0, nullptr), kResultNotInitialised);
}

TEST_F(CommandsTest, CandidateHelpersAroundTheCursor) {
  PunctuationRequest punctuation;
  punctuation.characters.assign(u",.");
  SuggestionEntryList list;
  punctuation.candidates = &list;
  punctuation.flags = kPunctuationReplacesBefore;
  // No text has been set yet, so the request is refused although its fields are filled in.
  EXPECT_EQ(session_->buildPunctuationCandidates(&punctuation), kResultNotInitialised);
  EXPECT_EQ(session_->buildPunctuationCandidates(nullptr), kResultBadArgument);

  setText(u"hel");
  ASSERT_EQ(session_->refreshContext(), kResultSuccess);
  SuggestionEntry hello(1, u"hello", 5, 0);
  char16_t buffer[16] = {};
  // The text to write, "lo ", has three characters, yet a capacity of 7 is refused with 67: the
  // room needed is not judged by that text alone.
  ReplacementTextRequest replacement{&hello, buffer, 7, 0, 0, 0};
  EXPECT_EQ(session_->buildReplacementText(&replacement), 67);
  replacement.capacity = 16;
  EXPECT_EQ(session_->buildReplacementText(&replacement), kResultSuccess);
  EXPECT_EQ(std::u16string(buffer), u"lo ");
  EXPECT_EQ(replacement.deleteBefore, 0u);

  CandidateRequest request;
  request.candidates = &list;
  EXPECT_EQ(session_->buildCandidatesBeforeSpace(&request), kResultFalse);
  // The space is at 5 and the text ends at 7, which gives the pending offset of 2. Afterwards the
  // cursor is back where it was.
  setText(u"hello w");
  request.flags = 0x40;
  const uint64_t cursor = session_->inputList()->cursor();
  EXPECT_EQ(session_->buildCandidatesBeforeSpace(&request), kResultSuccess);
  EXPECT_EQ(session_->inputList()->cursor(), cursor);
  EXPECT_EQ(session_->pendingCursorOffset(), 2u);
  WideString text;
  session_->getInputText(&text);
  EXPECT_EQ(std::u16string(text.data(), text.length()), u"hello w");

  // A failed request leaves the cursor and the text as they were too.
  script_.results["buildCandidates"] = kResultBadData;
  EXPECT_EQ(session_->buildCandidatesBeforeSpace(&request), kResultBadData);
  EXPECT_EQ(session_->inputList()->cursor(), cursor);
  session_->getInputText(&text);
  EXPECT_EQ(std::u16string(text.data(), text.length()), u"hello w");
  // This list is local to the test and not the fixture's, so its entries are freed here.
  for (SuggestionEntry* entry : list) delete entry;
}

}  // namespace
}  // namespace sessiontest
