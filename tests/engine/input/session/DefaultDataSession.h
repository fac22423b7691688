// An engine session with the engine's own core on a copy of the default data set, its
// dictionaries open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../core/CoreFakes.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace sessiontest {

class DefaultDataSession : public testing::Test {
 protected:
  void SetUp() override {
    setSessionEnabledFlag(1);
    std::filesystem::copy(IME_DEFAULT_DATA_DIR, data_, std::filesystem::copy_options::recursive);
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    session_ = std::make_unique<EngineSession>(nullptr, data_.c_str(), &settings_);
    ASSERT_EQ(session_->constructionStatus(), kResultSuccess);
    ASSERT_EQ(session_->setDataFolder(data_.c_str()), kResultSuccess);
    ASSERT_EQ(session_->openDictionaries(), kResultSuccess);
  }
  void TearDown() override { session_.reset(); }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
  std::string lang_ = data_ + "/Lang";
  EngineCreateSettings settings_ = coretest::creationSettings();
  std::unique_ptr<EngineSession> session_;
};

}  // namespace sessiontest
