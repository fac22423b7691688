// The service's log lines: every line names the calling source file, function and line, and
// carries the level of what it reports. Each source file defines `kImeLogFile` with its log name
// ("IMEMain", "FromHMI", "ime_kj/IMECallKrj", ...) before it logs.
//
//   IME_LOG_ERROR    the service's own work failed: the engine cannot be created, saved or
//                    destroyed, a reply or the greeting cannot be sent, memory ran out
//   IME_LOG_WARNING  a request was refused or failed, a packet was dropped
//   IME_LOG_INFO     start-up, readiness, stop, a language initialised, a word list loaded
//   IME_LOG_DEBUG    the steps of every request and reply, the keep-alive
//
// A request writes at most one line above debug: its handler's line, which reports the outcome
// (the layers below log their steps at debug). So the log at the default level (info, see
// LogSettings.h) grows with what happened, not with the keys typed. A line that reports a service
// result takes its level from it: IME_LOG_RESULT(r, ...) is a warning when r is a failure and
// debug otherwise; imeResultLevel chooses other pairs.
#pragma once

#include <qo_log.h>

inline constexpr int kImeLogError = QO_LOG_ERROR;
inline constexpr int kImeLogWarning = QO_LOG_WARNING;
inline constexpr int kImeLogInfo = QO_LOG_INFO;
inline constexpr int kImeLogDebug = QO_LOG_DEBUG;

// Mask and flags of every ordinary service line.
inline constexpr int kImeLogMask = 1536;
inline constexpr int kImeLogFlags = 0;

// The level of a line that reports `result`: `failure` for any result but 0, else `success`.
constexpr int imeResultLevel(int result, int success = kImeLogDebug, int failure = kImeLogWarning) {
  return result == 0 ? success : failure;
}

#define IME_LOG_AT(level, format, ...)                                            \
  qo_log_print(kImeLogFile, __func__, __LINE__, level, kImeLogMask, kImeLogFlags, \
               format __VA_OPT__(, ) __VA_ARGS__)
#define IME_LOG_ERROR(format, ...) IME_LOG_AT(kImeLogError, format __VA_OPT__(, ) __VA_ARGS__)
#define IME_LOG_WARNING(format, ...) IME_LOG_AT(kImeLogWarning, format __VA_OPT__(, ) __VA_ARGS__)
#define IME_LOG_INFO(format, ...) IME_LOG_AT(kImeLogInfo, format __VA_OPT__(, ) __VA_ARGS__)
#define IME_LOG_DEBUG(format, ...) IME_LOG_AT(kImeLogDebug, format __VA_OPT__(, ) __VA_ARGS__)
#define IME_LOG_RESULT(result, format, ...) \
  IME_LOG_AT(imeResultLevel(result), format __VA_OPT__(, ) __VA_ARGS__)
