// The fields of a line of the text tables the CJK data is made from.
#pragma once

#include <string>
#include <vector>

namespace cjktable {

// The fields of a line between separators; a separator at the very end opens no further field.
std::vector<std::string> splitFields(const std::string& line, char separator);

// A whole decimal field within [least, most].
bool parseNumber(const std::string& field, long least, long most, long* value);

}  // namespace cjktable
