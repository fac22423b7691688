// The service on the real engine over a copy of the default data set the build makes, in the
// folders the service uses on the head unit (under a temporary root): the engine is created at
// start-up, answers the HMI, saves at the stop and is created again on what it wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>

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
  EXPECT_NE(printed.find("getVersionInfo (2001): version=\"0.62.0.0\""), std::string::npos)
      << printed;
  const Lines initialized = repliesTo("initialize 3");
  ASSERT_EQ(initialized.size(), 1u);
  EXPECT_EQ(initialized[0].rfind("initialized (2000): result=", 0), 0u) << initialized[0];

  restart();  // which expects the engine created again on the files the first run wrote
  EXPECT_TRUE(fs::exists(dataDir() / "ConfigSettings.dat")) << "the stop saved the engine's state";
  ASSERT_EQ(service_->stop(SIGTERM, "IME - Stopped"), 0);
}

}  // namespace
