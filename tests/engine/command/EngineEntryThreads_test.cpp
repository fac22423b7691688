// Commands from another thread while the engine is being created or destroyed: they wait until
// the engine is whole or gone, and never see a half-built or freed framework. Built to run under
// ThreadSanitizer (scripts/tsan.sh), which reports any access that the creation guard fails to
// order.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineEntry.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

constexpr int kRounds = 20;
// A safety net only: every wait ends as soon as its condition holds.
constexpr auto kPatience = std::chrono::seconds(30);

// Stages a round goes through, in order.
enum Stage { kIdle, kInsideCreate, kCreatedCommandDone, kInsideDestroy, kDestroyedCommandDone };

class Rendezvous {
 public:
  void reach(Stage stage) {
    std::lock_guard<std::mutex> lock(mutex_);
    stage_ = stage;
    changed_.notify_all();
  }
  bool await(Stage stage) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return stage_ == stage; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Stage stage_ = kIdle;
};

uint32_t learningStatus() {
  uint32_t learning = 0;
  return ZOMEngine_Call(ZOM_CMD_GET_LEARNING, reinterpret_cast<uintptr_t>(&learning), 0);
}

TEST(EngineEntryThreadsTest, CommandsDuringCreationAndDestructionWaitForTheirEnd) {
  test::TempDir dir;
  test::prepareEngineDataFolder(dir.path());
  test::EngineScript script;
  test::ScriptedSessionServices services(&script);
  test::EngineOptions options = test::engineOptionsFor(dir.path());
  Rendezvous rendezvous;
  // Raised on the creating or destroying thread, halfway through.
  script.onCall = [&rendezvous](const std::string& operation) {
    if (operation == "session.openDictionaries") rendezvous.reach(kInsideCreate);
    if (operation == "session.shutdownCore") rendezvous.reach(kInsideDestroy);
  };

  std::thread commander([&rendezvous] {
    for (int round = 0; round < kRounds; ++round) {
      ASSERT_TRUE(rendezvous.await(kInsideCreate));
      // Sent while the language data are still being loaded: answered once they are.
      EXPECT_EQ(learningStatus(), kCommandSuccess);
      rendezvous.reach(kCreatedCommandDone);
      ASSERT_TRUE(rendezvous.await(kInsideDestroy));
      // Sent while the framework is being taken down: answered once there is none.
      EXPECT_EQ(learningStatus(), kStatusEngineStateMissing);
      rendezvous.reach(kDestroyedCommandDone);
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(ZOMEngine_Create(options.get()), kCommandSuccess);
    ASSERT_TRUE(rendezvous.await(kCreatedCommandDone));
    ASSERT_EQ(ZOMEngine_Destroy(), kCommandSuccess);
    ASSERT_TRUE(rendezvous.await(kDestroyedCommandDone));
  }
  commander.join();
  script.onCall = nullptr;
}

}  // namespace
