/*
 * Wraps a recursive pthread mutex and keeps the result of its set-up: after a failed construction,
 * lock, tryLock and unlock return that stored error without touching the mutex.
 */
#include "engine/command/EngineLock.h"

#include <cerrno>

namespace {

// Shared by all EngineLock objects and read before the mutex is taken, so holding a lock does not
// guard a change to it.
EngineLockFaultHook gFaultHook = nullptr;

}  // namespace

void setEngineLockFaultHook(EngineLockFaultHook hook) { gFaultHook = hook; }

EngineLock::EngineLock() {
  setUpError_ = pthread_mutexattr_init(&attributes_);
  if (setUpError_ != 0) return;
  setUpError_ = pthread_mutexattr_settype(&attributes_, PTHREAD_MUTEX_RECURSIVE);
  if (setUpError_ == 0) setUpError_ = pthread_mutex_init(&mutex_, &attributes_);
  // Only the attributes exist at this point; they are released here because the destructor skips
  // both objects after a failed set-up.
  if (setUpError_ != 0) pthread_mutexattr_destroy(&attributes_);
}

EngineLock::~EngineLock() {
  if (setUpError_ != 0) return;
  // The mutex must be unlocked by now, as POSIX leaves destroying a locked one undefined.
  pthread_mutex_destroy(&mutex_);
  pthread_mutexattr_destroy(&attributes_);
}

int EngineLock::lock() {
  if (setUpError_ != 0) return setUpError_;
  if (gFaultHook != nullptr) {
    // A hook error returns before the mutex is taken, so the caller must not pair it with unlock.
    if (const int error = gFaultHook(true); error != 0) return error;
  }
  return pthread_mutex_lock(&mutex_);
}

int EngineLock::tryLock() {
  if (setUpError_ != 0) return setUpError_;
  if (gFaultHook != nullptr) {
    if (const int error = gFaultHook(false); error != 0) return error;
  }
  return pthread_mutex_trylock(&mutex_);
}

int EngineLock::unlock() { return setUpError_ != 0 ? setUpError_ : pthread_mutex_unlock(&mutex_); }
