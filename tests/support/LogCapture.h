// Captures the trace library's lines for the lifetime of the object, so tests can assert on
// what was logged and wait for lines written by other threads.
#pragma once

#include <qo_log.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace test {

struct LogLine {
  std::string file;
  std::string function;
  int line = 0;
  int level = 0;
  int mask = 0;
  int flags = 0;
  std::string text;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  std::vector<std::string> texts() const;
  // Lines whose text equals `text`.
  size_t count(std::string_view text) const;
  void clear();

  // Waits until `done` holds for the captured lines; false when `timeout` passes first.
  bool waitFor(const std::function<bool(const std::vector<LogLine>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `text` has been logged at least `times` times.
  bool waitForText(std::string_view text, size_t times = 1,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  static void sink(void* context, const QoLogRecord& record);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<LogLine> lines_;
};

}  // namespace test
