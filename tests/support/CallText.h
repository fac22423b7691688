// How the recording fakes write a call: "Name(a,1,2)", texts as they are, numbers in decimal.
#pragma once

#include <string>
#include <type_traits>

namespace test {

inline std::string callArguments() { return {}; }

template <class First, class... Rest>
std::string callArguments(const First& first, const Rest&... rest) {
  std::string text;
  if constexpr (std::is_convertible_v<First, std::string>) {
    text = first;
  } else {
    text = std::to_string(first);
  }
  if constexpr (sizeof...(rest) > 0) text += "," + callArguments(rest...);
  return text;
}

template <class... Args>
std::string callText(const char* name, const Args&... args) {
  return std::string(name) + "(" + callArguments(args...) + ")";
}

}  // namespace test
