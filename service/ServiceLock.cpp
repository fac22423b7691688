#include "ServiceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

pid_t readHolder(int fd) {
  char text[32] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text, text + n, pid);
  return error == std::errc() && pid > 0 ? pid : 0;
}

void writeHolder(int fd) {
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    // The content only names the holder for a second start's message; the lock does not need it.
    [[maybe_unused]] const ssize_t n = pwrite(fd, text.data(), text.size(), 0);
  }
}

// 0, or the errno of the failed lock (EWOULDBLOCK: another process holds it).
int lockOnce(int fd, int operation = LOCK_EX) {
  int result;
  do {
    result = flock(fd, operation | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder that cannot be written keeps the lock file from being created.
bool unwritable(int error) {
  return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// The process id in the lock file while a process holds that file; 0 otherwise, since a file
// that nobody holds names a service that ended.
pid_t currentHolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  const pid_t pid = lockOnce(fd, LOCK_SH) == EWOULDBLOCK ? readHolder(fd) : 0;
  close(fd);
  return pid;
}

}  // namespace

ServiceLock::ServiceLock(const std::string& path) {
  // The folder is locked as well as the file: a folder that cannot be written has no lock file,
  // and a service started on it then holds the folder alone.
  folderFd_ = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    const int error = errno;
    error_ = path + ": " + std::strerror(error);
    if (unwritable(error)) lockFolderAlone(path);
    release();
    return;
  }
  const int error = lockOnce(fd_);
  if (error == 0) {
    // Another service may hold the folder alone, from a time it could not be written.
    if (folderFd_ >= 0 && lockOnce(folderFd_) == EWOULDBLOCK) {
      state_ = State::kInUse;
      release();
      return;
    }
    state_ = State::kHeld;
    writeHolder(fd_);
    return;
  }
  if (error == EWOULDBLOCK) {
    state_ = State::kInUse;
    holder_ = readHolder(fd_);
  } else {
    error_ = path + ": " + std::strerror(error);
  }
  release();
}

void ServiceLock::lockFolderAlone(const std::string& path) {
  if (folderFd_ < 0) return;
  const int error = lockOnce(folderFd_);
  if (error == 0) {
    state_ = State::kHeld;
    folderOnly_ = true;
    return;
  }
  if (error == EWOULDBLOCK) {
    state_ = State::kInUse;
    holder_ = currentHolder(path);
  }
}

void ServiceLock::release() {
  if (state_ == State::kHeld) return;
  if (fd_ >= 0) close(fd_);
  if (folderFd_ >= 0) close(folderFd_);
  fd_ = folderFd_ = -1;
}

ServiceLock::~ServiceLock() {
  if (fd_ >= 0) close(fd_);
  if (folderFd_ >= 0) close(folderFd_);
}
