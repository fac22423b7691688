/*
 * Runs the key map manager against a real temporary data folder and a recording session, and
 * checks the three places where an activation shows: the slot files on disk, the key map names
 * sent to the session, and the custom key map bit of the engine state word. A layout gets there in
 * steps: its container is stored or its keys are registered, the manager lists it, and activation
 * writes it to the slot not in use. The state word outlives a single test, so the fixture resets
 * it before and after each one.
 */
#include "engine/command/components/KeyMapManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "engine/command/EngineState.h"
#include "engine/command/LanguageList.h"
#include "engine/keyboard/KeyMap.h"
#include "engine/keyboard/KeyMapContainer.h"
#include "engine/keyboard/KeyMapTestSupport.h"
#include "support/IdleSession.h"
#include "support/ZOMTempDir.h"

namespace keymapmanagertest {
namespace {

using keymaptest::charactersOf;
using keymaptest::OwnedLayout;

// A session that records the options it is given and answers with `answer`.
class OptionRecorder final : public test::IdleSession {
 public:
  // Returned for whatever option arrives; a test sets a failure code here to play an engine that
  // refuses the new key map.
  EngineResult answer = kResultSuccess;
  std::vector<std::string> keyMapNames;

  EngineResult setOption(uint32_t id, uint32_t size, const void* value) override {
    // The name is copied by its stated length, so an empty name is recorded as an empty string and
    // still counts as one message. Recording comes before the answer, so refused names are kept
    // too.
    if (id == kOptionCustomKeyMapRecord && size == sizeof(CustomKeyMapRecord)) {
      const auto* record = static_cast<const CustomKeyMapRecord*>(value);
      keyMapNames.emplace_back(record->name, record->nameLength);
    }
    return answer;
  }
};

struct ResultHolder {
  ElementResultHandle handle{};
  // Runs on an early exit through ASSERT as well, and after calls that were refused, so the handle
  // may still be in its zeroed state when it is freed.
  ~ResultHolder() { ZOMEngine_FreeResult(&handle); }
};

// Two keys with ids 1 and 5 under the codes Q and E; the second carries two characters, so tests
// can tell a key's first character from its full list. The trailing 7 is the id that comes back
// when the container is loaded.
OwnedLayout qwerty() {
  OwnedLayout layout("en-US", "QWERTY", "Std", 1, 7);
  layout.qualifier("Latn");
  layout.key(1, 'Q', u"q", {0, 0, 1, 1}).key(5, 'E', u"e\u00E9", {0, 2, 1, 1});
  return layout;
}

// Names the same layout as qwerty() but with id 0, so a load has to fill the id in. The qualifier
// is needed: a descriptor with a null one is refused as incomplete.
LayoutDescriptor qwertyDescriptor() { return {0, "en-US", "Latn", "QWERTY", "Std", 1}; }

// The keys of a text key map file as the engine's key map reads them.
std::vector<uint32_t> keyIdsInFile(const std::string& path) {
  KeyMap keyMap;
  std::vector<uint32_t> ids;
  const KeyRecord* keys = nullptr;
  // The reader counts keys in eight bits, so 255 is the highest count it can report.
  uint8_t count = 0;
  // A file that cannot be loaded gives an empty list, the same as one without keys, so tests
  // compare with exact ids or with a size above zero.
  if (!keyMap.load(path.c_str(), KeyMap::kLoadFull) || keyMap.keys(&keys, &count) != 1) return ids;
  for (uint32_t k = 0; k < count; ++k) ids.push_back(static_cast<uint32_t>(keys[k].keyId));
  return ids;
}

class KeyMapManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears state bits that an earlier test may have left, since the custom key map bit is
    // checked right after start-up.
    resetEngineState();
    std::filesystem::create_directories(data_ / "Lang");
    settings_.flatLayout = 0;
    const ComponentInitRecord record = {data_.path().c_str(), &settings_};
    // Initialising before the session is attached means the start-up activation has nobody to
    // tell: its key map name can only travel through settings_, and the session's record starts
    // empty.
    ASSERT_EQ(manager_.initialize(&record), kKeyMapOk);
    manager_.attachSession(&session_);
  }
  void TearDown() override { resetEngineState(); }

