// The suggestion component over a recording session: candidate building and its post-processing,
// the configuration setter, and candidate selection with its checks.
#include "engine/command/components/SuggestionComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/ConfigurationRecord.h"
#include "engine/core/EngineCore.h"
#include "engine/core/UserWordRecords.h"
#include "engine/input/TokenNode.h"
#include "engine/input/session/KeyEvent.h"
#include "support/IdleSession.h"

namespace {

// The revision becomes the id of a published list. Raising it without building again makes that
// list stale.
struct Revision final : InputRevisionSource {
  uint32_t value = 7;
  uint32_t inputRevision() const override { return value; }
};

// A core that was never initialised, with the queries the component makes scripted.
class FakeCore final : public EngineCore {
 public:
  // Language ids are the codes of capital letters here: 69 is E, the default. Tests switch to 65,
  // 66 or 67 for rules that depend on the language.
  uint8_t currentLanguageId() override { return languageId; }
  uint16_t naviValue() override { return navi; }
  // Kept as a sequence, so a test can see that the mode was raised and then lowered again.
  EngineResult setSearchMode(uint8_t mode) override {
    searchModes.push_back(mode);
    return kResultSuccess;
  }

  uint8_t languageId = 'E';
  uint16_t navi = 0;
  std::vector<uint8_t> searchModes;
};

// A description from which the fake session makes a new entry on every build, so one list of
// candidates can be built several times although the entries themselves are handed over.
struct Candidate {
  int32_t kind;
  std::u16string text;
  uint32_t flags = 0;
  int32_t wordId = 0;
  uint8_t more = 0;
};

// Records each operation by name and answers from its fields.
class FakeSession final : public test::IdleSession {
 public:
  EngineInterface* core() override { return &fakeCore; }

  EngineResult setOption(uint32_t id, uint32_t, const void* value) override {
    calls.push_back("setOption " + std::to_string(id));
    // The options are copied by what their value points to: 140 to a number, 190 to a pointer to
    // an entry. That entry still belongs to the component's list and may be read only while the
    // list stands.
    if (id == 140) errorCorrection = *static_cast<const uint32_t*>(value);
    if (id == 190) applied = *static_cast<SuggestionEntry* const*>(value);
    return kResultSuccess;
  }
  EngineResult buildCandidates(CandidateRequest* request) override {
    calls.push_back("buildCandidates");
    // Noted before the scripted failure is checked, so a failing build still shows its request
    // flags but adds no entry.
    seenFlags = request->flags;
    if (buildResult != kResultSuccess) return buildResult;
    for (const Candidate& c : candidates) {
      // Ownership passes to the request's candidate list; the component deletes the entries, not
      // this fake.
      auto* e = new SuggestionEntry(c.kind, c.text.data(), c.text.size(), c.wordId);
      e->flags = c.flags;
      e->entryFlag = c.more;
      // Fixed values for the published entry to be checked against: the tests expect a keyStart of
      // 5 and an externalId of 12.
      e->producerValue = 0x105;
      e->companionId = 12;
      request->candidates->push_back(e);
    }
    return kResultSuccess;
  }
  EngineResult getInputState(InputStateRecord* record) override {
    record->wordText.assign(typed.data(), typed.size());
    return kResultSuccess;
  }
  EngineResult findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                            uint8_t* found) override {
    calls.push_back("find " + narrow(word));
    // Just one word has a companion, written as the two UTF-16 units of U+1F600 without a
    // terminator. For other words the found byte is left alone, so the caller has to clear it
    // before the call.
    if (std::u16string(word) == emojiWord) {
      shortText[0] = 0xD83D;
      shortText[1] = 0xDE00;
      *found = 1;
    }
    return kResultSuccess;
  }
  EngineResult storeWordPair(const char16_t*, const char16_t*) override {
    calls.push_back("storeWordPair");
    return kResultSuccess;
  }
  EngineResult learnKeySubstitution(const char16_t*, uint64_t, const char16_t*, uint64_t) override {
    calls.push_back("learnKeySubstitution");
    return kResultSuccess;
  }
  EngineResult addNaviSelection(int32_t, const char16_t*) override {
    calls.push_back("addNaviSelection");
    return kResultSuccess;
  }
  EngineResult getAutoText(const char16_t*, AutoTextResult* entry, uint32_t* value) override {
    calls.push_back("getAutoText");
    // An empty expansion means the shortcut is unknown. Otherwise the entry points into this
    // object's own string and holds until a test assigns another expansion.
    if (expansion.empty()) return kResultNotFound;
    entry->expansion = expansion.data();
    entry->expansionLength = expansion.size();
    *value = 5;
    return kResultSuccess;
  }
  EngineResult countAutoTextUse(const char16_t*, uint32_t) override {
    calls.push_back("countAutoTextUse");
    return kResultSuccess;
  }
  uint32_t hasOpenComposition() override { return openComposition; }
  EngineResult closeComposition(const uint32_t*) override {
    calls.push_back("closeComposition");
    return kResultSuccess;
  }
  EngineResult processKey(KeyEvent* key, int32_t, KeyInputResult*) override {
    // The character is logged as a decimal number, so a space reads as "processKey 32".
    calls.push_back("processKey " + std::to_string(key->character));
    return kResultSuccess;
  }
  EngineResult prepareCandidateCommit(KeyInputResult* selection) override {
    calls.push_back("prepare");
    // Text and flags are copied at this moment because expansion and flag selection must be
    // finished by the time the commit is prepared. The distinct numbers 3, 4 and 2 written back
    // let a test trace which field of the result record each one reaches.
    committedText = std::u16string(selection->entry->text.data(), selection->entry->text.length());
    commitFlags = selection->commitFlags;
    selection->text.assign(u"done");
    selection->deleteBefore = 3;
    selection->consumed = 4;
    selection->compositionState = 2;
    return kResultSuccess;
  }
  EngineResult commitCandidate(KeyInputResult*) override {
    calls.push_back("commit");
    return kResultSuccess;
  }
  EngineResult setIntentsEnabled(uint32_t) override { return intentsResult; }
  EngineResult setAutoTextEnabled(uint32_t value) override {
    autoText = value;
    return kResultSuccess;
  }

