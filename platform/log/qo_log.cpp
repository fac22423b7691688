// Trace library stand-in: one line per call on standard error, or into a test sink.
//
// Line layout:
// "<local time> <level name> L<level> M0x<mask> F0x<flags> <file>:<function>:<line> <message>".
// Trailing line ends of the message are dropped and inner ones become blanks, so one call is
// always exactly one line (journald splits on line ends).
#include <qo_log.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace {

std::mutex gLogMutex;  // guards the sink and keeps lines of different threads whole
QoLogSink gSink = nullptr;
void* gSinkContext = nullptr;

bool formatMessage(std::string& out, const char* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return false;
  if (static_cast<size_t>(needed) < sizeof small) {
    out.assign(small, static_cast<size_t>(needed));
    return true;
  }
  out.resize(static_cast<size_t>(needed) + 1);
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(needed));
  return true;
}

std::string timestamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03ld", static_cast<long>(now.tv_usec / 1000));
  return text;
}

std::string oneLine(const std::string& message) {
  std::string line = message;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

const char* levelName(int level) {
  if (level >= QO_LOG_ERROR) return "ERROR";
  if (level >= QO_LOG_WARNING) return "WARNING";
  if (level >= QO_LOG_INFO) return "INFO";
  return "DEBUG";
}

void writeLine(const QoLogRecord& record) {
  char head[128];
  std::snprintf(head, sizeof head, " %s L%d M0x%x F0x%x ", levelName(record.level), record.level,
                static_cast<unsigned>(record.mask), static_cast<unsigned>(record.flags));
  std::string line = timestamp();
  line += head;
  line += record.file;
  line += ':';
  line += record.function;
  line += ':';
  line += std::to_string(record.line);
  line += ' ';
  line += oneLine(record.text);
  line += '\n';
  // One write per line so that lines of other processes sharing the stream stay whole.
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

extern "C" int qo_log_print(const char* file, const char* function, int line, int level, int mask,
                            int flags, const char* format, ...) {
  if (format == nullptr) return -1;
  std::string message;
  va_list args;
  va_start(args, format);
  const bool ok = formatMessage(message, format, args);
  va_end(args);
  if (!ok) return -1;

  const QoLogRecord record{file ? file : "?", function ? function : "?", line, level, mask, flags,
                           message.c_str()};
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gSink != nullptr) {
    gSink(gSinkContext, record);
  } else {
    writeLine(record);
  }
  return static_cast<int>(message.size());
}

void qo_log_set_sink(QoLogSink sink, void* context) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gSink = sink;
  gSinkContext = sink != nullptr ? context : nullptr;
}
