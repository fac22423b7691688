#include "cjk/TextFields.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace cjktable {

std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  return fields;
}

bool parseNumber(const std::string& field, long least, long most, long* value) {
  if (field.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtol(field.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && *value >= least && *value <= most;
}

}  // namespace cjktable