  bool isWordLanguageAOrI(const TokenNode*) override { return noSpaceCorrection; }
  bool punctuationSpacing(char16_t character, char16_t* text, size_t capacity,
                          uint8_t* spaceBefore) override {
    // Only comma and full stop have spacing rules. Both become the character and a space, but the
    // full stop alone reports spaceBefore, and that difference decides the kind of the correction
    // entry.
    if (character != u',' && character != u'.') return false;
    text[0] = character;
    text[1] = u' ';
    text[capacity - 1] = 0;
    *spaceBefore = character == u'.' ? 1 : 0;
    return true;
  }
  EngineResult endsWord(char16_t character, uint32_t* out) override {
    *out = character == u'!' ? 1 : 0;
    return kResultSuccess;
  }
  EngineResult classifyTerminator(char16_t character, uint8_t*, char16_t* out, uint32_t) override {
    *out = character;
    // x plays a key without a typed character; the out value is written even then, so the caller
    // has to go by the result code.
    return character == u'x' ? kResultNotFound : kResultSuccess;
  }
  int32_t getCompositionState() const override { return compositionState; }
  EngineResult getSpelling(char16_t* keys, size_t, char16_t* composition, size_t, uint64_t*,
                           uint64_t*) override {
    // Both buffers are emptied but the two length values are not touched, since the tests look at
    // the result code.
    keys[0] = 0;
    composition[0] = 0;
    return spellingResult;
  }
  EngineResult replaceReading(KeyInputResult* result, int32_t mode,
                              const char16_t* reading) override {
    // The reading is walked up to its terminator, so a null text has to arrive here as an empty
    // string. The numbers 6, 8 and 4 are again distinct so that they can be found in the result
    // record.
    calls.push_back("replaceReading " + std::to_string(mode) + " " + narrow(reading));
    result->consumed = 6;
    result->compositionEnd = 8;
    result->compositionState = 4;
    return kResultSuccess;
  }
  EngineResult lastCommitText(char16_t* buffer, size_t, int32_t* kind) const override {
    // A one-letter text is enough to show that the last commit, and not some caller's text, is
    // what a revert reads again.
    buffer[0] = u'k';
    buffer[1] = 0;
    *kind = segmentKind;
    return kResultSuccess;
  }
  EngineResult undoLastCommit(KeyInputResult* result) override {
    calls.push_back("undo");
    // With no scripted text the result stays empty although the call succeeds, which is the case
    // the component has to turn into an error.
    if (!undoText.empty()) result->text.assign(undoText.data(), undoText.size());
    return kResultSuccess;
  }

  static std::string narrow(const char16_t* text) {
    std::string out;
    // Each unit is cut to one byte, which is fine for the ASCII words in the log; Hangul would not
    // stay readable.
    for (; *text != 0; ++text) out += static_cast<char>(*text);
    return out;
  }
  bool called(const std::string& name) const {
    for (const std::string& call : calls) {
      // Compares whole log lines, so an operation logged with an argument needs that argument in
      // the name, as in "find smile".
      if (call == name) return true;
    }
    return false;
  }

  FakeCore fakeCore;
  std::vector<Candidate> candidates;
  EngineResult buildResult = kResultSuccess;
  EngineResult intentsResult = kResultSuccess;
  std::u16string typed;
  std::u16string emojiWord = u"smile";
  std::u16string expansion;
  std::u16string committedText;
  uint32_t commitFlags = 0;
  uint32_t openComposition = 0;
  uint32_t seenFlags = 0;
  // 9 marks "not told yet"; the component passes 0 or 1, so any change is visible. The same holds
  // for autoText.
  uint32_t errorCorrection = 9;
  uint32_t autoText = 9;
  SuggestionEntry* applied = nullptr;
  bool noSpaceCorrection = false;
  int32_t compositionState = 1;
  int32_t segmentKind = 1;
  EngineResult spellingResult = kResultSuccess;
  std::u16string undoText;
  std::vector<std::string> calls;
};

class SuggestionTest : public ::testing::Test {
 protected:
  // Method 3 is the starting point for these tests; those about methods 1, 2 or 4 change it. The
  // revision source is set before any build because each list takes its id from it.
  SuggestionTest() {
    configuration_.inputManager.InpMgrConfig_composeWindowMode = 3;
    suggestions_.bindSettings(&configuration_);
    suggestions_.setRevisionSource(&revision_);
    suggestions_.attachSession(&session_);
  }

  // request_ and result_ are reused, so another build replaces what result_ shows. A test that
  // needs an older candidate id has to copy it first.
  CommandStatus build() { return suggestions_.buildCandidates(nullptr, &request_, &result_); }
  std::u16string textAt(size_t i) const {
    return std::u16string(result_.first[i].text, result_.first[i].length);
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < result_.count; ++i) out.push_back(textAt(i));
    return out;
  }
  // Writes straight into the bound record without going through setConfig; the component sees the
  // new method on its next call.
  void setMode(uint32_t mode) { configuration_.inputManager.InpMgrConfig_composeWindowMode = mode; }
  // Starts from a zeroed configuration, so a field named by the mask but not filled is set to 0,
  // which is how casing options are cleared. The filler is a plain function pointer, so its lambda
  // cannot capture anything.
  CommandStatus set(uint32_t mask, void (*fill)(ZOMSuggestionConfig&)) {
    ZOMSuggestionConfig in{};
    in.SuggConfig_fieldMask = mask;
    fill(in);
    return suggestions_.setConfig(&in, nullptr);
  }

  // The component comes after the record, the revision and the session it points to, so it is
  // destroyed before them.
  ConfigurationRecord configuration_ = ConfigurationRecord::defaults();
  Revision revision_;
  FakeSession session_;
  SuggestionComponent suggestions_;
  CandidateListRequest request_{};
  CandidateListResult result_{};
};

// The flags matter for some kinds only. For kind 1, 0x10 gives 10 and 0x50 gives 17, while 0x04
// wins over 0x20: 0x24 gives 2, the same as 0x04 alone, and 0x20 alone gives 14. Kind 14 splits in
// the same way into 21 and 22. Kinds without a type of their own, such as 2, 5 or 31, give 0, and
// kind 0 stays 0 whatever its flags.
TEST(CandidateTypeTest, KindsAndFlagsGiveTheCallersType) {
  struct Case {
    int32_t kind;
    uint32_t flags;
    uint32_t type;
  } cases[] = {
      {1, 0, 1},   {1, 0x10, 10}, {1, 0x50, 17},   {1, 0x04, 2}, {1, 0x20, 14},  {1, 0x24, 2},
      {3, 0, 3},   {6, 0, 16},    {7, 0, 15},      {8, 0, 11},   {9, 0, 10},     {10, 0, 18},
      {11, 0, 19}, {12, 0, 20},   {12, 0x200, 27}, {13, 0, 27},  {14, 0x10, 21}, {14, 0x50, 22},
      {18, 0, 25}, {20, 0, 11},   {21, 0, 17},     {22, 0, 31},  {23, 0, 29},    {24, 0, 30},
      {25, 0, 32}, {26, 0, 35},   {28, 0, 33},     {29, 0, 34},  {30, 0, 36},    {0, 0x50, 0},
      {2, 0, 0},   {5, 0, 0},     {19, 0, 0},      {27, 0, 0},   {31, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidateTypeOf(c.kind, c.flags), c.type) << c.kind << " " << c.flags;
  }
}

