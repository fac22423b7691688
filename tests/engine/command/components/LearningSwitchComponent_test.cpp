// The learning switch between the session's learning flag and the configuration's
// LearnConfig_options, alone and through the engine's commands.
#include "engine/command/components/LearningSwitchComponent.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/api/ZOMEngine.h"
#include "engine/command/ConfigSettingsFile.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Expected both for a switch value other than 0 or 1 and for a null out pointer.
constexpr CommandStatus kBadValue = 0xC1080005;
constexpr CommandStatus kNoSession = 0xC1080007;

class LearningSwitchTest : public ::testing::Test {
 protected:
  // The flag lives in script_.sessionFlags and the stored value in configuration_, so a test can
  // set either side alone and see which way the component copies it.
  LearningSwitchTest() : session_(test::makeScriptedSession(&script_, "")) {
    learning_.bindSettings(&configuration_);
    learning_.attachSession(session_.get());
  }

  bool flagSet() const { return (script_.sessionFlags & kSessionFlagLearning) != 0; }

  // Declared before the session, which is made with its address and must be destroyed first.
  test::EngineScript script_;
  std::unique_ptr<SessionOperations> session_;
  ConfigurationRecord configuration_ = ConfigurationRecord::defaults();
  LearningSwitchComponent learning_;
};

TEST_F(LearningSwitchTest, SwitchWritesThePreviousStateAndStoresTheValue) {
  // 9 is neither on nor off, so a 0 or 1 afterwards must have been written by the call.
  uint32_t previous = 9;
  EXPECT_EQ(learning_.setLearning(1, &previous), kCommandSuccess);
  EXPECT_EQ(previous, 0u);
  EXPECT_TRUE(flagSet());
  EXPECT_EQ(configuration_.LearnConfig_options, 1u);

  EXPECT_EQ(learning_.setLearning(0, &previous), kCommandSuccess);
  EXPECT_EQ(previous, 1u);
  EXPECT_FALSE(flagSet());
  EXPECT_EQ(configuration_.LearnConfig_options, 0u);

  uint32_t learning = 9;
  EXPECT_EQ(learning_.getLearning(&learning), kCommandSuccess);
  EXPECT_EQ(learning, 0u);
}

// The previous state is written before the new value is judged, so a refused 2 still reports 1
// while flag and record stay as they were.
TEST_F(LearningSwitchTest, OtherValuesChangeNothingButStillReportThePreviousState) {
  ASSERT_EQ(learning_.setLearning(1, nullptr), kCommandSuccess);
  uint32_t previous = 9;
  EXPECT_EQ(learning_.setLearning(2, &previous), kBadValue);
  EXPECT_EQ(previous, 1u);
  EXPECT_TRUE(flagSet());
  EXPECT_EQ(configuration_.LearnConfig_options, 1u);
}

TEST_F(LearningSwitchTest, NullOutValueAndMissingSession) {
  EXPECT_EQ(learning_.getLearning(nullptr), kBadValue);
  learning_.detachSession();
  uint32_t value = 9;
  EXPECT_EQ(learning_.getLearning(&value), kNoSession);
  // Unlike a refused value, a missing session leaves the out value alone: there is no flag to
  // report.
  EXPECT_EQ(learning_.setLearning(1, &value), kNoSession);
  EXPECT_EQ(value, 9u);
}

TEST_F(LearningSwitchTest, LoadedLanguageDataApplyTheStoredValue) {
  struct Case {
    uint32_t stored;
    bool flagBefore;
    bool flagAfter;
  };
  // A stored 0 lowers the flag and 1 raises it. A stored 7 is neither, so the flag stays in
  // whichever state it had, and the record is not corrected on load.
  const Case cases[] = {{0, true, false}, {1, false, true}, {7, true, true}, {7, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    script_.sessionFlags = c.flagBefore ? kSessionFlagLearning : 0;
    configuration_.LearnConfig_options = c.stored;
    const LanguageDataRecord record = {""};
    learning_.onLanguageDataLoaded(&record);
    EXPECT_EQ(flagSet(), c.flagAfter);
    EXPECT_EQ(configuration_.LearnConfig_options, c.stored);
  }
}

// Saving copies in the other direction, from flag to record, so even a 7 is replaced by the 0 or 1
// in force.
TEST_F(LearningSwitchTest, SaveRecordsTheFlagInForce) {
  configuration_.LearnConfig_options = 7;
  script_.sessionFlags = kSessionFlagLearning;
  learning_.onSave();
  EXPECT_EQ(configuration_.LearnConfig_options, 1u);
  script_.sessionFlags = 0;
  learning_.onSave();
  EXPECT_EQ(configuration_.LearnConfig_options, 0u);
}

// A stored "off" starts the engine with learning off until ZOM_CMD_SET_LEARNING turns it on.
TEST(LearningSwitchEngineTest, StoredOffHoldsUntilTheCommandTurnsLearningOn) {
  test::TempDir dir;
  test::EngineScript script;
  // Learning starts raised in the session, so the 0 read after creation can only come from the
  // stored setting.
  script.sessionFlags = kSessionFlagLearning;
  test::ScriptedSessionServices services(&script);
  test::prepareEngineDataFolder(dir.path());
  const std::string settings = (dir.path() / "ConfigSettings.dat").string();
  ConfigurationRecord stored = ConfigurationRecord::defaults();
  stored.LearnConfig_options = 0;
  // The file has to exist before the engine is created, because the stored switch is applied while
  // it starts.
  ASSERT_EQ(writeConfigSettings(settings.c_str(), &stored), kCommandSuccess);
  test::EngineOptions options = test::engineOptionsFor(dir.path());
  ASSERT_EQ(ZOMEngine_Create(options.get()), kCommandSuccess);

  const auto learning = [] {
    uint32_t value = 9;
    EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_LEARNING, reinterpret_cast<uintptr_t>(&value), 0),
              kCommandSuccess);
    return value;
  };
  EXPECT_EQ(learning(), 0u);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_LEARNING, 0, 0), kBadValue);
  uint32_t previous = 9;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_LEARNING, 2, reinterpret_cast<uintptr_t>(&previous)),
            kBadValue);
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(learning(), 0u);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SET_LEARNING, 1, reinterpret_cast<uintptr_t>(&previous)),
            kCommandSuccess);
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(learning(), 1u);

  // Read back before the engine is destroyed, so the stored 1 is the work of the save command and
  // not of the shutdown.
  ASSERT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_STATE, 0, 0), kCommandSuccess);
  ConfigurationRecord read{};
  ASSERT_EQ(readConfigSettings(settings.c_str(), &read), kCommandSuccess);
  EXPECT_EQ(read.LearnConfig_options, 1u);
  EXPECT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
}

}  // namespace
