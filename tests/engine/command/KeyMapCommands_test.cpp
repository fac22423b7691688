// The key map commands through the engine's entry points, over a scripted session.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/api/ZOMEngine.h"
#include "engine/command/components/KeyMapManager.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr ZOMCommandStatus kNullArgument = 0xC1010005;

// The fixture only prepares the folder and the options. Each test creates the engine itself and
// asserts on the status, so no command runs on an engine that failed to start.
class KeyMapCommandsTest : public ::testing::Test {
 protected:
  KeyMapCommandsTest() : services_(&script_) {
    test::prepareEngineDataFolder(dir_.path());
    options_ = test::engineOptionsFor(dir_.path(), true);
  }
  // Runs before the members below are destroyed, so the engine goes while its folder and scripted
  // services still exist, even when a failed ASSERT has left the test early.
  ~KeyMapCommandsTest() override { ZOMEngine_Destroy(); }

  // script_ must stay above services_, which is given its address: it is then built first and
  // destroyed last.
  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  test::EngineOptions options_;
};

TEST_F(KeyMapCommandsTest, EveryCommandRefusesAMissingArgument) {
  ASSERT_EQ(ZOMEngine_Create(options_.get()), 0u);
  // Walks the opcodes as one unbroken range, so an opcode added between these two ends is tested
  // here as well.
  for (uint32_t opcode = ZOM_CMD_GET_LOADED_KEYMAPS; opcode <= ZOM_CMD_SET_KEYMAP_LAYOUT;
       ++opcode) {
    EXPECT_EQ(ZOMEngine_Call(opcode, 0, 0), kNullArgument) << std::hex << opcode;
  }
  // A usable descriptor gets the export past its first argument, so the missing second argument is
  // what gets refused.
  LayoutDescriptor descriptor{0, "en-US", "Latn", "QWERTY", "Std", 1};
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_EXPORT_KEYMAP, reinterpret_cast<uintptr_t>(&descriptor), 0),
            kNullArgument)
      << "no result handle";
}

TEST_F(KeyMapCommandsTest, ALoadedLayoutIsActivatedThroughTheSession) {
  ASSERT_EQ(ZOMEngine_Create(options_.get()), 0u);
  LayoutDescriptor descriptor{0, "en-US", "Latn", "QWERTY", "Std", 1};
  ZOMKeymapBuildRecord build{1, 0};
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_LOAD_KEYMAP, reinterpret_cast<uintptr_t>(&descriptor),
                           reinterpret_cast<uintptr_t>(&build)),
            0u);
  EXPECT_EQ(build.built, 1) << "no container: listed from the descriptor";
  // The record still holds 1 from the first load, so the 0 expected below shows that the second
  // load writes it again.
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_LOAD_KEYMAP, reinterpret_cast<uintptr_t>(&descriptor),
                           reinterpret_cast<uintptr_t>(&build)),
            0u);
  EXPECT_EQ(build.built, 0) << "already listed";

  ZOMLayoutList loaded{};
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_GET_LOADED_KEYMAPS, reinterpret_cast<uintptr_t>(&loaded), 0),
            0u);
  ASSERT_EQ(loaded.count, 1u);
  EXPECT_STREQ(loaded.descriptors[0].layoutName, "QWERTY");
  // Gives back the engine's list, so it has to follow the last read of loaded.descriptors.
  ZOMEngine_FreeResult(&loaded);

  const ZOMLayoutList active{&descriptor, 1};
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_ACTIVATE_KEYMAPS, reinterpret_cast<uintptr_t>(&active), 0),
            0xC1070007u)
      << "a layout without keys";
}

// A layout with its key edges: characters "A" and "B" reach the listed layout lower-cased.
TEST_F(KeyMapCommandsTest, TheLayoutCommandLowerCasesTheKeysBeforeTheUpdate) {
  ASSERT_EQ(ZOMEngine_Create(options_.get()), 0u);
  // The keys point into this array and the command changes the characters in place, which is why
  // the checks read codes after the call.
  LayoutCode codes[] = {{u'A', 0}, {u'B', 0}};
  LayoutKey keys[] = {{1, 'A', 1, &codes[0], 0, {0, 10, 0, 10}},
                      {2, 'B', 1, &codes[1], 0, {10, 20, 0, 10}}};
  KeyboardLayoutWithGeometry layout{
      {{0, "en-US", "Latn", "Edges", "Std", 1}, 2, keys}, 10, 20, 0.5};
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_KEYMAP_LAYOUT, reinterpret_cast<uintptr_t>(&layout), 0), 0u);
  EXPECT_EQ(codes[0].character, u'a');
  EXPECT_EQ(codes[1].character, u'b');
  EXPECT_TRUE(script_.called("session.setOption 117")) << "activated in the engine";
  EXPECT_TRUE(fs::exists(dir_.path() / "Lang" / "v2_keymap0.vqm"));
}

}  // namespace