// A build without candidates is a success and still carries the current revision as its list id. A
// missing request or a missing result is refused.
TEST_F(SuggestionTest, EmptyBuildAnswersTheRevisionAndNothingElse) {
  EXPECT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(result_.listId, 7u);
  EXPECT_EQ(result_.first, nullptr);
  EXPECT_EQ(result_.count, 0u);
  EXPECT_EQ(result_.hasMore, 0u);
  EXPECT_EQ(suggestions_.buildCandidates(nullptr, nullptr, &result_), kStatusNullArgument);
  EXPECT_EQ(suggestions_.buildCandidates(nullptr, &request_, nullptr), kStatusNullArgument);
}

TEST_F(SuggestionTest, PublishedEntriesDescribeTheirCandidates) {
  // The word id decides the two word marks: 0x02000010 reads as a dictionary word, 0xFF000003 as a
  // new word, and 0xFF400003, which differs from it by one bit, is not new. The casts are needed
  // because the last two do not fit a signed 32-bit literal.
  session_.candidates = {{1, u"the", 0, 0x02000010, 0},
                         {1, u"they", 0, static_cast<int32_t>(0xFF000003), 0},
                         {1, u"then", 0, static_cast<int32_t>(0xFF400003), 1}};
  ASSERT_EQ(build(), kCommandSuccess);
  ASSERT_EQ(result_.count, 3u);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"the", u"they", u"then"}));
  const CandidateListEntry* e = result_.first;
  EXPECT_EQ(idKindOf(e[0].candidateId), kIdKindCandidate);
  EXPECT_EQ(e[0].candidateType, 1u);
  EXPECT_EQ(e[0].isNewWord, 0u);
  EXPECT_EQ(e[0].isDictionaryWord, 1u);
  EXPECT_EQ(e[1].isNewWord, 1u);
  EXPECT_EQ(e[1].isDictionaryWord, 0u);
  EXPECT_EQ(e[2].isNewWord, 0u);
  EXPECT_EQ(e[0].keyStart, 5u);
  EXPECT_EQ(e[0].externalId, 12);
  EXPECT_EQ(e[0].secondText, nullptr);
  EXPECT_EQ(result_.hasMore, 1u) << "the last entry's more byte";
  // The list is current while its id equals the revision, here 7; an id one lower is already
  // refused.
  EXPECT_TRUE(suggestions_.isCurrentList(7));
  EXPECT_FALSE(suggestions_.isCurrentList(6));
}

// Neither candidate carries the more byte, so the 1 comes from the method alone.
TEST_F(SuggestionTest, HasMoreIsAlwaysSetForTheAlphabeticMethod) {
  setMode(1);
  session_.candidates = {{1, u"a"}, {1, u"b"}};
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(result_.hasMore, 1u);
  EXPECT_EQ(session_.seenFlags & 0x80000, 0u);
}

// Of 70 built entries 60 are published and 70 - 60 = 10 stay in the entry list, still owned by it.
// A second build needs another 60 slots; the count stays at 60 and not 120 because the first list
// gave its slots back.
TEST_F(SuggestionTest, NoMoreThanSixtyCandidatesArePublished) {
  for (int i = 0; i < 70; ++i)
    session_.candidates.push_back({1, u"w" + std::u16string(1, u'a' + i % 26)});
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(result_.count, 60u);
  EXPECT_EQ(suggestions_.entryList().size(), 10u) << "left for the next request to delete";
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(result_.count, 60u);
  EXPECT_EQ(suggestions_.slotCount(), 60u) << "the first list's slots were released and reused";
}

// The old list is emptied as part of the build, so after an error the caller gets a count of 0 and
// no leftovers.
TEST_F(SuggestionTest, EngineFailureLeavesTheListEmpty) {
  session_.candidates = {{1, u"a"}};
  session_.buildResult = kResultBadArgument;
  EXPECT_EQ(build(), 0xC1120005u);
  EXPECT_EQ(result_.count, 0u);
  EXPECT_EQ(suggestions_.list(0).count, 0u);
}

TEST_F(SuggestionTest, EmojiCompanionGoesToTheThirdPlace) {
  // The companion is looked up only with association switched on, which has to be done through the
  // setter so that the request flags follow.
  ASSERT_EQ(set(0x80000, [](ZOMSuggestionConfig& c) { c.SuggConfig_associationOn = 1; }),
            kCommandSuccess);
  struct Case {
    const char* name;
    std::vector<Candidate> candidates;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"plain words",
       {{1, u"smile"}, {1, u"smiles"}, {1, u"smiley"}},
       {u"smile", u"smiles", u"\U0001F600", u"smiley"}},
      {"first already an emoji", {{1, u"\U0001F600"}, {1, u"smile"}}, {u"\U0001F600", u"smile"}},
      {"transliterations skipped",
       {{26, u"x"}, {1, u"a"}, {1, u"smile"}, {1, u"b"}},
       {u"x", u"a", u"smile", u"\U0001F600", u"b"}},
      {"counted without lookup",
       {{1, u"smile", 0x800}, {1, u"a"}, {1, u"smile"}},
       {u"smile", u"a", u"smile"}},
      {"found after two words", {{1, u"a"}, {1, u"b"}, {1, u"smile"}}, {u"a", u"b", u"smile"}},
  };
  // Up to two words from the front are looked up, and a hit is placed behind the second. Kind 26
  // entries do not count towards the two: with x, a, smile, b the words are a and smile, so the
  // emoji lands in fourth place. An entry flagged 0x800 counts without a lookup, so in that case a
  // is the second word and the later smile is not tried. An emoji at the very front stops the
  // search.
  for (const Case& c : cases) {
    session_.candidates = c.candidates;
    ASSERT_EQ(build(), kCommandSuccess) << c.name;
    EXPECT_EQ(texts(), c.expected) << c.name;
  }
  session_.candidates = {{1, u"smile"}, {1, u"x"}};
  ASSERT_EQ(build(), kCommandSuccess);
  // With only two candidates the companion goes to the end of the list. Type 36 is the type of a
  // kind 30 entry.
  ASSERT_EQ(result_.count, 3u);
  EXPECT_EQ(result_.first[2].candidateType, 36u);
}

