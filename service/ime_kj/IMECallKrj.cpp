#include "ime_kj/IMECallKrj.h"

#include <mutex>
#include <string>

#include "ServiceLog.h"
#include "ime_common/ImePaths.h"

static constexpr char kImeLogFile[] = "ime_kj/IMECallKrj";

namespace {

// Start-up creates the engine on the main thread one second after packet delivery began, so an
// early initialize request can reach the creation on the receive thread at the same moment. The
// lock sits here, around the one place that creates, so every caller is covered.
std::mutex gLoadMutex;
bool gEngineNotLoaded = true;  // guarded by gLoadMutex

// The engine's entry points do not exist yet: creation fails with "engine missing".
int IMELib_CreateFramework(const char* /*dataDir*/, const char* /*backupDir*/) { return -14; }

}  // namespace

void IME_Load_ZOMengine() {
  std::lock_guard<std::mutex> lock(gLoadMutex);
  const std::string dataDir = ime::rootedPath(ime::kDataDir);
  const std::string backupDir = ime::rootedPath(ime::kBackupDir);
  const int r = IMELib_CreateFramework(dataDir.c_str(), backupDir.c_str());
  IME_LOG("[IME-ASIA][IME-CALL] IMELib_CreateFramework %d\n", r);
  gEngineNotLoaded = r < 0;
}
