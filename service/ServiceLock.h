// One service per data directory. Two services on one data directory would write the same user
// files and fight over the IPC endpoint's name: the first to start holds an advisory lock on a
// file in the data directory for as long as it lives, and a second start finds it held and
// stops before it touches anything the first one uses. The lock is held on the data directory
// itself too, which a read-only directory allows: a service on a directory that cannot be written
// (so has no lock file) holds the directory alone and still keeps a second one off.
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
  // process id) is written only once the lock is held. When the file cannot be created because
  // its folder cannot be written, the folder alone is locked (held, with error() saying why).
  explicit ServiceLock(const std::string& path);
  // Releases the lock.
  ~ServiceLock();
  ServiceLock(const ServiceLock&) = delete;
  ServiceLock& operator=(const ServiceLock&) = delete;

  State state() const { return state_; }
  // The process id the holder wrote, when the lock is in use; 0 when it cannot be read.
  pid_t holder() const { return holder_; }
  // Why the lock is unavailable, or why only the folder is held.
  const std::string& error() const { return error_; }
  // Held on the folder alone: the lock file could not be created.
  bool folderOnly() const { return folderOnly_; }

 private:
  void lockFolderAlone(const std::string& path);
  // Closes both descriptors unless the lock is held.
  void release();

  int fd_ = -1;
  int folderFd_ = -1;
  bool folderOnly_ = false;
  State state_ = State::kUnavailable;
  pid_t holder_ = 0;
  std::string error_;
};
