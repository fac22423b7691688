// The fields of a line of the CJK tools' text tables: empty fields kept, a separator at the end
// opening none.
#include "cjk/TextFields.h"

#include <gtest/gtest.h>

namespace textfieldstest {
namespace {

TEST(TextFieldsTest, SplitsAtEachSeparator) {
  using Fields = std::vector<std::string>;
  const struct {
    std::string line;
    Fields fields;
  } cases[] = {{"", {}},
               {"a", {"a"}},
               {"\t", {""}},
               {"a\t", {"a"}},
               {"a\t\tb", {"a", "", "b"}},
               {"\tb\t\t", {"", "b", ""}},
               {"よみ\t読み\t1\t2\t3", {"よみ", "読み", "1", "2", "3"}}};
  for (const auto& c : cases) EXPECT_EQ(cjktable::splitFields(c.line, '\t'), c.fields) << c.line;
}

}  // namespace
}  // namespace textfieldstest
