// The tables of rows the end-to-end tests replay: `what TAB keys TAB expected TAB state TAB note`,
// lines starting with # are comments. What a row names first is the table's own (the check of a
// quality row, the setting of a typed-text row). The state is empty for a fixed row, which must
// pass, or "open" for a fault not yet mended, which is counted and reported instead of failing.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cjk/TextFields.h"

namespace test {

struct TableRow {
  int line = 0;
  std::string what;
  std::string keys;
  std::string expected;
  bool open = false;
  std::string note;
};

// The rows of `path`. A line that is no row, or whose first field `known` refuses, fails the test
// with the table's `columns` named and is left out.
inline std::vector<TableRow> readStateTable(const std::string& path, const std::string& columns,
                                            const std::function<bool(const std::string&)>& known) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<TableRow> rows;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> fields = cjktable::splitFields(text, '\t');
    if (fields.size() < 3 || !known(fields[0]) ||
        (fields.size() > 3 && !fields[3].empty() && fields[3] != "open")) {
      ADD_FAILURE() << path << ":" << number << " is not " << columns;
      continue;
    }
    rows.push_back({number, fields[0], fields[1], fields[2],
                    fields.size() > 3 && fields[3] == "open", fields.size() > 4 ? fields[4] : ""});
  }
  return rows;
}

}  // namespace test
