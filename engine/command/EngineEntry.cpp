#include "engine/command/EngineEntry.h"

#include <pthread.h>

#include "engine/api/ZOMEngine.h"
#include "engine/base/EngineAllocation.h"
#include "engine/base/EngineStatus.h"
#include "engine/command/CommandTable.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/SessionFactory.h"
#include "engine/command/StatusReport.h"
#include "engine/install/PackageRegistry.h"
#include "zomsystem/zomdirmanager.h"
#include "zomsystem/zomsysteminit.h"

namespace {

constexpr uint32_t kOptionTag = 257;
// The commands that read the status reports the previous command left.
constexpr uint32_t kGetStatusReport = 0x3D;
constexpr uint32_t kClearStatusReports = 0x3E;

// Written only under the creation guard held exclusively, read under it held shared.
EngineFramework* gFramework = nullptr;

// Creation and destruction hold the guard exclusively; commands, and whoever holds the engine
// lock, hold it shared. So the guard is always taken before the engine lock. Writers are preferred,
// so a stream of commands cannot keep a creation waiting; no thread takes the guard twice, which
// that preference would not allow.
#ifdef PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP
pthread_rwlock_t gCreationGuard = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
#else
pthread_rwlock_t gCreationGuard = PTHREAD_RWLOCK_INITIALIZER;
#endif
// How deep the current thread is inside guarded calls: a command issued from a handler, or from
// creation or destruction, runs under the hold its thread already has.
thread_local unsigned tGuardDepth = 0;
// lockEngine calls of this thread not yet matched by unlockEngine, and whether the first of them
// took the guard (a thread that locks the engine outside any command).
thread_local unsigned tLockHolds = 0;
thread_local bool tGuardTakenByLock = false;

// Holds the guard, taking it unless this thread has it already; *taken says whether it did.
// False when it cannot be had, also for a creation or destruction on a thread inside a command or
// another creation, which would wait for itself.
bool enterGuard(bool exclusive, bool* taken) {
  *taken = false;
  if (tGuardDepth == 0) {
    const int error =
        exclusive ? pthread_rwlock_wrlock(&gCreationGuard) : pthread_rwlock_rdlock(&gCreationGuard);
    if (error != 0) return false;
    *taken = true;
  } else if (exclusive) {
    return false;
  }
  ++tGuardDepth;
  return true;
}

void leaveGuard(bool taken) {
  --tGuardDepth;
  if (taken) pthread_rwlock_unlock(&gCreationGuard);
}

class CreationGuard {
 public:
  explicit CreationGuard(bool exclusive) : held_(enterGuard(exclusive, &taken_)) {}
  ~CreationGuard() {
    if (held_) leaveGuard(taken_);
  }
  CreationGuard(const CreationGuard&) = delete;
  CreationGuard& operator=(const CreationGuard&) = delete;

  bool held() const { return held_; }

 private:
  bool taken_ = false;
  bool held_;
};

struct CreateOptions {
  bool serialized = false;
  const char* dataFolder = nullptr;
  const char* stagingFolder = nullptr;
  const char* restoreFolder = nullptr;
  const ZOMLogCallback* noticeCallback = nullptr;
};

CreateOptions readOptions(const ZOMEngineOptions* options) {
  CreateOptions result;
  if (options == nullptr || options->items == nullptr) return result;
  for (uint64_t i = 0; i < options->count; ++i) {
    const ZOMEngineOption& item = options->items[i];
    if (item.tag != kOptionTag) continue;
    const auto* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(item.value));
    switch (item.key) {
      case kEngineOptionSerialized:
        result.serialized = static_cast<uint32_t>(item.value) != 0;
        break;
      case kEngineOptionDataFolder:
        result.dataFolder = text;
        break;
      case kEngineOptionStagingFolder:
        result.stagingFolder = text;
        break;
      case kEngineOptionRestoreFolder:
        result.restoreFolder = text;
        break;
      case kEngineOptionNoticeCallback:
        result.noticeCallback =
            reinterpret_cast<const ZOMLogCallback*>(static_cast<uintptr_t>(item.value));
        break;
      default:
        break;
    }
  }
  return result;
}

bool isFailure(ZOMStatus status) { return static_cast<int32_t>(status) < 0; }

