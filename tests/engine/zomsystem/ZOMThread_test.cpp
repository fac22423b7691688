/*
 * Checks threads, their attributes and the sleep call against real threads. Most tests start a
 * function that waits at a gate owned by the test, look at the thread while it is held, then open
 * the gate and join or destroy. The gate makes "still running" a certainty instead of a matter of
 * timing. Failing calls are checked twice, by the status they return and by the entry they leave
 * in the recording context.
 */
#include "zomsystem/zomthread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

// Defined in a C file, so it needs C linkage here; a C++ declaration would look for a mangled name
// and fail to link.
extern "C" int zomThreadHeadersWorkFromC(void);

namespace {

TEST(PublicHeaders, ThreadHeadersWorkFromC) { EXPECT_EQ(zomThreadHeadersWorkFromC(), 1); }

using std::chrono::seconds;

constexpr ZOMStatus kNullObject = 0xC024001F;
constexpr ZOMStatus kInvalid = 0xC0240005;

// What a test thread's function reads and writes. It waits for the gate, notes where it ran and
// returns its result.
struct Job {
  std::promise<void> gate;
  // Initialised from gate and therefore declared after it. A promise hands out its future only
  // once, and sharing it lets several holders wait on the same gate.
  std::shared_future<void> opened = gate.get_future().share();
  // Written on the new thread and read on the test's thread, hence atomic.
  std::atomic<uint64_t> ranOn{0};
  int32_t result = 42;

  // The identifier is stored before the wait, and the result is read only after it, so a test may
  // still choose the result until it opens the gate.
  static int32_t run(void* argument) {
    auto* job = static_cast<Job*>(argument);
    job->ranOn = ZOMThread_GetCurrentId();
    job->opened.wait();
    return job->result;
  }
};

// Destroying also waits for the thread's function to return. A Job must therefore be declared
// before its ThreadPtr: locals go in reverse order, so the thread ends while the job still exists.
struct ThreadDeleter {
  void operator()(ZOMThread* thread) const { ZOMThread_Destroy(&thread); }
};
using ThreadPtr = std::unique_ptr<ZOMThread, ThreadDeleter>;

// The job is passed by address and not copied, so it has to outlive the thread.
ThreadPtr start(Job& job, ZOMThreadAttr* attributes = nullptr) {
  ZOMThread* thread = nullptr;
  EXPECT_EQ(ZOMThread_Create(&thread, nullptr, attributes, Job::run, &job), ZOM_SUCCESS);
  return ThreadPtr(thread);
}

TEST(ZOMThread, RunningUntilItsFunctionReturns) {
  Job job;
  ThreadPtr thread = start(job);
  int32_t result = 0;
  EXPECT_EQ(ZOMThread_IsRunning(thread.get(), &result), 1);
  // While the function runs there is no result yet, and the call reports a reserved value instead
  // of leaving the variable at 0.
  EXPECT_EQ(result, ZOM_THREAD_NO_RESULT);
  EXPECT_EQ(ZOMThread_IsRunning(thread.get(), nullptr), 1);

  job.gate.set_value();
  ASSERT_EQ(ZOMThread_Join(thread.get(), &result), ZOM_SUCCESS);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ZOMThread_IsRunning(thread.get(), &result), 0);
  EXPECT_EQ(result, 42);
}

// POSIX leaves a second join of the same pthread undefined, so the object itself has to remember
// the result. A negative value also shows that the sign survives.
TEST(ZOMThread, JoiningTwiceGivesTheSameResultAtOnce) {
  Job job;
  job.result = -7;
  ThreadPtr thread = start(job);
  job.gate.set_value();
  int32_t first = 0, second = 0;
  EXPECT_EQ(ZOMThread_Join(thread.get(), &first), ZOM_SUCCESS);
  EXPECT_EQ(ZOMThread_Join(thread.get(), &second), ZOM_SUCCESS);
  EXPECT_EQ(ZOMThread_Join(thread.get(), nullptr), ZOM_SUCCESS);
  EXPECT_EQ(first, -7);
  EXPECT_EQ(second, -7);
}

TEST(ZOMThread, DestroyWaitsForARunningThread) {
  Job job;
  std::atomic<bool> finished{false};
  struct Slow {
    Job* job;
    std::atomic<bool>* finished;
    static int32_t run(void* argument) {
      auto* self = static_cast<Slow*>(argument);
      self->job->opened.wait();
      self->finished->store(true);
      return 0;
    }
  } slow{&job, &finished};
  ZOMThread* thread = nullptr;
  ASSERT_EQ(ZOMThread_Create(&thread, nullptr, nullptr, Slow::run, &slow), ZOM_SUCCESS);
  // The gate must open before the destroy, which waits for the function and would otherwise never
  // return.
  job.gate.set_value();
  EXPECT_EQ(ZOMThread_Destroy(&thread), ZOM_SUCCESS);
  EXPECT_EQ(thread, nullptr);
  EXPECT_TRUE(finished.load()) << "destroy returned before the function did";
}

