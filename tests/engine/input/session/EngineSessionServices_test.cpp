// The engine session behind the framework's session factory, over a recording core.
#include "input/session/EngineSessionServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "support/RecordingCore.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// The constructor hands the framework pointers to process-wide services and to this object's own
// factories. The destructor takes both back and resets the engine state, so nothing set here
// reaches the next test.
class EngineSessionServicesTest : public ::testing::Test {
 protected:
  EngineSessionServicesTest() : factories_(test::recordingFactories(&script_)) {
    test::prepareEngineDataFolder(dir_.path());
    setSessionServices(&engineSessionServices());
    setSessionFactories(&factories_);
  }
  ~EngineSessionServicesTest() override {
    // Runs before the members are destroyed, so the registered pointer never outlives factories_.
    setSessionFactories(nullptr);
    setSessionServices(nullptr);
    resetEngineState();
  }

  test::TempDir dir_;
  // Declared ahead of factories_, whose initializer takes its address, so it is built first and
  // destroyed last.
  test::CoreScript script_;
  SessionFactories factories_;
};

TEST_F(EngineSessionServicesTest, TheFrameworkRunsTheSessionsCoreThroughItsLife) {
  const std::string folder = dir_.path().string() + "/";
  {
    // The inner scope ends the framework's life early, which lets the checks after it see the
    // calls its destruction makes.
    EngineFramework framework(folder.c_str(), true);
    ASSERT_EQ(framework.initialize(), kCommandSuccess);
    ASSERT_NE(framework.session(), nullptr);
    EXPECT_EQ(framework.session()->status(), kResultSuccess);
    EXPECT_EQ(script_.dataFolder, folder) << "the framework's folder reaches the core";
    EXPECT_EQ(script_.calls, (std::vector<std::string>{"attachLocaleRegistry", "initialize",
                                                       "getOptions", "setOptions"}));

    script_.calls.clear();
    ASSERT_EQ(framework.loadConfiguration(), kCommandSuccess);
    // The dictionary enable list reads the data folder twice: for the package registry and for
    // "cmplst.dat".
    EXPECT_EQ(script_.calls,
              (std::vector<std::string>{"changeDataFolder", "loadKeyMap", "openUserData",
                                        "openLanguageData", "getDataFolder", "getDataFolder",
                                        "setOption 140", "setOption 131", "resetRequestState",
                                        "setInputMode 1", "setOption 130", "setOption 250",
                                        "setOption 117"}))
        << "the loaded language data applies the suggestion settings (error correction), the "
           "inline text's input mode, and activates the default layout";
    // Leaves only the calls of the destruction for the checks below.
    script_.calls.clear();
  }
  EXPECT_EQ(script_.liveCores, 0);
  // An assert, because back() on an empty vector is undefined.
  ASSERT_FALSE(script_.calls.empty());
  EXPECT_EQ(script_.calls.back(), "destroyed");
  EXPECT_LT(script_.indexOf("close"), script_.indexOf("destroyed"));
}

TEST_F(EngineSessionServicesTest, ACoreThatCannotStartFailsTheEngineCleanly) {
  script_.results["initialize"] = 23;
  const std::string folder = dir_.path().string() + "/";
  EngineFramework framework(folder.c_str(), true);
  EXPECT_NE(framework.initialize(), kCommandSuccess);
  EXPECT_EQ(framework.session(), nullptr);
  // The framework is still alive here, so it is the failed initialize() that must have released
  // the core, not the framework's destructor.
  EXPECT_EQ(script_.liveCores, 0);
}

}  // namespace