ZOMStatus initializeSystemLayer(const char* dataFolder) {
  ZOMSystemOptions options{};
  options.flags = kZOMSystemOutput | kZOMSystemStdoutSink;
  options.outputFlags = 0;
  options.levelMask = 12;
  options.errorStackFlags = 6;
  options.outputBufferLength = 1024;
  options.errorStackCapacity = 0;
  options.workingDirectory = dataFolder;
  options.tempDirectory = dataFolder;
  return ZOMSystem_Initialize(&options);
}

// Moves the staging folder's tree into the data folder. The staging tree is deleted only once
// all of it was copied: after a failed copy it is still there for the next creation.
ZOMStatus moveStagingFolder(const char* stagingFolder, const char* dataFolder) {
  uint32_t exists = 0;
  ZOMStatus status = ZOMDirManager_DirectoryExists(stagingFolder, &exists);
  if (isFailure(status) || exists == 0) return status;
  status = ZOMDirManager_CopyDirectoryTree(stagingFolder, dataFolder, 1);
  if (isFailure(status)) return status;
  return ZOMDirManager_DeleteDirectoryTree(stagingFolder);
}

// The caller's notice callback, kept from the creation until the engine is destroyed.
ZOMLogCallback gNoticeCallback{};

// Hands a notice about the data folder to the caller as a log entry of category 1 whose second
// code is the status the report stands for.
void forwardNotice(int code, uint32_t moduleId, const char* text, void*) {
  if (gNoticeCallback.function == nullptr) return;
  EngineStatusRecord record{};
  record.statusCode = static_cast<uint32_t>(code);
  record.moduleId = moduleId;
  const ZOMLogCallbackRecord entry{0, statusReportCode(record), 1, 0, nullptr, 0, 0, text};
  gNoticeCallback.function(&entry, gNoticeCallback.data);
}

void setNoticeCallback(const ZOMLogCallback* callback) {
  gNoticeCallback = callback != nullptr ? *callback : ZOMLogCallback{};
  setEngineNoticeSink(gNoticeCallback.function != nullptr ? forwardNotice : nullptr, nullptr);
}

// Saves (only language data that were loaded), resets the user's data when that was armed, shuts
// the framework down and deletes it, and terminates the system layer. Runs under the guard.
CommandStatus destroyEngine() {
  EngineFramework* framework = gFramework;
  if (framework == nullptr) return kStatusNoEngine;

  SessionOperations* session = framework->session();
  const bool resetUserData = session != nullptr && session->resetUserDataOnShutdown();
  NarrowString dataFolder;
  NarrowString restoreFolder;
  if (resetUserData) {
    session->getDataFolder(&dataFolder);
    session->getRestoreSourceFolder(&restoreFolder);
    session->deleteNaviFrequencyFiles(dataFolder.cStr());
  }
  if ((engineState() & kEngineStateLanguageLoaded) != 0) framework->saveOnDestroy();
  const CommandStatus status = framework->shutdown();
  if (resetUserData) {
    const SessionServices& services = sessionServices();
    services.restoreUserDataFolders(dataFolder.cStr(), restoreFolder.cStr());
    services.deleteUserDataFiles(dataFolder.cStr());
  }

  delete framework;
  gFramework = nullptr;
  setNoticeCallback(nullptr);
  resetEngineState();
  PackageRegistry::reset();
  ZOMSystem_Terminate();
  return status;
}

CommandStatus createEngineSteps(const CreateOptions& options) {
  const ZOMStatus systemStatus = initializeSystemLayer(options.dataFolder);
  if (isFailure(systemStatus)) return systemStatus;
  if (options.stagingFolder != nullptr) {
    const ZOMStatus status = moveStagingFolder(options.stagingFolder, options.dataFolder);
    if (isFailure(status)) {
      ZOMSystem_Terminate();
      return status;
    }
  }

  auto* framework = new (kEngineAlloc) EngineFramework(options.dataFolder, options.serialized);
  if (framework == nullptr) {
    ZOMSystem_Terminate();
    return kStatusOutOfMemory;
  }
  gFramework = framework;
  CommandStatus status = framework->constructionStatus();
  if (status == kCommandSuccess) {
    setEngineStateBits(kEngineStateCreated);
    status = framework->initialize();
    if (status == kCommandSuccess && options.restoreFolder != nullptr)
      framework->session()->setRestoreSourceFolder(options.restoreFolder);
    if (status == kCommandSuccess) status = framework->loadConfiguration();
  }
  if (status != kCommandSuccess) destroyEngine();
  return status;
}

