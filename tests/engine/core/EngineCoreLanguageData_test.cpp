// The engine core's language data: the open over a user-data folder, the refusals while open and
// the unload.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "InitialisedCore.h"
#include "ZOMPalFaultHook.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "support/ZOMTempDir.h"

namespace {

using CoreLanguageDataTest = coretest::InitialisedCoreTest;

TEST_F(CoreLanguageDataTest, TheOpenNeedsAKeyMapAndHoldsTheFolderUntilTheUnload) {
  // Starts at a value the open does not give, so the 1 checked after the successful open must have
  // been written by it.
  uint8_t opened = 9;
  EXPECT_EQ(core_.openLanguageData(&opened, 0), kResultNothingFound)
      << "no keymap_01.vqm and an empty Lang folder";
  EXPECT_EQ(core_.isOpen(), 0);

  zomtest::writeFile(dir_ / "keymap_01.vqm",
                     "5\nFirst\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x61\n");
  ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(core_.isOpen(), 1);
  EXPECT_EQ(core_.keyMapLoaded(), 1);
  // Without the typing-error statistics every correction scored 0 whatever its kind of error.
  const auto& errors = core_.predictionCore()->autoCorrectList().probabilities();
  // Slot 0 expects 4 of 43 counts scaled by 0.7, about 0.0651, and slot 13 expects 1 of 43, about
  // 0.0163. A change to the default counts moves both, since they share the total.
  EXPECT_DOUBLE_EQ(errors[0], 4.0 / 43 * 0.7) << "a left-out character, by the default counts";
  EXPECT_DOUBLE_EQ(errors[13], 1.0 / 43 * 0.7) << "a substitution by a far key";
  EXPECT_EQ(core_.changeDataFolder(nullptr), kResultNotInitialised) << "refused while open";
  EXPECT_EQ(core_.saveUserData(1), kResultSuccess);
  EXPECT_TRUE(zomtest::pathExists(dir_ / "QVRProfile/Dictionaries/User.vqu"))
      << "the forced save writes the user dictionary";

  // Filled by hand so that the unload has something to clear. The reference is still read after
  // the unload, which works because unloading closes the language data but keeps the prediction
  // core.
  WordSplitState& split = core_.predictionCore()->wordSplitState();
  split.typedLength = 3;
  split.history[2].seenPair = 1;
  ASSERT_EQ(core_.unloadLanguageData(), kResultSuccess);
  EXPECT_EQ(split.typedLength, 0u) << "the split readings named words of the closed dictionaries";
  EXPECT_EQ(split.history[2].seenPair, 0);
  EXPECT_EQ(core_.isOpen(), 0);
  EXPECT_EQ(core_.keyMapLoaded(), 0);
  EXPECT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
  ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess) << "opens again after an unload";
  // Closes with the language data still open. The unload that follows then finds nothing to do and
  // answers kResultFalse instead of an error.
  ASSERT_EQ(core_.close(), kResultSuccess);
  EXPECT_EQ(core_.unloadLanguageData(), kResultFalse) << "no user-data folder after the close";
}

// Fails the first file write only.
bool failFirstReplacement(ZOMPalStep step, void* user) {
  // The flag belongs to the caller and is the hook's only state. Returning true makes the step
  // fail; steps other than kWriteImage pass without using up the single failure.
  auto* failed = static_cast<bool*>(user);
  if (step != ZOMPalStep::kWriteImage || *failed) return false;
  *failed = true;
  return true;
}

TEST_F(CoreLanguageDataTest, ASaveWithOneFileFailingStillWritesTheOthers) {
  zomtest::writeFile(dir_ / "keymap_01.vqm",
                     "5\nFirst\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x61\n");
  uint8_t opened = 0;
  ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
  const std::string contextFile = dir_ / "QVRProfile/Context/User_0.vqc";
  // Removed after the open, so that finding the file later proves this save wrote it.
  std::filesystem::remove(contextFile);
  bool failed = false;
  ZOMPal_SetFaultHook(&failFirstReplacement, &failed);
  const EngineResult saved = core_.saveUserData(1);
  // The hook is taken out before anything is checked, so the fault cannot reach later file work
  // and the pointer to the local flag does not outlive it.
  ZOMPal_SetFaultHook(nullptr, nullptr);
  EXPECT_TRUE(failed);
  // The later writes succeed, yet the earlier failure is still what the save returns.
  EXPECT_EQ(saved, 56) << "the user dictionary's failure is the answer";
  EXPECT_TRUE(zomtest::pathExists(contextFile)) << "the context caches are saved all the same";
}

TEST_F(CoreLanguageDataTest, LearnedTypingErrorsSurviveASaveAReloadAndTheCoresEnd) {
  zomtest::writeFile(dir_ / "keymap_01.vqm",
                     "5\nFirst\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x61\n");
  const std::string profile = dir_ / "QVRProfile";
  // Loads the statistics into a list of its own, so it shows what is on disk and not what the core
  // holds in memory.
  const auto storedSwaps = [&profile] {
    AutoCorrectList stored;
    EXPECT_EQ(stored.load(profile.c_str(), 1), kResultSuccess);
    return stored.counts()[3];
  };
  uint8_t opened = 0;
  ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
  // The starting count is read, not assumed, so the checks below depend only on the number of
  // errors learned.
  const uint64_t swaps = core_.predictionCore()->autoCorrectList().counts()[3];
  core_.predictionCore()->autoCorrectList().learnKind(3);
  ASSERT_EQ(core_.saveUserData(1), kResultSuccess);
  EXPECT_EQ(storedSwaps(), swaps + 1) << "the forced save writes the statistics";
  // Learned after the save, so at this point the file holds swaps + 1 and the core swaps + 2. Only
  // a reopen that keeps the newer count passes the next check.
  core_.predictionCore()->autoCorrectList().learnKind(3);
  ASSERT_EQ(core_.unloadLanguageData(), kResultSuccess);
  ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
  EXPECT_EQ(core_.predictionCore()->autoCorrectList().counts()[3], swaps + 2)
      << "reopening the language data keeps what was learned since the save";
  ASSERT_EQ(core_.unloadLanguageData(), kResultSuccess);
  ASSERT_EQ(core_.close(), kResultSuccess);

  // Repeats the fixture's order of initialise, data folder and open on a new core over the same
  // folder. It uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns
  // a value.
  const auto openCore = [this, &opened] {
    auto core = std::make_unique<EngineCore>();
    EXPECT_EQ(core->initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
    EXPECT_EQ(core->changeDataFolder(nullptr), kResultSuccess);
    EXPECT_EQ(core->openLanguageData(&opened, 0), kResultSuccess);
    return core;
  };
  auto core = openCore();
  EXPECT_EQ(core->predictionCore()->autoCorrectList().counts()[3], swaps + 2);
  core->predictionCore()->autoCorrectList().learnKind(3);
  // Destroys the core with its language data open and with no save, unload or close before it, so
  // the destructor alone has to write the third error.
  core.reset();
  EXPECT_EQ(storedSwaps(), swaps + 3) << "the core's end saves what was learned since";
  core = openCore();
  EXPECT_EQ(core->predictionCore()->autoCorrectList().counts()[3], swaps + 3);
}

}  // namespace