TEST_F(SuggestionTest, EmojiCompanionKeepsTheRequestedCount) {
  ASSERT_EQ(set(0x80001,
                [](ZOMSuggestionConfig& c) {
                  c.SuggConfig_associationOn = 1;
                  c.SuggConfig_maxNumSuggestions = 4;
                }),
            kCommandSuccess);
  // Four wanted, four delivered, and the companion makes five: the plain word b gives way, while
  // the kind 10 entry keeps its last place.
  session_.candidates = {{1, u"smile"}, {1, u"a"}, {1, u"b"}, {10, u"auto"}};
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"smile", u"a", u"\U0001F600", u"auto"}));
}

TEST_F(SuggestionTest, TypedWordAlternativeMovesTwoPlacesInMethodTwo) {
  setMode(2);
  struct Case {
    std::vector<Candidate> candidates;
    std::vector<std::u16string> expected;
  } cases[] = {
      {{{25, u"k"}, {1, u"a"}, {1, u"b"}, {1, u"c"}, {1, u"d"}}, {u"a", u"b", u"k", u"c", u"d"}},
      {{{1, u"a"}, {1, u"b"}, {1, u"c"}, {25, u"k"}}, {u"a", u"b", u"c", u"k"}},
      {{{1, u"a"}, {1, u"b"}, {1, u"c"}, {25, u"k"}, {1, u"d"}}, {u"a", u"b", u"c", u"d", u"k"}},
      {{{25, u"k"}, {1, u"a"}, {1, u"b"}}, {u"k", u"a", u"b"}},  // three keep their order
  };
  // The kind 25 entry moves back by two places but not past the end: from index 0 it goes to 2,
  // from index 3 of five it stops at 4, and as the last of four it stays. The move needs more than
  // three candidates.
  for (const Case& c : cases) {
    session_.candidates = c.candidates;
    ASSERT_EQ(build(), kCommandSuccess);
    EXPECT_EQ(texts(), c.expected);
  }
}

// When the first candidate equals the typed jamo, it is replaced by the syllables they form:
// U+314E, U+314F and U+3134 make U+D55C. Type 16 shows that the replacement is a kind 6 entry, the
// typed word, and no longer a kind 1 word.
TEST_F(SuggestionTest, KoreanFirstCandidateBecomesItsSyllables) {
  const std::u16string jamo = u"\u314E\u314F\u3134";  // ㅎ ㅏ ㄴ
  session_.typed = jamo;
  session_.candidates = {{1, jamo}, {1, u"\uD55C\uAD6D"}};
  session_.fakeCore.languageId = 66;
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"\uD55C", u"\uD55C\uAD6D"}));
  EXPECT_EQ(result_.first[0].candidateType, 16u);

  // With the navi value set, the typed candidate is dropped altogether instead of being composed.
  session_.fakeCore.navi = 1;
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"\uD55C\uAD6D"}));

  session_.fakeCore.navi = 0;
  // The engine's own candidate for the same syllable moves to the front and the typed one goes.
  // Type 1 and the dictionary mark prove that it is the engine's entry which survived, with its
  // word id intact.
  session_.candidates = {{1, jamo}, {1, u"\uD55C\uAD6D"}, {1, u"\uD55C", 0, 0x02000009}};
  ASSERT_EQ(build(), kCommandSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"\uD55C", u"\uD55C\uAD6D"}))
      << "a candidate that reads as the syllables leads instead of standing twice";
  EXPECT_EQ(result_.first[0].candidateType, 1u);
  EXPECT_EQ(result_.first[0].isDictionaryWord, 1u);

  // Jamo that compose into no syllable are offered as typed, and first.
  for (const std::u16string& run : {std::u16string(u"\u314B\u314B\u314B"),  // ㅋㅋㅋ
                                    std::u16string(u"\u3160\u3160")}) {     // ㅠㅠ
    session_.typed = run;
    session_.candidates = {{1, run}, {1, u"\uCFF5\uCF85"}};
    ASSERT_EQ(build(), kCommandSuccess);
    EXPECT_EQ(texts(), (std::vector<std::u16string>{run, u"\uCFF5\uCF85"}));
  }

  const std::u16string tooLong(255, u'\u314E');
  session_.typed = tooLong;
  session_.candidates = {{1, tooLong}};
  ASSERT_EQ(build(), kCommandSuccess);
  ASSERT_EQ(result_.count, 1u);
  EXPECT_EQ(textAt(0), tooLong) << "a candidate over the buffer stays as typed";
}

// The build is made to fail on purpose: the core must see the mode go to 1 and back to 0 even
// then, or later builds would run as searches.
TEST_F(SuggestionTest, SearchCandidatesLowerTheSearchFlagAfterwards) {
  session_.buildResult = kResultBadArgument;
  EXPECT_NE(suggestions_.buildSearchCandidates(nullptr, &request_, &result_), kCommandSuccess);
  EXPECT_EQ(session_.fakeCore.searchModes, (std::vector<uint8_t>{1, 0}));
  // This reads the stored setting, not the core's flag, so it is 1 although the core was just set
  // back to 0.
  uint64_t mode = 0;
  EXPECT_EQ(suggestions_.getSearchMode(&mode), kCommandSuccess);
  EXPECT_EQ(mode, 1u);
  const uint64_t contacts = 2;
  EXPECT_EQ(suggestions_.setSearchMode(&contacts), kCommandSuccess);
  EXPECT_EQ(configuration_.searchMode, 2u);
  SuggestionComponent unbound;
  EXPECT_EQ(unbound.getSearchMode(&mode), kStatusSuggestionNotBound);
  // The null check comes before the check for a bound record, so an unbound component still
  // answers with the argument error.
  EXPECT_EQ(unbound.setSearchMode(nullptr), kStatusNullArgument);
}

