// The key input and inline text commands through ZOMEngine_Call on the real engine over a copy of
// the default data set: what they do to the engine session's text, cursor and composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/KeyInputCommands.h"
#include "engine/command/components/InlineTextComponent.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Works through the public entry points on a live engine, so the outcomes depend on the data set
// copied into a temporary folder. SetUp creates the engine and TearDown destroys it; the calls
// take no instance, which is why the helpers can be static. Tests type keys or send records, then
// read back the buffer, cursor, candidates, spelling or dictionary list. The folder outlasts a
// single engine, so a test can destroy the engine, create another and see what was kept.
constexpr uint32_t kOptionTag = 257;

class KeyInputEngineTest : public ::testing::Test {
 protected:
  // The engine gets its own copy, so words learned or dictionary states changed by a test stay out
  // of the default data.
  void SetUp() override {
    fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive);
    createEngine();
  }
  // Runs before the members are destroyed, so the engine is gone before its folder's owner, dir_,
  // is.
  void TearDown() override { EXPECT_EQ(ZOMEngine_Destroy(), 0u); }
  // Starts a second engine on the same folder without copying the data again, so what the first
  // one stored is still there.
  void recreate() {
    ASSERT_EQ(ZOMEngine_Destroy(), 0u);
    createEngine();
  }
  void createEngine() {
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    ASSERT_EQ(ZOMEngine_Create(&options), 0u);
  }
  // The candidates for the keys typed into an emptied input.
  static std::vector<std::u16string> candidatesFor(const std::u16string& keys,
                                                   CandidateListResult* list) {
    // A null context empties the input, so keys typed by an earlier call do not influence the
    // candidates.
    EXPECT_EQ(call(ZOM_CMD_SET_CONTEXT_TEXT, nullptr), 0u);
    for (const char16_t k : keys) key(k);
    const CandidateListRequest request{};
    EXPECT_EQ(call(ZOM_CMD_GET_CANDIDATES, &request, reinterpret_cast<uintptr_t>(list)), 0u);
    std::vector<std::u16string> words;
    // The words keep the list's order, so an index into the returned vector is also an index into
    // list->first. The list itself stays with the caller, who needs its listId for a selection.
    for (uint64_t i = 0; i < list->count; ++i)
      words.emplace_back(list->first[i].text, list->first[i].length);
    return words;
  }

  static CommandStatus call(uint32_t opcode, const void* first, uintptr_t second = 0) {
    return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first), second);
  }
  static CommandStatus key(char16_t character) {
    const ZOMKeyRecord record = {character, 0, 0};
    return call(ZOM_CMD_PROCESS_KEY, &record);
  }
  static std::u16string bufferText() {
    ZOMTextRecord record{};
    EXPECT_EQ(call(ZOM_CMD_GET_BUFFER_TEXT, &record), 0u);
    // A null text pointer is read as an empty buffer; otherwise the length decides where the text
    // ends.
    return record.text != nullptr ? std::u16string(record.text, record.length) : u"";
  }
  static void cursor(uint64_t* position, uint64_t* length) {
    uint64_t values[2] = {};
    EXPECT_EQ(call(kOpGetCursorPosition, values), 0u);
    *position = values[0];
    *length = values[1];
  }

  test::TempDir dir_;
  // Initialized from dir_, so it must stay declared after it.
  fs::path data_ = dir_.path() / "data";
};

TEST_F(KeyInputEngineTest, TypedKeysDeletionsAndContextReachTheSession) {
  EXPECT_EQ(key(u't'), 0u);
  EXPECT_EQ(key(u'h'), 0u);
  EXPECT_EQ(bufferText(), u"th");
  uint64_t position = 0;
  uint64_t length = 0;
  cursor(&position, &length);
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(length, 2u);

  ZOMInlineTextRequest request{};
  request.mask = 7;
  request.compositionMask = 15;
  ASSERT_EQ(call(ZOM_CMD_GET_INLINE_TEXT, &request), 0u);
  // The typed letters may stand before the cursor or in the composition. Joining the two makes the
  // check hold for either split, and a null part counts as empty.
  const std::u16string shown =
      (request.before != nullptr ? std::u16string(request.before, request.beforeLength) : u"") +
      (request.composition != nullptr
           ? std::u16string(request.composition, request.compositionLength)
           : u"");
  EXPECT_EQ(shown, u"th");

  // The buffer holds two units, so deleting three is refused as a whole. The next deletion of one
  // unit leaves t, which also shows that the refused one removed nothing.
  ZOMDeleteRecord tooMany = {3, 0};
  EXPECT_EQ(call(ZOM_CMD_DELETE_AROUND_CURSOR, &tooMany), 0xC1060007u);
  ZOMDeleteRecord one = {1, 0};
  EXPECT_EQ(call(ZOM_CMD_DELETE_AROUND_CURSOR, &one), 0u);
  EXPECT_EQ(bufferText(), u"t");

  // The ended-word status is a notice and not a failure: the comma still lands in the buffer.
  EXPECT_EQ(key(u','), kStatusKeyEndedWord);
  EXPECT_EQ(bufferText(), u"t,");

  const ZOMContextRecord context = {0, u"good morning "};
  EXPECT_EQ(call(ZOM_CMD_SET_CONTEXT_TEXT, &context), 0u);
  EXPECT_EQ(bufferText(), u"good morning ");
  EXPECT_EQ(call(ZOM_CMD_SET_CONTEXT_TEXT, nullptr), 0u);
  EXPECT_EQ(bufferText(), u"");
}

