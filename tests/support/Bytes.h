// Byte strings written out in tests: bytes({0x08, 0x01}).
#pragma once

#include <initializer_list>
#include <string>

namespace test {

inline std::string bytes(std::initializer_list<unsigned char> list) {
  return std::string(list.begin(), list.end());
}

}  // namespace test
