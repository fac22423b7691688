// A session over a recording core, the session-enabled flag raised as the framework does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "support/RecordingCore.h"

namespace sessiontest {

// A session string as a std::u16string, for comparisons.
inline std::u16string text(const WideString& s) {
  return std::u16string(s.data() != nullptr ? s.data() : u"", s.length());
}

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override { setSessionEnabledFlag(1); }
  void TearDown() override { setSessionEnabledFlag(1); }

  // A session with no data folder; the core's calls of construction are forgotten.
  std::unique_ptr<EngineSession> makeSession(bool failLock = false) {
    factories_ = test::recordingFactories(&script_, failLock);
    auto session = std::make_unique<EngineSession>(nullptr, "/data", &settings_, factories_);
    script_.calls.clear();
    return session;
  }
  // A session whose data folder the core accepted.
  std::unique_ptr<EngineSession> makeSessionWithFolder() {
    auto session = makeSession();
    EXPECT_EQ(session->setDataFolder("/data"), kResultSuccess);
    script_.calls.clear();
    return session;
  }

  test::CoreScript script_;
  SessionFactories factories_{};
  EngineCreateSettings settings_{};
};

}  // namespace sessiontest
