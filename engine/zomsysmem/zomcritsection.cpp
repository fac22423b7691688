#include "zomsysmem/zomcritsection.h"

#include <pthread.h>

#include <atomic>

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zommemory.h"

/*
 * The mutex is of the recursive kind; owner and entries are kept beside it so that a Leave by a
 * thread that does not hold the section is refused instead of corrupting the holder's count, and
 * so that a holder can destroy the section without destroying a locked mutex. entries is only
 * touched by the holder. owner is read by other threads, which only ever compare it with
 * themselves: a thread never sees its own id there unless it holds the section.
 */
struct ZOMCritSection {
  ZOMAllocator* allocator;
  pthread_mutex_t mutex;
  std::atomic<pthread_t> owner;
  uint32_t entries;
};

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/android/zomcritsection_and");
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleCritSection, kZOMReasonInvalidArgument);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleCritSection, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNullSection = ZOM_STATUS_ERROR(kZOMModuleCritSection, kZOMReasonNullHandle);
constexpr ZOMStatus kBusy = ZOM_STATUS_ERROR(kZOMModuleCritSection, kZOMReasonBusy);
constexpr ZOMStatus kNotHeld = ZOM_STATUS_ERROR(kZOMModuleCritSection, kZOMReasonWrongState);
constexpr ZOMStatus kPlatform = ZOM_STATUS_ERROR(kZOMModuleCritSection, kZOMReasonSystemCall);

// No thread has this id while no thread holds the section (pthread_self never returns 0 on the
// platforms we build for).
constexpr pthread_t kNoOwner = 0;

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

bool heldByCaller(const ZOMCritSection* section) {
  return pthread_equal(section->owner.load(std::memory_order_relaxed), pthread_self()) != 0;
}

// Called with the mutex just taken by the calling thread.
void countEntry(ZOMCritSection* section) {
  if (section->entries++ == 0) section->owner.store(pthread_self(), std::memory_order_relaxed);
}

int initRecursive(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attributes;
  int error = pthread_mutexattr_init(&attributes);
  if (error != 0) return error;
  error = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (error == 0) error = pthread_mutex_init(mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  return error;
}

}  // namespace

extern "C" {

ZOMStatus ZOMCritSection_Create(ZOMCritSection** section, ZOMAllocator* allocator) {
  if (section == nullptr) return fail(kInvalid, __LINE__);
  auto* created =
      static_cast<ZOMCritSection*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMCritSection)));
  if (created == nullptr) return fail(kNoMemory, __LINE__);
  created->allocator = allocator;
  new (&created->owner) std::atomic<pthread_t>(kNoOwner);
  const int error = initRecursive(&created->mutex);
  if (error != 0) {
    ZOMMemory_Free(allocator, created);
    return ZOMError_SetExtraAt(kPlatform, static_cast<uint32_t>(error), __LINE__, kSourceFile);
  }
  *section = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMCritSection_Destroy(ZOMCritSection** section) {
  if (section == nullptr) return fail(kInvalid, __LINE__);
  ZOMCritSection* doomed = *section;
  if (doomed == nullptr) return fail(kNullSection, __LINE__);
  *section = nullptr;
  if (heldByCaller(doomed)) {
    const uint32_t entries = doomed->entries;
    doomed->entries = 0;
    doomed->owner.store(kNoOwner, std::memory_order_relaxed);
    for (uint32_t i = 0; i < entries; ++i) pthread_mutex_unlock(&doomed->mutex);
  }
  // Destroying a section that another thread holds is the caller's mistake; it is not waited for.
  pthread_mutex_destroy(&doomed->mutex);
  ZOMMemory_Free(doomed->allocator, doomed);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMCritSection_Enter(ZOMCritSection* section) {
  if (section == nullptr) return fail(kNullSection, __LINE__);
  pthread_mutex_lock(&section->mutex);
  countEntry(section);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMCritSection_TryEnter(ZOMCritSection* section) {
  if (section == nullptr) return fail(kNullSection, __LINE__);
  if (pthread_mutex_trylock(&section->mutex) != 0) return fail(kBusy, __LINE__);
  countEntry(section);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMCritSection_Leave(ZOMCritSection* section) {
  if (section == nullptr) return fail(kNullSection, __LINE__);
  if (!heldByCaller(section)) return fail(kNotHeld, __LINE__);
  if (--section->entries == 0) section->owner.store(kNoOwner, std::memory_order_relaxed);
  pthread_mutex_unlock(&section->mutex);
  return ZOM_SUCCESS;
}

}  // extern "C"