TEST_F(KeyInputEngineTest, InsertedTextAndReplacedRangesLandInTheBuffer) {
  ZOMInsertTextRecord insert{};
  insert.text = u"hello";
  insert.length = 5;
  EXPECT_EQ(call(ZOM_CMD_INSERT_TEXT, &insert), 0u);
  EXPECT_EQ(bufferText(), u"hello");
  // Indices 1 to 3 are inclusive and cover ell, so h + ipp + o gives hippo.
  const ZOMReplaceRecord replace = {1, 3, u"ipp", 3};
  EXPECT_EQ(call(kOpReplaceText, &replace), 0u);
  EXPECT_EQ(bufferText(), u"hippo");
  // Origin 1 counts from the end, so -1 in five units puts the cursor at 4.
  EXPECT_EQ(ZOMEngine_Call(kOpSetCursorPosition, 1, static_cast<uint32_t>(-1)), 0u);
  uint64_t position = 0;
  uint64_t length = 0;
  cursor(&position, &length);
  EXPECT_EQ(position, 4u);
}

TEST_F(KeyInputEngineTest, ASelectedCandidateIsCommittedAndEndsTheSpelling) {
  EXPECT_EQ(key(u't'), 0u);
  EXPECT_EQ(key(u'h'), 0u);
  const CandidateListRequest request{};
  CandidateListResult list{};
  ASSERT_EQ(call(ZOM_CMD_GET_CANDIDATES, &request, reinterpret_cast<uintptr_t>(&list)), 0u);
  ASSERT_NE(list.count, 0u);
  const std::u16string chosen(list.first[0].text, list.first[0].length);
  // Both ids come from the list just fetched, and no key is typed in between, since a selection is
  // refused once its list id is no longer current.
  const ZOMSelectionRequest selection = {list.listId, list.first[0].candidateId, 1, 0};
  KeyResultHandle result{};
  EXPECT_EQ(call(ZOM_CMD_SELECT_CANDIDATE, &selection, reinterpret_cast<uintptr_t>(&result)), 0u);
  ZOMEngine_FreeResult(&result);
  // The candidate replaces the two typed letters instead of following them, and a space is added
  // after it.
  EXPECT_EQ(bufferText(), chosen + u" ");
  ZOMSpellingResult spelling{};
  ASSERT_EQ(call(ZOM_CMD_GET_SPELLING, &spelling), 0u);
  EXPECT_EQ(std::u16string(spelling.keySequence), u"");
  ZOMEngine_FreeResult(&spelling);
}

TEST_F(KeyInputEngineTest, ACommittedUnknownWordIsOfferedAgainInANewEngine) {
  const std::u16string word = u"zorbly";
  CandidateListResult list{};
  const std::vector<std::u16string> typed = candidatesFor(word, &list);
  const auto at = std::find(typed.begin(), typed.end(), word);
  // Must be fatal: the position found is used as an index into the list below, and end() would
  // point past its last candidate.
  ASSERT_NE(at, typed.end());
  const ZOMSelectionRequest selection = {list.listId, list.first[at - typed.begin()].candidateId, 1,
                                         0};
  KeyResultHandle result{};
  ASSERT_EQ(call(ZOM_CMD_SELECT_CANDIDATE, &selection, reinterpret_cast<uintptr_t>(&result)), 0u);
  ZOMEngine_FreeResult(&result);

  // The old engine and its candidate list are gone from here on, so the next query fills the list
  // anew before it is used.
  recreate();
  // Typed at the start of the text, which begins a sentence: the word comes with a capital.
  const std::vector<std::u16string> offered = candidatesFor(u"zor", &list);
  EXPECT_NE(std::find(offered.begin(), offered.end(), u"Zorbly"), offered.end());
}

TEST_F(KeyInputEngineTest, InputModeIsReportedAsStored) {
  ZOMInputManagerConfig record{};
  ASSERT_EQ(call(ZOM_CMD_GET_INPUT_MODE, &record), 0u);
  EXPECT_EQ(record.InpMgrConfig_composeWindowMode, 1u);
  ZOMInputManagerConfig bad{};
  bad.InpMgrConfig_fieldMask = 0x8;
  // The value 3 for this field is rejected, and the whole request fails with a bad-record status.
  bad.InpMgrConfig_errorCorrectionMode = 3;
  EXPECT_EQ(call(ZOM_CMD_SET_INPUT_MODE, &bad), 0xC1060005u);
}

