/*
 * Registers a static function as the trace library's sink with the object as its context, and
 * appends each record to a list under a mutex. The waiting methods sleep on a condition variable
 * that the sink signals after each append. The destructor passes null rather than putting an
 * earlier sink back, so captures should not overlap.
 */
#include "support/LogCapture.h"

#include <algorithm>

namespace test {

LogCapture::LogCapture() { qo_log_set_sink(&LogCapture::sink, this); }

LogCapture::~LogCapture() { qo_log_set_sink(nullptr, nullptr); }

void LogCapture::sink(void* context, const QoLogRecord& record) {
  auto* self = static_cast<LogCapture*>(context);
  {
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.push_back({record.file, record.function, record.line, record.level, record.mask,
                            record.flags, record.text});
  }
  // Every waiter is woken because each may wait for a different condition.
  self->changed_.notify_all();
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const LogLine& line : lines_) texts.push_back(line.text);
  return texts;
}

size_t LogCapture::count(std::string_view text) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                           [&](const LogLine& line) { return line.text == text; }));
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

bool LogCapture::waitFor(const std::function<bool(const std::vector<LogLine>&)>& done,
                         std::chrono::milliseconds timeout) {
  // The predicate is tested before sleeping, so lines already captured count. It runs with the
  // mutex held, so done must read the vector it is given; calling lines() or count() from it would
  // lock the mutex twice.
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(lines_); });
}

bool LogCapture::waitForText(std::string_view text, size_t times,
                             std::chrono::milliseconds timeout) {
  return waitFor(
      [&](const std::vector<LogLine>& lines) {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
                 return l.text == text;
               })) >= times;
      },
      timeout);
}

}  // namespace test
