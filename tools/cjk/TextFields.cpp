/*
 * Splits table lines into fields and reads bounded decimal numbers from them.
 */
#include "cjk/TextFields.h"

#include <cerrno>
#include <cstdlib>
#include <algorithm>

namespace cjktable {

std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  for (size_t begin = 0; begin < line.size();) {
    // With no separator left, the field runs to the line's end; "a,,b" split at commas gives "a",
    // "" and "b".
    const size_t end = std::min(line.find(separator, begin), line.size());
    fields.emplace_back(line, begin, end - begin);
    begin = end + 1;
  }
  return fields;
}

bool parseNumber(const std::string& field, long least, long most, long* value) {
  if (field.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it.
  errno = 0;
  *value = std::strtol(field.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && *value >= least && *value <= most;
}

}  // namespace cjktable
