/*
 * Checks how ime::rootedPath puts the value of the environment variable ime::kRootEnv before the
 * fixed paths when it is set, empty, ends in slashes or is missing.
 */
#include "ime_common/ImePaths.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

TEST(ImePathsTest, ImeRootPrefixesEveryFixedPath) {
  // Slashes at the end of the root go before joining, so "/" leaves nothing and gives the same
  // path as "".
  const std::pair<const char*, const char*> cases[] = {
      {"", "/data/hux/ime_rw/ime_base"},
      {"/tmp/root", "/tmp/root/data/hux/ime_rw/ime_base"},
      {"/tmp/root//", "/tmp/root/data/hux/ime_rw/ime_base"},
      {"/", "/data/hux/ime_rw/ime_base"},
  };
  for (const auto& [root, expected] : cases) {
    test::ScopedEnv env(ime::kRootEnv, root);
    EXPECT_EQ(ime::rootedPath(ime::kDataDir), expected) << '"' << root << '"';
  }
  test::ScopedEnv env(ime::kRootEnv, "/r");
  EXPECT_EQ(ime::rootedPath(ime::kBackupDir), "/r/qo/ime/ime_backup");
  EXPECT_EQ(ime::rootedPath(ime::kBootMarkerFile), "/r/debug/bootkpi/kpi_values");
}

TEST(ImePathsTest, WithoutImeRootThePathsStandAsTheyAre) {
  test::ScopedEnv env(ime::kRootEnv, "x");
  // Removed altogether, unlike the empty value in the table above.
  unsetenv(ime::kRootEnv);
  EXPECT_EQ(ime::rootedPath(ime::kBootMarkerFile), "/debug/bootkpi/kpi_values");
}

}  // namespace