// Language 65 accepts up to 30 suggestions and the two others tried here up to 60. Forcing lower
// case conflicts with sentence case in the stored record: mask 0x100 leaves that option on and is
// refused, while 0xF80 also names the other casing options, which are zero in the input, and so
// clears them in the same call.
TEST_F(SuggestionTest, SetConfigLimitsAndConflicts) {
  struct Case {
    const char* name;
    uint8_t language;
    uint32_t mask;
    void (*fill)(ZOMSuggestionConfig&);
    CommandStatus status;
  } cases[] = {
      {"31 for language 65", 65, 0x1,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 31; },
       kStatusSuggestionBadArgument},
      {"30 for language 65", 65, 0x1,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 30; }, kCommandSuccess},
      {"60 for English", 69, 0x1,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 60; }, kCommandSuccess},
      {"60 for Chinese", 67, 0x1,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 60; }, kCommandSuccess},
      {"61 for English", 69, 0x1,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_maxNumSuggestions = 61; },
       kStatusSuggestionBadArgument},
      {"read-only 0x4", 69, 0x4, [](ZOMSuggestionConfig&) {}, kStatusSuggestionBadArgument},
      {"read-only 0x8", 69, 0x8, [](ZOMSuggestionConfig&) {}, kStatusSuggestionBadArgument},
      {"page 60", 69, 0x4000, [](ZOMSuggestionConfig& c) { c.SuggConfig_pageSize = 60; },
       kCommandSuccess},
      {"page 61", 69, 0x4000, [](ZOMSuggestionConfig& c) { c.SuggConfig_pageSize = 61; },
       kStatusSuggestionBadArgument},
      {"Pinyin 9", 69, 0x8000,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_numPinyinECCandidates = 9; }, kCommandSuccess},
      {"Pinyin 10", 69, 0x8000,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_numPinyinECCandidates = 10; },
       kStatusSuggestionBadArgument},
      {"force lower with stored sentence case", 69, 0x100,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_forceLower = 1; }, kStatusSuggestionBadArgument},
      {"force lower clearing all casing", 69, 0xF80,
       [](ZOMSuggestionConfig& c) { c.SuggConfig_forceLower = 1; }, kCommandSuccess},
  };
  for (const Case& c : cases) {
    // A new record for each case, because an accepted value would otherwise become the stored
    // state that the next case is judged against.
    ConfigurationRecord fresh = ConfigurationRecord::defaults();
    SuggestionComponent suggestions;
    suggestions.bindSettings(&fresh);
    suggestions.attachSession(&session_);
    session_.fakeCore.languageId = c.language;
    ZOMSuggestionConfig in{};
    in.SuggConfig_fieldMask = c.mask;
    c.fill(in);
    EXPECT_EQ(suggestions.setConfig(&in, nullptr), c.status) << c.name;
    EXPECT_EQ(fresh.suggestion.SuggConfig_autoTextEnabled, 0u) << c.name;
  }
}

TEST_F(SuggestionTest, SetConfigDrivesTheRequestFlags) {
  // 0x14023 is 0x10000, 0x4000, 0x20, 0x2 and 0x1 together. Forcing lower case must clear the low
  // bits under 0x27, and the later call clears 0x10000, so both start from bits that are set.
  const uint32_t initial = suggestions_.mainRequest().flags;
  EXPECT_EQ(initial, 0x14023u);
  ASSERT_EQ(set(0xF80, [](ZOMSuggestionConfig& c) { c.SuggConfig_forceLower = 1; }),
            kCommandSuccess);
  EXPECT_EQ(suggestions_.mainRequest().flags & 0x27, 0u);
  ASSERT_EQ(set(0x20 | 0x40 | 0x1000 | 0x2000 | 0x80000 | 0x200000,
                [](ZOMSuggestionConfig& c) {
                  c.SuggConfig_errorCorrectionOn = 5;
                  c.SuggConfig_completionOn = 1;
                  c.SuggConfig_requestBit80 = 1;
                  c.SuggConfig_requestBit10000 = 0;
                  c.SuggConfig_associationOn = 1;
                  c.SuggConfig_requestBit20000000 = 1;
                }),
            kCommandSuccess);
  // Both request records are checked because the setter has to keep the one for typed keys in step
  // with the main one.
  for (const uint32_t flags : {suggestions_.mainRequest().flags, suggestions_.keyRequest().flags}) {
    EXPECT_EQ(flags & 0x8000, 0x8000u);
    EXPECT_EQ(flags & 0x8, 0x8u);
    EXPECT_EQ(flags & 0x80, 0x80u);
    EXPECT_EQ(flags & 0x10000, 0u);
    EXPECT_EQ(flags & 0x8000000, 0x8000000u);
    EXPECT_EQ(flags & 0x20000000, 0x20000000u);
  }
  // The caller passed 5; the session is told 1, so any value other than zero counts as on.
  EXPECT_EQ(session_.errorCorrection, 1u);
  EXPECT_EQ(session_.autoText, 0u);
}

// The fields are applied one after another and the first refusal ends the call. The suggestion
// count comes before the phrase length, so 31 for language 65 stops it: the stored count stays 20
// and the phrase length stays 3 although 5 was a fair value.
TEST_F(SuggestionTest, RefusedValuesStayOutButEarlierStepsStay) {
  session_.fakeCore.languageId = 65;
  ASSERT_EQ(set(0x2 | 0x1,
                [](ZOMSuggestionConfig& c) {
                  c.SuggConfig_maxNumSuggestions = 31;
                  c.SuggConfig_maxPhraseWords = 5;
                }),
            kStatusSuggestionBadArgument);
  EXPECT_EQ(configuration_.suggestion.SuggConfig_maxNumSuggestions, 20u);
  EXPECT_EQ(suggestions_.mainRequest().wantedCount, 20u);
  EXPECT_EQ(configuration_.suggestion.SuggConfig_maxPhraseWords, 3u) << "later step not reached";

  ASSERT_EQ(set(0x4000, [](ZOMSuggestionConfig& c) { c.SuggConfig_pageSize = 61; }),
            kStatusSuggestionBadArgument);
  // An earlier step of the same refused call has already taken effect, while the page size itself
  // was not stored.
  EXPECT_EQ(suggestions_.list(0).fixedCapacity, 0u) << "list 0 grows even so";
  EXPECT_EQ(suggestions_.applyConfig(), kCommandSuccess) << "the stored record still applies";

  // The engine is asked first and the record written after, so a failure leaves the setting off
  // and the same call can be repeated once the engine accepts it.
  session_.intentsResult = kResultNotFound;
  EXPECT_EQ(set(0x400000, [](ZOMSuggestionConfig& c) { c.SuggConfig_intentsEnabled = 1; }),
            0xC1030002u);
  EXPECT_EQ(configuration_.suggestion.SuggConfig_intentsEnabled, 0u)
      << "a model that did not load is not recorded as on";
  session_.intentsResult = kResultSuccess;
  EXPECT_EQ(set(0x400000, [](ZOMSuggestionConfig& c) { c.SuggConfig_intentsEnabled = 1; }),
            kCommandSuccess);
  EXPECT_EQ(configuration_.suggestion.SuggConfig_intentsEnabled, 1u);
}

