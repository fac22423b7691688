/*
 * Runs a caller's function on a POSIX thread and keeps its 32-bit result in a heap object that
 * outlives the thread itself. ZOMThread_Create fills that object and passes it to startRoutine,
 * which calls the function on the new thread and publishes first the result, then the finished
 * flag, through atomics. ZOMThread_IsRunning polls that pair without waiting, while ZOMThread_Join
 * waits for the thread to end and ZOMThread_Destroy joins before it frees. The started and joined
 * fields are plain integers, so joining and destroying belong to one thread. Attribute objects
 * wrap a pthread_attr_t that ZOMThread_Create can take.
 */
#include "zomsystem/zomthread.h"

#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>

#include <atomic>
#include <new>

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zommemory.h"

struct ZOMThreadAttr {
  ZOMAllocator* allocator;
  pthread_attr_t attributes;
  // Set once pthread_attr_init has succeeded; usable() tests it before the platform attributes are
  // touched, and ZOMThreadAttr_Destroy before it destroys them.
  uint32_t initialised;
};

/* result and finished are written by the thread and read by others without a lock. */
struct ZOMThread {
  ZOMAllocator* allocator;
  pthread_t handle;
  uint64_t identifier;
  ZOMThreadFn function;
  void* argument;
  std::atomic<int32_t> result;
  // Set after pthread_create succeeds, so ZOMThread_Join does not wait on a handle that was never
  // filled in.
  uint32_t started;
  std::atomic<uint32_t> finished;
  uint32_t joined;
};

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/android/zomthread_and");
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleThread, kZOMReasonInvalidArgument);
constexpr ZOMStatus kNotSupported = ZOM_STATUS_ERROR(kZOMModuleThread, kZOMReasonNotSupported);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleThread, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNullObject = ZOM_STATUS_ERROR(kZOMModuleThread, kZOMReasonNullHandle);
constexpr ZOMStatus kSystemCall = ZOM_STATUS_ERROR(kZOMModuleThread, kZOMReasonSystemCall);
constexpr ZOMStatus kThreadCall = ZOM_STATUS_ERROR(kZOMModuleThread, kZOMReasonThreadCall);

// The line comes in as a parameter because __LINE__ used here would record this helper's line for
// every error.
ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// The pthread functions return their error number instead of setting errno, so callers pass that
// return value straight in as the extra data.
ZOMStatus failWith(ZOMStatus code, int error, int line) {
  return ZOMError_SetExtraAt(code, static_cast<uint32_t>(error), line, kSourceFile);
}

bool usable(const ZOMThreadAttr* attributes) {
  return attributes != nullptr && attributes->initialised != 0;
}

// Runs on the new thread. ZOMThread_Join gives pthread_join a nullptr and reads the result from
// the object, so the pointer returned here is not how the result travels.
void* startRoutine(void* object) {
  auto* thread = static_cast<ZOMThread*>(object);
  const int32_t result = thread->function(thread->argument);
  // The result goes first: a reader whose acquire load sees finished as 1 is then sure to see the
  // final result too.
  thread->result.store(result, std::memory_order_release);
  thread->finished.store(1, std::memory_order_release);
  return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

}  // namespace

