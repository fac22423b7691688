// The engine-wide lock: a recursive POSIX mutex, so that a command may issue further commands on
// its own thread while it holds the lock.
#pragma once

#include <pthread.h>

class EngineLock {
 public:
  EngineLock();
  ~EngineLock();
  EngineLock(const EngineLock&) = delete;
  EngineLock& operator=(const EngineLock&) = delete;

  // 0 on success, else an errno value. tryLock gives EBUSY while another thread holds the lock.
  int lock();
  int tryLock();
  int unlock();

 private:
  pthread_mutexattr_t attributes_;
  pthread_mutex_t mutex_;
  // 0 once the mutex exists; a mutex that could not be made is never touched again.
  int setUpError_ = 0;
};

// A seam for tests: asked before every lock attempt (blocking or not), it returns the errno value
// the attempt fails with, or 0 to go on. Null removes it. Install it while no command runs.
using EngineLockFaultHook = int (*)(bool blocking);
void setEngineLockFaultHook(EngineLockFaultHook hook);
