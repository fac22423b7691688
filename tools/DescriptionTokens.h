// The text descriptions of the data tools: one directive a line, words separated by blanks; a
// word that begins with '#' starts a comment that runs to the end of the line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> descriptionTokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string token; in >> token;) {
    if (token[0] == '#') break;
    out.push_back(token);
  }
  return out;
}
