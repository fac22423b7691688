/*
 * Runs readLogSettings over a table of level names, then checks that a file path is passed through
 * unchanged.
 */
#include "LogSettings.h"

#include <gtest/gtest.h>
#include <qo_log.h>

#include <string>

TEST(LogSettingsTest, TheLevelSettingNamesTheLowestLevelWritten) {
  const struct {
    const char* setting;
    int minLevel;
    // Empty when the setting was accepted, unset or blank. Otherwise it repeats the rejected text
    // and the level falls back to QO_LOG_INFO: "96" shows that numbers are not accepted, "debugx"
    // that a matching prefix is not enough.
    std::string levelError;
  } cases[] = {
      {nullptr, QO_LOG_INFO, ""},  {"", QO_LOG_INFO, ""},
      {"debug", QO_LOG_DEBUG, ""}, {"DEBUG", QO_LOG_DEBUG, ""},
      {"info", QO_LOG_INFO, ""},   {"warning", QO_LOG_WARNING, ""},
      {"error", QO_LOG_ERROR, ""}, {"verbose", QO_LOG_INFO, "verbose"},
      {"96", QO_LOG_INFO, "96"},   {"debugx", QO_LOG_INFO, "debugx"},
  };
  for (const auto& c : cases) {
    const LogSettings settings = readLogSettings(c.setting, nullptr);
    EXPECT_EQ(settings.minLevel, c.minLevel) << (c.setting ? c.setting : "(unset)");
    EXPECT_EQ(settings.levelError, c.levelError) << (c.setting ? c.setting : "(unset)");
    EXPECT_TRUE(settings.file.empty());
  }
  EXPECT_EQ(readLogSettings(nullptr, "/var/log/ime.log").file, "/var/log/ime.log");
}
