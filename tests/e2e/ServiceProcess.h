// Runs the service binary as a child process for end-to-end tests: its environment given by the
// test, its log lines collected from standard error and the lines of its standard output from a
// pipe (as when a user pipes a session), its readiness read from a notify socket.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

// One log line of the service: "<where>" is "file:function:line", "<text>" the message.
struct ServiceLogLine {
  std::string where;
  std::string text;
  std::string level;  // DEBUG, INFO, WARNING or ERROR
};

class ServiceProcess {
 public:
  // Starts `binary` with the test's environment plus `env`. The service logs at the debug level,
  // whose lines tell the tests what it did, unless `env` sets IME_LOG_LEVEL (empty: the default).
  ServiceProcess(const std::string& binary, const std::map<std::string, std::string>& env);
  // Kills the service if it still runs.
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool running();
  pid_t pid() const { return pid_; }
  // Sends `signal` and, once the service logged a line containing `lastLine` (within `timeout`),
  // waits for it to end; its exit status, or -1 when the line never came.
  int stop(int signal, const std::string& lastLine,
           std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for the service to end by itself (its standard error closes); its exit status, or -1
  // when it still runs after `timeout`.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::vector<ServiceLogLine> lines() const;
  // Waits for a line whose text contains `needle`; false after `timeout`.
  bool waitForLine(const std::string& needle,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits for a line of the standard output that is `line`; false after `timeout`.
  bool waitForOutputLine(const std::string& line,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  void readLog(int fd);
  void readOutput(int fd);

  pid_t pid_ = -1;
  std::thread reader_;
  std::thread outputReader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ServiceLogLine> lines_;
  std::vector<std::string> outputLines_;
  bool logClosed_ = false;
};

// A bound Unix datagram socket standing in for systemd's notify socket.
class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& path);
  ~NotifySocket();
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  // The next notification, or nothing after `timeout`.
  std::optional<std::string> receive(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  int fd_ = -1;
};

// Copies the data set into the data directory and the backup directory the service uses under
// `root`, as on the head unit.
void installDataSet(const std::filesystem::path& dataSet, const std::filesystem::path& root);

}  // namespace test