  std::string lang(const std::string& name) const { return data_ / ("Lang/" + name); }

  // Writes the container with the static container functions and not through the manager, so the
  // layout is on disk but not yet listed. A failing ASSERT here leaves this helper, not the
  // calling test.
  void storeContainer(OwnedLayout& layout) {
    char path[KeyMapManager::kPathCapacity];
    ASSERT_EQ(
        KeyMapContainer::containerPath(manager_.folder(), layout.descriptor(), path, sizeof path),
        kKeyMapOk);
    ASSERT_EQ(KeyMapContainer::storeLayout(layout.descriptor(), layout.layout(), path), kKeyMapOk);
  }

  // Declared first and so destroyed last: the folder outlives the manager that works in it. The
  // language list likewise precedes the manager that is given its address.
  zomtest::TempDir data_;
  LanguageList languages_;
  EngineCreateSettings settings_{};
  KeyMapListComponent manager_{&languages_};
  OptionRecorder session_;
};

// The default layout takes slot 1, which leaves slot 0 for the first layout a test activates. The
// name in the settings has no folder or extension, and its length of 10 counts the characters of
// v2_keymap1 without a terminator. The state bit stays clear because the default is not a custom
// key map.
TEST_F(KeyMapManagerTest, StartUpActivatesTheDefaultLayoutInSlotOneWithoutTellingTheEngine) {
  EXPECT_EQ(manager_.activeSlot(), 1u);
  EXPECT_EQ(std::string(manager_.folder()), data_ / "Lang/");
  EXPECT_EQ(std::string(settings_.keyMapFolder), data_ / "Lang/");
  EXPECT_EQ(std::string(settings_.customKeyMap), "v2_keymap1");
  EXPECT_EQ(settings_.customKeyMapLength, 10u);
  EXPECT_TRUE(session_.keyMapNames.empty());
  EXPECT_EQ(keyIdsInFile(lang("v2_keymap1.vqm")).size(), 26u);
  EXPECT_EQ(engineState() & kEngineStateCustomKeymaps, 0u);
}

TEST_F(KeyMapManagerTest, ActivationAlternatesTheSlotsAndTellsTheEngine) {
  OwnedLayout layout = qwerty();
  storeContainer(layout);
  LayoutDescriptor wanted = qwertyDescriptor();
  // Building is allowed here, yet built must stay 0: the container on disk is found first, so no
  // empty layout is made in its place.
  KeymapBuildRecord build{1, 7};
  ASSERT_EQ(manager_.loadLayout(&wanted, &build), kKeyMapOk);
  EXPECT_EQ(build.built, 0);
  EXPECT_EQ(manager_.loadLayout(&wanted, nullptr), kKeyMapOk) << "listed already";
  EXPECT_EQ(wanted.id, 7u) << "the id stored in the container";

  // Slot 1 is in use, so the file of slot 0 is written and becomes active; activating the default
  // afterwards goes back to slot 1. The file the engine is reading is thus not the one being
  // rewritten.
  ASSERT_EQ(manager_.activate(&wanted, 1, true), kKeyMapOk);
  EXPECT_EQ(manager_.activeSlot(), 0u);
  EXPECT_EQ(keyIdsInFile(lang("v2_keymap0.vqm")), (std::vector<uint32_t>{1, 5}));
  EXPECT_EQ(session_.keyMapNames, std::vector<std::string>{"v2_keymap0"});
  EXPECT_NE(engineState() & kEngineStateCustomKeymaps, 0u);

  // A null descriptor selects the default layout, which also clears the custom key map bit.
  ASSERT_EQ(manager_.activate(nullptr, 0, true), kKeyMapOk);
  EXPECT_EQ(manager_.activeSlot(), 1u);
  EXPECT_EQ(keyIdsInFile(lang("v2_keymap1.vqm")).size(), 26u);
  EXPECT_EQ(session_.keyMapNames.back(), "v2_keymap1");
  EXPECT_EQ(engineState() & kEngineStateCustomKeymaps, 0u);
}