TEST(ZOMThread, IdentifierIsTheThreadsOwn) {
  Job job;
  ThreadPtr thread = start(job);
  job.gate.set_value();
  // Joining first makes sure that the thread has stored its own identifier in ranOn.
  ASSERT_EQ(ZOMThread_Join(thread.get(), nullptr), ZOM_SUCCESS);
  uint64_t id = 0;
  EXPECT_EQ(ZOMThread_GetId(thread.get(), &id), ZOM_SUCCESS);
  EXPECT_EQ(id, job.ranOn.load());
  EXPECT_NE(id, ZOMThread_GetCurrentId());
  EXPECT_EQ(ZOMThread_GetCurrentId(), static_cast<uint64_t>(pthread_self()));
}

TEST(ZOMThread, ObjectsComeFromTheirAllocator) {
  zomtest::CountingAllocator allocator;
  Job job;
  ZOMThread* thread = nullptr;
  ASSERT_EQ(ZOMThread_Create(&thread, allocator.get(), nullptr, Job::run, &job), ZOM_SUCCESS);
  EXPECT_EQ(allocator.live(), 1u);
  job.gate.set_value();
  ASSERT_EQ(ZOMThread_Destroy(&thread), ZOM_SUCCESS);
  EXPECT_EQ(allocator.live(), 0u);

  allocator.refuseAfter(0);
  // An address that is never followed, used only to see whether a failed call writes to its
  // output. Creating a thread leaves the output alone, while creating attributes sets it to null.
  ZOMThread* untouched = reinterpret_cast<ZOMThread*>(0x1);
  EXPECT_EQ(ZOMThread_Create(&untouched, allocator.get(), nullptr, Job::run, &job), 0xC024000Au);
  EXPECT_EQ(untouched, reinterpret_cast<ZOMThread*>(0x1));
  ZOMThreadAttr* attributes = reinterpret_cast<ZOMThreadAttr*>(0x1);
  EXPECT_EQ(ZOMThreadAttr_Create(&attributes, allocator.get()), 0xC024000Au);
  EXPECT_EQ(attributes, nullptr);
}

TEST(ZOMThread, NullArgumentsAreRecorded) {
  zomtest::RecordingContext context;
  Job job;
  ZOMThread* untouched = reinterpret_cast<ZOMThread*>(0x1);
  uint64_t id = 0;
  ZOMThread* none = nullptr;
  // The calls run while this table is being filled, from top to bottom, and each records one
  // error. Entry n of the context therefore belongs to case n, and the context has to exist before
  // the table does.
  const struct {
    const char* name;
    ZOMStatus status;
    ZOMStatus expected;
  } cases[] = {
      {"create without out", ZOMThread_Create(nullptr, nullptr, nullptr, Job::run, &job),
       kNullObject},
      {"create without function", ZOMThread_Create(&untouched, nullptr, nullptr, nullptr, &job),
       kInvalid},
      {"destroy without address", ZOMThread_Destroy(nullptr), kNullObject},
      {"destroy null thread", ZOMThread_Destroy(&none), kNullObject},
      {"join", ZOMThread_Join(nullptr, nullptr), kNullObject},
      {"id of null thread", ZOMThread_GetId(nullptr, &id), kNullObject},
      {"attributes without out", ZOMThreadAttr_Create(nullptr, nullptr), kNullObject},
      {"attributes destroy", ZOMThreadAttr_Destroy(nullptr), kNullObject},
      {"stack size of null", ZOMThreadAttr_SetStackSize(nullptr, 1 << 20), kNullObject},
      {"detached of null", ZOMThreadAttr_SetDetached(nullptr, 0), kNullObject},
  };
  ASSERT_EQ(context.errors().entries().size(), std::size(cases));
  for (size_t n = 0; n < std::size(cases); ++n) {
    EXPECT_EQ(cases[n].status, cases[n].expected) << cases[n].name;
    EXPECT_EQ(context.errors().entries()[n].code, cases[n].expected) << cases[n].name;
    EXPECT_EQ(context.errors().entries()[n].sourceFile,
              "../../../source/zomsystem/android/zomthread_and.c");
  }
  EXPECT_EQ(untouched, reinterpret_cast<ZOMThread*>(0x1));

  int32_t result = 0;
  // The return value can only say running or not, so the error for a null thread arrives through
  // the result.
  EXPECT_EQ(ZOMThread_IsRunning(nullptr, &result), 0);
  EXPECT_EQ(static_cast<ZOMStatus>(result), kNullObject);
}

class ThreadAttrTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ZOMThreadAttr_Create(&attributes_, nullptr), ZOM_SUCCESS); }
  void TearDown() override {
    EXPECT_EQ(ZOMThreadAttr_Destroy(&attributes_), ZOM_SUCCESS);
    EXPECT_EQ(attributes_, nullptr);
  }
  ZOMThreadAttr* attributes_ = nullptr;
};

