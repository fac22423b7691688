// The candidate-list edits that follow the typed input, on a session over a recording core: the
// typed word, the fixed first entry, Japanese letter-case variants and the casing of candidates.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "UnicodeCase.h"
#include "engine/core/CandidateRequest.h"

namespace {

// One list entry in short form, used both to fill the list and to state what is expected of it.
// Flags default to 0 so that table rows can leave them out.
struct Row {
  int32_t kind;
  std::u16string text;
  uint32_t flags = 0;
};

using sessiontest::text;

// Holds a session and the candidate list that the edits work on. The list stores raw pointers, and
// the fixture deletes whatever is still in it at the end of a test.
class TypedWordTest : public sessiontest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    session_ = makeSession();
  }
  // Deletes the entries but leaves their pointers in list_, so a test that calls this by hand must
  // clear the list before the next TearDown, or entries would be deleted twice. Turkish casing is
  // switched off because it is global state that a test may have turned on.
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    unicodeDisableTurkishCasing();
    SessionFixture::TearDown();
  }
  // Appends one heap entry per row, in order. TearDown deletes only the entries that list_ still
  // holds by then.
  void fill(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      auto* entry = new SuggestionEntry(row.kind, row.text.data(), row.text.size(), 7);
      entry->flags = row.flags;
      list_.push_back(entry);
    }
  }
  // Sends each character through processKey, as typed keys arrive. A failed assert leaves only
  // this helper, not the test that called it.
  void type(const std::u16string& keys) {
    for (char16_t c : keys) {
      KeyEvent event{0, c, 0, 0};
      ASSERT_EQ(session_->processKey(&event, kClassifyCharacter, nullptr), kResultSuccess);
    }
    // As a candidate request finds it: the text context brought up to the input.
    ASSERT_EQ(session_->rebuildCursorContext(), kResultSuccess);
  }
  std::vector<Row> rows() const {
    std::vector<Row> out;
    for (const SuggestionEntry* entry : list_)
      out.push_back({entry->kind, text(entry->text), entry->flags});
    return out;
  }

  std::unique_ptr<EngineSession> session_;
  SuggestionEntryList list_;
};

// One edit with the input before it and the list after it. The edit is a callable, so one loop can
// run different session methods.
struct Case {
  const char* name;
  std::u16string typed;  // keys typed before the edit
  uint32_t flags;        // the request's
  std::vector<Row> list;
  std::function<EngineResult(EngineSession&, CandidateRequest&)> edit;
  std::vector<Row> expected;  // kinds and texts in order; flags compared too
};

// Adapts addTypedWordCandidate to the table's signature. The method needs a caller's buffer and a
// length to work with; both are dropped here, since only the list is checked.
EngineResult typedWord(EngineSession& session, CandidateRequest& request) {
  char16_t buffer[EngineSession::kTypedWordBufferUnits];
  uint64_t length = 0;
  return session.addTypedWordCandidate(&request, buffer, &length);
}

// Returns an edit that passes the given keys, not the typed input, as codes. The keys are captured
// by value because the callable outlives the parameter, and their count must fit in 16 bits.
std::function<EngineResult(EngineSession&, CandidateRequest&)> letterCase(std::u16string keys) {
  return [keys](EngineSession& session, CandidateRequest& request) {
    std::vector<uint16_t> codes(keys.begin(), keys.end());
    return session.addLetterCaseCandidates(codes.data(), static_cast<uint16_t>(codes.size()),
                                           &request);
  };
}

// Returns an edit that puts the value at the head of the list; the value is copied into the
// callable for the same lifetime reason.
std::function<EngineResult(EngineSession&, CandidateRequest&)> front(std::u16string value) {
  return [value](EngineSession& session, CandidateRequest& request) {
    return session.addFrontCandidate(value.data(), value.size(), 0, &request);
  };
}

