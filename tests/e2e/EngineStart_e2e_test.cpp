// The service on the real engine over a copy of the default data set the build makes, in the
// folders the service uses on the head unit (under a temporary root): the engine is created at
// start-up, answers the HMI, saves at the stop and is created again on what it wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineServiceTest.h"

namespace {

namespace fs = std::filesystem;

using EngineStartTest = test::EngineServiceTest;

TEST_F(EngineStartTest, TheEngineStartsAnswersAndStartsAgainOnWhatItWrote) {
  ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework"));
  EXPECT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0",
                                    std::chrono::milliseconds(0)))
      << "the engine is created on the default data set";
  // repliesTo ends on a getVersionInfo reply of its own: the version is asked for directly.
  console_.readOutput([&] { out_.str(""); });
  const size_t before = console_.packetsReceived();
  ASSERT_EQ(console_.execute("getVersionInfo"), console::CommandResult::kDone);
  ASSERT_TRUE(console_.waitForPackets(before + 1, std::chrono::seconds(10)));
  const std::string printed = output();
  EXPECT_NE(printed.find("getVersionInfo (2001): version=\"0.62.0.0\" dBVersion=\"2.0.26.78\""),
            std::string::npos)
      << printed;
  const Lines initialized = repliesTo("initialize 3");
  ASSERT_EQ(initialized.size(), 1u);
  EXPECT_EQ(initialized[0].rfind("initialized (2000): result=", 0), 0u) << initialized[0];

  restart();  // which expects the engine created again on the files the first run wrote
  EXPECT_TRUE(fs::exists(dataDir() / "ConfigSettings.dat")) << "the stop saved the engine's state";
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
}

// Japanese is initialised with a reading of the service's own typed and converted, so that the
// first keys find the converter warm: none of it is left in the input the user types into.
TEST_F(EngineStartTest, JapaneseStartsOnAnEmptyInput) {
  initialize(1);
  EXPECT_EQ(spelling(), "");
  type({"で"});
  EXPECT_EQ(spelling(), "で");
  EXPECT_FALSE(candidates().empty());
}

// A car stops its services at every ignition-off, whatever request is in hand: the stop waits for
// the request, saves and ends cleanly, and the engine starts again on what it saved.
TEST_F(EngineStartTest, AStopDuringARequestSavesAndEndsCleanly) {
  const std::string naviFolder = (dataDir() / "Navi").string();
  const struct {
    std::string request;
    const char* handled;  // the dispatcher's line: the request is in hand
  } cases[] = {
      {"initialize 1", "DSIAsiaInputHandler  request id 1000"},
      {"setAdditionalWordDatabases " + naviFolder + " 0", "DSIAsiaInputHandler  request id 1024"},
      {"initialize 0", "DSIAsiaInputHandler  request id 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    ASSERT_EQ(console_.execute(c.request), console::CommandResult::kDone);
    ASSERT_TRUE(service_->waitForLine(c.handled));
    EXPECT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
    EXPECT_TRUE(service_->waitForLine("IME_Shutdown IMELib_SaveState iRst 0",
                                      std::chrono::milliseconds(0)));
    EXPECT_TRUE(service_->waitForLine("IME - Stopped, engine saved and destroyed ret 0",
                                      std::chrono::milliseconds(0)));
    startService();
    ASSERT_TRUE(service_->waitForLine("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0"));
  }
  initialize(2);
  type({"ㅎ", "ㅏ", "ㄴ"});
  EXPECT_FALSE(candidates().empty());
}

// Nothing waits for the start-up creation: the HMI's first requests can come before it.
class EarlyRequestTest : public test::EngineServiceTest {
 protected:
  void SetUp() override { ConsoleServiceTest::SetUp(); }
};

// An initialize that comes before the start-up creation creates the engine; the start-up finds it
// standing, and no later initialize creates it again.
TEST_F(EarlyRequestTest, TheEngineIsCreatedOnceWhenAnInitializeComesFirst) {
  initialize(2);  // the start-up creation comes one second after the greeting
  ASSERT_TRUE(service_->waitForLine("IME_Load_ZOMengine: the engine stands already"));
  initialize(1);
  initialize(2);
  type({"ㅎ", "ㅏ", "ㄴ"});
  EXPECT_FALSE(candidates().empty());
  std::vector<std::string> creations;
  for (const test::ServiceLogLine& line : service_->lines()) {
    if (line.text.rfind("[IME-ASIA][IME-CALL] IMELib_CreateFramework", 0) == 0) {
      creations.push_back(line.text);
    }
  }
  ASSERT_EQ(creations.size(), 1u) << ::testing::PrintToString(creations);
  EXPECT_EQ(creations[0].rfind("[IME-ASIA][IME-CALL] IMELib_CreateFramework 0", 0), 0u);
}

}  // namespace
