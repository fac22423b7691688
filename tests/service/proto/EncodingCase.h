// One row of a golden-byte table: a message built and serialised, and the bytes it must give.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

struct EncodingCase {
  const char* what;
  std::function<std::string()> serialise;
  std::string expected;
};

inline void expectEncodings(const std::vector<EncodingCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.serialise(), c.expected) << c.what;
}

}  // namespace test
