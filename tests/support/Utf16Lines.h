// The bytes of a UTF-16 little-endian text file without byte-order mark, each line followed by
// one line feed, as the engine writes its profile and install-data files.
#pragma once

#include <string>
#include <vector>

namespace zomtest {

inline std::string utf16Lines(const std::vector<std::u16string>& lines) {
  std::string bytes;
  for (std::u16string line : lines) {
    line += u'\n';
    for (char16_t unit : line) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  }
  return bytes;
}

}  // namespace zomtest
