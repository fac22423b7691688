// Stand-in for the head unit's trace library: one log line per call.
#pragma once

#include <cstddef>

// Levels, from routine to severe; a line's level is also written as its name (DEBUG, INFO,
// WARNING, ERROR), a level between two of them under the lower one's name.
enum QoLogLevel : int {
  QO_LOG_DEBUG = 96,     // the steps of routine work
  QO_LOG_INFO = 128,     // what a reader of the log wants to know happened
  QO_LOG_WARNING = 144,  // something refused or failed that the caller recovers from
  QO_LOG_ERROR = 160,    // a failure of the process's own work
};

// Writes one line built from a printf-style format. The result is the number of characters of
// the message, or a negative value when it could not be formatted.
extern "C" int qo_log_print(const char* file, const char* function, int line, int level, int mask,
                            int flags, const char* format, ...)
    __attribute__((format(printf, 7, 8)));

// One formatted log call, as handed to a capture sink.
struct QoLogRecord {
  const char* file;
  const char* function;
  int line;
  int level;
  int mask;
  int flags;
  const char* text;  // the formatted message
};

using QoLogSink = void (*)(void* context, const QoLogRecord& record);

// Routes every following line to `sink` instead of standard error (tests); null restores
// standard error. The sink runs under the library's lock, one call at a time, and must not log.
void qo_log_set_sink(QoLogSink sink, void* context);

// Lines of a lower level than `level` are dropped, before they reach the sink or the file; every
// level passes until this is called.
void qo_log_set_min_level(int level);

// Writes the following lines into the file at `path` (appended to what it holds), in place of
// standard error, and keeps it within `maxBytes`: a line that would take it past is written into
// a new file, after the current one became `path`.1, the one before that `path`.2, and so on up to
// `path`.`keep`, the oldest one dropped. So the log takes at most (keep + 1) x maxBytes on disk; a
// line longer than `maxBytes` is cut to fit. False, with lines still going to standard error, when
// the file cannot be opened; a later failure to rotate or write drops lines instead of failing
// the caller. A capture sink still takes precedence. A null path closes the file: lines go to
// standard error again.
bool qo_log_open_file(const char* path, std::size_t maxBytes, int keep);
