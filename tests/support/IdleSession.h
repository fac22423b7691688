// A session for tests of one component: every operation the command interface requires succeeds
// and does nothing, and there is no core. Tests derive from it and override what they watch.
#pragma once

#include "engine/command/EngineOperations.h"

namespace test {

class IdleSession : public SessionOperations {
 public:
  EngineResult status() override { return kResultSuccess; }
  EngineInterface* core() override { return nullptr; }
  EngineResult setDataFolder(const char*) override { return kResultSuccess; }
  EngineResult openDictionaries() override { return kResultSuccess; }
  EngineResult saveUserData() override { return kResultSuccess; }
  EngineResult shutdownCore() override { return kResultSuccess; }
  bool resetUserDataOnShutdown() override { return false; }
  EngineResult getDataFolder(NarrowString*) override { return kResultSuccess; }
  EngineResult getRestoreSourceFolder(NarrowString*) override { return kResultSuccess; }
  EngineResult setRestoreSourceFolder(const char*) override { return kResultSuccess; }
  EngineResult deleteNaviFrequencyFiles(const char*) override { return kResultSuccess; }
  void resetInputSequence() override {}
  EngineResult setOption(uint32_t, uint32_t, const void*) override { return kResultSuccess; }
  EngineResult dumpDebugState(uint32_t) override { return kResultSuccess; }
  uint32_t getFlags() override { return 0; }
  void setFlags(uint32_t, uint32_t) override {}
};

}  // namespace test
