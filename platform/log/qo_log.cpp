// Trace library stand-in: one line per call on standard error, into a size-capped file that
// rotates, or into a test sink.
//
// Line layout:
// "<local time> <level name> L<level> M0x<mask> F0x<flags> <file>:<function>:<line> <message>".
// Trailing line ends of the message are dropped and inner ones become blanks, so one call is
// always exactly one line (journald splits on line ends).
#include <fcntl.h>
#include <qo_log.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace {

std::mutex gLogMutex;  // guards the sink and the file, and keeps lines of different threads whole
QoLogSink gSink = nullptr;
void* gSinkContext = nullptr;
std::atomic<int> gMinLevel{INT_MIN};

// The log file, when one is open: lines go there instead of standard error.
struct LogFile {
  int fd = -1;
  std::string path;
  size_t bytes = 0;  // what the open file holds
  size_t maxBytes = 0;
  int keep = 0;
};
LogFile gFile;

// Opens the file at its end; *bytes receives what it holds already.
int openAppending(const std::string& path, size_t* bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
  struct stat info {};
  *bytes = fd >= 0 && fstat(fd, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
  return fd;
}

void writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// path.(keep-1) -> path.keep, ..., path -> path.1, then a new, empty path. When the current file
// cannot be moved aside it is emptied instead: the cap holds whatever happens.
void rotate(LogFile& file) {
  close(file.fd);
  const auto numbered = [&](int n) { return file.path + "." + std::to_string(n); };
  if (file.keep > 0) {
    for (int n = file.keep - 1; n >= 1; --n)
      std::rename(numbered(n).c_str(), numbered(n + 1).c_str());
    std::rename(file.path.c_str(), numbered(1).c_str());
  }
  file.fd = open(file.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_TRUNC | O_CLOEXEC, 0640);
  file.bytes = 0;
}

void writeToFile(LogFile& file, std::string line) {
  if (file.fd < 0) {  // a rotation that could not open the new file: try again
    file.fd = openAppending(file.path, &file.bytes);
    if (file.fd < 0) return;
  }
  if (line.size() > file.maxBytes) {
    line.resize(file.maxBytes > 0 ? file.maxBytes - 1 : 0);
    line += '\n';
  }
  if (file.bytes > 0 && file.bytes + line.size() > file.maxBytes) rotate(file);
  if (file.fd < 0) return;
  writeAll(file.fd, line);
  file.bytes += line.size();
}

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
  if (gFile.path.empty()) {
    // One write per line so that lines of other processes sharing the stream stay whole.
    writeAll(STDERR_FILENO, line);
  } else {
    writeToFile(gFile, std::move(line));
  }
}

}  // namespace

extern "C" int qo_log_print(const char* file, const char* function, int line, int level, int mask,
                            int flags, const char* format, ...) {
  if (format == nullptr) return -1;
  if (level < gMinLevel.load(std::memory_order_relaxed)) return 0;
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

void qo_log_set_min_level(int level) { gMinLevel.store(level, std::memory_order_relaxed); }

bool qo_log_open_file(const char* path, size_t maxBytes, int keep) {
  if (path == nullptr) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    if (gFile.fd >= 0) close(gFile.fd);
    gFile = LogFile{};
    return true;
  }
  if (path[0] == '\0' || maxBytes == 0 || keep < 0) return false;
  size_t bytes = 0;
  const int fd = openAppending(path, &bytes);
  if (fd < 0) return false;
  std::lock_guard<std::mutex> lock(gLogMutex);
  if (gFile.fd >= 0) close(gFile.fd);
  gFile = LogFile{fd, path, bytes, maxBytes, keep};
  return true;
}
