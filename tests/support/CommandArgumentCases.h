// A table of commands with arguments missing, each of which must be refused with one status.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "engine/base/CommandStatus.h"

namespace test {

struct ArgumentCase {
  const char* name;
  uint32_t opcode;
  const void* first;
  const void* second;
};

// call(opcode, first, second) answers the command's status.
template <typename Call>
void expectEachRefused(std::initializer_list<ArgumentCase> cases, CommandStatus expected,
                       Call call) {
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.opcode, c.first, c.second), expected);
  }
}

}  // namespace test
