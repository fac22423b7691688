/*
 * Starts the service as a child process with both of its output streams on pipes and turns what it
 * prints into lines that tests can wait for. One thread per pipe splits the bytes into lines,
 * appends them under the shared mutex and signals the condition variable on which the waiting
 * methods sleep. The end of standard error doubles as the sign that the service has ended, after
 * which its exit status is collected. The rest gives the service its surroundings: a socket for
 * its notifications and a copied data set.
 */
#include "ServiceProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

extern char** environ;

namespace test {
namespace {

// "<date> <time> <level name> L<level> M<mask> F<flags> <where> <text>"
ServiceLogLine parseLine(const std::string& line) {
  // Skips six space-separated fields and keeps the third as the level. "d t INFO L3 M1 F0
  // a.cpp:f:12 hi there" gives where "a.cpp:f:12", text "hi there" and level "INFO".
  size_t start = 0;
  std::string level;
  for (int field = 0; field < 6 && start != std::string::npos; ++field) {
    const size_t space = line.find(' ', start);
    if (field == 2) level = line.substr(start, space - start);
    start = space == std::string::npos ? space : space + 1;
  }
  // A line with fewer than six spaces is not in the log format; it is kept whole as text, so
  // waitForLine can still find it.
  if (start == std::string::npos) return {"", line, ""};
  const size_t end = line.find(' ', start);
  if (end == std::string::npos) return {line.substr(start), "", level};
  return {line.substr(start, end - start), line.substr(end + 1), level};
}

// Hands each line read from `fd` to `onLine` until the writer closes its end.
void readLines(int fd, const std::function<void(std::string)>& onLine) {
  // Holds the unfinished line between reads, since a chunk may end anywhere: "ab\ncd" hands over
  // "ab" and keeps "cd" until its newline arrives.
  std::string pending;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
    if (n < 0) continue;
    pending.append(chunk, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      onLine(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  close(fd);
}

}  // namespace

ServiceProcess::ServiceProcess(const std::string& binary,
                               const std::map<std::string, std::string>& env) {
  // Later writes win: this default yields to the test's own environment, and that yields to `env`.
  std::map<std::string, std::string> merged{{"IME_LOG_LEVEL", "debug"}};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : env) merged[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
  // These pointers lead into the strings of envText, which must stay unchanged until the spawn.
  std::vector<char*> envp;
  for (auto& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);

  // Close-on-exec keeps the original descriptors out of the child; the copies that dup2 makes on
  // its standard streams stay open.
  int pipeFds[2];
  int outputFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(outputFds, O_CLOEXEC) != 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFds[1], STDOUT_FILENO);
  std::string path = binary;
  char* argv[] = {path.data(), nullptr};
  const int error = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or the readers would never see the end of the pipes and
  // joining them would hang.
  close(pipeFds[1]);
  close(outputFds[1]);
  if (error != 0) {
    close(pipeFds[0]);
    close(outputFds[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + binary + ": " + std::strerror(error));
  }
  reader_ = std::thread([this, fd = pipeFds[0]] { readLog(fd); });
  outputReader_ = std::thread([this, fd = outputFds[0]] { readOutput(fd); });
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // The pipes end with the process.
  if (reader_.joinable()) reader_.join();
  if (outputReader_.joinable()) outputReader_.join();
}

int ServiceProcess::stop(int signal, const std::string& lastLine,
                         std::chrono::milliseconds timeout) {
  // Lines collected before the signal also count as a match. On a timeout pid_ stays set, so the
  // destructor still kills the child.
  if (pid_ <= 0 || kill(pid_, signal) != 0 || !waitForLine(lastLine, timeout)) return -1;
  int status = 0;
  if (waitpid(pid_, &status, 0) != pid_) return -1;
  // The child is reaped and its pid may be reused, so the destructor must not signal it.
  pid_ = -1;
  // A death by signal is reported as a shell does: SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool ServiceProcess::running() {
  if (pid_ <= 0) return false;
  return waitpid(pid_, nullptr, WNOHANG) == 0;
}

void ServiceProcess::readLog(int fd) {
  readLines(fd, [this](std::string line) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(parseLine(line));
    }
    changed_.notify_all();
  });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so that waitForExit cannot miss the change between its check and its
    // sleep.
    logClosed_ = true;
  }
  changed_.notify_all();
}

int ServiceProcess::waitForExit(std::chrono::milliseconds timeout) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return logClosed_; })) return -1;
  }
  int status = 0;
  if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<ServiceLogLine> ServiceProcess::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool ServiceProcess::waitForLine(const std::string& needle, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Each wake-up searches from the first line, so a line logged before the call is found at once.
  return changed_.wait_for(lock, timeout, [&] {
    for (const auto& line : lines_) {
      if (line.text.find(needle) != std::string::npos) return true;
    }
    return false;
  });
}

void ServiceProcess::readOutput(int fd) {
  readLines(fd, [this](std::string line) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      outputLines_.push_back(std::move(line));
    }
    changed_.notify_all();
  });
}

bool ServiceProcess::waitForOutputLine(const std::string& line, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return std::find(outputLines_.begin(), outputLines_.end(), line) != outputLines_.end();
  });
}

NotifySocket::NotifySocket(const std::filesystem::path& path) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // The path must be shorter than sun_path, leaving a zero byte of the cleared address to end it.
  if (fd_ < 0 || text.size() >= sizeof address.sun_path) throw std::runtime_error("notify socket");
  std::memcpy(address.sun_path, text.data(), text.size());
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot bind " + text);
  }
}

NotifySocket::~NotifySocket() {
  if (fd_ >= 0) close(fd_);
}

std::optional<std::string> NotifySocket::receive(std::chrono::milliseconds timeout) {
  pollfd fd{fd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  char buffer[4096];
  // One recv takes one whole datagram; what exceeds the buffer is cut off.
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

void installDataSet(const std::filesystem::path& dataSet, const std::filesystem::path& root) {
  for (const char* folder : {"data/hux/ime_rw/ime_base", "qo/ime/ime_backup"}) {
    const std::filesystem::path target = root / folder;
    // Only the parent is created; the recursive copy makes the target folder itself.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy(dataSet, target, std::filesystem::copy_options::recursive);
  }
}

}  // namespace test