TEST_F(ThreadAttrTest, OnlyJoinableThreadsAreOffered) {
  zomtest::RecordingContext context;
  // Starts at 9, neither of the two valid answers, so a call that wrote nothing would be noticed.
  int32_t detached = 9;
  EXPECT_EQ(ZOMThreadAttr_GetDetached(attributes_, &detached), ZOM_SUCCESS);
  EXPECT_EQ(detached, 0);
  EXPECT_EQ(ZOMThreadAttr_SetDetached(attributes_, 1), 0xC0240006u);
  EXPECT_EQ(context.errors().onlyCode(), 0xC0240006u);
  EXPECT_EQ(ZOMThreadAttr_GetDetached(attributes_, &detached), ZOM_SUCCESS);
  EXPECT_EQ(detached, 0);
  EXPECT_EQ(ZOMThreadAttr_SetDetached(attributes_, 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMThreadAttr_GetDetached(attributes_, nullptr), kInvalid);
}

TEST_F(ThreadAttrTest, StackSizeIsKeptAndTheMinimumEnforced) {
  zomtest::RecordingContext context;
  ASSERT_EQ(ZOMThreadAttr_SetStackSize(attributes_, 1 << 20), ZOM_SUCCESS);
  uint64_t size = 0;
  EXPECT_EQ(ZOMThreadAttr_GetStackSize(attributes_, &size), ZOM_SUCCESS);
  EXPECT_EQ(size, uint64_t{1} << 20);
  EXPECT_EQ(ZOMThreadAttr_GetStackSize(attributes_, nullptr), kInvalid);

  // Clears what the calls above recorded, because onlyCode below expects a single entry.
  context.errors().clear();
  EXPECT_EQ(ZOMThreadAttr_SetStackSize(attributes_, 1), 0xC0240022u);
  ASSERT_EQ(context.errors().onlyCode(), 0xC0240022u);
  // The extra value carries the system's own error number for a stack below the minimum.
  EXPECT_EQ(context.errors().entries()[0].extra, static_cast<uint32_t>(EINVAL));

  Job job;
  // The refused size must not spoil the attributes: a thread still starts with them.
  ThreadPtr thread = start(job, attributes_);
  job.gate.set_value();
  int32_t result = 0;
  EXPECT_EQ(ZOMThread_Join(thread.get(), &result), ZOM_SUCCESS);
  EXPECT_EQ(result, 42);
}

// ---- Sleep ------------------------------------------------------------------------------------

std::atomic<int> gSignals{0};
// Needed because the default action of SIGUSR1 ends the process. It does no more than raise an
// atomic counter, since little else is allowed inside a signal handler.
void countSignal(int) { ++gSignals; }

// Zero is no time at all, not an endless wait: the call comes back. It runs on a thread of its
// own, left behind if it never returns, so that such a sleep fails here instead of hanging the
// test; the wait's limit is a safety net, not a bound on the time taken.
TEST(ZOMThreadSleep, ZeroReturns) {
  // Shared with the detached thread, which may outlive this test; a promise on the test's stack
  // could be gone by the time it is set.
  auto returned = std::make_shared<std::promise<void>>();
  std::future<void> done = returned->get_future();
  std::thread([returned] {
    ZOMThread_Sleep(0);
    returned->set_value();
  }).detach();
  EXPECT_EQ(done.wait_for(seconds(60)), std::future_status::ready) << "Sleep(0) never returned";
}

TEST(ZOMThreadSleep, SleepsTheFullTimeThroughSignals) {
  struct sigaction action {};
  action.sa_handler = countSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  gSignals = 0;

  // Another thread keeps interrupting the sleeper until the sleep is over.
  const pthread_t sleeper = pthread_self();
  std::atomic<bool> done{false};
  // The signal goes to the sleeping thread by its identifier, about every 20 ms, so a sleep of 400
  // ms is cut short many times and has to resume with the time that is left.
  auto interrupter = std::async(std::launch::async, [&] {
    while (!done) {
      pthread_kill(sleeper, SIGUSR1);
      ZOMThread_Sleep(20);
    }
  });
  constexpr uint32_t kMilliseconds = 400;
  const auto before = std::chrono::steady_clock::now();
  ZOMThread_Sleep(kMilliseconds);
  const auto slept = std::chrono::steady_clock::now() - before;
  // The order matters: stop the loop, wait for the interrupter to finish, and only then restore
  // the old handler. A signal sent after that would meet the default action.
  done = true;
  interrupter.get();
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_GT(gSignals.load(), 1) << "the sleep was never interrupted";
  EXPECT_GE(slept, std::chrono::milliseconds(kMilliseconds));
}

}  // namespace
