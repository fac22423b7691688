// An engine core over a copy of the build's default data set in a temporary folder, with its
// language data open, for the candidate benchmarks. ready() is false when the set does not open.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

class PredictionCore;

namespace candidatebench {

class DefaultDataCore {
 public:
  DefaultDataCore() {
    const std::string data = dir_ / "data";
    std::filesystem::copy(IME_DEFAULT_DATA_DIR, data, std::filesystem::copy_options::recursive);
    const std::string lang = data + "/Lang";
    EngineCreateSettings settings = coretest::creationSettings();
    settings.keyMapFolder = lang.c_str();
    settings.flatLayout = 0;
    uint8_t opened = 0;
    ready_ = core_.initialize(nullptr, data.c_str(), &settings) == kResultSuccess &&
             core_.changeDataFolder(data.c_str()) == kResultSuccess &&
             core_.openLanguageData(&opened, 0) == kResultSuccess;
  }
  ~DefaultDataCore() {
    if (ready_) core_.unloadLanguageData();
    core_.close();
  }
  DefaultDataCore(const DefaultDataCore&) = delete;
  DefaultDataCore& operator=(const DefaultDataCore&) = delete;

  bool ready() const { return ready_; }
  PredictionCore* prediction() { return core_.predictionCore(); }

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  EngineCore core_;
  bool ready_ = false;
};

}  // namespace candidatebench
