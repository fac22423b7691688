// The count table dictionary_tool writes beside a default dictionary: one line per entry, entry
// index, spelling (UTF-8) and count, tab-separated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace contextfile {

struct CountRow {
  uint32_t index = 0;
  std::string spelling;
  uint32_t count = 0;
};

// False with the line number and what is wrong at the first bad line; empty lines are skipped.
bool parseCountTable(const std::string& text, std::vector<CountRow>* rows, std::string& error);

}  // namespace contextfile