// The mask belongs to the caller and survives the read. The setter fills the previous record
// before it changes anything, so it shows 20 while the stored count is already 10.
TEST_F(SuggestionTest, GetConfigKeepsTheCallersMaskAndSetReturnsThePrevious) {
  ZOMSuggestionConfig out{};
  out.SuggConfig_fieldMask = 0x1234;
  ASSERT_EQ(suggestions_.getConfig(&out), kCommandSuccess);
  EXPECT_EQ(out.SuggConfig_fieldMask, 0x1234u);
  EXPECT_EQ(out.SuggConfig_maxNumSuggestions, 20u);
  ZOMSuggestionConfig in{};
  in.SuggConfig_fieldMask = 0x1;
  in.SuggConfig_maxNumSuggestions = 10;
  ZOMSuggestionConfig previous{};
  ASSERT_EQ(suggestions_.setConfig(&in, &previous), kCommandSuccess);
  EXPECT_EQ(previous.SuggConfig_maxNumSuggestions, 20u);
  EXPECT_EQ(configuration_.suggestion.SuggConfig_maxNumSuggestions, 10u);
  SuggestionComponent unbound;
  EXPECT_EQ(unbound.getConfig(&out), kStatusSuggestionNotBound);
  EXPECT_EQ(unbound.setConfig(&in, nullptr), kStatusSuggestionNotBound);
  EXPECT_EQ(suggestions_.getConfig(nullptr), kStatusNullArgument);
}

// --- Selection.

class SelectionTest : public SuggestionTest {
 protected:
  void SetUp() override {
    session_.candidates = {{1, u"the"}, {1, u"they"}, {10, u"brb"}};
    ASSERT_EQ(build(), kCommandSuccess);
    // The log is cleared after the build so that tests can compare it with exactly the calls a
    // selection makes.
    session_.calls.clear();
  }
  // Passes its arguments on unchecked, so a test can hand in an outdated list id or a made-up
  // candidate id.
  CommandStatus select(uint32_t listId, uint32_t candidateId, KeyResultHandle* handle = nullptr,
                       uint32_t appendSpace = 0) {
    const ZOMSelectionRequest request{listId, candidateId, appendSpace, 0};
    return suggestions_.selectCandidate(&request, handle);
  }
  uint32_t idAt(size_t i) const { return result_.first[i].candidateId; }
};

// A candidate id joins an id kind and a slot number, and the checks run in that order. Kinds 0 and
// 5 are no list's kind and give a bad argument; a valid kind that does not fit the list, or a slot
// outside the pool, counts as stale. All of this must be settled before the session is touched,
// since a commit could not be taken back.
TEST_F(SelectionTest, RefusedSelectionsMakeNoSessionCall) {
  const uint32_t id = idAt(1);
  struct Case {
    const char* name;
    uint32_t listId;
    uint32_t candidateId;
    CommandStatus status;
  } cases[] = {
      {"one revision old", 6, id, kStatusStaleCandidate},
      {"id kind 0", 7, slotOf(id), kStatusSuggestionBadArgument},
      {"id kind 5", 7, candidateIdOf(5, slotOf(id)), kStatusSuggestionBadArgument},
      {"another list's kind", 7, candidateIdOf(kIdKindKeyInput, slotOf(id)), kStatusStaleCandidate},
      {"slot beyond the pool", 7, candidateIdOf(1, 500), kStatusStaleCandidate},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(select(c.listId, c.candidateId), c.status) << c.name;
    EXPECT_TRUE(session_.calls.empty()) << c.name;
  }
  // The new list needs one slot, so the slot of the old second candidate is free again. The
  // revision is still 7, which means the released slot alone has to cause the refusal.
  session_.candidates = {{1, u"a"}};
  ASSERT_EQ(build(), kCommandSuccess);
  session_.calls.clear();
  EXPECT_EQ(select(7, id), kStatusStaleCandidate) << "a released slot";
  EXPECT_TRUE(session_.calls.empty());
  // The request now matches the revision, but the list was built under 7: both have to agree with
  // the revision, not just the number the caller sends.
  revision_.value = 8;
  EXPECT_EQ(select(8, idAt(0)), kStatusStaleCandidate) << "the list is older than the revision";
  EXPECT_EQ(suggestions_.applyCandidate(8, idAt(0)), kStatusStaleCandidate);
  EXPECT_TRUE(session_.calls.empty());
}

TEST_F(SelectionTest, SelectingCommitsTheEntryAndWritesTheTextEditResult) {
  KeyResultHandle handle{};
  ASSERT_EQ(select(7, idAt(1), &handle, 1), kCommandSuccess);
  EXPECT_EQ(session_.committedText, u"they");
  // 0x04 stands for the requested space and 0x40 for the composing method 3 that the fixture sets.
  EXPECT_EQ(session_.commitFlags, 0x04u | 0x40u);
  EXPECT_TRUE(session_.called("commit"));
  ASSERT_NE(handle.record, nullptr);
  EXPECT_EQ(handle.count, 1u);
  // The 3, 4 and 2 from the fake's prepare step arrive as the characters to delete, the units
  // consumed and the kind. The text count is 5 because it includes the terminator after "done".
  EXPECT_EQ(handle.record->values[0], 3u);
  EXPECT_EQ(handle.record->values[2], 4u);
  EXPECT_EQ(handle.record->kind, 2u);
  EXPECT_EQ(std::u16string(handle.record->text), u"done");
  EXPECT_EQ(handle.record->textUnits, 5u);

  setMode(1);
  ASSERT_EQ(select(7, idAt(0), &handle), kCommandSuccess);
  // In method 1 the consumed count and the composition state are not passed on; the record gets 0
  // and a fixed kind of 32 instead.
  EXPECT_EQ(handle.record->values[2], 0u);
  EXPECT_EQ(handle.record->kind, 32u);
  ZOMEngine_FreeResult(&handle);
}

