// The service's log lines: every line names the calling source file, function and line.
// Each source file defines `kImeLogFile` with its log name ("IMEMain", "FromHMI",
// "ime_kj/IMECallKrj", ...) before it logs.
#pragma once

#include <qo_log.h>

// Level, mask and flags of every ordinary service line.
inline constexpr int kImeLogLevel = 128;
inline constexpr int kImeLogMask = 1536;
inline constexpr int kImeLogFlags = 0;

#define IME_LOG(format, ...)                                                             \
  qo_log_print(kImeLogFile, __func__, __LINE__, kImeLogLevel, kImeLogMask, kImeLogFlags, \
               format __VA_OPT__(, ) __VA_ARGS__)
