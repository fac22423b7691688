// Checks that a captured line is an ordinary service log line of the expected writer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"

namespace test {

// Mask 1536, flags 0 and `level`, written by `function` of the source file logged as `file`.
inline void expectServiceLine(const LogLine& line, const std::string& file,
                              const std::string& function, int level) {
  EXPECT_EQ(line.file, file) << line.text;
  EXPECT_EQ(line.function, function) << line.text;
  EXPECT_EQ(line.level, level) << line.text;
  EXPECT_EQ(line.mask, 1536) << line.text;
  EXPECT_EQ(line.flags, 0) << line.text;
}

}  // namespace test