TEST_F(TypedWordTest, ListEditsFollowTheTypedInput) {
  // The request flags pick the edit: 0x4000 asks for the typed word, but 0x800 or 0x200000 beside
  // it holds it back; 0x04 upper-cases whole candidates, and 0x80 the first letter. With 0x20 the
  // typed letters set the case: "H" turns "hello" into "Hello", "HE" into "HELLO" and "HEl" into
  // "HEllo". Letter-case variants are not held to the limit of three: "aB" recases the listed "ab"
  // and appends "AB" and "ab", which makes four entries.
  const Case cases[] = {
      {"the typed word goes over an auto-text-only list",
       u"hel",
       0x4000,
       {{kSuggestionAutoText, u"hello world"}},
       typedWord,
       {{kSuggestionTypedWord, u"hel"}, {kSuggestionAutoText, u"hello world"}}},
      {"a list with words gets no typed word",
       u"hel",
       0x4000,
       {{1, u"hello"}},
       typedWord,
       {{1, u"hello"}}},
      {"a default request gets no typed word", u"hel", 0x4800, {}, typedWord, {}},
      {"a trace request gets no typed word", u"hel", 0x4000 | 0x200000, {}, typedWord, {}},
      {"shift lock upper-cases every candidate",
       u"hel",
       0x04,
       {{1, u"hello"}},
       typedWord,
       {{1, u"HELLO"}}},
      {"letters typed in capitals put the rest of a candidate in capitals",
       u"HE",
       0x20,
       {{1, u"hello"}},
       typedWord,
       {{1, u"HELLO"}}},
      {"one capital typed leaves the rest as it is",
       u"H",
       0x20,
       {{1, u"hello"}},
       typedWord,
       {{1, u"Hello"}}},
      {"a lower-case letter typed after capitals leaves the rest as it is",
       u"HEl",
       0x20,
       {{1, u"hello"}},
       typedWord,
       {{1, u"HEllo"}}},
      {"typed candidates keep their letters",
       u"hel",
       0x04,
       {{kSuggestionTypedWord, u"hel"}},
       typedWord,
       {{kSuggestionTypedWord, u"hel"}}},
      {"0x80 upper-cases the first letter with nothing typed",
       u"",
       0x80,
       {{1, u"hello"}},
       typedWord,
       {{1, u"Hello"}}},
      {"an existing entry moves to the front with its value",
       u"",
       0,
       {{1, u"a"}, {1, u"\u300D"}, {1, u"b"}},
       front(u"\u300D"),
       {{1, u"\u300D"}, {1, u"a"}, {1, u"b"}}},
      {"a full list loses its last entry to a new front entry",
       u"",
       0,
       {{1, u"a"}, {1, u"b"}, {1, u"c"}},
       front(u"\u300D"),
       {{1, u"\u300D"}, {1, u"a"}, {1, u"b"}}},
      {"mixed keys give the lower and the upper variant",
       u"",
       0x20,
       {{1, u"\u3042"}, {1, u"ab"}},
       letterCase(u"aB"),
       {{1, u"\u3042"},
        {1, u"aB"},
        {kSuggestionKeySequence, u"AB"},
        {kSuggestionKeySequence, u"ab"}}},
      {"keys all in upper case give only the lower variant",
       u"",
       0x20,
       {{1, u"\u3042"}},
       letterCase(u"AB"),
       {{1, u"\u3042"}, {kSuggestionKeySequence, u"ab"}}},
      {"keys all in lower case give only the upper variant",
       u"",
       0x20,
       {{1, u"\u3042"}},
       letterCase(u"ab"),
       {{1, u"\u3042"}, {kSuggestionKeySequence, u"AB"}}},
      {"an upper variant already listed is not added again",
       u"",
       0x20,
       {{1, u"\u3042"}, {1, u"AB"}},
       letterCase(u"ab"),
       {{1, u"\u3042"}, {1, u"AB"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new session and an empty list. The order matters: the old entries are
    // deleted, then their pointers dropped, then the fixture is set up again.
    TearDown();
    list_.clear();
    SetUp();
    type(c.typed);
    fill(c.list);
    CandidateRequest request;
    request.flags = c.flags;
    request.candidates = &list_;
    request.wantedCount = 3;
    // With a limit of three, the list a, b, c is already full, so a new front entry pushes out c.
    request.listLimit = 3;
    ASSERT_EQ(c.edit(*session_, request), kResultSuccess);
    const std::vector<Row> got = rows();
    // Stops on a size mismatch, since the loop below indexes both vectors with one counter.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.expected[i].kind) << i;
      EXPECT_TRUE(got[i].text == c.expected[i].text)
          << i << ": " << std::string(got[i].text.begin(), got[i].text.end());
    }
  }
}

// With the cursor after "he" in "help", the range to replace runs from the composition's start to
// the cursor at 2, not to the end of the word at 4. Flag 0x40 is cleared on both entries.
TEST_F(TypedWordTest, EntriesTakeTheTypedRangeAndLoseTheInsideFlagInsideAToken) {
  type(u"help");
  ASSERT_EQ(session_->setCursorPosition(2), kResultSuccess);
  // type() built the context with the cursor at the end, so it has to be rebuilt after the move.
  ASSERT_EQ(session_->rebuildCursorContext(), kResultSuccess);
  fill({{1, u"help", 0x40 | 0x01}, {1, u"helps", 0x40}});
  CandidateRequest request;
  request.candidates = &list_;
  ASSERT_EQ(typedWord(*session_, request), kResultSuccess);
  for (const SuggestionEntry* entry : list_) {
    EXPECT_EQ(entry->flags & 0x40u, 0u);
    EXPECT_EQ(entry->replaceEnd, 2u);
    EXPECT_EQ(entry->replaceStart, session_->composition().start());
  }
  EXPECT_EQ(list_[0]->flags & 0x01u, 0x01u) << "other flags stay";
}

TEST_F(TypedWordTest, TurkishWordsUpperCaseToTheDottedCapitalI) {
  // Plays the core's part in choosing the casing: Turkish rules come on only when the session asks
  // for the word's casing. The expected text therefore also shows that the session asks before it
  // upper-cases.
  script_.onCall = [](const std::string& operation) {
    if (operation == "selectCasingForWord") unicodeEnableTurkishCasing();
  };
  fill({{1, u"iz"}});
  ASSERT_EQ(session_->applyTypedCasing(list_[0], 0x04, 0, 0), kResultSuccess);
  EXPECT_TRUE(text(list_[0]->text) == u"\u0130Z");
  // The change of case is recorded per unit too: the attribute of unit 0 must carry the upper-case
  // bit.
  EXPECT_EQ(*list_[0]->attributes.at(0) & kInputAttrUppercase, kInputAttrUppercase);
}

TEST_F(TypedWordTest, CandidateLettersAreWrittenOnlyOverTypedCompositionLetters) {
  EXPECT_EQ(session_->applyCandidateToTypedText(nullptr), kResultNotInitialised);
  type(u"ab cd");
  fill({{1, u"xy"}});
  // Units 0 to 2 cover "ab", while the composition holds only "cd".
  list_[0]->replaceStart = 0;
  list_[0]->replaceEnd = 2;
  EXPECT_EQ(session_->applyCandidateToTypedText(list_[0]), kResultBadArgument)
      << "an entry starting before the composition";
  list_[0]->wordId = 0x02000005;
  list_[0]->replaceStart = session_->composition().start();
  // The range now covers exactly the two letters of "cd". The call succeeds and makes the entry's
  // word current, yet "xy" is not written over them.
  list_[0]->replaceEnd = list_[0]->replaceStart + 2;
  ASSERT_EQ(session_->applyCandidateToTypedText(list_[0]), kResultSuccess);
  EXPECT_EQ(session_->currentWordId(), 0x02000005u);
  EXPECT_TRUE(text(session_->composition().text()) == u"cd")
      << "plainly typed letters are not ambiguous and stay";
}

}  // namespace

namespace {

// Candidate requests through the session: the core's list, then the session's edits.
TEST_F(TypedWordTest, RequestsAddTheTypedWordOrTheKeySequenceAsTheModeSays) {
  // One request: what the core is scripted to return and list, and what the caller should get once
  // the session has made its edits.
  struct RequestCase {
    const char* name;
    uint32_t mode;
    std::u16string typed;
    EngineResult coreResult;
    std::vector<std::u16string> coreTexts;
    uint32_t flags;
    EngineResult expectedResult;
    std::vector<std::u16string> expected;
  };
  const RequestCase cases[] = {
      {"the typed word comes first",
       kModeAlphabetic,
       u"hel",
       1,
       {u"hello", u"help"},
       0x4000,
       1,
       {u"hel", u"hello", u"help"}},
      {"a typed word already listed is not repeated",
       kModeAlphabetic,
       u"hel",
       1,
       {u"hel", u"help"},
       0x4000,
       1,
       {u"hel", u"help"}},
      {"digits only add no typed word",
       kModeAlphabetic,
       u"123",
       1,
       {u"1234"},
       0x4000,
       1,
       {u"1234"}},
      {"a failed build is passed on", kModeAlphabetic, u"hel", 11, {}, 0x4000, 11, {}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    list_.clear();
    SetUp();
    // Set before typing, so that the keys are already handled in this mode.
    session_->setInputMode(c.mode);
    type(c.typed);
    script_.candidateTexts = c.coreTexts;
    // The session must hand a failing result back unchanged, as 11 is in the last case, and must
    // not add the typed word to the list.
    script_.results["buildCandidates"] = c.coreResult;
    CandidateRequest request;
    request.flags = c.flags;
    request.candidates = &list_;
    ASSERT_EQ(session_->buildCandidates(&request), c.expectedResult);
    std::vector<std::u16string> got;
    for (const SuggestionEntry* entry : list_) got.push_back(text(entry->text));
    EXPECT_TRUE(got == c.expected);
  }
}

// The three refusals are tried one at a time: no request, a request without a list, and a complete
// request on a session whose core could not be created.
TEST_F(TypedWordTest, RequestsWithoutACoreOrAListAreRefused) {
  CandidateRequest request;
  EXPECT_EQ(session_->buildCandidates(nullptr), kResultBadArgument);
  EXPECT_EQ(session_->buildCandidates(&request), kResultBadArgument);
  // Affects only sessions made from here on; session_ already has its core.
  script_.failCreate = true;
  auto coreless = makeSession();
  request.candidates = &list_;
  EXPECT_EQ(coreless->buildCandidates(&request), kResultMissingObject);
}

}  // namespace
