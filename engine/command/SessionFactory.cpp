/*
 * Decides which SessionServices table the framework works with. A table set through
 * setSessionServices wins, then the one a linked engine session offers, and last a set of stubs
 * that refuse the work. The choice is made anew on each sessionServices call, so a newly installed
 * table counts from the next lookup on. Only the pointer is stored, with no copy and no lock.
 */
#include "engine/command/SessionFactory.h"

#include "engine/base/EngineAllocation.h"

// Weak: null in a program that does not link the engine session in.
extern const SessionServices* linkedSessionServices() __attribute__((weak));

namespace {

// Every operation answers 19; the framework gives up on its status.
class UnavailableSession final : public SessionOperations {
 public:
  EngineResult status() override { return kResultNoHandler; }
  EngineInterface* core() override { return nullptr; }
  EngineResult setDataFolder(const char*) override { return kResultNoHandler; }
  EngineResult openDictionaries() override { return kResultNoHandler; }
  EngineResult saveUserData() override { return kResultNoHandler; }
  // Succeeds, unlike the operations around it: there is no core here, so shutting down has nothing
  // to fail at.
  EngineResult shutdownCore() override { return kResultSuccess; }
  bool resetUserDataOnShutdown() override { return false; }
  EngineResult getDataFolder(NarrowString*) override { return kResultNoHandler; }
  EngineResult getRestoreSourceFolder(NarrowString*) override { return kResultNoHandler; }
  EngineResult setRestoreSourceFolder(const char*) override { return kResultNoHandler; }
  EngineResult deleteNaviFrequencyFiles(const char*) override { return kResultNoHandler; }
  void resetInputSequence() override {}
  EngineResult setOption(uint32_t, uint32_t, const void*) override { return kResultNoHandler; }
  EngineResult dumpDebugState(uint32_t) override { return kResultNoHandler; }
  uint32_t getFlags() override { return 0; }
  void setFlags(uint32_t, uint32_t) override {}
};

SessionOperations* createUnavailableSession(const char*, const EngineCreateSettings*) {
  // Both arguments are ignored. A null from the allocation goes straight to the caller, which is
  // how create reports that memory ran out.
  return new (kEngineAlloc) UnavailableSession();
}

EngineResult noUserDataFolders(const char*, const char*) { return kResultNoHandler; }
EngineResult noUserDataFiles(const char*) { return kResultNoHandler; }

// The order must follow the fields of SessionServices: create, restoreUserDataFolders,
// deleteUserDataFiles.
constexpr SessionServices kUnavailableServices = {createUnavailableSession, noUserDataFolders,
                                                  noUserDataFiles};

// Null: the built-in services.
const SessionServices* gServices = nullptr;

const SessionServices& builtInServices() {
  // A weak function that nothing defines has a null address, so the address is tested before the
  // call; calling it regardless would jump to null. The inner test covers a function that is
  // defined but returns no table.
  if (linkedSessionServices != nullptr) {
    if (const SessionServices* linked = linkedSessionServices(); linked != nullptr) return *linked;
  }
  return kUnavailableServices;
}

}  // namespace

const SessionServices& sessionServices() {
  return gServices != nullptr ? *gServices : builtInServices();
}

void setSessionServices(const SessionServices* services) { gServices = services; }
