/*
 * Parses the two environment values into settings without logging anything, then applies them and
 * reports the ones that could not be used.
 */
#include "LogSettings.h"

#include <strings.h>

#include "ServiceLog.h"

static constexpr char kImeLogFile[] = "IMEMain";

namespace {

struct LevelName {
  const char* name;
  int level;
};

constexpr LevelName kLevels[] = {
    {"debug", kImeLogDebug},
    {"info", kImeLogInfo},
    {"warning", kImeLogWarning},
    {"error", kImeLogError},
};

}  // namespace

LogSettings readLogSettings(const char* level, const char* file) {
  LogSettings settings;
  settings.minLevel = kImeLogInfo;
  // An empty value counts as unset: info applies and no warning follows.
  if (level != nullptr && level[0] != '\0') {
    bool known = false;
    for (const LevelName& entry : kLevels) {
      // Case is ignored but the whole word must match: "WARNING" selects warning, while "warn"
      // keeps info and ends up in levelError.
      if (strcasecmp(level, entry.name) == 0) {
        settings.minLevel = entry.level;
        known = true;
      }
    }
    if (!known) settings.levelError = level;
  }
  if (file != nullptr) settings.file = file;
  return settings;
}

void applyLogSettings(const LogSettings& settings) {
  qo_log_set_min_level(settings.minLevel);
  if (!settings.file.empty() &&
      !qo_log_open_file(settings.file.c_str(), kLogFileBytes, kLogFilesKept)) {
    IME_LOG_WARNING("[IME-ASIA] cannot write the log file %s: the log goes to standard error",
                    settings.file.c_str());
  }
  // Checked after the file is opened, so that this warning goes to the log file when there is one.
  if (!settings.levelError.empty()) {
    IME_LOG_WARNING("[IME-ASIA] %s=%s is none of debug, info, warning, error: info is used",
                    kLogLevelEnv, settings.levelError.c_str());
  }
}
