/*
 * Splits the text into lines and turns each into a row of index, spelling and count. The first
 * line that does not fit ends the parse, and rows read before it stay in the caller's vector.
 */
#include "context/CountTable.h"

#include <charconv>
#include <sstream>

namespace contextfile {

namespace {

// The whole text must be digits: "12x" stops before its end and fails, as does a number too large
// for 32 bits.
bool parseUnsigned(const std::string& text, uint32_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, *value);
  return status == std::errc() && stop == end && !text.empty();
}

}  // namespace

bool parseCountTable(const std::string& text, std::vector<CountRow>* rows, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  for (size_t number = 1; std::getline(lines, line); ++number) {
    if (line.empty()) continue;
    const size_t first = line.find('\t');
    // Without a first tab, first + 1 would wrap to 0, so npos is passed on instead.
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    CountRow row;
    if (second == std::string::npos || !parseUnsigned(line.substr(0, first), &row.index) ||
        !parseUnsigned(line.substr(second + 1), &row.count)) {
      error = "line " + std::to_string(number) + ": not \"index<TAB>spelling<TAB>count\"";
      return false;
    }
    row.spelling = line.substr(first + 1, second - first - 1);
    rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace contextfile