CommandStatus createEngine(const CreateOptions& options) {
  // Before anything reads the data folder: a damaged file found there is a notice already.
  setNoticeCallback(options.noticeCallback);
  const CommandStatus status = createEngineSteps(options);
  if (status != kCommandSuccess) setNoticeCallback(nullptr);
  return status;
}

bool readsStatusReports(uint32_t opcode) {
  return opcode == kGetStatusReport || opcode == kClearStatusReports ||
         opcode == ZOM_CMD_GET_STATUS_QUEUE_SIZE;
}

}  // namespace

namespace {

CommandStatus lockFramework(int32_t timeout) {
  EngineFramework* framework = gFramework;
  if (framework == nullptr) return kStatusEngineStateMissing;
  if (timeout > 0) return kStatusTimedLockUnsupported;
  const int error = timeout < 0 ? framework->lock().lock() : framework->lock().tryLock();
  return error == 0 ? kCommandSuccess : kStatusLockFailed;
}

}  // namespace

CommandStatus lockEngine(int32_t timeout) {
  bool taken = false;
  if (!enterGuard(false, &taken)) return kStatusLockFailed;
  const CommandStatus status = lockFramework(timeout);
  if (status != kCommandSuccess || !taken) {
    // Inside a command the command's own hold of the guard covers the lock.
    leaveGuard(taken);
    if (status != kCommandSuccess) return status;
  } else {
    tGuardTakenByLock = true;
  }
  ++tLockHolds;
  return kCommandSuccess;
}

CommandStatus unlockEngine() {
  EngineFramework* framework = gFramework;
  if (framework == nullptr) return kStatusEngineStateMissing;
  if (framework->lock().unlock() != 0) return kStatusLockFailed;
  if (tLockHolds > 0 && --tLockHolds == 0 && tGuardTakenByLock) {
    tGuardTakenByLock = false;
    leaveGuard(true);
  }
  return kCommandSuccess;
}

extern "C" {

ZOMCommandStatus ZOMEngine_Create(const ZOMEngineOptions* options) {
  CreationGuard guard(true);
  if (!guard.held()) return kStatusEngineStateMissing;
  if (gFramework != nullptr) return kStatusEngineExists;
  const CreateOptions parsed = readOptions(options);
  if (parsed.dataFolder == nullptr) return kStatusNullArgument;
  return createEngine(parsed);
}

ZOMCommandStatus ZOMEngine_Destroy(void) {
  CreationGuard guard(true);
  if (!guard.held()) return kStatusEngineStateMissing;
  return destroyEngine();
}

ZOMCommandStatus ZOMEngine_GetVersion(uint16_t* major, uint16_t* minor, uint16_t* build,
                                      uint16_t* revision) {
  if (major == nullptr || minor == nullptr || build == nullptr || revision == nullptr)
    return kStatusNullArgument;
  *major = 0;
  *minor = 62;
  *build = 0;
  *revision = 0;
  return kCommandSuccess;
}

ZOMCommandStatus ZOMEngine_Call(uint32_t opcode, uintptr_t first, uintptr_t second) {
  const CommandRow* row = findCommand(opcode);
  if (row == nullptr) return kStatusUnknownCommand;
  CreationGuard guard(false);
  if (!guard.held()) return kStatusLockFailed;
  EngineFramework* framework = gFramework;
  if ((engineState() & row->requiredState) != row->requiredState || framework == nullptr)
    return kStatusEngineStateMissing;

  // Read once: a handler that switches the call mode still has the lock released that was taken.
  const bool locked = framework->isSerialized();
  if (locked) {
    if (const CommandStatus status = lockEngine(-1); status != kCommandSuccess) return status;
  }
  if (!readsStatusReports(opcode) && statusQueueSize() != 0) clearStatusQueue();
  const CommandStatus status = row->handler(framework, opcode, first, second);
  if (locked) unlockEngine();
  return status;
}

}  // extern "C"