extern "C" {

ZOMStatus ZOMThreadAttr_Create(ZOMThreadAttr** attributes, ZOMAllocator* allocator) {
  if (attributes == nullptr) return fail(kNullObject, __LINE__);
  *attributes = nullptr;
  auto* created =
      static_cast<ZOMThreadAttr*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMThreadAttr)));
  if (created == nullptr) return fail(kNoMemory, __LINE__);
  created->allocator = allocator;
  const int error = pthread_attr_init(&created->attributes);
  if (error != 0) {
    // Initialisation failed, so there is nothing for pthread_attr_destroy to undo; only the memory
    // goes back.
    ZOMMemory_Free(allocator, created);
    return failWith(kThreadCall, error, __LINE__);
  }
  created->initialised = 1;
  *attributes = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThreadAttr_Destroy(ZOMThreadAttr** attributes) {
  if (attributes == nullptr || *attributes == nullptr) return fail(kNullObject, __LINE__);
  ZOMThreadAttr* doomed = *attributes;
  *attributes = nullptr;
  if (doomed->initialised != 0) pthread_attr_destroy(&doomed->attributes);
  ZOMMemory_Free(doomed->allocator, doomed);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThreadAttr_GetStackSize(ZOMThreadAttr* attributes, uint64_t* size) {
  if (!usable(attributes)) return fail(kNullObject, __LINE__);
  if (size == nullptr) return fail(kInvalid, __LINE__);
  size_t bytes = 0;
  const int error = pthread_attr_getstacksize(&attributes->attributes, &bytes);
  if (error != 0) return failWith(kSystemCall, error, __LINE__);
  *size = bytes;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThreadAttr_SetStackSize(ZOMThreadAttr* attributes, uint64_t size) {
  if (!usable(attributes)) return fail(kNullObject, __LINE__);
  const int error = pthread_attr_setstacksize(&attributes->attributes, static_cast<size_t>(size));
  if (error != 0) return failWith(kSystemCall, error, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThreadAttr_GetDetached(ZOMThreadAttr* attributes, int32_t* detached) {
  if (!usable(attributes)) return fail(kNullObject, __LINE__);
  if (detached == nullptr) return fail(kInvalid, __LINE__);
  int state = PTHREAD_CREATE_JOINABLE;
  const int error = pthread_attr_getdetachstate(&attributes->attributes, &state);
  if (error != 0) return failWith(kThreadCall, error, __LINE__);
  *detached = state == PTHREAD_CREATE_DETACHED ? 1 : 0;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThreadAttr_SetDetached(ZOMThreadAttr* attributes, int32_t detached) {
  if (!usable(attributes)) return fail(kNullObject, __LINE__);
  // A detached thread would free itself behind the back of its thread object.
  if (detached != 0) return fail(kNotSupported, __LINE__);
  const int error = pthread_attr_setdetachstate(&attributes->attributes, PTHREAD_CREATE_JOINABLE);
  if (error != 0) return failWith(kThreadCall, error, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThread_Create(ZOMThread** thread, ZOMAllocator* allocator, ZOMThreadAttr* attributes,
                           ZOMThreadFn function, void* argument) {
  if (thread == nullptr) return fail(kNullObject, __LINE__);
  if (function == nullptr) return fail(kInvalid, __LINE__);
  auto* created = static_cast<ZOMThread*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMThread)));
  if (created == nullptr) return fail(kNoMemory, __LINE__);
  created->allocator = allocator;
  created->function = function;
  created->argument = argument;
  // Zeroed memory holds no constructed atomics; placement new starts their lifetime and gives
  // result its "not returned yet" marker. This has to precede pthread_create, because the new
  // thread stores into both.
  new (&created->result) std::atomic<int32_t>(ZOM_THREAD_NO_RESULT);
  new (&created->finished) std::atomic<uint32_t>(0);
  *thread = created;
  // Null attributes, or ones whose initialisation did not complete, fall back to the platform
  // defaults instead of failing.
  const pthread_attr_t* platform = usable(attributes) ? &attributes->attributes : nullptr;
  // Everything startRoutine reads must be set by now, since the new thread may run, and even
  // finish, before this call returns.
  const int error = pthread_create(&created->handle, platform, startRoutine, created);
  created->identifier = static_cast<uint64_t>(created->handle);
  if (error != 0) {
    *thread = nullptr;
    // The thread never began, so nothing else uses the object and it can be freed without a join.
    ZOMMemory_Free(allocator, created);
    return failWith(kThreadCall, error, __LINE__);
  }
  created->started = 1;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMThread_Destroy(ZOMThread** thread) {
  if (thread == nullptr || *thread == nullptr) return fail(kNullObject, __LINE__);
  ZOMThread* doomed = *thread;
  // The thread writes result and finished into this object, so the memory must stay until it has
  // ended. A thread joined earlier passes straight through.
  ZOMThread_Join(doomed, nullptr);
  *thread = nullptr;
  ZOMMemory_Free(doomed->allocator, doomed);
  return ZOM_SUCCESS;
}

int32_t ZOMThread_IsRunning(ZOMThread* thread, int32_t* result) {
  if (thread == nullptr) {
    if (result != nullptr) *result = static_cast<int32_t>(kNullObject);
    return 0;
  }
  // Loaded before result on purpose. In the opposite order the thread could store both values
  // between the two loads, and the caller would get 0 together with ZOM_THREAD_NO_RESULT.
  const bool finished = thread->finished.load(std::memory_order_acquire) != 0;
  if (result != nullptr) *result = thread->result.load(std::memory_order_acquire);
  return thread->started != 0 && !finished ? 1 : 0;
}

ZOMStatus ZOMThread_Join(ZOMThread* thread, int32_t* result) {
  if (thread == nullptr) return fail(kNullObject, __LINE__);
  ZOMStatus status = ZOM_SUCCESS;
  if (thread->started != 0 && thread->joined == 0) {
    // Marked before the wait, so pthread_join runs at most once per handle even if it fails;
    // joining a handle twice is undefined in POSIX.
    thread->joined = 1;
    const int error = pthread_join(thread->handle, nullptr);
    if (error != 0) status = failWith(kSystemCall, error, __LINE__);
  }
  if (result != nullptr) *result = thread->result.load(std::memory_order_acquire);
  return status;
}

// The value is the same cast of the pthread handle that ZOMThread_GetCurrentId makes. The platform
// may reuse a handle after the join, so it tells threads apart only until then.
ZOMStatus ZOMThread_GetId(ZOMThread* thread, uint64_t* id) {
  if (thread == nullptr) return fail(kNullObject, __LINE__);
  if (id == nullptr) return fail(kInvalid, __LINE__);
  *id = thread->identifier;
  return ZOM_SUCCESS;
}

void ZOMThread_Sleep(uint32_t milliseconds) {
  struct timespec remaining;
  // 1500 ms becomes 1 s and 500000000 ns. The remainder is at most 999 ms, which keeps tv_nsec
  // below the one billion that nanosleep requires.
  remaining.tv_sec = static_cast<time_t>(milliseconds / 1000);
  remaining.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  // When a signal interrupts it, nanosleep writes the unslept time back into remaining, so each
  // retry sleeps just the rest. Any other error ends the loop.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

uint64_t ZOMThread_GetCurrentId(void) { return static_cast<uint64_t>(pthread_self()); }

}  // extern "C"
