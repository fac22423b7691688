// Where the service's log goes and how much of it is written, from the environment:
//
//   IME_LOG_LEVEL  debug, info, warning or error: the lowest level written (default info; debug
//                  adds the steps of every request and reply and the keep-alive)
//   IME_LOG_FILE   a file the service writes its log into, in place of standard error, and keeps
//                  within kLogFileBytes: when full it becomes IME_LOG_FILE.1 (the one before
//                  .2, up to .kLogFilesKept; the oldest is dropped), so the log never takes more
//                  than (kLogFilesKept + 1) x kLogFileBytes. Unset: standard error (under systemd,
//                  the journal, which bounds itself).
#pragma once

#include <cstddef>
#include <string>

inline constexpr char kLogLevelEnv[] = "IME_LOG_LEVEL";
inline constexpr char kLogFileEnv[] = "IME_LOG_FILE";
inline constexpr std::size_t kLogFileBytes = 1024 * 1024;
inline constexpr int kLogFilesKept = 3;

struct LogSettings {
  int minLevel = 0;
  std::string file;        // empty: standard error
  std::string levelError;  // the setting that named no level, when one did not
};

// The settings the two environment values (null when unset) give.
LogSettings readLogSettings(const char* level, const char* file);

// Puts the settings in force for the rest of the process; a level setting that was not understood
// and a file that cannot be opened are logged as warnings (the service goes on with the default
// level, or on standard error).
void applyLogSettings(const LogSettings& settings);
