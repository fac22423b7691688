// One service per data directory. Two services on one data directory would write the same user
// files and fight over the IPC endpoint's name: the first to start holds an advisory lock on a
// file in the data directory for as long as it lives, and a second start finds it held and
// stops before it touches anything the first one uses.
#pragma once

#include <sys/types.h>

#include <string>

class ServiceLock {
 public:
  enum class State {
    kHeld,         // this process holds the lock
    kInUse,        // another process holds it
    kUnavailable,  // the lock file cannot be opened or locked
  };

  // Tries once, without waiting. The lock file is created when missing; its content (the holder's
  // process id) is written only once the lock is held.
  explicit ServiceLock(const std::string& path);
  // Releases the lock.
  ~ServiceLock();
  ServiceLock(const ServiceLock&) = delete;
  ServiceLock& operator=(const ServiceLock&) = delete;

  State state() const { return state_; }
  // The process id the holder wrote, when the lock is in use; 0 when it cannot be read.
  pid_t holder() const { return holder_; }
  // Why the lock is unavailable.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::kUnavailable;
  pid_t holder_ = 0;
  std::string error_;
};