// The cases run in method 1 so that the composing bit 0x40 stays out of the way; the last one uses
// method 4 to show it alone.
TEST_F(SelectionTest, CommitFlagsFollowTheEntryAndTheList) {
  struct Case {
    const char* name;
    int32_t kind;
    uint32_t entryFlags;
    uint32_t mode;
    uint32_t appendSpace;
    uint32_t flags;
  } cases[] = {
      {"plain word", 1, 0, 1, 0, 0},        {"space after", 1, 0, 1, 1, 0x04},
      {"alternative", 1, 0x40, 1, 0, 0x10}, {"transliterated alternative", 26, 0x40, 1, 0, 0x10},
      {"context entry", 7, 0, 1, 0, 0x20},  {"key sequence", 11, 0, 1, 0, 0x80},
      {"kind 28", 28, 0, 1, 0, 0x800},      {"composing method", 1, 0, 4, 0, 0x40},
  };
  for (const Case& c : cases) {
    setMode(c.mode);
    session_.candidates = {{c.kind, u"word", c.entryFlags}};
    ASSERT_EQ(build(), kCommandSuccess);
    ASSERT_EQ(select(7, idAt(0), nullptr, c.appendSpace), kCommandSuccess) << c.name;
    EXPECT_EQ(session_.commitFlags, c.flags) << c.name;
  }
  setMode(1);
  configuration_.inputManager.InpMgrConfig_spaceCorrectionOn = 1;
  // The comma becomes a kind 20 entry and the full stop a kind 8 entry, because only the full stop
  // asks for a space before it. That is why one sets 0x100 and the other sets no flag.
  const ZOMKeyRecord keys[] = {{u',', 0, 0}, {u'.', 0, 0}};
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 2, &result_, nullptr), kCommandSuccess);
  ASSERT_EQ(result_.count, 2u);
  ASSERT_EQ(select(7, idAt(0)), kCommandSuccess);
  EXPECT_EQ(session_.commitFlags, 0x100u) << "a key-input correction";
  ASSERT_EQ(select(7, idAt(1)), kCommandSuccess);
  EXPECT_EQ(session_.commitFlags, 0u) << "a spaced key-input correction";
}

// The case pattern of the shortcut decides: a capital first letter raises the first letter of the
// expansion, all capitals raise the whole text, and a mixed form such as bRB leaves it unchanged.
TEST_F(SelectionTest, AutoTextExpansionFollowsTheShortcutsCase) {
  struct Case {
    std::u16string shortcut;
    std::u16string expansion;
    std::u16string committed;
  } cases[] = {
      {u"brb", u"be right back", u"be right back"}, {u"Brb", u"be right back", u"Be right back"},
      {u"BRB", u"be right back", u"BE RIGHT BACK"}, {u"bRB", u"be right back", u"be right back"},
      {u"brb", std::u16string(1028, u'x'), u"brb"},  // too long for the buffer: as typed
  };
  for (const Case& c : cases) {
    session_.candidates = {{10, c.shortcut}};
    session_.expansion = c.expansion;
    ASSERT_EQ(build(), kCommandSuccess);
    ASSERT_EQ(select(7, idAt(0)), kCommandSuccess);
    EXPECT_EQ(session_.committedText, c.committed)
        << std::string(c.shortcut.begin(), c.shortcut.end());
  }
}

// A typed word, kind 6, is already in the open composition, so selecting it closes the composition
// and sends a space key. Neither prepare nor commit may appear, or the word would be entered
// twice.
TEST_F(SelectionTest, TypedWordWithOpenCompositionTypesASpaceInstead) {
  session_.candidates = {{6, u"han"}};
  ASSERT_EQ(build(), kCommandSuccess);
  session_.calls.clear();
  session_.openComposition = 1;
  ASSERT_EQ(select(7, idAt(0), nullptr, 1), kCommandSuccess);
  EXPECT_EQ(session_.calls,
            (std::vector<std::string>{"addNaviSelection", "closeComposition", "processKey 32"}));
}

TEST_F(SelectionTest, ApplyingPassesTheEntryAsOption) {
  // The slot is a live one, so the refusal is due to the id kind alone.
  EXPECT_EQ(suggestions_.applyCandidate(7, candidateIdOf(3, slotOf(idAt(0)))),
            kStatusSuggestionBadArgument);
  ASSERT_EQ(suggestions_.applyCandidate(7, idAt(1)), kCommandSuccess);
  ASSERT_NE(session_.applied, nullptr);
  EXPECT_EQ(std::u16string(session_.applied->text.data()), u"they");
}

// --- Key input lists, conversion and revert.

TEST_F(SuggestionTest, SpaceCorrectionSkipsMarkedKeys) {
  configuration_.inputManager.InpMgrConfig_spaceCorrectionOn = 1;
  // Two of four keys give a correction: the second is marked by its 1, and the letter a has no
  // spacing rule. The marked full stop is skipped but the later one still counts.
  const ZOMKeyRecord keys[] = {{u',', 0, 0}, {u'.', 1, 0}, {u'a', 0, 0}, {u'.', 0, 0}};
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 4, &result_, nullptr), kCommandSuccess);
  ASSERT_EQ(result_.count, 2u);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u", ", u". "}));
  const auto* slots = suggestions_.slots();
  // Both kinds appear to the caller as type 11, so the difference has to be read from the entry in
  // the slot.
  EXPECT_EQ(slots[slotOf(result_.first[0].candidateId)].entry->kind, 20);
  EXPECT_EQ(slots[slotOf(result_.first[1].candidateId)].entry->kind, 8);
  EXPECT_EQ(idKindOf(result_.first[0].candidateId), kIdKindKeyInput);
  EXPECT_EQ(result_.first[0].candidateType, 11u);

  // Either condition alone turns the corrections off: the word's language here, and the
  // configuration switch below with the language allowed again.
  session_.noSpaceCorrection = true;
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 4, &result_, nullptr), kCommandSuccess);
  EXPECT_EQ(result_.count, 0u);
  configuration_.inputManager.InpMgrConfig_spaceCorrectionOn = 0;
  session_.noSpaceCorrection = false;
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 4, &result_, nullptr), kCommandSuccess);
  EXPECT_EQ(result_.count, 0u);
}

TEST_F(SuggestionTest, AReusedSlotCarriesNoEarlierCompanion) {
  ASSERT_EQ(set(0x80000, [](ZOMSuggestionConfig& c) { c.SuggConfig_associationOn = 1; }),
            kCommandSuccess);
  session_.candidates = {{1, u"smile"}, {1, u"a"}, {1, u"b"}};
  ASSERT_EQ(build(), kCommandSuccess);
  ASSERT_EQ(result_.count, 4u) << "with the emoji companion";
  session_.candidates.clear();
  ASSERT_EQ(build(), kCommandSuccess) << "frees the four slots, which keep their entries";
  configuration_.inputManager.InpMgrConfig_spaceCorrectionOn = 1;
  // Four corrections to take up all four freed slots, including the one that held the emoji
  // companion. If its pairing were left in the slot, selecting the new entry would store a word
  // pair.
  const ZOMKeyRecord keys[] = {{u',', 0, 0}, {u'.', 0, 0}, {u',', 0, 0}, {u'.', 0, 0}};
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 4, &result_, nullptr), kCommandSuccess);
  ASSERT_EQ(result_.count, 4u);
  session_.calls.clear();
  for (uint64_t i = 0; i < result_.count; ++i) {
    const ZOMSelectionRequest request{7, result_.first[i].candidateId, 0, 0};
    ASSERT_EQ(suggestions_.selectCandidate(&request, nullptr), kCommandSuccess);
  }
  EXPECT_FALSE(session_.called("storeWordPair"));
}