// Each listed dictionary by name: {name, position, enabled}.
struct ListedDictionary {
  uint64_t position;
  uint32_t enabled;
};

// entries and states run in parallel, so index i describes the same dictionary in both. Names are
// copied into the map before the handle is freed, and if two entries shared a name the later one
// would win.
std::map<std::string, ListedDictionary> listedDictionaries() {
  ZOMDictionaryListHandle handle{};
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_DICTIONARY_LIST, reinterpret_cast<uintptr_t>(&handle), 0),
            0u);
  std::map<std::string, ListedDictionary> listed;
  for (uint64_t i = 0; i < handle.count; ++i) {
    if (handle.entries[i].name != nullptr)
      listed[handle.entries[i].name] = {handle.states[i].priority, handle.states[i].enabled};
  }
  ZOMEngine_FreeResult(&handle);
  return listed;
}

// Returns an empty string when the id is not listed, which callers must rule out before relying on
// the name.
std::string nameOfDictionary(uint32_t id) {
  ZOMDictionaryListHandle handle{};
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_DICTIONARY_LIST, reinterpret_cast<uintptr_t>(&handle), 0),
            0u);
  std::string name;
  for (uint64_t i = 0; i < handle.count; ++i) {
    if (handle.entries[i].dictionaryId == id && handle.entries[i].name != nullptr)
      name = handle.entries[i].name;
  }
  ZOMEngine_FreeResult(&handle);
  return name;
}

TEST_F(KeyInputEngineTest, ADictionaryIsEnabledAndPutFirstByItsName) {
  const std::string korean = nameOfDictionary(66);
  ASSERT_FALSE(korean.empty());
  const std::map<std::string, ListedDictionary> before = listedDictionaries();
  // With a single dictionary, being put first would prove nothing.
  ASSERT_GT(before.size(), 1u);

  // An unknown name and a null one both return 0xFFFFFFFF, and the comparison below shows that
  // neither call moved or switched a dictionary.
  EXPECT_EQ(enableDictionaryByName("noSuchDictionary"), 0xFFFFFFFFu);
  EXPECT_EQ(enableDictionaryByName(nullptr), 0xFFFFFFFFu);
  const std::map<std::string, ListedDictionary> unchanged = listedDictionaries();
  for (const auto& [name, state] : before) {
    EXPECT_EQ(unchanged.at(name).position, state.position) << name;
    EXPECT_EQ(unchanged.at(name).enabled, state.enabled) << name;
  }

  ZOMDictionaryListHandle handle{};
  ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), 0u);
  for (uint64_t i = 0; i < handle.count; ++i) {
    if (handle.entries[i].dictionaryId != 66) continue;
    // The change starts from a copy of the listed state, so the record still identifies its
    // dictionary; only the mask and the enabled value are altered.
    ZOMDictionaryState off = handle.states[i];
    off.fieldMask = 1;
    off.enabled = 0;
    EXPECT_EQ(call(ZOM_CMD_SET_DICTIONARY_STATES, &off, 1), 0u);
  }
  ZOMEngine_FreeResult(&handle);
  // Confirms that the dictionary is really off. Otherwise finding it enabled afterwards could
  // simply be its earlier state.
  ASSERT_EQ(listedDictionaries().at(korean).enabled, 0u);

  EXPECT_EQ(enableDictionaryByName(korean.c_str()), 0u);
  const std::map<std::string, ListedDictionary> after = listedDictionaries();
  EXPECT_EQ(after.at(korean).enabled, 1u);
  EXPECT_EQ(after.at(korean).position, 0u);
}

// Korean jamo typed with Korean first give each candidate text once, the composed syllables among
// them.
TEST_F(KeyInputEngineTest, KoreanCandidatesAreEachOfferedOnce) {
  ASSERT_EQ(enableDictionaryByName(nameOfDictionary(66).c_str()), 0u);
  CandidateListResult list{};
  // The three jamo compose into the single syllable U+D55C, which must be offered although it was
  // never typed as such.
  const std::vector<std::u16string> words = candidatesFor(u"\u314E\u314F\u3134", &list);
  ASSERT_FALSE(words.empty());
  EXPECT_NE(std::find(words.begin(), words.end(), u"\uD55C"), words.end());
  // Every word is counted over the whole list, so a text offered twice fails at both of its
  // positions and the message names each index.
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(std::count(words.begin(), words.end(), words[i]), 1)
        << "candidate " << i << " of " << testing::PrintToString(words);
  }
}

}  // namespace