TEST_F(KeyMapManagerTest, AFailedActivationKeepsTheActiveSlotAndTheStateWord) {
  OwnedLayout layout = qwerty();
  storeContainer(layout);
  LayoutDescriptor wanted = qwertyDescriptor();
  ASSERT_EQ(manager_.importLayout(wanted), kKeyMapOk);

  // A layout of 256 keys: more than the slot file's reader counts.
  OwnedLayout wide("en-US", "Wide", "Std", 1);
  // The 256th key is one more than an eight-bit count can hold; counted that way it would wrap to
  // 0, so the activation has to refuse the layout before writing a file.
  for (uint32_t id = 1; id <= 256; ++id) wide.key(id, id, u"x");
  LayoutDescriptor wideDescriptor = wide.descriptor();
  ASSERT_EQ(manager_.registerLayout(&wideDescriptor), kKeyMapOk);
  ASSERT_EQ(manager_.replaceLayout(wide.layout()), kKeyMapOk);
  const std::string slotFile = lang("v2_keymap0.vqm");
  // Start-up wrote slot 1 only, so whether the file of slot 0 exists tells how far an activation
  // got before it failed.
  ASSERT_FALSE(std::filesystem::exists(slotFile));

  const LayoutDescriptor unlisted{0, "de-DE", nullptr, "QWERTZ", "Std", 1};
  session_.answer = 11;
  struct Case {
    const char* name;
    const LayoutDescriptor* descriptor;
    KeyMapStatus status;
    bool fileWritten;
  } cases[] = {
      {"not listed", &unlisted, kKeyMapNotListed, false},
      {"256 keys", &wideDescriptor, kKeyMapBadArgument, false},
      {"the engine refuses the file", &wanted, statusFromResult(kCommandModuleKeyMap, 11), true},
  };
  // The order of the cases matters: the refusal by the engine comes after the write and leaves the
  // slot file behind, so it has to stand last, after the cases that expect no file.
  for (const Case& c : cases) {
    EXPECT_EQ(manager_.activate(c.descriptor, 1, true), c.status) << c.name;
    EXPECT_EQ(manager_.activeSlot(), 1u) << c.name;
    EXPECT_EQ(engineState() & kEngineStateCustomKeymaps, 0u) << c.name;
    EXPECT_EQ(std::filesystem::exists(slotFile), c.fileWritten) << c.name;
  }
}