TEST_F(SuggestionTest, ErrorCorrectionAddsTheAlternativeWithTheTrigger) {
  configuration_.inputManager.InpMgrConfig_spaceCorrectionOn = 1;
  configuration_.inputManager.InpMgrConfig_errorCorrectionOn = 1;
  // The entry flagged 0x50 is the alternative. Its text is joined with the key that ended the word
  // and a space: "the", "!" and " ". The spelling as typed is not offered again.
  session_.candidates = {{1, u"teh"}, {1, u"the", 0x50}};
  const ZOMKeyRecord keys[] = {{u'!', 0, 0}};
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 1, &result_, nullptr), kCommandSuccess);
  EXPECT_TRUE(session_.called("buildCandidates")) << "list 0 was not current";
  ASSERT_EQ(result_.count, 1u);
  EXPECT_EQ(textAt(0), u"the! ");
  EXPECT_EQ(result_.first[0].candidateType, 17u);
  EXPECT_EQ(suggestions_.slots()[slotOf(result_.first[0].candidateId)].entry->kind, 21);
}

TEST_F(SuggestionTest, TheAlternativeLeadsAndTheCountStaysInsideTheList) {
  configuration_.inputManager.InpMgrConfig_spaceCorrectionOn = 1;
  configuration_.inputManager.InpMgrConfig_errorCorrectionOn = 1;
  session_.candidates = {{1, u"teh"}, {1, u"the", 0x50}};
  const ZOMKeyRecord keys[] = {{u',', 0, 0}, {u'.', 0, 0}, {u'!', 0, 0}};
  ASSERT_EQ(suggestions_.buildKeyInputCandidates(keys, 3, &result_, nullptr), kCommandSuccess);
  // Comma and full stop fill entries 0 and 1 and the alternative is stored behind them at index 2.
  // The result starts there, so 3 - 2 = 1 entry is left to report; a count of 3 would run beyond
  // the list.
  EXPECT_EQ(suggestions_.list(2).count, 3u);
  ASSERT_EQ(result_.count, 1u) << "the result never reaches past the list's last entry";
  EXPECT_EQ(result_.first, &suggestions_.list(2).entries[2]);
  EXPECT_EQ(textAt(0), u"the, ") << "extended by the correction that led before";
}

TEST_F(SuggestionTest, TypedKeyCandidateAppendsTheCharacter) {
  struct Case {
    const char* name;
    char16_t key;
    int32_t state;
    bool listed;  // list 0 holds a candidate first
    std::u16string text;
  } cases[] = {
      {"plain key", u'a', 1, false, u"a"},
      {"space key", u' ', 1, false, u""},
      {"space key after the end", u' ', 16, false, u" "},
      {"copies the first candidate", u'b', 1, true, u"wordb"},
      {"ended composition keeps the text empty", u'b', 8, true, u"b"},
      {"key without a typed character", u'x', 1, false, u"<none>"},
  };
  for (const Case& c : cases) {
    // The typed key candidate builds on the first entry of list 0, so that list has to be rebuilt
    // for each case: "word" and b give "wordb", and without a candidate the key stands alone.
    // State 8 ignores the listed word, and a space is dropped in state 1 but kept in state 16.
    session_.candidates =
        c.listed ? std::vector<Candidate>{{1, u"word"}} : std::vector<Candidate>{};
    ASSERT_EQ(build(), kCommandSuccess);
    session_.compositionState = c.state;
    const ZOMKeyRecord key{c.key, 0, 0};
    ASSERT_EQ(suggestions_.buildTypedKeyCandidate(&key, &result_), kCommandSuccess) << c.name;
    if (c.text == u"<none>") {
      EXPECT_EQ(result_.count, 0u) << c.name;
      // There is no entry to read when the key has no typed character, which is still a success.
      continue;
    }
    ASSERT_EQ(result_.count, 1u) << c.name;
    EXPECT_EQ(textAt(0), c.text) << c.name;
  }
}

TEST_F(SuggestionTest, ConversionRefusalsAreCommandErrors) {
  KeyResultHandle handle{};
  // Mode 40 is unknown and mode 21 needs a text; both are refused before the session is called.
  // Mode 33 accepts null and passes on an empty reading.
  EXPECT_EQ(suggestions_.convertText(40, u"x", &handle), kStatusSuggestionBadArgument);
  EXPECT_EQ(suggestions_.convertText(21, nullptr, &handle), kStatusSuggestionBadArgument);
  EXPECT_TRUE(session_.calls.empty());
  ASSERT_EQ(suggestions_.convertText(33, nullptr, &handle), kCommandSuccess);
  ASSERT_EQ(suggestions_.convertText(21, u"abc", &handle), kCommandSuccess);
  EXPECT_EQ(session_.calls,
            (std::vector<std::string>{"replaceReading 8 ", "replaceReading 2 abc"}));
  ASSERT_NE(handle.record, nullptr);
  EXPECT_EQ(handle.record->values[2], 6u);
  EXPECT_EQ(handle.record->values[4], 8u);
  EXPECT_EQ(handle.record->kind, 4u);
  // The fake sets no text of its own, so "abc" must come from the text the caller asked to
  // convert.
  EXPECT_EQ(std::u16string(handle.record->text), u"abc");

  // The kind of the last commit chooses the way back: 3 cannot be reverted, 7 is undone by the
  // session, and 1 is turned into a reading again from the committed text "k".
  session_.segmentKind = 3;
  EXPECT_EQ(suggestions_.revertSegment(&handle), kStatusSuggestionBadArgument);
  session_.segmentKind = 7;
  EXPECT_EQ(suggestions_.revertSegment(&handle), 0xC112000Fu) << "an undo without text";
  session_.undoText = u"back";
  ASSERT_EQ(suggestions_.revertSegment(&handle), kCommandSuccess);
  EXPECT_EQ(std::u16string(handle.record->text), u"back");
  session_.segmentKind = 1;
  ASSERT_EQ(suggestions_.revertSegment(&handle), kCommandSuccess);
  EXPECT_EQ(session_.calls.back(), "replaceReading 1 k");
  // One handle served all the calls above, so a single release at the end is enough.
  ZOMEngine_FreeResult(&handle);

  session_.spellingResult = kResultNoHandler;
  char16_t keys[8];
  char16_t text[8];
  uint64_t length = 0;
  uint64_t start = 0;
  // A failure while reading the spelling reaches the caller as a command status instead of empty
  // texts with success.
  EXPECT_EQ(suggestions_.getSpelling(keys, 8, text, 8, &length, &start), 0xC1060006u);
}

}  // namespace
