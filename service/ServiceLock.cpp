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

}  // namespace

ServiceLock::ServiceLock(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_ = path + ": " + std::strerror(errno);
    return;
  }
  int result;
  do {
    result = flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    state_ = State::kHeld;
    writeHolder(fd_);
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::kInUse;
    holder_ = readHolder(fd_);
  } else {
    error_ = path + ": " + std::strerror(errno);
  }
  close(fd_);
  fd_ = -1;
}

ServiceLock::~ServiceLock() {
  if (fd_ >= 0) close(fd_);
}