TEST_F(KeyMapManagerTest, ASlotThatCannotBeWrittenHandsTheEngineItsOwnDefault) {
  OwnedLayout layout = qwerty();
  storeContainer(layout);
  LayoutDescriptor wanted = qwertyDescriptor();
  ASSERT_EQ(manager_.importLayout(wanted), kKeyMapOk);
  // Without the file from the fixture's own start-up, the folder listing below shows just what the
  // failing writes leave behind.
  std::filesystem::remove(lang("v2_keymap1.vqm"));
  // Opening files fails from here to the end of the test. The layout was imported before, so its
  // keys are already in memory.
  paltest::FaultInjector faults({ZOMPalStep::kOpenHandle});

  // As at the start on a data folder that cannot be written.
  EngineCreateSettings settings{};
  KeyMapManager fresh;
  const ComponentInitRecord record = {data_.path().c_str(), &settings};
  ASSERT_EQ(fresh.initialize(&record), kKeyMapOk);
  EXPECT_EQ(fresh.activeSlot(), 1u);
  // A zero length and empty name stand for "no file": initialisation still succeeds, and the
  // engine is left to its own default key map.
  EXPECT_EQ(settings.customKeyMapLength, 0u);
  EXPECT_EQ(std::string(settings.customKeyMap), "");
  EXPECT_EQ(fresh.keyCharacter(u'?', kKeyCharacterByCode, 0x51), u'q') << "its keys in memory";
  EXPECT_TRUE(paltest::entries(lang("")) ==
              std::vector<std::string>{"api_kmp_en-US_QWERTY_Std.vqz"})
      << "no slot file and nothing aside";

  // A chosen layout too: its keys answer here, and the engine types on its default key map.
  ASSERT_EQ(manager_.activate(&wanted, 1, true), kKeyMapOk);
  EXPECT_EQ(manager_.activeSlot(), 0u);
  EXPECT_EQ(manager_.keyCharacter(u'?', kKeyCharacterById, 5), u'e');
  EXPECT_NE(engineState() & kEngineStateCustomKeymaps, 0u);
  ASSERT_EQ(manager_.activate(nullptr, 0, true), kKeyMapOk);
  // One empty name for each of the two activations, so the session is told even when no slot file
  // could be written.
  EXPECT_EQ(session_.keyMapNames, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(manager_.activeSlot(), 1u);
}

// Keys keep the order in which their ids first appear: 5 and 6 from the first layout, then 7 from
// the second. Key 5 is in both, so four keys give three, and its characters "ab" and "bc" join to
// "abc" with b taken once.
TEST_F(KeyMapManagerTest, MergedLayoutsJoinTheCodesOfKeysWithTheSameId) {
  OwnedLayout first("en-US", "QWERTY", "Std", 1);
  first.key(5, 'A', u"ab").key(6, 'C', u"c");
  OwnedLayout second("en-GB", "QWERTY", "Std", 1);
  second.key(7, 'D', u"d").key(5, 'A', u"bc");
  KeymapSlot slot;
  KeyboardLayout* layouts[] = {&first.layout(), &second.layout()};
  ASSERT_EQ(slot.mergeLayouts(layouts, 2), kKeyMapOk);
  ASSERT_EQ(slot.keys.count(), 3u);
  EXPECT_EQ(slot.keys[0].keyId, 5u);
  EXPECT_EQ(charactersOf(slot.keys[0]), u"abc");
  EXPECT_EQ(charactersOf(slot.keys[1]), u"c");
  EXPECT_EQ(charactersOf(slot.keys[2]), u"d");
  EXPECT_EQ(slot.layouts.count(), 2u);

  OwnedLayout other("en-US", "Dvorak", "Std", 1);
  other.key(1, 'A', u"a");
  KeyboardLayout* mixed[] = {&first.layout(), &other.layout()};
  EXPECT_EQ(slot.mergeLayouts(mixed, 2), kKeyMapBadArgument) << "different layout names";
}

TEST_F(KeyMapManagerTest, LoadListsAMissingLayoutOnlyWhenAsked) {
  LayoutDescriptor wanted = qwertyDescriptor();
  KeymapBuildRecord build{0, 9};
  EXPECT_EQ(manager_.loadLayout(&wanted, &build), kKeyMapNotFound);
  EXPECT_EQ(build.built, 0);
  build.buildIfMissing = 1;
  ASSERT_EQ(manager_.loadLayout(&wanted, &build), kKeyMapOk);
  EXPECT_EQ(build.built, 1);
  EXPECT_EQ(wanted.id, 1u) << "the language list's first number";
  // A value the manager would not write itself, so the 0 below proves that the field is reset on
  // each load.
  build.built = 9;
  EXPECT_EQ(manager_.loadLayout(&wanted, &build), kKeyMapOk);
  EXPECT_EQ(build.built, 0) << "listed: nothing built";

  LayoutDescriptor incomplete{0, "en-US", nullptr, "QWERTY", "Std", 1};
  EXPECT_EQ(manager_.loadLayout(&incomplete, &build), kKeyMapIncompleteDescriptor);
  // A listed layout protects its container from deletion; it has to be unloaded first. The layout
  // built above has no keys yet, so saving it is refused as well.
  EXPECT_EQ(manager_.deleteLayoutFile(wanted), kKeyMapDeleteRefused);
  EXPECT_EQ(manager_.saveLayout(wanted), kKeyMapNoKeys);
  EXPECT_EQ(manager_.unloadLayout(wanted), kKeyMapOk);
  EXPECT_EQ(manager_.unloadLayout(wanted), kKeyMapNotListed);
  EXPECT_EQ(manager_.deleteLayoutFile(wanted), kKeyMapOk) << "no container counts as done";
}

TEST_F(KeyMapManagerTest, SavedAndExportedLayoutsKeepTheirKeys) {
  OwnedLayout layout = qwerty();
  LayoutDescriptor wanted = qwertyDescriptor();
  ASSERT_EQ(manager_.registerLayout(&wanted), kKeyMapOk);
  ASSERT_EQ(manager_.replaceLayout(layout.layout()), kKeyMapOk);
  ASSERT_EQ(manager_.saveLayout(wanted), kKeyMapOk);
  // Unloading drops the keys from memory, so the import that follows can get them only from the
  // saved container.
  ASSERT_EQ(manager_.unloadLayout(wanted), kKeyMapOk);
  ASSERT_EQ(manager_.importLayout(wanted), kKeyMapOk) << "read back from its container";

  ResultHolder result;
  ASSERT_EQ(manager_.exportLayout(wanted, &result.handle), kKeyMapOk);
  ASSERT_EQ(result.handle.count, 1u);
  const auto* exported = static_cast<const KeyboardLayout*>(result.handle.data);
  ASSERT_EQ(exported->keyCount, 2u);
  EXPECT_EQ(charactersOf(exported->keys[1]), u"e\u00E9");
  EXPECT_STREQ(exported->descriptor.layoutName, "QWERTY");
  const auto* begin = static_cast<const uint8_t*>(result.handle.data);
  const auto* codes = reinterpret_cast<const uint8_t*>(exported->keys[1].codes);
  // The code arrays lie in the same block as the layout, between its start and its packed size, so
  // freeing the one result frees them too and the export does not depend on the manager's copy.
  EXPECT_TRUE(codes > begin && codes < begin + exported->packedSize()) << "inside the result";

  ASSERT_EQ(manager_.deleteLayoutFile(wanted), kKeyMapDeleteRefused);
  ASSERT_EQ(manager_.unloadLayout(wanted), kKeyMapOk);
  EXPECT_EQ(manager_.deleteLayoutFile(wanted), kKeyMapOk);
  EXPECT_EQ(manager_.importLayout(wanted), kKeyMapNotFound) << "the container is gone";
}

// Key ids of the default layout run along the letter rows from 1: q to p take 1 to 10, a to l take
// 11 to 19, z to m take 20 to 26. Hence e is 3, s is 12 and m is 26. Without a lookup flag, or
// without a matching key, the caller's fallback character comes back.
TEST_F(KeyMapManagerTest, KeysOfTheDefaultLayoutAnswerQueriesAndCharacters) {
  struct CharacterCase {
    uint32_t flags;
    uint32_t key;
    char16_t expected;
  } characters[] = {
      {kKeyCharacterByCode, 0x51, u'q'}, {kKeyCharacterById, 12, u's'}, {0, 0x51, u'?'},
      {kKeyCharacterByCode, 0x31, u'?'}, {kKeyCharacterById, 99, u'?'},
  };
  for (const CharacterCase& c : characters) {
    EXPECT_EQ(manager_.keyCharacter(u'?', c.flags, c.key), c.expected) << c.flags << " " << c.key;
  }

  struct QueryCase {
    uint32_t kind;
    uint32_t value;
    KeyMapStatus status;
    std::vector<uint32_t> keyIds;
  } queries[] = {
      {kKeyQueryByCharacter, 0x00E9, kKeyMapOk, {3}},
      {kKeyQueryById, 12, kKeyMapOk, {12}},
      {kKeyQueryByCode, 'M', kKeyMapOk, {26}},
      {kKeyQueryByCharacter, '1', kKeyMapOk, {}},
      {4, 1, kKeyMapBadArgument, {}},
  };
  for (const QueryCase& c : queries) {
    ResultHolder result;
    // With 0 in the second field the active layout is queried and the descriptor may stay empty;
    // with 1, as in the last query of this test, the descriptor has to name a listed layout.
    const KeyQuery query = {{}, 0, c.value, c.kind};
    ASSERT_EQ(manager_.queryKeys(query, &result.handle), c.status) << c.kind << " " << c.value;
    std::vector<uint32_t> ids;
    const auto* keys = static_cast<const LayoutKey*>(result.handle.data);
    // The status check keeps the loop away from a result that a refused query did not fill. A
    // valid query without a match is no error and gives an empty list.
    for (uint64_t k = 0; c.status == kKeyMapOk && k < result.handle.count; ++k)
      ids.push_back(keys[k].keyId);
    EXPECT_EQ(ids, c.keyIds) << c.kind << " " << c.value;
  }
  ResultHolder listed;
  const KeyQuery fromList = {qwertyDescriptor(), 1, 1, kKeyQueryById};
  EXPECT_EQ(manager_.queryKeys(fromList, &listed.handle), kKeyMapNotListed);
}

TEST_F(KeyMapManagerTest, AFolderWhosePathsDoNotFitIsRefusedNotCut) {
  const std::string before = manager_.folder();
  const std::string longFolder(240, 'a');
  // The refusal has to come before anything is stored: both the folder and the slot paths derived
  // from it must still be the old ones.
  EXPECT_EQ(manager_.setFolder(longFolder.c_str(), true, false), kKeyMapBadArgument);
  EXPECT_EQ(std::string(manager_.folder()), before);
  EXPECT_EQ(std::string(manager_.slot(0).path), before + "v2_keymap0.vqm");
}

TEST_F(KeyMapManagerTest, ALayoutWithGeometryIsLowerCasedListedAndActivated) {
  OwnedLayout layout("en-US", "Edges", "Std", 1);
  layout.qualifier("Latn");
  layout.key(1, 'A', u"A", {0, 10, 0, 10}).key(2, 'B', u"B", {10, 20, 0, 10});
  KeyboardLayoutWithGeometry input{layout.layout(), 10, 20, 0.5};
  // Without an engine geometry the fill fails, after the layout was listed and lower-cased.
  EXPECT_EQ(manager_.setLayoutWithGeometry(&input), kKeyMapMissingObject);
  EXPECT_EQ(input.layout.keys[0].codes[0].character, u'a');
  EXPECT_EQ(input.layout.keys[1].codes[0].character, u'b');
  EXPECT_EQ(manager_.listedCount(), 1u);
}

TEST_F(KeyMapManagerTest, TheCatalogueListsEveryStoredLayoutOnce) {
  OwnedLayout layout = qwerty();
  storeContainer(layout);
  OwnedLayout zhuyin("zh-TW", "Zhuyin", "Std", 2, 9);
  zhuyin.key(1, '1', u"\u3105");
  storeContainer(zhuyin);
  std::filesystem::create_directories(data_ / "Lang/more");
  // The same container a second time, one folder deeper: three files on disk, but two entries in
  // the catalogue.
  std::filesystem::copy_file(lang("api_kmp_zh-TW_Zhuyin_Std.vqz"),
                             lang("more/api_kmp_zh-TW_Zhuyin_Std.vqz"));
  ResultHolder result;
  ASSERT_EQ(manager_.listKeymaps(&result.handle), kKeyMapOk);
  ASSERT_EQ(result.handle.count, 2u);
  std::vector<std::string> names;
  const auto* descriptors = static_cast<const LayoutDescriptor*>(result.handle.data);
  for (uint64_t i = 0; i < result.handle.count; ++i) names.emplace_back(descriptors[i].layoutName);
  // Sorted because the order in which a folder lists its files is not fixed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"QWERTY", "Zhuyin"}));
}

}  // namespace
}  // namespace keymapmanagertest
